#pragma once

// The content of the device settings window: the framework's audio device selector on the Audio
// tab, one row per physical MIDI input and output on the MIDI tab, and a Close button. The Audio
// tab changes the audio device directly; the MIDI tab edits its own copies of the devices it was
// handed and reports each change through its callbacks, so that the caller applies it to the
// engine.

#include "app/LanguageSwitch.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>
#include <vector>

namespace zendrel
{
// Copies of the engine's physical MIDI devices, as the window shows and edits them.
struct MidiInputDeviceDraft
{
    juce::String identifier; // the engine device's identifier
    juce::String name;
    bool enabled = false;
    bool inAllInputs = false; // one of the inputs gathered by "Toutes les entrées"
};

struct MidiOutputDeviceDraft
{
    juce::String identifier;
    juce::String name;
    bool enabled = false;
};

struct MidiDeviceDraftLists
{
    std::vector<MidiInputDeviceDraft> inputs;
    std::vector<MidiOutputDeviceDraft> outputs;
};

// The height of the MIDI tab's list for so many input and output rows; the headings and the
// "nothing detected" notes are counted in.
int midiDeviceListHeight (size_t inputRows, size_t outputRows) noexcept;

// The framework's buffer-size entry ("512 samples (10.7 ms)") in the interface language, with its
// decimal separator; any other text comes back unchanged.
juce::String localisedBufferSizeText (const juce::String& frameworkText);

// Sets a label's text (without notification), font, text colour and justification.
void styleDeviceSettingsLabel (juce::Label& label, const juce::String& text, float fontHeight, juce::Colour textColour,
                               juce::Justification justification, bool bold = false);

class DeviceSettingsComponent final : public juce::Component,
                                      public InterfaceTextsRefresher
{
public:
    // Each may be empty; an empty one is not called.
    struct Callbacks
    {
        std::function<void (const juce::String& identifier, bool enabled)> onMidiInputEnabledChanged;
        std::function<void (const juce::String& identifier, bool included)> onMidiInputInAllInputsChanged;
        std::function<void (const juce::String& identifier, bool enabled)> onMidiOutputEnabledChanged;
        std::function<void()> onRescanRequested;
        std::function<void()> onCloseRequested;
    };

    // The audio selector's channel limits and options.
    struct AudioChannelConfiguration
    {
        int minAudioInputChannels = 0;
        int maxAudioInputChannels = 256;
        int minAudioOutputChannels = 2;
        int maxAudioOutputChannels = 256;
        bool showChannelsAsStereoPairs = false;
        bool hideAdvancedOptionsWithButton = false;
    };

    DeviceSettingsComponent (juce::AudioDeviceManager& audioDevices, std::vector<MidiInputDeviceDraft> inputs,
                             std::vector<MidiOutputDeviceDraft> outputs, Callbacks callbacks,
                             AudioChannelConfiguration configuration);
    DeviceSettingsComponent (juce::AudioDeviceManager& audioDevices, std::vector<MidiInputDeviceDraft> inputs,
                             std::vector<MidiOutputDeviceDraft> outputs, Callbacks callbacks);
    ~DeviceSettingsComponent() override;

    // Replaces the MIDI rows with these devices.
    void setMidiDevices (std::vector<MidiInputDeviceDraft> inputs, std::vector<MidiOutputDeviceDraft> outputs);

    // While a take is busy nothing on the two tabs may change a device (the audio device is not
    // switched under a recording); the Close button stays usable.
    void setDeviceControlsEnabled (bool enabled);
    bool areDeviceControlsEnabled() const;

    // Every text again in the installed language; the choices shown and the devices stay as they are.
    void refreshInterfaceTexts() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    class AudioPage final : public juce::Component,
                            private juce::ChangeListener,
                            private juce::AsyncUpdater
    {
    public:
        AudioPage (juce::AudioDeviceManager& audioDevices, const AudioChannelConfiguration& configuration);
        ~AudioPage() override;

        // The framework's selector writes its texts once, when it is built: a new one replaces it.
        void refreshInterfaceTexts();

        void paint (juce::Graphics&) override;
        void resized() override;

        std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;
        juce::Label explanation;
        juce::Viewport viewport;

    private:
        juce::AudioDeviceManager& audioDevices;
        const AudioChannelConfiguration configuration;

        void buildSelector();
        void applyInterfaceTexts();
        void localiseSelectorTexts();

        // The selector fills its boxes again whenever the device changes.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { triggerAsyncUpdate(); }
        void handleAsyncUpdate() override { localiseSelectorTexts(); }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPage)
    };

    //==============================================================================
    class MidiPage final : public juce::Component
    {
    public:
        MidiPage (std::vector<MidiInputDeviceDraft> inputs, std::vector<MidiOutputDeviceDraft> outputs, Callbacks callbacks);
        ~MidiPage() override;

        void setDevices (std::vector<MidiInputDeviceDraft> inputs, std::vector<MidiOutputDeviceDraft> outputs);
        void refreshInterfaceTexts();

        void paint (juce::Graphics&) override;
        void resized() override;

        // What a row's toggles report, by the row's index into the drafts.
        void inputEnabledClicked (size_t index, bool state);
        void inputAllInputsClicked (size_t index, bool state);
        void outputEnabledClicked (size_t index, bool state);

        const std::vector<MidiInputDeviceDraft>& getInputs() const noexcept { return inputs; }
        const std::vector<MidiOutputDeviceDraft>& getOutputs() const noexcept { return outputs; }

        // What the input and output rows share: the card, the device's name and identifier, and
        // its "Actif" switch.
        class DeviceRow : public juce::Component
        {
        public:
            DeviceRow (MidiPage& page, size_t index);

            void paint (juce::Graphics&) override;

            MidiPage& page;
            const size_t index;
            juce::Label nameLabel, identifierLabel;
            juce::ToggleButton enabledToggle;

        protected:
            // The texts are given translated; the name and identifier as shown.
            void showDevice (const juce::String& name, const juce::String& identifier, const juce::String& nameTitle,
                             const juce::String& enabledId, const juce::String& enabledTitle, const juce::String& enabledTooltip,
                             bool enabled);
        };

        class InputRow final : public DeviceRow
        {
        public:
            InputRow (MidiPage& page, size_t index);

            void refresh();
            void resized() override;

            juce::ToggleButton allInputsToggle;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputRow)
        };

        class OutputRow final : public DeviceRow
        {
        public:
            OutputRow (MidiPage& page, size_t index);

            void refresh();
            void resized() override;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputRow)
        };

        class Content final : public juce::Component
        {
        public:
            explicit Content (MidiPage& page);

            void rebuild();
            // The headings and notes; the rows set their own texts.
            void applyInterfaceTexts();
            void resized() override;

            MidiPage& page;
            juce::Label inputsHeading, noInputLabel, outputsHeading, noOutputLabel;
            std::vector<std::unique_ptr<InputRow>> inputRows;
            std::vector<std::unique_ptr<OutputRow>> outputRows;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
        };

        std::vector<MidiInputDeviceDraft> inputs;
        std::vector<MidiOutputDeviceDraft> outputs;
        Callbacks callbacks;
        juce::Label explanation;
        juce::TextButton rescanButton;
        juce::Viewport viewport;
        std::unique_ptr<Content> content;

    private:
        void applyInterfaceTexts();
        void layOutContent();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPage)
    };

    //==============================================================================
    AudioPage& getAudioPage() noexcept { return *audioPage; }
    MidiPage& getMidiPage() noexcept { return *midiPage; }
    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

private:
    Callbacks callbacks;
    juce::Label titleLabel, subtitleLabel;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    std::unique_ptr<AudioPage> audioPage;
    std::unique_ptr<MidiPage> midiPage;
    juce::TextButton closeButton;

    void applyInterfaceTexts();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSettingsComponent)
};
} // namespace zendrel
