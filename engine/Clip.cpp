#include "Clip.h"
#include "Edit.h"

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

} // namespace engine
