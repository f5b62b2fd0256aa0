#include "model/ProjectModel.h"

namespace pedagogical
{

const AudioTrack* ProjectModel::findJunctionTrack (const juce::String& leftClipId, const juce::String& rightClipId) const
{
    for (const auto& track : tracks)
        if (findJunctionIndex (track, leftClipId, rightClipId) >= 0)
            return &track;

    return nullptr;
}

AudioTrack* ProjectModel::findJunctionTrack (const juce::String& leftClipId, const juce::String& rightClipId)
{
    return const_cast<AudioTrack*> (std::as_const (*this).findJunctionTrack (leftClipId, rightClipId));
}

} // namespace pedagogical
