// The synthesiser page: four cards that follow the signal, OSC, FILTER, AMP / ADSR and LFO, each
// with its controls and a live diagram of what they do.

#include "editors/InstrumentEditorComponent.h"

#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{
namespace
{
// Each section keeps one accent for its card strip, knobs and curve: mint for OSC, blue for
// FILTER, orange for AMP / ADSR, violet for LFO. The level knob also takes mint.
const juce::Colour mint (0xff8be8bd);
const juce::Colour blue (0xff1762ff);
const juce::Colour orange (0xffff7048);
const juce::Colour violet (0xff7a57ff);
const juce::Colour diagramBackground (0xff0e1118);

void styleCombo (juce::ComboBox& combo)
{
    combo.setColour (juce::ComboBox::backgroundColourId, diagramBackground);
    combo.setColour (juce::ComboBox::textColourId, juce::Colour (0xfff0f3f7));
    combo.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff9da8b8));
    combo.setColour (juce::ComboBox::outlineColourId, juce::Colours::white.withAlpha (0.12f));
}

// Paints the panel, its outline, the accent strip and the title in that order, each over the last.
// The diagrams go on top later, so a card must be drawn before its diagram.
void drawCard (juce::Graphics& g, juce::Rectangle<int> card, const juce::String& title, juce::Colour accent)
{
    const auto r = card.toFloat();
    g.setColour (juce::Colour (0xff171b25));
    g.fillRoundedRectangle (r, 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // The half pixel inset centres the 1 px outline on whole pixels; on the bare edge it would
    // blur across two and be cut by the card's bounds.
    g.drawRoundedRectangle ({ r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f }, 7.0f, 1.0f);
    g.setColour (accent);
    g.fillRoundedRectangle (r.withHeight (4.0f), 2.0f);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    // The title row is 20 px high at most and shrinks with the card: a card 30 px high leaves 8
    // px, one under 22 px leaves 0 and never a negative size.
    g.drawText (title,
                juce::Rectangle<int> (card.getX() + 11, card.getY() + 11, juce::jmax (0, card.getWidth() - 22),
                                      juce::jmin (juce::jmax (0, card.getHeight() - 22), 20)),
                juce::Justification::centredLeft, true);
}

void fillDiagram (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (diagramBackground);
    g.fillRoundedRectangle (area.toFloat(), 5.0f);
}

// Sets the badge against the right edge, 6 px in. In an area 200 px wide a text of 40.3 px gives
// inner 188 and width 41 + 12 = 53, so the badge runs from 141 to 194. A text wider than the area
// is cut to the inner width.
void drawBadge (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour)
{
    const juce::Font font (8.5f, juce::Font::bold);
    const int inner = juce::jmax (0, area.getWidth() - 12);
    const int width = juce::jmin (inner, (int) std::ceil (font.getStringWidthFloat (text)) + 12);
    const int height = juce::jmin (juce::jmax (0, area.getHeight() - 12), 15);
    const juce::Rectangle<int> badge (area.getX() + 6 + inner - width, area.getY() + 6, width, height);

    g.setColour (diagramBackground.withAlpha (0.88f));
    g.fillRoundedRectangle (badge.toFloat(), 4.0f);
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, badge, juce::Justification::centred, false);
}

// The band of the oscillator and LFO drawings: the badge's row stays clear above it.
struct Band
{
    // centre is the y of the zero line and range the full height around it. Both width and range
    // can be 0 in a tiny area, which flattens the curve but keeps it valid.
    float left, width, centre, range;
};

Band waveBand (juce::Rectangle<int> area)
{
    // The badge ends at most 21 px down (6 + 15), so the band starts at 22 and leaves 8 px below.
    // An area 100 px high gives a range of 70 and a centre 57 px from its top.
    const float top = (float) area.getY() + 22.0f;
    const float range = (float) juce::jmax (0, area.getHeight() - 30);
    return { (float) area.getX() + 8.0f, (float) juce::jmax (0, area.getWidth() - 16), top + range * 0.5f, range };
}

juce::String lfoTargetName (int target)
{
    return target == 0 ? translateInterfaceText ("HAUTEUR") : target == 1 ? translateInterfaceText ("FILTRE") : translateInterfaceText ("AMPLITUDE");
}
} // namespace

// Combos and knobs reach the state by two routes. A combo edits a copy of the state and hands it
// whole to applyState; a knob gives addKnob a getter and a setter for its one field.
void InstrumentEditorComponent::configureSynthesizer()
{
    waveformCombo.setComponentID ("instrument-synth-waveform");
    waveformCombo.setName (translateInterfaceText (juce::String::fromUTF8 ("Forme d’onde principale")));
    waveformCombo.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Choisir la forme d’onde de l’oscillateur")));
    // Item ids start at 1 because a JUCE combo box uses 0 for no selection. Each id is one above
    // the stored waveform, so the handler below has to map it back.
    waveformCombo.addItem (translateInterfaceText (juce::String::fromUTF8 ("Sinusoïdale")), 1);
    waveformCombo.addItem (translateInterfaceText ("Triangle"), 2);
    waveformCombo.addItem (translateInterfaceText ("Dent de scie"), 3);
    waveformCombo.addItem (translateInterfaceText (juce::String::fromUTF8 ("Carrée")), 4);
    styleCombo (waveformCombo);
    // Nothing is written while updatingControls is set, so a combo changed under that flag does
    // not come back as an edit by the user.
    waveformCombo.onChange = [this] {
        if (updatingControls)
            return;
        auto copy = state;
        const int item = waveformCombo.getSelectedId();
        // Ids 1, 2 and 4 become waveforms 0, 1 and 3; everything else, including 0 for no
        // selection, becomes 2, the sawtooth.
        copy.synth.waveform = item == 1 ? 0 : item == 2 ? 1 : item == 4 ? 3 : 2;
        applyState (copy, true);
    };
    addAndMakeVisible (waveformCombo);

    octaveCombo.setComponentID ("instrument-synth-octave");
    octaveCombo.setName (translateInterfaceText (juce::String::fromUTF8 ("Octave de l’oscillateur")));
    octaveCombo.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Transposer l’oscillateur d’une octave")));
    octaveCombo.addItem (translateInterfaceText (juce::String::fromUTF8 ("−1")), 1);
    octaveCombo.addItem ("0", 2);
    octaveCombo.addItem ("+1", 3);
    styleCombo (octaveCombo);
    octaveCombo.onChange = [this] {
        if (updatingControls)
            return;
        auto copy = state;
        // Ids 1, 2 and 3 become octaves -1, 0 and +1, so the order of the items above must stay as
        // it is.
        copy.synth.octave = octaveCombo.getSelectedId() - 2;
        applyState (copy, true);
    };
    addAndMakeVisible (octaveCombo);

    lfoTargetCombo.setComponentID ("instrument-synth-lfo-target");
    lfoTargetCombo.setName (translateInterfaceText ("Destination du LFO"));
    lfoTargetCombo.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Choisir ce que le LFO fait varier : la hauteur, le filtre ou l’amplitude")));
    lfoTargetCombo.addItem (translateInterfaceText ("HAUTEUR"), 1);
    lfoTargetCombo.addItem (translateInterfaceText ("FILTRE"), 2);
    lfoTargetCombo.addItem (translateInterfaceText ("AMPLITUDE"), 3);
    styleCombo (lfoTargetCombo);
    lfoTargetCombo.onChange = [this] {
        if (updatingControls)
            return;
        auto copy = state;
        const int item = lfoTargetCombo.getSelectedId();
        // Ids 2 and 3 become targets 1 and 2, and all others 0, the pitch. lfoTargetName reads the
        // same numbers back for the badge.
        copy.synth.lfoTarget = item == 2 ? 1 : item == 3 ? 2 : 0;
        applyState (copy, true);
    };
    addAndMakeVisible (lfoTargetCombo);

    using namespace InstrumentValueText;
    // Turns a pointer to a SynthState member into a getter and setter pair. Both lambdas hold the
    // pointer by value, so they stay valid after this method has returned.
    const auto field = [] (double pedagogical::SynthState::*member) {
        return std::make_pair ([member] (const InstrumentEditorState& s) { return s.synth.*member; },
                               [member] (InstrumentEditorState& s, double v) { s.synth.*member = v; });
    };
    // Takes the labels as UTF-8 French source texts and translates them here, so a call below
    // passes plain literals. The limits, step and default are in the stored unit of the field, not
    // in the unit shown.
    const auto knob = [this, &field] (const char* id, const char* label, const char* description, juce::Colour colour,
                                      double pedagogical::SynthState::*member, double minimum, double maximum, double interval,
                                      double defaultValue, std::function<juce::String (double)> text, double skew,
                                      std::function<double (const juce::String&)> read) {
        auto [getter, setter] = field (member);
        addKnob (id, translateInterfaceText (juce::String::fromUTF8 (label)), translateInterfaceText (juce::String::fromUTF8 (description)),
                 colour, true, getter, setter, minimum, maximum, interval, defaultValue, std::move (text), skew, std::move (read));
    };

    using S = pedagogical::SynthState;
    // The formatter and the reader go in pairs: 12000 shows as 12,0 kHz and typing that text gives
    // 12000 again. Changing one of them means changing the other.
    knob ("instrument-synth-cutoff", "COUPURE", "Fréquence de coupure du filtre", blue, &S::cutoffHz, 20.0, 20000.0, 1.0, 12000.0,
          frequency, 1000.0, InstrumentTextValue::frequency);
    // The stored range is 0 to 1 although the knob shows another scale (0.15 shows as 3,0), so a
    // plain number reader would not do here.
    knob ("instrument-synth-resonance", "RÉSONANCE", "Résonance du filtre", blue, &S::resonance, 0.0, 1.0, 0.01, 0.15, resonance,
          0.0, InstrumentTextValue::resonance);
    knob ("instrument-synth-attack", "ATTAQUE", "Attaque de l’enveloppe", orange, &S::attackSeconds, 0.001, 5.0, 0.001, 0.01, time,
          0.1, InstrumentTextValue::time);
    // Times are stored in seconds whatever unit the text uses: the default 0.25 shows as 250 ms.
    knob ("instrument-synth-decay", "DÉCROISSANCE", "Décroissance de l’enveloppe", orange, &S::decaySeconds, 0.001, 5.0, 0.001, 0.25,
          time, 0.2, InstrumentTextValue::time);
    knob ("instrument-synth-sustain", "MAINTIEN", "Niveau de maintien de l’enveloppe", orange, &S::sustainLevel, 0.0, 1.0, 0.01, 0.7,
          percentage, 0.0, InstrumentTextValue::percentage);
    knob ("instrument-synth-release", "RELÂCHEMENT", "Relâchement de l’enveloppe", orange, &S::releaseSeconds, 0.01, 10.0, 0.01, 0.4,
          time, 0.5, InstrumentTextValue::time);
    // The plain number reader is enough, as the rate is always shown in Hz and the leading number
    // of 5,00 Hz is already the value.
    knob ("instrument-synth-lfo-rate", "VITESSE", "Vitesse du LFO", violet, &S::lfoRateHz, 0.1, 20.0, 0.01, 5.0, lfoRate, 3.0,
          InstrumentTextValue::number);
    // The default depth of 0 makes the LFO diagram a flat line until the knob is raised.
    knob ("instrument-synth-lfo-depth", "PROFONDEUR", "Profondeur du LFO", violet, &S::lfoDepth, 0.0, 1.0, 0.01, 0.0, percentage, 0.0,
          InstrumentTextValue::percentage);
    // The lower end of -60 dB is also what the reader returns for a typed inf, so that text lands
    // exactly on the knob's minimum.
    knob ("instrument-synth-level", "NIVEAU", "Niveau maître du synthétiseur", mint, &S::masterLevelDb, -60.0, 0.0, 0.1, 0.0, level,
          0.0, InstrumentTextValue::level);
}

//==============================================================================
void InstrumentEditorComponent::paintSynthPage (juce::Graphics& g)
{
    // Everything is computed again from the current state on each paint; no curve is cached, so a
    // repaint is all a changed setting needs.
    const auto& synth = state.synth;
    const auto& p = synthPage;
    const auto phase = animationPhase;

    drawCard (g, p.cards[SynthPageLayout::osc], "OSC", mint);
    drawCard (g, p.cards[SynthPageLayout::filter], "FILTER", blue);
    drawCard (g, p.cards[SynthPageLayout::amp], "AMP / ADSR", orange);
    drawCard (g, p.cards[SynthPageLayout::lfo], "LFO", violet);

    {
        const auto area = p.diagrams[SynthPageLayout::osc];
        fillDiagram (g, area);
        const auto band = waveBand (area);
        juce::Path wave;
        for (int i = 0; i < 150; ++i)
        {
            // 150 points make 149 steps, so the argument runs from 0 to exactly 2.5 and the last
            // point falls on the right edge of the band.
            const double v = oscillatorShape (synth.waveform, (double) i / 149.0 * 2.5);
            // y grows downwards, hence the subtraction. With a range of 70 a value of 1 lies 25.2
            // px above the centre, which keeps the stroke inside the band.
            const juce::Point<float> point (band.left + (float) i * band.width / 149.0f, band.centre - (float) v * band.range * 0.36f);
            // The first point has to open the subpath; a JUCE path that begins with lineTo would
            // start at the origin instead.
            i == 0 ? wave.startNewSubPath (point) : wave.lineTo (point);
        }
        g.setColour (mint);
        g.strokePath (wave, juce::PathStrokeType (2.0f));
        // juce::String writes the minus itself but no plus, so the sign is added for positive
        // octaves only: +1 OCT, 0 OCT, -1 OCT.
        drawBadge (g, area,
                   translateInterfaceText (juce::String::fromUTF8 ("MONO  ·  ")) + (synth.octave > 0 ? "+" : "") + juce::String (synth.octave) + " OCT",
                   mint);
    }
    {
        const auto area = p.diagrams[SynthPageLayout::filter];
        fillDiagram (g, area);
        const float left = (float) area.getX() + 8.0f, width = (float) juce::jmax (0, area.getWidth() - 16);
        const float height = (float) juce::jmax (0, area.getHeight() - 16), bottom = (float) area.getY() + 8.0f + height;
        juce::Path curve;
        for (int i = 0; i < 120; ++i)
        {
            const double t = (double) i / 119.0;
            const auto u = (float) filterResponse (synth.cutoffHz, synth.resonance, t);
            // A response of 0 sits on the bottom line and 1 at the top of the inset, with t
            // running from 0 to 1 across the width.
            const juce::Point<float> point (left + width * (float) t, bottom - height * u);
            i == 0 ? curve.startNewSubPath (point) : curve.lineTo (point);
        }
        g.setColour (blue);
        g.strokePath (curve, juce::PathStrokeType (2.2f));
        drawBadge (g, area, InstrumentValueText::frequency (synth.cutoffHz), blue.brighter (0.5f));
    }
    {
        const auto area = p.diagrams[SynthPageLayout::amp];
        fillDiagram (g, area);
        const juce::Rectangle<float> inner ((float) area.getX() + 8.0f, (float) area.getY() + 8.0f, (float) juce::jmax (0, area.getWidth() - 16),
                                            (float) juce::jmax (0, area.getHeight() - 16));
        const auto corners = envelopeCorners (inner, synth.attackSeconds, synth.decaySeconds, synth.sustainLevel, synth.releaseSeconds);
        juce::Path shape;
        shape.startNewSubPath (corners[0]);
        // Corner 0 has already opened the subpath, so the loop starts at 1.
        for (size_t i = 1; i < corners.size(); ++i)
            shape.lineTo (corners[i]);
        // Only the copy is closed and filled. Closing the outline as well would stroke a line from
        // the last corner back to the first.
        auto filled = shape;
        filled.closeSubPath();
        g.setColour (orange.withAlpha (0.16f));
        g.fillPath (filled);
        g.setColour (orange);
        g.strokePath (shape, juce::PathStrokeType (2.0f));

        // The letters take a strip of up to 14 px at the foot: in an area 100 px high it runs from
        // 80 to 94.
        const int hb = juce::jmin (juce::jmax (0, area.getHeight() - 12), 14);
        g.setFont (juce::Font (8.0f, juce::Font::bold));
        g.drawText ("A       D       S       R",
                    juce::Rectangle<int> (area.getX() + 6, area.getY() + 6 + juce::jmax (0, area.getHeight() - 12) - hb,
                                          juce::jmax (0, area.getWidth() - 12), hb),
                    juce::Justification::centred, false);
    }
    {
        const auto area = p.diagrams[SynthPageLayout::lfo];
        fillDiagram (g, area);
        const auto band = waveBand (area);
        juce::Path wave;
        for (int i = 0; i < 120; ++i)
        {
            // Two full cycles fill the width. The phase counts in cycles, so adding 1 to it gives
            // the same picture, and a growing phase moves the wave to the left.
            const double v = std::sin (juce::MathConstants<double>::twoPi * ((double) i / 119.0 * 2.0 + phase));
            // The depth scales the height directly: at depth 0.5 and a range of 70 the crest lies
            // 13.3 px from the centre.
            const juce::Point<float> point (band.left + (float) i * band.width / 119.0f,
                                            band.centre - (float) (v * synth.lfoDepth) * band.range * 0.38f);
            i == 0 ? wave.startNewSubPath (point) : wave.lineTo (point);
        }
        g.setColour (violet);
        g.strokePath (wave, juce::PathStrokeType (2.0f));
        drawBadge (g, area, lfoTargetName (synth.lfoTarget), violet.brighter (0.4f));
    }
}

} // namespace zendrel
