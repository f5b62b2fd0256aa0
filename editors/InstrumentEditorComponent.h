#pragma once

#include "editors/InstrumentEditorLayout.h"
#include "editors/InstrumentEditorState.h"
#include "views/KnobSkin.h"
#include "views/TimerPace.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zendrel
{

// The editor of an instrument track that plays the synthesiser or the sampler. It holds one
// state and shows the page of its kind: the synthesiser as four cards that follow the signal
// (oscillator, filter, envelope, LFO) with a live diagram each, or the sampler with its sample,
// its waveform and region handles and its playback controls. An audition keyboard plays the
// sound through the host, and every control can be learned from a MIDI controller.
//
// The editor never touches the project: every accepted change leaves through commitEdit (the
// state just before it, the new state), preceded by beginEdit at the first change of a gesture
// (a knob drag or a region drag is one gesture; a click, a choice, a typed value, a reset or a
// controller message is a gesture of its own). Thirty times a second it asks the host for the
// state, so undo and edits made elsewhere appear, and for the levels its meters show; once all
// is still and silent it stops asking until its timer is woken (TimerPace). While the
// host has no state for it (the track has gone or changed kind) it is disabled.
class InstrumentEditorComponent : public juce::Component,
                                  public juce::Timer,
                                  private juce::ChangeListener,
                                  private juce::MidiKeyboardState::Listener
{
public:
    // Every callback may be empty and is then skipped.
    InstrumentEditorComponent (InstrumentEditorState initialState,
                               std::function<void()> beginEdit,
                               std::function<void (const InstrumentEditorState& before, const InstrumentEditorState& after)> commitEdit,
                               std::function<std::optional<InstrumentEditorState>()> getState,
                               std::function<void()> chooseSample,
                               std::function<void (int noteNumber, bool on)> auditionNote,
                               std::function<InstrumentEditorTelemetry()> getTelemetry,
                               std::function<void (const juce::String& controlId, bool remove)> requestMidiLearn);

    ~InstrumentEditorComponent() override;

    // The one road of every change. Returns whether the state changed (and was committed).
    bool applyState (InstrumentEditorState newState, bool beginGesture);
    void updateControlsFromState();

    // Controller input from the host's MIDI dispatch, on the message thread. Both answer whether
    // the message was used. The fixed mapping drives the shown page's knobs and selectors; a
    // learned control takes the message whatever page it is on.
    bool handleControllerMidi (const juce::MidiMessage& message);
    bool applyMidiLearnedControl (const juce::String& controlId, const juce::MidiMessage& message);

    const InstrumentEditorState& getState() const noexcept { return state; }
    const InstrumentEditorTelemetry& getTelemetryShown() const noexcept { return telemetry; }
    int getLastAuditionNote() const noexcept { return lastAuditionNote; }
    const std::vector<int>& getHeldNotes() const noexcept { return heldNotes; }
    bool isSamplerPage() const noexcept { return state.isSampler == 1; }
    double getAnimationPhase() const noexcept { return animationPhase; }
    const juce::AudioThumbnail& getThumbnail() const noexcept { return thumbnail; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept { return keyboard; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    const InstrumentFrameLayout& getFrameLayout() const noexcept { return frame; }
    const SynthPageLayout& getSynthLayout() const noexcept { return synthPage; }
    const SamplerPageLayout& getSamplerLayout() const noexcept { return samplerPage; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback() override;

    class KnobLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        KnobLookAndFeel();
        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                               float startAngle, float endAngle, juce::Slider& slider) override;

    private:
        KnobSkin skin;
    };

    struct KnobSlot
    {
        juce::String controlId;
        juce::String label;
        juce::Colour colour;
        juce::Slider slider;
        juce::Rectangle<int> labelBounds;
        std::function<double (const InstrumentEditorState&)> getter;
        std::function<void (InstrumentEditorState&, double)> setter;
        bool synthPage = true;
        bool dragging = false;      // between the slider's drag start and end
        bool gestureOpen = false;   // the current drag has begun its gesture
    };

    // The sample's waveform with the START and END handles of the played region.
    class WaveformDisplay : public juce::Component,
                            public juce::SettableTooltipClient
    {
    public:
        explicit WaveformDisplay (InstrumentEditorComponent& owner);
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;

    private:
        void setRegionFrom (float x);

        InstrumentEditorComponent& editor;
        bool draggingStart = true;
        bool gestureOpen = false;
    };

    // The first knob with that control ID, or null.
    KnobSlot* findKnob (const juce::String& controlId);

    // The MIDI-learn menu's choice for a control: 1 learns, 2 removes the assignment.
    void midiLearnMenuFinished (const juce::String& controlId, int result);

private:
    void configureSynthesizer();
    void configureSampler();
    void configureKeyboard();
    KnobSlot& addKnob (const juce::String& controlId, const juce::String& label, const juce::String& description,
                       juce::Colour colour, bool synthPage, std::function<double (const InstrumentEditorState&)> getter,
                       std::function<void (InstrumentEditorState&, double)> setter, double minimum, double maximum,
                       double interval, double defaultValue, std::function<juce::String (double)> valueText,
                       double skewMidPoint, std::function<double (const juce::String&)> textValue);
    void knobValueChanged (KnobSlot& slot);

    void paintSynthPage (juce::Graphics& g);
    void paintSamplerPage (juce::Graphics& g);
    void paintOutputMonitor (juce::Graphics& g);
    void paintCaptions (juce::Graphics& g);

    juce::Rectangle<int> outputMonitorRepaintArea() const;
    juce::Rectangle<int> thumbnailInfoStrip() const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    InstrumentEditorState state;
    std::function<void()> beginEdit;
    std::function<void (const InstrumentEditorState&, const InstrumentEditorState&)> commitEdit;
    std::function<std::optional<InstrumentEditorState>()> pollState;
    std::function<void()> chooseSample;
    std::function<void (int, bool)> auditionNote;
    std::function<InstrumentEditorTelemetry()> pollTelemetry;
    std::function<void (const juce::String&, bool)> requestMidiLearn;

    int pollTicks = 0;

    std::unique_ptr<KnobLookAndFeel> knobLook;
    std::vector<std::unique_ptr<KnobSlot>> knobs;
    juce::ComboBox waveformCombo, octaveCombo, lfoTargetCombo, samplerModeCombo;
    juce::ToggleButton reverseToggle;
    juce::Label sampleLabel;
    juce::TextButton changeSampleButton;

    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 8 };
    juce::AudioThumbnail thumbnail { 256, formatManager, thumbnailCache };
    juce::File thumbnailFile;
    std::unique_ptr<WaveformDisplay> waveformDisplay;

    // The keys end before the component does (its width holds 8.2 white keys): what lies beyond the
    // last C shows the editor's background, not a sliver of another key.
    class AuditionKeyboard final : public juce::MidiKeyboardComponent
    {
    public:
        using juce::MidiKeyboardComponent::MidiKeyboardComponent;
        void paint (juce::Graphics&) override;
    };

    juce::MidiKeyboardState keyboardState;
    AuditionKeyboard keyboard { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };

    InstrumentFrameLayout frame;
    SynthPageLayout synthPage;
    SamplerPageLayout samplerPage;

    InstrumentEditorTelemetry telemetry;
    int lastAuditionNote = 60;
    std::vector<int> heldNotes;
    double animationPhase = 0.0;
    bool updatingControls = false;

    // The timer runs while the output monitor moves; silent, it stops until something wakes it
    // (a key, a click, a note, a change of the project).
    TimerPace pace { *this, 1000 / 30, 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (InstrumentEditorComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentEditorComponent)
};

} // namespace zendrel
