#pragma once

// A stand-in for the main window behind a groovebox editor: the pattern it holds is the
// "project", every callback is logged as text, a commit writes the after state as the real host
// does, and the polled getters answer what the test sets.

#include "PianoRollTestHost.h"

#include "editors/GrooveboxEditorComponent.h"

namespace zendrel::test
{

class GrooveboxTestHost
{
public:
    using State = pedagogical::GrooveboxState;

    std::unique_ptr<GrooveboxEditorComponent> makeEditor (bool withPolling = true)
    {
        auto editor = std::make_unique<GrooveboxEditorComponent> (
            project,
            [this] { log ("begin"); },
            [this] (const State& before, const State& after) {
                log ("commit " + describe (before) + " -> " + describe (after));
                commits.push_back ({ before, after });
                if (! refuseCommits)
                    project = after;
            },
            withPolling ? std::function<std::optional<State>()> ([this]() -> std::optional<State> {
                if (trackGone)
                    return std::nullopt;
                return project;
            })
                        : std::function<std::optional<State>()>(),
            [this] (bool play) {
                log (play ? "play" : "stop");
                standaloneRunning = play;
            },
            withPolling ? std::function<int()> ([this] { return currentStep; }) : std::function<int()>(),
            withPolling ? std::function<std::optional<bool>()> ([this]() -> std::optional<bool> {
                if (trackGone)
                    return std::nullopt;
                return standaloneRunning && project.syncMode == 1;
            })
                        : std::function<std::optional<bool>()>(),
            [this] { log ("end"); },
            [this] (const juce::String& controlId, bool remove) { log ((remove ? "forget " : "learn ") + controlId); });
        editor->setStandalonePlaying (standaloneRunning);
        return editor;
    }

    // The fields a test changes, in a short form: "v2 s3=1" for a step, "v0 vol=-6.0", "v4 var=1",
    // "sync=1", "tempo=96".
    static juce::String describe (const State& s)
    {
        juce::StringArray parts;
        for (size_t v = 0; v < s.voices.size(); ++v)
        {
            const auto& voice = s.voices[v];
            for (size_t j = 0; j < voice.steps.size(); ++j)
                if (voice.steps[j] != 0)
                    parts.add ("v" + juce::String ((int) v) + " s" + juce::String ((int) j + 1) + "=" + juce::String (voice.steps[j]));
            if (std::abs (voice.volumeDb) > 1.0e-9)
                parts.add ("v" + juce::String ((int) v) + " vol=" + juce::String (voice.volumeDb, 2));
            if (voice.variant != 0)
                parts.add ("v" + juce::String ((int) v) + " var=" + juce::String (voice.variant));
        }
        if (s.syncMode != 0)
            parts.add ("sync=" + juce::String (s.syncMode));
        if (std::abs (s.standaloneTempo - 120.0) > 1.0e-9)
            parts.add ("tempo=" + formatNumber (s.standaloneTempo));
        return parts.isEmpty() ? juce::String ("empty") : parts.joinIntoString (", ");
    }

    juce::String takeLog()
    {
        auto text = calls.joinIntoString (" | ");
        calls.clear();
        return text;
    }

    void log (const juce::String& call) { calls.add (call); }

    State project;
    std::vector<std::pair<State, State>> commits;
    juce::StringArray calls;
    int currentStep = -1;
    bool standaloneRunning = false, trackGone = false, refuseCommits = false;
};

// The editor's controls by component ID.
template <typename Type>
Type& controlById (juce::Component& editor, const juce::String& id)
{
    juce::Component* found = nullptr;
    visitComponents (editor, [&] (juce::Component& c) {
        if (found == nullptr && c.getComponentID() == id)
            found = &c;
    });
    auto* typed = dynamic_cast<Type*> (found);
    if (typed == nullptr)
        throw std::runtime_error (("no control " + id).toStdString());
    return *typed;
}

// The editable text box of a slider, as a user types into it.
inline void typeIntoSlider (juce::Slider& slider, const juce::String& text)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setText (text, juce::sendNotificationSync);
}

inline juce::MidiMessage controller (int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

inline juce::MidiMessage noteOn (int note, int velocity, int channel = 10)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

// The texts a person reads on the controls under root (names, tooltips, button texts, combo
// items) that are still French while English is installed: those equal to a French key whose
// English value differs.
inline std::vector<juce::String> frenchTextsLeft (juce::Component& root)
{
    const juce::LocalisedStrings english (interfaceTableText (InterfaceLanguage::English), false);
    const auto& table = english.getMappings();
    std::vector<juce::String> left;
    const auto check = [&] (const juce::String& text) {
        if (text.isNotEmpty() && table.containsKey (text) && table[text] != text)
            left.push_back (text);
    };

    visitComponents (root, [&] (juce::Component& c) {
        check (c.getName());
        check (c.getTitle());
        check (c.getDescription());
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
            check (client->getTooltip());
        if (auto* button = dynamic_cast<juce::Button*> (&c))
            check (button->getButtonText());
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            check (label->getText());
        if (auto* combo = dynamic_cast<juce::ComboBox*> (&c))
            for (int i = 0; i < combo->getNumItems(); ++i)
                check (combo->getItemText (i));
        if (auto* slider = dynamic_cast<juce::Slider*> (&c))
            check (slider->getTextFromValue (slider->getValue()));
    });
    return left;
}

} // namespace zendrel::test
