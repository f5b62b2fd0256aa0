// The instrument editor's bands and their painting: header, signal-flow pill, output monitor,
// the page, the captions and the footer hint.

#include "editors/InstrumentEditorComponent.h"

#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{
namespace
{
// The sampler page takes mint and the synth page blue as its accent, so paint and
// paintOutputMonitor must both choose by isSamplerPage to agree.
const juce::Colour mint (0xff8be8bd);
const juce::Colour blue (0xff1762ff);
const juce::Colour lightText (0xfff0f3f7);
const juce::Colour dimText (0xff9da8b8);

// Takes one knob's cell from the page layout and splits it. The slider is moved at once, while the
// caption is only remembered in labelBounds for paintCaptions to draw later.
void place (InstrumentEditorComponent::KnobSlot& slot, juce::Rectangle<int> area)
{
    const auto knob = placeKnob (area);
    slot.labelBounds = knob.caption;
    slot.slider.setBounds (knob.slider);
}
} // namespace

void InstrumentEditorComponent::resized()
{
    // The frame has to be computed first, because both page layouts below are derived from
    // frame.content.
    frame = computeInstrumentFrameLayout (getWidth(), getHeight());
    keyboard.setVisible (frame.keyboardShown);
    keyboard.setBounds (frame.keyboard);
    // whiteKeyWidth stays 0 while the keyboard is hidden, so the key width is passed on only when
    // the strip is shown.
    if (frame.keyboardShown)
        keyboard.setKeyWidth (frame.whiteKeyWidth);

    // Both pages are laid out, so a page switch from a polled state shows at once.
    synthPage = computeSynthPageLayout (frame.content);
    waveformCombo.setBounds (synthPage.waveformCombo);
    octaveCombo.setBounds (synthPage.octaveCombo);
    lfoTargetCombo.setBounds (synthPage.lfoTargetCombo);

    samplerPage = computeSamplerPageLayout (frame.content);
    sampleLabel.setBounds (samplerPage.sampleLabel);
    changeSampleButton.setBounds (samplerPage.changeButton);
    waveformDisplay->setBounds (samplerPage.waveform);
    samplerModeCombo.setBounds (samplerPage.modeCombo);
    reverseToggle.setBounds (samplerPage.reverseToggle);

    // Each page counts its own knobs, so a knob's cell depends on its order among the knobs of the
    // same page, whatever the other page adds in between. Reordering the addKnob calls therefore
    // moves knobs on screen. The jmin keeps the index inside the array: a knob beyond the last
    // cell shares that cell.
    size_t synthIndex = 0, samplerIndex = 0;
    for (auto& slot : knobs)
    {
        if (slot->synthPage)
            place (*slot, synthPage.knobs[juce::jmin (synthIndex++, synthPage.knobs.size() - 1)]);
        else
            place (*slot, samplerPage.knobs[juce::jmin (samplerIndex++, samplerPage.knobs.size() - 1)]);
    }
}

void InstrumentEditorComponent::paint (juce::Graphics& g)
{
    const bool sampler = isSamplerPage();
    const auto accent = sampler ? mint : blue;
    const int w = getWidth();

    g.fillAll (juce::Colour (0xff151925));

    g.setColour (juce::Colour (0xff292f3d));
    g.fillRect (frame.header);
    g.setColour (accent);
    // The accent line covers the bottom two pixels of the 58-pixel header, so it must be drawn
    // after the header fill.
    g.fillRect (0, 56, w, 2);

    g.setColour (lightText);
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText (sampler ? "VEZUVE/RIV" : "ZEVI/DUD", juce::Rectangle<int> (16, 7, 260, 25), juce::Justification::centredLeft, true);

    g.setColour (dimText);
    g.setFont (juce::Font (10.5f));
    g.drawText (state.trackName.isNotEmpty() ? state.trackName : translateInterfaceText ("Piste instrument"),
                juce::Rectangle<int> (17, 34, 360, 15), juce::Justification::centredLeft, true);

    // Centred on the window, not between its neighbours: at a width of 1120 it spans 380 to 740,
    // and the output monitor starts at 870.
    const juce::Rectangle<int> pill (w / 2 - 180, 14, 360, 28);
    g.setColour (accent.withAlpha (0.13f));
    g.fillRoundedRectangle (pill.toFloat(), 14.0f);
    g.setColour (accent);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (juce::String::fromUTF8 (sampler ? "SAMPLE  →  START/END  →  PITCH  →  AMP" : "OSC  →  FILTER  →  AMP  →  OUT"), pill,
                juce::Justification::centred, false);

    paintOutputMonitor (g);

    if (sampler)
        paintSamplerPage (g);
    else
        paintSynthPage (g);

    // Captions go on after the page painting, which would otherwise cover them.
    paintCaptions (g);

    g.setColour (dimText);
    g.setFont (juce::Font (9.5f));
    g.drawFittedText (sampler ? translateInterfaceText (juce::String::fromUTF8 ("START/END · Clavier C3–C4"))
                              : translateInterfaceText (juce::String::fromUTF8 (
                                  "Clavier C3–C4 : audition directe · Chaque bloc dessiné correspond au signal entendu.")),
                      frame.footer, juce::Justification::centred, 1);
}

void InstrumentEditorComponent::paintOutputMonitor (juce::Graphics& g)
{
    const auto area = frame.outputMonitor;
    const float x = (float) area.getX(), y = (float) area.getY();
    const bool sampler = isSamplerPage();

    g.setColour (juce::Colour (0xff0e1118));
    g.fillRoundedRectangle (area.toFloat(), 5.0f);

    g.setColour (dimText);
    g.setFont (juce::Font (7.0f, juce::Font::bold));
    g.drawText (translateInterfaceText ("OSCILLO"), juce::Rectangle<float> (x + 7.0f, y + 5.0f, 91.0f, 9.0f), juce::Justification::centredLeft, false);

    // The scope: two cycles of the sound's shape, as tall as the louder side, scrolling with the LFO.
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRect ((int) x + 9, juce::roundToInt (y + 25.5f), 87, 1);

    // The louder channel sets the height. The square root lifts quiet sounds: -20 dB is a gain of
    // 0.1 but draws at about 0.32 of full height, and the floor of -60 dB still leaves about 0.03.
    const double loudest = juce::jlimit (-60.0, 0.0, juce::jmax (telemetry.peakLeftDb, telemetry.peakRightDb));
    const double amplitude = juce::jlimit (0.0, 1.0, std::sqrt (std::pow (10.0, loudest / 20.0)));
    juce::Path trace;
    for (int i = 0; i < 72; ++i)
    {
        // Dividing by 71 makes the 72 points span exactly two cycles, ends included. The sum is
        // then wrapped to 0..1, which scopeShape needs because its ramp uses the phase directly.
        double cycle = (double) i / 71.0 * 2.0 + animationPhase;
        cycle -= std::floor (cycle);
        const double v = scopeShape (sampler, state.synth.waveform, cycle);
        // Screen y grows downwards, hence the minus. A full-scale value moves the trace about 8.2
        // pixels from the centre line at 25.5, which keeps it below the title and inside the
        // 42-pixel box.
        const juce::Point<float> point (x + 9.0f + (float) i * 87.0f / 71.0f, y + 25.5f - (float) (v * amplitude * 19.0 * 0.43));
        i == 0 ? trace.startNewSubPath (point) : trace.lineTo (point);
    }
    g.setColour ((sampler ? mint : blue).withAlpha (0.92f));
    g.strokePath (trace, juce::PathStrokeType (1.35f));

    g.setColour (dimText);
    g.setFont (juce::Font (8.0f, juce::Font::bold));
    g.drawText (translateInterfaceText ("SORTIE"), juce::Rectangle<float> (x + 105.0f, y + 5.0f, 34.0f, 32.0f), juce::Justification::centredLeft, false);

    // Draws one channel: the dim 58-pixel track first, then the level over it. outputBarWidth
    // returns at most 58, so the fill can't run past its track.
    const auto bar = [&] (float top, double dB, const char* letter) {
        const juce::Rectangle<float> box (x + 153.0f, top, 58.0f, 10.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (outputBarColour (dB));
        g.fillRoundedRectangle (box.withWidth ((float) outputBarWidth (dB)), 2.0f);
        g.setColour (dimText);
        g.setFont (juce::Font (7.5f, juce::Font::bold));
        g.drawText (letter, juce::Rectangle<float> (x + 141.0f, top, 10.0f, 10.0f), juce::Justification::centred, false);
    };
    bar (y + 8.0f, telemetry.peakLeftDb, "L");
    bar (y + 24.0f, telemetry.peakRightDb, "R");
}

} // namespace zendrel
