/*
 * Places the insert editor's child controls and draws everything around them, for the equaliser or
 * the compressor according to isEqualiser. resized takes its rectangles from
 * makeInsertEditorLayout, hands the buttons and knobs theirs and keeps the rest in members. paint
 * then draws the graphs and meters into those members, so they hold good only after resized has
 * run for the current width. The two also share each knob's cellBounds: placeKnob stores it and
 * paint writes the label in its top strip. The look-and-feel draws the knobs from a skin built
 * once in its constructor.
 */
#include "editors/InsertEditorComponent.h"

#include "language/InterfaceTranslation.h"
#include "editors/InsertEditorLayout.h"
#include "editors/InsertResponseDrawings.h"

#include <cmath>

namespace zendrel
{

namespace
{
const juce::Colour background { 0xff171a1f };
const juce::Colour headerBand { 0xff2c313a };
const juce::Colour mainText { 0xffe9edf2 };
const juce::Colour secondaryText { 0xff9ca6b3 };
const juce::Colour activeAccent { 0xff63b3a4 };
const juce::Colour bypassedAccent { 0xffd28c50 };
} // namespace

//==============================================================================
InsertEditorComponent::KnobLookAndFeel::KnobLookAndFeel()
{
    createKnobDrawable (skin);
}

// The knob takes the smaller side less 12 pixels, which leaves 6 on each side for the ticks. In a
// 60 by 70 area the diameter is 48 and the radius 24, so the longest tick ends at 29, inside the
// half side of 30.
void InsertEditorComponent::KnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                              float position, float startAngle, float endAngle,
                                                              juce::Slider& slider)
{
    const float diameter = juce::jmax (0.0f, (float) juce::jmin (width, height) - 12.0f);
    const float radius = diameter * 0.5f;
    const float cx = (float) x + (float) width * 0.5f, cy = (float) y + (float) height * 0.5f;
    const auto colour = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const bool enabled = slider.isEnabled();
    const float opacity = enabled ? 1.0f : 0.34f;

    // Eleven ticks split the travel into ten equal parts, the sixth marking the middle. Angles run
    // clockwise from the top, hence plus sine for x and minus cosine for y.
    for (int i = 0; i <= 10; ++i)
    {
        const bool middle = i == 5;
        const float angle = startAngle + (float) i / 10.0f * (endAngle - startAngle);
        const float inner = radius + 1.0f, outer = radius + (middle ? 5.0f : 3.0f);
        const float s = std::sin (angle), c = std::cos (angle);
        g.setColour (secondaryText.withAlpha ((middle ? 0.7f : 0.42f) * opacity));
        g.drawLine (cx + inner * s, cy - inner * c, cx + outer * s, cy - outer * c, middle ? 1.4f : 1.0f);
    }

    // An area under 16 pixels would make the side negative, so it stops at 0.
    const float side = juce::jmax (0.0f, diameter - 4.0f);
    drawSvgRotaryKnob (skin, g, { cx - radius + 2.0f, cy - radius + 2.0f, side, side }, position, colour, opacity, startAngle,
                       endAngle);

    // Passing true also counts focus held by a child of the slider, such as its text box. Focus
    // takes precedence over hovering in both opacity and thickness.
    const bool focused = slider.hasKeyboardFocus (true);
    if (enabled && (slider.isMouseOverOrDragging() || focused))
    {
        const float ring = juce::jmax (0.0f, diameter - 2.0f);
        g.setColour (colour.withAlpha (focused ? 0.88f : 0.58f));
        g.drawEllipse (cx - radius + 1.0f, cy - radius + 1.0f, ring, ring, focused ? 2.0f : 1.4f);
    }
}

//==============================================================================
void InsertEditorComponent::placeKnob (ControlId id, juce::Rectangle<int> cell)
{
    // An id without a knob in this editor is skipped, so a layout may list cells that have no
    // control.
    if (auto* knob = findKnob (id))
    {
        knob->cellBounds = cell;
        // The top 16 pixels stay free for the label that paint draws. A cell lower than that
        // leaves the slider with no height.
        knob->slider.setBounds (cell.withTrimmedTop (juce::jmin (16, cell.getHeight())));
    }
}

void InsertEditorComponent::resized()
{
    const auto layout = makeInsertEditorLayout (isEqualiser, getWidth());

    effectEnabledButton.setBounds (layout.effectEnabledSwitch);
    highPassButton.setBounds (layout.highPassSwitch);
    lowPassButton.setBounds (layout.lowPassSwitch);

    for (const auto& [id, cell] : layout.knobCells)
        placeKnob (id, cell);

    // These areas have no child component here: paint reads them directly.
    inputMeterArea = layout.inputMeter;
    outputMeterArea = layout.outputMeter;
    gainReductionMeterArea = layout.gainReductionMeter;
    equaliserResponseArea = layout.equaliserResponse;
    compressorCurveArea = layout.compressorCurve;
    envelopeArea = layout.envelope;
}

void InsertEditorComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (background);

    g.setColour (headerBand);
    g.fillRect (0, 0, w, 38);
    g.setColour ((effectEnabled ? activeAccent : bypassedAccent).withAlpha (0.88f));
    g.fillRect (0, 38, w, 2);

    g.setColour (mainText);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText (isEqualiser ? juce::String ("EQ") : translateInterfaceText ("COMPRESSEUR"), 14, 7, 260, 25,
                juce::Justification::centredLeft, true);

    // The panels come before the graphs, captions and labels, which would otherwise be covered.
    for (const auto& panel : insertSectionPanels (isEqualiser))
        drawSectionPanel (g, panel.area, panel.title, panel.accent);

    if (isEqualiser)
    {
        g.setFont (juce::Font (9.0f));
        g.setColour (secondaryText.withAlpha (0.72f));
        // These captions use fixed coordinates, so moving the knobs in the layout does not move
        // them.
        g.drawText (translateInterfaceText ("SHELF"), 180, 346, 136, 16, juce::Justification::centred, false);
        g.drawText (translateInterfaceText ("BELL"), 322, 346, 156, 16, juce::Justification::centred, false);
        g.drawText (translateInterfaceText ("BELL"), 484, 346, 156, 16, juce::Justification::centred, false);
        g.drawText (translateInterfaceText ("SHELF"), 646, 346, 136, 16, juce::Justification::centred, false);
        g.drawText (translateInterfaceText ("12 dB/oct"), 92, 304, 82, 16, juce::Justification::centred, false);
        g.drawText (translateInterfaceText ("12 dB/oct"), 788, 304, 82, 16, juce::Justification::centred, false);

        drawEqualiserResponse (g, equaliserResponseArea, parameters, sampleRate);
    }
    else
    {
        drawCompressorCurve (g, compressorCurveArea, parameters);
        drawEnvelopeResponse (g, envelopeArea, parameters);
    }

    g.setFont (juce::Font (9.0f, juce::Font::bold));
    for (const auto& knob : knobs)
    {
        // An enabled label is the knob's own colour moved 26 % towards the main text colour; a
        // disabled one drops that colour for a faint grey.
        g.setColour (knob->slider.isEnabled() ? knob->colour.interpolatedWith (mainText, 0.26f) : secondaryText.withAlpha (0.45f));
        g.drawFittedText (knob->label, knob->cellBounds.withHeight (16), juce::Justification::centred, 1);
    }

    const auto level = translateInterfaceText ("NIVEAU");
    const auto& peaks = meters.shownPeaksDb;
    // The values come from the meter state as it stands. Painting does not advance the ballistics,
    // so extra repaints cannot make the bars fall faster.
    drawLevelMeter (g, inputMeterArea, peaks[InsertMeterState::inputLeft], peaks[InsertMeterState::inputRight],
                    meters.shownInputChannels, level, meters.pluginFound, meters.pluginEnabled);
    drawLevelMeter (g, outputMeterArea, peaks[InsertMeterState::outputLeft], peaks[InsertMeterState::outputRight],
                    meters.shownOutputChannels, level, meters.pluginFound, meters.pluginEnabled);

    if (! isEqualiser)
        drawGainReductionMeter (g, gainReductionMeterArea, meters.shownGainReductionDb, meters.pluginFound, meters.pluginEnabled);
}

} // namespace zendrel
