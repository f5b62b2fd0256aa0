// The groovebox editor's frame, rows and legend, its step buttons and its volume knobs.

#include "editors/GrooveboxEditorComponent.h"

#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{
namespace
{
const juce::Colour background (0xff15181d);
const juce::Colour panel (0xff20242b);
const juce::Colour oddRow (0xff292e37);
const juce::Colour mainText (0xffedf1f5);
const juce::Colour secondaryText (0xff99a3af);
const juce::Colour currentStepColour (0xff64c7d5);
const juce::Colour emptyStep (0xff343a44);
const juce::Colour kickColour (0xffff9f43);

juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}

// The inset stops at half the width or height, so a very small rectangle collapses to its centre
// instead of inverting.
juce::Rectangle<float> shrunk (juce::Rectangle<float> r, float amount)
{
    return r.reduced (juce::jmin (amount, r.getWidth() * 0.5f), juce::jmin (amount, r.getHeight() * 0.5f));
}
} // namespace

//==============================================================================
void GrooveboxEditorComponent::paint (juce::Graphics& g)
{
    // Painted back to front from the stored layout. Child controls draw themselves afterwards, on
    // top, so only the frame, the texts and the row backgrounds belong here.
    g.fillAll (background);

    const auto transport = layout.transportPanel.toFloat();
    g.setColour (panel);
    g.fillRoundedRectangle (transport, 8.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // A stroke is centred on its path; the half-pixel inset keeps the one-pixel line inside the
    // panel's edge.
    g.drawRoundedRectangle (shrunk (transport, 0.5f), 8.0f, 1.0f);

    // Header: the instrument's name, then what it offers.
    auto header = layout.header;
    // header is a copy of the layout's rectangle, so cutting the title from it leaves the layout
    // intact and the remainder for the second text.
    const auto title = header.removeFromLeft (juce::jmin (210, header.getWidth()));
    g.setColour (mainText);
    g.setFont (boldFont (23.0f));
    g.drawText (translateInterfaceText ("RIDIVAROV 808"), title, juce::Justification::centredLeft, true);
    g.setColour (secondaryText);
    g.setFont (boldFont (11.0f));
    g.drawText (translateInterfaceText (juce::String::fromUTF8 ("6 VOIX · 8 PAS · 3 NIVEAUX DE VÉLOCITÉ")), header,
                juce::Justification::centredLeft, true);

    // Column headers.
    const auto& first = layout.rows[0];
    // The first row stands for all six: each row is cut with the same widths, so its x positions
    // hold for every column header.
    const auto columns = layout.columnHeaders;
    g.setFont (boldFont (10.0f));
    // The voice column ends 8 pixels before the sound column. At the default size that is 138 - 8
    // - 18 = 112, the same width used when the variant box is empty.
    const int voiceWidth = first.variant.getWidth() == 0 ? 112 : first.variant.getX() - 8 - columns.getX();
    const juce::Rectangle<int> voiceColumn (columns.getX(), columns.getY(), juce::jmax (0, voiceWidth), columns.getHeight());
    g.setColour (secondaryText);
    g.drawText (translateInterfaceText ("VOIX"), voiceColumn, juce::Justification::centredLeft, true);
    g.drawText (translateInterfaceText ("SON"),
                juce::Rectangle<int> (voiceColumn.getRight() + 8, columns.getY(), first.variant.getWidth(), columns.getHeight()),
                juce::Justification::centredLeft, true);
    for (size_t j = 0; j < first.steps.size(); ++j)
    {
        // Steps 1 and 5 are brighter, marking the start of each group of four.
        g.setColour (j == 0 || j == 4 ? mainText : secondaryText);
        g.drawText (juce::String ((int) j + 1), juce::Rectangle<int> (first.steps[j].getX(), columns.getY(), first.steps[j].getWidth(), columns.getHeight()),
                    juce::Justification::centred, false);
    }
    g.setColour (secondaryText);
    g.drawText (translateInterfaceText ("VOLUME"),
                juce::Rectangle<int> (first.volume.getX(), columns.getY(), first.volume.getWidth(), columns.getHeight()),
                juce::Justification::centred, true);

    // Rows.
    for (size_t v = 0; v < layout.rows.size(); ++v)
    {
        const auto& r = layout.rows[v];
        const auto row = r.row.toFloat();
        const auto colour = getGrooveboxVoiceColour ((int) v);

        g.setColour ((v % 2 == 0 ? panel : oddRow).withAlpha (0.74f));
        g.fillRoundedRectangle (row, 6.0f);

        // Selection adds only an outline in the voice's colour; the fill stays that of the
        // alternating rows.
        if ((int) v == selectedVoice)
        {
            g.setColour (colour.withAlpha (0.9f));
            g.drawRoundedRectangle (shrunk (row, 0.5f), 6.0f, 1.5f);
        }

        g.setColour (colour.withAlpha (0.78f));
        g.fillRoundedRectangle (juce::Rectangle<float> (row.getX() + 8.0f, row.getCentreY() - 11.0f, 4.0f, 22.0f), 2.0f);

        g.setColour (mainText);
        g.setFont (boldFont (11.5f));
        // The text starts 7 pixels after the colour strip, which begins at 8 and is 4 wide: 8 + 4
        // + 7 = 19.
        const int labelLeft = r.row.getX() + 19;
        g.drawText (translateInterfaceText (getGrooveboxVoiceLabel ((int) v)),
                    juce::Rectangle<int> (labelLeft, r.row.getY(), juce::jmax (0, r.variant.getX() - 12 - labelLeft), r.row.getHeight()),
                    juce::Justification::centredLeft, true);
    }

    // Steps 1–4 and 5–8 are set apart.
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    // Buttons sit 3 pixels inside their cells, leaving a 6-pixel gap between steps 4 and 5. Five
    // pixels left of button 5 falls within that gap, so the line touches neither button.
    g.fillRect (juce::Rectangle<int> (first.steps[4].getX() - 5, layout.stepCells.getY(), 1, layout.stepCells.getHeight()));

    // Legend.
    auto legend = layout.legend;
    g.setFont (juce::Font (10.0f));
    g.setColour (secondaryText);
    g.drawText (translateInterfaceText (juce::String::fromUTF8 ("VÉLOCITÉ")), legend.removeFromLeft (juce::jmin (70, legend.getWidth())),
                juce::Justification::centredLeft, true);

    // Each entry's level goes through grooveboxLevelColour, as the step buttons do, so a change to
    // the level shades reaches both. The kick's colour stands in for every voice.
    const struct
    {
        const char* word;
        int width;
        int level;
    } items[] { { "OFF", 55, 0 }, { "FAIBLE", 76, 1 }, { "MOYEN", 76, 2 }, { "FORT", 76, 3 } };

    for (const auto& item : items)
    {
        auto area = legend.removeFromLeft (juce::jmin (item.width, legend.getWidth()));
        const auto swatchBox = area.removeFromLeft (juce::jmin (14, area.getWidth()));
        const auto swatch = juce::Rectangle<float> (12.0f, 12.0f).withCentre (swatchBox.toFloat().getCentre());
        g.setColour (grooveboxLevelColour (kickColour, item.level));
        g.fillRoundedRectangle (swatch, 2.0f);
        g.setColour (secondaryText);
        g.drawText (translateInterfaceText (item.word), area, juce::Justification::centredLeft, true);
    }

    // The hint gets what the entries left: 70 + 55 + 3 * 76 = 353 pixels are gone, so 631 remain
    // at the default width.
    g.drawText (translateInterfaceText (juce::String::fromUTF8 ("Clic / Espace : changer · Double-clic sur un réglage : défaut")), legend,
                juce::Justification::centredRight, true);
}

//==============================================================================
void GrooveboxEditorComponent::StepButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The step is drawn 2 pixels inside the button, so the current-step glow, which fills the
    // whole bounds and is painted first, stays visible as a rim around it.
    const auto r = shrunk (getLocalBounds().toFloat(), 2.0f);

    if (isCurrent)
    {
        g.setColour (currentStepColour.withAlpha (0.22f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 7.0f);
    }

    auto fill = grooveboxLevelColour (colour, level);
    // Hover and press are applied in turn, so a pressed step under the mouse is brightened and
    // then darkened. An empty step brightens twice as much as a filled one.
    if (highlighted)
        fill = fill.brighter (level == 0 ? 0.12f : 0.06f);
    if (down)
        fill = fill.darker (0.12f);
    g.setColour (fill);
    g.fillRoundedRectangle (r, 5.0f);

    // Only one outline is drawn and the playing step comes first, so a focused step shows no focus
    // ring while it is being played.
    if (isCurrent)
    {
        g.setColour (currentStepColour);
        g.drawRoundedRectangle (shrunk (r, 0.5f), 5.0f, 2.0f);
    }
    else if (hasKeyboardFocus (true))
    {
        g.setColour (juce::Colours::white.withAlpha (0.72f));
        g.drawRoundedRectangle (shrunk (r, 0.5f), 5.0f, 2.0f);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (0.14f));
        g.drawRoundedRectangle (shrunk (r, 0.5f), 5.0f, 1.0f);
    }

    // Three bars show the velocity level, left to right.
    const float barWidth = juce::jmax (0.0f, (juce::jmax (0.0f, r.getWidth() - 14.0f) - 6.0f) / 3.0f);
    // The bars stand 8 pixels above the fill's lower edge; if the fill is under 16 high, the base
    // stays 8 below its top.
    const float bottom = r.getY() + 8.0f + juce::jmax (0.0f, r.getHeight() - 16.0f);
    for (int i = 0; i < 3; ++i)
    {
        const float height = 4.0f + 3.5f * (float) i;
        const juce::Rectangle<float> bar (r.getX() + 7.0f + (float) i * (barWidth + 3.0f), bottom - height, barWidth, height);
        // Level 2 lights the first two bars; unlit bars stay as dark traces, so level 0 still
        // shows three. Heights are 4, 7.5 and 11.
        g.setColour (i < level ? juce::Colours::white.withAlpha (0.92f) : juce::Colours::black.withAlpha (0.22f));
        g.fillRoundedRectangle (bar, 1.4f);
    }
}

//==============================================================================
GrooveboxEditorComponent::KnobLookAndFeel::KnobLookAndFeel()
{
    // The skin is filled once here and reused by each drawRotarySlider call.
    createKnobDrawable (skin);
}

void GrooveboxEditorComponent::KnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                                                  float startAngle, float endAngle, juce::Slider& slider)
{
    // The knob is a circle fitted to the shorter side, less a margin for the ticks. It never goes
    // under 20 pixels, even when the space given is smaller.
    const float d = (float) juce::jmax (juce::jmin (width, height) - 6, 20);
    const float r = d * 0.5f;
    const auto centre = juce::Rectangle<int> (x, y, width, height).toFloat().getCentre();

    for (int i = 0; i <= 6; ++i)
    {
        const float angle = startAngle + (float) i / 6.0f * (endAngle - startAngle);
        // Rotary angles run clockwise from twelve o'clock and y grows downwards, hence sine for x
        // and minus cosine for y: angle 0 gives (0, -1), straight up.
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        g.setColour (juce::Colour (0xff99a3af).withAlpha (i == 5 ? 0.55f : 0.3f));
        g.drawLine ({ centre + direction * (r + 1.0f), centre + direction * (r + 3.5f) }, 1.0f);
    }

    const float side = juce::jmax (d - 2.0f, 0.0f);
    // The colour is read from the slider, so one look-and-feel can serve knobs of different
    // colours; a disabled knob is drawn at 32 % opacity.
    drawSvgRotaryKnob (skin, g, { centre.x - r + 1.0f, centre.y - r + 1.0f, side, side }, position,
                       slider.findColour (juce::Slider::rotarySliderFillColourId), slider.isEnabled() ? 1.0f : 0.32f,
                       startAngle, endAngle);
}

} // namespace zendrel
