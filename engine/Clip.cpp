#include "Clip.h"
#include "Edit.h"

namespace engine
{

namespace
{
    double finiteOr (double v, double fallback) noexcept { return std::isfinite (v) ? v : fallback; }
}

//==============================================================================
Clip::Clip (AudioTrack& owner, juce::String n, ClipPosition pos) : track (owner), name (std::move (n))
{
    setPosition (pos);
}

Edit& Clip::getEdit() const noexcept { return track.getEdit(); }

ClipPosition Clip::getPosition() const noexcept
{
    return { start.load (std::memory_order_relaxed), end.load (std::memory_order_relaxed), offset.load (std::memory_order_relaxed) };
}

void Clip::setPosition (ClipPosition pos)
{
    const auto s = finiteOr (pos.start, 0.0);
    const auto e = juce::jmax (s, finiteOr (pos.end, s));
    offset.store (juce::jmax (0.0, finiteOr (pos.offset, 0.0)), std::memory_order_relaxed);
    // Grow before shrinking, so that a reader between the stores never sees end < start.
    if (s < start.load())
    {
        start.store (s);
        end.store (e);
    }
    else
    {
        end.store (e);
        start.store (s);
    }
}

void Clip::setStart (double newStart, bool preserveLength)
{
    auto p = getPosition();
    const auto length = p.getLength();
    p.start = newStart;
    if (preserveLength)
        p.end = newStart + length;
    setPosition (p);
}

void Clip::setLength (double newLength)
{
    auto p = getPosition();
    p.end = p.start + juce::jmax (0.0, finiteOr (newLength, 0.0));
    setPosition (p);
}

//==============================================================================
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

float WaveAudioClip::getGainAt (double t) const noexcept
{
    const auto s = start.load (std::memory_order_relaxed);
    const auto e = end.load (std::memory_order_relaxed);
    if (t < s || t >= e)
        return 0.0f;

    auto g = (double) juce::Decibels::decibelsToGain (getGainDB(), -100.0f);
    const auto fi = getFadeIn();
    const auto fo = getFadeOut();
    if (fi > 0.0 && t - s < fi)
        g *= (t - s) / fi;
    if (fo > 0.0 && e - t < fo)
        g *= (e - t) / fo;
    return (float) g;
}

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
    clip.setFadeOut (0.0);
    return clip.getTrack().insertClipAfter (right, &clip);
}

//==============================================================================
void MidiList::changed()
{
    maxNotesEver = juce::jmax (maxNotesEver, (int) notes.size());
    clip.getEdit().structureChanged (false);
}

void MidiList::clear (void*)
{
    notes.clear();
    changed();
}

const MidiList::Note* MidiList::addNote (int noteNumber, double startBeat, double lengthBeats, int velocity, int colour, void*)
{
    if (noteNumber < 0 || noteNumber > 127 || velocity < 1 || velocity > 127
        || ! std::isfinite (startBeat) || ! std::isfinite (lengthBeats) || lengthBeats <= 0.0)
        return nullptr;

    notes.push_back ({ noteNumber, startBeat, lengthBeats, velocity, colour });
    changed();
    return &notes.back();
}

void MidiList::removeNote (int index, void*)
{
    if (index < 0 || index >= (int) notes.size())
        return;
    notes.erase (notes.begin() + index);
    changed();
}

MidiClip::MidiClip (AudioTrack& owner, juce::String n, ClipPosition pos) : Clip (owner, std::move (n), pos) {}

} // namespace engine
