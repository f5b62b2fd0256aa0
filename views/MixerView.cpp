#include "views/MixerView.h"

#include "language/InterfaceTranslation.h"
#include "views/TrackRouting.h"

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
    stripScrollBar.setSingleStepSize (1.0);
    stripScrollBar.setWantsKeyboardFocus (true);
    stripScrollBar.setLookAndFeel (&navigationLookAndFeel);
    stripScrollBar.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff191d23));
    stripScrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff303741));

    previousStripButton.onClick = [this] { scrollToStrip (firstVisibleStrip - 1); };
    nextStripButton.onClick = [this] { scrollToStrip (firstVisibleStrip + 1); };

    updateNavigation();
}

MixerView::~MixerView()
{
    stripScrollBar.setLookAndFeel (nullptr);
    stripScrollBar.removeListener (this);
}

//==============================================================================
MixerColumns MixerView::columns() const noexcept
{
    return { getWidth(), getHeight(), (int) model.auxTracks.size(), (int) model.groupTracks.size() };
}

int MixerView::trackCount() const noexcept
{
    return (int) (model.tracks.size() + model.instrumentTracks.size());
}

TrackStripShape MixerView::trackStripShape (int stripIndex) const
{
    TrackStripShape shape;
    shape.sendCount = (int) model.auxTracks.size();
    shape.instrument = stripIndex >= audioCount();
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
    const int y = juce::jmax (0, getHeight() - navigationBarHeight) + 2;
    const int available = juce::jmax (0, columns().trackAreaWidth() - navigationCounterWidth - 5);
    const int previousWidth = juce::jmin (19, available);
    const int rest = available - previousWidth;
    const int nextWidth = juce::jmin (19, rest);

    previousStripButton.setBounds (navigationCounterWidth, y, previousWidth, 16);
    nextStripButton.setBounds (navigationCounterWidth + available - nextWidth, y, nextWidth, 16);
    stripScrollBar.setBounds (navigationCounterWidth + previousWidth + 3, y, juce::jmax (0, rest - nextWidth - 6), 16);
}

void MixerView::updateNavigation()
{
    layoutNavigationBar();
    const auto cols = columns();
    const int visible = cols.visibleStripCount();
    const int total = trackCount();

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

    const int focus = selectedAudioTrackIndex >= 0 ? selectedAudioTrackIndex
                    : selectedInstrumentTrackIndex >= 0 ? audioCount() + selectedInstrumentTrackIndex
                                                        : -1;
    const bool focusWasVisible = lastVisibleStripCount > 0 && focus >= firstVisibleStrip
                                 && focus < firstVisibleStrip + lastVisibleStripCount;

    const int maxFirst = juce::jmax (0, total - visible);
    firstVisibleStrip = juce::jlimit (0, maxFirst, firstVisibleStrip);

    // A visible focused strip stays visible when the view narrows.
    if (focusWasVisible && focus >= firstVisibleStrip + visible)
        firstVisibleStrip = juce::jlimit (0, maxFirst, juce::jmax (0, focus - visible + 1));

    firstVisibleTrackId = getTrackIdForStrip (firstVisibleStrip);
    lastVisibleStripCount = visible;

    stripScrollBar.setRangeLimits (0.0, (double) juce::jmax (total, visible), juce::dontSendNotification);
    stripScrollBar.setCurrentRange ((double) firstVisibleStrip, (double) juce::jmin (juce::jmax (1, total), visible),
                                    juce::dontSendNotification);
    stripScrollBar.setVisible (total > visible);

    previousStripButton.setEnabled (firstVisibleStrip > 0);
    nextStripButton.setEnabled (firstVisibleStrip < getMaxFirstVisibleStrip());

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
    firstVisibleTrackId = getTrackIdForStrip (firstVisibleStrip);
    updateNavigation();
    repaint();
}

void MixerView::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (bar == &stripScrollBar)
        scrollToStrip ((int) std::nearbyint (newRangeStart));
}

void MixerView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto p = e.getPosition();

    if (p.x < 0 || p.x >= columns().trackAreaWidth() || p.y < 0 || p.y >= juce::jmax (0, getHeight() - navigationBarHeight) + navigationBarHeight)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;

    if (std::abs (delta) < 0.001f)
        return;

    scrollToStrip (firstVisibleStrip + (delta < 0.0f ? 1 : -1));
}

MixerView::NavigationState MixerView::getNavigationState()
{
    updateNavigation();
    const auto cols = columns();
    NavigationState state;
    state.trackStripArea = cols.trackStripArea();
    state.scrollBarBounds = stripScrollBar.getBounds();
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

    if (strip < firstVisibleStrip)
        firstVisibleStrip = juce::jmin (maxFirst, strip);
    else if (strip >= firstVisibleStrip + visible)
        firstVisibleStrip = strip - visible + 1;

    firstVisibleStrip = juce::jlimit (0, maxFirst, firstVisibleStrip);
    firstVisibleTrackId = getTrackIdForStrip (firstVisibleStrip);
    updateNavigation();
    repaint();
}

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
    if (juce::isPositiveAndBelow (selectedAudioTrackIndex, (int) model.tracks.size()))
        return model.tracks[(size_t) selectedAudioTrackIndex].id;

    if (juce::isPositiveAndBelow (selectedInstrumentTrackIndex, (int) model.instrumentTracks.size()))
        return model.instrumentTracks[(size_t) selectedInstrumentTrackIndex].id;

    return {};
}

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

    if (onTracksSelected)
        onTracksSelected (selectedTrackIds, getSelectedTrackId());
    else if (onTrackSelected && getSelectedTrackId().isNotEmpty())
        onTrackSelected (getSelectedTrackId());

    return toggle;
}

//==============================================================================
void MixerView::setStripExpanded (const juce::String& stripId, bool expanded)
{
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

    expandedStripIds.clear();

    if (onLayoutChanged)
        onLayoutChanged();

    repaint();
}

//==============================================================================
void MixerView::setMeterLevels (std::vector<LevelPair> stripLevels, std::vector<LevelPair> inputLevels, LevelPair masterLevels)
{
    meters.strips.update (stripLevels);
    meters.inputs.update (inputLevels);

    updateHeldPeak (masterLevels.first, meters.masterPeaks.first, meters.masterHoldCounts.first);
    updateHeldPeak (masterLevels.second, meters.masterPeaks.second, meters.masterHoldCounts.second);
    meters.masterClipped = meters.masterClipped || masterLevels.first >= meterClipDb || masterLevels.second >= meterClipDb;

    meters.stripLevels = std::move (stripLevels);
    meters.inputLevels = std::move (inputLevels);
    meters.masterLevels = masterLevels;

    for (auto& countdown : meters.midiActivity)
        if (countdown > 0)
            --countdown;

    repaint();
}

void MixerView::updateMidiInputActivity (int deviceIdHash, int deviceNameHash)
{
    if (meters.midiActivity.size() != model.instrumentTracks.size())
        meters.midiActivity.assign (model.instrumentTracks.size(), 0);

    for (size_t i = 0; i < model.instrumentTracks.size(); ++i)
    {
        const auto& track = model.instrumentTracks[i];

        if (! (track.recordArmed || track.inputMonitoring))
            continue;

        if (isMidiInputAvailable && ! isMidiInputAvailable (track))
            continue;

        const bool matches = usesAllMidiInputs (track) || track.midiInputId.hashCode() == deviceIdHash
                             || track.midiInputName.hashCode() == deviceNameHash;
        if (matches)
            meters.midiActivity[i] = 7;
    }

    repaint();
}

void MixerView::clearStripPeak (int stripIndex)
{
    if (! juce::isPositiveAndBelow (stripIndex, (int) meters.strips.peaks.size()))
        return;

    const auto i = (size_t) stripIndex;
    meters.strips.clear (i, i < meters.stripLevels.size() ? meters.stripLevels[i] : LevelPair { meterSilenceDb, meterSilenceDb });
    repaint();
}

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
    meters.masterPeaks = meters.masterLevels;
    repaint();
}

} // namespace zendrel
