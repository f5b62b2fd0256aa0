#pragma once

// The context menus of clips and markers, built apart from the main component so that a test
// reads their items without opening them.

#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel
{
namespace clipmenu
{
    // Audio clip menu
    inline constexpr int audioToggleEnabled = 1;
    inline constexpr int audioDelete = 2;

    // MIDI clip menu
    inline constexpr int midiOpenEditor = 1;
    inline constexpr int midiToggleEnabled = 2;
    inline constexpr int midiDelete = 3;

    // Marker menu
    inline constexpr int markerDelete = 1;
} // namespace clipmenu

/** The toggle and delete items, worded for one clip or for the selected clips. */
juce::PopupMenu makeAudioClipMenu (bool selectionHasEnabledClip, int selectedClipCount);

/** The piano-roll item (enabled only when a piano roll can be opened), the toggle and delete. */
juce::PopupMenu makeMidiClipMenu (bool selectionHasEnabledClip, int selectedClipCount, bool pianoRollAvailable);

juce::PopupMenu makeMarkerMenu();

/** What the enable switch announces: the number of clips and what became of them. */
juce::String makeClipEnableAnnouncement (int clipCount, bool enabled);

} // namespace zendrel
