// Every source of user actions that is not a menu or a key of the main window, and the operation
// it reaches: the controller link's two callbacks, the toolbar buttons, the arrangement view's
// hooks and the mixer view's hooks, each view's hooks grouped by the commands they reach. One
// assignment per hook. A hook whose operation does not exist yet stays unset: the views never
// call an unset hook, and a toolbar button without an action stays disabled.
//
// The actions capture this component by plain pointer: the views, the buttons and the link are
// its members, so no action outlives it.

#include "app/MainComponent.h"

namespace zendrel
{
//==============================================================================
// Controller link, set before it connects. The handler runs on the MIDI thread that delivered
// the message; the sender on the thread of the link's send.
void MainComponent::wireControllerLink()
{
    controller.setMessageHandler ([this] (const juce::String& deviceID, const juce::String& name, const juce::MidiMessage& message) {
        handleIncomingMidiMessage (deviceID, name, message);
    });

    // Used when the link has no output port of its own: the first enabled engine output that
    // is the controller's sends the message at once.
    controller.setFallbackSender ([this] (const juce::MidiMessage& message) {
        auto& devices = engine.getDeviceManager();
        for (int i = 0; i < devices.getNumMidiOutDevices(); ++i)
        {
            auto* output = devices.getMidiOutDevice (i);
            if (output != nullptr && output->isEnabled() && MiniLab3Controller::isMiniLab3PortName (output->getName()))
            {
                output->sendMessageNow (message);
                return true;
            }
        }
        return false;
    });
}

//==============================================================================
void MainComponent::wireToolbarButtons()
{
    playButton.onClick = [this] { togglePlayPause(); };
    stopButton.onClick = [this] { stopTransport(); };
    recordButton.onClick = [this] { toggleRecording(); };
    clickButton.onClick = [this] { toggleMetronome(); };
    gridButton.onClick = [this] { chooseSnapSettings(); };
    countInButton.onClick = [this] { chooseCountIn(); };
    inspectorButton.onClick = [this] { toggleInspector(); };
}

//==============================================================================
void MainComponent::wireArrangementHooks()
{
    auto& view = *arrangementView;

    view.onSeek = [this] (double seconds) {
        if (edit != nullptr)
            edit->getTransport().setPosition (seconds);
    };
    view.onMoveRefused = [this] (const juce::String& message) {
        showTranslatedAlert (juce::String::fromUTF8 ("Déplacement refusé"), message);
    };
    view.onGestureStart = [this] { beginGesture(); };
    view.onUndoRedo = [this] (bool shouldRedo) {
        if (shouldRedo)
            redo();
        else
            undo();
    };
    // The two views keep one track selection.
    view.onTrackSelected = [this] (const juce::String& trackId) {
        mixerView->selectedTrackIds.clear();
        if (trackId.isNotEmpty())
            mixerView->selectedTrackIds.add (trackId);
        mixerView->selectTrack (trackId);
        updateInspectorText();
    };
    view.onTracksSelected = [this] (const juce::StringArray& trackIds, const juce::String& focusTrackId) {
        mixerView->setSelectedTracks (trackIds, focusTrackId);
        updateInspectorText();
    };
    view.onRecordArmChanged = [this] (const juce::String& trackId, bool armed) { setTrackRecordArmed (trackId, armed, true); };
    view.onInputMonitoringChanged = [this] (const juce::String& trackId, bool monitoring) {
        setTrackInputMonitoring (trackId, monitoring, true);
    };
    view.isAudioInputAvailable = [this] (const pedagogical::AudioTrack& track) { return isAudioInputAvailable (track); };
    view.isMidiInputAvailable = [this] (const pedagogical::InstrumentTrack& track) { return isMidiInputAvailable (track); };
    view.onEditLocked = [this] {
        showTranslatedAlert (juce::String::fromUTF8 ("Arrangement verrouillé"),
                             juce::String::fromUTF8 ("Arrêtez l’enregistrement avant de déplacer la tête, éditer ou importer des clips."));
    };

    // Clip commands: drag steps and previews, clip and marker menus.
    view.onMarkerMenu = [this] (const juce::String& markerId, juce::Component* anchor) { showMarkerContextMenu (markerId, anchor); };
    view.onAudioClipMenu = [this] (const juce::String& clipId, juce::Component* anchor) { showAudioClipContextMenu (clipId, anchor); };
    view.onMidiClipMenu = [this] (const juce::String& clipId, juce::Component* anchor) { showMidiClipContextMenu (clipId, anchor); };
    view.onOpenMidiEditor = [this] (const juce::String& clipId) { showMidiEditor (clipId); };
    view.onTrimMidiClip = [this] (const juce::String& clipId, double start, double length) { return trimMidiClip (clipId, start, length); };
    view.onMoveMidiClip = [this] (const juce::String& clipId, const juce::String& trackId, double start, juce::String& error) {
        return moveMidiClipTo (clipId, trackId, start, error);
    };
    view.onMoveClips = [this] (const juce::StringArray& clipIds, double delta, bool recordUndo, juce::String& error) {
        return moveSelectedClipsBy (clipIds, delta, recordUndo, error);
    };
    view.onTrimAudioClips = [this] (const juce::StringArray& clipIds, bool fromStart, double delta, bool recordUndo, juce::String& error) {
        return trimSelectedAudioClips (clipIds, fromStart, delta, recordUndo, error);
    };
    view.onTrimMidiClips = [this] (const juce::StringArray& clipIds, bool fromStart, double delta, bool recordUndo, juce::String& error) {
        return trimSelectedMidiClips (clipIds, fromStart, delta, recordUndo, error);
    };
    view.onSplit = [this] { splitSelectedClip(); };
    view.onDuplicate = [this] (bool repeat) { duplicateSelectedClip (repeat); };
    view.onDeleteClips = [this] { deleteSelectedClips(); };
    view.onToggleClipsEnabled = [this] { toggleSelectedClipsEnabled(); };
    view.onAudioClipTrimPreview = [this] (const juce::String& clipId, double start, double duration, double offset) {
        previewAudioClipTrim (clipId, start, duration, offset);
    };
    view.onMoveAudioClip = [this] (const juce::String& clipId, const juce::String& trackId, double start) {
        return moveAudioClip (clipId, trackId, start);
    };
    view.onJunctionMovePreview = [this] (const juce::String& left, const juce::String& right, double time) {
        previewJunctionMove (left, right, time);
    };
    view.onClipFadesPreview = [this] (const juce::String& clipId, double fadeIn, double fadeOut) { previewClipFades (clipId, fadeIn, fadeOut); };
    view.onClipGainPreview = [this] (const juce::String& clipId, double gainDb) { previewClipGain (clipId, gainDb); };
    view.onCrossfadeDurationPreview = [this] (const juce::String& left, const juce::String& right, double duration) {
        previewCrossfadeDuration (left, right, duration);
    };

    // Track commands: names, menus, markers, MIDI clips and external outputs.
    view.onRenameTrack = [this] (const juce::String& id) { showTrackNameEditor (id); };
    view.onTrackMenu = [this] (const juce::String& id, juce::Component* anchor) { showTrackContextMenu (id, anchor); };
    view.onAddMarker = [this] (double seconds) { showMarkerEditor (seconds); };
    view.onCreateMidiClip = [this] (const juce::String& id, double startBeats) { createMidiClip (id, startBeats); };
    view.onEditMidiOutput = [this] (const juce::String& id) {
        if (auto* track = project.findInstrumentTrack (id); track != nullptr && track->instrument == pedagogical::externalInstrumentType)
            showExternalMidiOutputEditor (id);
    };

    // Instrument commands: the instrument's choice and its editor.
    view.onChooseInstrument = [this] (const juce::String& id) { chooseInstrumentType (id); };
    view.onOpenInstrument = [this] (const juce::String& id) { showInstrumentEditor (id); };

    // Mixer commands: a header's fader, pan, mute and solo.
    view.onAudioTrackMixChanged = [this] (const juce::String& id, double dB, double pan, bool muted, bool solo) {
        setTrackMixerValues (id, dB, pan, muted, solo);
    };
    view.onInstrumentTrackMixChanged = view.onAudioTrackMixChanged;
}

//==============================================================================
void MainComponent::wireMixerHooks()
{
    auto& view = *mixerView;

    view.onRecordArmChanged = [this] (const juce::String& trackId, bool armed) { setTrackRecordArmed (trackId, armed, true); };
    view.onInputMonitoringChanged = [this] (const juce::String& trackId, bool monitoring) {
        setTrackInputMonitoring (trackId, monitoring, true);
    };
    // A selection in the mixer drops the arrangement's clip selection.
    view.onTrackSelected = [this] (const juce::String& trackId) {
        arrangementView->clearClipSelection();
        arrangementView->selectTrack (trackId);
        arrangementView->revealTrack (trackId);
        updateInspectorText();
    };
    view.onTracksSelected = [this] (const juce::StringArray& trackIds, const juce::String& focusTrackId) {
        arrangementView->clearClipSelection();
        arrangementView->setSelectedTracks (trackIds, focusTrackId);
        if (focusTrackId.isNotEmpty())
            arrangementView->revealTrack (focusTrackId);
        updateInspectorText();
    };
    view.onGestureStart = [this] { beginGesture(); };
    view.onLayoutChanged = [this] { resized(); };
    view.isAudioInputAvailable = [this] (const pedagogical::AudioTrack& track) { return isAudioInputAvailable (track); };
    view.isMidiInputAvailable = [this] (const pedagogical::InstrumentTrack& track) { return isMidiInputAvailable (track); };

    // Track commands: names, inputs, outputs and menus.
    view.onRenameGroup = [this] (const juce::String& id) { showGroupNameEditor (id); };
    view.onRenameAux = [this] (const juce::String& id) { showAuxNameEditor (id); };
    view.onChooseAudioInput = [this] (const juce::String& id) { showAudioInputSelector (id); };
    view.onChooseMidiInput = [this] (const juce::String& id) { showMidiInputSelector (id); };
    view.onEditMidiOutput = [this] (const juce::String& id) { showExternalMidiOutputEditor (id); };
    view.onRenameTrack = [this] (const juce::String& id) { showTrackNameEditor (id); };
    view.onTrackMenu = [this] (const juce::String& id, juce::Component* anchor) { showTrackContextMenu (id, anchor); };

    // Instrument commands: the instrument's choice and its editor.
    view.onChooseInstrument = [this] (const juce::String& id) { chooseInstrumentType (id); };
    view.onOpenInstrument = [this] (const juce::String& id) { showInstrumentEditor (id); };

    // Mixer commands: faders, pans, mute and solo, inserts, sends, buses and routing menus.
    view.onAudioTrackMixChanged = [this] (const juce::String& id, double dB, double pan, bool muted, bool solo) {
        setTrackMixerValues (id, dB, pan, muted, solo);
    };
    view.onInstrumentTrackMixChanged = view.onAudioTrackMixChanged;
    view.onInstrumentInsertsEnabled = [this] (const juce::String& id, bool eq, bool comp) { setInstrumentTrackInsertsEnabled (id, eq, comp); };
    view.onInstrumentSendLevel = [this] (const juce::String& id, int send, double dB) { setInstrumentTrackSendLevel (id, send, dB); };
    view.onInstrumentSendOptions = [this] (const juce::String& id, int send, bool muted, bool pre) {
        setInstrumentTrackSendOptions (id, send, muted, pre);
    };
    view.onInstrumentSendMenu = [this] (const juce::String& id, int send, juce::Component* anchor) { showInstrumentSendOptions (id, send, anchor); };
    view.onMasterLevel = [this] (double dB, bool muted) { setMasterLevel (dB, muted); };
    view.onMasterInsertsEnabled = [this] (bool eq, bool comp) { setMasterInsertsEnabled (eq, comp); };
    view.onAuxLevel = [this] (const juce::String& id, double dB, bool muted) { setAuxLevel (id, dB, muted); };
    view.onGroupLevel = [this] (const juce::String& id, double dB, bool muted) { setGroupLevel (id, dB, muted); };
    view.onGroupInsertsEnabled = [this] (const juce::String& id, bool eq, bool comp) { setGroupInsertsEnabled (id, eq, comp); };
    view.onAudioInsertsEnabled = [this] (const juce::String& id, bool eq, bool comp) { setAudioTrackInsertsEnabled (id, eq, comp); };
    view.onAudioSendLevel = [this] (const juce::String& id, int send, double dB) { setAudioTrackSendLevel (id, send, dB); };
    view.onAudioSendOptions = [this] (const juce::String& id, int send, bool muted, bool pre) { setAudioTrackSendOptions (id, send, muted, pre); };
    view.onAudioSendMenu = [this] (const juce::String& id, int send, juce::Component* anchor) { showSendOptions (id, send, anchor); };
    view.onChooseAuxEffect = [this] (const juce::String& id) { chooseAuxEffect (id); };
    view.onAuxMenu = [this] (const juce::String& id, juce::Component* anchor) { showAuxContextMenu (id, anchor); };
    view.onGroupMenu = [this] (const juce::String& id, juce::Component* anchor) { showGroupContextMenu (id, anchor); };
    view.onChooseOutput = [this] (const juce::String& id) { chooseTrackOutput (id); };

    // Effect editors: a strip's equaliser or compressor, an auxiliary's effect.
    view.onOpenAudioInsert = [this] (const juce::String& id, bool eq) { showInsertEditor ({ 0, id }, eq); };
    view.onOpenInstrumentInsert = [this] (const juce::String& id, bool eq) { showInsertEditor ({ 1, id }, eq); };
    view.onOpenGroupInsert = [this] (const juce::String& id, bool eq) { showInsertEditor ({ 2, id }, eq); };
    view.onOpenMasterInsert = [this] (bool eq) { showInsertEditor ({ 3, {} }, eq); };
    view.onOpenAuxEffect = [this] (const juce::String& id) { showAuxInsertEditor (id); };
}
} // namespace zendrel
