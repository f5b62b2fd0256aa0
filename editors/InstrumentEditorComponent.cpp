// The instrument editor's state, its commit cycle, the control refresh and the polling timer.

#include "editors/InstrumentEditorComponent.h"

#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{

// Holds one sanitised state and keeps the controls, the host and the drawings in step with it. A
// user's change goes through applyState, which drops it if nothing differs, refreshes the controls
// and then hands the old and new states to the host. The timer works the other way: it fetches the
// host's state and the telemetry, and repaints just the areas whose values moved. The constructor
// builds the display and the controls before the first refresh, and starts the timer last; the
// destructor stops the timer first and silences the notes while the keyboard listener is still
// attached.
InstrumentEditorComponent::InstrumentEditorComponent (
    InstrumentEditorState initialState, std::function<void()> beginEditCallback,
    std::function<void (const InstrumentEditorState&, const InstrumentEditorState&)> commitEditCallback,
    std::function<std::optional<InstrumentEditorState>()> getStateCallback, std::function<void()> chooseSampleCallback,
    std::function<void (int, bool)> auditionNoteCallback, std::function<InstrumentEditorTelemetry()> getTelemetryCallback,
    std::function<void (const juce::String&, bool)> requestMidiLearnCallback)
    : state (sanitiseInstrumentEditorState (std::move (initialState))),
      beginEdit (std::move (beginEditCallback)),
      commitEdit (std::move (commitEditCallback)),
      pollState (std::move (getStateCallback)),
      chooseSample (std::move (chooseSampleCallback)),
      auditionNote (std::move (auditionNoteCallback)),
      pollTelemetry (std::move (getTelemetryCallback)),
      requestMidiLearn (std::move (requestMidiLearnCallback)),
      knobLook (std::make_unique<KnobLookAndFeel>())
{
    // Must exist before updateControlsFromState, which sets its visibility without a null check.
    waveformDisplay = std::make_unique<WaveformDisplay> (*this);

    setOpaque (true);
    setName (translateInterfaceText ("Instrument interne"));

    // Registered before the first refresh, because that may load the sample into the thumbnail,
    // which needs these formats to read it.
    formatManager.registerBasicFormats();
    thumbnail.addChangeListener (this);

    configureSynthesizer();
    configureSampler();
    configureKeyboard();

    // Sees the right-clicks of every control, for the MIDI-learn menu.
    addMouseListener (this, true);
    addAndMakeVisible (*waveformDisplay);

    updateControlsFromState();

    setSize (instrumentEditorWidth, instrumentEditorHeight);
    startTimerHz (30);
}

InstrumentEditorComponent::~InstrumentEditorComponent()
{
    stopTimer();

    // No audition note may be left sounding: first everything on the track, then each held key.
    if (auditionNote)
        auditionNote (-1, false);
    heldNotes.clear();
    keyboardState.allNotesOff (1);
    // Removed only after allNotesOff, which reports the release of each key still down through
    // this listener.
    keyboardState.removeListener (this);

    thumbnail.removeChangeListener (this);
    thumbnail.clear();

    removeMouseListener (this);
    for (auto& slot : knobs)
        slot->slider.setLookAndFeel (nullptr);
}

//==============================================================================
bool InstrumentEditorComponent::applyState (InstrumentEditorState newState, bool beginGesture)
{
    // Sanitised before the comparison, so input that sanitises to the current state counts as no
    // change: it opens no gesture and commits nothing.
    newState = sanitiseInstrumentEditorState (std::move (newState));
    if (instrumentEditorStatesEqual (newState, state))
        return false;

    // Copied before the state is replaced, since commitEdit needs both. During a drag, later calls
    // pass beginGesture as false and commit without another beginEdit.
    const auto before = state;
    if (beginGesture && beginEdit)
        beginEdit();

    state = std::move (newState);
    updateControlsFromState();

    if (commitEdit)
        commitEdit (before, state);
    return true;
}

void InstrumentEditorComponent::updateControlsFromState()
{
    // Marks the refresh so that handlers can tell it from user input; the previous value returns
    // on every way out.
    const juce::ScopedValueSetter<bool> guard (updatingControls, true);
    const auto& synth = state.synth;
    const auto& sampler = state.sampler;

    // Combo IDs start at 1 because JUCE keeps 0 for "nothing selected". Waveforms 0, 1 and 3
    // become IDs 1, 2 and 4; 2 and any other value become 3.
    waveformCombo.setSelectedId (synth.waveform == 0 ? 1 : synth.waveform == 1 ? 2 : synth.waveform == 3 ? 4 : 3, juce::dontSendNotification);
    // Octave -1 is ID 1, octave 0 is ID 2.
    octaveCombo.setSelectedId (synth.octave + 2, juce::dontSendNotification);
    lfoTargetCombo.setSelectedId (synth.lfoTarget == 1 ? 2 : synth.lfoTarget == 2 ? 3 : 1, juce::dontSendNotification);
    samplerModeCombo.setSelectedId (sampler.mode == 1 ? 2 : sampler.mode == 2 ? 3 : 1, juce::dontSendNotification);
    reverseToggle.setToggleState (sampler.reverse, juce::dontSendNotification);

    for (auto& slot : knobs)
        slot->slider.setValue (slot->getter (state), juce::dontSendNotification);

    // Only an empty path means no sample; a path whose file is missing still shows its name.
    const bool hasSample = state.samplerSource != juce::File();
    sampleLabel.setText (hasSample ? state.samplerSource.getFileName()
                                   : translateInterfaceText (juce::String::fromUTF8 ("Aucun échantillon sélectionné")),
                         juce::dontSendNotification);
    sampleLabel.setTooltip (hasSample ? state.samplerSource.getFullPathName() : translateInterfaceText ("Aucun fichier WAV ou AIFF"));

    // Reloads only when the path changes; otherwise each knob step would rebuild the waveform. The
    // path is recorded even if the file is missing, which leaves the thumbnail empty.
    if (state.samplerSource != thumbnailFile)
    {
        thumbnailFile = state.samplerSource;
        thumbnail.clear();
        if (thumbnailFile.existsAsFile())
            thumbnail.setSource (new juce::FileInputSource (thumbnailFile, false));
    }

    const bool samplerShown = isSamplerPage();
    for (auto* combo : { &waveformCombo, &octaveCombo, &lfoTargetCombo })
        combo->setVisible (! samplerShown);
    for (juce::Component* c : { static_cast<juce::Component*> (&sampleLabel), static_cast<juce::Component*> (&changeSampleButton),
                                static_cast<juce::Component*> (&samplerModeCombo), static_cast<juce::Component*> (&reverseToggle),
                                static_cast<juce::Component*> (waveformDisplay.get()) })
        c->setVisible (samplerShown);
    // The two flags differ exactly when the knob belongs to the shown page: a synth knob (true)
    // with the sampler hidden (false), or the reverse.
    for (auto& slot : knobs)
        slot->slider.setVisible (slot->synthPage != samplerShown);
    if (auto* release = findKnob ("instrument-sampler-release"))
        release->slider.setEnabled (sampler.mode != pedagogical::toInt (pedagogical::SamplerMode::oneShot));

    repaint();
}

//==============================================================================
void InstrumentEditorComponent::timerCallback()
{
    // In the background the editor polls at one sixth of the rate.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>(); window != nullptr && ! window->isActiveWindow())
    {
        // Ticks 1 to 5 return here and the 6th goes on, so 30 Hz becomes 5 polls a second.
        if (++pollTicks % 6 != 0)
            return;
    }
    pollTicks = 0;

    bool changed = false;
    if (pollState)
    {
        if (auto polled = pollState())
        {
            auto sanitised = sanitiseInstrumentEditorState (std::move (*polled));
            if (! instrumentEditorStatesEqual (sanitised, state))
            {
                // Assigned directly rather than through applyState, so a change that came from the
                // host is not committed back to it.
                state = std::move (sanitised);
                updateControlsFromState();
                changed = true;
            }
            setEnabled (true);
        }
        else
        {
            setEnabled (false);
        }
    }

    const auto shownBefore = telemetry;
    const auto phaseBefore = animationPhase;

    if (pollTelemetry)
        telemetry = sanitiseInstrumentEditorTelemetry (pollTelemetry());

    // The scope scrolls while it shows a sound; at the floor it stays a still line, so that a
    // silent editor repaints nothing.
    if (juce::jmax (telemetry.peakLeftDb, telemetry.peakRightDb) > -60.0)
    {
        // The phase counts LFO cycles and advances by one tick's share: 3 Hz adds 0.1. Subtracting
        // the floor keeps it from 0 up to 1, so 1.05 becomes 0.05.
        animationPhase += state.synth.lfoRateHz / 30.0;
        animationPhase -= std::floor (animationPhase);
    }

    const bool monitorMoved = animationPhase != phaseBefore || telemetry.peakLeftDb != shownBefore.peakLeftDb
                              || telemetry.peakRightDb != shownBefore.peakRightDb;
    if (monitorMoved)
        repaint (outputMonitorRepaintArea());
    const bool samplerMoved = telemetry.samplerPosition != shownBefore.samplerPosition;
    if (samplerMoved)
        waveformDisplay->repaint();

    // A held key counts as activity even when the levels are still, so the timer does not settle
    // under it.
    pace.settle (changed || monitorMoved || samplerMoved || ! heldNotes.empty());
}

juce::Rectangle<int> InstrumentEditorComponent::outputMonitorRepaintArea() const
{
    return frame.outputMonitor.expanded (3);
}

juce::Rectangle<int> InstrumentEditorComponent::thumbnailInfoStrip() const
{
    return samplerPage.infoStrip;
}

void InstrumentEditorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The thumbnail reports its progress while it loads, so only the waveform and its info strip
    // are redrawn, not the whole editor.
    waveformDisplay->repaint();
    repaint (thumbnailInfoStrip());
}

} // namespace zendrel
