#pragma once

#include "model/MidiTake.h"
#include "model/Records.h"
#include "model/VisibleNoteRange.h"

#include <juce_core/juce_core.h>
#include <vector>

namespace pedagogical
{

/** The whole project as one plain value: settings, master strip and the records.

    Operations run on the message thread and touch nothing but the model. Those that can be
    refused for a reason the user should read write a French text into their message
    parameter; a false result with an empty message means there was nothing to do. Undo keeps
    whole copies, and grouped edits work on a copy that is moved in only on success.
*/
class ProjectModel
{
public:
    double sampleRate = 44100.0;
    int recordingBitDepth = 24;
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;
    bool metronomeEnabled = false;
    bool snapEnabled = true;
    int snapDivision = 4;
    bool timeGrid = false;
    double timeGridIntervalSeconds = 1.0;
    int countInBars = 0;
    double masterVolumeDb = 0.0;
    bool masterMuted = false;
    bool masterEqEnabled = false;
    bool masterCompressorEnabled = false;
    StandardInsertParameters masterInserts;
    std::vector<AudioTrack> tracks;
    std::vector<AuxTrack> auxTracks;              // at most two
    std::vector<GroupTrack> groupTracks;          // at most two
    std::vector<Marker> markers;                  // sorted by time
    std::vector<InstrumentTrack> instrumentTracks;


    // Audio tracks and clips

    /** Appends a new track; an empty or blank name becomes "Audio " and the track's number. */
    AudioTrack& addAudioTrack (int channels, const juce::String& name);

    /** Inserts a new track directly after the given one, or appends it when there is none. */
    AudioTrack& insertAudioTrackAfter (const juce::String& trackId, int channels, const juce::String& name);

    /** Appends a clip showing the whole file at 0 s; the caller places it and keeps the order. */
    AudioClip& appendAudioClip (AudioTrack& track, const juce::File& source, double durationSeconds);

    /** Splits a clip in two at the time; returns the new right part's id, or empty. */
    juce::String splitAudioClip (const juce::String& clipId, double timeSeconds);

    /** Puts a copy (or a repeat) right after the clip; returns the new id, or empty. */
    juce::String duplicateAudioClip (const juce::String& clipId, bool asRepeat, juce::String& message);

    /** Pastes the clipboard's clip on a track at a start; returns the new id, or empty. */
    juce::String pasteAudioClip (const AudioClip& clip, int clipboardChannels, const juce::String& targetTrackId,
                                 double startSeconds, juce::String& message);

    /** Removes a clip with its crossfades; its repeats become ordinary clips. */
    // Removals take ids by value: callers often pass the id of the very record being erased.
    bool removeAudioClip (juce::String clipId);

    /** Audio or MIDI clip; refused unless exactly one clip carries the id. */
    bool setClipEnabled (const juce::String& clipId, bool enabled);

    /** The gain clamped to -24..+12 dB. */
    bool setAudioClipGain (const juce::String& clipId, double gainDb);

    AudioTrack* findAudioTrack (const juce::String& trackId);
    const AudioTrack* findAudioTrack (const juce::String& trackId) const;


    // Moving and trimming clips

    bool moveAudioClip (const juce::String& clipId, const juce::String& destinationTrackId, double newStartSeconds,
                        juce::String& message);
    bool moveMidiClip (const juce::String& clipId, const juce::String& destinationTrackId, double newStartBeats,
                       juce::String& message);

    /** Shifts audio and MIDI clips together, all or nothing; clips keep their tracks. */
    bool moveClipsBy (const juce::StringArray& clipIds, double audioDeltaSeconds, double midiDeltaBeats,
                      juce::String& message);

    /** Moves the left (trimStart) or right edge of audio clips, all or nothing. */
    bool trimAudioClips (const juce::StringArray& clipIds, bool trimStart, double deltaSeconds, juce::String& message);

    /** Sets a MIDI clip's extent; its source grows to contain it and never shrinks. */
    bool trimMidiClip (const juce::String& clipId, double newStartBeats, double newLengthBeats, juce::String& message);

    bool trimMidiClips (const juce::StringArray& clipIds, bool trimStart, double deltaBeats, juce::String& message);


    // Crossfades

    /** The audio track in which the two clips form a junction, or null. */
    AudioTrack* findJunctionTrack (const juce::String& leftClipId, const juce::String& rightClipId);
    const AudioTrack* findJunctionTrack (const juce::String& leftClipId, const juce::String& rightClipId) const;

    /** Twice the smaller handle of the junction's clips; 0 when they form no junction. */
    double getMaxCrossfadeDuration (const juce::String& leftClipId, const juce::String& rightClipId) const;

    /** Removes the junction's crossfade, or adds one of min(maximum, wished) seconds. */
    bool toggleCrossfade (const juce::String& leftClipId, const juce::String& rightClipId, double wishedDurationSeconds);

    /** Clamps to min(maximum, 10 ms) .. maximum. */
    bool setCrossfadeDuration (const juce::String& leftClipId, const juce::String& rightClipId, double durationSeconds);

    /** Takes out, in every track, the crossfades that name the clip. */
    std::vector<Crossfade> removeCrossfadesOfClip (juce::String clipId);


    // Instrument tracks and settings
    /** Appends a synthesiser track; a blank name becomes "Instrument " and the next number. */
    InstrumentTrack& addInstrumentTrack (const juce::String& name);
    InstrumentTrack* findInstrumentTrack (const juce::String& trackId);
    const InstrumentTrack* findInstrumentTrack (const juce::String& trackId) const;

    // The setters below return true only when the model changed, and refuse "external" tracks.

    /** Switches between built-in instruments; "sampler" needs the given or the kept sample. */
    bool setInstrumentType (const juce::String& trackId, const juce::String& type, const juce::File& samplerSource);
    bool setSynthState (const juce::String& trackId, const SynthState& state);
    bool setSamplerState (const juce::String& trackId, const SamplerState& state);
    bool setSamplerRootNote (const juce::String& trackId, int noteNumber);
    bool setGrooveboxStep (const juce::String& trackId, int voice, int step, int level);
    bool setGrooveboxVoiceVolume (const juce::String& trackId, int voice, double volumeDb);
    bool setGrooveboxVoiceVariant (const juce::String& trackId, int voice, int variant);
    bool setGrooveboxSyncMode (const juce::String& trackId, int mode);
    bool setGrooveboxStandaloneTempo (const juce::String& trackId, double beatsPerMinute);

    /** Works on every instrument track; true whenever the track exists. */
    bool setMidiInput (const juce::String& trackId, const juce::String& inputId, const juce::String& inputName);


    // MIDI clips and notes
    /** A new empty clip whose window is its whole source; never fails, makes no collision test. */
    MidiClip& addMidiClip (InstrumentTrack& track, double startBeats, double lengthBeats, const juce::String& name);
    /** The id of the pasted copy, or empty with a French message. */
    juce::String pasteMidiClip (const MidiClip& clip, const juce::String& targetTrackId, double startBeats,
                                juce::String& message);
    bool removeMidiClip (juce::String clipId);
    MidiClip* findMidiClip (const juce::String& clipId);
    const MidiClip* findMidiClip (const juce::String& clipId) const;

    /** Adds a note at a start counted from the clip's visible start, clamped into the window. */
    MidiNote& addMidiNote (MidiClip& clip, int noteNumber, double startBeats, double lengthBeats, int velocity);
    /** Adds the notes (their ids ignored) as addMidiNote would one after the other, sorting once. */
    void addMidiNotes (MidiClip& clip, const std::vector<MidiNote>& notes);
    bool removeMidiNote (juce::String clipId, juce::String noteId);
    bool setMidiNoteVelocity (const juce::String& clipId, const juce::String& noteId, int velocity);
    /** Start in source time; the note is cut at the source end. */
    bool setMidiNote (const juce::String& clipId, const juce::String& noteId, int noteNumber, double startBeats,
                      double lengthBeats);
    /** Snaps the starts of the notes the window plays to a grid of 4 / division beats (4, 8 or 16). */
    bool quantizeMidiClip (const juce::String& clipId, int division);


    // MIDI takes
    /** Turns the takes that hold notes into new clips, all or nothing; on refusal the message
        says why and the model is unchanged. */
    bool commitMidiTakes (const std::vector<MidiTake>& takes, std::vector<juce::String>& createdClipIds,
                          juce::String& message);


    // Auxiliaries, groups, sends, inserts and master
    // None of these writes a message; the strip setters refuse "external" instrument tracks.

    /** Null when two returns exist. */
    AuxTrack* addAuxTrack();
    bool renameAuxTrack (const juce::String& auxId, const juce::String& name);
    /** Renumbers default names and shifts every track's send slots so they keep their return. */
    bool removeAuxTrack (juce::String auxId);
    bool setAuxEffect (const juce::String& auxId, int effect);
    bool setAuxEffectSettings (const juce::String& auxId, const AuxEffectSettings& settings);
    bool setAuxTrackLevel (const juce::String& auxId, double levelDb, bool muted);

    /** Null when two groups exist. */
    GroupTrack* addGroupTrack (const juce::String& name);
    bool renameGroupTrack (const juce::String& groupId, const juce::String& name);
    /** Renumbers default names and routes the group's tracks back to the master. */
    bool removeGroupTrack (juce::String groupId);
    bool setGroupTrackLevel (const juce::String& groupId, double levelDb, bool muted);
    bool setGroupInsertsEnabled (const juce::String& groupId, bool eqEnabled, bool compressorEnabled);

    bool setAudioTrackOutput (const juce::String& trackId, const juce::String& output);
    bool setInstrumentTrackOutput (const juce::String& trackId, const juce::String& output);
    bool setAudioTrackSendLevel (const juce::String& trackId, int slot, double levelDb);
    bool setInstrumentTrackSendLevel (const juce::String& trackId, int slot, double levelDb);
    bool setAudioTrackSendOptions (const juce::String& trackId, int slot, bool muted, bool preFader);
    bool setInstrumentTrackSendOptions (const juce::String& trackId, int slot, bool muted, bool preFader);
    bool setAudioTrackInsertsEnabled (const juce::String& trackId, bool eqEnabled, bool compressorEnabled);
    bool setInstrumentTrackInsertsEnabled (const juce::String& trackId, bool eqEnabled, bool compressorEnabled);
    bool setCompressorBeforeEq (const juce::String& trackId, bool compressorFirst);
    /** For an audio track, instrument track or group; stores the sanitised copy. */
    bool setTrackInsertParameters (const juce::String& stripId, const StandardInsertParameters& parameters);

    /** Returns the stored (clamped) level. */
    double setMasterLevel (double levelDb, bool muted);
    void setMasterInsertsEnabled (bool eqEnabled, bool compressorEnabled);
    bool setMasterInsertParameters (const StandardInsertParameters& parameters);


    // Markers, tempo and track settings
    Marker& addMarker (double timeSeconds, const juce::String& name);
    bool removeMarker (juce::String markerId);
    /** Moves audio clips to keep their beat; refused, with a message, when two would overlap. */
    bool setTempo (double beatsPerMinute, juce::String& message);

    // The mix, arming and monitoring setters accept "external" tracks and return true
    // whenever the track exists.
    bool setAudioTrackMix (const juce::String& trackId, double levelDb, double pan, bool muted, bool solo);
    bool setInstrumentTrackMix (const juce::String& trackId, double levelDb, double pan, bool muted, bool solo);
    bool setAudioTrackRecordInput (const juce::String& trackId, bool armed, const juce::String& inputName);
    bool setAudioTrackInputMonitoring (const juce::String& trackId, bool monitoring);
    bool setInstrumentTrackRecordArmed (const juce::String& trackId, bool armed);
    bool setInstrumentTrackInputMonitoring (const juce::String& trackId, bool monitoring);
    bool renameTrack (const juce::String& trackId, const juce::String& name);
    /** Removes an audio or instrument track with its clips; repeats elsewhere of its clips
        become ordinary clips. */
    bool removeTrack (juce::String trackId);


    // Document and save

    /** The project document (format version 8) as a new object tree; equal models give equal trees. */
    juce::var toJson() const;

    /** Reads a project document of version 1 to 8 into this model, all or nothing: on failure this
        model is unchanged and `error` holds the message of the first failing check. */
    bool loadFromFile (const juce::File& file, juce::String& error);

    /** Writes the document through a hidden temporary sibling that replaces projectFile in one
        rename once every byte is on disk (replaceFileCompletely), with media inside the project
        folder stored relative to it; with keepBackup, an existing file is first copied into
        "Backups" under a time-stamped name, the same way. Before anything is written, a read-only
        projectFile and a document larger than maximumDocumentBytes() (one that opening would
        refuse) are refused, each with its own message. A save that fails removes the backup it
        made; the new file keeps the old one's permissions. */
    bool saveToFile (const juce::File& projectFile, juce::String& error, bool keepBackup) const;

    // Media gathering

    /** Copies every medium outside the project's "Media" folder into it and points the model at the
        copies. On success copiedFiles (when given) lists the files created; on failure nothing of this
        call remains and the model is unchanged. */
    bool copyMediaIntoProjectFolder (const juce::File& projectFile, juce::String& error,
                                     std::vector<juce::File>* copiedFiles);

    /** Writes a 24-bit WAV copy of every medium resampled to sampleRate into folder and points the
        model at the copies; on failure the copies are deleted and the model is unchanged. */
    bool convertMediaToSampleRate (double sampleRate, const juce::File& folder, juce::String& error);


};

/** Whether the two models give the same document text, that is whether
    formatDocumentJson (a.toJson()) == formatDocumentJson (b.toJson()), without building either:
    the fields are compared in the document's order and the walk stops at the first difference.
    Strings count equal when their escaped texts are, doubles when their written texts are (two
    doubles a rounding apart can share a text; -0.0 and 0.0 do not), fields the document does not
    hold are ignored. For the unsaved-changes test against a kept copy of the saved model. */
bool haveSameDocumentText (const ProjectModel& a, const ProjectModel& b);

} // namespace pedagogical
