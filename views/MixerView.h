#pragma once

#include "model/ProjectModel.h"
#include "views/LevelMeters.h"
#include "views/MixerLayout.h"
#include "views/SubtleNavigationLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zendrel
{

// What a mixer drag changes.
enum class MixerDragMode
{
    none = 0,
    audioTrackLevel,
    audioTrackPan,
    audioTrackSendLevel,
    instrumentTrackLevel,
    instrumentTrackPan,
    instrumentTrackSendLevel,
    auxLevel,
    groupLevel,
    masterLevel
};

// The mixing console: one strip per audio track and per instrument track in a scrolling area,
// then the groups, the auxiliary returns and the master, which stay put. It only reads the
// project: every gesture is reported through a hook, and the model's owner repaints the view
// after each change.
class MixerView : public juce::Component,
                  public juce::SettableTooltipClient,
                  private juce::ScrollBar::Listener
{
public:
    explicit MixerView (const pedagogical::ProjectModel& projectModel);
    ~MixerView() override;

    //==============================================================================
    // Hooks, each tested before it is called. Ids are the model's record ids; the anchor is this
    // view, for placing a menu.
    std::function<void (const juce::String& trackId, double volumeDb, double pan, bool muted, bool solo)> onAudioTrackMixChanged;
    std::function<void (const juce::String& trackId, double volumeDb, double pan, bool muted, bool solo)> onInstrumentTrackMixChanged;
    std::function<void (const juce::String& trackId, bool eqEnabled, bool compressorEnabled)> onInstrumentInsertsEnabled;
    std::function<void (const juce::String& trackId, bool equaliser)> onOpenInstrumentInsert;
    std::function<void (const juce::String& trackId, int sendIndex, double dB)> onInstrumentSendLevel;
    std::function<void (const juce::String& trackId, int sendIndex, bool muted, bool preFader)> onInstrumentSendOptions;
    std::function<void (const juce::String& trackId, int sendIndex, juce::Component* anchor)> onInstrumentSendMenu;
    std::function<void (double dB, bool muted)> onMasterLevel;
    std::function<void (bool eqEnabled, bool compressorEnabled)> onMasterInsertsEnabled;
    std::function<void (bool equaliser)> onOpenMasterInsert;
    std::function<void (const juce::String& auxId, double dB, bool muted)> onAuxLevel;
    std::function<void (const juce::String& auxId)> onOpenAuxEffect;
    std::function<void (const juce::String& groupId, double dB, bool muted)> onGroupLevel;
    std::function<void (const juce::String& groupId, bool eqEnabled, bool compressorEnabled)> onGroupInsertsEnabled;
    std::function<void (const juce::String& groupId, bool equaliser)> onOpenGroupInsert;
    std::function<void (const juce::String& groupId)> onRenameGroup;
    std::function<void (const juce::String& trackId, bool armed)> onRecordArmChanged;
    std::function<void (const juce::String& trackId, bool monitoring)> onInputMonitoringChanged;
    std::function<void (const juce::String& trackId, bool eqEnabled, bool compressorEnabled)> onAudioInsertsEnabled;
    std::function<void (const juce::String& trackId, bool equaliser)> onOpenAudioInsert;
    std::function<void (const juce::String& trackId, int sendIndex, double dB)> onAudioSendLevel;
    std::function<void (const juce::String& trackId, int sendIndex, bool muted, bool preFader)> onAudioSendOptions;
    std::function<void (const juce::String& trackId, int sendIndex, juce::Component* anchor)> onAudioSendMenu;
    std::function<void (const juce::String& auxId)> onChooseAuxEffect;
    std::function<void (const juce::String& auxId)> onRenameAux;
    std::function<void (const juce::String& auxId, juce::Component* anchor)> onAuxMenu;
    std::function<void (const juce::String& groupId, juce::Component* anchor)> onGroupMenu;
    std::function<void (const juce::String& trackId)> onChooseAudioInput;
    std::function<void (const juce::String& trackId)> onChooseMidiInput;
    std::function<void (const juce::String& trackId)> onChooseInstrument;
    std::function<void (const juce::String& trackId)> onOpenInstrument;
    std::function<void (const juce::String& trackId)> onChooseOutput;
    std::function<void (const juce::String& trackId)> onEditMidiOutput;
    std::function<void (const juce::String& trackId)> onRenameTrack;
    std::function<void (const juce::String& trackId)> onTrackSelected;
    std::function<void (const juce::StringArray& trackIds, const juce::String& focusTrackId)> onTracksSelected;
    std::function<void (const juce::String& trackId, juce::Component* anchor)> onTrackMenu;
    std::function<void()> onGestureStart;
    std::function<void()> onLayoutChanged;
    std::function<bool (const pedagogical::AudioTrack&)> isAudioInputAvailable;
    std::function<bool (const pedagogical::InstrumentTrack&)> isMidiInputAvailable;

    //==============================================================================
    // State the main window writes or reads directly.

    // True while the main window shows the mixer in its "Compact" display mode: no inserts or
    // sends, long faders. The writer then lays out the navigation and repaints.
    bool compact = false;
    // Ids of the track and group strips whose inserts and sends are unfolded (change them
    // through setStripExpanded, which tells the main window that the layout changed).
    juce::StringArray expandedStripIds;
    // Ids of the selected track strips, drawn highlighted.
    juce::StringArray selectedTrackIds;
    // The left-most track strip shown, remembered by its track's id across model changes.
    int firstVisibleStrip = 0;
    juce::String firstVisibleTrackId;

    // The navigation as the headless renderer needs it.
    struct NavigationState
    {
        juce::Rectangle<int> trackStripArea;
        juce::Rectangle<int> scrollBarBounds;
        int stripColumnWidth = 0;
        int trackCount = 0;
        int visibleStripCount = 0;
        int firstVisibleStrip = 0;
        int maxFirstVisibleStrip = 0;
    };

    // Focuses the strip of that audio or instrument track and scrolls it into view.
    void selectTrack (const juce::String& trackId);
    // Selects the existing tracks among the ids and focuses one of them. Calls no hook.
    void setSelectedTracks (const juce::StringArray& trackIds, const juce::String& focusTrackId);
    juce::String getSelectedTrackId() const;

    void setStripExpanded (const juce::String& stripId, bool expanded);
    void toggleStripExpanded (const juce::String& stripId);
    void collapseAllStrips();

    // Fresh levels from the main window's timer: strips in the order audio tracks, instrument
    // tracks, groups, auxiliaries; inputs one per audio track. Updates peaks and clip marks.
    void setMeterLevels (std::vector<LevelPair> stripLevels, std::vector<LevelPair> inputLevels, LevelPair masterLevels);
    // Lights the activity dot of the armed or monitored instrument tracks that listen to the
    // device that last sent MIDI (hashes of its identifier and name).
    void updateMidiInputActivity (int deviceIdHash, int deviceNameHash);

    NavigationState getNavigationState();
    juce::String getTrackIdForStrip (int stripIndex) const;
    int getMaxFirstVisibleStrip() const;
    int getVisibleStripCount() const;
    juce::Rectangle<int> getTrackStripArea() const;
    int getTrackStripIndexAtX (int x) const;
    void layoutNavigationBar();
    void updateNavigation();

    // Meter state, as painted.
    struct MeterState
    {
        std::vector<LevelPair> stripLevels;
        std::vector<LevelPair> inputLevels;
        MeterHolds strips;   // held peaks, hold counts and clip flags per strip
        MeterHolds inputs;   // the same per audio track input
        std::vector<int> midiActivity;   // updates left with the MIDI dot lit, per instrument track
        LevelPair masterLevels { meterSilenceDb, meterSilenceDb };
        LevelPair masterPeaks { meterSilenceDb, meterSilenceDb };
        std::pair<int, int> masterHoldCounts { 0, 0 };
        bool masterClipped = false;
    };
    const MeterState& getMeterState() const noexcept { return meters; }
    // True when no meter or MIDI activity dot can change without a new level: every level and
    // held peak a meter shows is at the bottom of its scale and every dot is out.
    bool areMetersStill() const;

    // The meters and MIDI activity dots as they are drawn now: where, and what decides their
    // pixels. A meter update repaints only the ones whose look changed.
    struct ShownMeter
    {
        int stripIndex = -1;            // strips in the meter order; -1 for the master
        juce::Rectangle<int> area;      // the columns, as drawStereoMeter places them
        StereoMeterFace face;
        LevelPair levels, peaks;        // what the face was made from
    };
    struct ShownActivityDot
    {
        int instrumentIndex = -1;
        juce::Rectangle<int> area;      // the dot and its glow
        bool lit = false;
    };
    struct ShownMeters
    {
        std::vector<ShownMeter> meters;
        std::vector<ShownActivityDot> dots;
    };
    ShownMeters getShownMeters() const;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    class TooltippedScrollBar : public juce::ScrollBar, public juce::SettableTooltipClient
    {
    public:
        TooltippedScrollBar() : juce::ScrollBar (false) {}
    };

    const pedagogical::ProjectModel& model;
    MeterState meters;

    bool suppressNextDoubleClick = false;
    int selectedAudioTrackIndex = -1;
    int selectedInstrumentTrackIndex = -1;
    juce::String dragTargetId;   // the track, auxiliary or group a drag started on
    int dragAuxIndex = -1;
    int dragGroupIndex = -1;
    int dragSendIndex = -1;
    int lastDragX = 0;
    double pendingSendDeltaDb = 0.0;
    int dragStartX = 0;
    double dragStartPan = 0.0;
    int lastVisibleStripCount = 0;
    juce::Point<int> hoverPosition { -1000, -1000 };

    SubtleNavigationLookAndFeel navigationLookAndFeel;
    TooltippedScrollBar stripScrollBar;
    juce::TextButton previousStripButton { "<" };
    juce::TextButton nextStripButton { ">" };

    MixerDragMode dragMode = MixerDragMode::none;
    bool gestureStarted = false;

    //==============================================================================
    MixerColumns columns() const noexcept;
    int trackCount() const noexcept;
    int audioCount() const noexcept { return (int) model.tracks.size(); }
    TrackStripShape trackStripShape (int stripIndex) const;
    MixerStripLocation locate (juce::Point<int> p) const;

    void scrollToStrip (int newFirstStrip);
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    bool handleStripSelectionClick (const juce::String& trackId, juce::ModifierKeys modifiers);

    void notifyAudioTrackMixChanged (const pedagogical::AudioTrack&, double volumeDb, double pan, bool muted, bool solo);
    void notifyInstrumentTrackMixChanged (const pedagogical::InstrumentTrack&, double volumeDb, double pan, bool muted, bool solo);
    void notifyMasterLevel (double dB, bool muted);
    void startGesture();

    void repaintChangedMeters (const ShownMeters& before);
    bool paintOnlyMeterColumns (juce::Graphics&) const;
    ShownMeter shownStripMeter (juce::Rectangle<int> area, int stripIndex, bool mono, bool live, int audioTrackIndex) const;

    void clearStripPeak (int stripIndex);
    void clearInputPeak (int audioTrackIndex);
    void clearMasterPeak();

    void pressTrackStrip (const juce::MouseEvent&, const MixerStripLocation&);
    void pressBusStrip (const juce::MouseEvent&, const MixerStripLocation&);
    void pressMasterStrip (const juce::MouseEvent&, int u);
    void dragSendLevel (int x, bool fine);
    void doubleClickTrackStrip (const MixerStripLocation&, int y);

    struct Tip
    {
        juce::String text;   // translated
        juce::MouseCursor::StandardCursorType cursor = juce::MouseCursor::NormalCursor;
    };
    Tip tooltipAt (juce::Point<int> p) const;
    Tip trackStripTooltip (const MixerStripLocation&, int y) const;

    //==============================================================================
    void paintMaster (juce::Graphics&, juce::Rectangle<int> strip);
    struct BusStrip;
    void paintBusStrip (juce::Graphics&, const BusStrip&);
    void paintAudioStrip (juce::Graphics&, juce::Rectangle<int> slot, int trackIndex);
    void paintInstrumentStrip (juce::Graphics&, juce::Rectangle<int> slot, int trackIndex);
    void paintFooter (juce::Graphics&);
    void paintSwitchButtons (juce::Graphics&, int x, int y, bool muted, bool solo, bool armed, bool monitoring);
    void paintStripMeter (juce::Graphics&, juce::Rectangle<int> area, int stripIndex, bool mono);
    bool hovered (juce::Rectangle<int> r) const noexcept { return r.contains (hoverPosition); }
    void moveHoverTo (juce::Point<int> position);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerView)
};

} // namespace zendrel
