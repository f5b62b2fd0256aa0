// The instrument editor's arithmetic: the ranges a state is held to, equality, the value texts
// in both languages and the typed texts, the controller map, the layout and the diagram shapes.

#include "InstrumentEditorTestHost.h"

namespace zendrel::test
{
namespace
{
// Feeds literal input to the free functions behind the instrument editor and compares the results
// with hand-worked numbers and texts; no editor component is built. Table-driven tests keep one
// row per case and stream the row's label or input into the failure message where they have one.
// Value texts depend on the current interface language, which is shared state: French is expected
// by default, and English holds while a ScopedEnglish object is alive. The two page layout tests
// start from the content rectangle that the frame layout gives for a 1120 by 720 window, so a
// change to the frame margins affects those numbers too.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST (InstrumentEditorState, SanitisingReplacesAndClampsFieldByField)
{
    // Rows hold functions instead of plain values because the fields differ in type and the region
    // rows set and check two fields at once.
    struct Case
    {
        const char* what;
        std::function<void (InstrumentEditorState&)> set;
        std::function<bool (const InstrumentEditorState&)> holds;
    };
    // Three treatments appear. A number that is not finite gets the field's fallback, so infinite
    // resonance becomes 0.15 and is not clamped to a limit. A finite number, or an integer such as
    // octave, root or transpose, moves to the nearest limit: 5 Hz becomes 20. An unknown selector
    // falls back to a fixed choice, as waveform 7 does to 2. The sample region is put in order and
    // kept at least 0.01 wide: 0.5 to 0.502 ends at 0.51, but 0.995 plus 0.01 would pass 1, so
    // there the start drops to 0.986 instead.
    const Case cases[] {
        { "kind 2", [] (auto& s) { s.isSampler = 2; }, [] (auto& s) { return s.isSampler == 0; } },
        { "waveform 7 is saw", [] (auto& s) { s.synth.waveform = 7; }, [] (auto& s) { return s.synth.waveform == 2; } },
        { "cutoff NaN", [] (auto& s) { s.synth.cutoffHz = nan; }, [] (auto& s) { return s.synth.cutoffHz == 12000.0; } },
        { "cutoff 5 Hz", [] (auto& s) { s.synth.cutoffHz = 5.0; }, [] (auto& s) { return s.synth.cutoffHz == 20.0; } },
        { "resonance infinite", [] (auto& s) { s.synth.resonance = inf; }, [] (auto& s) { return s.synth.resonance == 0.15; } },
        { "attack 0", [] (auto& s) { s.synth.attackSeconds = 0.0; }, [] (auto& s) { return s.synth.attackSeconds == 0.001; } },
        { "release NaN", [] (auto& s) { s.synth.releaseSeconds = nan; }, [] (auto& s) { return s.synth.releaseSeconds == 0.4; } },
        { "level +3 dB", [] (auto& s) { s.synth.masterLevelDb = 3.0; }, [] (auto& s) { return s.synth.masterLevelDb == 0.0; } },
        { "octave 3", [] (auto& s) { s.synth.octave = 3; }, [] (auto& s) { return s.synth.octave == 1; } },
        { "octave -4", [] (auto& s) { s.synth.octave = -4; }, [] (auto& s) { return s.synth.octave == -1; } },
        { "decay NaN", [] (auto& s) { s.synth.decaySeconds = nan; }, [] (auto& s) { return s.synth.decaySeconds == 0.25; } },
        { "sustain NaN", [] (auto& s) { s.synth.sustainLevel = nan; }, [] (auto& s) { return s.synth.sustainLevel == 0.7; } },
        { "LFO target 5 is pitch", [] (auto& s) { s.synth.lfoTarget = 5; }, [] (auto& s) { return s.synth.lfoTarget == 0; } },
        { "LFO rate 50", [] (auto& s) { s.synth.lfoRateHz = 50.0; }, [] (auto& s) { return s.synth.lfoRateHz == 20.0; } },
        { "LFO depth negative", [] (auto& s) { s.synth.lfoDepth = -0.5; }, [] (auto& s) { return s.synth.lfoDepth == 0.0; } },
        { "root note 200", [] (auto& s) { s.samplerRootNote = 200; }, [] (auto& s) { return s.samplerRootNote == 127; } },
        { "start NaN", [] (auto& s) { s.sampler.startRatio = nan; }, [] (auto& s) { return s.sampler.startRatio == 0.0; } },
        { "end NaN", [] (auto& s) { s.sampler.endRatio = nan; }, [] (auto& s) { return s.sampler.endRatio == 1.0; } },
        { "transpose 20", [] (auto& s) { s.sampler.transposeSemitones = 20; }, [] (auto& s) { return s.sampler.transposeSemitones == 12; } },
        { "mode 9 is one shot", [] (auto& s) { s.sampler.mode = 9; }, [] (auto& s) { return s.sampler.mode == 0; } },
        { "sampler attack negative", [] (auto& s) { s.sampler.attackSeconds = -1.0; }, [] (auto& s) { return s.sampler.attackSeconds == 0.0; } },
        { "sampler release 5 s", [] (auto& s) { s.sampler.releaseSeconds = 5.0; }, [] (auto& s) { return s.sampler.releaseSeconds == 2.0; } },
        { "start after end: swapped", [] (auto& s) { s.sampler.startRatio = 0.8; s.sampler.endRatio = 0.3; },
          [] (auto& s) { return s.sampler.startRatio == 0.3 && s.sampler.endRatio == 0.8; } },
        { "narrow region widened upwards", [] (auto& s) { s.sampler.startRatio = 0.5; s.sampler.endRatio = 0.502; },
          [] (auto& s) { return s.sampler.startRatio == 0.5 && std::abs (s.sampler.endRatio - 0.51) < 1.0e-12; } },
        { "narrow region near the end widened downwards", [] (auto& s) { s.sampler.startRatio = 0.995; s.sampler.endRatio = 0.996; },
          [] (auto& s) { return std::abs (s.sampler.startRatio - 0.986) < 1.0e-12 && s.sampler.endRatio == 0.996; } },
    };

    for (const auto& c : cases)
    {
        // A fresh state for each row keeps one row's bad value from leaking into the next.
        InstrumentEditorState s;
        // Name and source are set to recognisable values so the checks below can tell that
        // sanitising leaves them untouched while it repairs numbers.
        s.trackName = "Lead";
        s.samplerSource = juce::File ("/tmp/x.wav");
        c.set (s);
        const auto clean = sanitiseInstrumentEditorState (s);
        EXPECT_TRUE (c.holds (clean)) << c.what;
        EXPECT_EQ (clean.trackName, "Lead") << c.what;
        EXPECT_EQ (clean.samplerSource, juce::File ("/tmp/x.wav")) << c.what;
        EXPECT_TRUE (clean.synth.isValid() && clean.sampler.isValid()) << c.what;   // what the model accepts
    }
}

TEST (InstrumentEditorState, EqualityAndTelemetry)
{
    InstrumentEditorState a, b;
    // Differences of 1e-10 must count as equal, so rounding noise in a ratio or frequency does not
    // look like an edit.
    b.synth.cutoffHz += 1.0e-10;
    b.sampler.endRatio -= 1.0e-10;
    EXPECT_TRUE (instrumentEditorStatesEqual (a, b));
    b.trackName = "Autre";
    EXPECT_FALSE (instrumentEditorStatesEqual (a, b));
    // Copying a back into b removes the previous difference, so each inequality below rests on a
    // single changed field.
    b = a;
    b.samplerSource = juce::File ("/tmp/a.wav");
    EXPECT_FALSE (instrumentEditorStatesEqual (a, b));
    b = a;
    b.sampler.reverse = true;
    EXPECT_FALSE (instrumentEditorStatesEqual (a, b));

    // The three values are left peak, right peak and sampler position. A peak that is not a number
    // becomes -60, which is not the lower limit: the finite -300 further down is held at -100. A
    // peak above 0 dB is held at 0.
    const auto t = sanitiseInstrumentEditorTelemetry ({ nan, 12.0, inf });
    EXPECT_EQ (t.peakLeftDb, -60.0);
    EXPECT_EQ (t.peakRightDb, 0.0);
    // An infinite position turns into -1, whereas a finite 2.0 is clamped to the end of the sample
    // at 1.0.
    EXPECT_EQ (t.samplerPosition, -1.0);
    EXPECT_EQ (sanitiseInstrumentEditorTelemetry ({ -300.0, -3.0, 2.0 }).peakLeftDb, -100.0);
    EXPECT_EQ (sanitiseInstrumentEditorTelemetry ({ -300.0, -3.0, 2.0 }).samplerPosition, 1.0);
}

TEST (InstrumentEditorState, MadeFromATrack)
{
    pedagogical::InstrumentTrack track;
    track.name = "Voix";
    track.instrument = pedagogical::samplerInstrumentType;
    // The file does not have to exist, since juce::File compares paths and nothing here opens it.
    track.samplerSource = juce::File ("/tmp/voix.wav");
    track.samplerRootNote = 48;
    track.synth.cutoffHz = 800.0;
    track.sampler.reverse = true;

    const auto s = makeInstrumentEditorState (track);
    EXPECT_EQ (s.isSampler, 1);
    EXPECT_EQ (s.trackName, "Voix");
    EXPECT_EQ (s.samplerSource, track.samplerSource);
    EXPECT_EQ (s.samplerRootNote, 48);
    EXPECT_EQ (s.synth.cutoffHz, 800.0);
    EXPECT_TRUE (s.sampler.reverse);

    // Changing the type alone must flip the page flag, even though the track still carries a
    // sample file and sampler settings.
    track.instrument = pedagogical::synthInstrumentType;
    EXPECT_EQ (makeInstrumentEditorState (track).isSampler, 0);
}

TEST (InstrumentEditorState, ValueTextsInFrenchAndEnglish)
{
    using namespace InstrumentValueText;
    struct Case
    {
        std::function<juce::String (double)> text;
        double value;
        const char* french;
        const char* english;
    };
    // Precision follows size. Frequencies show whole hertz below 1 kHz, then two decimals at 1.50
    // kHz and one at 12.0 kHz; times go from 5.0 ms through 250 ms to 1.50 s. Level turns to minus
    // infinity slightly above -60: -59.9995 already does, while -59.99 still prints as -60.0.
    // Resonance is shown times 20, so 0.15 reads 3.0. Note names put C3 at 60, with the octave
    // being note / 12 - 2: 127 / 12 is 10 remainder 7, hence G8. The singular applies to +1 and
    // -1, not to 0.
    const Case cases[] {
        { frequency, 12000.0, "12,0 kHz", "12.0 kHz" },   { frequency, 1500.0, "1,50 kHz", "1.50 kHz" },
        { frequency, 440.0, "440 Hz", "440 Hz" },         { frequency, 20.0, "20 Hz", "20 Hz" },
        { time, 0.005, "5,0 ms", "5.0 ms" },              { time, 0.25, "250 ms", "250 ms" },
        { time, 1.5, "1,50 s", "1.50 s" },                { time, 0.0, "0,0 ms", "0.0 ms" },
        { percentage, 0.05, "5,0 %", "5.0 %" },           { percentage, 0.7, "70 %", "70 %" },
        { level, -60.0, "−∞ dB", "−∞ dB" },               { level, -59.9995, "−∞ dB", "−∞ dB" },
        { level, -59.99, "-60,0 dB", "-60.0 dB" },        { level, -6.0, "-6,0 dB", "-6.0 dB" },
        { level, 0.0, "0,0 dB", "0.0 dB" },               { level, 1.5, "+1,5 dB", "+1.5 dB" },
        { semitones, 1.0, "+1 demi-ton", "+1 semitone" }, { semitones, -1.0, "-1 demi-ton", "-1 semitone" },
        { semitones, -5.0, "-5 demi-tons", "-5 semitones" }, { semitones, 0.0, "0 demi-tons", "0 semitones" },
        { noteName, 60.0, "C3 (60)", "C3 (60)" },         { noteName, 0.0, "C-2 (0)", "C-2 (0)" },
        { noteName, 61.4, "C#3 (61)", "C#3 (61)" },       { noteName, 127.0, "G8 (127)", "G8 (127)" },
        { resonance, 0.15, "3,0", "3.0" },                { lfoRate, 5.0, "5,00 Hz", "5.00 Hz" },
    };

    // French has to be checked before the language switch below, which lasts until the end of the
    // test.
    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.value), juce::String::fromUTF8 (c.french)) << c.value;

    // fromUTF8 is needed for the expected texts in both loops because they contain characters
    // outside ASCII, such as the infinity sign.
    const ScopedEnglish english;
    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.value), juce::String::fromUTF8 (c.english)) << c.value;
}

TEST (InstrumentEditorState, TypedTextsReadBackAsTheirValues)
{
    using namespace InstrumentTextValue;
    struct Case
    {
        std::function<double (const juce::String&)> read;
        const char* text;
        double value;
    };
    // Reading accepts what the formatter writes, decimal comma and unit included, and also shorter
    // input. A bare time is in seconds, so "1,5" is 1.5 while "250 ms" is 0.25; text without a
    // number reads as 0. Resonance is divided by 20 again, 3.0 giving 0.15. Both spellings of
    // minus infinity give -60, the bottom of the level range. A note may be a number or a name
    // with sharp or flat: F#4 is (4 + 2) * 12 + 6 = 78, and Bb2 is (2 + 2) * 12 + 10 = 58.
    const Case cases[] {
        { time, "1,5", 1.5 },          { time, "250 ms", 0.25 },      { time, "1,50 s", 1.5 },     { time, "abc", 0.0 },
        { frequency, "440", 440.0 },   { frequency, "1,5 kHz", 1500.0 }, { frequency, "12,0 kHz", 12000.0 },
        { percentage, "70 %", 0.7 },   { percentage, "5,0 %", 0.05 }, { resonance, "3,0", 0.15 },
        { level, "-6,0 dB", -6.0 },    { level, "-inf", -60.0 },      { level, "−∞ dB", -60.0 },
        { number, "+3 demi-tons", 3.0 }, { number, "5,00 Hz", 5.0 },
        { noteName, "C3 (60)", 60.0 }, { noteName, "72", 72.0 },      { noteName, "F#4", 78.0 },
        { noteName, "Bb2", 58.0 },     { noteName, "C-2", 0.0 },      { noteName, "G8 (127)", 127.0 },
    };

    // A tolerance is used because scaling by 1000, 100 or 20 need not give exactly the double
    // written in the table.
    for (const auto& c : cases)
        EXPECT_NEAR (c.read (juce::String::fromUTF8 (c.text)), c.value, 1.0e-12) << c.text;
}

TEST (InstrumentEditorState, SamplerInformationLine)
{
    struct Case
    {
        int lastNote, root, transpose;
        double sampleSeconds;
        const char* french;
        const char* english;
    };
    // Speed is 2 to the power (lastNote - root + transpose) / 12, and the duration shown is the
    // sample length divided by it. Note 72 over root 60 is twelve semitones up, so speed 2 and 2.5
    // s shrinks to 1.25 s; transposing by -12 halves the speed and doubles the length to 5 s. Four
    // semitones give 1.26.
    const Case cases[] {
        { 60, 60, 0, 2.5, "C3 (60)   ·   vitesse ×1,00   ·   durée 2,50 s", "C3 (60)   ·   speed ×1.00   ·   duration 2.50 s" },
        { 72, 60, 0, 2.5, "C4 (72)   ·   vitesse ×2,00   ·   durée 1,25 s", "C4 (72)   ·   speed ×2.00   ·   duration 1.25 s" },
        { 60, 60, -12, 2.5, "C3 (60)   ·   vitesse ×0,50   ·   durée 5,00 s", "C3 (60)   ·   speed ×0.50   ·   duration 5.00 s" },
        { 64, 60, 0, 0.0, "E3 (64)   ·   vitesse ×1,26", "E3 (64)   ·   speed ×1.26" },   // no sample: no duration
    };

    for (const auto& c : cases)
    {
        InstrumentEditorState s;
        s.samplerRootNote = c.root;
        s.sampler.transposeSemitones = c.transpose;
        EXPECT_EQ (samplerInformationLine (s, c.lastNote, c.sampleSeconds), juce::String::fromUTF8 (c.french));
        // Scoped to one pass of the loop: the language must be back to French when the next row
        // begins, or its first check would fail.
        const ScopedEnglish english;
        EXPECT_EQ (samplerInformationLine (s, c.lastNote, c.sampleSeconds), juce::String::fromUTF8 (c.english));
    }
}

TEST (InstrumentEditorState, ControllerMapPerPage)
{
    struct Case
    {
        int number;
        const char* synth;
        const char* sampler;
    };
    // The sampler page has fewer targets, so pairs of controllers share one: 17 and 18 move the
    // release, 74 and 82 the start, 71 and 83 the end, 85 and 93 the attack. On the synthesiser
    // page the same numbers reach different controls, so a number means nothing without its page.
    const Case cases[] {
        { 17, "instrument-synth-release", "instrument-sampler-release" },
        { 18, "", "instrument-sampler-release" },
        { 71, "instrument-synth-resonance", "instrument-sampler-end" },
        { 74, "instrument-synth-cutoff", "instrument-sampler-start" },
        { 76, "instrument-synth-lfo-rate", "instrument-sampler-root" },
        { 77, "instrument-synth-lfo-depth", "instrument-sampler-transpose" },
        { 82, "instrument-synth-attack", "instrument-sampler-start" },
        { 83, "instrument-synth-decay", "instrument-sampler-end" },
        { 85, "instrument-synth-sustain", "instrument-sampler-attack" },
        { 93, "instrument-synth-level", "instrument-sampler-attack" },
        { 7, "", "" },
        { 114, "", "" },
    };
    for (const auto& c : cases)
    {
        // The flag selects the page: false for the synthesiser, true for the sampler.
        EXPECT_EQ (instrumentControllerTarget (c.number, false), c.synth) << c.number;
        EXPECT_EQ (instrumentControllerTarget (c.number, true), c.sampler) << c.number;
    }
}

//==============================================================================
TEST (InstrumentEditorLayout, FrameBandsAndTheKeyboard)
{
    // From the top: a 58-pixel header, a 12-pixel gap, content from 70 to 590, a 6-pixel gap, the
    // keyboard from 596 to 688, then the footer at 696. Side margins of 12 leave 1120 - 24 = 1096.
    const auto f = computeInstrumentFrameLayout (1120, 720);
    EXPECT_EQ (f.header, juce::Rectangle<int> (0, 0, 1120, 58));
    EXPECT_EQ (f.outputMonitor, juce::Rectangle<int> (870, 8, 232, 42));
    EXPECT_EQ (f.footer, juce::Rectangle<int> (12, 696, 1096, 18));
    EXPECT_EQ (f.content, juce::Rectangle<int> (12, 70, 1096, 520));
    EXPECT_EQ (f.keyboard, juce::Rectangle<int> (12, 596, 1096, 92));
    // About 133.7 pixels, which lies inside the limits checked further down, so the plain division
    // shows through.
    EXPECT_NEAR (f.whiteKeyWidth, 1096.0f / 8.2f, 1.0e-3f);

    // 560 is the lowest window that still has a keyboard. One pixel less and the content takes
    // over its 92 pixels.
    const auto shown = computeInstrumentFrameLayout (1120, 560);
    const auto hidden = computeInstrumentFrameLayout (1120, 559);
    EXPECT_TRUE (shown.keyboardShown);
    EXPECT_FALSE (hidden.keyboardShown);
    EXPECT_EQ (hidden.content.getHeight() - shown.content.getHeight(), 91);   // 92 more, one pixel less window
    EXPECT_EQ (hidden.keyboard.getHeight(), 0);

    // White keys stay between 58 and 142 pixels: (400 - 24) / 8.2 is about 46 and is raised, (1800
    // - 24) / 8.2 is about 217 and is cut.
    EXPECT_EQ (computeInstrumentFrameLayout (400, 700).whiteKeyWidth, 58.0f);
    EXPECT_EQ (computeInstrumentFrameLayout (1800, 700).whiteKeyWidth, 142.0f);
    // A window smaller than its margins must give an empty rectangle, never one with a negative
    // size.
    EXPECT_EQ (computeInstrumentFrameLayout (10, 10).content, juce::Rectangle<int> (12, 70, 0, 0));
}

TEST (InstrumentEditorLayout, SynthesiserCards)
{
    const auto p = computeSynthPageLayout ({ 12, 70, 1096, 520 });
    // Three gaps of 10 leave 1066 for four cards, so each gets 266 and the last takes the two
    // remaining pixels. Its right edge then meets the content edge at 1108.
    EXPECT_EQ (p.cards[0], juce::Rectangle<int> (12, 70, 266, 520));
    EXPECT_EQ (p.cards[1], juce::Rectangle<int> (288, 70, 266, 520));
    EXPECT_EQ (p.cards[2], juce::Rectangle<int> (564, 70, 266, 520));
    EXPECT_EQ (p.cards[3], juce::Rectangle<int> (840, 70, 268, 520));
    for (const auto& d : p.diagrams)
        EXPECT_EQ (d.getHeight(), 180);
    // Inset 9 pixels from the card on each side, hence 266 - 18 = 248, and starting 9 + 25 below
    // its top.
    EXPECT_EQ (p.diagrams[0], juce::Rectangle<int> (21, 104, 248, 180));
    EXPECT_EQ (p.knobWidth, 84);
    EXPECT_EQ (p.knobHeight, 132);

    // Filter: cutoff and resonance side by side under the diagram; AMP: three then two.
    EXPECT_EQ (p.knobs[0], juce::Rectangle<int> (421 - 84, 296, 84, 132));
    EXPECT_EQ (p.knobs[1], juce::Rectangle<int> (421, 296, 84, 132));
    // Three knobs of 84 make 252, so the row starts 126 to the left of the card's middle at 697.
    EXPECT_EQ (p.knobs[2].getX(), 697 - 126);
    EXPECT_EQ (p.knobs[4].getX(), 697 - 126 + 168);
    EXPECT_EQ (p.knobs[5], juce::Rectangle<int> (697 - 84, 296 + 132, 84, 132));
    // Knob indices do not follow the cards: 8 sits beside 5 on the third card, while 6 belongs to
    // the fourth. Code that walks the array must not take neighbours in it for neighbours on
    // screen.
    EXPECT_EQ (p.knobs[8], juce::Rectangle<int> (697, 296 + 132, 84, 132));
    EXPECT_EQ (p.knobs[6], juce::Rectangle<int> (974 - 84, 296 + 132, 84, 132));
    EXPECT_EQ (p.waveformCombo, juce::Rectangle<int> (26, 312, 238, 30));
    // Centred in its card: 12 + (266 - 112) / 2 = 89. The other two combos span their card less 14
    // pixels on each side.
    EXPECT_EQ (p.octaveCombo, juce::Rectangle<int> (89, 368, 112, 30));
    EXPECT_EQ (p.lfoTargetCombo, juce::Rectangle<int> (854, 312, 240, 30));

    // At 839 pixels the cards form two rows of two. Each is (839 - 10) / 2 = 414 wide after
    // rounding down and (520 - 10) / 2 = 255 high; unlike the single row, the spare pixel is not
    // given to the last card.
    const auto grid = computeSynthPageLayout ({ 12, 70, 839, 520 });
    EXPECT_EQ (grid.cards[0], juce::Rectangle<int> (12, 70, 414, 255));
    EXPECT_EQ (grid.cards[3], juce::Rectangle<int> (436, 335, 414, 255));

    // Too low for its controls: a diagram all the same, combos shrunk to nothing.
    const auto low = computeSynthPageLayout ({ 12, 70, 1096, 90 });
    // The insets take 18 and the space above the diagram 25, which leaves 47, less than the 62 it
    // would otherwise keep.
    EXPECT_EQ (low.diagrams[0].getHeight(), juce::jmin (62, 90 - 18 - 25));
    EXPECT_GE (low.waveformCombo.getHeight(), 0);
    EXPECT_GE (low.lfoTargetCombo.getHeight(), 0);
}

TEST (InstrumentEditorLayout, SamplerRows)
{
    const auto p = computeSamplerPageLayout ({ 12, 70, 1096, 520 });
    EXPECT_EQ (p.sampleLabel, juce::Rectangle<int> (12, 70, 906, 46));
    EXPECT_EQ (p.changeButton, juce::Rectangle<int> (928, 70, 180, 46));
    // The waveform ends at 376, and the controls below are laid out from 384 to the content's
    // bottom at 590.
    EXPECT_EQ (p.waveform, juce::Rectangle<int> (12, 125, 1096, 251));
    // The strip lies in the waveform box reduced by 12 on each side, against its lower edge: y is
    // 344, and it ends 12 pixels above the box's bottom.
    EXPECT_EQ (p.infoStrip, juce::Rectangle<int> (24, 125 + 227 - 20 + 12, 1072, 20));
    EXPECT_EQ (p.knobWidth, 116);
    EXPECT_EQ (p.knobHeight, 132);
    // The knobs get 877 of the 1096 pixels and the mode controls the other 219. Six knobs and two
    // gaps of 18 take 732, so centring gives 12 + 72 = 84 after integer division.
    const int x0 = 12 + (877 - 6 * 116 - 36) / 2;
    // The knobs stand in pairs, with 18 extra pixels before the third and again before the fifth.
    const int xs[] { x0, x0 + 116, x0 + 232 + 18, x0 + 348 + 18, x0 + 464 + 36, x0 + 580 + 36 };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (p.knobs[i], juce::Rectangle<int> (xs[i], 384 + 37, 116, 132)) << i;
    EXPECT_EQ (p.modeCombo, juce::Rectangle<int> (12 + 877 + 8, 384 + 8 + 18, 219 - 16, 30));
    EXPECT_EQ (p.reverseToggle, juce::Rectangle<int> (12 + 877 + 8, 384 + 8 + 18 + 38, 219 - 16, 28));

    // Coordinates are relative to the waveform box. The height comes to 184, so the wave ends at
    // 218, just above the information strip, which starts at 344 - 125 = 219.
    EXPECT_EQ (waveformWaveArea (1096, 251), juce::Rectangle<int> (10, 34, 1076, 251 - 20 - 24 - 23));
    EXPECT_EQ (waveformWaveArea (10, 10), juce::Rectangle<int> (10, 34, 0, 0));
}

TEST (InstrumentEditorLayout, DiagramShapes)
{
    // Arguments are the waveform number and the phase in cycles. Waveform 0 is a sine, 1 a
    // triangle with its trough at 0 and peak at 0.5, 2 a saw following 2 * phase - 1, and 3 a
    // square.
    EXPECT_NEAR (oscillatorShape (0, 0.25), 1.0, 1.0e-12);
    EXPECT_NEAR (oscillatorShape (1, 0.5), 1.0, 1.0e-12);
    EXPECT_NEAR (oscillatorShape (1, 0.0), -1.0, 1.0e-12);
    EXPECT_NEAR (oscillatorShape (2, 0.75), 0.5, 1.0e-12);
    EXPECT_EQ (oscillatorShape (3, 0.25), 1.0);
    // Phase wraps, so 1.75 falls in the second, negative half of the cycle.
    EXPECT_EQ (oscillatorShape (3, 1.75), -1.0);
    // With true the waveform number does not decide the curve: a square would give 1 here, not
    // 0.56.
    EXPECT_NEAR (scopeShape (true, 3, 0.25), 0.78 - 0.22, 1.0e-12);
    // The scope's triangle already peaks at a quarter of a cycle, unlike the oscillator diagram's,
    // so the two functions are not interchangeable.
    EXPECT_NEAR (scopeShape (false, 1, 0.25), 1.0, 1.0e-12);
    EXPECT_NEAR (scopeShape (false, 2, 0.25), -0.5, 1.0e-12);

    // The slope sits at the cutoff: left edge at 20 Hz, right edge at 20 kHz; resonance adds a bump.
    EXPECT_NEAR (filterResponse (20.0, 0.0, 0.0), 0.5, 1.0e-12);
    EXPECT_NEAR (filterResponse (20000.0, 0.0, 1.0), 0.5, 1.0e-12);
    // The axis is logarithmic over three decades, so 1000 Hz lies at log (50) / log (1000), about
    // 0.57. Full resonance lifts the 0.5 there by 0.32.
    EXPECT_NEAR (filterResponse (1000.0, 1.0, std::log (50.0) / std::log (1000.0)), 0.82, 1.0e-12);
    EXPECT_LT (filterResponse (200.0, 0.0, 0.9), 0.01);

    const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 50.0f);
    const auto shortest = envelopeCorners (area, 0.001, 0.001, 0.5, 0.01);
    EXPECT_GT (shortest[3].x - shortest[2].x, 80.0f);   // the sustain spans most of the width
    // Full sustain reaches 82 % of the height, so half of it gives 50 - 20.5 = 29.5. Even at full
    // level the sustain line stays below the peak at y = 3.
    EXPECT_EQ (shortest[2].y, 50.0f - 0.5f * 50.0f * 0.82f);
    EXPECT_EQ (shortest[1].y, 3.0f);
    const auto flat = envelopeCorners (area, 0.0, 0.0, 0.0, 0.0);   // T is held at 0.25 at least
    // With each time at zero, an unguarded division by their total would yield NaN coordinates.
    EXPECT_TRUE (std::isfinite (flat[1].x) && std::isfinite (flat[3].x));

    // The widths fit 58 pixels for the 60 dB up to 0, rounded: -18 dB gives 42 / 60 * 58 = 40.6,
    // so 41. Levels below -60 give an empty bar, not a negative width.
    EXPECT_EQ (outputBarWidth (-3.0), 55);
    EXPECT_EQ (outputBarWidth (-18.0), 41);
    EXPECT_EQ (outputBarWidth (-20.0), 39);
    EXPECT_EQ (outputBarWidth (-80.0), 0);
    // Colour changes in steps, not gradually; -18 dB already belongs to the middle one.
    EXPECT_EQ (outputBarColour (-3.0), juce::Colour (0xffff7048));
    EXPECT_EQ (outputBarColour (-18.0), juce::Colour (0xff8be8bd));
    EXPECT_EQ (outputBarColour (-20.0), juce::Colour (0xff1762ff));
}

} // namespace
} // namespace zendrel::test
