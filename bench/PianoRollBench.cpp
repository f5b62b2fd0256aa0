// The piano roll with a large clip in a 1920 x 1080 editor: painting 5,000 notes, and one drag
// step that moves 1,000 selected notes (the editor's own work; the host's callbacks do nothing).

#include "editors/PianoRollComponent.h"

#include <benchmark/benchmark.h>

namespace
{
pedagogical::MidiClip largeClip (int noteCount, double lengthBeats)
{
    pedagogical::MidiClip clip;
    clip.id = "clip";
    clip.lengthBeats = lengthBeats;
    clip.sourceLengthBeats = lengthBeats;

    juce::Random random (42);
    for (int i = 0; i < noteCount; ++i)
    {
        const auto start = (lengthBeats - 1.0) * i / noteCount;
        clip.notes.push_back ({ "n" + juce::String (i), 36 + random.nextInt (60), start, 0.25 + 0.25 * random.nextInt (4),
                                1 + random.nextInt (127) });
    }

    return clip;
}

std::unique_ptr<zendrel::PianoRollComponent> makeEditor (const pedagogical::MidiClip& clip)
{
    auto editor = std::make_unique<zendrel::PianoRollComponent> (
        clip, [] {}, [] (int, double, double, int) { return juce::String(); }, [] (const juce::String&) {},
        [] (const juce::String&, int) {}, [] (const juce::String&, int, double, double) {}, [] {}, [] (int) {},
        [] (bool) { return false; }, [] (bool) {}, [] (double) {}, [] { return 2.0; }, [] {}, [] (int, bool) {}, 4.0);
    return editor;
}

juce::Button* findButton (juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
        if (child->getName() == name)
            return dynamic_cast<juce::Button*> (child);
    return nullptr;
}

// The editor as it opens (84 pixels per beat, 10-pixel rows) on a long clip of 5,000 notes, and
// the same clip framed whole, where every note and every velocity stem is drawn.
void paintFiveThousandNotes (benchmark::State& state, bool framed)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    auto editor = makeEditor (largeClip (5000, framed ? 64.0 : 832.0));
    editor->setSize (1920, 1080);
    if (framed)
        findButton (*editor, "fitButton")->onClick();

    juce::Image image (juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
}

void dragStepOverThousandSelectedNotes (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    auto editor = makeEditor (largeClip (1000, 256.0));
    editor->setSize (1920, 1080);
    editor->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));

    // Press on the first note, then alternate between two positions a row apart, so that every
    // step moves all the notes.
    const auto& first = editor->getClipCopy().notes.front();
    const auto press = zendrel::pianoroll::noteBounds (editor->getView(), editor->getClipCopy(), first).getCentre().toFloat();
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto event = [&] (juce::Point<float> at) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, left, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 editor.get(), editor.get(), juce::Time::getCurrentTime(), press, juce::Time::getCurrentTime(),
                                 1, true);
    };

    editor->mouseDown (event (press));
    bool up = false;
    for (auto _ : state)
    {
        up = ! up;
        editor->mouseDrag (event (press + juce::Point<float> (21.0f, up ? -10.0f : 10.0f)));
    }
    editor->mouseUp (event (press));
}
} // namespace

BENCHMARK_CAPTURE (paintFiveThousandNotes, asOpened, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paintFiveThousandNotes, framedWhole, true)->Unit (benchmark::kMillisecond);
BENCHMARK (dragStepOverThousandSelectedNotes)->Unit (benchmark::kMillisecond);
