/*
 * Supplies document tests with inputs, failure conditions and a verdict on the result. The scratch
 * folder, the small file system and the size limit are objects whose destructors undo their
 * effect, so each must stay in scope for as long as a test relies on it. setAt, removeAt and getAt
 * share one path walk, resolveParent, and work on the given tree itself rather than a copy.
 * ModelComparison goes through two models in a fixed order and keeps the first mismatch in
 * firstDifference, which later checks consult before reporting. fillLeaving and writeSine signal
 * failure by returning an empty juce::File.
 */
#pragma once

// Helpers shared by the project document suites: a scratch folder, documents edited by path,
// a field-by-field model comparison and short sine files.

#include "model/ProjectDocument.h"
#include "model/ProjectDocumentJson.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <sys/statvfs.h>
#include <unistd.h>
#include <sstream>
#include <string>

namespace documenttest
{
// u8 literals are UTF-8 whatever character set the compiler uses for plain strings. In C++20 their
// type is char8_t, which fromUTF8 does not accept, hence the cast; reading the bytes through const
// char* is allowed by the aliasing rules.
inline juce::String fr (const char8_t* text)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (text));
}

// The paragraph a refused write ends with when the system names its cause.
inline juce::String diskFullCause()
{
    // The blank line at the start belongs to the text, so the cause can be appended directly to
    // the paragraph before it. Adjacent u8 pieces join into one literal.
    return fr (u8"\n\nLe disque est plein : libérez de l’espace puis enregistrez à nouveau, ou choisissez « Enregistrer sous… » "
               u8"pour enregistrer le projet sur un autre disque.");
}

inline juce::String readOnlyDiskCause()
{
    return fr (u8"\n\nCe dossier se trouve sur un disque en lecture seule : rien ne peut y être écrit. Choisissez « Enregistrer sous… » "
               u8"pour enregistrer le projet dans un autre dossier.");
}

inline juce::String writeDeniedCause()
{
    return fr (u8"\n\nVous n’avez pas le droit d’écrire dans ce dossier. Choisissez « Enregistrer sous… » pour enregistrer le projet "
               u8"dans un dossier à vous.");
}

// A fresh folder under the temporary directory, deleted with everything in it.
struct ScratchFolder
{
    // The Uuid gives each instance its own folder, so suites running at the same time cannot
    // delete each other's files. As a member initialiser it is set before the constructor body
    // creates the folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zendrel-document-test-" + juce::Uuid().toDashedString());

    ScratchFolder()   { folder.createDirectory(); }
    ~ScratchFolder()  { folder.deleteRecursively(); }

    // getChildFile also resolves ".." and returns an absolute path as it stands, so only plain
    // relative paths stay inside the folder that gets deleted.
    juce::File operator/ (const juce::String& relative) const   { return folder.getChildFile (relative); }
};

// A folder on its own small tmpfs, for failures that permissions cannot cause when the tests run
// as root. Unavailable (and the test skipped) without the rights to mount.
struct SmallFileSystem
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zendrel-small-fs-" + juce::Uuid().toDashedString());
    // Stays false when the process is not root, when the folder cannot be created and when mount
    // fails. A test has to check it before relying on the size limit; otherwise the folder, if
    // there at all, is on the ordinary disk.
    bool mounted = false;

    explicit SmallFileSystem (const char* size)
    {
        // The user check comes first, so nothing is created on disk for a user who could not mount
        // anyway.
        if (geteuid() != 0 || ! folder.createDirectory().wasOk())
            return;

        // size goes unchanged into tmpfs's own option, so "1m" gives size=1m. The quotes keep a
        // temporary path with spaces in one piece for the shell.
        const auto command = "mount -t tmpfs -o size=" + juce::String (size) + " tmpfs '" + folder.getFullPathName() + "' 2>/dev/null";
        mounted = std::system (command.toRawUTF8()) == 0;
    }

    // Remounting keeps the files already there and refuses new writes, so a test puts its files in
    // place first. It returns false if the command fails, as it does when the folder is not a
    // mount point.
    bool makeReadOnly() const
    {
        const auto command = "mount -o remount,ro '" + folder.getFullPathName() + "' 2>/dev/null";
        return std::system (command.toRawUTF8()) == 0;
    }

    ~SmallFileSystem()
    {
        // Unmounting has to come before the deletion: a mount point cannot be removed, and files
        // on a file system made read-only cannot be deleted. Unmounting a tmpfs discards its
        // content, which leaves only the empty folder to delete.
        if (mounted)
            std::system (("umount '" + folder.getFullPathName() + "' 2>/dev/null").toRawUTF8());

        folder.deleteRecursively();
    }
};

// Fills the file system of folder until only `room` bytes are free.
inline juce::File fillLeaving (const juce::File& folder, juce::int64 room)
{
    struct statvfs info {};
    if (statvfs (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return {};
    // f_bavail counts blocks of f_frsize bytes, so 256 blocks of 4096 give 1048576 bytes; with a
    // room of 4096 the filler takes 1044480. Both factors are widened before multiplying so that
    // the product cannot overflow a narrower type.
    const auto available = (juce::int64) info.f_bavail * (juce::int64) info.f_frsize;
    const auto filler = folder.getChildFile ("filler.bin");
    // The clamp to 0 matters when less than room is free already: a negative difference cast to
    // size_t would ask for an enormous block. The whole filler is held in memory, so this suits
    // only small file systems.
    juce::MemoryBlock zeros ((size_t) juce::jmax ((juce::int64) 0, available - room), true);
    return filler.replaceWithData (zeros.getData(), zeros.getSize()) ? filler : juce::File();
}

inline juce::File writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    // The two false flags select UTF-8 without a byte order mark, and the null line ending leaves
    // line breaks as they are in text, so the file holds the exact bytes of the string. The result
    // is not checked; file is returned either way.
    file.replaceWithText (text, false, false, nullptr);
    return file;
}

// The element at a "/"-separated path of keys and array indexes ("tracks/0/clips/1/gainDb").
inline juce::var* resolveParent (juce::var& root, const juce::String& path, juce::String& lastKey)
{
    // For "tracks/0/clips/1/gainDb" lastKey becomes "gainDb" and the walk covers tracks, 0, clips
    // and 1, ending at the second clip. A path of one key, such as "tempo", leaves nothing to walk
    // and gives root itself.
    auto parts = juce::StringArray::fromTokens (path, "/", "");
    lastKey = parts[parts.size() - 1];
    parts.remove (parts.size() - 1);
    juce::var* node = &root;

    for (const auto& part : parts)
    {
        // The current node's type, not the look of the part, decides whether the part is an index
        // or a key. An index on the way must exist, as getReference only asserts its range; a
        // missing key gives null instead.
        if (auto* array = node->getArray())
            node = &array->getReference (part.getIntValue());
        else if (auto* object = node->getDynamicObject())
            node = object->getProperties().getVarPointer (part);
        else
            return nullptr;

        if (node == nullptr)
            return nullptr;
    }

    // Points into the tree, so it is valid only until the array or object that holds the node
    // changes.
    return node;
}

// Replaces the value at path or adds its last key; the levels above must exist. Copies of a
// juce::var share their objects and arrays, so the edit shows in each copy of root as well; take
// root.clone() first to keep an unedited tree.
inline void setAt (juce::var& root, const juce::String& path, const juce::var& value)
{
    juce::String key;
    auto* parent = resolveParent (root, path, key);
    jassert (parent != nullptr);

    // On an array, an index past the end appends: setting "tracks/5" in a list of two makes it the
    // third element.
    if (auto* array = parent->getArray())
        array->set (key.getIntValue(), value);
    else
        parent->getDynamicObject()->setProperty (key, value);
}

// Removing an array element moves the later ones down by one, so several removals from one array
// should go from the highest index to the lowest. A last key or index that does not exist changes
// nothing, but its parent must exist.
inline void removeAt (juce::var& root, const juce::String& path)
{
    juce::String key;
    auto* parent = resolveParent (root, path, key);

    if (auto* array = parent->getArray())
        array->remove (key.getIntValue());
    else
        parent->getDynamicObject()->removeProperty (key);
}

// Gives a void var for a missing key on the way, a missing last key or a last index out of range,
// so a test can use it to check absence. An object or array it returns is still shared with root.
inline juce::var getAt (juce::var& root, const juce::String& path)
{
    juce::String key;
    auto* parent = resolveParent (root, path, key);

    if (parent == nullptr)
        return {};

    if (auto* array = parent->getArray())
        return (*array)[key.getIntValue()];

    return parent->getProperty (key, {});
}

inline juce::var objectOf (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    // The var takes its reference before the properties are set, so the object is owned from here
    // on and is freed with the last var that refers to it. With a duplicate key the later value
    // wins.
    juce::var result (object);

    for (const auto& [key, value] : properties)
        object->setProperty (key, value);

    return result;
}

// Field-by-field comparison, doubles within 1e-9; describes the first difference, empty when equal.
class ModelComparison
{
public:
    // Once set it is never cleared, so one instance serves one comparison.
    std::string firstDifference;

    // The a == b test lets equal infinities pass, since their difference is NaN and would fail the
    // tolerance. NaN differs from everything here, itself included. With the tolerance, 1.0 and
    // 1.0000000005 are equal while 1.0 and 1.00000001 are not.
    void number (const std::string& where, double a, double b)
    {
        if (firstDifference.empty() && ! (a == b || std::abs (a - b) <= 1.0e-9))
            report (where, juce::String (a, 17), juce::String (b, 17));
    }

    // Uses the type's own operator==, without number's tolerance. T is deduced from both
    // arguments, so they must have the same type.
    template <typename T>
    void same (const std::string& where, const T& a, const T& b)
    {
        if (firstDifference.empty() && ! (a == b))
            report (where, describe (a), describe (b));
    }

    // Compares the paths as text; the files are neither opened nor required to exist.
    void file (const std::string& where, const juce::File& a, const juce::File& b)
    {
        same (where, a.getFullPathName(), b.getFullPathName());
    }

    void inserts (const std::string& where, const pedagogical::StandardInsertParameters& a,
                  const pedagogical::StandardInsertParameters& b)
    {
        const auto va = a.numericValues();
        const auto vb = b.numericValues();

        // The bound comes from a alone, so both sides must return equally many values in the same
        // order. The index in the label is a position in numericValues().
        for (size_t i = 0; i < va.size(); ++i)
            number (where + ".inserts[" + std::to_string (i) + "]", va[i], vb[i]);

        same (where + ".eqHighPassEnabled", a.eqHighPassEnabled, b.eqHighPassEnabled);
        same (where + ".eqLowPassEnabled", a.eqLowPassEnabled, b.eqLowPassEnabled);
    }

    // A template because audio and instrument tracks both carry these members. Group tracks lack a
    // call to it: models compares their shorter list of fields itself.
    template <typename Track>
    void strip (const std::string& w, const Track& a, const Track& b)
    {
        inserts (w, a.inserts, b.inserts);
        same (w + ".id", a.id, b.id);
        same (w + ".name", a.name, b.name);
        same (w + ".output", a.output, b.output);
        number (w + ".volumeDb", a.volumeDb, b.volumeDb);
        number (w + ".pan", a.pan, b.pan);
        same (w + ".muted", a.muted, b.muted);
        same (w + ".solo", a.solo, b.solo);
        same (w + ".recordArmed", a.recordArmed, b.recordArmed);
        same (w + ".inputMonitoring", a.inputMonitoring, b.inputMonitoring);
        same (w + ".eqEnabled", a.eqEnabled, b.eqEnabled);
        same (w + ".compressorEnabled", a.compressorEnabled, b.compressorEnabled);
        same (w + ".compressorBeforeEq", a.compressorBeforeEq, b.compressorBeforeEq);
        number (w + ".delaySendDb", a.delaySendDb, b.delaySendDb);
        number (w + ".reverbSendDb", a.reverbSendDb, b.reverbSendDb);
        same (w + ".delaySendMuted", a.delaySendMuted, b.delaySendMuted);
        same (w + ".reverbSendMuted", a.reverbSendMuted, b.reverbSendMuted);
        same (w + ".delaySendPreFader", a.delaySendPreFader, b.delaySendPreFader);
        same (w + ".reverbSendPreFader", a.reverbSendPreFader, b.reverbSendPreFader);
    }

    void audioClip (const std::string& w, const pedagogical::AudioClip& a, const pedagogical::AudioClip& b)
    {
        same (w + ".id", a.id, b.id);
        same (w + ".name", a.name, b.name);
        file (w + ".source", a.source, b.source);
        number (w + ".startSeconds", a.startSeconds, b.startSeconds);
        number (w + ".startBeats", a.startBeats, b.startBeats);
        number (w + ".durationSeconds", a.durationSeconds, b.durationSeconds);
        number (w + ".sourceOffsetSeconds", a.sourceOffsetSeconds, b.sourceOffsetSeconds);
        number (w + ".sourceDurationSeconds", a.sourceDurationSeconds, b.sourceDurationSeconds);
        number (w + ".sourceSampleRate", a.sourceSampleRate, b.sourceSampleRate);
        number (w + ".fadeInSeconds", a.fadeInSeconds, b.fadeInSeconds);
        number (w + ".fadeOutSeconds", a.fadeOutSeconds, b.fadeOutSeconds);
        number (w + ".gainDb", a.gainDb, b.gainDb);
        same (w + ".repeatSourceId", a.repeatSourceId, b.repeatSourceId);
        same (w + ".enabled", a.enabled, b.enabled);
    }

    void midiClip (const std::string& w, const pedagogical::MidiClip& a, const pedagogical::MidiClip& b)
    {
        same (w + ".id", a.id, b.id);
        same (w + ".name", a.name, b.name);
        number (w + ".startBeats", a.startBeats, b.startBeats);
        number (w + ".lengthBeats", a.lengthBeats, b.lengthBeats);
        number (w + ".sourceOffsetBeats", a.sourceOffsetBeats, b.sourceOffsetBeats);
        number (w + ".sourceLengthBeats", a.sourceLengthBeats, b.sourceLengthBeats);
        same (w + ".enabled", a.enabled, b.enabled);
        // A difference in size sets firstDifference, which keeps the loop below from starting;
        // that is what makes indexing b.notes with a's bound valid. The other lists follow the
        // same pattern, so sizes must stay ahead of its loop.
        sizes (w + ".notes", a.notes, b.notes);

        for (size_t i = 0; firstDifference.empty() && i < a.notes.size(); ++i)
        {
            const auto n = w + ".notes[" + std::to_string (i) + "]";
            same (n + ".id", a.notes[i].id, b.notes[i].id);
            same (n + ".noteNumber", a.notes[i].noteNumber, b.notes[i].noteNumber);
            number (n + ".startBeats", a.notes[i].startBeats, b.notes[i].startBeats);
            number (n + ".lengthBeats", a.notes[i].lengthBeats, b.notes[i].lengthBeats);
            same (n + ".velocity", a.notes[i].velocity, b.notes[i].velocity);
        }
    }

    void instrumentTrack (const std::string& w, const pedagogical::InstrumentTrack& a,
                          const pedagogical::InstrumentTrack& b)
    {
        strip (w, a, b);
        same (w + ".instrument", a.instrument, b.instrument);
        file (w + ".samplerSource", a.samplerSource, b.samplerSource);
        same (w + ".samplerRootNote", a.samplerRootNote, b.samplerRootNote);
        // synth and sampler are each compared whole, so a report names the member but not the
        // field inside it that differs.
        same (w + ".synth", a.synth, b.synth);
        same (w + ".sampler", a.sampler, b.sampler);
        same (w + ".groovebox.syncMode", a.groovebox.syncMode, b.groovebox.syncMode);
        number (w + ".groovebox.standaloneTempo", a.groovebox.standaloneTempo, b.groovebox.standaloneTempo);

        // Unlike the clip loop below, this one has no size check before it and relies on both
        // grooveboxes having the same number of voices.
        for (size_t v = 0; v < a.groovebox.voices.size(); ++v)
        {
            const auto g = w + ".groovebox.voices[" + std::to_string (v) + "]";
            same (g + ".steps", a.groovebox.voices[v].steps, b.groovebox.voices[v].steps);
            number (g + ".volumeDb", a.groovebox.voices[v].volumeDb, b.groovebox.voices[v].volumeDb);
            same (g + ".variant", a.groovebox.voices[v].variant, b.groovebox.voices[v].variant);
        }

        same (w + ".midiInputId", a.midiInputId, b.midiInputId);
        same (w + ".midiInputName", a.midiInputName, b.midiInputName);
        same (w + ".midiOutputId", a.midiOutputId, b.midiOutputId);
        same (w + ".midiOutputName", a.midiOutputName, b.midiOutputName);
        same (w + ".midiChannel", a.midiChannel, b.midiChannel);
        sizes (w + ".clips", a.clips, b.clips);

        for (size_t i = 0; firstDifference.empty() && i < a.clips.size(); ++i)
            midiClip (w + ".clips[" + std::to_string (i) + "]", a.clips[i], b.clips[i]);
    }

    void aux (const std::string& w, const pedagogical::AuxTrack& a, const pedagogical::AuxTrack& b)
    {
        same (w + ".id", a.id, b.id);
        same (w + ".name", a.name, b.name);
        same (w + ".effect", a.effect, b.effect);
        same (w + ".effectEnabled", a.effectEnabled, b.effectEnabled);
        same (w + ".delayTimingMode", a.delayTimingMode, b.delayTimingMode);
        same (w + ".delayNoteDivision", a.delayNoteDivision, b.delayNoteDivision);
        same (w + ".delayLengthMs", a.delayLengthMs, b.delayLengthMs);
        number (w + ".delayFeedbackPercent", a.delayFeedbackPercent, b.delayFeedbackPercent);
        number (w + ".delayFeedbackDb", a.delayFeedbackDb, b.delayFeedbackDb);
        same (w + ".delayPingPong", a.delayPingPong, b.delayPingPong);
        same (w + ".reverbFamily", a.reverbFamily, b.reverbFamily);
        number (w + ".reverbPreDelayMs", a.reverbPreDelayMs, b.reverbPreDelayMs);
        number (w + ".reverbDecaySeconds", a.reverbDecaySeconds, b.reverbDecaySeconds);
        number (w + ".reverbRoomSize", a.reverbRoomSize, b.reverbRoomSize);
        number (w + ".reverbDamping", a.reverbDamping, b.reverbDamping);
        number (w + ".chorusDepthMs", a.chorusDepthMs, b.chorusDepthMs);
        number (w + ".chorusSpeedHz", a.chorusSpeedHz, b.chorusSpeedHz);
        number (w + ".chorusWidth", a.chorusWidth, b.chorusWidth);
        number (w + ".volumeDb", a.volumeDb, b.volumeDb);
        same (w + ".muted", a.muted, b.muted);
    }

    // Lists are compared position by position, so the same tracks in another order count as
    // different. Fields are named one by one: a field added to the model goes unnoticed until it
    // is added here or in the helper for its type.
    void models (const pedagogical::ProjectModel& a, const pedagogical::ProjectModel& b)
    {
        number ("sampleRate", a.sampleRate, b.sampleRate);
        same ("recordingBitDepth", a.recordingBitDepth, b.recordingBitDepth);
        number ("tempo", a.tempo, b.tempo);
        same ("numerator", a.numerator, b.numerator);
        same ("denominator", a.denominator, b.denominator);
        same ("metronomeEnabled", a.metronomeEnabled, b.metronomeEnabled);
        same ("snapEnabled", a.snapEnabled, b.snapEnabled);
        same ("snapDivision", a.snapDivision, b.snapDivision);
        same ("timeGrid", a.timeGrid, b.timeGrid);
        number ("timeGridIntervalSeconds", a.timeGridIntervalSeconds, b.timeGridIntervalSeconds);
        same ("countInBars", a.countInBars, b.countInBars);
        number ("masterVolumeDb", a.masterVolumeDb, b.masterVolumeDb);
        same ("masterMuted", a.masterMuted, b.masterMuted);
        same ("masterEqEnabled", a.masterEqEnabled, b.masterEqEnabled);
        same ("masterCompressorEnabled", a.masterCompressorEnabled, b.masterCompressorEnabled);
        inserts ("master", a.masterInserts, b.masterInserts);

        sizes ("tracks", a.tracks, b.tracks);
        for (size_t i = 0; firstDifference.empty() && i < a.tracks.size(); ++i)
        {
            const auto w = "tracks[" + std::to_string (i) + "]";
            const auto& ta = a.tracks[i];
            const auto& tb = b.tracks[i];
            strip (w, ta, tb);
            same (w + ".channels", ta.channels, tb.channels);
            same (w + ".inputName", ta.inputName, tb.inputName);
            sizes (w + ".clips", ta.clips, tb.clips);

            for (size_t c = 0; firstDifference.empty() && c < ta.clips.size(); ++c)
                audioClip (w + ".clips[" + std::to_string (c) + "]", ta.clips[c], tb.clips[c]);

            sizes (w + ".crossfades", ta.crossfades, tb.crossfades);

            for (size_t x = 0; firstDifference.empty() && x < ta.crossfades.size(); ++x)
            {
                const auto xw = w + ".crossfades[" + std::to_string (x) + "]";
                same (xw + ".left", ta.crossfades[x].leftClipId, tb.crossfades[x].leftClipId);
                same (xw + ".right", ta.crossfades[x].rightClipId, tb.crossfades[x].rightClipId);
                number (xw + ".duration", ta.crossfades[x].durationSeconds, tb.crossfades[x].durationSeconds);
            }
        }

        sizes ("auxTracks", a.auxTracks, b.auxTracks);
        for (size_t i = 0; firstDifference.empty() && i < a.auxTracks.size(); ++i)
            aux ("auxTracks[" + std::to_string (i) + "]", a.auxTracks[i], b.auxTracks[i]);

        sizes ("groupTracks", a.groupTracks, b.groupTracks);
        for (size_t i = 0; firstDifference.empty() && i < a.groupTracks.size(); ++i)
        {
            const auto w = "groupTracks[" + std::to_string (i) + "]";
            const auto& ga = a.groupTracks[i];
            const auto& gb = b.groupTracks[i];
            inserts (w, ga.inserts, gb.inserts);
            same (w + ".id", ga.id, gb.id);
            same (w + ".name", ga.name, gb.name);
            number (w + ".volumeDb", ga.volumeDb, gb.volumeDb);
            same (w + ".muted", ga.muted, gb.muted);
            same (w + ".eqEnabled", ga.eqEnabled, gb.eqEnabled);
            same (w + ".compressorEnabled", ga.compressorEnabled, gb.compressorEnabled);
        }

        sizes ("markers", a.markers, b.markers);
        for (size_t i = 0; firstDifference.empty() && i < a.markers.size(); ++i)
        {
            const auto w = "markers[" + std::to_string (i) + "]";
            same (w + ".id", a.markers[i].id, b.markers[i].id);
            same (w + ".name", a.markers[i].name, b.markers[i].name);
            number (w + ".timeSeconds", a.markers[i].timeSeconds, b.markers[i].timeSeconds);
        }

        sizes ("instrumentTracks", a.instrumentTracks, b.instrumentTracks);
        for (size_t i = 0; firstDifference.empty() && i < a.instrumentTracks.size(); ++i)
            instrumentTrack ("instrumentTracks[" + std::to_string (i) + "]", a.instrumentTracks[i], b.instrumentTracks[i]);
    }

private:
    // Reports a mismatch as, for example, "tracks.size: 2 vs 3".
    template <typename V>
    void sizes (const std::string& where, const V& a, const V& b)
    {
        same (where + ".size", a.size(), b.size());
    }

    // The branch is picked at compile time, because std::to_string would not compile for the types
    // that reach the last one. A bool prints as 1 or 0.
    template <typename T>
    static std::string describe (const T& value)
    {
        if constexpr (std::is_same_v<T, juce::String>)
            return value.toStdString();
        else if constexpr (std::is_arithmetic_v<T>)
            return std::to_string (value);
        else
            return "(value)";
    }

    void report (const std::string& where, const juce::String& a, const juce::String& b)
    {
        report (where, a.toStdString(), b.toStdString());
    }

    // Overwrites firstDifference without looking, so callers must first check that it is empty, as
    // number and same do.
    void report (const std::string& where, const std::string& a, const std::string& b)
    {
        firstDifference = where + ": " + a + " vs " + b;
    }
};

// Empty when the models are equal within the model's tolerance, otherwise the first difference.
inline std::string differenceBetween (const pedagogical::ProjectModel& a, const pedagogical::ProjectModel& b)
{
    ModelComparison comparison;
    comparison.models (a, b);
    return comparison.firstDifference;
}

// The limit on a document's size changed for one test and restored afterwards.
struct DocumentSizeLimit
{
    // The setter's return value is kept and handed back to it by the destructor. Nested limits
    // unwind correctly because scopes end in reverse order.
    explicit DocumentSizeLimit (std::uint64_t bytes) : previous (pedagogical::setMaximumDocumentBytes (bytes)) {}
    ~DocumentSizeLimit() { pedagogical::setMaximumDocumentBytes (previous); }

    const std::uint64_t previous;
};

// model grown with markers until its document holds at least `bytes` (a marker more at most).
inline pedagogical::ProjectModel grownToDocumentSize (pedagogical::ProjectModel model, size_t bytes)
{
    // Each call formats the whole document, which is why the count is worked out from a measure
    // instead of testing after every marker.
    const auto size = [&] { return pedagogical::writeProjectDocumentText (model).size(); };
    // Markers of one size each (times of one length, in order), so that the first measure tells
    // how many are missing.
    const auto addMarkers = [&] (size_t count)
    {
        // With three markers present the next is "marker000000003" at 100001.5. The equal length
        // holds while times stay below 1000000, that is for fewer than 1800000 markers; from there
        // numbers are written in scientific form.
        for (size_t i = 0; i < count; ++i)
            model.markers.push_back ({ "marker" + juce::String ((int) model.markers.size()).paddedLeft ('0', 9),
                                       juce::String::repeatedString ("x", 40), 100000.0 + 0.5 * (double) model.markers.size() });
    };

    const auto base = size();
    // This marker is added even if the document is already large enough.
    addMarkers (1);
    const auto perMarker = size() - base;

    // Rounds up: 1000 bytes missing at 150 each give (1000 + 149) / 150 = 7 markers. The loop
    // condition keeps the unsigned subtraction from wrapping, and measuring again makes up for an
    // estimate that fell short.
    for (auto current = size(); current < bytes; current = size())
        addMarkers ((bytes - current + perMarker - 1) / perMarker);

    return model;
}

// A short sine written with JUCE's WAV or AIFF writer.
inline juce::File writeSine (const juce::File& file, double sampleRate, int channels, double seconds,
                             int bitsPerSample = 16)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream continues at the end of an existing file, so an old one would otherwise
    // stay in front of the new header.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormat> format;

    // Any other extension, or none, gives a WAV file.
    if (file.hasFileExtension ("aif;aiff"))
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                              (unsigned int) channels,
                                                                              bitsPerSample, {}, 0));
    // No writer means the format refused these settings, such as the bit depth. The stream is then
    // still owned here and is closed by its unique_ptr.
    if (writer == nullptr)
        return {};

    // A writer that was created owns the stream and deletes it, so keeping it in the unique_ptr
    // too would delete it twice.
    stream.release();
    // Rounded because the product can land just below a whole number, where truncation would lose
    // a frame; 0.5 seconds at 44100 give 22050.
    const auto frames = (int) std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (channels, frames);

    // Each channel gets the same 440 Hz tone, starting at zero and peaking at half of full scale.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / sampleRate));

    // The audio format's header is completed when the writer is destroyed on leaving the function,
    // so the caller receives a finished file.
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}
} // namespace documenttest
