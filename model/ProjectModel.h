#pragma once

#include "model/Records.h"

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
    bool removeAudioClip (const juce::String& clipId);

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
    std::vector<Crossfade> removeCrossfadesOfClip (const juce::String& clipId);


    // Instrument tracks and settings


    // MIDI clips and notes


    // MIDI takes


    // Auxiliaries, groups, sends, inserts and master


    // Markers, tempo and track settings


    // Document and save

    /** The project document (format version 8) as a new object tree; equal models give equal trees. */
    juce::var toJson() const;

    /** Reads a project document of version 1 to 8 into this model, all or nothing: on failure this
        model is unchanged and `error` holds the message of the first failing check. */
    bool loadFromFile (const juce::File& file, juce::String& error);

    /** Writes the document through a temporary sibling that then replaces projectFile, with media
        inside the project folder stored relative to it; with keepBackup, an existing file is first
        copied into "Backups" under a time-stamped name. */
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

} // namespace pedagogical
