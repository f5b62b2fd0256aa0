/*
 * Turns key presses into main window commands. A press first wakes the timers, then may cancel a
 * pending MIDI learn, then is refused with an alert if a take is busy and the key would change the
 * project. What remains is looked up in the table from getKeyCommands, where the first matching
 * entry runs. isMainWindowShortcut answers from its own conditions without reading that table, so
 * a changed shortcut has to be considered in both places.
 */
#include "app/MainComponent.h"

namespace zendrel
{
namespace
{
    // Held mouse buttons are flags in the same word as Ctrl, Shift and Alt. Without this step,
    // exact comparisons of the raw flags would fail during a drag.
    juce::ModifierKeys withoutMouseButtons (const juce::KeyPress& key)
    {
        return key.getModifiers().withoutMouseButtons();
    }

    juce::juce_wchar lowerKeyCode (const juce::KeyPress& key)
    {
        return juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
    }

    // The letter typed, in lower case. With Ctrl held the platform may deliver a control
    // character, so the key code stands in for it.
    juce::juce_wchar typedLetter (const juce::KeyPress& key)
    {
        const auto character = key.getTextCharacter();
        if (character >= 32)
            return juce::CharacterFunctions::toLowerCase (character);
        // Ctrl+S may arrive as character 19, so key code 'S' is lowered to 's'. A key with neither
        // a printable character nor a letter code gives 0, which equals no shortcut letter.
        const auto code = lowerKeyCode (key);
        return code >= 'a' && code <= 'z' ? code : 0;
    }

    bool isDeleteKey (const juce::KeyPress& key)
    {
        return key.getKeyCode() == juce::KeyPress::backspaceKey || key.getKeyCode() == juce::KeyPress::deleteKey;
    }

    bool isZeroKey (const juce::KeyPress& key)
    {
        return key.getTextCharacter() == '0' || key.getKeyCode() == juce::KeyPress::numberPad0;
    }

    // True if Ctrl is held and the key is one of the letters, which must be lower case because the
    // key code is lowered first. Shift and Alt are ignored, so callers that care must test them.
    bool ctrlWith (const juce::KeyPress& key, const char* letters)
    {
        if (! withoutMouseButtons (key).isCtrlDown())
            return false;
        const auto code = lowerKeyCode (key);
        for (auto* l = letters; *l != 0; ++l)
            if (code == (juce::juce_wchar) *l)
                return true;
        return false;
    }

    bool noShiftCtrlAlt (const juce::KeyPress& key)
    {
        const auto mods = withoutMouseButtons (key);
        return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    }

    // Starts at the component itself and climbs through its parents, so a child within a text
    // editor counts too. Null gives false.
    bool isTextEditorOrInside (juce::Component* c)
    {
        for (; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
                return true;
        return false;
    }
} // namespace

// Returns the chord number that getKeyCommands passes to trackChord, or 0 for no chord. The two
// sets of numbers must stay in step.
int getTrackCreationShortcut (const juce::KeyPress& key)
{
    const auto mods = withoutMouseButtons (key).getRawFlags();
    const int ctrlShift = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
    const int ctrlAlt = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;
    const auto code = lowerKeyCode (key);

    // Modifiers must match exactly: Ctrl+Alt+A gives 2, but adding Shift gives 0.
    if (mods == ctrlAlt)
        return code == 'a' ? 2 : 0;
    if (mods != ctrlShift)
        return 0;
    switch (code)
    {
        case 'a': return 1;
        case 'i': return 3;
        case 'm': return 4;
        case 'u': return 5;
        case 'g': return 6;
        default:  return 0;
    }
}

bool isMainWindowShortcut (const juce::KeyPress& key)
{
    // Must come before the Ctrl branch, which returns at once and whose letters do not include A,
    // I, M, U or G.
    if (getTrackCreationShortcut (key) != 0)
        return true;
    const auto mods = withoutMouseButtons (key);
    if (mods.isCtrlDown())
        return ctrlWith (key, "cdnosvxz");
    if (noShiftCtrlAlt (key))
    {
        const auto code = lowerKeyCode (key);
        if (code == 'i' || code == 'r' || code == 's')
            return true;
    }
    // Shift is allowed, so layouts that need it to type 0 still work.
    if (! mods.isAltDown() && isZeroKey (key))
        return true;
    return isDeleteKey (key);
}

//==============================================================================
std::vector<MainComponent::KeyCommand> MainComponent::getKeyCommands()
{
    auto trackChord = [] (int chord) { return [chord] (const juce::KeyPress& k) { return getTrackCreationShortcut (k) == chord; }; };
    auto ctrlKey = [] (char letter, bool shift) {
        return [letter, shift] (const juce::KeyPress& k) {
            // The pointer from toRawUTF8 is valid until the temporary String dies at the end of
            // this expression, so it must not be stored. Comparing Shift for equality keeps Ctrl+S
            // apart from Ctrl+Shift+S.
            return ctrlWith (k, juce::String::charToString (letter).toRawUTF8())
                   && withoutMouseButtons (k).isShiftDown() == shift;
        };
    };
    auto plainLetter = [] (char letter) {
        return [letter] (const juce::KeyPress& k) { return noShiftCtrlAlt (k) && typedLetter (k) == (juce::juce_wchar) letter; };
    };

    return {
        // Track creation (refused during a take before this table is read).
        { trackChord (1), [this] { addAudioTrack (1); } },
        { trackChord (2), [this] { addAudioTrack (2); } },
        { trackChord (3), [this] { addInstrumentTrack(); } },
        { trackChord (4), [this] { addExternalMidiTrack(); } },
        { trackChord (5), [this] { addAuxTrack(); } },
        { trackChord (6), [this] { addGroupTrack(); } },

        // With Ctrl.
        { ctrlKey ('c', false), [this] { copySelectedClip(); } },
        { ctrlKey ('d', false), [this] { duplicateSelectedClip (false); } },
        { ctrlKey ('n', false), [this] { newProject(); } },
        { ctrlKey ('o', false), [this] { openProject(); } },
        { ctrlKey ('s', false), [this] { saveProject(); } },
        { ctrlKey ('s', true), [this] { saveProjectAs(); } },
        { ctrlKey ('v', false), [this] { pasteClipAtPlayhead(); } },
        { ctrlKey ('x', false), [this] { cutSelectedClip(); } },
        { ctrlKey ('z', false), [this] { undo(); } },
        { ctrlKey ('z', true), [this] { redo(); } },

        // Without Ctrl.
        { [] (const juce::KeyPress& k) { return k.getKeyCode() == juce::KeyPress::spaceKey && withoutMouseButtons (k).getRawFlags() == 0; },
          [this] { togglePlayPause(); } },
        { [] (const juce::KeyPress& k) { return ! withoutMouseButtons (k).isCtrlDown() && typedLetter (k) == 'i'; },
          [this] { toggleInspector(); } },
        { plainLetter ('r'), [this] { duplicateSelectedClip (true); } },
        { plainLetter ('s'), [this] { splitSelectedClip(); } },
        { [] (const juce::KeyPress& k) { auto m = withoutMouseButtons (k); return ! m.isCtrlDown() && ! m.isAltDown() && isZeroKey (k); },
          [this] { toggleSelectedClipsEnabled(); } },
        { [] (const juce::KeyPress& k) { return isDeleteKey (k); }, [this] { deleteSelectedClips(); } },
    };
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    TimerPace::wakeAll(); // a key may seek, select or start what the timers show
    // Handled before the take check, so MIDI learn can be cancelled while recording. With nothing
    // pending, Escape falls through and matches no entry.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && pendingMidiLearnTarget.isNotEmpty())
    {
        pendingMidiLearnTarget.clear();
        showTranslatedAlert ("Apprentissage MIDI", juce::String::fromUTF8 ("Apprentissage annulé."));
        return true;
    }

    const auto letter = typedLetter (key);
    if (isTakeBusy())
    {
        // Ctrl+C is missing from the letters, so copying still works during a take. Ctrl+Shift+Z
        // is covered because ctrlWith ignores Shift.
        const bool structural = getTrackCreationShortcut (key) != 0 || letter == 'r' || letter == 's'
                                || ctrlWith (key, "dxvnosz") || isDeleteKey (key);
        if (structural)
        {
            showTranslatedAlert ("Action indisponible pendant la prise",
                                 juce::String::fromUTF8 ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de modifier "
                                                         "la structure, ouvrir ou sauvegarder le projet."));
            return true;
        }
    }

    for (auto& command : getKeyCommands())
    {
        // An entry with no action is passed over and the search continues.
        if (command.matches (key) && command.perform != nullptr)
        {
            command.perform();
            return true;
        }
    }

    // "R" and "S" with any other modifiers mean nothing, and the arrangement does not get them either.
    return letter == 'r' || letter == 's';
}

bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    // Returning false leaves cut, copy and paste unconsumed for the text editor, instead of
    // applying them to clips.
    if (ctrlWith (key, "xcv") && isTextEditorOrInside (originatingComponent))
        return false;
    return keyPressed (key);
}
} // namespace zendrel
