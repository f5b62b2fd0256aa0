#pragma once

#include "editors/GrooveboxEditorModel.h"
#include "views/KnobSkin.h"
#include "views/TimerPace.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace zendrel
{

// The drum step sequencer of one groovebox track: six voices of eight steps at four levels, a
// sound and a volume per voice, and the transport mode (follow the project, or run alone at its
// own tempo). The editor works on its own copy of the pattern: every change is held to range,
// compared with the copy and, when it differs, handed to the host as a commit of the states
// before and after. Thirty times a second it asks the host for the pattern, the standalone flag
// and the step being played, so undo, MIDI learn and playback show at once; once nothing plays
// or changes it stops asking until its timer is woken (TimerPace).
//
// Gestures: a click, a pad hit, a combo choice or a controller change is one gesture (beginEdit,
// then one commit). A drag on a volume knob or on the tempo slider is one gesture too: beginEdit
// at its first change, one commit per value step, endEdit when it ends.
class GrooveboxEditorComponent : public juce::Component,
                                 public juce::Timer
{
public:
    using State = pedagogical::GrooveboxState;

    // Every callback may be empty and is then skipped. Without getState, getCurrentStep and
    // isStandalonePlaying the editor shows only its own changes.
    GrooveboxEditorComponent (State initialState,
                              std::function<void()> beginEdit,
                              std::function<void (const State& before, const State& after)> commitEdit,
                              std::function<std::optional<State>()> getState,
                              std::function<void (bool play)> setStandalonePlayback,
                              std::function<int()> getCurrentStep,
                              std::function<std::optional<bool>()> isStandalonePlaying,
                              std::function<void()> endEdit,
                              std::function<void (const juce::String& controlId, bool remove)> requestMidiLearn);

    ~GrooveboxEditorComponent() override;

    // The host tells whether the standalone transport already runs (a reopened editor).
    void setStandalonePlaying (bool running);

    // The one road of every change. Returns whether the state changed (and was committed).
    bool applyState (State newState, bool beginGesture);
    void updateControlsFromState();

    // Controller input (on the message thread). Both answer whether the message was used.
    // modifierHeld: the controller's modifier button is held, so the pads and voice buttons stay out of it.
    bool handleControllerMidi (const juce::MidiMessage& message, bool modifierHeld);
    // pickup: the control is a controller knob mapped by default, which catches the on-screen
    // volume before moving it; a learned assignment sets the value at once.
    bool applyMidiLearnedControl (const juce::String& controlId, const juce::MidiMessage& message, bool pickup);
    GrooveboxPadState getControllerPadState() const;

    const State& getState() const noexcept { return state; }
    bool isStandalonePlayingShown() const noexcept { return standalonePlaying; }
    int getCurrentStepShown() const noexcept { return currentStep; }
    int getSelectedVoice() const noexcept { return selectedVoice; }
    const GrooveboxLayout& getLayout() const noexcept { return layout; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback() override;

    // A combo box that returns to its default item on double-click, as a user choice would.
    class ResettableComboBox : public juce::ComboBox
    {
    public:
        int defaultItemId = 1;
        void mouseDoubleClick (const juce::MouseEvent&) override;
    };

    class StepButton : public juce::Button
    {
    public:
        StepButton (juce::Colour voiceColour, int voiceIndex, int stepIndex);

        void setLevel (int newLevel);
        int getLevel() const noexcept { return level; }
        void setCurrent (bool current);
        bool isCurrentStep() const noexcept { return isCurrent; }
        void updateAccessibleText();

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        juce::Colour colour;
        int voice = 0, step = 0, level = 0;
        bool isCurrent = false;
    };

    class KnobLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        KnobLookAndFeel();
        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                               float startAngle, float endAngle, juce::Slider& slider) override;

    private:
        KnobSkin skin;
    };

    struct VoiceRow
    {
        ResettableComboBox variant;
        std::array<std::unique_ptr<StepButton>, pedagogical::GrooveboxState::stepCount> steps;
        juce::Slider volume;
        bool dragging = false;
        bool gestureBegun = false;
    };

    // Finds a control of the editor by its component ID ("groove-…"), or null.
    juce::Component* findControl (const juce::String& controlId);

private:
    void buildTransportControls();
    void buildVoiceRow (int voice);
    void refreshCurrentStepHighlight();
    void stopStandaloneIfFollowingProject();
    void showMidiLearnMenu (const juce::String& controlId);

    void sliderDragStarted (bool& dragging, bool& gestureBegun);
    void sliderDragEnded (bool& dragging, bool& gestureBegun);
    void sliderValueChanged (State candidate, bool dragging, bool& gestureBegun);

    State state;
    std::function<void()> beginEdit;
    std::function<void (const State&, const State&)> commitEdit;
    std::function<std::optional<State>()> pollState;
    std::function<void (bool)> setStandalonePlayback;
    std::function<int()> pollCurrentStep;
    std::function<std::optional<bool>()> pollStandalonePlaying;
    std::function<void()> endEdit;
    std::function<void (const juce::String&, bool)> requestMidiLearn;

    bool updating = false;
    bool standalonePlaying = false;
    bool tempoDragging = false;
    bool tempoGestureBegun = false;
    int currentStep = -1;
    int selectedVoice = 0;
    std::array<GrooveboxKnobPickup, pedagogical::grooveboxVoiceCount> pickups;
    int backgroundTicks = 0;
    // The timer runs while the pattern plays; at rest it stops until something wakes it (a key,
    // a click, the transport, a change of the project).
    TimerPace pace { *this, 1000 / 30, 0 };
    GrooveboxLayout layout;

    KnobLookAndFeel knobLook;
    ResettableComboBox syncCombo;
    juce::Slider tempoSlider;
    juce::TextButton transportButton;
    std::array<std::unique_ptr<VoiceRow>, pedagogical::grooveboxVoiceCount> rows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GrooveboxEditorComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveboxEditorComponent)
};

} // namespace zendrel
