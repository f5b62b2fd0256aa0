#pragma once

// The rules of dropping audio files on the main window, apart from the component so that a test
// reaches them without a window or a drag.

#include "model/ProjectModel.h"

namespace zendrel
{

/** What the arrangement shows while files hover over it: where the clip will land and whether a
    track will be created. The message is in French; the view translates it when it paints. */
struct FileDropHint
{
    juce::String trackId; // empty over the empty zone
    bool accepted = true;
    juce::String message;
    bool createsNewTrack = false;
    juce::String formatLabel;
};

/** The hint for a file of that many channels (1 or 2) and seconds dropped at dropSeconds on the
    track (null: the empty zone). A clip ending within 1 ms of the drop time leaves the place free. */
FileDropHint makeFileDropHint (const pedagogical::AudioTrack* track, int fileChannels, double fileSeconds, double dropSeconds);

/** The "Fichiers ignorés" text for that many ignored files, in the interface language. */
juce::String makeIgnoredFilesText (int ignoredCount);

} // namespace zendrel
