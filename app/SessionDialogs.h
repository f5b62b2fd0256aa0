#pragma once

// The small forms that collect a project's session settings: the sample rate, the recording bit
// depth and the global tempo. They only hand the values to their callback; the main component
// applies them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zendrel
{
// The rate a sample-rate combo item stands for: 2 is 48 kHz, 3 is 96 kHz, anything else 44.1 kHz.
double sampleRateForComboItem (int itemId) noexcept;

// Closes the dialog window that holds the component (it owns its content and deletes itself).
void closeEnclosingDialog (juce::Component& component);

// The item of the sample-rate combo that shows a project's rate: 96 kHz from 95,999 Hz, 48 kHz
// from 47,999 Hz, 44.1 kHz below.
int comboItemForSampleRate (double sampleRate) noexcept;

// The settings of the open project. "Appliquer" hands the values to the callback and closes the
// form only when the callback accepts them, so a refused value can be corrected.
class SessionSettingsComponent final : public juce::Component
{
public:
    using ApplyCallback = std::function<bool (double sampleRate, double tempo, int bitDepth)>;

    SessionSettingsComponent (double sampleRate, double tempo, int bitDepth, ApplyCallback onApply);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The controls show whole BPM and three rates only: until a control is changed, the project's
    // own value is handed back, so that applying another setting never rounds the tempo (moving
    // every clip) nor resamples a project at a rate the list does not offer.
    double getTempoToApply() const;
    double getSampleRateToApply() const;

    juce::ComboBox sampleRateBox, bitDepthBox;
    juce::Slider tempoSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::TextButton applyButton, cancelButton;

private:
    ApplyCallback onApply;
    double storedTempo = 120.0;
    double shownTempo = 120.0;
    bool tempoTouched = false;
    double storedSampleRate = 44100.0;
    int shownSampleRateItem = 1;
    bool sampleRateTouched = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionSettingsComponent)
};

// The settings of a new project, starting from 44.1 kHz, 24 bits and 120 BPM.
class NewProjectComponent final : public juce::Component
{
public:
    using CreateCallback = std::function<void (double sampleRate, int bitDepth, double tempo)>;

    explicit NewProjectComponent (CreateCallback onCreate);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox sampleRateBox, bitDepthBox;
    juce::Slider tempoSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::TextButton createButton, cancelButton;

private:
    CreateCallback onCreate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProjectComponent)
};
} // namespace zendrel
