/*
 * Holds the gain and fades of an audio clip, computes its level at a given time and cuts it in
 * two. The setters keep values finite and in range, so GainShape can take a snapshot and evaluate
 * it without checking them again.
 */
#include "WaveAudioClip.h"
#include "Edit.h"

namespace engine
{

namespace
{
    double finiteOr (double v, double fallback) noexcept { return std::isfinite (v) ? v : fallback; }
}

WaveAudioClip::WaveAudioClip (AudioTrack& owner, juce::String n, ClipPosition pos, AudioFileInfo src)
    : Clip (owner, std::move (n), pos), source (std::move (src))
{
}

void WaveAudioClip::setFadeIn (double seconds) noexcept
{
    fadeIn.store (juce::jmax (0.0, finiteOr (seconds, 0.0)), std::memory_order_relaxed);
}

void WaveAudioClip::setFadeOut (double seconds) noexcept
{
    fadeOut.store (juce::jmax (0.0, finiteOr (seconds, 0.0)), std::memory_order_relaxed);
}

void WaveAudioClip::setGainDB (float dB) noexcept
{
    if (std::isfinite (dB))
        gainDb.store (juce::jlimit (-100.0f, 24.0f, dB), std::memory_order_relaxed);
}

WaveAudioClip::GainShape WaveAudioClip::getGainShape() const noexcept
{
    return { (double) juce::Decibels::decibelsToGain (getGainDB(), -100.0f), getFadeIn(), getFadeOut() };
}

// The end is exclusive, so at a shared edge only the later of two adjoining clips sounds. Fades
// are linear and multiply where they overlap: in a clip from 10 to 20 with two 8 s fades, t = 15
// gives 5/8 * 5/8, about 0.39 of the gain.
float WaveAudioClip::GainShape::at (const ClipPosition& pos, double t) const noexcept
{
    const auto s = pos.start;
    const auto e = pos.end;
    if (t < s || t >= e)
        return 0.0f;

    auto g = gain;
    const auto fi = fadeIn;
    const auto fo = fadeOut;
    if (fi > 0.0 && t - s < fi)
        g *= (t - s) / fi;
    if (fo > 0.0 && e - t < fo)
        g *= (e - t) / fo;
    return (float) g;
}

// Cutting a clip at 4 to 10 with offset 1 at t = 6 leaves 4 to 6 with offset 1 and adds 6 to 10
// with offset 3, so the source runs on unbroken. A cut on either edge returns null.
WaveAudioClip* split (WaveAudioClip& clip, double t)
{
    const auto pos = clip.getPosition();
    if (! std::isfinite (t) || ! (t > pos.start && t < pos.end) || ! clip.isOnTrack())
        return nullptr;

    WaveAudioClip::Ptr right (new WaveAudioClip (clip.getTrack(), clip.getName(),
                                                 { t, pos.end, pos.offset + (t - pos.start) },
                                                 clip.getAudioFileInfo()));
    right->setGainDB (clip.getGainDB());
    right->setMuted (clip.isMuted());
    right->setFadeOut (clip.getFadeOut());
    right->setFadeInType (clip.getFadeInType());
    right->setFadeOutType (clip.getFadeOutType());

    clip.setPosition ({ pos.start, t, pos.offset });
    // The fade-out now belongs to the right part, which copied its length above before it is
    // cleared here.
    clip.setFadeOut (0.0);
    return clip.getTrack().insertClipAfter (right, &clip);
}

} // namespace engine
