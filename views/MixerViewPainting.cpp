/*
 * Draws the mixer from the project model, the latest meter readings and the hover position. A
 * repaint confined to meter columns redraws just the bars; otherwise slots are cut from the view,
 * with master, auxes and groups taken from the right and tracks from the left, and the footer goes
 * over them last. Each slot passes through paintStrip, which gets the strip's face through a
 * shared picture cache. While a face is painted, a file-level pointer makes its meter hand over
 * the levels instead of drawing them, and they are drawn once the face is in place.
 */
#include "views/MixerView.h"

#include "language/InterfaceTranslation.h"
#include "views/DrawingPrimitives.h"
#include "views/FittedTextCache.h"
#include "views/PictureCache.h"

#include <optional>

namespace zendrel
{

using namespace MixerMetrics;

namespace
{
namespace Colours
{
const juce::Colour background { 0xff22262d };
const juce::Colour masterPanel { 0xff111419 };
const juce::Colour busBody { 0xff252934 };
const juce::Colour audioBody { 0xff2c313a };
const juce::Colour instrumentBody { 0xff302a3b };
const juce::Colour faderTrack { 0xff414852 };
const juce::Colour separator { 0xff11151b };
const juce::Colour navigationBar { 0xff191d23 };
const juce::Colour captionBody { 0xff151920 };
const juce::Colour captionText { 0xffd19a5b };
// Marks an audio or MIDI input that is reported missing, and an external instrument's output that
// is unassigned or missing.
const juce::Colour unavailable { 0xffff8b73 };
const juce::Colour text { 0xffe9edf2 };
const juce::Colour secondaryText { 0xff9ca6b3 };
const juce::Colour darkText { 0xff171a1f };
const juce::Colour audioAccent { 0xff63b3a4 };
const juce::Colour instrumentAccent { 0xffb69ad9 };
const juce::Colour firstAux { 0xff7189c7 };
const juce::Colour secondAux { 0xff9b78c6 };
const juce::Colour groupAccent { 0xffd19a5b };
// Insert slots on instrument strips use this colour, while the rest of such a strip uses
// instrumentAccent.
const juce::Colour instrumentInserts { 0xff8bd3c7 };
const juce::Colour mute { 0xff5b8def };
const juce::Colour solo { 0xffffc857 };
const juce::Colour recordArm { 0xffe15b64 };
const juce::Colour monitoring { 0xff69a8d8 };
} // namespace Colours

juce::Font plain (float height) { return juce::Font (height); }
juce::Font bold (float height) { return juce::Font (height, juce::Font::bold); }

// One decimal in the interface's number format; the callers append the unit themselves.
juce::String levelText (double dB) { return formatLocalisedNumber (dB, 1); }

// Tracks store a group's id as their output, so the name is looked up among the groups. An output
// that matches no group id, an empty one included, reads as MASTER.
juce::String destinationName (const pedagogical::ProjectModel& model, const juce::String& output)
{
    for (const auto& group : model.groupTracks)
        if (group.id == output)
            return group.name;

    return "MASTER";
}

// Index 0 has its own colour and every other index shares the second one, so a third aux would
// look like the second.
juce::Colour auxAccent (int auxIndex) { return auxIndex == 0 ? Colours::firstAux : Colours::secondAux; }

// The meter lists may be shorter than the strip list, so an index outside the vector, negative
// ones included, gives the fallback instead of reading past the end.
LevelPair pairAt (const std::vector<LevelPair>& values, int index, LevelPair fallback)
{
    return juce::isPositiveAndBelow (index, (int) values.size()) ? values[(size_t) index] : fallback;
}

// Same bounds rule as pairAt: a strip without an entry counts as not set.
bool flagAt (const std::vector<bool>& flags, int index)
{
    return juce::isPositiveAndBelow (index, (int) flags.size()) && flags[(size_t) index];
}

// trackX is the left edge of a groove 4 pixels wide, so trackX + 2 is its centre, on which the cap
// and the value text are aligned. The groove is drawn first so that the cap covers it.
void drawFader (juce::Graphics& g, int trackX, int top, int bottom, double dB, juce::Colour colour, int textLeft,
                const juce::String& text, float fontHeight)
{
    g.setColour (Colours::faderTrack);
    g.fillRect (trackX, top, 4, bottom - top);
    const int capY = faderDbToY (dB, top, bottom);
    drawFaderCap (g, trackX + 2, capY, colour);
    drawFaderValueText (g, textLeft, trackX + 2, capY, text, fontHeight);
}

// Stands in for the reading of a strip that has no entry in the level list.
const LevelPair silentPair { meterSilenceDb, meterSilenceDb };

//==============================================================================
// A strip's face (everything but its levels) changes only when the model, the layout or the
// hover does: it is copied from a cached picture, and only the meter's levels are drawn anew.

struct StripMeter
{
    // In the coordinates of the view, like the strip's slot, so the levels can be drawn straight
    // into the target once the face is there.
    juce::Rectangle<int> area;
    LevelPair levels, peaks;
    // mono is set for tracks with one channel, live for audio tracks that are armed or monitoring
    // their input.
    bool clipped = false, mono = false, live = false;
};

// Created at the first call and kept for the life of the program, so all mixer views share one set
// of faces.
PictureCache& stripFaces()
{
    static PictureCache faces;
    return faces;
}

// Set while a strip's face is painted: its meter's levels wait there until the face is copied.
std::optional<StripMeter>* pendingMeter = nullptr;

// The labels belong to the face and are drawn at once, while the levels change far more often and
// are kept out of it. A face can hand over one meter only: a second call during the same face
// would replace the first.
void drawStripMeter (juce::Graphics& g, const StripMeter& meter)
{
    drawStereoMeterLabels (g, meter.area);

    // Drawing the levels here while a face is being painted would put them into the cached
    // picture, where they would stay frozen until the face changed.
    if (pendingMeter != nullptr)
        *pendingMeter = meter;
    else
        drawStereoMeterLevels (g, meter.area, meter.levels, meter.peaks, meter.clipped, meter.mono, meter.live);
}

// Paints one strip in two passes: the face through the cache, then the levels directly into g.
// paintFace has to reach drawStripMeter for the second pass to have anything to draw; the values
// travel through the local meter, not through a return value.
template <typename FacePainter>
void paintStrip (juce::Graphics& g, juce::Rectangle<int> slot, FacePainter&& paintFace)
{
    std::optional<StripMeter> meter;
    {
        // The setter restores the former pointer at the end of this block. The pointer must not
        // outlast the block, since it refers to a local variable and would keep diverting the
        // levels of anything painted later.
        const juce::ScopedValueSetter<std::optional<StripMeter>*> deferring (pendingMeter, &meter);
        stripFaces().draw (
            g, slot,
            [slot] (juce::Graphics& under) {
                // The strip's body is inset from its slot, so the margin around it needs this fill
                // underneath.
                under.setColour (Colours::background);
                under.fillRect (slot);
            },
            paintFace);
    }

    // Empty when the painter stopped before its meter, as for a bus strip without width or an
    // external instrument, which has no meter at all.
    if (meter.has_value())
        drawStereoMeterLevels (g, meter->area, meter->levels, meter->peaks, meter->clipped, meter->mono, meter->live);
}
} // namespace

// What paintBusStrip needs to know about one bus. paint fills it from either an aux or a group, so
// both kinds share one layout; isGroup then selects between the group's inserts and the aux's
// effect row.
struct MixerView::BusStrip
{
    // The whole slot, margin included. Its width can be zero when the view is too narrow.
    juce::Rectangle<int> r;
    juce::String name, title, subtitle;
    int icon = 0;
    juce::Colour accent;
    double level = 0.0;
    bool muted = false;
    // Position in the meter lists, which hold the tracks first, then the groups, then the auxes.
    // With 5 tracks and 2 groups, the first group is 5 and the first aux is 7.
    int stripIndex = 0;
    // eqEnabled, compressorEnabled and expanded are read for groups alone, hasEffect for auxes
    // alone.
    bool isGroup = false, eqEnabled = false, compressorEnabled = false, hasEffect = false, titleIsButton = false, expanded = false;
};

//==============================================================================
void MixerView::paint (juce::Graphics& g)
{
    updateNavigation();

    // True means that the whole clip region has been painted already, so neither the strips nor
    // the footer need to run.
    if (paintOnlyMeterColumns (g))
        return;

    // Each strip paints the background of its slot; the rest is filled once the slots are known.
    juce::RectangleList<int> unpainted (getLocalBounds());
    // Every strip must go through here: a slot painted without being subtracted would be covered
    // by the background fill further down.
    const auto paintStripIn = [&] (juce::Rectangle<int> slot, auto&& paintFace) {
        unpainted.subtract (slot);
        paintStrip (g, slot, paintFace);
    };

    // The master takes its width first, then the buses; tracks get what is left. Each width is
    // limited to what remains, so in a narrow view the later strips shrink down to zero.
    auto area = getLocalBounds();
    const auto masterSlot = area.removeFromRight (juce::jmin (area.getWidth(), masterStripWidth));
    paintStripIn (masterSlot, [&] (juce::Graphics& face) { paintMaster (face, masterSlot); });

    const int tracks = trackCount();
    const int groups = (int) model.groupTracks.size();

    // Runs backwards because slots are cut from the right: the last aux lands beside the master.
    // Two groups and two auxes thus read, from left to right, group 1, group 2, aux 1, aux 2,
    // master.
    for (int i = (int) model.auxTracks.size(); --i >= 0;)
    {
        const auto& aux = model.auxTracks[(size_t) i];
        BusStrip strip;
        strip.r = area.removeFromRight (juce::jmin (area.getWidth(), busStripWidth));
        strip.name = aux.name;

        juce::String effect;
        switch (aux.effect)
        {
            case 1: effect = "DELAY"; break;
            case 2: effect = translateInterfaceText (juce::String::fromUTF8 ("RÉVERB")); break;
            case 3: effect = "CHORUS"; break;
            default: effect = translateInterfaceText ("AUCUN INSERT"); break;
        }

        // Numbers start at 1 for the user: the first aux with effect 1 reads "BUS 1 · DELAY".
        strip.title = "BUS " + juce::String (i + 1) + juce::String::fromUTF8 (" \xc2\xb7 ") + effect;
        // Shown in place of the effect's settings field, so it is needed only when hasEffect is
        // false.
        strip.subtitle = aux.effect == 0 ? translateInterfaceText ("RETOUR SANS EFFET") : juce::String();
        strip.icon = IconType::auxBus;
        strip.accent = auxAccent (i);
        strip.level = aux.volumeDb;
        strip.muted = aux.muted;
        strip.stripIndex = tracks + groups + i;
        strip.hasEffect = aux.effect != 0;
        strip.titleIsButton = true;
        paintStripIn (strip.r, [&] (juce::Graphics& face) { paintBusStrip (face, strip); });
    }

    // Continues leftwards from the auxes, again from last to first, so that the groups keep the
    // model's order.
    for (int i = groups; --i >= 0;)
    {
        const auto& group = model.groupTracks[(size_t) i];
        BusStrip strip;
        strip.r = area.removeFromRight (juce::jmin (area.getWidth(), busStripWidth));
        strip.name = group.name;
        strip.title = translateInterfaceText ("SOUS-GROUPE");
        strip.icon = IconType::groupBus;
        strip.accent = Colours::groupAccent;
        strip.level = group.volumeDb;
        strip.muted = group.muted;
        strip.stripIndex = tracks + i;
        strip.isGroup = true;
        strip.eqEnabled = group.eqEnabled;
        strip.compressorEnabled = group.compressorEnabled;
        // Expansion is looked up by id rather than by position, so it does not depend on where the
        // strip stands.
        strip.expanded = expandedStripIds.contains (group.id);
        paintStripIn (strip.r, [&] (juce::Graphics& face) { paintBusStrip (face, strip); });
    }

    // Keeps the tracks out of the gap before the buses. Taking the smaller of the two edges means
    // that this can narrow the area but not widen it over a bus.
    area.setRight (juce::jmin (area.getRight(), getTrackStripArea().getRight()));

    // Scrolling works in whole strips: those before firstVisibleStrip are skipped without using
    // any width, so the first one shown starts at the left edge.
    for (int i = 0; i < audioCount(); ++i)
    {
        if (i < firstVisibleStrip)
            continue;
        // A strip is drawn at full width or not at all, which is why the track painters can rely
        // on a fixed inner width.
        if (area.getWidth() < trackStripWidth)
            break;
        const auto slot = area.removeFromLeft (trackStripWidth);
        paintStripIn (slot, [&] (juce::Graphics& face) { paintAudioStrip (face, slot, i); });
    }

    for (int i = 0; i < (int) model.instrumentTracks.size(); ++i)
    {
        // firstVisibleStrip counts audio and instrument tracks in one sequence. With 2 audio
        // tracks and a value of 3, both audio tracks and instrument 0 (2 + 0 < 3) are skipped, and
        // instrument 1 comes first.
        if (audioCount() + i < firstVisibleStrip)
            continue;
        // If the audio tracks already ran out of room, the same test ends this loop at its first
        // unskipped strip.
        if (area.getWidth() < trackStripWidth)
            break;
        const auto slot = area.removeFromLeft (trackStripWidth);
        paintStripIn (slot, [&] (juce::Graphics& face) { paintInstrumentStrip (face, slot, i); });
    }

    // What is left now is the space that no strip took, such as the gap before the buses and any
    // width too small for another track.
    g.setColour (Colours::background);
    for (const auto& part : unpainted)
        g.fillRect (part);

    // Has to come last: the slots span the full height, and the navigation and caption bars lie
    // over their lowest rows.
    paintFooter (g);
}

// A meter's bars fill its columns opaquely, and only the scale's ticks go over them: where the
// area to paint lies within the columns (a playing tick), the bars alone paint it as the whole
// strip would, without making the strips' faces again.
bool MixerView::paintOnlyMeterColumns (juce::Graphics& g) const
{
    // Gives the meters at their present places with their current levels, so the bars can be drawn
    // without running any strip painter.
    const auto shown = getShownMeters();
    {
        // Cuts every meter column out of the clip region; if nothing remains, the area to paint
        // lies wholly within the columns. The saved state is restored at the end of the block, as
        // otherwise the bars below would be clipped away.
        juce::Graphics::ScopedSaveState state (g);
        for (const auto& meter : shown.meters)
            for (const auto& column : stereoMeterColumns (meter.area, meter.face.mono))
                if (! column.isEmpty())
                    g.excludeClipRegion (column);
        if (! g.isClipEmpty())
            return false;
    }

    // The clip region is whole again here, so this test picks out the meters that are really due
    // and skips the others.
    for (const auto& meter : shown.meters)
        if (g.clipRegionIntersects (meter.area))
            drawStereoMeterLevels (g, meter.area, meter.levels, meter.peaks, meter.face.clipped, meter.face.mono, meter.face.live);
    return true;
}

//==============================================================================
void MixerView::paintMaster (juce::Graphics& g, juce::Rectangle<int> strip)
{
    const int x = strip.getX() + stripInset, y = strip.getY() + stripInset;
    // Clamped at zero because a strip squeezed by a narrow view can be smaller than its own
    // margins.
    const int iw = juce::jmax (strip.getWidth() - 8, 0), ih = juce::jmax (strip.getHeight() - 8, 0);
    const int height = getHeight();

    g.setColour (Colours::masterPanel);
    g.fillRect (x, y, iw, ih);

    const int header = juce::jmin (ih, 28);
    // The title has priority when height is short. Normally it takes 17 of the 28 pixels and
    // leaves 11 for the line below; with 20 pixels in all, that line gets 3.
    const int titleHeight = juce::jmin (ih, 17);
    g.setColour (Colours::audioAccent);
    g.setFont (bold (14.0f));
    drawFittedTextCached (g, "MASTER", { x, y, iw, titleHeight }, juce::Justification::centred, 1);
    g.setColour (Colours::secondaryText);
    g.setFont (plain (9.0f));
    drawFittedTextCached (g, translateInterfaceText (juce::String::fromUTF8 ("→ SORTIES 1–2")), { x, y + titleHeight, iw, header - titleHeight },
                      juce::Justification::centred, 1);

    drawTogglePill (g, { x + iw / 2 - 15, y + header + 2, 30, 22 }, "M", model.masterMuted, Colours::mute, true);

    // The compact layout leaves out the inserts, and FaderTops receives the same flag to place the
    // fader.
    if (! compact)
    {
        drawInsertSlot (g, { x + 12, y + header + 30, 46, 20 }, "EQ", model.masterEqEnabled, Colours::audioAccent, hoverPosition);
        drawInsertSlot (g, { x + 64, y + header + 30, 58, 20 }, "COMP", model.masterCompressorEnabled, Colours::audioAccent, hoverPosition);
    }

    const int top = FaderTops::master (height, compact), bottom = FaderTops::bottom (height);
    drawFader (g, x + 46, top, bottom, model.masterVolumeDb, Colours::audioAccent, x + 2, levelText (model.masterVolumeDb) + " dB", 9.0f);

    g.setColour (Colours::secondaryText);
    g.setFont (plain (9.0f));
    // The label is wider than the 16-pixel meter beneath it, reaching 10 pixels past its left side
    // and 8 past its right, so that the two letters stay roughly centred over the bars.
    drawFittedTextCached (g, "L   R", { x + iw - 44, top - 16, 34, 14 }, juce::Justification::centred, 1);

    // The master has its own readings outside the strip lists, so no index or fallback is
    // involved.
    drawStripMeter (g, { { x + iw - 34, top, 16, bottom - top }, meters.masterLevels, meters.masterPeaks, meters.masterClipped, false, false });
}

// Paints an aux or a group from its description alone; only the meter values are fetched here, by
// stripIndex. Returning early leaves no meter behind, so paintStrip then draws no levels either.
void MixerView::paintBusStrip (juce::Graphics& g, const BusStrip& s)
{
    const auto& r = s.r;

    // A view too narrow to leave this strip any width shows nothing of it.
    if (r.getWidth() <= 0)
        return;

    const int x = r.getX() + stripInset, y = r.getY() + stripInset;
    const int iw = juce::jmax (r.getWidth() - 8, 0), ih = juce::jmax (r.getHeight() - 8, 0);
    const int height = getHeight();

    g.setColour (Colours::busBody);
    g.fillRect (x, y, iw, ih);

    // Width is handed out in order: edit button, icon, then the name. At 30 pixels the button
    // takes 20, the icon cell 10 and the name nothing, and no width goes negative.
    const int editWidth = juce::jmin (iw, 20);
    const int iconCell = juce::jmin (iw - editWidth, 24);
    drawIcon (g, s.icon, juce::Rectangle<int> (x + 4, y + 6, juce::jmax (iconCell - 8, 0), 16).toFloat(), s.accent, 1.0f);

    // The hover area has the full 28-pixel header height, a little taller than the text box
    // itself.
    const bool nameHovered = juce::Rectangle<int> (x + iconCell, y, iw - editWidth - iconCell, 28).contains (hoverPosition);
    g.setColour (nameHovered ? Colours::text : s.accent);
    g.setFont (bold (13.0f));
    drawFittedTextCached (g, s.name, { x + iconCell, y + 1, juce::jmax (iw - editWidth - iconCell, 0), 26 }, juce::Justification::centredLeft, 1);

    const juce::Rectangle<int> editButton (x + iw - editWidth + 1, y + 4, juce::jmax (editWidth - 2, 0), 20);
    drawStripIconButton (g, editButton, s.accent, hovered (editButton));

    const juce::Rectangle<int> titleRow (x + 2, y + 28, iw - 4, 18);
    if (s.titleIsButton)
    {
        drawLabelButton (g, titleRow, s.title, s.accent, hovered (titleRow));
    }
    else
    {
        g.setColour (Colours::secondaryText);
        g.setFont (bold (11.0f));
        drawFittedTextCached (g, s.title, titleRow, juce::Justification::centred, 1);
    }

    if (! compact)
    {
        // The row at y + 72 has three forms: a toggle that opens the inserts for a group, a
        // settings field for an aux with an effect, and a plain caption for an aux without one.
        if (s.isGroup)
        {
            drawSectionToggle (g, { x + 2, y + 72, 100, 20 }, s.expanded, s.accent, hoverPosition, translateInterfaceText ("INSERTS"));
            if (s.expanded)
            {
                drawInsertSlot (g, { x + 2, y + 96, 100, 20 }, translateInterfaceText ("EQ 4 BANDES"), s.eqEnabled, s.accent, hoverPosition);
                drawInsertSlot (g, { x + 2, y + 118, 100, 20 }, translateInterfaceText ("COMPRESSEUR"), s.compressorEnabled, s.accent,
                                hoverPosition);
            }
        }
        else if (s.hasEffect)
        {
            drawDropdownField (g, { r.getX() + 12, y + 72, iw - 16, 20 }, translateInterfaceText (juce::String::fromUTF8 ("RÉGLER")), s.accent,
                               hoverPosition);
        }
        else
        {
            g.setColour (s.accent.withMultipliedAlpha (0.75f));
            g.setFont (bold (9.0f));
            drawFittedTextCached (g, s.subtitle, { x + 4, y + 72, iw - 8, 20 }, juce::Justification::centred, 1);
        }
    }

    g.setFont (compact && s.isGroup ? bold (11.0f) : bold (9.0f));
    drawTogglePill (g, { r.getX() + 14, y + 46, 30, 22 }, "M", s.muted, Colours::mute, true);

    // In the compact layout the fader starts 8 pixels below the mute pill, which ends at y + 68.
    // Otherwise its top is measured from the view's height, which leaves the space above for the
    // rows of inserts.
    const int top = compact ? y + 76 : y + height - 130;
    const int bottom = FaderTops::bottom (height);
    drawFader (g, r.getX() + 50, top, bottom, s.level, s.accent, x + 2, levelText (s.level) + " dB", 8.5f);

    // The current level doubles as the fallback for the peak, so a strip without a stored peak
    // shows its peak at the level instead of at silence.
    const auto levels = pairAt (meters.stripLevels, s.stripIndex, silentPair);
    drawStripMeter (g, { { x + iw - 20, top, 16, bottom - top }, levels, pairAt (meters.strips.peaks, s.stripIndex, levels),
                         flagAt (meters.strips.clipped, s.stripIndex), false, false });
}

//==============================================================================
void MixerView::paintSwitchButtons (juce::Graphics& g, int x, int y, bool muted, bool solo, bool armed, bool monitoring)
{
    struct Switch
    {
        const char* text;
        int offset;
        bool on;
        juce::Colour colour;
    };
    // Buttons are 24 wide and start 30 apart, leaving gaps of 6; the last one ends at x + 122.
    const Switch switches[] = { { "M", 8, muted, Colours::mute },
                                { "S", 38, solo, Colours::solo },
                                { "R", 68, armed, Colours::recordArm },
                                { "IN", 98, monitoring, Colours::monitoring } };

    const juce::Colour offFill (0xff303741);
    g.setFont (bold (9.0f));

    for (const auto& s : switches)
    {
        // The IN button, when off, is a neutral grey, while the other three keep a hint of their
        // own colour. The text is wrapped in a juce::String because comparing the bare pointers
        // would compare addresses, not letters.
        const bool quietMonitor = ! s.on && juce::String (s.text) == "IN";
        // The fill of an unlit button lies 68 percent of the way towards grey, which leaves about
        // a third of its own colour.
        const auto fill = s.on ? s.colour : quietMonitor ? juce::Colour (0xff3a414b) : s.colour.interpolatedWith (offFill, 0.68f);
        const auto ink = s.on ? Colours::darkText : quietMonitor ? Colours::text : s.colour.interpolatedWith (Colours::text, 0.28f);

        g.setColour (fill);
        g.fillRoundedRectangle ((float) (x + s.offset), (float) y, 24.0f, 22.0f, 3.0f);
        g.setColour (ink);
        drawFittedTextCached (g, s.text, { x + s.offset + 2, y, 20, 22 }, juce::Justification::centred, 1);
    }
}

// Shows a strip's own output level. stripIndex counts through audio tracks, instruments, groups
// and auxes in that order, so an instrument's caller has to add the number of audio tracks.
void MixerView::paintStripMeter (juce::Graphics& g, juce::Rectangle<int> area, int stripIndex, bool mono)
{
    const auto levels = pairAt (meters.stripLevels, stripIndex, silentPair);
    drawStripMeter (g, { area, levels, pairAt (meters.strips.peaks, stripIndex, levels), flagAt (meters.strips.clipped, stripIndex), mono,
                         false });
}

// trackIndex must be valid in model.tracks and serves unchanged as the meter index, since audio
// tracks come first in those lists. The header and routing row fix rowBottom, from which the later
// rows are placed; the meter comes last because its source depends on the track's state.
void MixerView::paintAudioStrip (juce::Graphics& g, juce::Rectangle<int> slot, int trackIndex)
{
    const auto& track = model.tracks[(size_t) trackIndex];
    const int height = getHeight();
    const int x = slot.getX() + stripInset, y = slot.getY() + stripInset;
    // A constant rather than the slot's width: paint hands over only slots of full track width.
    const int iw = 134, ih = juce::jmax (slot.getHeight() - 8, 0);

    g.setColour (Colours::audioBody);
    g.fillRect (x, y, iw, ih);
    // The frame is drawn right after the body, so the controls painted later lie over it.
    if (selectedTrackIds.contains (track.id))
    {
        g.setColour (Colours::audioAccent);
        g.drawRect (x, y, iw, ih, 2);
    }

    const int header = juce::jmin (ih, 26);
    const int editWidth = juce::jmin (iw, 20);
    const int iconCell = juce::jmin (iw - editWidth, 24);
    drawIcon (g, IconType::audioWaveform, juce::Rectangle<int> (x + 4, y + 6, juce::jmax (iconCell - 8, 0), juce::jmax (header - 12, 0)).toFloat(),
              Colours::audioAccent, 1.0f);
    g.setColour (Colours::text);
    g.setFont (bold (13.0f));
    drawFittedTextCached (g, track.name, { x + iconCell, y + 1, juce::jmax (iw - iconCell - editWidth, 0), juce::jmax (header - 2, 0) },
                      juce::Justification::centredLeft, 1);
    const juce::Rectangle<int> editButton (x + iw - editWidth + 1, y + 3, juce::jmax (editWidth - 2, 0), juce::jmax (header - 6, 0));
    drawStripIconButton (g, editButton, Colours::audioAccent, hovered (editButton));

    const bool inputSet = track.inputName.isNotEmpty();
    // The callback is optional; while none is set, every input counts as available and no warning
    // appears.
    const bool inputAvailable = ! isAudioInputAvailable || isAudioInputAvailable (track);
    // Three cases: "IN name", "IN name [!]" when the named input is missing, or the unassigned
    // text. The warning colour applies to the second alone.
    const auto inputText = inputSet ? "IN " + track.inputName + (inputAvailable ? juce::String() : juce::String (" [!]"))
                                    : translateInterfaceText (juce::String::fromUTF8 ("IN non assignée"));
    const auto inputColour = inputSet && ! inputAvailable ? Colours::unavailable : Colours::secondaryText;

    const int rowY = y + header;
    const int rowHeight = juce::jmin (ih - header, 18);
    // Equals y + 44 (26 + 18) unless the strip is too short for both rows.
    const int rowBottom = rowY + rowHeight;
    const int channelCell = juce::jmin (iw, 22);
    // Input and output share what the channel icon leaves: (134 - 22) / 2 = 56 each. Less 2 pixels
    // of spacing, the input button spans x + 23 to x + 77 and the output button x + 79 to x + 133.
    const int half = (iw - channelCell) / 2;

    drawIcon (g, track.channels == 1 ? IconType::monoTrack : IconType::stereoTrack,
              juce::Rectangle<int> (x + 3, rowY + 3, juce::jmax (channelCell - 6, 0), juce::jmax (rowHeight - 6, 0)).toFloat(), inputColour, 1.0f);
    const juce::Rectangle<int> inputButton (x + 1 + channelCell, rowY, juce::jmax (half - 2, 0), rowHeight);
    const juce::Rectangle<int> outputButton (x + 1 + channelCell + half, rowY, juce::jmax (iw - half - channelCell - 2, 0), rowHeight);
    drawLabelButton (g, inputButton, inputText, inputColour, hovered (inputButton));
    drawLabelButton (g, outputButton, "OUT " + destinationName (model, track.output), Colours::audioAccent, hovered (outputButton));

    paintSwitchButtons (g, x, rowBottom + 2, track.muted, track.solo, track.recordArmed, track.inputMonitoring);

    if (! compact)
    {
        const bool expanded = expandedStripIds.contains (track.id);
        drawSectionToggle (g, { x + 6, rowBottom + 30, 122, 20 }, expanded, Colours::audioAccent, hoverPosition, {});

        if (expanded)
        {
            const auto eq = translateInterfaceText ("EQ 4 BANDES"), comp = translateInterfaceText ("COMPRESSEUR");
            // The two slots follow the order of processing from top to bottom. Label and enabled
            // state must be swapped together, or a slot would show the state of the other insert.
            const bool compFirst = track.compressorBeforeEq;
            drawInsertSlot (g, { x + 6, rowBottom + 54, 122, 20 }, compFirst ? comp : eq,
                            compFirst ? track.compressorEnabled : track.eqEnabled, Colours::audioAccent, hoverPosition);
            drawInsertSlot (g, { x + 6, rowBottom + 76, 122, 20 }, compFirst ? eq : comp,
                            compFirst ? track.eqEnabled : track.compressorEnabled, Colours::audioAccent, hoverPosition);

            // The send slots belong to the first two auxes by position: the delay fields go with
            // aux 0 and the reverb fields with aux 1, whatever effect each aux holds. The label is
            // the aux's own name, and a slot is left out when its aux does not exist.
            if (! model.auxTracks.empty())
                drawSendSlot (g, { x + 6, rowBottom + 98, 122, 28 }, 0, model.auxTracks[0].name, track.delaySendDb, track.delaySendMuted,
                              track.delaySendPreFader, Colours::firstAux, hoverPosition);
            if (model.auxTracks.size() >= 2)
                drawSendSlot (g, { x + 6, rowBottom + 128, 122, 28 }, 1, model.auxTracks[1].name, track.reverbSendDb, track.reverbSendMuted,
                              track.reverbSendPreFader, Colours::secondAux, hoverPosition);
        }
    }

    // The offset marks the centre of a control 28 pixels high. In the full layout it ends exactly
    // where the fader starts (-188 + 14 = -174); in the compact one it ends at 68, 4 pixels above
    // the fader at 72.
    const int panOffset = compact ? 54 : height - 188;
    const juce::Rectangle<int> panArea (x + 12, rowBottom + panOffset - 14, iw - 40, 28);
    drawPanControl (g, panArea, track.pan, Colours::audioAccent, hovered (panArea));

    const int top = rowBottom + (compact ? 72 : height - 174);
    const int bottom = FaderTops::bottom (height);
    drawFader (g, x + 54, top, bottom, track.volumeDb, Colours::audioAccent, x + 5, levelText (track.volumeDb) + " dB", 9.0f);

    const juce::Rectangle<int> meterArea (x + iw - 24, top, 16, bottom - top);
    const bool live = track.recordArmed || track.inputMonitoring;

    if (! live)
    {
        paintStripMeter (g, meterArea, trackIndex, track.channels == 1);
        return;
    }

    // An armed or monitored track shows what its input receives.
    const auto stripLevels = pairAt (meters.stripLevels, trackIndex, silentPair);
    const auto stripPeaks = pairAt (meters.strips.peaks, trackIndex, stripLevels);
    // Level and peak must both be present, so that the two come from the same source. If either is
    // missing, both fall back to the strip's own output.
    const bool haveInput = trackIndex < (int) meters.inputLevels.size() && trackIndex < (int) meters.inputs.peaks.size();
    const auto levels = haveInput ? meters.inputLevels[(size_t) trackIndex] : stripLevels;
    const auto peaks = haveInput ? meters.inputs.peaks[(size_t) trackIndex] : stripPeaks;
    // The clip light follows the input alone here; with the fallback in use it stays off, even if
    // the strip's output has clipped.
    drawStripMeter (g, { meterArea, levels, peaks, haveInput && flagAt (meters.inputs.clipped, trackIndex), track.channels == 1, true });
}

// Follows the audio strip's layout with an added row naming the instrument. An external instrument
// stops after the routing and switches with a notice instead of inserts, pan, fader and meter.
// instrumentIndex counts within instrumentTracks and must be valid there.
void MixerView::paintInstrumentStrip (juce::Graphics& g, juce::Rectangle<int> slot, int instrumentIndex)
{
    const auto& track = model.instrumentTracks[(size_t) instrumentIndex];
    const bool external = track.instrument == pedagogical::externalInstrumentType;
    const int height = getHeight();
    const int x = slot.getX() + stripInset, y = slot.getY() + stripInset;
    const int iw = 134, ih = juce::jmax (slot.getHeight() - 8, 0);
    const auto accent = Colours::instrumentAccent;

    g.setColour (Colours::instrumentBody);
    g.fillRect (x, y, iw, ih);
    if (selectedTrackIds.contains (track.id))
    {
        g.setColour (accent);
        g.drawRect (x, y, iw, ih, 2);
    }

    const int header = juce::jmin (ih, 26);
    const int editWidth = juce::jmin (iw, 20);
    const int iconCell = juce::jmin (iw - editWidth, 24);
    drawIcon (g, external ? IconType::midiNote : IconType::instrument,
              juce::Rectangle<int> (x + 4, y + 6, juce::jmax (iconCell - 8, 0), juce::jmax (header - 12, 0)).toFloat(), accent, 1.0f);
    g.setColour (Colours::text);
    g.setFont (bold (13.0f));
    drawFittedTextCached (g, track.name, { x + iconCell, y + 1, juce::jmax (iw - iconCell - editWidth, 0), juce::jmax (header - 2, 0) },
                      juce::Justification::centredLeft, 1);
    const juce::Rectangle<int> editButton (x + iw - editWidth + 1, y + 3, juce::jmax (editWidth - 2, 0), juce::jmax (header - 6, 0));
    drawStripIconButton (g, editButton, accent, hovered (editButton));

    // Only an external instrument sends to a MIDI output; it needs one that is both chosen and
    // available.
    const bool outputProblem = external && ! (track.midiOutputName.isNotEmpty() && track.midiOutputAvailable);
    const bool inputAvailable = ! isMidiInputAvailable || isMidiInputAvailable (track);

    auto inputText = track.midiInputName.isNotEmpty() ? "IN " + track.midiInputName : translateInterfaceText ("IN Toutes");
    if (! inputAvailable)
        inputText << " [!]";

    const auto channel = juce::String::fromUTF8 (" \xc2\xb7 CH ") + juce::String (track.midiChannel);
    // A hosted instrument shows its audio destination, an external one its MIDI port and channel.
    // When the port is missing its name stays visible in brackets, as in "OUT non assignée [Port]
    // · CH 3", so the user can tell which one was chosen.
    juce::String outputText;
    if (! external)
        outputText = "OUT " + destinationName (model, track.output);
    else if (! outputProblem)
        outputText = "OUT " + track.midiOutputName + channel;
    else
        outputText = translateInterfaceText (juce::String::fromUTF8 ("OUT non assignée"))
                     + (track.midiOutputName.isNotEmpty() ? " [" + track.midiOutputName + "]" : juce::String()) + channel;

    const int rowY = y + header;
    const int rowHeight = juce::jmin (ih - header, 18);
    const int rowBottom = rowY + rowHeight;
    // No channel icon here, so the two buttons share the full width: 134 / 2 = 67, less 2, makes
    // 65 pixels each.
    const int half = iw / 2;

    const juce::Rectangle<int> inputButton (x + 1, rowY, juce::jmax (half - 2, 0), rowHeight);
    const juce::Rectangle<int> outputButton (x + 1 + half, rowY, juce::jmax (iw - half - 2, 0), rowHeight);
    drawLabelButton (g, inputButton, inputText, inputAvailable ? accent : Colours::unavailable, hovered (inputButton));
    drawLabelButton (g, outputButton, outputText, outputProblem ? Colours::unavailable : accent, hovered (outputButton));

    // The MIDI activity dot, lit for a few meter updates after the input last sent something.
    const int dotX = x + 1 + juce::jmax (half - 2, 0) - 7, dotY = rowY + rowHeight / 2;
    const bool active = juce::isPositiveAndBelow (instrumentIndex, (int) meters.midiActivity.size())
                        && meters.midiActivity[(size_t) instrumentIndex] > 0;
    // The centre lies 7 pixels inside the input button's right edge, at x + 1 + 65 - 7 = x + 59.
    // It is drawn after the button so as to appear on top of it.
    const juce::Rectangle<float> dot ((float) dotX - 3.0f, (float) dotY - 3.0f, 6.0f, 6.0f);
    if (active)
    {
        // The glow goes under the dot; with a radius of 6 it still ends within the input button.
        g.setColour (juce::Colour (0xffe9666e).withMultipliedAlpha (0.2f));
        g.fillEllipse ((float) dotX - 6.0f, (float) dotY - 6.0f, 12.0f, 12.0f);
    }
    g.setColour (juce::Colour (active ? 0xffff6f76 : 0xff4a3035));
    g.fillEllipse (dot);
    g.setColour (juce::Colours::white.withAlpha (active ? 0.55f : 0.1f));
    g.drawEllipse (dot, 0.8f);

    paintSwitchButtons (g, x, rowBottom + 2, track.muted, track.solo, track.recordArmed, track.inputMonitoring);

    if (external)
    {
        if (! compact)
        {
            const int captionIcon = juce::jmin (iw - 24, 18);
            g.setColour (juce::Colour (0xff54456a).withMultipliedAlpha (0.55f));
            g.drawHorizontalLine (rowBottom + 32, (float) (x + 12), (float) (x + iw - 12));
            drawIcon (g, IconType::midiNote, juce::Rectangle<int> (x + 15, rowBottom + 34, juce::jmax (captionIcon - 6, 0), 8).toFloat(), accent,
                      0.7f);
            g.setColour (juce::Colour (0xffd9c5f2));
            g.setFont (bold (9.0f));
            drawTextCached (g, "MIDI OUT", juce::Rectangle<int> (x + 12 + captionIcon, rowBottom + 32, iw - 24 - captionIcon, 12),
                        juce::Justification::centredLeft, true);
        }

        // Height left below the routing row. The notice starts 94 pixels into it and is rest - 106
        // high, so it ends 12 pixels above the bottom of the body; in a short strip the height is
        // clamped to zero.
        const int rest = y + ih - rowBottom;
        g.setColour (Colours::secondaryText);
        g.setFont (bold (9.0f));
        drawFittedTextCached (g, translateInterfaceText ("Aucun insert audio\nTraitement dans le destinataire externe"),
                          { x + 12, rowBottom + 94, juce::jmax (iw - 24, 0), juce::jmax (rest - 106, 0) }, juce::Justification::centredTop, 2);
        // Leaving here means that no meter is handed to paintStrip, so no levels are drawn over
        // the notice.
        return;
    }

    // Any type other than sampler and groovebox is labelled as a synth; external ones have already
    // returned.
    juce::String instrumentLabel;
    if (track.instrument == pedagogical::samplerInstrumentType)
        instrumentLabel = translateInterfaceText (juce::String::fromUTF8 ("INSTR. · SAMPLER"));
    else if (track.instrument == pedagogical::grooveboxInstrumentType)
        instrumentLabel = translateInterfaceText (juce::String::fromUTF8 ("INSTR. · GROOVEBOX"));
    else
        instrumentLabel = translateInterfaceText (juce::String::fromUTF8 ("INSTR. · SYNTHÉ"));

    // Present in the compact layout too. In the full layout it pushes the toggle, inserts and
    // sends 18 pixels lower than on an audio strip.
    const juce::Rectangle<int> instrumentRow (x + 6, rowBottom + 28, 122, 18);
    drawLabelButton (g, instrumentRow, instrumentLabel, accent, hovered (instrumentRow));

    if (! compact)
    {
        const bool expanded = expandedStripIds.contains (track.id);
        drawSectionToggle (g, { x + 6, rowBottom + 48, 122, 20 }, expanded, accent, hoverPosition, {});

        if (expanded)
        {
            const auto eq = translateInterfaceText ("EQ 4 BANDES"), comp = translateInterfaceText ("COMPRESSEUR");
            const bool compFirst = track.compressorBeforeEq;
            drawInsertSlot (g, { x + 6, rowBottom + 72, 122, 20 }, compFirst ? comp : eq,
                            compFirst ? track.compressorEnabled : track.eqEnabled, Colours::instrumentInserts, hoverPosition);
            drawInsertSlot (g, { x + 6, rowBottom + 94, 122, 20 }, compFirst ? eq : comp,
                            compFirst ? track.eqEnabled : track.compressorEnabled, Colours::instrumentInserts, hoverPosition);

            if (! model.auxTracks.empty())
                drawSendSlot (g, { x + 6, rowBottom + 116, 122, 28 }, 0, model.auxTracks[0].name, track.delaySendDb, track.delaySendMuted,
                              track.delaySendPreFader, Colours::firstAux, hoverPosition);
            if (model.auxTracks.size() >= 2)
                drawSendSlot (g, { x + 6, rowBottom + 146, 122, 28 }, 1, model.auxTracks[1].name, track.reverbSendDb, track.reverbSendMuted,
                              track.reverbSendPreFader, Colours::secondAux, hoverPosition);
        }
    }

    // The compact offset is 10 more than on an audio strip, so that the control, starting at 50,
    // clears the instrument row ending at 46. The full layout uses the same offsets as audio
    // strips, which keeps pans and faders aligned across the mixer.
    const int panOffset = compact ? 64 : height - 188;
    const juce::Rectangle<int> panArea (x + 12, rowBottom + panOffset - 14, iw - 40, 28);
    drawPanControl (g, panArea, track.pan, accent, hovered (panArea));

    const int top = rowBottom + (compact ? 82 : height - 174);
    const int bottom = FaderTops::bottom (height);
    drawFader (g, x + 54, top, bottom, track.volumeDb, accent, x + 5, levelText (track.volumeDb) + " dB", 9.0f);

    // Instruments follow the audio tracks in the meter lists, hence the added audioCount().
    paintStripMeter (g, { x + iw - 24, top, 16, bottom - top }, audioCount() + instrumentIndex, false);
}

//==============================================================================
void MixerView::paintFooter (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    const int buses = (int) (model.auxTracks.size() + model.groupTracks.size());
    // Repeats the arithmetic of the slots cut in paint: one width per bus plus the master. A
    // change to how buses are sized there has to be made here as well, or the separator and the
    // bars would drift from the strips.
    const int trackArea = juce::jmax (width - busStripWidth * buses - masterStripWidth, 0);
    // The separator fills the last trackAreaGap pixels before the first bus.
    const int separatorX = juce::jmax (trackArea - trackAreaGap, 0);

    g.setColour (Colours::separator);
    g.fillRect (separatorX, 0, trackAreaGap, height);
    g.setColour (Colours::audioAccent.withMultipliedAlpha (0.38f));
    g.fillRect (separatorX + 1, 0, 2, height);

    const int navY = juce::jmax (height - navigationBarHeight, 0);
    g.setColour (Colours::navigationBar);
    g.fillRect (0, navY, separatorX, navigationBarHeight);
    g.setColour (Colours::audioAccent.withMultipliedAlpha (0.35f));
    g.drawHorizontalLine (navY, 0.0f, (float) separatorX);

    const int total = trackCount();
    // Positions are shown from 1, and an empty project reads 0–0 / 0. With firstVisibleStrip 2,
    // room for 4 and 5 tracks, first is 3 and last is min(6, 5) = 5, giving 3–5 / 5.
    const int first = total == 0 ? 0 : firstVisibleStrip + 1;
    const int last = total == 0 ? 0 : juce::jmin (firstVisibleStrip + getVisibleStripCount(), total);
    g.setColour (Colours::secondaryText);
    g.setFont (bold (8.0f));
    drawFittedTextCached (g, translateInterfaceText ("PISTES") + "  " + juce::String (first) + juce::String::fromUTF8 ("\xe2\x80\x93") + juce::String (last)
                          + " / " + juce::String (total),
                      { 5, navY + 1, 90, 18 }, juce::Justification::centredLeft, 1);

    // Only the rail is drawn here, 3 pixels high and centred on the bar. The scroll bar is a child
    // component, which JUCE paints after its parent, so its thumb appears over the rail.
    if (stripScrollBar.isVisible())
    {
        const auto bar = stripScrollBar.getBounds().toFloat();
        g.setColour (juce::Colour (0xff303741));
        g.fillRoundedRectangle (bar.getX(), bar.getCentreY() - 1.5f, bar.getWidth(), 3.0f, 1.5f);
    }

    const int captionX = trackArea + 6;
    // Leaves 6 pixels on either side of the caption under the buses and the master, and drops to
    // zero when there is no room.
    const int captionWidth = juce::jmax (width - trackArea - 12, 0);
    g.setColour (Colours::captionBody);
    g.fillRoundedRectangle ((float) captionX, (float) (height - 18), (float) captionWidth, 16.0f, 3.0f);
    g.setColour (Colours::captionText);
    g.setFont (bold (8.0f));
    drawFittedTextCached (g, translateInterfaceText (juce::String::fromUTF8 ("BUS FIXES · GROUPES · AUX · MASTER")),
                      { captionX + 5, height - 18, juce::jmax (captionWidth - 10, 0), 16 }, juce::Justification::centred, 1);
}

} // namespace zendrel
