/*
 * Places the controls of the editor and paints what surrounds them. resized picks a layout from
 * the effect number, gives the sliders their bounds and stores the rectangles of the diagram, the
 * panel and the knob cells. paint reads those rectangles back, so it relies on a resized that ran
 * once the knobs existed. It leaves the diagram to the draw function of the effect, while the
 * nested LookAndFeel draws the knobs themselves from its own skin.
 */
#include "editors/AuxInsertEditorComponent.h"

#include "language/InterfaceTranslation.h"
#include "editors/AuxInsertEditorDiagrams.h"

#include <cmath>

namespace zendrel
{

namespace
{
const juce::Colour background { 0xff171a1f };
const juce::Colour raised { 0xff2c313a };
const juce::Colour controlsPanel { 0xff22262d };
const juce::Colour mainText { 0xffe9edf2 };
const juce::Colour mutedText { 0xff9ca6b3 };
const juce::Colour teal { 0xff72d1bc };
} // namespace

AuxInsertEditorComponent::KnobLookAndFeel::KnobLookAndFeel()
{
    // Done once per LookAndFeel, so that the skin is ready before the first knob is drawn.
    createKnobDrawable (skin);
}

void AuxInsertEditorComponent::KnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                 float position, float startAngle, float endAngle,
                                                                 juce::Slider& slider)
{
    // Taking off 12 pixels leaves 6 on each side for the ticks, which reach up to 5 beyond the
    // radius: a slider of 142 by 120 gets a knob of 108. The floor of 18 keeps a tiny knob visible
    // at the cost of that margin.
    const float size = juce::jmax ((float) juce::jmin (width, height) - 12.0f, 18.0f);
    const float radius = size * 0.5f;
    const float left = (float) x + (float) width * 0.5f - radius;
    const float top = (float) y + (float) height * 0.5f - radius;
    const float cx = left + radius, cy = top + radius;
    const auto colour = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const bool enabled = slider.isEnabled();
    const float opacity = enabled ? 1.0f : 0.32f;

    for (int i = 0; i <= 10; ++i)
    {
        const bool middle = i == 5;
        // Rotary angles run clockwise from twelve o'clock, hence the sine for x and the negated
        // cosine for y below. The eleven ticks cut the sweep into ten equal parts, with the longer
        // one at half travel.
        const float angle = startAngle + (float) i / 10.0f * (endAngle - startAngle);
        const float inner = radius + 1.0f, outer = radius + (middle ? 5.0f : 3.0f);
        const float s = std::sin (angle), c = std::cos (angle);
        g.setColour (mutedText.withAlpha ((middle ? 0.7f : 0.4f) * opacity));
        g.drawLine (cx + inner * s, cy - inner * c, cx + outer * s, cy - outer * c, middle ? 1.4f : 1.0f);
    }

    const float side = juce::jmax (size - 4.0f, 0.0f);
    drawSvgRotaryKnob (skin, g, { left + 2.0f, top + 2.0f, side, side }, position, colour, opacity, startAngle, endAngle);

    // Passing true also counts focus held by a child of the slider, such as its value box while a
    // number is typed.
    const bool focused = slider.hasKeyboardFocus (true);
    if (enabled && (slider.isMouseOverOrDragging() || focused))
    {
        const float ring = juce::jmax (size - 2.0f, 0.0f);
        g.setColour (colour.withAlpha (focused ? 0.88f : 0.55f));
        g.drawEllipse (left + 1.0f, top + 1.0f, ring, ring, focused ? 2.0f : 1.3f);
    }
}

//==============================================================================
void AuxInsertEditorComponent::placeKnob (const juce::String& controlId, juce::Rectangle<int> cell)
{
    // An id without a knob is passed over silently, so a misspelt one shows only as a slider that
    // never gets its bounds.
    if (auto* knob = findKnob (controlId))
    {
        knob->cellBounds = cell;
        // The top 18 pixels stay free for the caption that paint draws from cellBounds. A cell
        // lower than that gives a slider of height 0, not a negative one.
        knob->slider.setBounds (cell.withTrimmedTop (juce::jmin (18, cell.getHeight())));
    }
}

void AuxInsertEditorComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // Ends at w - 218, 12 pixels before the badge that paint draws at w - 206, so the two have to
    // move together.
    bypassButton.setBounds (w - 360, 12, 142, 30);
    diagramArea = { 12, 66, 430, h - 136 };
    controlsArea = { 454, 66, w - 466, h - 136 };

    const int cx = controlsArea.getX(), cy = controlsArea.getY(), ch = controlsArea.getHeight();
    // The ids must match those given when the knobs were added. Any other effect number places no
    // control of its own, but the presets are still laid out.
    switch (parameters.effect)
    {
        case 0:
            delayModeBox.setBounds (cx + 12, cy + 14, 154, 28);
            delayDivisionBox.setBounds (cx + 176, cy + 14, 166, 28);
            placeKnob ("aux-delay-time", { cx + 17, cy + 60, 142, 164 });
            placeKnob ("aux-delay-feedback", { cx + 190, cy + 60, 142, 164 });
            pingPongToggle.setBounds (cx + 105, cy + ch - 48, 160, 30);
            break;
        case 1:
            reverbFamilyBox.setBounds (cx + 92, cy + 12, 170, 28);
            placeKnob ("aux-reverb-decay", { cx + 16, cy + 48, 150, 148 });
            placeKnob ("aux-reverb-size", { cx + 188, cy + 48, 150, 148 });
            placeKnob ("aux-reverb-predelay", { cx + 35, cy + 193, 116, 112 });
            placeKnob ("aux-reverb-damping", { cx + 203, cy + 193, 116, 112 });
            break;
        case 2:
            placeKnob ("aux-chorus-depth", { cx + 6, cy + 72, 112, 150 });
            placeKnob ("aux-chorus-speed", { cx + 121, cy + 72, 112, 150 });
            placeKnob ("aux-chorus-width", { cx + 236, cy + 72, 112, 150 });
            break;
        default:
            break;
    }

    // The reverb's second row of cells starts 3 pixels above the end of the first: the knobs above
    // stop where the captions below begin, so that no value box sits on a caption.
    for (auto& knob : knobs)
    {
        for (const auto& other : knobs)
        {
            const auto caption = other->cellBounds.withHeight (17);
            const auto bounds = knob->slider.getBounds();
            // In the reverb, the decay slider ends at cy + 196 and the caption of the pre-delay
            // starts at cy + 193, so the slider is cut to end there. The test on the tops lets
            // only a caption further down cut a slider, which keeps its height above zero. The
            // cells must all be placed before this runs.
            if (other != knob && caption.intersects (bounds) && caption.getY() > bounds.getY())
                knob->slider.setBounds (bounds.withBottom (caption.getY()));
        }
    }

    const int n = (int) presetButtons.size();
    if (n > 0)
    {
        const int available = w - 24;
        // The division rounds down and the rest stays free at the right: with w = 820 and five
        // presets, (796 - 24) / 5 gives 154 each and leaves 2 pixels.
        const int buttonWidth = (available - 6 * (n - 1)) / n;
        int x = 12, remaining = available;
        for (int i = 0; i < n; ++i)
        {
            if (i > 0)
            {
                const int gap = juce::jmin (6, remaining);
                x += gap;
                remaining -= gap;
            }
            // In a window too narrow for the gaps buttonWidth turns negative; the limits then give
            // a width of 0 and stop the row from running past the available space.
            const int width = juce::jlimit (0, juce::jmax (0, remaining), buttonWidth);
            presetButtons[(size_t) i]->setBounds (x, h - 58, width, 38);
            x += width;
            remaining -= width;
        }
    }
}

void AuxInsertEditorComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (background);

    g.setColour (raised);
    g.fillRect (0, 0, w, 54);
    g.setColour (teal);
    g.fillRect (0, 52, w, 2);

    g.setColour (mainText);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText (auxEffectTitle (parameters.effect), 16, 9, 290, 24, juce::Justification::centredLeft, true);

    g.setColour (mutedText);
    g.setFont (juce::Font (11.0f));
    g.drawText (parameters.auxName.isNotEmpty() ? parameters.auxName : translateInterfaceText ("Retour auxiliaire"), 17, 32, 360,
                16, juce::Justification::centredLeft, false);

    // Painted here, not a component, so it takes no clicks and resized does not know about it.
    const juce::Rectangle<float> badge ((float) (w - 206), 12.0f, 190.0f, 30.0f);
    g.setColour (teal.withAlpha (0.14f));
    g.fillRoundedRectangle (badge, 15.0f);
    g.setColour (teal.withAlpha (0.75f));
    g.drawRoundedRectangle (badge.getX() + 0.5f, 12.5f, 189.0f, 29.0f, 15.0f, 1.0f);
    g.setColour (teal);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (translateInterfaceText (juce::String::fromUTF8 ("RETOUR AUX · 100 % WET")), badge.toNearestInt(),
                juce::Justification::centred, false);

    const auto panel = controlsArea.toFloat();
    g.setColour (controlsPanel);
    g.fillRoundedRectangle (panel, 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (panel.getX() + 0.5f, panel.getY() + 0.5f, juce::jmax (0.0f, panel.getWidth() - 1.0f),
                            juce::jmax (0.0f, panel.getHeight() - 1.0f), 7.0f, 1.0f);

    // The numbers have to agree with the cases in resized. Another effect gets the empty panel and
    // no diagram.
    switch (parameters.effect)
    {
        case 0: drawEchoTrain (g, diagramArea, parameters); break;
        case 1: drawReverbAnatomy (g, diagramArea, parameters); break;
        case 2: drawChorusModulation (g, diagramArea, parameters); break;
        default: break;
    }

    g.setFont (juce::Font (9.5f, juce::Font::bold));
    for (const auto& knob : knobs)
    {
        g.setColour (knob->colour.withAlpha (knob->slider.isEnabled() ? 0.95f : 0.34f));
        // JUCE paints child components after their parent, so a slider lying over this caption
        // would hide it. The 17 pixels are the same height that resized keeps clear of the sliders
        // above.
        g.drawFittedText (knob->label, knob->cellBounds.withHeight (17), juce::Justification::centred, 1);
    }

    if (! presetButtons.empty())
    {
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.setColour (mutedText);
        g.drawText (translateInterfaceText ("PRESETS"), 14, h - 74, 90, 14, juce::Justification::centredLeft, false);
    }
}

} // namespace zendrel
