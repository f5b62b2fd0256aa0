#pragma once

// The content of the main window and the hub of the application: it owns the engine, the current
// engine edit, the project model, the undo and redo stacks, the two views and every piece of
// interface state of the main window. This header is the class's one declaration; its operations
// are defined in the file of their concern (app/ for the shell, commands/ for the rest).

#include "app/EditRebuild.h"
#include "app/InterfaceDialogs.h"
#include "app/InterfaceTooltipWindow.h"
#include "app/TakesRecovery.h"
#include "language/InterfaceLanguage.h"
#include "app/MiniLab3Controller.h"
#include "engine/Edit.h"
#include "engine/Engine.h"
#include "engine/LevelMeasurer.h"
#include "model/ProjectModel.h"
#include "views/ArrangementView.h"
#include "views/MixerView.h"
#include "views/TakeState.h"
#include "views/TimerPace.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine
{
class FourOscPlugin;
class WaveAudioClip;
class MidiClip;
} // namespace engine

namespace pedagogical
{
class StandardEqualiserPlugin;
class StandardCompressorPlugin;
class PedagogicalSamplerPlugin;
class GrooveboxPlugin;
} // namespace pedagogical

namespace zendrel
{
struct AuxEditorParameters;
struct MidiOutputChoice;
struct InstrumentEditorState;
struct InstrumentEditorTelemetry;

//==============================================================================
// Engine services the main window hands the engine.

// Runs the engine's long tasks (a mix render) to completion on the calling thread, without a
// progress window: the message thread waits until the file is written.
class ZendrelUIBehaviour final : public engine::UIBehaviour
{
public:
    void runTaskWithProgressBar (engine::ThreadPoolJobWithProgress& job) override;
};

// A level client registered with a level measurer for as long as the handle lives; the client
// unregisters itself when the measurer still exists.
struct MeterClientHandle
{
    engine::LevelMeasurer::Client client;
    engine::LevelMeasurer* source = nullptr; // the measurer the handle was made for
    // The measurer took the client. A registered client that is no longer attached watches a
    // measurer that has gone; one that was never registered found the measurer full.
    bool registered = false;
};

// A null measurer gives a handle that is registered nowhere.
std::unique_ptr<MeterClientHandle> createMeterClientHandle (engine::LevelMeasurer* measurer);

// The first plugin of that type in the list, or null.
pedagogical::StandardEqualiserPlugin* findStandardEqualiserPlugin (engine::PluginList&);
pedagogical::StandardCompressorPlugin* findStandardCompressorPlugin (engine::PluginList&);
pedagogical::PedagogicalSamplerPlugin* findPedagogicalSamplerPlugin (engine::PluginList&);

void applySynthSettingsToFourOsc (engine::FourOscPlugin& synth, const pedagogical::SynthState& settings);

//==============================================================================
// Keys and menu items shared by the main window and the editor windows.

// 1 Ctrl+Shift+A, 2 Ctrl+Alt+A, 3 Ctrl+Shift+I, 4 Ctrl+Shift+M, 5 Ctrl+Shift+U, 6 Ctrl+Shift+G, else 0.
int getTrackCreationShortcut (const juce::KeyPress& key);

// The keys an editor window hands back to the main window.
bool isMainWindowShortcut (const juce::KeyPress& key);

// An item showing the key press's description as its shortcut text.
void addMenuItemWithShortcut (juce::PopupMenu& menu, int itemId, const juce::String& text, bool enabled,
                              const juce::KeyPress& key, bool ticked, std::unique_ptr<juce::Drawable> icon);

//==============================================================================
class MainComponent final : public juce::Component,
                            public juce::FileDragAndDropTarget,
                            public juce::MenuBarModel,
                            public juce::KeyListener,
                            public engine::DeviceManager::MidiInputListener,
                            public juce::Timer
{
public:
    using ArrangementView = zendrel::ArrangementView;
    using MixerView = zendrel::MixerView;
    using TakeState = zendrel::TakeState;
    using TakeTrack = zendrel::TakeTrack;
    using LiveTakeNote = zendrel::LiveTakeNote;

    // Which strip an insert editor edits.
    struct StandardInsertTarget
    {
        int kind = 0; // 0 audio track, 1 instrument track, 2 group, 3 master
        juce::String id; // empty for the master
    };

    // One learned control: the device identifier (empty: any device), the channel (0: any,
    // else 1 to 16) and the controller number (-1 in a fresh entry).
    struct MidiLearnMapping
    {
        juce::String device;
        int channel = 0;
        int number = -1;
    };

    // The clip copied by the clip commands.
    struct ClipClipboard
    {
        int kind = 0; // 0 empty, 1 an audio clip, 2 a MIDI clip
        pedagogical::AudioClip audioClip;
        pedagogical::MidiClip midiClip;
        int sourceChannels = 1; // channel count of the audio track the audio clip came from
    };

    enum class ExportAudioFormat
    {
        wav,
        mp3
    };

    // Runs right after the engine is created, before anything uses its devices. The application
    // opens the machine's audio and MIDI devices (openSystemAudioDevices); tests install dummy
    // back ends and point the engine's settings elsewhere.
    using DeviceSetup = std::function<void (engine::Engine&)>;
    static void openSystemAudioDevices (engine::Engine&);

    //==============================================================================
    // Construction and teardown (MainComponent.cpp)
    explicit MainComponent (bool offerRecovery, DeviceSetup deviceSetup = openSystemAudioDevices);
    ~MainComponent() override;

    //==============================================================================
    // Chrome: painting, layout, toolbar texts, menus and keys (MainWindowChrome.cpp, MainMenu.cpp, MainKeys.cpp)
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    void refreshInterfaceTexts();
    void toggleInspector();

    //==============================================================================
    // Audio files dropped on the window (FileDrop.cpp)
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    // Close road and the project named by a start (CloseRoad.cpp)
    void requestClose (std::function<void()> closeAction);
    void openProjectFile (const juce::File& file);

    //==============================================================================
    // Take guard, boxes and the edit road (commands/EditRoad.cpp says how a command uses them)
    bool isTakeBusy() const;
    bool refuseDuringTake (const juce::String& action);
    void showTranslatedAlert (const juce::String& title, const juce::String& message);
    void confirmDiscardChanges (std::function<void()> action);

    // A model operation: true when it changed the model; false leaves the model as it was, with a
    // French message to show, or an empty one when there was nothing to do.
    using ModelOperation = std::function<bool (pedagogical::ProjectModel&, juce::String& message)>;
    enum class EngineFollowUp
    {
        rebuild, // the edit is rebuilt from the model
        none     // the caller mirrors the change on the running edit itself
    };
    bool applyProjectEdit (const juce::String& refusedAction, const juce::String& failureTitle,
                           const ModelOperation& operation, EngineFollowUp followUp = EngineFollowUp::rebuild);
    void pushUndoSnapshot (pedagogical::ProjectModel&& before);
    void pushCurrentModelToUndo();
    void beginGesture();
    void rememberSavedProjectState();
    void updateDirtyState();
    void undo();
    void redo();

    //==============================================================================
    // Project documents, new project and recovery
    void loadProjectFromFile (const juce::File& file);
    void offerCrashRecovery();
    void restoreRecoveredProject (QuestionAnswer answer);
    // True when the recovery file now holds the project.
    bool autosaveRecovery();
    void newProject();
    void openProject();
    void chooseProjectToOpen();
    void showNewProjectDialog();
    void createNewProject (double sampleRate, int bitDepth, double tempo);

    //==============================================================================
    // Session settings and the project sample rate (commands/SessionSettings.cpp,
    // commands/ProjectSampleRate.cpp; the forms in app/SessionDialogs.cpp)
    void showSessionSettings();
    bool applySessionSettingsFromDialog (double sampleRate, double tempo, int bitDepth);
    void requestProjectSampleRate (double sampleRate, double tempo, int bitDepth);
    void convertMediaToProjectSampleRate (double sampleRate, double tempo, int bitDepth);
    bool convertMediaForSampleRate (double sampleRate, juce::String& error);
    void applySessionSettings (double sampleRate, double tempo, int bitDepth);

    //==============================================================================
    // Saving, window title and status line (WindowTitleAndStatus.cpp for the title and status)
    void saveProject();
    void saveProjectAs();
    void saveProjectToFile (const juce::File& target);
    void updateWindowTitle();
    void updateStatusLabel();
    bool hasSampleRateMismatch();
    void explainSampleRateMismatch();

    //==============================================================================
    // Engine edit rebuild and the appliers of continuous changes
    void syncEngineFromProject (bool keepPosition);
    bool importAudioFileToTrack (const juce::File& file, double timeSeconds, bool pushUndo, const juce::String& targetTrackId);
    void assignDefaultAudioInput (pedagogical::AudioTrack& track);
    void ensureStandardInsertPlugins (engine::AudioTrack& track, bool compressorFirst);
    static void applyInsertParameters (engine::PluginList& plugins, const pedagogical::StandardInsertParameters& parameters);
    void syncBusRoutingToEngine();
    void syncJunctionToEngine (const juce::String& leftClipId, const juce::String& rightClipId);
    void syncInstrumentToEngine (const juce::String& trackId);
    void syncGrooveboxToEngine (const juce::String& trackId);
    void refreshEngineMidiClipNotes (const juce::String& clipId);
    pedagogical::GrooveboxPlugin* findGrooveboxPlugin (const juce::String& trackId) const;
    void applyAuxEditorEdit (const juce::String& auxId, const AuxEditorParameters& before, const AuxEditorParameters& after);
    void refreshMeterClientHandles();

    //==============================================================================
    // Transport, snap and count-in
    void togglePlayPause();
    void stopTransport();
    void toggleLoop();
    void toggleMetronome();
    void chooseSnapSettings();
    void chooseCountIn();
    void handleSnapMenuResult (int itemId);
    void handleCountInMenuResult (int itemId);
    void updateTransportButtons();

    //==============================================================================
    // Recording and takes
    void toggleRecording();
    void beginTake (double startSeconds);
    void updateTakeProgress();
    void beginTakeFinalisation();
    bool isTakeStillCapturing() const;
    void clearTakeState();
    void commitFinishedTake();

    // The take steps of the 30 Hz tick, in this order, T being the transport position read at the
    // tick's start:  updateTakeProgress(); stopTakeBeforeNextClip (T); followTakeAfterRecording();
    // The automatic stop 2 ms before the free zone's end:
    void stopTakeBeforeNextClip (double transportPosition);
    // The end of recording by any means, the wait for the inputs, the commit:
    void followTakeAfterRecording();

    // The take's crash record (TakesRecovery.cpp): written when the take starts, kept up to date
    // while it records (now: at once, else when due), removed once the recovery file holds the take.
    void startTakeRecoveryRecord();
    void updateTakeRecoveryRecord (bool now);
    void removeTakeRecoveryRecord();

    //==============================================================================
    // Track, input and marker menus and their dialogs
    void showTrackContextMenu (const juce::String& trackId, juce::Component* target);
    void handleTrackContextMenuResult (const juce::String& trackId, int itemId);
    void showTrackNameEditor (const juce::String& trackId);
    void renameTrackFromEditor (const juce::String& trackId, int result, const juce::String& enteredName);
    void showAudioInputSelector (const juce::String& trackId);
    void handleAudioInputMenuResult (const juce::String& trackId, int itemId, const juce::StringArray& listedNames);
    void showMidiInputSelector (const juce::String& trackId);
    void handleMidiInputMenuResult (const juce::String& trackId, int itemId, const juce::StringArray& listedIdentifiers,
                                    const juce::StringArray& listedNames);
    void showSamplerRootEditor (const juce::String& trackId);
    void setSamplerRootNoteFromEditor (const juce::String& trackId, int result, const juce::String& enteredValue);
    void showMarkerEditor (double timeSeconds);
    void addMarkerFromEditor (double timeSeconds, int result, const juce::String& enteredName);
    void showMarkerContextMenu (const juce::String& markerId, juce::Component* target);
    void handleMarkerContextMenuResult (const juce::String& markerId, int itemId);
    void createMidiClip (const juce::String& trackId, double startBeats);
    void deleteTrack (const juce::String& trackId);

    //==============================================================================
    // Track creation and media import
    void importAudioFile();
    void importAudioFromChooser (const juce::Array<juce::File>& files);
    void importMidiFile();
    void importMidiFromChooser (const juce::File& file);
    void addAudioTrack (int channels);
    void addInstrumentTrack();
    void addExternalMidiTrack();
    void addAuxTrack();
    void addGroupTrack();

    //==============================================================================
    // Clip commands and arrangement previews
    bool getSelectedClipForClipboard (ClipClipboard& out) const;
    bool selectionHasEnabledClip() const;
    void cutSelectedClip();
    void copySelectedClip();
    void pasteClipAtPlayhead();
    void splitSelectedClip();
    void duplicateSelectedClip (bool repeat);
    void toggleSelectedClipsEnabled();
    void deleteSelectedClips();
    void toggleCrossfadeAtSelectedJunction();
    void previewAudioClipTrim (const juce::String& clipId, double start, double duration, double sourceOffset);
    bool moveAudioClip (const juce::String& clipId, const juce::String& trackId, double startSeconds);
    bool moveSelectedClipsBy (const juce::StringArray& clipIds, double deltaSeconds, bool recordUndo, juce::String& error);
    bool trimSelectedAudioClips (const juce::StringArray& clipIds, bool fromStart, double deltaSeconds, bool recordUndo,
                                 juce::String& error);
    bool trimSelectedMidiClips (const juce::StringArray& clipIds, bool fromStart, double deltaBeats, bool recordUndo,
                                juce::String& error);
    bool trimMidiClip (const juce::String& clipId, double startBeats, double lengthBeats);
    bool moveMidiClipTo (const juce::String& clipId, const juce::String& trackId, double startBeats, juce::String& error);
    void previewJunctionMove (const juce::String& leftClipId, const juce::String& rightClipId, double timeSeconds);
    void previewClipFades (const juce::String& clipId, double fadeIn, double fadeOut);
    void previewClipGain (const juce::String& clipId, double gainDb);
    void previewCrossfadeDuration (const juce::String& leftClipId, const juce::String& rightClipId, double duration);
    void showMidiEditor (const juce::String& clipId);
    void showAudioClipContextMenu (const juce::String& clipId, juce::Component* target);
    void showMidiClipContextMenu (const juce::String& clipId, juce::Component* target);
    void handleAudioClipMenuResult (int itemId);
    void handleMidiClipMenuResult (const juce::String& clipId, int itemId);

    //==============================================================================
    // Mixer commands: levels, arming, monitoring, inserts, sends, routing
    void setTrackMixerValues (const juce::String& trackId, double volumeDb, double pan, bool muted, bool solo);
    bool setTrackRecordArmed (const juce::String& trackId, bool armed, bool fromGesture);
    void setTrackInputMonitoring (const juce::String& trackId, bool enabled, bool fromGesture);
    void updateInputMonitorModes();
    bool isAudioInputAvailable (const pedagogical::AudioTrack& track) const;
    bool isMidiInputAvailable (const pedagogical::InstrumentTrack& track) const;
    void setAudioTrackInsertsEnabled (const juce::String& trackId, bool equaliser, bool compressor);
    void setInstrumentTrackInsertsEnabled (const juce::String& trackId, bool equaliser, bool compressor);
    void setGroupInsertsEnabled (const juce::String& groupId, bool equaliser, bool compressor);
    void setAudioTrackSendLevel (const juce::String& trackId, int send, double db);
    void setInstrumentTrackSendLevel (const juce::String& trackId, int send, double db);
    void setAudioTrackSendOptions (const juce::String& trackId, int send, bool muted, bool preFader);
    void setInstrumentTrackSendOptions (const juce::String& trackId, int send, bool muted, bool preFader);
    void showSendOptions (const juce::String& trackId, int send, juce::Component* target);
    void showInstrumentSendOptions (const juce::String& trackId, int send, juce::Component* target);
    void setMasterLevel (double db, bool muted);
    void setMasterInsertsEnabled (bool equaliser, bool compressor);
    void setAuxLevel (const juce::String& auxId, double db, bool muted);
    void setGroupLevel (const juce::String& groupId, double db, bool muted);
    void chooseAuxEffect (const juce::String& auxId);
    void showAuxNameEditor (const juce::String& auxId);
    void renameAuxFromEditor (const juce::String& auxId, int result, const juce::String& enteredName);
    void showAuxContextMenu (const juce::String& auxId, juce::Component* target);
    void showGroupContextMenu (const juce::String& groupId, juce::Component* target);
    void showGroupNameEditor (const juce::String& groupId);
    void renameGroupFromEditor (const juce::String& groupId, int result, const juce::String& enteredName);
    void chooseTrackOutput (const juce::String& trackId);
    // Mixer commands: menu results and the strips' inserts (commands/RoutingMenus.cpp, Inserts.cpp)
    void handleTrackOutputMenuResult (const juce::String& trackId, const juce::StringArray& outputs, int itemId);
    void handleAuxEffectMenuResult (const juce::String& auxId, int itemId);
    void handleAuxContextMenuResult (const juce::String& auxId, int itemId);
    void handleGroupContextMenuResult (const juce::String& groupId, int itemId);
    void handleSendMenuResult (const juce::String& trackId, int send, bool instrumentTrack, int itemId);
    pedagogical::StandardInsertParameters* findInsertParameters (const StandardInsertTarget& target);
    engine::PluginList* findInsertPluginList (const StandardInsertTarget& target);
    bool setStandardInsertParameters (const StandardInsertTarget& target, const pedagogical::StandardInsertParameters& parameters);

    //==============================================================================
    // Instruments and editor windows
    void showExternalMidiOutputEditor (const juce::String& trackId);
    void setExternalMidiOutputFromEditor (const juce::String& trackId, int result, int chosenIndex,
                                          const juce::String& channelText, const std::vector<MidiOutputChoice>& choices);
    void chooseInstrumentType (const juce::String& trackId);
    void chooseSamplerSource (const juce::String& trackId);
    void showGrooveboxEditor (const juce::String& trackId);
    void showInstrumentEditor (const juce::String& trackId);

    // Instrument choice and the instrument and groovebox editors' hosts (commands/InstrumentChoice.cpp,
    // InstrumentEditorHost.cpp, GrooveboxEditorHost.cpp). The appliers answer whether the model changed.
    void handleInstrumentTypeMenuResult (const juce::String& trackId, int itemId);
    void changeTrackInstrument (const juce::String& trackId, const juce::String& type, const juce::File& samplerSource);
    bool isUsableSamplerSample (const juce::File& file);
    void setSamplerSourceFromChooser (const juce::String& trackId, const juce::File& chosen);
    bool applyInstrumentEditorEdit (const juce::String& trackId, const InstrumentEditorState& before, const InstrumentEditorState& after);
    InstrumentEditorTelemetry getInstrumentEditorTelemetry (const juce::String& trackId);
    bool applyGrooveboxEdit (const juce::String& trackId, const pedagogical::GrooveboxState& before,
                             const pedagogical::GrooveboxState& after);
    void setGrooveboxStandalonePlayback (const juce::String& trackId, bool play);
    void showAuxInsertEditor (const juce::String& auxId);
    void showInsertEditor (StandardInsertTarget target, bool equaliser);

    // Editor windows (commands/EditorWindows.cpp; app/ModelessEditorWindow.h says how a host uses them)
    void showModelessEditor (const juce::String& windowId, const juce::String& title, juce::Component* editor, bool resizable);
    bool bringModelessEditorToFront (const juce::String& windowId);
    void closeModelessEditorWindowWithId (const juce::String& windowId);
    void closeModelessEditorWindows();
    void closeGrooveboxWindowForTrack (const juce::String& trackId);
    void closeGrooveboxWindows();
    void undoRedoFromMidiEditor (bool redo);

    //==============================================================================
    // Teaching: inspector, explanations, glossary and about box (AboutBox.cpp for the about box)
    void updateInspectorText();
    void showSignalPath();
    void explainSelection();
    void showGlossary();
    void showAboutBox();

    //==============================================================================
    // Interface language
    void switchInterfaceLanguage (InterfaceLanguage language);

    //==============================================================================
    // Export (commands/MixExport.cpp, commands/MidiExport.cpp)
    struct MixExportRequest
    {
        bool mp3 = false;
        int value = 24;                           // bits for WAV, kbit/s for MP3
        std::optional<engine::TimeRange> range;   // none: the whole mix
        juce::String extension;                   // "wav" or "mp3"
    };
    void exportWav();
    void handleExportMenuResult (int itemId);
    void chooseExportFile (ExportAudioFormat format, int value, std::optional<engine::TimeRange> range);
    void exportMixToChosenFile (const MixExportRequest& request, const juce::File& chosen);
    juce::StringArray listUnavailableMedia();
    void exportMidiFile();
    void exportMidiToChosenFile (const juce::File& chosen);
    // The question asked when the export's extension turns the chosen name into a file that exists.
    void askBeforeReplacingExport (const juce::File& target, std::function<void()> replace);

    //==============================================================================
    // Device settings
    void showDeviceSettings();
    void closeDeviceSettings (bool reportRemovedInputs);
    void setMidiInputEnabledFromSettings (const juce::String& identifier, bool enabled);
    void setMidiOutputEnabledFromSettings (const juce::String& identifier, bool enabled);
    void setMidiInputInAllInputsFromSettings (const juce::String& identifier, bool included);
    void rescanMidiDevicesFromSettings();
    void refreshSettingsMidiDeviceLists();
    // While a take is busy the window's device controls are disabled; when it ends they are read
    // again from the engine, and a closing that came during the take is applied.
    void followTakeInDeviceSettings();

    //==============================================================================
    // MIDI input, MIDI learn and the controller (commands/MidiInput.cpp, commands/MidiLearn.cpp)

    // MIDI thread: every enabled engine input and the controller link's own input. Writes atomics
    // only and posts the rest to the message thread.
    void handleIncomingMidiMessage (const juce::String& deviceID, const juce::String& name,
                                    const juce::MidiMessage& message) override;
    // The message thread's share of one message, with what the handler saw when it arrived.
    void applyIncomingControlMessage (const juce::MidiMessage& message, bool modifierHeld, const juce::String& deviceID,
                                      bool fromController, int mode);
    void handleMidiLearnRequest (const juce::String& controlId, bool remove);
    void loadMidiLearnMappings();
    void saveMidiLearnMappings();
    bool isControllerMidiInputEnabled();
    void updateControllerPads();

    // Audition of an instrument track's synthesiser or sampler (commands/InstrumentAudition.cpp).
    // A negative note number stands for every note of the track.
    struct InstrumentAuditionEvent
    {
        juce::Component::SafePointer<MainComponent> component;
        juce::String trackId;
        int noteNumber = 0;
        bool on = false;
        std::pair<juce::String, int> key;
        juce::int64 serial = 0;
    };
    void sendInstrumentAuditionMidi (const juce::String& trackId, int noteNumber, bool on);
    static void deliverInstrumentAuditionMidi (const InstrumentAuditionEvent& event);

    //==============================================================================
    // Main timer
    void timerCallback() override;
    // Per audio track, then per instrument track: whether the views show its input as usable.
    std::vector<bool> shownInputAvailability() const;

    //==============================================================================
    // Headless render of the demonstration views
    static bool renderMixerRackPreviewsForTesting (const juce::File& folder);

    //==============================================================================
    // Read access for tests and the application.
    const pedagogical::ProjectModel& getProject() const noexcept { return project; }
    bool hasUnsavedChanges() const noexcept { return modified; }
    const juce::File& getRecoveryFile() const noexcept { return recoveryFile; }
    const juce::File& getProjectFile() const noexcept { return projectFile; }
    engine::Engine& getEngine() noexcept { return engine; }
    engine::Edit* getEdit() const noexcept { return edit.get(); }
    ArrangementView* getArrangementView() const noexcept { return arrangementView.get(); }
    MixerView* getMixerView() const noexcept { return mixerView.get(); }
    int getMixerMode() const noexcept { return mixerMode; }
    bool isInspectorShown() const noexcept { return inspectorVisible; }

private:
    //==============================================================================
    // Engine and edit: the engine is built first and destroyed last.
    engine::Engine engine;
    std::unique_ptr<engine::Edit> edit;
    std::vector<std::pair<juce::String, engine::WaveAudioClip*>> audioClipsById; // model clip id -> engine clip of this edit
    std::vector<std::pair<juce::String, engine::MidiClip*>> midiClipsById;

    //==============================================================================
    // Meters and MIDI activity. The MIDI handler writes these on MIDI threads: atomics only.
    std::vector<std::unique_ptr<MeterClientHandle>> trackMeterClients;
    std::vector<std::pair<juce::String, std::unique_ptr<MeterClientHandle>>> inputMeterClients;
    std::unique_ptr<MeterClientHandle> masterMeterClient;
    engine::LevelMeasurer* masterMeterSource = nullptr;
    std::atomic<juce::int64> midiActivityCounter { 0 };
    std::atomic<juce::int32> lastMidiDeviceIdHash { 0 };
    std::atomic<juce::int32> lastMidiDeviceNameHash { 0 };
    juce::int64 lastShownMidiActivity = 0;

    //==============================================================================
    // The project and its media
    pedagogical::ProjectModel project;
    juce::AudioFormatManager formatManager;
    // Every rebuild hands the arrangement its thumbnails again; a cache that holds every medium of
    // a project answers them without reading a file, so waveforms never blink during a drag.
    juce::AudioThumbnailCache thumbnailCache { 512 };
    std::unique_ptr<juce::FileChooser> fileChooser;

    //==============================================================================
    // Device settings window
    std::unique_ptr<juce::Component> deviceSettingsWindow;
    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> deviceSetupBeforeDialog;
    bool midiInputsChangedOnOpen = false;
    // The window closed during a take after a change of devices: the project follows when the
    // take ends (a rebuild would end the recording). Holds whether to report withdrawn inputs.
    std::optional<bool> deviceChangesAwaitingTakeEnd;

    //==============================================================================
    // Menu bar, toolbar, inspector
    juce::MenuBarComponent menuBar { this };
    juce::DrawableButton playButton { "Lecture / Pause", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton stopButton { juce::String::fromUTF8 ("Arrêt"), juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton recordButton { "Enregistrer", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton clickButton { "Clic", juce::DrawableButton::ImageOnButtonBackground };
    juce::TextButton gridButton { "Grille 1/4" };
    juce::TextButton countInButton { juce::String::fromUTF8 ("Décompte 0") };
    juce::TextButton inspectorButton { "Inspecteur" };
    juce::Label tempoLabel;
    juce::Label statusLabel;
    juce::Label clockLabel;
    juce::TextEditor inspector;

    //==============================================================================
    // The two views (they keep a reference to project, which outlives them)
    std::unique_ptr<ArrangementView> arrangementView;
    std::unique_ptr<MixerView> mixerView;

    //==============================================================================
    // Take bookkeeping
    bool wasRecordingAtLastTick = false;
    bool mediaFolderWritable = true;
    bool takeInProgress = false;
    juce::uint32 expectedTakeAudioClips = 0;
    juce::int32 createdTakeAudioClips = 0;
    bool takeFinalising = false;
    juce::int32 takeFinalisationCountdown = 0;
    juce::int32 takeCaptureWaitTicks = 0;
    double takeAutoStopTime = std::numeric_limits<double>::max();
    bool takeUndoPushed = false;
    TakeState takeState;
    std::optional<TakeRecoveryRecord> takeRecovery; // what the record on disk holds, while a take runs
    juce::uint32 takeRecoveryWrittenAt = 0;

    //==============================================================================
    // Editor windows (they own themselves; weak references only)
    juce::StringArray standaloneGrooveboxTrackIds;
    juce::Array<juce::Component::SafePointer<juce::Component>> grooveboxWindows;
    juce::Array<juce::Component::SafePointer<juce::Component>> editorWindows;

    //==============================================================================
    // Controller link and MIDI learn. controllerMode and controllerButtonHeld are written on MIDI threads.
    MiniLab3Controller controller { engine };
    std::atomic<int> controllerMode { 0 };
    int controllerReconnectTicks = 0;
    std::atomic<bool> controllerButtonHeld { false };
    std::map<juce::String, MidiLearnMapping> midiLearnMappings;
    std::map<std::pair<juce::String, int>, juce::int64> auditionNoteSerials; // the latest request per (track, note)
    juce::int64 auditionSerialCounter = 0;
    juce::String pendingMidiLearnTarget;

    //==============================================================================
    // Edit road and the document
    std::optional<pedagogical::ProjectModel> gestureSnapshot;
    std::vector<pedagogical::ProjectModel> undoStack;
    std::vector<pedagogical::ProjectModel> redoStack;
    ClipClipboard clipboard;
    juce::File recoveryFile;
    juce::File projectFile;
    bool modified = false;
    std::optional<pedagogical::ProjectModel> savedProject; // the model as last saved, loaded or created; none: always modified
    MissingMediaReporter missingMediaReporter;

    // A recovery file found at start belongs to the previous run while its offer waits for an
    // answer: meanwhile nothing of this run deletes or overwrites it.
    bool recoveryAnswerPending = false;
    juce::File projectNamedDuringRecoveryOffer;

    //==============================================================================
    // Display state
    bool inspectorVisible = false;
    bool clickInTracksMovesPlayhead = true;
    int mixerMode = 2; // 0 hidden, 1 compact, 2 expanded
    int autosaveTicks = 0;
    double lastDeviceSampleRate = -1.0;
    std::vector<bool> lastInputAvailabilityShown; // as the views last drew it
    TimerPace timerPace { *this, 1000 / 30, 200 };
    InterfaceTooltipWindow tooltipWindow { 650 }; // serves the editor windows and boxes too

    //==============================================================================
    // Menu items and keys, each in one table: a command that arrives later fills in its perform
    // line; until then its item is disabled and its key is left to others.
    struct MenuCommand
    {
        int id = 0;
        juce::String text;            // translated
        juce::KeyPress shortcut;      // shown on the item only
        int icon = -1;                // createIconDrawable index
        juce::Colour iconColour;
        bool enabled = true;          // the item's own rule (a take, the selection, the stacks)
        bool ticked = false;
        std::function<void()> perform;
    };
    std::vector<MenuCommand> getMenuCommands();

    struct KeyCommand
    {
        std::function<bool (const juce::KeyPress&)> matches;
        std::function<void()> perform;
    };
    std::vector<KeyCommand> getKeyCommands();

    //==============================================================================
    // Hook wiring (HookWiring.cpp): every toolbar button, view hook and controller callback and
    // the operation it reaches, assigned once by the constructor.
    void wireControllerLink();
    void wireToolbarButtons();
    void wireArrangementHooks();
    void wireMixerHooks();

    //==============================================================================
    // Device settings: the project follows a change of devices (saved settings, withdrawn inputs, rebuild).
    void applyClosedDeviceSettings (bool changed, bool reportRemovedInputs);

    //==============================================================================
    // Shell helpers
    juce::String currentProjectJson() const;
    void deleteRecoveryFile();
    void adoptProject (pedagogical::ProjectModel&& replacement);
    void swapInUndoEntry (std::vector<pedagogical::ProjectModel>& from, std::vector<pedagogical::ProjectModel>& to,
                          bool closeEditorWindows = true);
    void setUpToolbarLooks();
    juce::Array<juce::Component*> getKeyListenedChildren();
    bool isClipSelected() const;
    // A grouped move or trim: the undo entry only when asked, a rebuild, the selection kept.
    bool applyGroupedClipEdit (const juce::StringArray& selection, bool recordUndo,
                               const std::function<bool (pedagogical::ProjectModel&)>& operation);

    friend struct MainComponentTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

//==============================================================================
// Pure helpers of the shell, beside the component so that tests reach them without a window.

// The text of the Clip menu's enable switch for the selection.
juce::String clipEnableMenuText (bool selectionHasEnabledClip, int selectedClipCount);

// The window title for a project file (empty: untitled) and its modified state.
juce::String makeWindowTitle (const juce::File& projectFile, bool modified);

// The status line text for the project's rate and bit depth and the device rate (0: no device).
juce::String makeStatusText (double projectSampleRate, int bitDepth, double deviceSampleRate);

// The toolbar clock for a transport position: minutes (not limited to two digits), then seconds
// with milliseconds; 75.5 s shows 01:15.500, a count-in before 0 shows -00:02.000.
juce::String makeClockText (double seconds);

// True when the device runs (rate > 0) at a rate more than 1 Hz away from the project's.
bool sampleRatesDiffer (double projectSampleRate, double deviceSampleRate);

// The bounds of the main window's parts for a component of the given size.
struct MainWindowLayout
{
    juce::Rectangle<int> menuBar, playButton, stopButton, recordButton, clickButton, gridButton, countInButton,
        inspectorButton, clockLabel, tempoLabel, statusLabel, inspector, mixer, arrangement;
};

// Preview writers of the headless render: each paints a view, checks what it drew and writes a PNG
// into the folder; true only when the checks passed and the file was written.
bool renderMixerPreviewImage (MixerView& view, const pedagogical::ProjectModel& model, const juce::File& folder,
                              const juce::String& name, int height);
bool renderViewPreviewImage (juce::Component& component, const juce::File& folder, const juce::String& name, int width);
bool renderArrangementPreviewImage (ArrangementView& view, const juce::File& folder, const juce::String& name,
                                    const TakeState* take, bool expectTakeOverlay, bool finalising, bool countIn,
                                    int redX, int notRedX, bool checkPhaseColour, bool checkCapturedNotes);
int countAccentPixels (const juce::Image& image, juce::Rectangle<int> area);

// mixerHeight: 0 when the mixer is hidden.
MainWindowLayout layoutMainWindow (juce::Rectangle<int> bounds, bool inspectorVisible, int mixerHeight);

// 200 compact; expanded 380 with an unfolded strip, else 270; 0 hidden.
int mixerHeightFor (int mixerMode, bool anyStripUnfolded);

} // namespace zendrel
