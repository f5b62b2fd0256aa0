#pragma once

// Shared pieces of the project document reader, split by section across several files.

#include "model/ProjectDocument.h"
#include "model/ProjectDocumentTree.h"

#include <initializer_list>

namespace pedagogical::documentreading
{
inline juce::String fr (const char8_t* text)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (text));
}

// A message that quotes a name: prefix + « name » + suffix.
inline juce::String quoted (const char8_t* prefix, const juce::String& name, const char8_t* suffix)
{
    return fr (prefix) + name + fr (suffix);
}

struct ReadContext
{
    int version = 8;
    juce::File documentFolder;
    juce::String error;

    bool fail (const juce::String& message)
    {
        error = message;
        return false;
    }
};

using Keys = std::initializer_list<const char*>;

inline bool isNumber (DocumentValue value)    { return value.isNumber(); }
bool isWholeNumber (DocumentValue value);
bool isFiniteInRange (double value, double minimum, double maximum);
bool isArrayOfObjects (DocumentValue value);

// The object tests fail for an invalid object (a value that was not one).
bool hasNumberProperties (DocumentObject object, Keys keys);
bool hasWholeNumberProperties (DocumentObject object, Keys keys);
bool hasStringProperties (DocumentObject object, Keys keys);
bool optionalNumberPropertiesValid (DocumentObject object, Keys keys);
bool optionalWholeNumberPropertiesValid (DocumentObject object, Keys keys);
bool optionalBoolPropertiesValid (DocumentObject object, Keys keys);
bool optionalStringPropertiesValid (DocumentObject object, Keys keys);

// Values read without a type test: 0, false or an empty text when absent or of another type.
inline bool has (DocumentObject o, const char* key)             { return o.has (key); }
inline DocumentValue get (DocumentObject o, const char* key)    { return o.get (key); }
inline double number (DocumentObject o, const char* key)        { return o.get (key).toDouble(); }
inline bool flag (DocumentObject o, const char* key)            { return o.get (key).toBool(); }
inline juce::String text (DocumentObject o, const char* key)    { return o.get (key).toString(); }

// A whole number as int32. Values beyond int32 saturate at its ends, which lie outside every
// accepted range, so a huge value is refused by the field's range test instead of wrapping into it.
int wholeNumber (DocumentObject o, const char* key);
int wholeNumber (DocumentValue value);

// Keys of the insert block.
const Keys& insertNumberKeys();
const Keys& insertBoolKeys();
void readInsertBlock (DocumentObject object, StandardInsertParameters& parameters);
bool validateInsertParameters (StandardInsertParameters& parameters, int version);

// Strip block: type tests, then the values (the caller then tests ranges).
bool stripBlockTypesValid (DocumentObject object);
bool stripLevelsInRange (double volumeDb, double pan, double delaySendDb, double reverbSendDb);

template <typename Track>
void readStripBlock (DocumentObject o, Track& track)
{
    track.volumeDb = number (o, "volumeDb");
    track.pan = number (o, "pan");
    track.muted = flag (o, "muted");
    track.solo = flag (o, "solo");
    track.recordArmed = flag (o, "recordArmed");
    track.inputMonitoring = flag (o, "inputMonitoring");
    track.eqEnabled = flag (o, "eqEnabled");
    track.compressorEnabled = flag (o, "compressorEnabled");
    track.compressorBeforeEq = flag (o, "compressorBeforeEq");
    readInsertBlock (o, track.inserts);

    if (has (o, "delaySendDb"))
        track.delaySendDb = number (o, "delaySendDb");

    if (has (o, "reverbSendDb"))
        track.reverbSendDb = number (o, "reverbSendDb");

    track.delaySendMuted = flag (o, "delaySendMuted");
    track.reverbSendMuted = flag (o, "reverbSendMuted");
    track.delaySendPreFader = flag (o, "delaySendPreFader");
    track.reverbSendPreFader = flag (o, "reverbSendPreFader");
}

// Sections, in reading order. Each appends to `model` and answers false with ctx.error set.
bool readAudioTracks (DocumentObject root, ReadContext& ctx, ProjectModel& model);
bool readAuxTracks (DocumentObject root, ReadContext& ctx, ProjectModel& model);
bool readGroupTracks (DocumentObject root, ReadContext& ctx, ProjectModel& model);
bool readMarkers (DocumentObject root, ReadContext& ctx, ProjectModel& model);
bool readInstrumentTracks (DocumentObject root, ReadContext& ctx, ProjectModel& model);
bool readMidiClips (DocumentArray clips, const juce::String& trackName, ReadContext& ctx,
                    std::vector<MidiClip>& into);
bool checkAcrossSections (ReadContext& ctx, ProjectModel& model);
} // namespace pedagogical::documentreading
