#pragma once

#include "app/EditRebuildAppliers.h"
#include "platform/Folders.h"

#include <memory>

// The engine edit as a projection of the project model: a fresh edit built from the model at
// every discrete change. The main component keeps what the build returns and does the rest
// (take state, playhead, re-arming, views, report, modified state).
namespace zendrel
{

inline constexpr const char* sessionEditFileName = "session.tracktionedit";

// Where an untitled project's recordings go (the per-user folder of the platform layer).
using platform::untitledRecordingsFolder;

/** The "Media" folder beside the project file, or the untitled recordings folder. */
juce::File mediaFolderForProject (const juce::File& projectFile);

/** What a build hands to its owner. */
struct EditRebuildResult
{
    std::unique_ptr<engine::Edit> edit;
    AudioClipLookup audioClipsById;
    MidiClipLookup midiClipsById;
    juce::StringArray missingMedia;       // one line per unusable medium, without duplicates, in the order met
    bool mediaFolderWritable = false;
    juce::StringArray armedTrackIds;      // taken out of the model for the build, to arm again
    juce::StringArray monitoredTrackIds;
};

/** Builds a new edit bound to "session.tracktionedit" in the media folder (created when
    missing): tempo, click and count-in; audio tracks, instrument tracks, groups and auxiliaries
    in that order with their instruments, inserts, faders, clips and notes; routing, sends and
    returns, crossfades and the master.

    The model changes in three ways only: the arm and monitor flags are cleared (the ids are
    returned, for the caller to arm again through the devices), each external track's
    midiOutputAvailable is set, and the master level is written back as stored. Clips whose media
    cannot be played are left out of the edit and named in missingMedia. */
EditRebuildResult buildEditFromProject (engine::Engine&, pedagogical::ProjectModel&, const juce::File& mediaFolder,
                                        const juce::StringArray& standaloneGrooveboxTrackIds);

/** Drops the ids that no longer name a groovebox track playing on its own tempo. */
void pruneStandaloneGrooveboxTrackIds (juce::StringArray& ids, const pedagogical::ProjectModel&);

/** The edit's count-in mode for a count-in in bars: 1 and 2 are themselves, anything else none. */
int countInModeForBars (int countInBars) noexcept;

/** "120 BPM  ·  4/4": the tempo with at most two decimals, without trailing zeros, in the
    interface language ("97,5 BPM  ·  4/4" in French). */
juce::String makeTempoLabelText (double tempo, int numerator, int denominator);

// Media ---------------------------------------------------------------------------------------

/** A file that can become a clip: 1 or 2 channels, at least one sample and a rate. Whether the
    project can resample that rate is a question of its own (pedagogical::convertibleSourceRates). */
bool isUsableImportMedia (const engine::AudioFileInfo&) noexcept;

/** The line naming one clip whose medium the edit cannot play, or empty when it can. */
juce::String describeUnusableClipMedia (const juce::String& trackName, const juce::String& clipName,
                                        const juce::File& source, const engine::AudioFileInfo& info, int trackChannels);

/** The text of the "Médias manquants" box for its lines (in French; shown through the
    composite translation). */
juce::String makeMissingMediaReportText (const juce::StringArray& lines);

/** Decides when the missing-media box is shown: a rebuild runs at every step of a drag, and the
    same missing media must not stack one box per step. A report is due when some line was not
    missing at the previous check; forget() makes the next report due (a newly opened project). */
class MissingMediaReporter
{
public:
    bool isReportDue (const juce::StringArray& lines);
    void forget()   { lastLines.clear(); }

private:
    juce::StringArray lastLines;
};

} // namespace zendrel
