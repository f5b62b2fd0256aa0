// The small dialogs that name a track, set a sampler's root note and name a new marker. Each
// answer arrives after the dialog closed: the callback looks its ids up again and applies the
// take guard then.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "commands/TrackCommandRules.h"

namespace zendrel
{
namespace
{
    // Translated afresh at each call rather than kept in a static, so each dialog asks for the
    // label when it opens.
    juce::String cancelText()
    {
        return translateInterfaceText (dialogCancelButtonKey);
    }
} // namespace

//==============================================================================
void MainComponent::showTrackNameEditor (const juce::String& trackId)
{
    // The rename is refused before the dialog opens; the marker and sampler dialogs open
    // regardless and meet the take guard only when answered.
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Pistes verrouillées"), juce::String::fromUTF8 ("Arrêtez l’enregistrement avant de renommer une piste."));
        return;
    }

    juce::String name;
    if (const auto* instrument = project.findInstrumentTrack (trackId))
        name = instrument->name;
    else if (const auto* audio = project.findAudioTrack (trackId))
        name = audio->name;
    // An id that matches neither kind of track leaves the name empty, so it ends here too and no
    // dialog opens.
    if (name.isEmpty())
        return;

    PromptRequest request { translateInterfaceText (juce::String::fromUTF8 ("Renommer la piste")), translateInterfaceText (juce::String::fromUTF8 ("Choisissez un nom court et descriptif.")),
                            { { "trackName", translateInterfaceText (juce::String::fromUTF8 ("Nom")), name } }, translateInterfaceText (juce::String::fromUTF8 ("Renommer")), cancelText() };
    // The lambda may outlive this call and the component: the id is copied, and the SafePointer
    // turns null once the component is deleted, which drops the answer.
    interfaceDialogs().askForText (request, [safe = juce::Component::SafePointer<MainComponent> (this), trackId] (const PromptAnswer& answer) {
        if (safe != nullptr)
            safe->renameTrackFromEditor (trackId, answer.accepted ? 1 : 0, answer.value ("trackName"));
    });
}

void MainComponent::renameTrackFromEditor (const juce::String& trackId, int result, const juce::String& enteredName)
{
    // The result is tested first, so a cancelled dialog returns without reaching the take guard.
    if (result != 1 || refuseDuringTake (juce::String::fromUTF8 ("renommer une piste")))
        return;

    // Trimming comes before the empty test, so a name of spaces alone gets the alert as well.
    const auto name = enteredName.trim();
    if (name.isEmpty())
    {
        // Plain ASCII literals can go straight into a juce::String; those with accents or a
        // typographic apostrophe need fromUTF8.
        showTranslatedAlert ("Nom invalide", juce::String::fromUTF8 ("Le nom de la piste ne peut pas être vide."));
        return;
    }

    // Stays empty when the track was removed while the dialog was open; the entered name then
    // differs from it and renameTrack has to settle the matter.
    juce::String current;
    if (const auto* audio = project.findAudioTrack (trackId))
        current = audio->name;
    else if (const auto* instrument = project.findInstrumentTrack (trackId))
        current = instrument->name;
    if (name == current)
        return;

    // A long name is cut to 48 characters; one that is then the current name makes no entry.
    applyProjectEdit ({}, {}, [&] (pedagogical::ProjectModel& model, juce::String&) {
        if (! model.renameTrack (trackId, name))
            return false;
        const auto* audio = model.findAudioTrack (trackId);
        const auto* instrument = model.findInstrumentTrack (trackId);
        // The stored name is compared, not the entered one. If the current name has 48 characters
        // and the user adds one more, the entry passes the earlier equality test, is cut back to
        // the same 48 and yields false here. With neither track found, current is compared with
        // itself, also false.
        return (audio != nullptr ? audio->name : instrument != nullptr ? instrument->name : current) != current;
    });
}

//==============================================================================
void MainComponent::showSamplerRootEditor (const juce::String& trackId)
{
    const auto* track = project.findInstrumentTrack (trackId);
    // An unknown id or another instrument opens nothing and shows no message.
    if (track == nullptr || track->instrument != pedagogical::samplerInstrumentType)
        return;

    PromptRequest request { translateInterfaceText (juce::String::fromUTF8 ("Note racine du sampler")), makeSamplerRootMessage (track->samplerRootNote),
                            { { "rootNote", translateInterfaceText (juce::String::fromUTF8 ("Note MIDI 0–127")), juce::String (track->samplerRootNote) } }, translateInterfaceText (juce::String::fromUTF8 ("Appliquer")),
                            cancelText() };
    // Only the id is captured, not the track pointer, which an edit to the project could leave
    // dangling before the answer comes.
    interfaceDialogs().askForText (request, [safe = juce::Component::SafePointer<MainComponent> (this), trackId] (const PromptAnswer& answer) {
        if (safe != nullptr)
            safe->setSamplerRootNoteFromEditor (trackId, answer.accepted ? 1 : 0, answer.value ("rootNote"));
    });
}

void MainComponent::setSamplerRootNoteFromEditor (const juce::String& trackId, int result, const juce::String& enteredValue)
{
    if (result != 1 || refuseDuringTake (juce::String::fromUTF8 ("modifier le sampler")))
        return;

    // Text without a number is no note at all, so it is refused like a note out of range.
    const auto note = readLeadingInteger (enteredValue);
    // The optional is tested before it is read. Both bounds are accepted: 0 and 127 pass, -1 and
    // 128 get the alert.
    if (! note.has_value() || *note < 0 || *note > 127)
    {
        showTranslatedAlert ("Note invalide", juce::String::fromUTF8 ("Entrez un numéro MIDI compris entre 0 et 127."));
        return;
    }

    // The model's own result decides whether the edit counts, since the track may have changed
    // since the dialog opened.
    applyProjectEdit ({}, {}, [&] (pedagogical::ProjectModel& model, juce::String&) { return model.setSamplerRootNote (trackId, *note); });
}

//==============================================================================
void MainComponent::showMarkerEditor (double timeSeconds)
{
    // The suggested name takes the marker count plus one: with 3 markers it ends in 4. It is only
    // a default that the user can overwrite.
    PromptRequest request { translateInterfaceText (juce::String::fromUTF8 ("Ajouter un repère")), translateInterfaceText (juce::String::fromUTF8 ("Position : ")) + formatLocalisedNumber (timeSeconds, 3) + translateInterfaceText (juce::String::fromUTF8 (" s")),
                            { { "markerName", translateInterfaceText (juce::String::fromUTF8 ("Nom")), translateInterfaceText (juce::String::fromUTF8 ("Repère ")) + juce::String ((int) project.markers.size() + 1) } },
                            translateInterfaceText (juce::String::fromUTF8 ("Ajouter")), cancelText() };
    // The time is copied when the dialog opens, so the marker lands at the position shown in the
    // message even if playback moves on meanwhile.
    interfaceDialogs().askForText (request, [safe = juce::Component::SafePointer<MainComponent> (this), timeSeconds] (const PromptAnswer& answer) {
        if (safe != nullptr)
            safe->addMarkerFromEditor (timeSeconds, answer.accepted ? 1 : 0, answer.value ("markerName"));
    });
}

void MainComponent::addMarkerFromEditor (double timeSeconds, int result, const juce::String& enteredName)
{
    if (result != 1 || refuseDuringTake (juce::String::fromUTF8 ("ajouter un repère")))
        return;

    const auto name = enteredName.trim();
    // An empty name drops the marker silently, where the track rename shows an alert.
    if (name.isEmpty())
        return;

    // Markers play no part in the edit: no rebuild, so the transport keeps going.
    applyProjectEdit ({}, {},
                      [&] (pedagogical::ProjectModel& model, juce::String&) {
                          model.addMarker (timeSeconds, name);
                          // Reports a change without consulting addMarker; the empty name has
                          // already been turned away above.
                          return true;
                      },
                      EngineFollowUp::none);
    if (arrangementView != nullptr)
        arrangementView->repaint();
}
} // namespace zendrel
