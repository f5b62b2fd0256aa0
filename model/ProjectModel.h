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


    // Moving and trimming clips


    // Crossfades

    /** The audio track in which the two clips form a junction, or null. */
    AudioTrack* findJunctionTrack (const juce::String& leftClipId, const juce::String& rightClipId);
    const AudioTrack* findJunctionTrack (const juce::String& leftClipId, const juce::String& rightClipId) const;


    // Instrument tracks and settings


    // MIDI clips and notes


    // MIDI takes


    // Auxiliaries, groups, sends, inserts and master


    // Markers, tempo and track settings


    // Document and save


    // Media gathering


};

} // namespace pedagogical
