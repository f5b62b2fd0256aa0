#pragma once

// What the clip commands that change the running edit in place share: finding a model clip, and
// giving an engine clip the look the rebuild would give it, so that an in-place change and the
// next rebuild always play the same thing.

#include "app/EditRebuildAppliers.h"
#include "model/ProjectModel.h"

namespace zendrel
{

/** The first audio clip with the id and, when asked, the index of its track; null when none. */
const pedagogical::AudioClip* findModelAudioClip (const pedagogical::ProjectModel&, const juce::String& clipId,
                                                  int* trackIndex = nullptr);
pedagogical::AudioClip* findModelAudioClip (pedagogical::ProjectModel&, const juce::String& clipId, int* trackIndex = nullptr);

/** Linear fade curves, the model's fade lengths and gain, muted exactly when the clip is disabled. */
void applyClipLook (engine::WaveAudioClip&, const pedagogical::AudioClip&);

/** Every engine clip of the model clip's id: its model window, then its look. */
void applyModelClipToEngine (const AudioClipLookup&, const pedagogical::AudioClip&);

/** Brings every junction of the track that names the clip back to the engine. */
void syncJunctionsOfClip (const pedagogical::ProjectModel&, const AudioClipLookup&, const pedagogical::AudioTrack&,
                          const juce::String& clipId);

} // namespace zendrel
