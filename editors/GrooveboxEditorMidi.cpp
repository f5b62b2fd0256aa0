// Controller pads, voice buttons and knobs, learned assignments, and the MIDI-learn menu.

#include "editors/GrooveboxEditorComponent.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
namespace
{
constexpr int padChannel = 10;
// Sixteen notes for eight steps: the step is the offset modulo the step count, so notes 36 and 44
// both address step 0, and note 47 addresses step 3.
constexpr int firstPadNote = 36, lastPadNote = 51;

bool isPadNote (const juce::MidiMessage& m)
{
    return m.getChannel() == padChannel && m.getNoteNumber() >= firstPadNote && m.getNoteNumber() <= lastPadNote;
}

// The decimal index that ends a control ID ("groove-volume-3" gives 3), or -1.
int indexAfter (const juce::String& text)
{
    // The empty test is needed because containsOnly accepts an empty string. The length limit
    // keeps the number small; "1000" and "2a" both give -1, which callers treat as not found.
    return text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() <= 3 ? text.getIntValue() : -1;
}
} // namespace

bool GrooveboxEditorComponent::handleControllerMidi (const juce::MidiMessage& message, bool modifierHeld)
{
    // Reporting the message as unused leaves it to the caller, pad releases included.
    if (modifierHeld)
        return false;

    if (message.isController() && (message.getControllerNumber() == 118 || message.getControllerNumber() == 115))
    {
        // A non-zero value selects the next voice, wrapping from the last to the first. Zero
        // changes nothing but is still reported as used. The selection is not part of the pattern,
        // so it needs no commit.
        if (message.getControllerValue() != 0)
        {
            selectedVoice = (selectedVoice + 1) % pedagogical::grooveboxVoiceCount;
            repaint();
        }
        return true;
    }

    if (message.isNoteOn() && isPadNote (message))
    {
        const int step = (message.getNoteNumber() - firstPadNote) % pedagogical::GrooveboxState::stepCount;
        auto copy = state;
        auto& level = copy.voices[(size_t) selectedVoice].steps[(size_t) step];
        // A pad toggles: a step at any level goes silent, and a silent one takes its level from
        // how hard the pad was hit. JUCE reports a note-on with velocity 0 as a note-off, so it
        // does not get here.
        level = level != 0 ? 0 : grooveboxLevelFromVelocity (message.getVelocity());
        applyState (copy, true);
        return true;
    }

    // Releases change nothing but are claimed, so that the caller does not see half of a pad hit
    // as unused.
    if (message.isNoteOff() && isPadNote (message))
        return true;

    return false;
}

juce::Component* GrooveboxEditorComponent::findControl (const juce::String& controlId)
{
    if (controlId.startsWith ("groove-variant-"))
    {
        const int v = indexAfter (controlId.fromLastOccurrenceOf ("-", false, false));
        return v >= 0 && v < pedagogical::grooveboxVoiceCount ? &rows[(size_t) v]->variant : nullptr;
    }

    if (controlId.startsWith ("groove-step-"))
    {
        // "groove-step-2-5" leaves "2-5", which gives voice 2 and step 5. An ID without exactly
        // two parts is refused.
        const auto parts = juce::StringArray::fromTokens (controlId.substring (juce::String ("groove-step-").length()), "-", {});
        if (parts.size() != 2)
            return nullptr;
        const int v = indexAfter (parts[0]), j = indexAfter (parts[1]);
        if (v < 0 || v >= pedagogical::grooveboxVoiceCount || j < 0 || j >= pedagogical::GrooveboxState::stepCount)
            return nullptr;
        return rows[(size_t) v]->steps[(size_t) j].get();
    }

    if (controlId.startsWith ("groove-volume-"))
    {
        const int v = indexAfter (controlId.fromLastOccurrenceOf ("-", false, false));
        return v >= 0 && v < pedagogical::grooveboxVoiceCount ? &rows[(size_t) v]->volume : nullptr;
    }

    // Reached by the transport controls, which are direct children found by their full ID.
    for (auto* child : getChildren())
        if (child->getComponentID() == controlId)
            return child;
    return nullptr;
}

bool GrooveboxEditorComponent::applyMidiLearnedControl (const juce::String& controlId, const juce::MidiMessage& message, bool pickup)
{
    // Volumes go straight to applyState instead of through the slider, so pickup can compare the
    // knob with the volume held in the state and the edit is complete on return.
    if (controlId.startsWith ("groove-volume-"))
    {
        const int v = indexAfter (controlId.fromLastOccurrenceOf ("-", false, false));
        if (v < 0 || v >= pedagogical::grooveboxVoiceCount || ! message.isController())
            return false;

        const int value = message.getControllerValue();
        double volume = grooveboxVolumeFromControllerValue (value);
        if (pickup)
        {
            // Each voice has its own pickup entry, so catching one volume leaves the others
            // uncaught.
            const auto caught = applyGrooveboxKnobPickup (pickups[(size_t) v], state.voices[(size_t) v].volumeDb, value);
            if (! caught.has_value())
                return true;   // the knob has not reached the on-screen volume yet
            volume = *caught;
        }

        auto copy = state;
        copy.voices[(size_t) v].volumeDb = volume;
        applyState (copy, true);
        return true;
    }

    auto* control = findControl (controlId);
    if (control == nullptr)
        return false;

    if (auto* slider = dynamic_cast<juce::Slider*> (control))
    {
        if (! message.isController())
            return false;
        // Spreads 0 to 127 evenly over the range. For the tempo, 64 gives 40 + 200 * 64 / 127,
        // about 140.8, which the slider's step of 1 turns into 141. The notification then leads
        // through onValueChange to applyState.
        const auto value = slider->getMinimum() + (slider->getMaximum() - slider->getMinimum()) * message.getControllerValue() / 127.0;
        slider->setValue (value, juce::sendNotificationAsync);
        return true;
    }

    if (auto* combo = dynamic_cast<juce::ComboBox*> (control))
    {
        if (! message.isController())
            return false;
        const int count = combo->getNumItems();
        // Spreads the controller over the item indices: with two items, 63 gives 0.496 and selects
        // the first, 64 gives 0.504 and selects the second. The inner jmax keeps the upper limit
        // at 0 for an empty list.
        const int index = juce::jlimit (0, juce::jmax (0, count - 1), roundHalfToEven (message.getControllerValue() * (count - 1) / 127.0));
        combo->setSelectedItemIndex (index, juce::sendNotificationAsync);
        return true;
    }

    if (auto* button = dynamic_cast<juce::Button*> (control))
    {
        if (! (message.isNoteOn() || message.isController()))
            return false;
        // Runs the button's onClick as a mouse click would, so a step moves to its next level and
        // ignores the velocity.
        button->triggerClick();
        return true;
    }

    return false;
}

GrooveboxPadState GrooveboxEditorComponent::getControllerPadState() const
{
    GrooveboxPadState pads;
    pads.selectedVoice = selectedVoice;
    pads.stepLevels = state.voices[(size_t) selectedVoice].steps;
    pads.currentStep = currentStep;
    return pads;
}

//==============================================================================
void GrooveboxEditorComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || ! requestMidiLearn)
        return;

    // The editor listens to its nested children, so the click may have landed on an inner part
    // such as a slider's text box, which has no ID. Climbing to the first parent with an ID finds
    // the control it belongs to.
    auto* target = e.originalComponent;
    while (target != nullptr && target != this && target->getComponentID().isEmpty())
        target = target->getParentComponent();

    if (target == nullptr || target == this)
        return;

    const auto id = target->getComponentID();
    if (id.startsWith ("groove-") || id.startsWith ("groovebox-"))
        showMidiLearnMenu (id);
}

void GrooveboxEditorComponent::showMidiLearnMenu (const juce::String& controlId)
{
    juce::PopupMenu menu;
    menu.addItem (1, translateInterfaceText (juce::String::fromUTF8 ("Apprendre une commande MIDI…")));
    menu.addItem (2, translateInterfaceText (juce::String::fromUTF8 ("Supprimer l’affectation MIDI")));

    // The menu returns at once and the choice arrives later, when the editor may be gone. The weak
    // reference then reads as null, and the ID is captured by value. Result 0 means the menu was
    // dismissed.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [editor = juce::WeakReference<GrooveboxEditorComponent> (this), controlId] (int result) {
                            if (result == 0 || editor == nullptr || ! editor->requestMidiLearn)
                                return;
                            editor->requestMidiLearn (controlId, result == 2);
                        });
}

} // namespace zendrel
