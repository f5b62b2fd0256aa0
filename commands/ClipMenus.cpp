// The right-click menus of audio clips, MIDI clips and markers, and what their items do. The
// clip menus act on the arrangement's whole selection as it is when the pick arrives; only the
// piano-roll item uses the clicked clip.

#include "app/MainComponent.h"
#include "commands/ClipMenus.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
namespace
{
    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    // Takes the singular text as an untranslated UTF-8 literal and translates whichever text is
    // chosen. A count of 0 or 1 gives the singular, 2 or more the plural.
    juce::String deleteItemText (int selectedClipCount, const char* singleText)
    {
        return translateInterfaceText (utf8 (selectedClipCount > 1 ? "Supprimer les clips sélectionnés" : singleText));
    }
} // namespace

// Only builds the menu. The item ids set here come back as the result that
// handleAudioClipMenuResult compares, so an item added here needs a branch there.
juce::PopupMenu makeAudioClipMenu (bool selectionHasEnabledClip, int selectedClipCount)
{
    juce::PopupMenu menu;
    menu.addItem (clipmenu::audioToggleEnabled, translateInterfaceText (clipEnableMenuText (selectionHasEnabledClip, selectedClipCount)));
    menu.addSeparator();
    menu.addItem (clipmenu::audioDelete, deleteItemText (selectedClipCount, "Supprimer le clip audio"));
    return menu;
}

// When the piano roll is not available its item stays visible but greyed out, so the layout of the
// menu does not change.
juce::PopupMenu makeMidiClipMenu (bool selectionHasEnabledClip, int selectedClipCount, bool pianoRollAvailable)
{
    juce::PopupMenu menu;
    menu.addItem (clipmenu::midiOpenEditor, translateInterfaceText (utf8 ("Ouvrir l’éditeur MIDI (piano roll)…")), pianoRollAvailable);
    menu.addSeparator();
    menu.addItem (clipmenu::midiToggleEnabled, translateInterfaceText (clipEnableMenuText (selectionHasEnabledClip, selectedClipCount)));
    menu.addSeparator();
    menu.addItem (clipmenu::midiDelete, deleteItemText (selectedClipCount, "Supprimer le clip MIDI"));
    return menu;
}

// Its single item is answered by handleMarkerContextMenuResult.
juce::PopupMenu makeMarkerMenu()
{
    juce::PopupMenu menu;
    menu.addItem (clipmenu::markerDelete, translateInterfaceText (utf8 ("Supprimer le repère")));
    return menu;
}

//==============================================================================
void MainComponent::showAudioClipContextMenu (const juce::String&, juce::Component* target)
{
    // The count and the enabled state are read as the menu opens and serve its texts only; the
    // commands read the selection again when they run.
    const int count = arrangementView != nullptr ? arrangementView->selectedClipIds.size() : 0;
    interfaceDialogs().showMenu (makeAudioClipMenu (selectionHasEnabledClip(), count),
                                 juce::PopupMenu::Options().withTargetComponent (target).withMousePosition(),
                                 [safeThis = juce::Component::SafePointer<MainComponent> (this)] (int result) {
                                     // The answer arrives after this method has returned, and the
                                     // window may have been destroyed by then. The safe pointer is
                                     // null in that case and the pick is dropped.
                                     if (safeThis != nullptr)
                                         safeThis->handleAudioClipMenuResult (result);
                                 });
}

void MainComponent::showMidiClipContextMenu (const juce::String& clipId, juce::Component* target)
{
    const int count = arrangementView != nullptr ? arrangementView->selectedClipIds.size() : 0;
    // The clip id is captured by value, since the caller's string may be gone when the answer
    // comes. The piano-roll item is always enabled from here.
    interfaceDialogs().showMenu (makeMidiClipMenu (selectionHasEnabledClip(), count, true),
                                 juce::PopupMenu::Options().withTargetComponent (target).withMousePosition(),
                                 [safeThis = juce::Component::SafePointer<MainComponent> (this), clipId] (int result) {
                                     if (safeThis != nullptr)
                                         safeThis->handleMidiClipMenuResult (clipId, result);
                                 });
}

void MainComponent::showMarkerContextMenu (const juce::String& markerId, juce::Component* target)
{
    // The marker has no selection to fall back on, so its id travels with the callback, again as a
    // copy.
    interfaceDialogs().showMenu (makeMarkerMenu(), juce::PopupMenu::Options().withTargetComponent (target).withMousePosition(),
                                 [safeThis = juce::Component::SafePointer<MainComponent> (this), markerId] (int result) {
                                     if (safeThis != nullptr)
                                         safeThis->handleMarkerContextMenuResult (markerId, result);
                                 });
}

//==============================================================================
void MainComponent::handleAudioClipMenuResult (int itemId)
{
    // Closing the menu without a choice gives 0, which JUCE keeps for that purpose, and neither
    // branch runs. The take is checked only after a delete was picked, so its refusal cannot
    // appear for another item.
    if (itemId == clipmenu::audioToggleEnabled)
        toggleSelectedClipsEnabled(); // it answers a take itself
    else if (itemId == clipmenu::audioDelete && ! refuseDuringTake ("supprimer des clips"))
        deleteSelectedClips();
}

void MainComponent::handleMidiClipMenuResult (const juce::String& clipId, int itemId)
{
    // The only branch that uses clipId; the other two act on the selection, which can hold audio
    // clips as well.
    if (itemId == clipmenu::midiOpenEditor)
        showMidiEditor (clipId); // it answers a take itself
    else if (itemId == clipmenu::midiToggleEnabled)
        toggleSelectedClipsEnabled();
    else if (itemId == clipmenu::midiDelete && ! refuseDuringTake ("supprimer des clips"))
        deleteSelectedClips();
}

void MainComponent::handleMarkerContextMenuResult (const juce::String& markerId, int itemId)
{
    // Leaves before any edit begins when the menu was dismissed.
    if (itemId != clipmenu::markerDelete)
        return;

    // Markers live in the model only: the edit is not rebuilt, so playback goes on.
    const bool removed = applyProjectEdit (juce::String::fromUTF8 ("supprimer un repère"), {},
                                           [markerId] (pedagogical::ProjectModel& model, juce::String&) {
                                               // Its result becomes the result of the edit, so a
                                               // marker that has disappeared since the menu opened
                                               // is reported as no change.
                                               return model.removeMarker (markerId);
                                           },
                                           EngineFollowUp::none);
    // With no rebuild to refresh the arrangement, the marker would stay drawn without this
    // repaint.
    if (removed && arrangementView != nullptr)
        arrangementView->repaint();
}
} // namespace zendrel
