#pragma once

#include "model/ProjectModel.h"
#include "views/SubtleNavigationLookAndFeel.h"
#include "views/TakeState.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace zendrel
{

//==============================================================================
// Geometry shared by the view, its painter and its tests. Everything is in the view's own
// integer coordinates: a header column on the left, a ruler on top, one 112-px row per track
// (audio tracks first, then instrument tracks), scroll strips along the bottom and right.

namespace arrangement
{
inline constexpr int headerWidth = 196;       // the timeline starts at this x
inline constexpr int rulerHeight = 34;        // the rows start at this y
inline constexpr int rowHeight = 112;
inline constexpr int clipTopInset = 16;       // clip bodies start this far below the row top
inline constexpr int clipHeight = 80;
inline constexpr int scrollStrip = 18;        // bottom and right strips of the scroll bars
inline constexpr int edgeHandlePixels = 8;    // audio trims, fade handles, crossfade handles
inline constexpr int junctionPixels = 9;
inline constexpr double minimumPixelsPerSecond = 15.0;
inline constexpr double maximumPixelsPerSecond = 2500.0;
inline constexpr double initialPixelsPerSecond = 90.0;
inline constexpr double unlimited = std::numeric_limits<double>::max();
} // namespace arrangement

/** The scroll and zoom state of the view with the arithmetic that turns it into pixels. */
struct ArrangementGeometry
{
    int width = 0;
    int height = 0;
    double pixelsPerSecond = arrangement::initialPixelsPerSecond;
    double viewStartSeconds = 0.0;
    int firstVisibleRow = 0;

    /** At least 0.01 s, also for a view narrower than the header and the right strip. */
    double visibleSeconds() const;

    /** Whole rows between the ruler and the bottom strip, at least 1. */
    int visibleRows() const;

    int xOf (double seconds) const;
    double timeAtX (int x) const;
    int rowTop (int row) const;

    /** Inset by one pixel at each end, at least 1 px wide. */
    juce::Rectangle<int> audioClipBody (int row, double startSeconds, double durationSeconds) const;

    /** Not inset, at least 8 px wide. */
    juce::Rectangle<int> midiClipBody (int row, double startBeats, double lengthBeats, double tempo) const;
};

/** Seconds per beat at the model's tempo (a non-positive tempo counts as 120). */
double secondsPerBeat (const pedagogical::ProjectModel& model);

/** The snapping grid of the project in seconds: its time grid when on, else a bar divided by
    the snap division. */
double snapGridSeconds (const pedagogical::ProjectModel& model);

/** Rounds to the project's grid (halves away from zero) when snapping is on and not overridden;
    never negative. */
double snapSeconds (const pedagogical::ProjectModel& model, double seconds, bool snappingOverridden);

/** Whether the Super (logo) key is held. JUCE's Linux modifier flags carry only Shift, Ctrl and
    Alt, so the X server is asked; false without a display. */
bool isSuperKeyHeld();

/** Alt turns snapping off; Super does too, since many window managers take Alt-drag. */
bool isSnapOverrideHeld (juce::ModifierKeys modifiers);

/** Rows of the view: audio tracks then instrument tracks. */
int arrangementRowCount (const pedagogical::ProjectModel& model);

/** The content end used for the time scroll range: the playhead, the last clip end, the last marker. */
double arrangementContentEnd (const pedagogical::ProjectModel& model, double playheadSeconds);

//==============================================================================
// Hit-test results. Pointers point into the model and are valid only until it changes.

struct AudioClipHit
{
    const pedagogical::AudioClip* clip = nullptr;
    juce::Rectangle<int> bounds;
    int trackIndex = 0;
};

struct MidiClipHit
{
    const pedagogical::MidiClip* clip = nullptr;
    juce::Rectangle<int> bounds;
    int row = -1;
};

struct CrossfadeHandleHit
{
    const pedagogical::Crossfade* crossfade = nullptr;
    bool leftHandle = false;
};

struct ClipJunctionHit
{
    const pedagogical::AudioClip* left = nullptr;
    const pedagogical::AudioClip* right = nullptr;
};

enum class ClipEdgeZone : int
{
    none = 0,
    left = 1,
    right = 2
};

enum class HeaderPart : int
{
    none = 0,
    name = 1,
    menuButton = 2,
    mute = 3,
    solo = 4,
    recordArm = 5,
    inputMonitor = 6,
    instrumentChooser = 7,
    level = 8,
    pan = 9,
    midiOutput = 10
};

struct TrackHeaderLayout
{
    juce::Rectangle<int> nameArea, menuButton, muteButton, soloButton, armButton, monitorButton, inputBadge,
        externalLabel, instrumentChooser, levelBar, panBar, midiOutputBox;
};

/** Half-open containment: left <= x < right, top <= y < bottom. */
bool rectangleContains (juce::Rectangle<int> r, juce::Point<int> p);

TrackHeaderLayout makeTrackHeaderLayout (const pedagogical::ProjectModel& model, const ArrangementGeometry& geometry, int row);
HeaderPart hitTestHeaderLayout (const TrackHeaderLayout& layout, juce::Point<int> p);
ClipEdgeZone clipEdgeZoneOf (juce::Rectangle<int> bounds, juce::Point<int> p);

/** Width of a marker's flag in the ruler: its name at 11 px plus room for the triangle, 42..128. */
int markerFlagWidth (const juce::String& name);
int markerFlagWidth (const juce::Font& font, const juce::String& name);

//==============================================================================
// Hover texts, built from translated pieces (names and numbers kept as they are).

juce::String audioTrackInputText (const pedagogical::AudioTrack& track, bool inputAvailable);
juce::String instrumentTrackInputText (const pedagogical::InstrumentTrack& track, bool inputAvailable);
juce::String instrumentTrackOutputText (const pedagogical::InstrumentTrack& track);
juce::String clipStateText (bool enabled);

/** The accessible description of the clip selection for n selected clips, d of them disabled. */
juce::String makeSelectionDescription (int selectedClips, int disabledClips);

/** The status line of a live recording region whose visible part is visibleWidth pixels wide. */
juce::String makeRecordingStatusText (bool finalising, bool midi, int visibleWidth, double elapsedSeconds, int noteCount);

/** The banner above the timeline while a take runs: count-in, recording or finalising. */
juce::String makeRecordingBannerText (int phase, double secondsBeforeStart, double secondsPerBeat, int trackCount);

/** The accessible description of the track scroll bar. */
juce::String makeTrackScrollDescription (int firstVisibleRow, int visibleRows, int rowCount);

//==============================================================================
// Painting helpers (drawn by the painting file).

struct RulerLabel
{
    int x = 0;
    juce::String text;
    bool major = false;
};

struct MusicalGridSteps
{
    int subdivisionsPerBeat = 1;
    int beatStep = 1;
    int labelSubdivisionsPerBeat = 0;
    int barLabelStep = 1;
};

MusicalGridSteps chooseMusicalGridSteps (double pixelsPerSecond, double tempo);

//==============================================================================
/** The timeline of the main window. It reads the project through a constant reference and
    never writes it: every gesture is reported through a hook, and the main component pushes
    the resulting state back (selection, playhead, take, lock). */
class ArrangementView : public juce::Component,
                        public juce::SettableTooltipClient,
                        public juce::ScrollBar::Listener
{
public:
    using String = juce::String;
    using StringArray = juce::StringArray;

    enum class DragMode : int
    {
        none = 0,
        audioMove = 1,
        audioTrimStart = 2,
        audioTrimEnd = 3,
        junctionMove = 4,
        fadeIn = 5,
        fadeOut = 6,
        crossfade = 7,
        clipGain = 8,
        midiMove = 9,
        midiTrimStart = 10,
        midiTrimEnd = 11,
        timeRange = 12,
        trackLevel = 13,
        trackPan = 14
    };

    struct ClipThumbnail
    {
        ClipThumbnail (const String& id, juce::AudioFormatManager& formats, juce::AudioThumbnailCache& cache)
            : clipId (id), thumbnail (512, formats, cache)
        {
        }

        const String clipId;
        juce::AudioThumbnail thumbnail;
    };

    ArrangementView (const pedagogical::ProjectModel& model, juce::AudioFormatManager& formatManager,
                     juce::AudioThumbnailCache& thumbnailCache);
    ~ArrangementView() override;

    //==============================================================================
    // Hooks: unset hooks are never called.
    std::function<void (double seconds)> onSeek;
    std::function<void (const String& clipId, double start, double duration, double sourceOffset)> onAudioClipTrimPreview;
    std::function<bool (const String& clipId, const String& trackId, double start)> onMoveAudioClip;
    std::function<bool (const StringArray& clipIds, double deltaSeconds, bool recordUndo, String& error)> onMoveClips;
    std::function<bool (const StringArray& clipIds, bool fromStart, double deltaSeconds, bool recordUndo, String& error)> onTrimAudioClips;
    std::function<void (const String& message)> onMoveRefused;
    std::function<void (const String& leftClipId, const String& rightClipId, double time)> onJunctionMovePreview;
    std::function<void (const String& clipId, double fadeIn, double fadeOut)> onClipFadesPreview;
    std::function<void (const String& clipId, double gainDb)> onClipGainPreview;
    std::function<void (const String& leftClipId, const String& rightClipId, double duration)> onCrossfadeDurationPreview;
    std::function<void()> onSplit;
    std::function<void (bool repeat)> onDuplicate;
    std::function<void()> onDeleteClips;
    std::function<void()> onToggleClipsEnabled;
    std::function<void()> onGestureStart;
    std::function<void (bool redo)> onUndoRedo;
    std::function<void (const String& trackId)> onRenameTrack;
    std::function<void (const String& trackId, juce::Component* view)> onTrackMenu;
    std::function<void (double seconds)> onAddMarker;
    std::function<void (const String& markerId, juce::Component* view)> onMarkerMenu;
    std::function<void (const String& clipId)> onOpenMidiEditor;
    std::function<void (const String& trackId, double startBeats)> onCreateMidiClip;
    std::function<void (const String& clipId, juce::Component* view)> onAudioClipMenu;
    std::function<void (const String& clipId, juce::Component* view)> onMidiClipMenu;
    std::function<bool (const String& clipId, double startBeats, double lengthBeats)> onTrimMidiClip;
    std::function<bool (const StringArray& clipIds, bool fromStart, double deltaBeats, bool recordUndo, String& error)> onTrimMidiClips;
    std::function<bool (const String& clipId, const String& trackId, double startBeats, String& error)> onMoveMidiClip;
    std::function<void (const String& trackId)> onTrackSelected;
    std::function<void (const StringArray& trackIds, const String& focusTrackId)> onTracksSelected;
    std::function<void (const String& trackId, double volumeDb, double pan, bool muted, bool solo)> onAudioTrackMixChanged;
    std::function<void (const String& trackId, double volumeDb, double pan, bool muted, bool solo)> onInstrumentTrackMixChanged;
    std::function<void (const String& trackId, bool armed)> onRecordArmChanged;
    std::function<void (const String& trackId, bool monitoring)> onInputMonitoringChanged;
    std::function<void (const String& trackId)> onEditMidiOutput;
    std::function<void (const String& trackId)> onChooseInstrument;
    std::function<void (const String& trackId)> onOpenInstrument;
    std::function<bool (const pedagogical::AudioTrack&)> isAudioInputAvailable;
    std::function<bool (const pedagogical::InstrumentTrack&)> isMidiInputAvailable;
    std::function<void()> onEditLocked;

    //==============================================================================
    // Children. The look-and-feel is declared before the bars so that it outlives them.
    SubtleNavigationLookAndFeel navigationLookAndFeel;
    juce::ScrollBar timeScrollBar { false };
    juce::ScrollBar trackScrollBar { true };
    juce::TextButton timeBackButton { "<" };
    juce::TextButton timeForwardButton { ">" };
    juce::TextButton tracksUpButton { "^" };
    juce::TextButton tracksDownButton { "v" };
    bool updatingScrollBars = false;

    //==============================================================================
    // State. The main component reads and writes much of it directly.
    const pedagogical::ProjectModel& model;
    juce::AudioFormatManager& formatManager;
    juce::AudioThumbnailCache& thumbnailCache;
    // Repaints a clip's body when its thumbnail has read more of its file. Declared before the
    // thumbnails, so that it outlives them.
    struct ThumbnailWatcher : juce::ChangeListener
    {
        explicit ThumbnailWatcher (ArrangementView& v) : view (v) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        ArrangementView& view;
    };
    ThumbnailWatcher thumbnailWatcher { *this };
    // Changed only through addThumbnail and clearThumbnails, which give the list a new stamp: the
    // painter's index of the thumbnails by clip id stays while the stamp does.
    std::vector<std::unique_ptr<ClipThumbnail>> thumbnails;
    juce::uint64 thumbnailsStamp = 0;
    double playheadSeconds = 0.0;
    const TakeState* takeState = nullptr;
    bool fileDragActive = false;
    String fileDropTrackId, fileDropMessage;
    bool fileDropAccepted = true;
    bool fileDropCreatesTrack = false;
    String fileDropFormatLabel;
    bool seekOnTrackClick = true;
    bool editingEnabled = true;
    double pixelsPerSecond = arrangement::initialPixelsPerSecond;
    double viewStartSeconds = 0.0;
    double dragClipStart = 0.0, dragClipDuration = 0.0, dragClipSourceOffset = 0.0;
    int dragClipTrackIndex = -1;
    int dragClipChannels = 1;
    double dragClipSourceDuration = 0.0;
    double moveMinStart = 0.0;
    double moveMaxStart = arrangement::unlimited;
    double trimMinStart = 0.0;
    double trimMaxEnd = arrangement::unlimited;
    double junctionStartTime = 0.0, junctionMinTime = 0.0, junctionMaxTime = 0.0;
    double dragFadeIn = 0.0, dragFadeOut = 0.0;
    double dragCrossfadeDuration = 0.0, dragCrossfadeMax = 0.0;
    bool gestureStarted = false;
    double crossfadeDragSign = 1.0;
    double dragGainDb = 0.0;
    double dragTrackVolumeDb = 0.0, dragTrackPan = 0.0;
    String headerDragTrackId;
    String midiTrimClipId;
    bool midiTrimActive = false;
    double midiTrimStartBeats = 0.0, midiTrimLengthBeats = 0.0, midiTrimPreviewStart = 0.0, midiTrimPreviewLength = 0.0,
           midiTrimMinStart = 0.0, midiTrimMaxEnd = 0.0;
    String midiMoveClipId, midiMoveSourceTrackId, midiMoveTargetTrackId, midiMoveStatus;
    bool midiMoveActive = false, midiMoveValid = false, midiMoveChanged = false;
    int midiMoveSourceRow = -1, midiMoveTargetRow = -1;
    double midiMoveStartBeats = 0.0, midiMoveLengthBeats = 0.0, midiMovePreviewStart = 0.0;
    StringArray dragClipIds;
    String dragClipId;
    double groupAudioStart = 0.0, groupMidiStartBeats = 0.0, groupAppliedDelta = 0.0;
    double rangeAnchorSeconds = 0.0, rangeStartSeconds = 0.0, rangeEndSeconds = 0.0;
    int firstVisibleRow = 0;
    juce::Point<float> dragStartPosition;
    DragMode dragMode = DragMode::none;
    String selectedClipId;
    StringArray selectedClipIds;
    String clipAnchorId;
    String selectedTrackId;
    StringArray selectedTrackIds;
    String trackAnchorId;
    String junctionLeftClipId, junctionRightClipId;
    bool audioMoveTargetShown = false, audioMoveTargetValid = false;
    int audioMoveTargetRow = -1;
    String audioDragStatus;
    int hoverRow = -1;
    bool hoverMenuButton = false;
    String hoverMidiClipId, hoverMarkerId;
    bool hoverRuler = false;
    juce::Point<int> lastMousePosition { -1, -1 };

    //==============================================================================
    // Component overrides.
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    // Public so that a test reaches the handler without a native window.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    //==============================================================================
    // State, geometry, scrolling and zoom.
    ArrangementGeometry geometry() const;
    int rowCount() const;
    int visibleRowCount() const;
    double visibleSeconds() const;
    int xOf (double seconds) const;
    double timeAtX (int x) const;
    int rowTop (int row) const;

    void updateScrollBars();
    /** Moves the playhead and repaints only its old and new columns, or the whole view when the
        scroll range moved the view with it. */
    void movePlayhead (double seconds);
    /** The column the playhead is drawn in, empty when it lies outside the timeline. */
    juce::Rectangle<int> getPlayheadColumn() const;
    void revealTrack (const String& trackId);
    double snapTime (double seconds, juce::ModifierKeys modifiers) const;
    double getSnappedTimeAtX (int x) const;
    void seekAtX (int x, juce::ModifierKeys modifiers);

    //==============================================================================
    // Hit testing.
    int findTrackRowAt (juce::Point<int> p) const;
    String getTrackIdForRow (int row) const;
    String getAudioTrackIdAtY (int y) const;
    TrackHeaderLayout getTrackHeaderLayout (int row) const;
    HeaderPart hitTestTrackHeader (int row, juce::Point<int> p) const;
    AudioClipHit findAudioClipAt (juce::Point<int> p) const;
    MidiClipHit findMidiClipAt (juce::Point<int> p) const;
    juce::Rectangle<int> getMidiClipBounds (int row, double startBeats, double lengthBeats) const;
    ClipEdgeZone getClipEdgeZone (const AudioClipHit& hit, juce::Point<int> p) const;
    ClipEdgeZone getClipEdgeZone (const MidiClipHit& hit, juce::Point<int> p) const;
    AudioClipHit findFadeHandleAt (juce::Point<int> p) const;
    AudioClipHit findGainLineAt (juce::Point<int> p) const;
    CrossfadeHandleHit findCrossfadeHandleAt (juce::Point<int> p) const;
    ClipJunctionHit findClipJunctionAt (juce::Point<int> p) const;
    const pedagogical::Marker* findMarkerAt (juce::Point<int> p) const;

    //==============================================================================
    // Selection.
    void selectClip (const String& clipId);
    void focusClipForDrag (const String& clipId);
    void setSelectedClips (const StringArray& clipIds, const String& primaryClipId);
    void clearClipSelection();
    bool handleClipSelectionClick (const String& clipId, juce::ModifierKeys modifiers);
    void selectTrack (const String& trackId);
    void setSelectedTracks (const StringArray& trackIds, const String& focusTrackId);
    bool handleTrackSelectionClick (const String& trackId, juce::ModifierKeys modifiers);
    void selectTrackRow (int row, bool clearClips, const juce::ModifierKeys* modifiers);

    // Replace the clip selection with the clips between the anchor and the clicked clip when
    // one track holds both; false, changing nothing, otherwise.
    static bool selectClipRangeInAudioTracks (const String& anchorClipId, const String& clickedClipId, ArrangementView& view);
    static bool selectClipRangeInInstrumentTracks (const String& anchorClipId, const String& clickedClipId, ArrangementView& view);

    //==============================================================================
    // Header gestures.
    bool handleTrackHeaderPress (int row, const juce::MouseEvent& event);
    bool requestTrackMenu (int row);

    //==============================================================================
    // Painting, overlays and accessibility.
    void addThumbnail (const String& clipId, const juce::File& file);
    void clearThumbnails();
    void setFileDropHint (const String& trackId, bool accepted, String message, bool createsNewTrack, String formatLabel);
    void paintFileDropOverlay (juce::Graphics&);
    void paintTrackRecordingState (juce::Graphics&, int row, const String& trackId, bool midi);
    void paintRecordingBanner (juce::Graphics&);
    /** Repaints what a running take changes from one progress update to the next: each take
        track's lane from its waiting marker to the end of its live region, and the banner. */
    void repaintTakeProgress();
    void updateAccessibilityTexts();
    void updateSelectionDescription();

    static void drawHeaderToggle (juce::Graphics&, juce::Rectangle<int> area, const String& text, bool on, juce::Colour accent,
                                  bool hovered, bool tinted);
    static void drawHeaderValueControl (juce::Graphics&, juce::Rectangle<int> area, const String& label, const String& valueText,
                                        double value, double minimum, double maximum, double reference, juce::Colour colour,
                                        bool hovered, bool asKnob);
    static void drawDisabledClipOverlay (juce::Graphics&, juce::Rectangle<int> clipArea, bool selected, float cornerRadius,
                                         const String& clipName);

private:
    struct HoverInfo
    {
        int row = -1;
        HeaderPart part = HeaderPart::none;
        bool overMenu = false;
        const pedagogical::Marker* marker = nullptr;
        MidiClipHit midiHit;
        ClipEdgeZone midiZone = ClipEdgeZone::none;
        bool overRuler = false;
    };

    void clearJunctionAndRange();
    void reportTrackSelection (const String& rowTrackId);
    void resetPressState();
    void callGestureStartOnce();
    bool audioInputAvailable (const pedagogical::AudioTrack&) const;
    bool midiInputAvailable (const pedagogical::InstrumentTrack&) const;
    void pressLocked (const juce::MouseEvent&);
    void pressRuler (const juce::MouseEvent&);
    bool pressMidiRow (const juce::MouseEvent&, int row);
    void showCreateMidiClipMenu (const juce::MouseEvent&, const String& trackId);
    bool pressHandles (const juce::MouseEvent&);
    void pressAudioClipBody (const juce::MouseEvent&, const AudioClipHit&);
    void dragAudioMove (const juce::MouseEvent&);
    void dragAudioTrim (const juce::MouseEvent&);
    void dragMidiMove (const juce::MouseEvent&);
    void dragMidiTrim (const juce::MouseEvent&);
    void dragHandle (const juce::MouseEvent&);
    void dragHeaderValue (const juce::MouseEvent&);
    void releaseDrag();
    void endDoubleClickGesture();
    void resetHeaderValue (int row, HeaderPart part);
    HoverInfo analyseHover (juce::Point<int> p) const;
    juce::RectangleList<int> hoverFootprint() const;
    String tooltipFor (juce::Point<int> p, const HoverInfo&) const;
    String headerTooltip (juce::Point<int> p, const HoverInfo&) const;
    String timelineTooltip (juce::Point<int> p, const HoverInfo&) const;
    juce::MouseCursor::StandardCursorType cursorFor (juce::Point<int> p, const HoverInfo&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementView)
};

} // namespace zendrel
