/*
 * Turns the project model and a scroll position into a row of mixer strips, and keeps navigation,
 * selection and meters in step with it. Scrolling by bar, arrows or wheel ends in scrollToStrip,
 * which stores the first strip shown as an index and a track id before updateNavigation refreshes
 * the bar. Selection goes through selectTrack, which stores both too when it finds the track.
 * Meter updates take a getShownMeters snapshot, change the stored values, then compare a second
 * snapshot to repaint what differs. Strip indices run through audio tracks, instrument tracks,
 * groups and auxiliaries, in that order.
 */
#include "views/MixerView.h"

#include "language/InterfaceTranslation.h"
#include "views/TrackRouting.h"

#include <algorithm>

namespace zendrel
{

using namespace MixerMetrics;

MixerView::MixerView (const pedagogical::ProjectModel& projectModel) : model (projectModel)
{
    for (auto* button : { &previousStripButton, &nextStripButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff303741));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff63b3a4));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe9edf2));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff171a1f));
    }

    addAndMakeVisible (stripScrollBar);
    addAndMakeVisible (previousStripButton);
    addAndMakeVisible (nextStripButton);

    stripScrollBar.addListener (this);
    // One unit of the bar's range is one strip, so a single step moves by exactly one.
    stripScrollBar.setSingleStepSize (1.0);
    stripScrollBar.setWantsKeyboardFocus (true);
    stripScrollBar.setLookAndFeel (&navigationLookAndFeel);
    stripScrollBar.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff191d23));
    stripScrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff303741));

    // The targets may be -1 or past the last position, because scrollToStrip clamps them.
    previousStripButton.onClick = [this] { scrollToStrip (firstVisibleStrip - 1); };
    nextStripButton.onClick = [this] { scrollToStrip (firstVisibleStrip + 1); };

    updateNavigation();
}

MixerView::~MixerView()
{
    // JUCE expects a LookAndFeel to outlive its use by a component, so the bar lets go of it here,
    // before the members are destroyed in whatever order they are declared.
    stripScrollBar.setLookAndFeel (nullptr);
    stripScrollBar.removeListener (this);
}

//==============================================================================
MixerColumns MixerView::columns() const noexcept
{
    // Built afresh from the current size and model on each call, so there is no cached layout to
    // invalidate after a resize or a change in the number of buses.
    return { getWidth(), getHeight(), (int) model.auxTracks.size(), (int) model.groupTracks.size() };
}

int MixerView::trackCount() const noexcept
{
    // Groups and auxiliaries are left out: they do not scroll, and their level indices start at
    // this count.
    return (int) (model.tracks.size() + model.instrumentTracks.size());
}

TrackStripShape MixerView::trackStripShape (int stripIndex) const
{
    TrackStripShape shape;
    shape.sendCount = (int) model.auxTracks.size();
    shape.instrument = stripIndex >= audioCount();
    // Expansion is kept by id rather than by index, so it follows a track whose position changes.
    // An index past the last track gives an empty id here and leaves external false below.
    shape.expanded = expandedStripIds.contains (getTrackIdForStrip (stripIndex));

    if (shape.instrument)
        if (const auto i = (size_t) (stripIndex - audioCount()); i < model.instrumentTracks.size())
            shape.external = model.instrumentTracks[i].instrument == pedagogical::externalInstrumentType;

    return shape;
}

MixerStripLocation MixerView::locate (juce::Point<int> p) const
{
    return locateMixerStrip (columns(), p.x, firstVisibleStrip, trackCount());
}

// Maps a strip index to the track behind it. Audio tracks come first, so with 3 audio tracks strip
// 4 is instrument track 1. An index outside both lists gives an empty string, which callers use as
// "no track".
juce::String MixerView::getTrackIdForStrip (int stripIndex) const
{
    if (stripIndex < 0)
        return {};

    if (stripIndex < audioCount())
        return model.tracks[(size_t) stripIndex].id;

    if (const auto i = (size_t) (stripIndex - audioCount()); i < model.instrumentTracks.size())
        return model.instrumentTracks[i].id;

    return {};
}

int MixerView::getVisibleStripCount() const { return columns().visibleStripCount(); }
int MixerView::getMaxFirstVisibleStrip() const { return columns().maxFirstVisibleStrip (trackCount()); }
juce::Rectangle<int> MixerView::getTrackStripArea() const { return columns().trackStripArea(); }
int MixerView::getTrackStripIndexAtX (int x) const { return columns().trackStripIndexAtX (x, firstVisibleStrip, trackCount()); }

//==============================================================================
void MixerView::resized()
{
    layoutNavigationBar();
    updateNavigation();
}

void MixerView::layoutNavigationBar()
{
    // The controls are 16 px high and start 2 px into the 20 px bar. In a view shorter than the
    // bar they stay at y = 2 instead of moving above the top edge.
    const int y = juce::jmax (0, getHeight() - navigationBarHeight) + 2;
    // Space is shared out in order: the previous arrow, then the next arrow, then the scroll bar.
    // A track area 500 px wide leaves 395: the arrows cover 100..119 and 476..495, and the bar
    // 122..473 with a 3 px gap on both sides. With 30 px left, the arrows get 19 and 11 and the
    // bar has no width.
    const int available = juce::jmax (0, columns().trackAreaWidth() - navigationCounterWidth - 5);
    const int previousWidth = juce::jmin (19, available);
    const int rest = available - previousWidth;
    const int nextWidth = juce::jmin (19, rest);

    previousStripButton.setBounds (navigationCounterWidth, y, previousWidth, 16);
    nextStripButton.setBounds (navigationCounterWidth + available - nextWidth, y, nextWidth, 16);
    stripScrollBar.setBounds (navigationCounterWidth + previousWidth + 3, y, juce::jmax (0, rest - nextWidth - 6), 16);
}

// Brings the scroll position and the navigation controls in line with the current size, tracks and
// selection. The order matters: the position is first recovered from the track id, then clamped,
// then adjusted for the focused strip, and the controls are filled from the result. A caller that
// changes firstVisibleStrip must also set firstVisibleTrackId beforehand, or the lookup by id
// brings the old position back.
void MixerView::updateNavigation()
{
    layoutNavigationBar();
    const auto cols = columns();
    const int visible = cols.visibleStripCount();
    const int total = trackCount();

    // The id keeps the same track at the left edge when tracks are inserted or removed before it.
    // If that track no longer exists, the loop finds nothing and the old index is kept, to be
    // clamped below.
    if (firstVisibleTrackId.isNotEmpty())
    {
        for (int i = 0; i < total; ++i)
        {
            if (getTrackIdForStrip (i) == firstVisibleTrackId)
            {
                firstVisibleStrip = i;
                break;
            }
        }
    }

    // Instrument selections are offset by the audio count to become strip indices, and -1 means
    // that no strip has the focus.
    const int focus = selectedAudioTrackIndex >= 0 ? selectedAudioTrackIndex
                    : selectedInstrumentTrackIndex >= 0 ? audioCount() + selectedInstrumentTrackIndex
                                                        : -1;
    // Uses the strip count from the previous call, since the question is whether the focus was in
    // view before this change. A focus the user had already scrolled away from is therefore not
    // pulled back. Example: strips 2..5 shown, focus 5, room now for 2 strips: the first becomes 5
    // - 2 + 1 = 4, showing 4 and 5.
    const bool focusWasVisible = lastVisibleStripCount > 0 && focus >= firstVisibleStrip
                                 && focus < firstVisibleStrip + lastVisibleStripCount;

    const int maxFirst = juce::jmax (0, total - visible);
    firstVisibleStrip = juce::jlimit (0, maxFirst, firstVisibleStrip);

    // A visible focused strip stays visible when the view narrows.
    if (focusWasVisible && focus >= firstVisibleStrip + visible)
        firstVisibleStrip = juce::jlimit (0, maxFirst, juce::jmax (0, focus - visible + 1));

    firstVisibleTrackId = getTrackIdForStrip (firstVisibleStrip);
    lastVisibleStripCount = visible;

    // With 10 tracks and room for 4, the limits are 0..10 and the thumb is 4 long. An empty
    // project still gets a thumb of length 1. Notifications are off because scrollBarMoved would
    // otherwise call scrollToStrip and come back into this method.
    stripScrollBar.setRangeLimits (0.0, (double) juce::jmax (total, visible), juce::dontSendNotification);
    stripScrollBar.setCurrentRange ((double) firstVisibleStrip, (double) juce::jmin (juce::jmax (1, total), visible),
                                    juce::dontSendNotification);
    stripScrollBar.setVisible (total > visible);

    previousStripButton.setEnabled (firstVisibleStrip > 0);
    nextStripButton.setEnabled (firstVisibleStrip < getMaxFirstVisibleStrip());

    // The text counts from 1: first strip 2 with 4 visible out of 10 reads 3–6 / 10, and an empty
    // project reads 0–0 / 0.
    const int first = total == 0 ? 0 : firstVisibleStrip + 1;
    const int last = total == 0 ? 0 : juce::jmin (firstVisibleStrip + visible, total);
    const auto navigationName = translateInterfaceText ("Navigation des pistes du mixeur");
    const auto description = translateInterfaceText ("Pistes visibles : ") + juce::String (first) + juce::String::fromUTF8 ("\xe2\x80\x93")
                             + juce::String (last) + " / " + juce::String (total) + ". "
                             + translateInterfaceText (juce::String::fromUTF8 ("Faites glisser pour afficher d’autres pistes ; les bus restent fixes."));

    stripScrollBar.setName (navigationName);
    stripScrollBar.setTitle (navigationName);
    stripScrollBar.setDescription (description);
    stripScrollBar.setTooltip (description);

    const auto previousName = translateInterfaceText (juce::String::fromUTF8 ("Piste précédente"));
    previousStripButton.setName (previousName);
    previousStripButton.setTitle (previousName);
    previousStripButton.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Afficher la piste précédente")));

    const auto nextName = translateInterfaceText ("Piste suivante");
    nextStripButton.setName (nextName);
    nextStripButton.setTitle (nextName);
    nextStripButton.setTooltip (translateInterfaceText ("Afficher la piste suivante"));
}

void MixerView::scrollToStrip (int newFirstStrip)
{
    firstVisibleStrip = juce::jlimit (0, getMaxFirstVisibleStrip(), newFirstStrip);
    // Must precede updateNavigation, which looks the position up by this id and would otherwise
    // undo the scroll.
    firstVisibleTrackId = getTrackIdForStrip (firstVisibleStrip);
    updateNavigation();
    repaint();
}

void MixerView::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    // Dragging gives fractional starts, which are rounded to a whole strip: 2.6 becomes 3.
    // updateNavigation then moves the thumb onto that whole position.
    if (bar == &stripScrollBar)
        scrollToStrip ((int) std::nearbyint (newRangeStart));
}

void MixerView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto p = e.getPosition();

    // The wheel scrolls over the track area, navigation bar included. Over the gap, the buses or
    // the master the event goes to the base class, which passes it on to the parent component.
    if (p.x < 0 || p.x >= columns().trackAreaWidth() || p.y < 0 || p.y >= juce::jmax (0, getHeight() - navigationBarHeight) + navigationBarHeight)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // The axis with the larger movement wins, so a sideways gesture scrolls too. Its size is then
    // ignored: one event moves one strip, a negative delta towards the later tracks.
    const float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;

    if (std::abs (delta) < 0.001f)
        return;

    scrollToStrip (firstVisibleStrip + (delta < 0.0f ? 1 : -1));
}

MixerView::NavigationState MixerView::getNavigationState()
{
    // Refreshes the position and the bar's bounds first, so the returned values agree with the
    // current model. This is why the getter is not const.
    updateNavigation();
    const auto cols = columns();
    NavigationState state;
    state.trackStripArea = cols.trackStripArea();
    state.scrollBarBounds = stripScrollBar.getBounds();
    // The width left of the buses, without taking off the gap: 900 px with 2 auxiliaries and 1
    // group gives 900 - 330 - 142 = 428.
    state.stripColumnWidth = juce::jmax (0, getWidth() - busStripWidth * (cols.auxCount + cols.groupCount) - masterStripWidth);
    state.trackCount = trackCount();
    state.visibleStripCount = cols.visibleStripCount();
    state.firstVisibleStrip = firstVisibleStrip;
    state.maxFirstVisibleStrip = getMaxFirstVisibleStrip();
    return state;
}

//==============================================================================
void MixerView::selectTrack (const juce::String& trackId)
{
    selectedAudioTrackIndex = selectedInstrumentTrackIndex = -1;

    for (size_t i = 0; i < model.tracks.size(); ++i)
        if (trackId.isNotEmpty() && model.tracks[i].id == trackId)
            selectedAudioTrackIndex = (int) i;

    for (size_t i = 0; i < model.instrumentTracks.size(); ++i)
        if (trackId.isNotEmpty() && model.instrumentTracks[i].id == trackId)
            selectedInstrumentTrackIndex = (int) i;

    if (selectedAudioTrackIndex < 0 && selectedInstrumentTrackIndex < 0)
    {
        repaint();
        return;
    }

    const int strip = selectedAudioTrackIndex >= 0 ? selectedAudioTrackIndex : audioCount() + selectedInstrumentTrackIndex;
    const int visible = getVisibleStripCount();
    const int maxFirst = getMaxFirstVisibleStrip();

    // A strip to the left becomes the first one shown, and a strip to the right becomes the last:
    // strip 7 with 2..5 in view gives 7 - 4 + 1 = 4, showing 4..7. A strip already in view causes
    // no scrolling.
    if (strip < firstVisibleStrip)
        firstVisibleStrip = juce::jmin (maxFirst, strip);
    else if (strip >= firstVisibleStrip + visible)
        firstVisibleStrip = strip - visible + 1;

    firstVisibleStrip = juce::jlimit (0, maxFirst, firstVisibleStrip);
    firstVisibleTrackId = getTrackIdForStrip (firstVisibleStrip);
    updateNavigation();
    repaint();
}

// Replaces the selection, dropping duplicates and ids the model does not know. The focus must
// belong to what is left, otherwise the first id takes it. With nothing left, indexing the empty
// StringArray gives an empty string, and selectTrack clears the focus.
void MixerView::setSelectedTracks (const juce::StringArray& trackIds, const juce::String& focusTrackId)
{
    selectedTrackIds.clear();

    for (const auto& id : trackIds)
        if (model.findAudioTrack (id) != nullptr || model.findInstrumentTrack (id) != nullptr)
            selectedTrackIds.addIfNotAlreadyThere (id);

    const auto focus = selectedTrackIds.contains (focusTrackId) ? focusTrackId : selectedTrackIds[0];
    selectTrack (focus);
}

juce::String MixerView::getSelectedTrackId() const
{
    // Both indices are checked against the current lists, so one that no longer fits gives an
    // empty id instead of an out-of-range read.
    if (juce::isPositiveAndBelow (selectedAudioTrackIndex, (int) model.tracks.size()))
        return model.tracks[(size_t) selectedAudioTrackIndex].id;

    if (juce::isPositiveAndBelow (selectedInstrumentTrackIndex, (int) model.instrumentTracks.size()))
        return model.instrumentTracks[(size_t) selectedInstrumentTrackIndex].id;

    return {};
}

// Ctrl adds or removes the clicked strip, while a plain click selects it alone unless it is
// already selected. With A and B selected, a plain click on B keeps both and focuses B; Ctrl-click
// on B leaves A, which takes the focus. Returns whether the click was a toggle.
bool MixerView::handleStripSelectionClick (const juce::String& trackId, juce::ModifierKeys modifiers)
{
    const bool toggle = modifiers.isCtrlDown();

    if (toggle)
    {
        if (selectedTrackIds.contains (trackId))
            selectedTrackIds.removeString (trackId);
        else
            selectedTrackIds.add (trackId);
    }
    else if (! selectedTrackIds.contains (trackId))
    {
        selectedTrackIds = juce::StringArray (trackId);
    }

    selectTrack (selectedTrackIds.contains (trackId) ? trackId : selectedTrackIds[0]);

    // The callback for the whole selection takes precedence and is also called when the selection
    // became empty. The single-track callback is a fallback and is skipped when no track has the
    // focus.
    if (onTracksSelected)
        onTracksSelected (selectedTrackIds, getSelectedTrackId());
    else if (onTrackSelected && getSelectedTrackId().isNotEmpty())
        onTrackSelected (getSelectedTrackId());

    return toggle;
}

//==============================================================================
void MixerView::setStripExpanded (const juce::String& stripId, bool expanded)
{
    // Returning on an unchanged state keeps ids from being added twice and onLayoutChanged from
    // being called when nothing moved.
    if (expandedStripIds.contains (stripId) == expanded)
        return;

    if (expanded)
        expandedStripIds.add (stripId);
    else
        expandedStripIds.removeString (stripId);

    if (onLayoutChanged)
        onLayoutChanged();

    repaint();
}

void MixerView::toggleStripExpanded (const juce::String& stripId)
{
    if (stripId.isNotEmpty())
        setStripExpanded (stripId, ! expandedStripIds.contains (stripId));
}

void MixerView::collapseAllStrips()
{
    if (expandedStripIds.isEmpty())
        return;

    // Cleared in one go, so listeners get one layout notification however many strips were open.
    expandedStripIds.clear();

    if (onLayoutChanged)
        onLayoutChanged();

    repaint();
}

//==============================================================================
namespace
{
// Level lists may be shorter than the row of strips, for instance before the first update, so a
// missing entry yields the fallback.
LevelPair levelsAt (const std::vector<LevelPair>& values, int index, LevelPair fallback)
{
    return juce::isPositiveAndBelow (index, (int) values.size()) ? values[(size_t) index] : fallback;
}

bool clippedAt (const std::vector<bool>& flags, int index)
{
    return juce::isPositiveAndBelow (index, (int) flags.size()) && flags[(size_t) index];
}
} // namespace

// The values a strip's meter shows: an armed or monitored audio track shows its input when the
// input has a meter, else the strip's own output.
MixerView::ShownMeter MixerView::shownStripMeter (juce::Rectangle<int> area, int stripIndex, bool mono, bool live,
                                                  int audioTrackIndex) const
{
    const LevelPair silence { meterSilenceDb, meterSilenceDb };
    auto levels = levelsAt (meters.stripLevels, stripIndex, silence);
    // A strip without a held peak yet uses its current level as the peak.
    auto peaks = levelsAt (meters.strips.peaks, stripIndex, levels);
    bool clipped = clippedAt (meters.strips.clipped, stripIndex);

    if (live)
    {
        // Both input lists must reach this track before either is read. Callers pass live as false
        // together with an index of -1, which would pass these comparisons and then read out of
        // range.
        const bool haveInput = audioTrackIndex < (int) meters.inputLevels.size() && audioTrackIndex < (int) meters.inputs.peaks.size();
        levels = haveInput ? meters.inputLevels[(size_t) audioTrackIndex] : levels;
        peaks = haveInput ? meters.inputs.peaks[(size_t) audioTrackIndex] : peaks;
        clipped = haveInput && clippedAt (meters.inputs.clipped, audioTrackIndex);
    }

    return { stripIndex, area, stereoMeterFace (area, levels, peaks, clipped, mono, live), levels, peaks };
}

// The same columns and strips as the painter: the master at the right, the auxiliaries and the
// groups left of it, then the track strips that fit from the first one shown.
MixerView::ShownMeters MixerView::getShownMeters() const
{
    ShownMeters shown;
    const int height = getHeight(), bottom = FaderTops::bottom (height);
    auto area = getLocalBounds();

    {
        const auto master = area.removeFromRight (juce::jmin (area.getWidth(), masterStripWidth));
        const int x = master.getX() + stripInset, iw = juce::jmax (master.getWidth() - 8, 0);
        const int top = FaderTops::master (height, compact);
        const juce::Rectangle<int> meter (x + iw - 34, top, 16, bottom - top);
        // The master has no strip index and is stored as -1.
        shown.meters.push_back ({ -1, meter,
                                  stereoMeterFace (meter, meters.masterLevels, meters.masterPeaks, meters.masterClipped, false, false),
                                  meters.masterLevels, meters.masterPeaks });
    }

    const int tracks = trackCount();
    const int groups = (int) model.groupTracks.size();
    const auto busMeter = [&] (int stripIndex) {
        const auto strip = area.removeFromRight (juce::jmin (area.getWidth(), busStripWidth));
        if (strip.getWidth() <= 0)
            return;
        const int x = strip.getX() + stripInset, iw = juce::jmax (strip.getWidth() - 8, 0);
        // The strip starts at y = 0, so these come to 80 in compact mode and height - 126
        // otherwise, the same as FaderTops::bus.
        const int top = compact ? strip.getY() + stripInset + 76 : strip.getY() + stripInset + height - 130;
        shown.meters.push_back (shownStripMeter ({ x + iw - 20, top, 16, bottom - top }, stripIndex, false, false, -1));
    };

    // Slices come off the right edge, so counting down leaves auxiliary 0 and group 0 left-most.
    // In the level lists groups follow the tracks and auxiliaries follow the groups: with 5
    // tracks, 2 groups and 1 auxiliary, the groups are 5 and 6 and the auxiliary is 7.
    for (int i = (int) model.auxTracks.size(); --i >= 0;)
        busMeter (tracks + groups + i);
    for (int i = groups; --i >= 0;)
        busMeter (tracks + i);

    // Cuts off the gap between the last track strip and the first bus.
    area.setRight (juce::jmin (area.getRight(), getTrackStripArea().getRight()));

    // Stops at the first strip that does not fit whole, so a partly cut strip gets no meter.
    for (int strip = juce::jmax (0, firstVisibleStrip); strip < tracks && area.getWidth() >= trackStripWidth; ++strip)
    {
        const auto slot = area.removeFromLeft (trackStripWidth);
        const int x = slot.getX() + stripInset, y = slot.getY() + stripInset;
        const int iw = 134, ih = juce::jmax (slot.getHeight() - 8, 0);
        const int header = juce::jmin (ih, 26);
        const int rowY = y + header;
        const int rowHeight = juce::jmin (ih - header, 18);
        const int rowBottom = rowY + rowHeight;

        if (strip < audioCount())
        {
            const auto& track = model.tracks[(size_t) strip];
            // In a view of normal height rowBottom is 4 + 26 + 18 = 48, giving 120 in compact mode
            // and height - 126 otherwise, as in FaderTops::audioTrack.
            const int top = rowBottom + (compact ? 72 : height - 174);
            shown.meters.push_back (shownStripMeter ({ x + iw - 24, top, 16, bottom - top }, strip, track.channels == 1,
                                                     track.recordArmed || track.inputMonitoring, strip));
            continue;
        }

        const int instrument = strip - audioCount();
        // For a strip at x = 0 the centre is (63, 39), and the 14 px box covers 56..70 by 32..46.
        const int dotX = x + 1 + juce::jmax (iw / 2 - 2, 0) - 7, dotY = rowY + rowHeight / 2;
        const bool lit = juce::isPositiveAndBelow (instrument, (int) meters.midiActivity.size()) && meters.midiActivity[(size_t) instrument] > 0;
        shown.dots.push_back ({ instrument, { dotX - 7, dotY - 7, 14, 14 }, lit });

        // A track driving an external instrument has its activity dot but no level meter.
        if (model.instrumentTracks[(size_t) instrument].instrument != pedagogical::externalInstrumentType)
        {
            const int top = rowBottom + (compact ? 82 : height - 174);
            shown.meters.push_back (shownStripMeter ({ x + iw - 24, top, 16, bottom - top }, strip, false, false, -1));
        }
    }

    return shown;
}

// True when no level or held peak is above -60 dB and no MIDI dot is lit. A held peak keeps this
// false after the sound has stopped. Missing entries count as still, and clip marks are not
// considered.
bool MixerView::areMetersStill() const
{
    const auto still = [] (LevelPair pair) { return clampMeterLevel (pair.first) <= -60.0f && clampMeterLevel (pair.second) <= -60.0f; };
    const auto stillAt = [&still] (const std::vector<LevelPair>& values, size_t index) {
        return index >= values.size() || still (values[index]);
    };

    if (! still (meters.masterLevels) || ! still (meters.masterPeaks))
        return false;

    // An armed or monitored audio track shows its input instead of its output.
    for (size_t strip = 0; strip < meters.stripLevels.size(); ++strip)
    {
        const bool live = strip < model.tracks.size() && (model.tracks[strip].recordArmed || model.tracks[strip].inputMonitoring)
                          && strip < meters.inputLevels.size() && strip < meters.inputs.peaks.size();
        const auto& levels = live ? meters.inputLevels : meters.stripLevels;
        const auto& peaks = live ? meters.inputs.peaks : meters.strips.peaks;
        if (! stillAt (levels, strip) || ! stillAt (peaks, strip))
            return false;
    }

    return std::all_of (meters.midiActivity.begin(), meters.midiActivity.end(), [] (int countdown) { return countdown <= 0; });
}

// Compares the snapshot taken before a change with the present state and repaints the smallest
// areas that differ. A changed area, mono or live state repaints the whole view, because more than
// the columns is then out of date.
void MixerView::repaintChangedMeters (const ShownMeters& before)
{
    const auto after = getShownMeters();

    // The layout is the same on both sides of an update; a count that differs means it moved.
    if (after.meters.size() != before.meters.size() || after.dots.size() != before.dots.size())
    {
        repaint();
        return;
    }

    for (size_t i = 0; i < after.meters.size(); ++i)
    {
        const auto& was = before.meters[i];
        const auto& now = after.meters[i];

        if (was.area != now.area || was.face.mono != now.face.mono || was.face.live != now.face.live)
        {
            repaint();
            return;
        }

        // Only the columns: their bars cover them whole, so the paint need not redo the strip.
        const auto columns = stereoMeterColumns (now.area, now.face.mono);
        for (size_t c = 0; c < columns.size(); ++c)
            if (was.face.columns[c] != now.face.columns[c])
                repaint (columns[c]);
        if (was.face.clipped != now.face.clipped)
            repaint (meterClipMarkArea (now.area));
    }

    // The dots are paired by position like the meters.
    for (size_t i = 0; i < after.dots.size(); ++i)
        if (before.dots[i].lit != after.dots[i].lit || before.dots[i].area != after.dots[i].area)
            repaint (after.dots[i].area);
}

void MixerView::setMeterLevels (std::vector<LevelPair> stripLevels, std::vector<LevelPair> inputLevels, LevelPair masterLevels)
{
    // Has to be taken before anything below changes, or the comparison at the end would find no
    // difference.
    const auto before = getShownMeters();

    // The held peaks read the new levels here, before the vectors are moved into the stored lists
    // further down.
    meters.strips.update (stripLevels);
    meters.inputs.update (inputLevels);

    updateHeldPeak (masterLevels.first, meters.masterPeaks.first, meters.masterHoldCounts.first);
    updateHeldPeak (masterLevels.second, meters.masterPeaks.second, meters.masterHoldCounts.second);
    // Latched: once set, it stays until clearMasterPeak, even if later levels are low.
    meters.masterClipped = meters.masterClipped || masterLevels.first >= meterClipDb || masterLevels.second >= meterClipDb;

    meters.stripLevels = std::move (stripLevels);
    meters.inputLevels = std::move (inputLevels);
    meters.masterLevels = masterLevels;

    // Level updates are the clock for the MIDI dots. A countdown set to 7 keeps its dot lit
    // through six updates and goes out on the seventh.
    for (auto& countdown : meters.midiActivity)
        if (countdown > 0)
            --countdown;

    repaintChangedMeters (before);
}

void MixerView::updateMidiInputActivity (int deviceIdHash, int deviceNameHash)
{
    const auto before = getShownMeters();

    // A change in the number of instrument tracks resets the countdowns, as the old entries may no
    // longer line up with their tracks.
    if (meters.midiActivity.size() != model.instrumentTracks.size())
        meters.midiActivity.assign (model.instrumentTracks.size(), 0);

    for (size_t i = 0; i < model.instrumentTracks.size(); ++i)
    {
        const auto& track = model.instrumentTracks[i];

        if (! (track.recordArmed || track.inputMonitoring))
            continue;

        // The availability callback is optional; without it no track is ruled out.
        if (isMidiInputAvailable && ! isMidiInputAvailable (track))
            continue;

        // The device is identified by hashes, and a match on either its id or its name is enough.
        // Tracks that listen to all inputs match without a comparison.
        const bool matches = usesAllMidiInputs (track) || track.midiInputId.hashCode() == deviceIdHash
                             || track.midiInputName.hashCode() == deviceNameHash;
        if (matches)
            meters.midiActivity[i] = 7;
    }

    repaintChangedMeters (before);
}

void MixerView::clearStripPeak (int stripIndex)
{
    if (! juce::isPositiveAndBelow (stripIndex, (int) meters.strips.peaks.size()))
        return;

    const auto i = (size_t) stripIndex;
    // Hands over the present level as the new starting point, or silence when the strip has none
    // yet.
    meters.strips.clear (i, i < meters.stripLevels.size() ? meters.stripLevels[i] : LevelPair { meterSilenceDb, meterSilenceDb });
    repaint();
}

// Takes an audio track index, not a general strip index. Input peaks are held apart from the
// strip's output peaks, so clearing one leaves the other as it was.
void MixerView::clearInputPeak (int audioTrackIndex)
{
    if (! juce::isPositiveAndBelow (audioTrackIndex, (int) meters.inputs.peaks.size()))
        return;

    const auto i = (size_t) audioTrackIndex;
    meters.inputs.clear (i, i < meters.inputLevels.size() ? meters.inputLevels[i] : LevelPair { meterSilenceDb, meterSilenceDb });
    repaint();
}

void MixerView::clearMasterPeak()
{
    meters.masterClipped = false;
    // The peak restarts from the current level rather than from silence, so it is not below what
    // the meter shows.
    meters.masterPeaks = meters.masterLevels;
    repaint();
}

} // namespace zendrel
