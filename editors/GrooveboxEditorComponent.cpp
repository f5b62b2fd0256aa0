/*
 * Builds the groovebox controls, turns their changes into edits of a local state and mirrors that
 * state back onto them. Combo, step and slider callbacks copy the state, alter one field and pass
 * the copy to applyState, directly or through sliderValueChanged, which tracks drags. applyState
 * commits and then refreshes the controls, while the updating flag keeps their handlers from
 * taking the refresh for user input. The timer works the other way: a polled state replaces the
 * local one without a commit. The voice rows must exist before the controls are refreshed or laid
 * out, because both steps dereference the row pointers.
 */
#include "editors/GrooveboxEditorComponent.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
namespace
{
const juce::Colour controlBackground (0xff292e37);
const juce::Colour mainText (0xffedf1f5);
const juce::Colour tealAccent (0xff64c7d5);
const juce::Colour runningRed (0xffbd554a);

// JUCE measures rotary angles clockwise from twelve o'clock, so the knob runs from 225 degrees
// (lower left) to 495, which is 135 after a full turn (lower right): a sweep of 270 degrees. The
// end must stay above the start, hence 2.75 pi and not 0.75 pi.
constexpr float knobStartAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float knobEndAngle = juce::MathConstants<float>::pi * 2.75f;

bool isStandaloneMode (const pedagogical::GrooveboxState& s)
{
    return s.syncMode == pedagogical::toInt (pedagogical::GrooveboxSyncMode::standalone);
}

bool followsProject (const pedagogical::GrooveboxState& s)
{
    return s.syncMode == pedagogical::toInt (pedagogical::GrooveboxSyncMode::project);
}

void styleCombo (juce::ComboBox& combo, juce::Colour outline)
{
    combo.setColour (juce::ComboBox::backgroundColourId, controlBackground);
    combo.setColour (juce::ComboBox::textColourId, mainText);
    combo.setColour (juce::ComboBox::outlineColourId, outline);
}
} // namespace

//==============================================================================
void GrooveboxEditorComponent::ResettableComboBox::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    // The first click of the double-click may have opened the list, so it is closed before the
    // selection changes.
    hidePopup();
    // The notification makes onChange run as it does for a choice from the list, so the reset
    // passes through applyState and is committed. Item 1, the default, is project sync in
    // syncCombo and the first sound in a voice row.
    setSelectedId (defaultItemId, juce::sendNotificationAsync);
}

//==============================================================================
GrooveboxEditorComponent::StepButton::StepButton (juce::Colour voiceColour, int voiceIndex, int stepIndex)
    : juce::Button ({}), colour (voiceColour), voice (voiceIndex), step (stepIndex)
{
    setWantsKeyboardFocus (true);
    // The text is built here as well because setLevel returns early for level 0, the initial
    // value, and a silent step would otherwise stay unnamed.
    updateAccessibleText();
}

void GrooveboxEditorComponent::StepButton::setLevel (int newLevel)
{
    // updateControlsFromState calls this for the whole grid after each edit, so an unchanged level
    // must cost neither a text rebuild nor a repaint.
    if (newLevel == level)
        return;
    level = newLevel;
    updateAccessibleText();
    repaint();
}

void GrooveboxEditorComponent::StepButton::setCurrent (bool current)
{
    if (current == isCurrent)
        return;
    isCurrent = current;
    repaint();
}

void GrooveboxEditorComponent::StepButton::updateAccessibleText()
{
    // Steps count from zero in the code and from one in the text: step 0 reads as "pas 1". The
    // level is part of the name, so this has to run again whenever the level changes.
    const auto name = translateInterfaceText (getGrooveboxVoiceLabel (voice)) + ", " + translateInterfaceText ("pas") + " "
                      + juce::String (step + 1) + ", " + translateInterfaceText (juce::String::fromUTF8 ("vélocité")) + " "
                      + translateInterfaceText (getGrooveboxLevelName (level));
    setName (name);
    setTitle (name);
    setTooltip (name + translateInterfaceText (juce::String::fromUTF8 (" — clic ou Espace pour changer de niveau")));
}

//==============================================================================
GrooveboxEditorComponent::GrooveboxEditorComponent (State initialState,
                                                    std::function<void()> beginEditCallback,
                                                    std::function<void (const State&, const State&)> commitEditCallback,
                                                    std::function<std::optional<State>()> getStateCallback,
                                                    std::function<void (bool)> setStandalonePlaybackCallback,
                                                    std::function<int()> getCurrentStepCallback,
                                                    std::function<std::optional<bool>()> isStandalonePlayingCallback,
                                                    std::function<void()> endEditCallback,
                                                    std::function<void (const juce::String&, bool)> requestMidiLearnCallback)
    : state (sanitiseGrooveboxState (std::move (initialState))),
      beginEdit (std::move (beginEditCallback)),
      commitEdit (std::move (commitEditCallback)),
      pollState (std::move (getStateCallback)),
      setStandalonePlayback (std::move (setStandalonePlaybackCallback)),
      pollCurrentStep (std::move (getCurrentStepCallback)),
      pollStandalonePlaying (std::move (isStandalonePlayingCallback)),
      endEdit (std::move (endEditCallback)),
      requestMidiLearn (std::move (requestMidiLearnCallback))
{
    setOpaque (true);
    setName (translateInterfaceText ("Ridivarov 808"));

    // The order matters from here on: updateControlsFromState, refreshCurrentStepHighlight and the
    // resized call caused by setSize all dereference the rows, so the rows are built first.
    buildTransportControls();
    for (int v = 0; v < pedagogical::grooveboxVoiceCount; ++v)
        buildVoiceRow (v);

    // Sees the right-clicks of every control, for the MIDI-learn menu.
    addMouseListener (this, true);

    updateControlsFromState();

    // The step is read before the first paint so that an editor opened during playback shows the
    // right column at once, without waiting for a timer tick.
    if (pollCurrentStep)
        currentStep = juce::jlimit (-1, 7, pollCurrentStep());
    refreshCurrentStepHighlight();

    setSize (grooveboxEditorWidth, grooveboxEditorHeight);

    // With nothing to poll the timer is not started here; applyState and the transport button
    // refresh the controls themselves.
    if (pollState || pollCurrentStep || pollStandalonePlaying)
        startTimerHz (30);
}

GrooveboxEditorComponent::~GrooveboxEditorComponent()
{
    stopTimer();
    removeMouseListener (this);
    // The sliders hold a pointer to knobLook, a member of this editor, so they let go of it before
    // the members are destroyed.
    for (auto& row : rows)
        row->volume.setLookAndFeel (nullptr);
}

void GrooveboxEditorComponent::buildTransportControls()
{
    syncCombo.setComponentID ("groove-sync-mode");
    syncCombo.setName (translateInterfaceText ("Mode de synchronisation de la groovebox"));
    syncCombo.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Synchroniser au projet ou utiliser le tempo autonome — double-clic : projet")));
    syncCombo.addItem (translateInterfaceText ("SYNCHRO PROJET"), 1);
    syncCombo.addItem (translateInterfaceText ("AUTONOME"), 2);
    styleCombo (syncCombo, juce::Colours::white.withAlpha (0.12f));
    syncCombo.onChange = [this] {
        // updating is true while updateControlsFromState writes to the controls; returning here
        // keeps a refresh from becoming a new edit.
        if (updating)
            return;
        auto copy = state;
        // Item ID 2 selects standalone and anything else falls back to project, the reverse of the
        // mapping in updateControlsFromState. The two must change together.
        copy.syncMode = pedagogical::toInt (syncCombo.getSelectedId() == 2 ? pedagogical::GrooveboxSyncMode::standalone
                                                                           : pedagogical::GrooveboxSyncMode::project);
        applyState (copy, true);
    };
    addAndMakeVisible (syncCombo);

    tempoSlider.setComponentID ("groove-standalone-tempo");
    tempoSlider.setName (translateInterfaceText ("Tempo autonome"));
    tempoSlider.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Tempo du transport autonome — double-clic : 120 BPM")));
    tempoSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    tempoSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 24);
    tempoSlider.setTextBoxIsEditable (true);
    tempoSlider.setRange (40.0, 240.0, 1.0);
    tempoSlider.setDoubleClickReturnValue (true, 120.0);
    tempoSlider.textFromValueFunction = [] (double value) { return formatGrooveTempo (value); };
    tempoSlider.valueFromTextFunction = [] (const juce::String& text) { return parseGrooveTempo (text); };
    // The text box already holds text made by the default formatter, so it is redrawn once the
    // custom conversion functions are in place.
    tempoSlider.updateText();
    tempoSlider.setColour (juce::Slider::trackColourId, tealAccent);
    tempoSlider.setColour (juce::Slider::backgroundColourId, controlBackground);
    tempoSlider.setColour (juce::Slider::thumbColourId, mainText);
    tempoSlider.setColour (juce::Slider::textBoxTextColourId, mainText);
    tempoSlider.setColour (juce::Slider::textBoxBackgroundColourId, controlBackground);
    tempoSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    // The two flags are passed by reference, so the tempo slider and each volume knob track their
    // own drag with the same three methods.
    tempoSlider.onDragStart = [this] { sliderDragStarted (tempoDragging, tempoGestureBegun); };
    tempoSlider.onDragEnd = [this] { sliderDragEnded (tempoDragging, tempoGestureBegun); };
    tempoSlider.onValueChange = [this] {
        if (updating)
            return;
        auto copy = state;
        copy.standaloneTempo = tempoSlider.getValue();
        sliderValueChanged (copy, tempoDragging, tempoGestureBegun);
    };
    addAndMakeVisible (tempoSlider);

    transportButton.setComponentID ("groove-standalone-transport");
    transportButton.setName (translateInterfaceText ("Lecture autonome de la groovebox"));
    transportButton.setTooltip (translateInterfaceText ("Demarrer ou arreter la groovebox sans lancer le transport du projet"));
    transportButton.setColour (juce::TextButton::buttonColourId, controlBackground);
    transportButton.setColour (juce::TextButton::buttonOnColourId, runningRed);
    transportButton.setColour (juce::TextButton::textColourOffId, mainText);
    transportButton.setColour (juce::TextButton::textColourOnId, mainText);
    // Starting and stopping is not part of the pattern: it bypasses applyState, opens no gesture
    // and commits nothing. The button flips the local flag and shows it before telling the host;
    // later polls bring the flag into line with what the host reports.
    transportButton.onClick = [this] {
        if (! isStandaloneMode (state))
            return;
        standalonePlaying = ! standalonePlaying;
        updateControlsFromState();
        if (setStandalonePlayback)
            setStandalonePlayback (standalonePlaying);
    };
    addAndMakeVisible (transportButton);
}

void GrooveboxEditorComponent::buildVoiceRow (int voice)
{
    auto row = std::make_unique<VoiceRow>();
    const auto v = juce::String (voice);
    const auto colour = getGrooveboxVoiceColour (voice);
    const auto label = translateInterfaceText (getGrooveboxVoiceLabel (voice));

    auto& variant = row->variant;
    variant.setComponentID ("groove-variant-" + v);
    variant.setName (translateInterfaceText ("Son") + " " + label);
    variant.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Choisir le son · Double-clic : son initial")));
    const auto names = getGrooveboxVariantNames (voice);
    // Item IDs are the variant index plus one, since a combo box reserves ID 0 for "nothing
    // selected". Variant 0 is item 1, and onChange subtracts the one again.
    for (int i = 0; i < names.size(); ++i)
        variant.addItem (translateInterfaceText (names[i]), i + 1);
    styleCombo (variant, colour.withAlpha (0.34f));
    variant.onChange = [this, voice] {
        if (updating)
            return;
        auto copy = state;
        copy.voices[(size_t) voice].variant = rows[(size_t) voice]->variant.getSelectedId() - 1;
        applyState (copy, true);
    };
    addAndMakeVisible (variant);

    for (int j = 0; j < pedagogical::GrooveboxState::stepCount; ++j)
    {
        auto step = std::make_unique<StepButton> (colour, voice, j);
        step->setComponentID ("groove-step-" + v + "-" + juce::String (j));
        step->onClick = [this, voice, j] {
            auto copy = state;
            auto& level = copy.voices[(size_t) voice].steps[(size_t) j];
            // A click moves through the four levels in a circle: 0, 1, 2, 3, then back to 0.
            level = (level + 1) % 4;
            applyState (copy, true);
        };
        addAndMakeVisible (*step);
        row->steps[(size_t) j] = std::move (step);
    }

    auto& volume = row->volume;
    volume.setComponentID ("groove-volume-" + v);
    volume.setName (translateInterfaceText ("Volume") + " " + label);
    volume.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Volume de la voix · Maj : réglage fin · Double-clic : 0 dB")));
    volume.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    volume.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 17);
    volume.setTextBoxIsEditable (true);
    volume.setRange (-60.0, 6.0, 0.1);
    // Puts -12 dB at the middle of the knob's travel, where a linear scale from -60 to 6 would
    // have -27 dB. It is computed from the current range, so it has to follow setRange.
    volume.setSkewFactorFromMidPoint (-12.0);
    volume.setRotaryParameters (knobStartAngle, knobEndAngle, true);
    volume.setMouseDragSensitivity (170);
    // Dragging is normally absolute, with 170 pixels for the full range. The parameters below let
    // Shift swap to velocity mode while it is held, which gives the fine adjustment named in the
    // tooltip.
    volume.setVelocityBasedMode (false);
    volume.setVelocityModeParameters (0.18, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    volume.setDoubleClickReturnValue (true, 0.0);
    volume.textFromValueFunction = [] (double value) { return formatGrooveVolume (value); };
    volume.valueFromTextFunction = [] (const juce::String& text) { return parseGrooveVolume (text); };
    volume.updateText();
    volume.setColour (juce::Slider::rotarySliderFillColourId, colour);
    volume.setColour (juce::Slider::textBoxTextColourId, mainText);
    volume.setColour (juce::Slider::textBoxBackgroundColourId, controlBackground);
    volume.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    volume.setLookAndFeel (&knobLook);
    // The row is moved into rows at the end of this method, which leaves the local pointer empty.
    // The row object itself stays at the same address, so the handlers can keep this raw pointer
    // for as long as the row lives.
    auto* rowPointer = row.get();
    volume.onDragStart = [this, rowPointer] { sliderDragStarted (rowPointer->dragging, rowPointer->gestureBegun); };
    volume.onDragEnd = [this, rowPointer] { sliderDragEnded (rowPointer->dragging, rowPointer->gestureBegun); };
    volume.onValueChange = [this, rowPointer, voice] {
        if (updating)
            return;
        auto copy = state;
        copy.voices[(size_t) voice].volumeDb = rowPointer->volume.getValue();
        sliderValueChanged (copy, rowPointer->dragging, rowPointer->gestureBegun);
    };
    addAndMakeVisible (volume);

    rows[(size_t) voice] = std::move (row);
}

//==============================================================================
void GrooveboxEditorComponent::sliderDragStarted (bool& dragging, bool& gestureBegun)
{
    dragging = true;
    // The gesture is not opened yet; sliderValueChanged opens it when a value really changes.
    gestureBegun = false;
}

void GrooveboxEditorComponent::sliderDragEnded (bool& dragging, bool& gestureBegun)
{
    // The flag is copied and both flags are cleared before the callback, so the drag is already
    // over for any code that endEdit runs. A drag that committed nothing ends without calling
    // endEdit.
    const bool began = gestureBegun;
    dragging = false;
    gestureBegun = false;
    if (began && endEdit)
        endEdit();
}

// A drag begins its gesture at its first change, so a press that changes nothing leaves the
// host no gesture to close; every other change is a gesture of its own.
void GrooveboxEditorComponent::sliderValueChanged (State candidate, bool dragging, bool& gestureBegun)
{
    if (! dragging)
    {
        applyState (std::move (candidate), true);
        return;
    }

    // Three different values in one drag give one beginEdit and three commits. If applyState finds
    // no difference it returns false and the flag stays clear, so the next value tries again to
    // open the gesture.
    if (applyState (std::move (candidate), ! gestureBegun))
        gestureBegun = true;
}

bool GrooveboxEditorComponent::applyState (State newState, bool beginGesture)
{
    // Values are sanitised before the comparison, so a candidate that differs only until it is
    // corrected counts as no change and creates no gesture or commit.
    newState = sanitiseGrooveboxState (std::move (newState));
    if (grooveboxStatesEqual (newState, state))
        return false;

    // The old state is kept for the commit, and beginEdit runs while the editor still holds it.
    const auto before = state;
    if (beginGesture && beginEdit)
        beginEdit();

    state = std::move (newState);
    // This comes before the refresh because it may clear standalonePlaying, which the transport
    // button displays. The commit comes last, when state, flag and controls agree.
    stopStandaloneIfFollowingProject();
    updateControlsFromState();

    if (commitEdit)
        commitEdit (before, state);
    return true;
}

void GrooveboxEditorComponent::stopStandaloneIfFollowingProject()
{
    // The transport button is disabled in project mode, so a standalone run left going could not
    // be stopped from it. The flag is cleared before the host is told.
    if (followsProject (state) && standalonePlaying)
    {
        standalonePlaying = false;
        if (setStandalonePlayback)
            setStandalonePlayback (false);
    }
}

void GrooveboxEditorComponent::setStandalonePlaying (bool running)
{
    // Only the display changes here; the host is the source of the value and is not called back.
    // In project mode a running transport is shown as stopped.
    const bool shown = running && isStandaloneMode (state);
    if (shown == standalonePlaying)
        return;
    standalonePlaying = shown;
    updateControlsFromState();
}

void GrooveboxEditorComponent::updateControlsFromState()
{
    // The guard sets updating for the length of this method and restores the former value on exit.
    // It backs up dontSendNotification, so a handler that runs anyway returns without editing.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    const bool standalone = isStandaloneMode (state);

    syncCombo.setSelectedId (standalone ? 2 : 1, juce::dontSendNotification);
    tempoSlider.setValue (state.standaloneTempo, juce::dontSendNotification);
    tempoSlider.setEnabled (standalone);
    transportButton.setEnabled (standalone);

    const bool running = standalone && standalonePlaying;
    transportButton.setToggleState (running, juce::dontSendNotification);
    transportButton.setButtonText (! standalone ? translateInterfaceText ("TRANSPORT PROJET")
                                                : running ? translateInterfaceText ("STOP")
                                                          : translateInterfaceText ("PLAY"));

    for (size_t v = 0; v < rows.size(); ++v)
    {
        auto& row = *rows[v];
        const auto& voice = state.voices[v];
        row.variant.setSelectedId (voice.variant + 1, juce::dontSendNotification);
        row.volume.setValue (voice.volumeDb, juce::dontSendNotification);
        for (size_t j = 0; j < row.steps.size(); ++j)
        {
            row.steps[j]->setLevel (voice.steps[j]);
            // With currentStep at -1 no index matches and no column is highlighted.
            row.steps[j]->setCurrent ((int) j == currentStep);
        }
    }

    repaint();
}

void GrooveboxEditorComponent::refreshCurrentStepHighlight()
{
    // Lighter than a full refresh: setCurrent repaints only buttons whose flag flips, so a move
    // from step 3 to step 4 repaints two buttons per voice.
    for (auto& row : rows)
        for (size_t j = 0; j < row->steps.size(); ++j)
            row->steps[j]->setCurrent ((int) j == currentStep);
}

void GrooveboxEditorComponent::timerCallback()
{
    // In the background the editor follows at one sixth of the rate.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>(); window != nullptr && ! window->isActiveWindow())
    {
        // Ticks one to five return here and the sixth goes on, which gives about five polls a
        // second instead of thirty. An editor outside a DocumentWindow keeps the full rate.
        if (++backgroundTicks < 6)
            return;
    }
    backgroundTicks = 0;

    bool changed = false;
    if (pollState)
    {
        // An empty optional means there is nothing to take over, and the local state stays as it
        // is. The state is polled first because the playing check below depends on its sync mode.
        if (auto polled = pollState())
        {
            auto sanitised = sanitiseGrooveboxState (std::move (*polled));
            if (! grooveboxStatesEqual (sanitised, state))
            {
                state = std::move (sanitised);   // from the project: no commit
                stopStandaloneIfFollowingProject();
                updateControlsFromState();
                changed = true;
            }
        }
    }

    if (pollStandalonePlaying)
    {
        if (auto playing = pollStandalonePlaying(); playing.has_value() && *playing != standalonePlaying)
        {
            const bool shown = *playing && isStandaloneMode (state);
            // The second comparison matters in project mode: if the host reports true while the
            // flag is false, shown is false too, and without this test the controls would be
            // refreshed on each tick.
            if (shown != standalonePlaying)
            {
                standalonePlaying = shown;
                updateControlsFromState();
                changed = true;
            }
        }
    }

    if (pollCurrentStep)
    {
        // Clamped to the eight columns, with -1 for no step.
        const int step = juce::jlimit (-1, 7, pollCurrentStep());
        if (step != currentStep)
        {
            currentStep = step;
            refreshCurrentStepHighlight();
            changed = true;
        }
    }

    // A moving step counts as a change, so playback that follows the project keeps the timer busy
    // even though standalonePlaying is false.
    pace.settle (changed || standalonePlaying);
}

void GrooveboxEditorComponent::resized()
{
    // The result is kept in a member because getLayout hands it out as well; it is in the editor's
    // own coordinates, as setBounds on the children requires.
    layout = computeGrooveboxLayout (getLocalBounds());

    syncCombo.setBounds (layout.syncCombo);
    tempoSlider.setBounds (layout.tempoSlider);
    transportButton.setBounds (layout.transportButton);

    for (size_t v = 0; v < rows.size(); ++v)
    {
        auto& row = *rows[v];
        const auto& r = layout.rows[v];
        row.variant.setBounds (r.variant);
        for (size_t j = 0; j < row.steps.size(); ++j)
            row.steps[j]->setBounds (r.steps[j]);
        row.volume.setBounds (r.volume);
    }
}

} // namespace zendrel
