// The pop-up menus of a track (its header or strip) and of its audio and MIDI inputs, with what
// their items do; a new MIDI clip at the playhead; deleting a track.
//
// Menus are asynchronous: between opening and the pick a take may start or the track may go, so
// every result applies the take guard and looks its ids up again. The device lists a menu offered
// travel with its callback: a pick means the entry the user saw.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "commands/TrackCommandRules.h"
#include "engine/InputDeviceInstance.h"
#include "views/TrackRouting.h"

namespace zendrel
{
namespace
{
    // Items added through this helper are always enabled. Their ids must not be 0, which the menu
    // returns when it is dismissed.
    void addTrackItem (juce::PopupMenu& menu, int itemId, const juce::String& text, bool ticked = false)
    {
        menu.addItem (itemId, text, true, ticked);
    }

    // The instrument's word: the two product names stay as they are in every language.
    juce::String instrumentWord (const juce::String& instrument)
    {
        if (instrument == pedagogical::samplerInstrumentType)
            return "Sampler";
        if (instrument == pedagogical::grooveboxInstrumentType)
            return "Groovebox";
        // Any type that is neither sampler nor groovebox ends here. External tracks would too, but
        // the menu does not ask for their word.
        return translateInterfaceText (juce::String::fromUTF8 ("Synthétiseur"));
    }
} // namespace

//==============================================================================
void MainComponent::showTrackContextMenu (const juce::String& trackId, juce::Component* target)
{
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Pistes verrouillées"), juce::String::fromUTF8 ("Arrêtez l’enregistrement avant de modifier la structure d’une piste."));
        return;
    }

    // At most one of the two pointers is set, since the audio lookup runs only if no instrument
    // track has the id. The else branch below relies on this when it uses audio without a test.
    const auto* instrument = project.findInstrumentTrack (trackId);
    const auto* audio = instrument == nullptr ? project.findAudioTrack (trackId) : nullptr;
    if (instrument == nullptr && audio == nullptr)
        return;

    juce::PopupMenu menu;
    bool compressorFirst = false;
    bool hasInserts = true;

    if (instrument != nullptr)
    {
        const bool external = instrument->instrument == pedagogical::externalInstrumentType;
        const bool sampler = instrument->instrument == pedagogical::samplerInstrumentType;

        // The item numbers are shared with handleTrackContextMenuResult and do not follow the
        // order on screen. A number changed here must be changed in its switch as well.
        addTrackItem (menu, 3, translateInterfaceText (juce::String::fromUTF8 ("Créer un clip MIDI à la tête de lecture")));
        menu.addSeparator();
        if (! external)
        {
            addTrackItem (menu, 13, translateInterfaceText (juce::String::fromUTF8 ("Ouvrir l’instrument…")));
            addTrackItem (menu, 10, translateInterfaceText (juce::String::fromUTF8 ("Instrument… — ")) + instrumentWord (instrument->instrument));
            if (sampler)
                addTrackItem (menu, 11, translateInterfaceText (juce::String::fromUTF8 ("Changer l’échantillon… — ")) + instrument->samplerSource.getFileName());
            if (instrument->instrument == pedagogical::grooveboxInstrumentType)
                addTrackItem (menu, 12, translateInterfaceText (juce::String::fromUTF8 ("Ouvrir la groovebox…")));
        }

        // An empty name is shown as all inputs. The unavailable mark is added to either form, so a
        // track listening to all inputs can carry it too.
        auto input = instrument->midiInputName.isNotEmpty() ? instrument->midiInputName : translateInterfaceText (juce::String::fromUTF8 ("Toutes les entrées"));
        if (! isMidiInputAvailable (*instrument))
            input << translateInterfaceText (juce::String::fromUTF8 (" · INDISPONIBLE"));
        addTrackItem (menu, 9, translateInterfaceText (juce::String::fromUTF8 ("Entrée MIDI… — ")) + input);

        if (sampler)
            addTrackItem (menu, 4, translateInterfaceText (juce::String::fromUTF8 ("Régler la note racine…")));
        if (external)
            addTrackItem (menu, 5, translateInterfaceText (juce::String::fromUTF8 ("Affecter la sortie et le canal MIDI…")));
        menu.addSeparator();

        compressorFirst = instrument->compressorBeforeEq;
        // An external track sends its notes out instead of playing an instrument here, so the
        // submenu for the order of EQ and compressor is left out.
        hasInserts = ! external;
    }
    else
    {
        addTrackItem (menu, 8, translateInterfaceText (juce::String::fromUTF8 ("Entrée audio… — ")) + (audio->inputName.isNotEmpty() ? audio->inputName : translateInterfaceText (juce::String::fromUTF8 ("non assignée"))));
        menu.addSeparator();
        compressorFirst = audio->compressorBeforeEq;
    }

    if (hasInserts)
    {
        juce::PopupMenu order;
        // The two ticks are opposites of one flag, so exactly one entry is ticked.
        addTrackItem (order, 6, translateInterfaceText (juce::String::fromUTF8 ("EQ → Compresseur")), ! compressorFirst);
        addTrackItem (order, 7, translateInterfaceText (juce::String::fromUTF8 ("Compresseur → EQ")), compressorFirst);
        menu.addSubMenu (translateInterfaceText (juce::String::fromUTF8 ("Ordre des inserts")), order);
        menu.addSeparator();
    }

    addTrackItem (menu, 1, translateInterfaceText (juce::String::fromUTF8 ("Renommer…")));
    menu.addSeparator();
    addTrackItem (menu, 2, translateInterfaceText (juce::String::fromUTF8 ("Supprimer la piste")));

    // The callback carries the id and not the track pointers, which may no longer be valid when
    // the user picks. The safe pointer turns null if the component is destroyed while the menu is
    // open.
    interfaceDialogs().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (target).withMousePosition(),
                                 [safe = juce::Component::SafePointer<MainComponent> (this), trackId] (int itemId) {
                                     if (safe != nullptr)
                                         safe->handleTrackContextMenuResult (trackId, itemId);
                                 });
}

void MainComponent::handleTrackContextMenuResult (const juce::String& trackId, int itemId)
{
    // Dismissal is tested first, so closing the menu without a choice does not reach the take
    // guard.
    if (itemId == 0 || refuseDuringTake (juce::String::fromUTF8 ("modifier une piste")))
        return;

    switch (itemId)
    {
        case 1: showTrackNameEditor (trackId); break;
        case 2: deleteTrack (trackId); break;
        // A negative start asks createMidiClip to work out the position from the playhead.
        case 3: createMidiClip (trackId, -1.0); break;
        case 4: showSamplerRootEditor (trackId); break;
        case 5: showExternalMidiOutputEditor (trackId); break;
        case 6:
        case 7:
        {
            // Items 6 and 7 share this code and differ only in the order they ask for: 7 puts the
            // compressor first, 6 the EQ.
            const bool compressorFirst = itemId == 7;
            const auto* audio = project.findAudioTrack (trackId);
            const auto* instrument = project.findInstrumentTrack (trackId);
            if (audio == nullptr && instrument == nullptr)
                return;
            // Picking the order that is already ticked ends here without an edit of the project.
            if ((audio != nullptr ? audio->compressorBeforeEq : instrument->compressorBeforeEq) == compressorFirst)
                return;
            // The edit finds the track by id in the model it is given; the pointers above were
            // looked up in project and serve only for the comparison.
            applyProjectEdit ({}, {}, [&] (pedagogical::ProjectModel& model, juce::String&) {
                return model.setCompressorBeforeEq (trackId, compressorFirst);
            });
            break;
        }
        case 8: showAudioInputSelector (trackId); break;
        case 9: showMidiInputSelector (trackId); break;
        case 10: chooseInstrumentType (trackId); break;
        case 11: chooseSamplerSource (trackId); break;
        case 12: showGrooveboxEditor (trackId); break;
        case 13: showInstrumentEditor (trackId); break;
        default: break;
    }
}

//==============================================================================
void MainComponent::showAudioInputSelector (const juce::String& trackId)
{
    const auto* track = project.findAudioTrack (trackId);
    if (track == nullptr)
        return;

    // Width decides what is offered: a stereo track sees only stereo pairs, a mono track only
    // single inputs, as chooseAudioInput will require when the track is armed.
    const bool stereo = track->channels == 2;
    juce::PopupMenu menu;
    menu.addSectionHeader ((stereo ? translateInterfaceText (juce::String::fromUTF8 ("Entrées stéréo compatibles")) : translateInterfaceText (juce::String::fromUTF8 ("Entrées mono compatibles"))));
    // A stored input that cannot be used now is shown ticked but disabled, so the user sees what
    // the track remembers without being able to pick it.
    if (track->inputName.isNotEmpty() && ! isAudioInputAvailable (*track))
    {
        menu.addItem (2, translateInterfaceText (juce::String::fromUTF8 ("Mémorisée mais indisponible : ")) + track->inputName, false, true);
        menu.addSeparator();
    }
    menu.addItem (1, translateInterfaceText (juce::String::fromUTF8 ("Non assignée")), true, track->inputName.isEmpty());

    juce::StringArray names;
    auto& devices = engine.getDeviceManager();
    for (int i = 0; i < devices.getNumWaveInDevices(); ++i)
    {
        const auto* device = devices.getWaveInDevice (i);
        if (device == nullptr || ! device->isEnabled() || device->isStereoPair() != stereo)
            continue;
        // The id is taken before the name is added, so it points at the slot the name is about to
        // fill. The first device listed gets 100 and the second 101, which the handler turns back
        // into indexes 0 and 1. Devices skipped above use up no number.
        menu.addItem (100 + names.size(), device->getName(), true, device->getName() == track->inputName);
        names.add (device->getName());
    }
    if (names.isEmpty())
    {
        menu.addSeparator();
        menu.addItem (3, (stereo ? translateInterfaceText (juce::String::fromUTF8 ("Aucune paire stéréo disponible")) : translateInterfaceText (juce::String::fromUTF8 ("Aucune entrée mono disponible"))), false, false);
    }

    // The names are copied into the callback, so a device plugged in or removed while the menu is
    // open does not shift what an id stands for.
    interfaceDialogs().showMenu (menu, juce::PopupMenu::Options().withMousePosition(),
                                 [safe = juce::Component::SafePointer<MainComponent> (this), trackId, names] (int itemId) {
                                     if (safe != nullptr)
                                         safe->handleAudioInputMenuResult (trackId, itemId, names);
                                 });
}

void MainComponent::handleAudioInputMenuResult (const juce::String& trackId, int itemId, const juce::StringArray& listedNames)
{
    // 2 and 3 are the disabled notices.
    if ((itemId != 1 && itemId < 4) || refuseDuringTake (juce::String::fromUTF8 ("changer une entrée")))
        return;

    const auto* track = project.findAudioTrack (trackId);
    // Unassigning needs no list, so an empty one stops only the choice of a device.
    if (track == nullptr || (itemId != 1 && listedNames.isEmpty()))
        return;

    // The index is clamped to the list: with three names, 101 gives index 1 and anything above 102
    // gives index 2. Item 1 gives an empty name, which means unassigned.
    const auto input = itemId == 1 ? juce::String() : listedNames[juce::jlimit (0, listedNames.size() - 1, itemId - 100)];
    // Choosing the current input again stops here, before it could disarm the track or add an undo
    // step.
    if (input == track->inputName)
        return;

    // The input is bound to the track's arming and monitoring: both let go of the old input and
    // take the new one, each refusing with its own reason when it cannot open it.
    pushCurrentModelToUndo();
    // Both flags are saved first, because the calls below clear them in the very track this
    // pointer refers to. Those calls pass false for fromGesture, so the whole change stays a
    // single undo step.
    const bool wasArmed = track->recordArmed;
    const bool wasMonitoring = track->inputMonitoring;
    if (wasArmed)
        setTrackRecordArmed (trackId, false, false);
    if (wasMonitoring)
        setTrackInputMonitoring (trackId, false, false);

    // The new name has to be stored before monitoring and arming are restored, since both look up
    // their device by it. The armed flag stays off until the engine has accepted the new input.
    project.setAudioTrackRecordInput (trackId, false, input);

    // An unassigned track stays disarmed and unmonitored. Restoring either state with an empty
    // name would pick the first enabled device and undo the user's choice.
    if (input.isNotEmpty())
    {
        if (wasMonitoring)
            setTrackInputMonitoring (trackId, true, false);
        if (wasArmed)
            setTrackRecordArmed (trackId, true, false);
    }

    // If the track was neither armed nor monitoring, none of the calls above has repainted the
    // views, so it is done here.
    if (mixerView != nullptr)
        mixerView->repaint();
    if (arrangementView != nullptr)
        arrangementView->repaint();
}

//==============================================================================
void MainComponent::showMidiInputSelector (const juce::String& trackId)
{
    if (refuseDuringTake (juce::String::fromUTF8 ("changer une entrée MIDI")))
        return;

    const auto* track = project.findInstrumentTrack (trackId);
    if (track == nullptr)
        return;

    // When the track takes all inputs, the first entry is ticked, and neither the unavailable
    // notice nor the search for a current device applies.
    const bool all = usesAllMidiInputs (*track);
    juce::PopupMenu menu;
    menu.addSectionHeader (translateInterfaceText (juce::String::fromUTF8 ("Entrée MIDI")));
    if (! all && ! isMidiInputAvailable (*track))
    {
        menu.addItem (2, translateInterfaceText (juce::String::fromUTF8 ("Mémorisée mais indisponible : ")) + (track->midiInputName.isNotEmpty() ? track->midiInputName : track->midiInputId),
                      false, true);
        menu.addSeparator();
    }
    menu.addItem (1, translateInterfaceText (juce::String::fromUTF8 ("Toutes les entrées MIDI")), true, all);

    // The two lists run in parallel: an index means the same device in both, here and in the
    // handler, so they must be filled together.
    juce::StringArray identifiers, names;
    for (auto& device : engine.getDeviceManager().getMidiInDevices())
    {
        // Only physical devices are listed one by one. Inputs of other kinds are left out;
        // listening to everything has its own entry above.
        if (dynamic_cast<engine::PhysicalMidiInputDevice*> (device.get()) == nullptr || ! device->isEnabled())
            continue;
        identifiers.add (device->getDeviceID());
        names.add (device->getName());
    }

    // Stays at -1, with no device ticked, if the stored one is not listed. A stored identifier
    // decides alone, and the name is compared only when there is none. The search stops at the
    // first match, so two devices with the same name do not both get a tick.
    int current = -1;
    if (! all)
        for (int i = 0; i < identifiers.size() && current < 0; ++i)
            if (track->midiInputId.isNotEmpty() ? identifiers[i] == track->midiInputId : names[i] == track->midiInputName)
                current = i;

    for (int i = 0; i < identifiers.size(); ++i)
    {
        auto label = names[i].isNotEmpty() ? names[i] : identifiers[i];
        // The count includes the device itself, so 2 means that another one has the same name. Two
        // devices called "Keys" both get their identifier after the name, while a single "Keys" is
        // shown plain.
        int sharing = 0;
        for (auto& name : names)
            sharing += name == names[i] ? 1 : 0;
        if (names[i].isNotEmpty() && sharing >= 2)
            label << translateInterfaceText (juce::String::fromUTF8 (" — identifiant ")) << identifiers[i];
        menu.addItem (100 + i, label, true, i == current);
    }

    if (identifiers.isEmpty())
    {
        menu.addSeparator();
        menu.addItem (3, translateInterfaceText (juce::String::fromUTF8 ("Aucune entrée MIDI individuelle détectée")), false, false);
    }

    interfaceDialogs().showMenu (menu, juce::PopupMenu::Options().withMousePosition(),
                                 [safe = juce::Component::SafePointer<MainComponent> (this), trackId, identifiers, names] (int itemId) {
                                     if (safe != nullptr)
                                         safe->handleMidiInputMenuResult (trackId, itemId, identifiers, names);
                                 });
}

void MainComponent::handleMidiInputMenuResult (const juce::String& trackId, int itemId, const juce::StringArray& listedIdentifiers,
                                               const juce::StringArray& listedNames)
{
    // Ids 2 and 3 are the disabled notices and 0 is a dismissed menu, so of the ids below 4 only 1
    // passes.
    if ((itemId != 1 && itemId < 4) || refuseDuringTake (juce::String::fromUTF8 ("changer une entrée MIDI")))
        return;

    const auto* track = project.findInstrumentTrack (trackId);
    if (track == nullptr)
        return;

    // The starting values stand for all inputs, with the shared identifier and an empty name. They
    // are kept for item 1 and replaced for a listed device.
    juce::String identifier = pedagogical::allMidiInputsId, name;
    if (itemId != 1)
    {
        const int index = itemId - 100;
        // An id outside the list is refused, where the audio handler clamps it. With three
        // devices, 102 is the last one accepted and 103 changes nothing.
        if (index < 0 || index >= listedIdentifiers.size())
            return;
        identifier = listedIdentifiers[index];
        name = listedNames[index];
    }
    // Identifier and name must both be unchanged for the pick to be ignored. Another device with
    // the same name therefore counts as a change.
    if (identifier == track->midiInputId && name == track->midiInputName)
        return;

    pushCurrentModelToUndo();
    // Saved before the calls below clear them. Disarming comes first, so that when monitoring is
    // then switched off the track no longer counts as armed and its target is removed.
    const bool wasArmed = track->recordArmed;
    const bool wasMonitoring = track->inputMonitoring;
    if (wasArmed)
        setTrackRecordArmed (trackId, false, false);
    if (wasMonitoring)
        setTrackInputMonitoring (trackId, false, false);

    // Whatever input still feeds the engine track lets go of it, so that the old device no longer
    // plays the instrument.
    if (edit != nullptr)
    {
        // Finds the track's position among the instrument tracks, which the layout needs to give
        // its engine track.
        int index = 0;
        while (index < (int) project.instrumentTracks.size() && project.instrumentTracks[(size_t) index].id != trackId)
            ++index;
        if (auto* engineTrack = edit->getAudioTrack (makeEngineTrackLayout (project).instrumentTrack (index)))
            for (auto* instance : edit->getAllInputDevices())
                if (instance->isOnTargetTrack (*engineTrack))
                    instance->removeTarget (*engineTrack);
    }

    // Stored after the old inputs have let go and before monitoring and arming return, because
    // those search for a device by the track's stored input.
    project.setMidiInput (trackId, identifier, name);

    // Monitoring returns while the track is still disarmed. Arming then finds the input already on
    // its target and just enables recording. There is no test for an empty choice as with audio,
    // since all inputs is a choice that can be opened.
    if (wasMonitoring)
        setTrackInputMonitoring (trackId, true, false);
    if (wasArmed)
        setTrackRecordArmed (trackId, true, false);

    if (mixerView != nullptr)
        mixerView->repaint();
    if (arrangementView != nullptr)
        arrangementView->repaint();
}

//==============================================================================
void MainComponent::createMidiClip (const juce::String& trackId, double startBeats)
{
    const auto* track = project.findInstrumentTrack (trackId);
    if (track == nullptr)
        return;

    // A negative, infinite or NaN start falls back to the playhead; NaN needs the second test,
    // because comparing it with 0 is false. Without an edit the position is taken as 0.
    if (startBeats < 0.0 || ! std::isfinite (startBeats))
        startBeats = midiClipStartAtPosition (project, edit != nullptr ? edit->getTransport().getPosition() : 0.0);

    juce::String clipId;
    const bool created = applyProjectEdit ({}, juce::String::fromUTF8 ("Création impossible"), [&] (pedagogical::ProjectModel& model, juce::String& message) {
        auto* target = model.findInstrumentTrack (trackId);
        const auto room = findRoomForMidiClip (*target, startBeats);
        // With no room, the refusal text goes out through message and returning false marks the
        // edit as not made, so nothing is selected or opened below.
        if (! room.allowed)
        {
            message = room.refusal;
            return false;
        }
        // The length comes from the room that was found, not from a fixed value, so the clip stays
        // within what findRoomForMidiClip allowed. The new id is kept for the selection and the
        // editor.
        clipId = model.addMidiClip (*target, startBeats, room.lengthBeats, translateInterfaceText ("Clip MIDI")).id;
        return true;
    });
    if (! created)
        return;

    if (arrangementView != nullptr)
        arrangementView->selectClip (clipId);
    if (mixerView != nullptr)
    {
        // The mixer's selection is replaced, not extended, so commands that act on selected tracks
        // now concern this one alone.
        mixerView->selectedTrackIds = { trackId };
        mixerView->selectTrack (trackId);
    }
    showMidiEditor (clipId);
}

void MainComponent::deleteTrack (const juce::String& trackId)
{
    // The copy must be taken before the removal, which changes project in place. It is pushed only
    // once the removal has succeeded, so an unknown id leaves no undo step and closes no editor.
    auto before = project;
    if (! project.removeTrack (trackId))
        return;

    // Every editor goes, whichever track it edits: their states may refer to the removed track
    // (a send, an output) and undo brings the track back under the same id.
    standaloneGrooveboxTrackIds.removeString (trackId);
    closeModelessEditorWindows();
    closeGrooveboxWindows();
    // The snapshot is moved into the undo history, so before must not be read after this line.
    pushUndoSnapshot (std::move (before));
    syncEngineFromProject (true);
}
} // namespace zendrel
