// The audition keyboard, the MIDI-learn menu and the controller input of the instrument editor.

#include "editors/InstrumentEditorComponent.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
namespace
{
// Both ends are inclusive: 60 to 72 makes thirteen keys, the number of characters in the key
// string below.
constexpr int lowestAuditionNote = 60, highestAuditionNote = 72;

// One step up or down with wrap-around through items 1..count.
int steppedItem (int item, int count, bool up)
{
    // An id of 0, which a combo box returns with nothing selected, is treated as item 1. Going
    // down adds count - 1 instead of subtracting 1, so the remainder is never taken of a negative
    // number: with three items, down from 1 gives (0 + 2) % 3 + 1 = 3, and up from 3 gives 1.
    const int index = juce::jlimit (1, count, item) - 1;
    return (index + (up ? 1 : count - 1)) % count + 1;
}
} // namespace

void InstrumentEditorComponent::configureKeyboard()
{
    keyboard.setComponentID ("instrument-keyboard");
    keyboard.setName (translateInterfaceText (juce::String::fromUTF8 ("Clavier d’audition C3 à C4")));
    keyboard.setDescription (translateInterfaceText (juce::String::fromUTF8 ("Jouer le son courant avec la souris ou le clavier de l’ordinateur")));
    keyboard.setAvailableRange (lowestAuditionNote, highestAuditionNote);
    keyboard.setLowestVisibleKey (lowestAuditionNote);
    keyboard.setOctaveForMiddleC (3);   // note 60 is C3, as everywhere in the program

    // The thirteen keys of the home rows of a French keyboard, from C to the next C.
    keyboard.clearKeyMappings();
    // Key mappings are offsets from this octave: 60 / 12 = 5, so offset 0 ("a") plays note 60 and
    // offset 12 ("d") plays note 72.
    keyboard.setKeyPressBaseOctave (lowestAuditionNote / 12);
    const juce::String keys ("azertyuiopqsd");
    for (int i = 0; i < keys.length(); ++i)
        keyboard.setKeyPressForNote (juce::KeyPress (keys[i], juce::ModifierKeys(), 0), i);

    keyboard.setScrollButtonsVisible (false);
    keyboard.setMidiChannel (1);
    keyboard.setWantsKeyboardFocus (true);
    keyboard.setMouseClickGrabsKeyboardFocus (true);
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xffe8edf1));
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff202630));
    keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colour (0xff151925).withAlpha (0.55f));
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, juce::Colour (0xff8be8bd).withAlpha (0.22f));
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour (0xff8be8bd).withAlpha (0.65f));

    // From here on, notes played through keyboardState reach handleNoteOn and handleNoteOff.
    keyboardState.addListener (this);
    addAndMakeVisible (keyboard);
}

void InstrumentEditorComponent::AuditionKeyboard::paint (juce::Graphics& g)
{
    // The base class paints first, because the fill below has to cover what it drew to the right
    // of the last key.
    juce::MidiKeyboardComponent::paint (g);
    // The last key's closing line lies just right of it.
    const float keysEnd = getRectangleForKey (getRangeEnd()).getRight() + 1.0f;
    g.setColour (juce::Colour (0xff151925));
    g.fillRect (getLocalBounds().toFloat().withLeft (keysEnd));
}

// Channel and velocity are ignored. The note is also kept as lastAuditionNote, from which the
// waveform display works out the speed and duration it shows; it stays set after the key is
// released.
void InstrumentEditorComponent::handleNoteOn (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    lastAuditionNote = midiNoteNumber;
    // A note is stored once even if a second note-on arrives before its note-off, but the callback
    // below still runs for both.
    if (std::find (heldNotes.begin(), heldNotes.end(), midiNoteNumber) == heldNotes.end())
        heldNotes.push_back (midiNoteNumber);
    if (auditionNote)
        auditionNote (midiNoteNumber, true);
}

void InstrumentEditorComponent::handleNoteOff (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    // Erasing a note that is not in the list does nothing, so an unmatched note-off is harmless
    // here.
    heldNotes.erase (std::remove (heldNotes.begin(), heldNotes.end(), midiNoteNumber), heldNotes.end());
    if (auditionNote)
        auditionNote (midiNoteNumber, false);
}

//==============================================================================
void InstrumentEditorComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || ! requestMidiLearn)
        return;

    // The click may land on an inner child of a control, so climb to the nearest component that
    // has an id. That id is what the MIDI assignment is made for.
    auto* target = e.originalComponent;
    while (target != nullptr && target != this && target->getComponentID().isEmpty())
        target = target->getParentComponent();

    if (target == nullptr || target == this || ! target->getComponentID().startsWith ("instrument-"))
        return;

    juce::PopupMenu menu;
    menu.addItem (1, translateInterfaceText (juce::String::fromUTF8 ("Apprendre une commande MIDI…")));
    menu.addItem (2, translateInterfaceText (juce::String::fromUTF8 ("Supprimer l’affectation MIDI")));
    // The menu returns at once and answers later, when the editor or the control may be gone. The
    // callback therefore holds a SafePointer to the editor and a copy of the id, not a pointer to
    // the control.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [editor = juce::Component::SafePointer<InstrumentEditorComponent> (this), id = target->getComponentID()] (int result) {
                            if (editor != nullptr)
                                editor->midiLearnMenuFinished (id, result);
                        });
}

void InstrumentEditorComponent::midiLearnMenuFinished (const juce::String& controlId, int result)
{
    // A result of 0 means the menu was dismissed. The second argument is true for removing the
    // assignment (item 2) and false for learning one (item 1).
    if (result != 0 && requestMidiLearn)
        requestMidiLearn (controlId, result == 2);
}

//==============================================================================
bool InstrumentEditorComponent::handleControllerMidi (const juce::MidiMessage& message)
{
    if (! message.isController())
        return false;

    const int number = message.getControllerNumber();
    const int value = message.getControllerValue();
    const bool sampler = isSamplerPage();

    if (number == 114 || number == 28)
    {
        // Values above 64 step up and values below step down. The distance from 64 is not used, so
        // 65 and 70 both move one item.
        if (value == 64)
            return true;   // a relative encoder at rest
        auto& combo = sampler ? samplerModeCombo : waveformCombo;
        // The synchronous notification runs the combo's onChange before this returns, so the step
        // takes the same path as a choice made with the mouse.
        combo.setSelectedId (steppedItem (combo.getSelectedId(), sampler ? 3 : 4, value > 64), juce::sendNotificationSync);
        return true;
    }

    if (sampler && (number == 115 || number == 118))
    {
        // Only a non-zero value toggles. A value of 0, as a button sends on release, is still
        // reported as handled but changes nothing.
        if (value != 0)
            reverseToggle.setToggleState (! reverseToggle.getToggleState(), juce::sendNotificationSync);
        return true;
    }

    // A controller without a row for the current page gives an empty id; when no knob is found,
    // the caller is told that the message was not used.
    auto* slot = findKnob (instrumentControllerTarget (number, sampler));
    if (slot == nullptr)
        return false;
    // The value is taken as a position along the slider's travel, so any skew applies: 0 is the
    // minimum and 127 the maximum.
    slot->slider.setValue (slot->slider.proportionOfLengthToValue (value / 127.0), juce::sendNotificationAsync);
    return true;
}

// Returns true only if the message was used. Knobs take controllers alone; the combos and the
// reverse switch also take note-ons.
bool InstrumentEditorComponent::applyMidiLearnedControl (const juce::String& controlId, const juce::MidiMessage& message)
{
    if (auto* slot = findKnob (controlId))
    {
        if (! message.isController())
            return false;
        slot->slider.setValue (slot->slider.proportionOfLengthToValue (message.getControllerValue() / 127.0), juce::sendNotificationSync);
        return true;
    }

    if (! (message.isNoteOn() || message.isController()))
        return false;
    // A note-on counts as full travel whatever its velocity, so on a combo it selects the last
    // item.
    const double x = message.isNoteOn() ? 1.0 : message.getControllerValue() / 127.0;

    // Spreads 0..1 over items 1..count. With four items, controller value 64 gives 0.504 * 3 =
    // 1.51, rounded to 2, hence item 3; 127 gives item 4.
    const auto choose = [x] (juce::ComboBox& combo, int count) {
        combo.setSelectedId (juce::jmin (count, juce::roundToInt (x * (count - 1)) + 1), juce::sendNotificationSync);
        return true;
    };

    if (controlId == waveformCombo.getComponentID())
        return choose (waveformCombo, 4);
    if (controlId == octaveCombo.getComponentID())
        return choose (octaveCombo, 3);
    if (controlId == lfoTargetCombo.getComponentID())
        return choose (lfoTargetCombo, 3);
    if (controlId == samplerModeCombo.getComponentID())
        return choose (samplerModeCombo, 3);

    if (controlId == reverseToggle.getComponentID())
    {
        // A note flips the switch, while a controller sets it outright: 63 / 127 is just under one
        // half and means off, 64 means on.
        const bool on = message.isNoteOn() ? ! reverseToggle.getToggleState() : x >= 0.5;
        reverseToggle.setToggleState (on, juce::sendNotificationSync);
        return true;
    }

    return false;
}

} // namespace zendrel
