// The instrument editor's knobs: one factory, the value-change rule that groups a drag into one
// gesture, the captions and the knob look.

#include "editors/InstrumentEditorComponent.h"

#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{
namespace
{
// Angles run clockwise from the top, so the sweep covers 270 degrees from lower left (225) to
// lower right (495), with the middle of the travel pointing straight up.
constexpr float knobStartAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float knobEndAngle = juce::MathConstants<float>::pi * 2.75f;
} // namespace

// Builds a slot, wires its slider to the state through getter and setter, and hands it to knobs.
// The slots live on the heap, so the returned reference stays valid when the vector grows.
// valueText must be callable, since it is used at once for the tooltip.
InstrumentEditorComponent::KnobSlot& InstrumentEditorComponent::addKnob (
    const juce::String& controlId, const juce::String& label, const juce::String& description, juce::Colour colour,
    bool synthPageKnob, std::function<double (const InstrumentEditorState&)> getter,
    std::function<void (InstrumentEditorState&, double)> setter, double minimum, double maximum, double interval,
    double defaultValue, std::function<juce::String (double)> valueText, double skewMidPoint,
    std::function<double (const juce::String&)> textValue)
{
    auto slot = std::make_unique<KnobSlot>();
    slot->controlId = controlId;
    slot->label = label;
    slot->colour = colour;
    slot->getter = std::move (getter);
    slot->setter = std::move (setter);
    slot->synthPage = synthPageKnob;

    auto& slider = slot->slider;
    slider.setComponentID (controlId);
    slider.setName (description);
    // valueText is called here and moved into the slider further down, so this line has to stay
    // ahead of that move.
    slider.setTooltip (description + translateInterfaceText (juce::String::fromUTF8 (" — Maj : réglage fin · Double-clic : "))
                       + valueText (defaultValue));
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 92, 19);
    slider.setTextBoxIsEditable (true);
    slider.setRange (minimum, maximum, interval);
    // The skew is worked out from the range, so the range is set first. A midpoint on or outside
    // the limits leaves the travel linear, which lets a caller opt out by passing such a value.
    if (minimum < skewMidPoint && skewMidPoint < maximum)
        slider.setSkewFactorFromMidPoint (skewMidPoint);
    slider.setRotaryParameters (knobStartAngle, knobEndAngle, true);
    // Plain dragging is absolute, with 180 pixels for the full range. The velocity parameters
    // matter only while Shift is held, which swaps the mode and gives the fine adjustment named in
    // the tooltip.
    slider.setVelocityBasedMode (false);
    slider.setMouseDragSensitivity (180);
    slider.setVelocityModeParameters (0.18, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    // The empty modifier set turns off the modifier-click reset that JUCE otherwise binds to Alt,
    // leaving double-click as the reset gesture.
    slider.setDoubleClickReturnValue (true, defaultValue, {});
    slider.textFromValueFunction = std::move (valueText);
    slider.valueFromTextFunction = textValue != nullptr ? std::move (textValue) : [] (const juce::String& text) {
        return InstrumentTextValue::number (text);
    };
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xfff0f3f7));
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff0e1118));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setLookAndFeel (knobLook.get());

    // The callbacks keep a raw pointer to the slot. It survives the move into knobs below, because
    // only the owning pointer moves and not the slot itself.
    auto* s = slot.get();
    // gestureOpen starts false because pressing the mouse changes nothing yet; the first real
    // change opens the gesture.
    slider.onDragStart = [s] {
        s->dragging = true;
        s->gestureOpen = false;
    };
    slider.onDragEnd = [s] {
        s->dragging = false;
        s->gestureOpen = false;
    };
    slider.onValueChange = [this, s] { knobValueChanged (*s); };

    addAndMakeVisible (slider);
    // Refreshes the text box now that the conversion functions are installed, so it shows
    // valueText's format from the start.
    slider.updateText();
    knobs.push_back (std::move (slot));
    return *knobs.back();
}

// A drag begins one gesture at its first change and commits every step; a typed value, a reset,
// a wheel step or a controller message each begin their own.
void InstrumentEditorComponent::knobValueChanged (KnobSlot& slot)
{
    // While updatingControls is set, slider movements are not written back to the state.
    if (updatingControls)
        return;

    // The setter works on a copy, so a step that leaves the state equal, for instance after
    // rounding, ends here and opens no gesture.
    auto copy = state;
    slot.setter (copy, slot.slider.getValue());
    if (instrumentEditorStatesEqual (copy, state))
        return;

    // In a drag with three changes, applyState is told to begin a gesture for the first and to
    // continue it for the other two. If it returns false, gestureOpen stays false and the next
    // step tries to begin again. Outside a drag, continuing is always false.
    const bool continuing = slot.dragging && slot.gestureOpen;
    if (applyState (copy, ! continuing) && slot.dragging)
        slot.gestureOpen = true;
}

// Searches in creation order and returns the first match, or null for an unknown id, so callers
// must check. The slot remains owned by knobs.
InstrumentEditorComponent::KnobSlot* InstrumentEditorComponent::findKnob (const juce::String& controlId)
{
    for (auto& slot : knobs)
        if (slot->controlId == controlId)
            return slot.get();
    return nullptr;
}

void InstrumentEditorComponent::paintCaptions (juce::Graphics& g)
{
    g.setFont (juce::Font (8.7f, juce::Font::bold));
    for (auto& slot : knobs)
    {
        // The two flags have opposite senses, so equality means that the knob belongs to the page
        // not on show.
        if (slot->synthPage == isSamplerPage() || ! slot->slider.isVisible())
            continue;
        g.setColour (slot->colour.withAlpha (0.96f));
        // labelBounds is the knob's whole cell, not just its caption strip. Cutting it to 16
        // pixels keeps the text clear of the slider, which starts 17 pixels down.
        g.drawFittedText (slot->label, slot->labelBounds.withHeight (16), juce::Justification::centred, 1);
    }

    const juce::Colour mint (0xff8be8bd), violet (0xff7a57ff);
    // The caption takes the 17 pixels above the combo box, so the layouts must leave at least that
    // much free there.
    const auto caption = [&g] (const juce::Component& combo, const juce::String& text, juce::Colour colour) {
        g.setColour (colour.withAlpha (0.96f));
        g.drawFittedText (text, { combo.getX(), combo.getY() - 17, combo.getWidth(), 16 }, juce::Justification::centred, 1);
    };

    if (isSamplerPage())
    {
        caption (samplerModeCombo, translateInterfaceText ("MODE DE LECTURE"), mint);
    }
    else
    {
        caption (waveformCombo, translateInterfaceText (juce::String::fromUTF8 ("FORME D’ONDE")), mint);
        caption (octaveCombo, translateInterfaceText ("OCTAVE"), mint);
        caption (lfoTargetCombo, translateInterfaceText ("DESTINATION"), violet);
    }
}

//==============================================================================
InstrumentEditorComponent::KnobLookAndFeel::KnobLookAndFeel()
{
    // The drawable is built once per look and reused at each repaint.
    createKnobDrawable (skin);
}

void InstrumentEditorComponent::KnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                   float position, float startAngle, float endAngle,
                                                                   juce::Slider& slider)
{
    // Six pixels are left on each side for the tick marks, the longest of which ends 5 pixels
    // outside the body. A 92 by 96 slider gives a diameter of 80; the floor of 20 wins over the
    // margin in very small ones.
    const float d = (float) juce::jmax (juce::jmin (width, height) - 12, 20);
    const float r = d * 0.5f;
    const auto centre = juce::Rectangle<int> (x, y, width, height).toFloat().getCentre();

    for (int i = 0; i <= 10; ++i)
    {
        const bool middle = i == 5;
        const float angle = startAngle + (float) i / 10.0f * (endAngle - startAngle);
        // With angles measured clockwise from the top and y pointing down, sine gives x and
        // negated cosine gives y. Tick 5 falls at mid-travel and is drawn longer and brighter.
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        g.setColour (juce::Colour (0xff9da8b8).withAlpha (middle ? 0.62f : 0.28f));
        g.drawLine ({ centre + direction * (r + 1.0f), centre + direction * (r + (middle ? 5.0f : 3.0f)) }, middle ? 1.3f : 1.0f);
    }

    const auto colour = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const float side = juce::jmax (d - 4.0f, 0.0f);
    drawSvgRotaryKnob (skin, g, { centre.x - r + 2.0f, centre.y - r + 2.0f, side, side }, position, colour,
                       slider.isEnabled() ? 1.0f : 0.32f, startAngle, endAngle);

    // Passing true also counts focus in a child, so the ring stays while a value is being typed in
    // the text box.
    if (slider.hasKeyboardFocus (true))
    {
        const float ring = juce::jmax (d - 2.0f, 0.0f);
        g.setColour (colour.withAlpha (0.82f));
        g.drawEllipse ({ centre.x - r + 1.0f, centre.y - r + 1.0f, ring, ring }, 1.8f);
    }
}

} // namespace zendrel
