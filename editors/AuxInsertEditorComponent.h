#pragma once

#include "editors/AuxEditorParameters.h"
#include "editors/HeldKnobSlider.h"
#include "views/KnobSkin.h"
#include "views/TimerPace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zendrel
{

// The editor of the effect on an auxiliary return (a delay, a reverb or a chorus, always 100 %
// wet): the controls of that one effect, a teaching diagram that follows them, presets and a
// bypass switch.
//
// Every edit goes through setParameters: beginEdit before the first change of a gesture (a
// knob drag is one gesture from its first change of value; every click, choice, preset, typed
// value, double-click or wheel step is a gesture of its own), then commitEdit with the state
// last reported and the new one. Twenty times a second (about three in a background window)
// the editor reads the host's state and adopts it without reporting anything back; once the
// state stays still it stops reading until its timer is woken (TimerPace).
class AuxInsertEditorComponent : public juce::Component,
                                 private juce::Timer
{
public:
    using BeginEdit = std::function<void()>;
    using CommitEdit = std::function<void (const AuxEditorParameters& before, const AuxEditorParameters& after)>;
    using GetParameters = std::function<std::optional<AuxEditorParameters>()>;
    using Getter = std::function<double (const AuxEditorParameters&)>;
    using Setter = std::function<void (AuxEditorParameters&, double)>;
    using Preset = std::function<void (AuxEditorParameters&)>;

    struct KnobSlot
    {
        juce::String controlId;
        juce::String label;          // translated
        juce::Colour colour;
        HeldKnobSlider slider;
        juce::Rectangle<int> cellBounds;
        Getter getter;
        Setter setter;
        bool gestureOpen = false;
    };

    class KnobLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        KnobLookAndFeel();

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                               float endAngle, juce::Slider&) override;

    private:
        KnobSkin skin;
    };

    // Every callback may be empty; without getParameters the editor never polls.
    AuxInsertEditorComponent (AuxEditorParameters parameters, BeginEdit beginEdit, CommitEdit commitEdit,
                              GetParameters getParameters);
    ~AuxInsertEditorComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The single entry of every edit.
    void setParameters (AuxEditorParameters next, bool beginGesture);

    // Read-only views for the window and for tests.
    const AuxEditorParameters& getShownParameters() const noexcept { return parameters; }
    const AuxEditorParameters& getCommittedParameters() const noexcept { return committedParameters; }
    KnobSlot* findKnob (const juce::String& controlId) noexcept;
    const std::vector<std::unique_ptr<KnobSlot>>& getKnobs() const noexcept { return knobs; }
    const std::vector<std::unique_ptr<juce::TextButton>>& getPresetButtons() const noexcept { return presetButtons; }
    juce::TextButton& getBypassButton() noexcept { return bypassButton; }
    juce::ComboBox& getDelayModeBox() noexcept { return delayModeBox; }
    juce::ComboBox& getDelayDivisionBox() noexcept { return delayDivisionBox; }
    juce::ToggleButton& getPingPongToggle() noexcept { return pingPongToggle; }
    juce::ComboBox& getReverbFamilyBox() noexcept { return reverbFamilyBox; }
    juce::Rectangle<int> getDiagramArea() const noexcept { return diagramArea; }
    juce::Rectangle<int> getControlsArea() const noexcept { return controlsArea; }
    bool isPolling() const noexcept { return isTimerRunning(); }

    // One tick of the poll as the timer runs it (tests call it directly).
    void timerCallback() override;

private:
    AuxEditorParameters parameters;
    AuxEditorParameters committedParameters;
    BeginEdit beginEdit;
    CommitEdit commitEdit;
    GetParameters getParameters;
    int pollTicks = 0;
    // Nothing here moves by itself: the timer stops once the parameters stay still, until
    // something wakes it (a key, a click, a MIDI message, a change of the project).
    TimerPace pace { *this, 1000 / 20, 0 };

    KnobLookAndFeel knobLookAndFeel;
    std::vector<std::unique_ptr<KnobSlot>> knobs;
    juce::TextButton bypassButton;
    juce::ComboBox delayModeBox;
    juce::ComboBox delayDivisionBox;
    juce::ToggleButton pingPongToggle;
    juce::ComboBox reverbFamilyBox;
    std::vector<std::unique_ptr<juce::TextButton>> presetButtons;
    std::vector<Preset> presetFunctions;

    juce::Rectangle<int> diagramArea, controlsArea;

    KnobSlot& addKnob (const juce::String& controlId, const juce::String& label, const juce::String& description,
                       juce::Colour colour, Getter getter, Setter setter, double minimum, double maximum, double step,
                       double defaultValue, std::function<juce::String (double)> valueText, double skewMidPoint);
    void configureDelay();
    void configureReverb();
    void configureChorus();
    void configurePresetButton (juce::TextButton&, const juce::String& componentId, Preset preset);
    void addPreset (const juce::String& prefix, const juce::String& name, Preset preset);
    void configureAccessibleControl (juce::Component&, const juce::String& componentId, const juce::String& name,
                                     const juce::String& tooltip);
    void configureComboBox (juce::ComboBox&, const juce::String& componentId, const juce::String& name,
                            const juce::String& tooltip, std::function<void (AuxEditorParameters&, int selectedId)> write);
    void knobValueChanged (KnobSlot&);
    void updateControlsFromParameters();
    void placeKnob (const juce::String& controlId, juce::Rectangle<int> cell);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuxInsertEditorComponent)
};

// The value texts of the knobs (decimal comma in French).
juce::String formatMillisecondsValue (double value);   // 250 ms, 8,0 ms
juce::String formatPercentValue (double value);        // 35 %
// A typed value: commas read as points, everything but digits, points and signs dropped.
double parseKnobText (const juce::String& text);

// "DELAY", "RÉVERBÉRATION", "CHORUS" (translated); empty for any other effect.
juce::String auxEffectTitle (int effect);
// The translated name of a note division; an unknown one is the eighth.
juce::String delayDivisionName (int division);

} // namespace zendrel
