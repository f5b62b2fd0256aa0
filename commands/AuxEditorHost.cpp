// The auxiliary effect editor's window and its three callbacks. The editor edits one effect for
// its whole life: the effect the auxiliary had when it opened. Once the auxiliary is gone or
// plays another effect, the editor gets nothing back, its gestures make no undo entry and its
// commits are refused (applyAuxEditorEdit checks the effect both records carry).

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "editors/AuxEditorParameters.h"
#include "editors/AuxInsertEditorComponent.h"

namespace zendrel
{
namespace
{
    const pedagogical::AuxTrack* findAux (const pedagogical::ProjectModel& project, const juce::String& auxId)
    {
        for (const auto& aux : project.auxTracks)
            if (aux.id == auxId)
                return &aux;
        return nullptr;
    }

    // The auxiliary while it still plays the effect the editor was opened for.
    const pedagogical::AuxTrack* findAuxWithEffect (const pedagogical::ProjectModel& project, const juce::String& auxId, int effect)
    {
        const auto* aux = findAux (project, auxId);
        return aux != nullptr && aux->effect == effect ? aux : nullptr;
    }

    // The effects' own names stay as they are in both languages, except the reverb's.
    juce::String auxEffectWindowName (int effect)
    {
        if (effect == pedagogical::toInt (pedagogical::AuxEffect::reverb))
            return translateInterfaceText (juce::String::fromUTF8 ("Réverbération"));
        return effect == pedagogical::toInt (pedagogical::AuxEffect::chorus) ? "Chorus" : "Delay";
    }
} // namespace

void MainComponent::showAuxInsertEditor (const juce::String& auxId)
{
    const auto* aux = findAux (project, auxId);
    if (aux == nullptr || aux->effect == pedagogical::toInt (pedagogical::AuxEffect::none))
        return;

    const auto windowId = "aux:" + auxId;
    if (bringModelessEditorToFront (windowId))
        return;

    const juce::Component::SafePointer<MainComponent> safe (this);
    const int effectAtOpening = aux->effect;

    // The entry is made at the gesture's start: the editor calls this just before its first change.
    auto begin = [safe, auxId, effectAtOpening] {
        if (safe != nullptr && findAuxWithEffect (safe->getProject(), auxId, effectAtOpening) != nullptr)
            safe->pushCurrentModelToUndo();
    };

    auto commit = [safe, auxId] (const AuxEditorParameters& before, const AuxEditorParameters& after) {
        if (safe != nullptr)
            safe->applyAuxEditorEdit (auxId, before, after);
    };

    auto currentParameters = [safe, auxId, effectAtOpening]() -> std::optional<AuxEditorParameters> {
        if (safe == nullptr)
            return std::nullopt;
        if (const auto* current = findAuxWithEffect (safe->getProject(), auxId, effectAtOpening))
            return makeAuxEditorParameters (*current, safe->getProject().tempo);
        return std::nullopt;
    };

    auto* editor = new AuxInsertEditorComponent (makeAuxEditorParameters (*aux, project.tempo), std::move (begin),
                                                 std::move (commit), std::move (currentParameters));

    const auto title = auxEffectWindowName (aux->effect) + juce::String::fromUTF8 (" — ") + aux->name
                     + translateInterfaceText (juce::String::fromUTF8 (" · retour 100 % wet"));
    showModelessEditor (windowId, title, editor, false);
}
} // namespace zendrel
