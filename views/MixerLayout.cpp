/*
 * Maps positions in the mixer to strips and controls, and fader levels to rows and back. From left
 * to right the mixer holds the track strips, a gap, the groups, the auxes and the master.
 * locateMixerStrip turns an x into a strip and an offset u inside it, and the hit test for that
 * kind of strip turns u and y into a control. The hit tests return the first match and their
 * ranges include both ends, so the order of the tests decides wherever areas overlap.
 */
#include "views/MixerLayout.h"

#include <cmath>

namespace zendrel
{

using namespace MixerMetrics;

namespace
{
bool within (int value, int low, int high) noexcept { return value >= low && value <= high; }

// Leaves at least one pixel of travel whenever bottom is below top: a span of 100 gets a pad of
// 10, and a span of 15 gets 7, leaving rows 7 and 8 as the two ends.
int faderPad (int top, int bottom) noexcept { return juce::jlimit (0, 10, (bottom - top - 1) / 2); }
} // namespace

int MixerColumns::auxLeft (int auxIndex) const noexcept
{
    // Bus strips are placed from the right edge, so adding an aux moves the groups left and leaves
    // the master where it is.
    return width - masterStripWidth - busStripWidth * (auxCount - auxIndex);
}

int MixerColumns::groupLeft (int groupIndex) const noexcept
{
    return width - masterStripWidth - busStripWidth * (auxCount + groupCount - groupIndex);
}

int MixerColumns::trackAreaWidth() const noexcept
{
    return juce::jmax (0, juce::jmax (0, width - busStripWidth * (auxCount + groupCount) - masterStripWidth) - trackAreaGap);
}

juce::Rectangle<int> MixerColumns::trackStripArea() const noexcept
{
    return { 0, 0, trackAreaWidth(), juce::jmax (0, height - navigationBarHeight) };
}

int MixerColumns::visibleStripCount() const noexcept
{
    // Only whole strips count, but at least one does, even when the area is narrower than a strip.
    return juce::jmax (1, trackAreaWidth() / trackStripWidth);
}

int MixerColumns::maxFirstVisibleStrip (int trackCount) const noexcept
{
    // With 10 tracks and 4 visible strips the result is 6, which shows tracks 6 to 9 and leaves no
    // empty place at the end.
    return juce::jmax (0, trackCount - visibleStripCount());
}

int MixerColumns::trackStripIndexAtX (int x, int firstVisibleStrip, int trackCount) const noexcept
{
    // Negative x needs its own test, because integer division rounds towards zero and would put x
    // -5 in the first strip. The last test rejects the partial strip left over at the right.
    if (x < 0 || x >= trackAreaWidth() || x / trackStripWidth >= visibleStripCount())
        return -1;

    const int index = firstVisibleStrip + x / trackStripWidth;
    return index < trackCount ? index : -1;
}

MixerStripLocation locateMixerStrip (const MixerColumns& columns, int x, int firstVisibleStrip, int trackCount) noexcept
{
    using Kind = MixerStripLocation::Kind;

    // Going from right to left, each region needs only its left edge tested, as everything beyond
    // its right edge has been answered already.
    if (x >= columns.masterLeft())
        return { Kind::master, 0, x - columns.masterLeft() };

    if (columns.auxCount > 0 && x >= columns.auxLeft (0))
    {
        const int index = juce::jmin ((x - columns.auxLeft (0)) / busStripWidth, columns.auxCount - 1);
        return { Kind::aux, index, x - columns.auxLeft (index) };
    }

    if (columns.groupCount > 0 && x >= columns.groupLeft (0))
    {
        const int index = juce::jmin ((x - columns.groupLeft (0)) / busStripWidth, columns.groupCount - 1);
        return { Kind::group, index, x - columns.groupLeft (index) };
    }

    const int index = columns.trackStripIndexAtX (x, firstVisibleStrip, trackCount);

    if (index < 0)
        return {};

    // For a track, u counts from stripInset pixels past the strip's left edge; for the other kinds
    // it counts from the edge itself.
    return { Kind::track, index, x - trackStripWidth * (index - firstVisibleStrip) - stripInset };
}

//==============================================================================
int faderDbToY (double dB, int top, int bottom)
{
    const int pad = faderPad (top, bottom);
    const double upper = top + pad, lower = bottom - pad;
    // From 0 to 100 the ends are rows 10 (+12 dB) and 90 (-60 dB), so 0 dB is at 10 + 80 * 12 / 72
    // = 23.3, row 23. The result is not clamped: -96 dB gives row 130.
    return (int) std::nearbyint (upper - (lower - upper) * (dB - 12.0) / 72.0);
}

double faderYToDb (int y, int top, int bottom)
{
    const int pad = faderPad (top, bottom);
    const int upper = top + pad, lower = bottom - pad;

    // Without travel the division below would be by zero, so the fader only tells its two ends
    // apart.
    if (lower - upper <= 0)
        return y <= upper ? 12.0 : -60.0;

    // Rows are whole pixels, so a round trip is not exact: in the example of faderDbToY, 0 dB goes
    // to row 23, which reads back as 0.3 dB.
    return juce::jlimit (-60.0, 12.0, 12.0 - (double) (y - upper) * 72.0 / (double) (lower - upper));
}

bool faderHasTravel (int top, int bottom) noexcept
{
    const int pad = faderPad (top, bottom);
    return (bottom - pad) - (top + pad) > 0;
}

//==============================================================================
int findSendSlotAt (juce::Point<int> p, bool instrumentStrip, int sendCount) noexcept
{
    // The slots start below the two insert rows: at 146, or at 164 on an instrument strip. Each is
    // 28 rows high with 2 free rows after it, and at most two slots are found however many sends
    // there are.
    const int base = (instrumentStrip ? 116 : 98) + 48;

    for (int s = 0; s < juce::jmin (juce::jmax (sendCount, 0), 2); ++s)
        if (within (p.x, 6, 127) && within (p.y, base + 30 * s, base + 30 * s + 27))
            return s;

    return -1;
}

MixerHit hitTestTrackStrip (const TrackStripShape& shape, int u, int y, int height, bool compact) noexcept
{
    const bool instrument = shape.instrument;
    // An instrument strip marked external answers only for its menu, routing, name and the four
    // buttons below them.
    const bool hasChannel = ! (instrument && shape.external);

    if (within (u, 114, 134) && within (y, 4, 30))
        return { MixerControl::menuButton };

    const int meterTop = compact ? (instrument ? 130 : 120) : height - 126;
    if (hasChannel && within (u, 93, 137) && y >= meterTop)
        return { MixerControl::meter };

    // These rows always return here, with none between the buttons. The menu button was tested
    // earlier and so keeps row 30, which it shares with the output button.
    if (within (y, 30, 49))
    {
        if (instrument)
            return { within (u, -4, 66) ? MixerControl::inputButton : within (u, 67, 137) ? MixerControl::outputButton : MixerControl::none };

        return { within (u, 22, 77) ? MixerControl::inputButton : within (u, 78, 137) ? MixerControl::outputButton : MixerControl::none };
    }

    // The name reaches down to y 32 for a double-click; the routing buttons take y 30 and below.
    if (within (u, -4, 113) && within (y, 4, 29))
        return { MixerControl::name };

    if (within (y, 50, 72))
    {
        if (within (u, 8, 32))
            return { MixerControl::muteButton };
        if (within (u, 38, 62))
            return { MixerControl::soloButton };
        if (within (u, 68, 92))
            return { MixerControl::recordArmButton };
        if (within (u, 98, 122))
            return { MixerControl::monitoringButton };
    }

    if (! hasChannel)
        return {};

    if (instrument && within (y, 76, 93))
    {
        if (within (u, 6, 105))
            return { MixerControl::instrumentChooser };
        if (within (u, 106, 127))
            return { MixerControl::instrumentOpenButton };
    }

    if (! compact)
    {
        // The instrument row takes 18 px, so the fold, insert and send rows of an instrument strip
        // all lie 18 px lower.
        const int foldTop = instrument ? 96 : 78;
        if (within (u, 6, 127) && within (y, foldTop, foldTop + 19))
            return { MixerControl::foldToggle };

        if (shape.expanded)
        {
            const int upperTop = instrument ? 120 : 102;
            for (int lower = 0; lower < 2; ++lower)
                if (within (u, 6, 127) && within (y, upperTop + 22 * lower, upperTop + 22 * lower + 19))
                    return { lower == 0 ? MixerControl::insertUpper : MixerControl::insertLower, within (u, 6, 43) };

            if (const int slot = findSendSlotAt ({ u, y }, instrument, shape.sendCount); slot >= 0)
            {
                // The narrow gaps between the parts, such as u 86 and 87, still belong to the slot
                // and return sendElsewhere with its number.
                const auto part = within (u, 6, 85)    ? MixerControl::sendLevel
                                : within (u, 88, 101)  ? MixerControl::sendMute
                                : within (u, 104, 127) ? MixerControl::sendPrePost
                                                       : MixerControl::sendElsewhere;
                return { part, false, slot };
            }
        }
    }

    // Compact strips place the pan and fader from the top, full ones from the bottom. On a short
    // full strip they can overlap the unfolded rows, which win by being tested first: at height
    // 300 the pan starts at row 146, where an audio strip's first send also starts.
    const int panTop = compact ? (instrument ? 98 : 88) : height - 154;
    if (within (u, 12, 105) && within (y, panTop, panTop + 27))
        return { MixerControl::pan };

    const int faderTop = compact ? (instrument ? 126 : 116) : height - 130;
    if (within (u, 34, 82) && y >= faderTop)
        return { MixerControl::fader };

    return {};
}

MixerHit hitTestGroupStrip (int u, int y, int height, bool compact, bool expanded) noexcept
{
    if (within (u, 86, 106) && within (y, 4, 32))
        return { MixerControl::menuButton };
    if (within (u, 28, 85) && within (y, 4, 31))
        return { MixerControl::name };
    if (! compact && within (u, 6, 105) && within (y, 76, 95))
        return { MixerControl::foldToggle };
    // Tested after the fold row but before the inserts. At height 220 the meter starts at row 94,
    // so at y 100 it takes u 70 while the upper insert still gets u 60.
    if (within (u, 69, 109) && y >= (compact ? 80 : height - 126))
        return { MixerControl::meter };
    if (within (u, 14, 44) && within (y, 50, 72))
        return { MixerControl::muteButton };

    if (! compact && expanded && within (u, 6, 105))
    {
        if (within (y, 100, 119))
            return { MixerControl::insertUpper, within (u, 6, 43) };
        if (within (y, 122, 141))
            return { MixerControl::insertLower, within (u, 6, 43) };
    }

    if (within (u, 32, 68) && y >= (compact ? 76 : height - 130))
        return { MixerControl::fader };

    return {};
}

MixerHit hitTestAuxStrip (int u, int y, int height, bool compact, bool hasEffect) noexcept
{
    if (within (u, 86, 106) && within (y, 4, 31))
        return { MixerControl::menuButton };
    if (within (u, 28, 85) && within (y, 4, 31))
        return { MixerControl::name };
    if (within (u, 6, 106) && within (y, 32, 49))
        return { MixerControl::effectRow };
    // Without an effect, or when compact, these rows fall through to the tests below.
    if (! compact && hasEffect && within (u, 12, 106) && within (y, 76, 95))
        return { MixerControl::effectButton };
    if (within (u, 69, 109) && y >= (compact ? 80 : height - 126))
        return { MixerControl::meter };
    if (within (u, 14, 44) && within (y, 50, 72))
        return { MixerControl::muteButton };
    if (within (u, 32, 68) && y >= (compact ? 76 : height - 130))
        return { MixerControl::fader };

    return {};
}

MixerHit hitTestMasterStrip (int u, int y, int height, bool compact) noexcept
{
    // Unlike on the other strips, the meter and fader are placed from the bottom in both modes, 4
    // rows higher when compact.
    if (within (u, 87, 141) && y >= (compact ? height - 130 : height - 126))
        return { MixerControl::meter };
    if (within (u, 56, 88) && within (y, 34, 58))
        return { MixerControl::muteButton };

    if (! compact && within (y, 62, 81))
    {
        // The second value is true on the first 20 pixels of either button, u 16 to 35 here and 68
        // to 87 for the compressor.
        if (within (u, 16, 61))
            return { MixerControl::masterEqualiser, within (u, 16, 35) };
        if (within (u, 68, 125))
            return { MixerControl::masterCompressor, within (u, 68, 87) };
    }

    if (within (u, 32, 76) && y >= (compact ? height - 134 : height - 130))
        return { MixerControl::fader };

    return {};
}

} // namespace zendrel
