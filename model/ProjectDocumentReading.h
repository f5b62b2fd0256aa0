#pragma once

// Shared pieces of the project document reader, split by section across several files.

#include "model/ProjectDocument.h"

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

bool isNumber (const juce::var& value);
bool isWholeNumber (const juce::var& value);
bool isFiniteInRange (double value, double minimum, double maximum);
bool isArrayOfObjects (const juce::var& value);

bool hasNumberProperties (const juce::DynamicObject* object, Keys keys);
bool hasWholeNumberProperties (const juce::DynamicObject* object, Keys keys);
bool hasStringProperties (const juce::DynamicObject* object, Keys keys);
bool optionalNumberPropertiesValid (const juce::DynamicObject& object, Keys keys);
bool optionalWholeNumberPropertiesValid (const juce::DynamicObject& object, Keys keys);
bool optionalBoolPropertiesValid (const juce::DynamicObject& object, Keys keys);
bool optionalStringPropertiesValid (const juce::DynamicObject& object, Keys keys);

inline bool has (const juce::DynamicObject& o, const char* key)        { return o.hasProperty (documentKey (key)); }
inline juce::var get (const juce::DynamicObject& o, const char* key)   { return o.getProperty (documentKey (key)); }
inline double number (const juce::DynamicObject& o, const char* key)   { return (double) o.getProperty (documentKey (key)); }
inline bool flag (const juce::DynamicObject& o, const char* key)       { return (bool) o.getProperty (documentKey (key)); }
inline juce::String text (const juce::DynamicObject& o, const char* key)
{
    const auto value = o.getProperty (documentKey (key));
    return value.isString() ? value.toString() : juce::String();
}

// A whole number as int32. Values beyond int32 saturate at its ends, which lie outside every
// accepted range, so a huge value is refused by the field's range test instead of wrapping into it.
int wholeNumber (const juce::DynamicObject& o, const char* key);
int wholeNumber (const juce::var& value);

// Keys of the insert block.
const Keys& insertNumberKeys();
const Keys& insertBoolKeys();
void readInsertBlock (const juce::DynamicObject& object, StandardInsertParameters& parameters);
bool validateInsertParameters (StandardInsertParameters& parameters, int version);

// Strip block: type tests, then the values (the caller then tests ranges).
bool stripBlockTypesValid (const juce::DynamicObject& object);
bool stripLevelsInRange (double volumeDb, double pan, double delaySendDb, double reverbSendDb);

template <typename Track>
void readStripBlock (const juce::DynamicObject& o, Track& track)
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
bool readAudioTracks (const juce::DynamicObject& root, ReadContext& ctx, ProjectModel& model);
bool readAuxTracks (const juce::DynamicObject& root, ReadContext& ctx, ProjectModel& model);
bool readGroupTracks (const juce::DynamicObject& root, ReadContext& ctx, ProjectModel& model);
bool readMarkers (const juce::DynamicObject& root, ReadContext& ctx, ProjectModel& model);
bool readInstrumentTracks (const juce::DynamicObject& root, ReadContext& ctx, ProjectModel& model);
bool readMidiClips (const juce::var& clips, const juce::String& trackName, ReadContext& ctx,
                    std::vector<MidiClip>& into);
bool checkAcrossSections (ReadContext& ctx, ProjectModel& model);
} // namespace pedagogical::documentreading
