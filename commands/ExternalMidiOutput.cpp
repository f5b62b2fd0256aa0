// The output port and channel of an external MIDI track. The dialog's list is a snapshot of the
// ports as it opens; the answer refers to that list.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "commands/TrackCommandRules.h"

namespace zendrel
{
// Asks in two steps: this method builds the port list and the request, then the dialog's callback
// passes the answer and that same list to setExternalMidiOutputFromEditor, which checks the take
// and the track again before it edits the model.
void MainComponent::showExternalMidiOutputEditor (const juce::String& trackId)
{
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Routage verrouillé"), juce::String::fromUTF8 ("Arrêtez l’enregistrement avant de changer une sortie MIDI."));
        return;
    }

    // This pointer serves only while the request is built. The callback keeps the track's id
    // instead, since an undo can replace the whole model before the answer comes.
    const auto* track = project.findInstrumentTrack (trackId);
    if (track == nullptr || track->instrument != pedagogical::externalInstrumentType)
        return;

    auto& devices = engine.getDeviceManager();
    int selected = 0;
    auto choices = listMidiOutputChoices (devices, *track, selected);

    PromptField output { "output", translateInterfaceText (juce::String::fromUTF8 ("Sortie MIDI")), {} };
    output.choices.add (translateInterfaceText (juce::String::fromUTF8 ("Non assignée")));
    // Entry 0 is the unassigned item added above, so the loop starts at 1 and a dialog index is
    // also an index into choices: picking item 2 means choices[2].
    for (size_t i = 1; i < choices.size(); ++i)
    {
        output.choices.add (midiOutputChoiceLabel (choices[i], countMidiOutputsNamed (devices, choices[i].name)));
        if (! choices[i].reachable)
            output.disabledChoices.add ((int) i);
    }
    output.initialChoice = selected;

    PromptRequest request { translateInterfaceText (juce::String::fromUTF8 ("Sortie MIDI externe")),
                            translateInterfaceText (juce::String::fromUTF8 ("Cette piste ne produit pas de son dans le logiciel. Choisissez le périphérique destinataire et son canal.")),
                            { output, { "channel", translateInterfaceText (juce::String::fromUTF8 ("Canal MIDI 1–16")), juce::String (track->midiChannel) } },
                            translateInterfaceText (juce::String::fromUTF8 ("Appliquer")),
                            translateInterfaceText (dialogCancelButtonKey) };

    interfaceDialogs().askForText (request, [safe = juce::Component::SafePointer<MainComponent> (this), trackId,
                                             choices = std::move (choices)] (const PromptAnswer& answer) {
        if (safe != nullptr)
            safe->setExternalMidiOutputFromEditor (trackId, answer.accepted ? 1 : 0, answer.choice ("output"),
                                                   answer.value ("channel"), choices);
    });
}

void MainComponent::setExternalMidiOutputFromEditor (const juce::String& trackId, int result, int chosenIndex,
                                                     const juce::String& channelText, const std::vector<MidiOutputChoice>& choices)
{
    // A take may have started while the dialog was open. A cancelled answer returns before the
    // guard is asked, so it shows no box.
    if (result != 1 || refuseDuringTake (juce::String::fromUTF8 ("changer une sortie MIDI")))
        return;

    // Text that gives no number becomes 0, which fails the range check and gets the same message
    // as 17.
    const int channel = readLeadingInteger (channelText).value_or (0);
    if (channel < 1 || channel > 16)
    {
        showTranslatedAlert ("Canal invalide", juce::String::fromUTF8 ("Le canal MIDI doit être compris entre 1 et 16."));
        return;
    }

    const auto* track = project.findInstrumentTrack (trackId);
    if (track == nullptr || chosenIndex < 0 || chosenIndex >= (int) choices.size())
        return;

    // A port the engine cannot reach by name may be kept, never newly chosen.
    const auto& choice = choices[(size_t) chosenIndex];
    // Identifier and name must both match. A track on an unreachable port can thus still go from
    // channel 3 to 5.
    const bool isCurrent = choice.identifier == track->midiOutputId && choice.name == track->midiOutputName;
    if (! choice.reachable && ! isCurrent)
        return;
    // The operation below always returns true, so an unchanged answer has to stop here or it would
    // add an undo entry and rebuild the edit.
    if (isCurrent && channel == track->midiChannel)
        return;

    // The empty action skips the take guard, already passed above. The operation runs before this
    // call returns, on the project where the track was just found, so the captured references and
    // the lookup hold.
    applyProjectEdit ({}, {}, [&] (pedagogical::ProjectModel& model, juce::String&) {
        auto* target = model.findInstrumentTrack (trackId);
        target->midiOutputId = choice.identifier;
        target->midiOutputName = choice.name;
        target->midiChannel = channel;
        return true;
    });
}
} // namespace zendrel
