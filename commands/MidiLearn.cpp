// MIDI learn: an editor control asks to be assigned the next knob or fader moved (the assignment
// itself is made by the incoming-MIDI handler), or to lose its assignment. The assignments belong
// to the machine, not to a project: they live in the engine's property storage and are written
// after every change.

#include "app/MainComponent.h"

namespace zendrel
{
namespace
{
    constexpr const char* mappingsKey = "zendrelMidiLearnMappings";
}

void MainComponent::handleMidiLearnRequest (const juce::String& controlId, bool remove)
{
    if (remove)
    {
        midiLearnMappings.erase (controlId);
        if (pendingMidiLearnTarget == controlId)
            pendingMidiLearnTarget.clear();
        saveMidiLearnMappings();
        showTranslatedAlert ("Affectation MIDI", juce::String::fromUTF8 ("L’affectation MIDI de ce contrôle a été supprimée."));
        return;
    }

    pendingMidiLearnTarget = controlId;
    showTranslatedAlert ("Apprentissage MIDI",
                         juce::String::fromUTF8 ("Manipulez maintenant un potentiomètre ou un fader MIDI. Échap annule l’apprentissage."));
}

// Text that is not a JSON array loads no mapping; bad elements are skipped one by one.
void MainComponent::loadMidiLearnMappings()
{
    midiLearnMappings.clear();

    const auto stored = engine.getPropertyStorage().getCustomProperty (mappingsKey).toString();
    juce::var parsed;
    if (stored.isEmpty() || juce::JSON::parse (stored, parsed).failed() || ! parsed.isArray())
        return;

    for (const auto& element : *parsed.getArray())
    {
        if (! element.isObject())
            continue;
        const auto target = element.getProperty ("target", {}).toString();
        const auto& number = element.getProperty ("number", {});
        if (target.isEmpty() || ! (number.isInt() || number.isInt64() || number.isDouble()))
            continue;
        const int controller = (int) number;
        if (controller < 0 || controller > 127 || (double) number != (double) controller)
            continue;
        MidiLearnMapping mapping;
        mapping.device = element.getProperty ("device", {}).toString();
        mapping.channel = juce::jlimit (0, 16, (int) element.getProperty ("channel", 0));
        mapping.number = controller;
        midiLearnMappings[target] = mapping;
    }
}

void MainComponent::saveMidiLearnMappings()
{
    juce::Array<juce::var> entries;
    for (const auto& [target, mapping] : midiLearnMappings)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("target", target);
        entry->setProperty ("device", mapping.device);
        entry->setProperty ("channel", mapping.channel);
        entry->setProperty ("number", mapping.number);
        entries.add (juce::var (entry));
    }

    auto& storage = engine.getPropertyStorage();
    storage.setCustomProperty (mappingsKey, juce::JSON::toString (juce::var (entries), true, 15));
    storage.flush();
}
} // namespace zendrel
