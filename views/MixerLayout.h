#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zendrel
{

// Geometry of the mixer: scrolling track strips at the left, then the groups, the auxiliary
// returns and the master, which never scroll.
namespace MixerMetrics
{
inline constexpr int trackStripWidth = 142;
inline constexpr int busStripWidth = 110;
inline constexpr int masterStripWidth = 142;
inline constexpr int trackAreaGap = 8;
inline constexpr int navigationBarHeight = 20;
inline constexpr int stripInset = 4;
inline constexpr int navigationCounterWidth = 100;
inline constexpr int faderTrackBottomMargin = 36;
} // namespace MixerMetrics

// The column layout of a mixer of the given size.
struct MixerColumns
{
    int width = 0, height = 0;
    int auxCount = 0, groupCount = 0;

    int masterLeft() const noexcept { return width - MixerMetrics::masterStripWidth; }
    // Auxiliary 0 and group 0 are the left-most of their kind.
    int auxLeft (int auxIndex) const noexcept;
    int groupLeft (int groupIndex) const noexcept;
    int trackAreaWidth() const noexcept;
    juce::Rectangle<int> trackStripArea() const noexcept;
    // At least one, even when no strip fits.
    int visibleStripCount() const noexcept;
    int maxFirstVisibleStrip (int trackCount) const noexcept;
    // -1 outside the track strips shown.
    int trackStripIndexAtX (int x, int firstVisibleStrip, int trackCount) const noexcept;
};

// Which strip a point's x falls on, with the strip-local x (u) its controls are laid out in.
struct MixerStripLocation
{
    enum class Kind
    {
        none,
        track,
        group,
        aux,
        master
    };

    Kind kind = Kind::none;
    int index = -1;   // track strip index (audio tracks first), group or auxiliary index
    int u = 0;
};

MixerStripLocation locateMixerStrip (const MixerColumns& columns, int x, int firstVisibleStrip, int trackCount) noexcept;

//==============================================================================
// Fader scale: +12 dB at the top of the track and -60 dB at its bottom, both 10 px in at most.

int faderDbToY (double dB, int top, int bottom);
// Clamped to -60..+12; a track with no travel left answers its ends.
double faderYToDb (int y, int top, int bottom);
// False when the view is too short to leave the fader any travel.
bool faderHasTravel (int top, int bottom) noexcept;

// Top of the fader track of each kind of strip (the bottom is always height - 36).
struct FaderTops
{
    static int master (int height, bool compact) noexcept { return compact ? height - 130 : height - 126; }
    static int bus (int height, bool compact) noexcept { return compact ? 80 : height - 126; }
    static int audioTrack (int height, bool compact) noexcept { return compact ? 120 : height - 126; }
    static int instrumentTrack (int height, bool compact) noexcept { return compact ? 130 : height - 126; }
    static int bottom (int height) noexcept { return height - MixerMetrics::faderTrackBottomMargin; }
};

//==============================================================================
// Controls of a strip, for presses, drags, double-clicks and tooltips.

enum class MixerControl
{
    none,
    menuButton,
    name,
    inputButton,
    outputButton,
    muteButton,
    soloButton,
    recordArmButton,
    monitoringButton,
    instrumentChooser,
    instrumentOpenButton,
    foldToggle,
    insertUpper,
    insertLower,
    sendLevel,
    sendMute,
    sendPrePost,
    sendElsewhere,
    pan,
    meter,
    fader,
    effectRow,
    effectButton,
    masterEqualiser,
    masterCompressor
};

struct MixerHit
{
    MixerControl control = MixerControl::none;
    bool powerArea = false;   // insert buttons: the on/off part
    int sendSlot = -1;
};

struct TrackStripShape
{
    bool instrument = false;
    bool external = false;   // an instrument track that drives an external MIDI output
    bool expanded = false;
    int sendCount = 0;       // auxiliaries in the project (a strip shows at most two sends)
};

// The send slot (0 or 1) whose row holds the strip-local point, or -1.
int findSendSlotAt (juce::Point<int> stripPoint, bool instrumentStrip, int sendCount) noexcept;

MixerHit hitTestTrackStrip (const TrackStripShape& shape, int u, int y, int height, bool compact) noexcept;
MixerHit hitTestGroupStrip (int u, int y, int height, bool compact, bool expanded) noexcept;
MixerHit hitTestAuxStrip (int u, int y, int height, bool compact, bool hasEffect) noexcept;
MixerHit hitTestMasterStrip (int u, int y, int height, bool compact) noexcept;

} // namespace zendrel
