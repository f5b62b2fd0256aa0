#pragma once

#include "editors/HeldKnobSlider.h"
#include "editors/InsertEditorMeters.h"
#include "model/StandardInsertParameters.h"
#include "views/KnobSkin.h"
#include "views/TimerPace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zendrel
{

// The editor of one of a strip's two standard inserts: the equaliser (input level, high-pass,
// four bands, low-pass, output level) or the compressor (input level, threshold, ratio,
// attack, release, output level), with level meters, a gain-reduction meter for the
// compressor and drawings of what the settings do.
//
// Every change is reported at once: beginEdit before the first change of a gesture (a knob
// drag is one gesture from its first change of value; every click, typed value, double-click
// or wheel step is a gesture of its own), then commitEdit with the values last reported and
// the new ones. Thirty times a second (five in a background window) the editor reads the
// host's parameters and meters and adopts them without reporting anything back; once its
// meters and parameters stay still it stops reading until its timer is woken (TimerPace).
class InsertEditorComponent : public juce::Component,
                              private juce::Timer
{
public:
    using Parameters = pedagogical::StandardInsertParameters;
    using BeginEdit = std::function<void()>;
    using CommitEdit = std::function<void (const Parameters& before, const Parameters& after)>;
    using SetInsertsEnabled = std::function<void (bool before, bool after)>;
    using GetTelemetry = std::function<InsertEditorTelemetry()>;
    using GetParameters = std::function<std::optional<Parameters>()>;

    enum class ControlId : int
    {
        eqInputGain = 0,
        eqHighPassFrequency,
        eqLowGain,
        eqLowFrequency,
        eqMidGain,
        eqMidFrequency,
        eqMidQ,
        eqHighMidGain,
        eqHighMidFrequency,
        eqHighMidQ,
        eqHighGain,
        eqHighFrequency,
        eqLowPassFrequency,
        eqOutputGain,
        compressorInputGain,
        compressorThreshold,
        compressorRatio,
        compressorAttack,
        compressorRelease,
        compressorOutputGain
    };

    struct KnobSlot
    {
        ControlId controlId = ControlId::eqInputGain;
        juce::String label;
        juce::Colour colour;
        HeldKnobSlider slider;
        juce::Rectangle<int> cellBounds;
        double Parameters::* field = nullptr;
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

    // A sample rate that is not finite or below 1000 Hz is taken as 44100 Hz. Every callback
    // may be empty.
    InsertEditorComponent (bool isEqualiser, Parameters parameters, bool effectEnabled, BeginEdit beginEdit,
                           CommitEdit commitEdit, SetInsertsEnabled setInsertsEnabled, GetTelemetry getTelemetry,
                           GetParameters getParameters, double sampleRate);
    ~InsertEditorComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Read-only views for the window and for tests.
    bool isEqualiserEditor() const noexcept { return isEqualiser; }
    double getSampleRate() const noexcept { return sampleRate; }
    const Parameters& getShownParameters() const noexcept { return parameters; }
    const Parameters& getCommittedParameters() const noexcept { return committedParameters; }
    bool isEffectEnabled() const noexcept { return effectEnabled; }
    const InsertMeterState& getMeterState() const noexcept { return meters; }
    KnobSlot* findKnob (ControlId) noexcept;
    const std::vector<std::unique_ptr<KnobSlot>>& getKnobs() const noexcept { return knobs; }
    juce::TextButton& getEffectEnabledButton() noexcept { return effectEnabledButton; }
    juce::TextButton& getHighPassButton() noexcept { return highPassButton; }
    juce::TextButton& getLowPassButton() noexcept { return lowPassButton; }
    juce::Rectangle<int> getEqualiserResponseArea() const noexcept { return equaliserResponseArea; }
    juce::Rectangle<int> getCompressorCurveArea() const noexcept { return compressorCurveArea; }
    juce::Rectangle<int> getEnvelopeArea() const noexcept { return envelopeArea; }
    juce::Rectangle<int> getInputMeterArea() const noexcept { return inputMeterArea; }
    juce::Rectangle<int> getOutputMeterArea() const noexcept { return outputMeterArea; }
    juce::Rectangle<int> getGainReductionMeterArea() const noexcept { return gainReductionMeterArea; }

    // One tick of the poll as the timer runs it (tests call it directly).
    void timerCallback() override;

private:
    bool isEqualiser;
    double sampleRate;
    Parameters parameters;
    Parameters committedParameters;
    BeginEdit beginEdit;
    CommitEdit commitEdit;
    SetInsertsEnabled setInsertsEnabled;
    GetTelemetry getTelemetry;
    GetParameters getParameters;
    int pollTicks = 0;

    KnobLookAndFeel knobLookAndFeel;
    std::vector<std::unique_ptr<KnobSlot>> knobs;
    juce::TextButton effectEnabledButton;
    juce::TextButton highPassButton { "HP" };
    juce::TextButton lowPassButton { "LP" };

    InsertMeterState meters;
    // The timer runs while a meter moves; at rest it stops until something wakes it (a key, a
    // click, the transport, a note, a change of the project).
    TimerPace pace { *this, 1000 / 30, 0 };
    bool effectEnabled;

    juce::Rectangle<int> inputMeterArea, outputMeterArea, gainReductionMeterArea;
    juce::Rectangle<int> equaliserResponseArea, compressorCurveArea, envelopeArea;

    KnobSlot& addKnob (ControlId, const juce::String& label, juce::Colour, double Parameters::* field, double minimum,
                       double maximum, double step, double doubleClickValue, std::function<juce::String (double)> valueText,
                       std::function<double (const juce::String&)> parser, double skewMidPoint);
    void configureEqualiser();
    void configureCompressor();
    void configureEffectEnabledControl();
    void configureCutFilterSwitch (juce::TextButton&, const juce::String& tooltip, bool Parameters::* flag);
    void knobValueChanged (KnobSlot&);
    void updateEffectEnabledButton();
    void commitParameters();
    void updateCutFilterControls (bool repaintEditor);
    void pollParameters();
    void placeKnob (ControlId, juce::Rectangle<int> cell);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InsertEditorComponent)
};

// A commit as the host writes it: the strip's current parameters with the fields this kind of
// editor owns taken from after wherever before and after differ (real numbers by more than
// 1e-9). The other editor's fields and the unchanged ones keep their current values, so a
// change made meanwhile in the strip's other editor survives.
pedagogical::StandardInsertParameters mergeInsertEdit (const pedagogical::StandardInsertParameters& current,
                                                       const pedagogical::StandardInsertParameters& before,
                                                       const pedagogical::StandardInsertParameters& after,
                                                       bool isEqualiser);

} // namespace zendrel
