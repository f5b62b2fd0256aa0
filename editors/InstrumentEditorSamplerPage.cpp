// The sampler page: the sample and its chooser, the waveform with the played region's handles,
// the playback position and the resulting pitch and duration, and the playback controls.

#include "editors/InstrumentEditorComponent.h"

#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{
namespace
{
const juce::Colour mint (0xff8be8bd);
const juce::Colour blue (0xff1762ff);
// Orange marks the start of the region and violet its end, on the knobs and on the waveform
// handles alike.
const juce::Colour orange (0xffff7048);
const juce::Colour violet (0xff7a57ff);
const juce::Colour lightText (0xfff0f3f7);
const juce::Colour dimText (0xff9da8b8);
const juce::Colour darkPanel (0xff0e1118);
} // namespace

// Sets up the controls of the page. An edit never writes to state directly: the handler changes a
// copy and hands it to applyState. The component ids matter beyond this method, since the
// right-click menu, the controller table and learned MIDI assignments find controls by them.
void InstrumentEditorComponent::configureSampler()
{
    sampleLabel.setComponentID ("instrument-sampler-file");
    sampleLabel.setName (translateInterfaceText (juce::String::fromUTF8 ("Échantillon actuel")));
    sampleLabel.setColour (juce::Label::backgroundColourId, darkPanel);
    sampleLabel.setColour (juce::Label::textColourId, lightText);
    sampleLabel.setColour (juce::Label::outlineColourId, juce::Colours::white.withAlpha (0.1f));
    sampleLabel.setJustificationType (juce::Justification::centredLeft);
    sampleLabel.setBorderSize ({ 0, 10, 0, 10 });
    addAndMakeVisible (sampleLabel);

    changeSampleButton.setComponentID ("instrument-sampler-change");
    changeSampleButton.setName (translateInterfaceText (juce::String::fromUTF8 ("Changer l’échantillon…")));
    changeSampleButton.setTooltip (translateInterfaceText ("Choisir un nouveau fichier WAV ou AIFF"));
    changeSampleButton.setButtonText (translateInterfaceText (juce::String::fromUTF8 ("IMPORTER / CHANGER…")));
    changeSampleButton.setColour (juce::TextButton::buttonColourId, mint.withAlpha (0.2f));
    changeSampleButton.setColour (juce::TextButton::textColourOffId, lightText);
    changeSampleButton.setColour (juce::TextButton::textColourOnId, lightText);
    // The file chooser is supplied from outside through chooseSample; until it is set, the button
    // does nothing.
    changeSampleButton.onClick = [this] {
        if (chooseSample)
            chooseSample();
    };
    addAndMakeVisible (changeSampleButton);

    samplerModeCombo.setComponentID ("instrument-sampler-mode");
    samplerModeCombo.setName (translateInterfaceText ("Mode de lecture du sampleur"));
    samplerModeCombo.setTooltip (translateInterfaceText (juce::String::fromUTF8 (
        "ONE SHOT joue toute la région · GATE s’arrête au relâchement de la note · LOOP répète la région")));
    // Item ids start at 1 because a combo box reserves 0 for "nothing selected". The modes in the
    // state start at 0, hence the mapping in onChange.
    samplerModeCombo.addItem ("ONE SHOT", 1);
    samplerModeCombo.addItem ("GATE", 2);
    samplerModeCombo.addItem ("LOOP", 3);
    samplerModeCombo.setColour (juce::ComboBox::backgroundColourId, darkPanel);
    samplerModeCombo.setColour (juce::ComboBox::textColourId, lightText);
    samplerModeCombo.setColour (juce::ComboBox::arrowColourId, dimText);
    samplerModeCombo.setColour (juce::ComboBox::outlineColourId, juce::Colours::white.withAlpha (0.12f));
    samplerModeCombo.onChange = [this] {
        // While updatingControls is set, a change of the combo is not taken as an edit, so
        // refreshing the controls does not feed back into the state.
        if (updatingControls)
            return;
        auto copy = state;
        const int item = samplerModeCombo.getSelectedId();
        // Items 1, 2 and 3 become modes 0, 1 and 2. Any other id, including 0 for no selection,
        // falls back to mode 0.
        copy.sampler.mode = item == 2 ? 1 : item == 3 ? 2 : 0;
        applyState (copy, true);
    };
    addAndMakeVisible (samplerModeCombo);

    reverseToggle.setComponentID ("instrument-sampler-reverse");
    reverseToggle.setName (translateInterfaceText (juce::String::fromUTF8 ("Lecture inversée")));
    reverseToggle.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Lire la région de la fin vers le début")));
    reverseToggle.setButtonText ("REVERSE");
    reverseToggle.setColour (juce::ToggleButton::textColourId, lightText);
    reverseToggle.setColour (juce::ToggleButton::tickColourId, violet);
    // This also runs when the MIDI handlers set the toggle, because they ask for a notification.
    // Mouse and MIDI therefore change the state in one place.
    reverseToggle.onClick = [this] {
        if (updatingControls)
            return;
        auto copy = state;
        copy.sampler.reverse = reverseToggle.getToggleState();
        applyState (copy, true);
    };
    addAndMakeVisible (reverseToggle);

    using namespace InstrumentValueText;
    // The captions contain accented letters, so the literals have to be decoded as UTF-8 before
    // they are looked up.
    const auto tr = [] (const char* french) { return translateInterfaceText (juce::String::fromUTF8 (french)); };
    const double none = 0.0;

    // Each knob gets a function that reads its value from the state and one that writes it, then
    // its range, step and default, and a matching pair of functions that turn the value into text
    // and typed text back into a value. The start is held 0.01 below the end: with the end at 0.5,
    // turning this to 0.8 stores 0.49. As the end knob cannot go below 0.01, the start cannot
    // become negative.
    addKnob ("instrument-sampler-start", "START", tr ("Début de la région"), orange, false,
             [] (const InstrumentEditorState& s) { return s.sampler.startRatio; },
             [] (InstrumentEditorState& s, double v) { s.sampler.startRatio = juce::jmin (v, s.sampler.endRatio - 0.01); },
             0.0, 0.99, 0.001, 0.0, percentage, none, InstrumentTextValue::percentage);
    // The mirror of the start knob: the end stays at least 0.01 above the start. As the start knob
    // stops at 0.99, this does not push the end past 1.0.
    addKnob ("instrument-sampler-end", "END", tr ("Fin de la région"), violet, false,
             [] (const InstrumentEditorState& s) { return s.sampler.endRatio; },
             [] (InstrumentEditorState& s, double v) { s.sampler.endRatio = juce::jmax (v, s.sampler.startRatio + 0.01); },
             0.01, 1.0, 0.001, 1.0, percentage, none, InstrumentTextValue::percentage);
    // The slider works in doubles but the state holds whole semitones, hence the cast on reading
    // and the rounding on writing.
    addKnob ("instrument-sampler-transpose", tr ("TRANSPOSITION"), tr ("Transposition globale du sampleur"), blue, false,
             [] (const InstrumentEditorState& s) { return (double) s.sampler.transposeSemitones; },
             [] (InstrumentEditorState& s, double v) { s.sampler.transposeSemitones = juce::roundToInt (v); },
             -12.0, 12.0, 1.0, 0.0, semitones, none, InstrumentTextValue::number);
    // The text parser can return a number outside the MIDI range, so the setter limits the note to
    // 0..127 itself.
    addKnob ("instrument-sampler-root", tr ("NOTE RACINE"), tr ("Note racine du sampleur"), mint, false,
             [] (const InstrumentEditorState& s) { return (double) s.samplerRootNote; },
             [] (InstrumentEditorState& s, double v) { s.samplerRootNote = juce::jlimit (0, 127, juce::roundToInt (v)); },
             0.0, 127.0, 1.0, 60.0, noteName, none, InstrumentTextValue::noteName);
    // Attack and release are held in seconds, although the text shows values below one second in
    // milliseconds.
    addKnob ("instrument-sampler-attack", tr ("ATTAQUE"), tr ("Attaque du sampleur"), orange, false,
             [] (const InstrumentEditorState& s) { return s.sampler.attackSeconds; },
             [] (InstrumentEditorState& s, double v) { s.sampler.attackSeconds = v; },
             0.0, 1.0, 0.001, 0.0, time, 0.1, InstrumentTextValue::time);
    addKnob ("instrument-sampler-release", tr ("RELÂCHEMENT"), tr ("Relâchement du sampleur"), violet, false,
             [] (const InstrumentEditorState& s) { return s.sampler.releaseSeconds; },
             [] (InstrumentEditorState& s, double v) { s.sampler.releaseSeconds = v; },
             0.0, 2.0, 0.001, 0.0, time, 0.2, InstrumentTextValue::time);
}

void InstrumentEditorComponent::paintSamplerPage (juce::Graphics& g)
{
    const auto& panel = samplerPage.sourcePanel;
    g.setColour (juce::Colour (0xff171b25));
    // The background stops short of the panel's right edge by the width of the change button. The
    // lower limit of 0 keeps a panel narrower than the button from getting a negative width.
    g.fillRoundedRectangle (panel.withWidth (juce::jmax (0, panel.getWidth() - samplerPage.changeButton.getWidth())).toFloat(), 6.0f);
}

//==============================================================================
InstrumentEditorComponent::WaveformDisplay::WaveformDisplay (InstrumentEditorComponent& owner) : editor (owner)
{
    setComponentID ("instrument-sampler-waveform");
    setName (translateInterfaceText (juce::String::fromUTF8 ("Forme d’onde du sampleur")));
    setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Glisser les poignées START et END pour délimiter la région lue")));
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

// Paints from back to front: the whole sample dimmed, the played region bright, a veil over the
// parts outside it, then the handles, the playback position and the two texts. The order matters
// because later layers cover earlier ones. Everything is read from the editor's state and
// telemetry at paint time.
void InstrumentEditorComponent::WaveformDisplay::paint (juce::Graphics& g)
{
    const auto& state = editor.state;
    const int w = getWidth(), h = getHeight();
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (darkPanel);
    g.fillRoundedRectangle (bounds, 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 7.0f, 1.0f);

    // The mouse methods use the same area, so a handle is drawn where the pointer grabs it.
    const auto wave = waveformWaveArea (w, h);
    g.setColour (juce::Colours::white.withAlpha (0.045f));
    for (int i = 1; i <= 3; ++i)
        g.fillRect (wave.getX(), wave.getY() + i * wave.getHeight() / 4, wave.getWidth(), 1);
    // The centre line is drawn again over the second of the three quarter lines, which makes it
    // stand out.
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.fillRect (wave.getX(), wave.getY() + wave.getHeight() / 2, wave.getWidth(), 1);

    // Ratios run from 0 at the left edge of the wave to 1 at its right edge: in an area starting
    // at 10 and 200 wide, 0.25 falls at 60.
    const int sx = juce::roundToInt (wave.getX() + wave.getWidth() * state.sampler.startRatio);
    const int ex = juce::roundToInt (wave.getX() + wave.getWidth() * state.sampler.endRatio);

    auto& thumbnail = editor.thumbnail;
    const double length = thumbnail.getTotalLength();
    // A length of 0 means there is no sample to draw. The length is also needed further down for
    // the duration text.
    if (length > 0.0)
    {
        g.setColour (dimText.withAlpha (0.34f));
        thumbnail.drawChannels (g, wave, 0.0, length, 0.86f);
        // Restores the clip region at the end of this block. Without it, the veil, handles and
        // texts would be cut off at the region's edges.
        juce::Graphics::ScopedSaveState saved (g);
        // At least one pixel stays visible when a very short region rounds to the same start and
        // end pixel.
        g.reduceClipRegion (sx, wave.getY(), juce::jmax (ex - sx, 1), wave.getHeight());
        g.setColour (mint.withAlpha (0.94f));
        thumbnail.drawChannels (g, wave, 0.0, length, 0.9f);
    }
    else
    {
        g.setColour (dimText);
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawFittedText (translateInterfaceText (juce::String::fromUTF8 ("AUCUN ÉCHANTILLON")), wave, juce::Justification::centred, 2);
    }

    g.setColour (juce::Colour (0xff151925).withAlpha (0.72f));
    // The width limits cover a handle that rounds onto the edge of the wave, where nothing is left
    // to veil.
    g.fillRect (wave.getX(), wave.getY(), juce::jmax (0, sx - wave.getX()), wave.getHeight());
    g.fillRect (ex, wave.getY(), juce::jmax (0, wave.getRight() - ex), wave.getHeight());

    const juce::Font captionFont (9.0f, juce::Font::bold);
    // The caption widths are rounded up so that a box is not narrower than its text. The placement
    // takes both handles and the full width into account, and also decides to which side each
    // caption is aligned.
    const auto captions = placeRegionCaptions (sx, ex, juce::roundToInt (std::ceil (captionFont.getStringWidthFloat ("START"))),
                                               juce::roundToInt (std::ceil (captionFont.getStringWidthFloat ("END"))), w,
                                               wave.getY() - 20);
    // Draws a translucent band nine pixels wide, from x - 4 to x + 4, with a solid line of one
    // pixel on the exact position.
    const auto drawHandle = [&g, &wave, &captionFont] (int x, const char* label, juce::Colour colour, juce::Rectangle<int> box,
                                                       bool leftAligned) {
        g.setColour (colour.withAlpha (0.18f));
        g.fillRect (x - 4, wave.getY(), 9, wave.getHeight());
        g.setColour (colour);
        g.fillRect (x, wave.getY(), 1, wave.getHeight());
        g.setFont (captionFont);
        g.drawText (label, box, leftAligned ? juce::Justification::centredLeft : juce::Justification::centredRight, false);
    };
    drawHandle (sx, "START", orange, captions.start, captions.startLeftAligned);
    drawHandle (ex, "END", violet, captions.end, captions.endLeftAligned);

    const double position = editor.telemetry.samplerPosition;
    // Positions outside 0..1 draw no marker. The telemetry clean-up uses -1 as its fallback, which
    // therefore hides it.
    if (position >= 0.0 && position <= 1.0)
    {
        const int px = juce::roundToInt (wave.getX() + wave.getWidth() * position);
        g.setColour (juce::Colours::white.withAlpha (0.92f));
        g.fillRect (px, wave.getY(), 1, wave.getHeight());
        juce::Path marker;
        marker.addTriangle ((float) px - 4.0f, (float) wave.getY(), (float) px + 4.0f, (float) wave.getY(), (float) px,
                            (float) wave.getY() + 6.0f);
        g.fillPath (marker);
    }

    // What the last auditioned note does to the region: its speed and its duration.
    const auto text = samplerInformationLine (state, editor.lastAuditionNote, length);

    // The strip keeps ten pixels free below it: with a height of 200, hh is 180 and hb 18, so it
    // runs from 172 to 190. In a very low component both shrink to 0 instead of going negative.
    const int hh = juce::jmax (0, h - 20);
    const int hb = juce::jmin (hh, 18);
    g.setColour (darkPanel.withAlpha (0.88f));
    g.fillRoundedRectangle (juce::Rectangle<int> (10, hh - hb + 10, juce::jmax (0, w - 20), hb).toFloat(), 3.0f);
    g.setColour (lightText);
    g.setFont (juce::Font (8.8f, juce::Font::bold));
    g.drawText (text, juce::Rectangle<int> (16, hh - hb + 10, juce::jmax (0, w - 32), hb), juce::Justification::centredLeft, true);

    // Uses the same bottom edge as the strip, so the direction text sits at its right end while
    // the information line starts at its left.
    const int hd = juce::jmin (hh, 17);
    g.setColour (dimText);
    g.setFont (juce::Font (9.0f));
    g.drawText (state.sampler.reverse ? translateInterfaceText (juce::String::fromUTF8 ("← LECTURE INVERSÉE"))
                                      : translateInterfaceText (juce::String::fromUTF8 ("LECTURE →")),
                juce::Rectangle<int> (10, hh - hd + 10, juce::jmax (0, w - 20), hd), juce::Justification::centredRight, false);
}

// A press chooses the handle for the whole gesture and moves it to the pointer at once, without
// waiting for a drag.
void InstrumentEditorComponent::WaveformDisplay::mouseDown (const juce::MouseEvent& e)
{
    const auto wave = waveformWaveArea (getWidth(), getHeight());
    const auto& sampler = editor.state.sampler;
    const double x = e.position.x;
    gestureOpen = false;
    // The nearer handle wins, and a tie goes to the start. In a wave 100 wide with handles at 20
    // and 80, a press at 40 is 40 from the end and 20 from the start, so it takes the start.
    draggingStart = std::abs (x - (wave.getX() + wave.getWidth() * sampler.endRatio))
                    >= std::abs (x - (wave.getX() + wave.getWidth() * sampler.startRatio));
    setRegionFrom (e.position.x);
}

void InstrumentEditorComponent::WaveformDisplay::mouseDrag (const juce::MouseEvent& e)
{
    // The handle is not chosen again here. Dragging the start past the end therefore stops it just
    // before the end instead of swapping the two.
    setRegionFrom (e.position.x);
}

// Turns a pointer position into a ratio and moves the chosen handle there, keeping the two at
// least 0.01 apart: with the end at 0.5, dragging the start to 0.7 leaves it at 0.49.
void InstrumentEditorComponent::WaveformDisplay::setRegionFrom (float x)
{
    const auto wave = waveformWaveArea (getWidth(), getHeight());
    // Avoids a division by zero when the component is too narrow to have a usable wave area.
    const double width = wave.getWidth() < 2 ? 1.0 : (double) wave.getWidth();
    // A pointer beyond the wave counts as being on its edge, so a drag may leave the component.
    const double p = juce::jlimit (0.0, 1.0, ((double) x - wave.getX()) / width);

    auto copy = editor.state;
    if (draggingStart)
        copy.sampler.startRatio = juce::jmin (p, copy.sampler.endRatio - 0.01);
    else
        copy.sampler.endRatio = juce::jmin (juce::jmax (p, copy.sampler.startRatio + 0.01), 1.0);

    // The flag is true until one call has returned true, and false for the rest of the drag.
    // mouseDown resets gestureOpen, so the next press begins anew.
    if (editor.applyState (copy, ! gestureOpen))
        gestureOpen = true;
}

} // namespace zendrel
