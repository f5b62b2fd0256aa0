// Play and pause, stop, loop, the metronome, the snap and count-in menus, and the toolbar's
// transport states. Playback is the current edit's transport; the settings live in the model
// and are applied to every new edit by the rebuild.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "app/TransportMenus.h"

namespace zendrel
{
// The order of the tests matters: a running take is ended first, then a take still being finalised
// blocks playback, and only then does the project need something to play.
void MainComponent::togglePlayPause()
{
    if (edit == nullptr)
        return;
    TimerPace::wakeAll(); // the playhead and the meters start moving
    auto& transport = edit->getTransport();

    // Space during a recording ends the take as the record button does.
    if (transport.isRecording())
    {
        toggleRecording();
        return;
    }

    // Between the end of recording and the arrival of the clips the transport no longer records,
    // but the take is still busy; playback waits for that to finish.
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Lecture différée"), juce::String::fromUTF8 ("Attendez que la prise apparaisse comme clip avant de relancer la lecture."));
        return;
    }

    // An empty project still plays when the metronome is on, as hasSomethingToPlay() counts the
    // click.
    if (! hasSomethingToPlay (project))
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Aucun média"), juce::String::fromUTF8 ("Importez d'abord un fichier WAV mono ou stéréo."));
        return;
    }

    if (transport.isPlaying())
        transport.stop (false, false); // a pause keeps the position
    else
        transport.play();
    updateTransportButtons();
}

// Differs from a pause by going back to zero, and from the record button's stop in the same way:
// toggleRecording() leaves the playhead where the take ended. A take that is running is kept, not
// dropped.
void MainComponent::stopTransport()
{
    if (edit == nullptr)
        return;
    TimerPace::wakeAll();
    auto& transport = edit->getTransport();

    // Must be asked before the stop below: afterwards the transport no longer reports a recording,
    // and the take would never enter its finalisation.
    if (transport.isRecording())
    {
        beginTakeFinalisation();
        takeFinalising = true;
        takeFinalisationCountdown = 1;
        takeCaptureWaitTicks = 300;
    }

    transport.stop (false, false);
    // Set after the stop, so that a moving transport can't carry the playhead away from zero
    // again.
    transport.setPosition (0.0);
    updateTransportButtons();
}

void MainComponent::toggleLoop()
{
    // Refused without an alert during a take, which toggleRecording() starts with looping off and
    // which must stay that way.
    if (edit == nullptr || isTakeBusy())
        return;
    auto& transport = edit->getTransport();

    if (transport.isLooping())
    {
        transport.setLooping (false);
    }
    else
    {
        // A missing arrangement view counts as no selection and leads to the same alert. A
        // selection shorter than 10 ms does too, since loopRangeForSelection() returns nothing for
        // it.
        const auto range = arrangementView != nullptr
                               ? loopRangeForSelection (arrangementView->rangeStartSeconds, arrangementView->rangeEndSeconds)
                               : std::nullopt;
        if (! range.has_value())
        {
            showTranslatedAlert (juce::String::fromUTF8 ("Boucle non définie"), juce::String::fromUTF8 ("Créez une sélection temporelle dans la règle avant d’activer la boucle."));
            return;
        }
        // The range goes in before looping is switched on, so the transport doesn't loop over an
        // earlier range in between.
        transport.setLoopRange (*range);
        transport.setLooping (true);
    }
    updateTransportButtons();
}

// The model holds the setting and the edit only mirrors it. Without an edit the change is still
// kept, and the next rebuild applies it.
void MainComponent::toggleMetronome()
{
    // Allowed during a take: the click is heard while recording.
    pushCurrentModelToUndo();
    project.metronomeEnabled = ! project.metronomeEnabled;
    if (edit != nullptr)
        edit->clickTrackEnabled = project.metronomeEnabled;
    updateTransportButtons();
}

void MainComponent::chooseSnapSettings()
{
    // The menu answers later, when this component may be gone. The safe pointer then reads as null
    // and the answer is dropped, as is a result of 0, which means the menu was dismissed.
    juce::Component::SafePointer<MainComponent> safeThis (this);
    interfaceDialogs().showMenu (makeSnapMenu (project), juce::PopupMenu::Options().withTargetComponent (&gridButton), [safeThis] (int result) {
        if (safeThis != nullptr && result != 0)
            safeThis->handleSnapMenuResult (result);
    });
}

void MainComponent::handleSnapMenuResult (int itemId)
{
    // The choice is tried on a copy, so an item that changes nothing, such as the division already
    // in force, leaves no empty undo step.
    auto changed = project;
    if (! applySnapMenuChoice (changed, itemId))
        return;
    // The exchange puts the new model in place and hands the old one to the undo history in a
    // single step, without a second copy.
    pushUndoSnapshot (std::exchange (project, std::move (changed)));
    if (arrangementView != nullptr)
        arrangementView->repaint();
    updateTransportButtons();
}

void MainComponent::chooseCountIn()
{
    // Checked here so the menu doesn't open during a take, and once more when the choice arrives.
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Décompte verrouillé"),
                             juce::String::fromUTF8 ("Le décompte prépare la prochaine prise et ne peut pas être modifié pendant l’enregistrement."));
        return;
    }

    juce::Component::SafePointer<MainComponent> safeThis (this);
    interfaceDialogs().showMenu (makeCountInMenu (project.countInBars), juce::PopupMenu::Options().withTargetComponent (&countInButton),
                                 [safeThis] (int result) {
                                     if (safeThis != nullptr && result != 0)
                                         safeThis->handleCountInMenuResult (result);
                                 });
}

void MainComponent::handleCountInMenuResult (int itemId)
{
    // Negative for an id that is not a count-in item; zero is a valid choice and means no
    // count-in.
    const int bars = countInBarsForMenuItem (itemId);
    if (bars < 0)
        return;

    // The take may have started while the menu was open.
    if (isTakeBusy())
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Décompte verrouillé"), juce::String::fromUTF8 ("La prise a commencé : le nouveau décompte n’a pas été appliqué."));
        return;
    }
    // Choosing the current value again must not add an undo step.
    if (bars == project.countInBars)
        return;

    // The snapshot has to be taken before the assignment, or undo would bring back the new value.
    pushCurrentModelToUndo();
    project.countInBars = bars;
    if (edit != nullptr)
        edit->setCountInMode (countInModeForBars (bars));
    updateTransportButtons();
}

//==============================================================================
void MainComponent::updateTransportButtons()
{
    // Everything shown is derived afresh from the edit and the model, so each command in this file
    // calls this after its change instead of updating single buttons. Without an edit the three
    // states read as off.
    const bool recording = edit != nullptr && edit->getTransport().isRecording();
    const bool playing = edit != nullptr && edit->getTransport().isPlaying();
    const bool looping = edit != nullptr && edit->getTransport().isLooping();
    // Can outlast recording: while a finished take is being finalised, recording is false and busy
    // is true. The record button then reads "Enregistrer" but is disabled, and its tooltip tells
    // the user to wait for the clip.
    const bool busy = isTakeBusy();

    // Clips can't be edited in the arrangement until the take has become clips.
    if (arrangementView != nullptr)
        arrangementView->editingEnabled = ! busy;
    followTakeInDeviceSettings();

    playButton.setButtonText (translateInterfaceText (playing ? "Pause" : "Lecture") + (looping ? juce::String::fromUTF8 (" ↻") : juce::String()));
    // The toggle states in this method are set without notification, so that showing a state
    // doesn't act as if the user had clicked.
    playButton.setToggleState (playing, juce::dontSendNotification);
    playButton.setTooltip (recording ? translateInterfaceText (juce::String::fromUTF8 ("Arrêter la prise — Espace suit le même arrêt sécurisé que Stop rec"))
                                     : translateInterfaceText (juce::String::fromUTF8 ("Lecture / Pause — lance ou suspend le transport (Espace)"))
                                           + (looping ? translateInterfaceText (juce::String::fromUTF8 (" · Boucle active")) : juce::String()));

    recordButton.setButtonText (translateInterfaceText (recording ? "Stop rec" : "Enregistrer"));
    recordButton.setToggleState (recording, juce::dontSendNotification);
    // A button with no click handler is left as it is, so that this refresh doesn't enable a
    // control that does nothing. While recording it stays enabled, because it is also the way to
    // stop.
    if (recordButton.onClick != nullptr)
        recordButton.setEnabled (recording || ! busy);
    recordButton.setTooltip (
        recording ? translateInterfaceText (juce::String::fromUTF8 ("Stop rec — termine puis synchronise les prises audio et MIDI comme clips"))
        : busy    ? translateInterfaceText (juce::String::fromUTF8 ("Synchronisation — attendez l’apparition du clip avant une nouvelle prise"))
                  : translateInterfaceText (juce::String::fromUTF8 ("Enregistrement — capture les pistes audio et MIDI armées avec leur bouton R")));

    clickButton.setToggleState (project.metronomeEnabled, juce::dontSendNotification);

    // The same label serves the button and its tooltip. It is shown with snapping off too, as the
    // grid stays visible then.
    const auto grid = makeGridLabel (project);
    gridButton.setButtonText (translateInterfaceText ("Snap ") + translateInterfaceText (project.snapEnabled ? juce::String::fromUTF8 ("ON · ") : juce::String::fromUTF8 ("OFF · "))
                              + grid);
    gridButton.setToggleState (project.snapEnabled, juce::dontSendNotification);
    gridButton.setTooltip (project.snapEnabled
                               ? translateInterfaceText (juce::String::fromUTF8 ("Magnétisme actif sur ")) + grid
                                     + translateInterfaceText (juce::String::fromUTF8 (" — maintenez Alt pendant un geste pour le contourner"))
                               : translateInterfaceText (juce::String::fromUTF8 ("Magnétisme désactivé — la grille ")) + grid
                                     + translateInterfaceText (juce::String::fromUTF8 (" reste affichée ; ouvrez ce menu pour le réactiver")));

    countInButton.setButtonText (translateInterfaceText (juce::String::fromUTF8 ("Décompte ")) + juce::String (project.countInBars));
    countInButton.setToggleState (project.countInBars > 0, juce::dontSendNotification);
    // Locked for the whole take and its finalisation, the same condition chooseCountIn() tests,
    // and only when a handler is attached.
    if (countInButton.onClick != nullptr)
        countInButton.setEnabled (! busy);
    countInButton.setTooltip (busy ? translateInterfaceText (juce::String::fromUTF8 ("Indisponible pendant la prise ou sa synchronisation"))
                                   : translateInterfaceText (juce::String::fromUTF8 ("Décompte avant la prochaine prise")));

    // Menu entries may depend on the same states, so the menu bar is told to ask for them again.
    menuItemsChanged();
    updateWindowTitle();
}
} // namespace zendrel
