/*
 * Changes a clip's position and hands it to the audio thread. setStart and setLength edit a copy
 * and go through setPosition, which corrects the values, publishes them for readPosition and tells
 * the track.
 */
#include "Clip.h"
#include "Edit.h"
#include "MessageThread.h"

namespace engine
{

namespace
{
    double finiteOr (double v, double fallback) noexcept { return std::isfinite (v) ? v : fallback; }
}

Clip::Clip (AudioTrack& owner, juce::String n, ClipPosition pos) : track (owner), name (std::move (n))
{
    setPosition (pos);
}

Edit& Clip::getEdit() const noexcept { return track.getEdit(); }

void Clip::setPosition (ClipPosition pos)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    // A non-finite end falls back to the start. { 2, 1, -0.5 } becomes { 2, 2, 0 }, an empty clip.
    const auto s = finiteOr (pos.start, 0.0);
    position = { s, juce::jmax (s, finiteOr (pos.end, s)), juce::jmax (0.0, finiteOr (pos.offset, 0.0)) };
    publishedPosition.write (position);
    track.clipMoved();
}

bool Clip::readPosition (ClipPosition& out) const noexcept ZENDREL_NONBLOCKING
{
    // A write is a handful of stores: a few tries nearly always find it finished.
    int counter = 0;
    return publishedPosition.readWithAttempts (out, counter, 4);
}

void Clip::setStart (double newStart, bool preserveLength)
{
    auto p = getPosition();
    const auto length = p.getLength();
    p.start = newStart;
    // Otherwise the end stays put, and a start moved past it leaves a clip of zero length.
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

} // namespace engine
