// The auxiliary editor's teaching diagrams, by their layout values and by the pixels painted
// in the editor (diagram area (12, 66, 430, 324) at the editor's opening size).

#include "AuxEditorTestHost.h"

#include "editors/AuxInsertEditorDiagrams.h"

namespace zendrel::test
{
namespace
{

// Checks the diagrams in two steps: the layout functions are called and their times, positions and
// counts compared with worked values, then, where a test paints, pixels are sampled at the places
// that layout gives. For this to hold, the editor and the layout function must work from the same
// parameters, so a test that changes host.aux does so before makeEditor. Effect 0 is the delay, 1
// the reverb and 2 the chorus. French is in force until a ScopedLanguage switches to English for
// the rest of its scope, so French captions are checked first.
const juce::Rectangle<int> diagramArea (12, 66, 430, 324);
// Teal marks the echoes of the single lane and of the ping-pong's first lane, purple the right
// channel and the reverb tail, orange the direct sound.
const juce::Colour teal (0xff72d1bc), purple (0xffa988dc), orange (0xffffa64d);

// Fields not set here keep their defaults. The echo tests lean on the default note division: at
// 120 BPM it must give 250 ms, which is the eighth.
AuxEditorParameters delayOf (double lengthMs, double feedback, bool synchronised = false)
{
    AuxEditorParameters p;
    p.delaySynchronised = synchronised;
    p.delayLengthMs = lengthMs;
    p.delayFeedbackPercent = feedback;
    return p;
}

TEST (AuxDelayDiagram, EchoesByTimeAndFeedback)
{
    struct Case
    {
        const char* name;
        AuxEditorParameters parameters;
        double totalSeconds;
        std::vector<double> times;
        std::vector<double> amplitudes;
    };
    // The length of 0 ms must not matter here, since a synchronised delay takes its time from the
    // tempo and the division.
    auto tempoZero = delayOf (0, 35, true);
    tempoZero.tempo = 0.0;
    auto tempoNaN = tempoZero;
    tempoNaN.tempo = std::nan ("");

    // A train ends for one of two reasons. At 35 % the fifth echo would have amplitude 0.015 and
    // is dropped as too faint, while 0.042875 is kept; at 2000 ms and 90 % the plot ends first,
    // and the echo falling exactly on its 6 s limit still counts. A length of 2 ms is raised to 10
    // ms.
    const std::vector<Case> cases {
        { "250 ms, 35 %", delayOf (250, 35), 1.575, { 0.25, 0.5, 0.75, 1.0 }, { 1.0, 0.35, 0.1225, 0.042875 } },
        { "no feedback", delayOf (250, 0), 1.575, { 0.25 }, { 1.0 } },
        { "2000 ms", delayOf (2000, 90), 6.0, { 2.0, 4.0, 6.0 }, { 1.0, 0.9, 0.81 } },
        { "time below range", delayOf (2, 0), 1.2, { 0.01 }, { 1.0 } },
        { "tempo 0 plays at 120", tempoZero, 1.575, { 0.25, 0.5, 0.75, 1.0 }, { 1.0, 0.35, 0.1225, 0.042875 } },
        { "tempo NaN plays at 120", tempoNaN, 1.575, { 0.25, 0.5, 0.75, 1.0 }, { 1.0, 0.35, 0.1225, 0.042875 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto train = computeEchoTrain (c.parameters, diagramArea);
        EXPECT_NEAR (train.plot.totalSeconds, c.totalSeconds, 1e-12);
        // The loop below indexes the echoes by the expected count, so a mismatch has to end the
        // test here.
        ASSERT_EQ (train.echoes.size(), c.times.size());
        for (size_t i = 0; i < c.times.size(); ++i)
        {
            EXPECT_NEAR (train.echoes[i].timeSeconds, c.times[i], 1e-12);
            EXPECT_NEAR (train.echoes[i].amplitude, c.amplitudes[i], 1e-12);
            // Time 0 lies at x = 30 and the end of the plot at 424. An echo at 0.25 s of 1.575 s
            // therefore falls at 30 + 394 × 0.1587, about 92.5.
            EXPECT_FLOAT_EQ (train.echoes[i].x, 30.0f + 394.0f * (float) (c.times[i] / c.totalSeconds));
            // The constant 13 keeps faint echoes visible: full amplitude gives a half-height of
            // 59, and 0.35 gives 29.1.
            EXPECT_FLOAT_EQ (train.echoes[i].halfHeight, (float) (46.0 * c.amplitudes[i] + 13.0));
            EXPECT_EQ (train.echoes[i].laneY, 229.0f);
        }
    }
}

TEST (AuxDelayDiagram, SynchronisedTimesAndCaptions)
{
    struct Case
    {
        double tempo;
        int division;
        bool synchronised;
        double lengthMs;
        double expectedMs;
        const char* french;
        const char* english;
    };
    // The captions round in two ways. A tempo halfway between integers goes to the even one, 120.5
    // to 120 and 121.5 to 122, whereas 62.5 ms is shown as 63. In the last case 9.5 ms becomes 10
    // because the delay time itself is raised to its minimum, not through rounding of the text.
    const Case cases[] {
        { 120, 1, true, 400, 250, "Croche 1/8 · 120 BPM  →  250 ms", "Eighth 1/8 · 120 BPM  →  250 ms" },
        { 40, 0, true, 400, 1500, "Noire 1/4 · 40 BPM  →  1500 ms", "Quarter 1/4 · 40 BPM  →  1500 ms" },
        { 240, 4, true, 400, 62.5, "Double-croche 1/16 · 240 BPM  →  63 ms", "Sixteenth 1/16 · 240 BPM  →  63 ms" },
        { 120.5, 3, true, 400, 60000 / 120.5 / 3, "Triolet 1/8T · 120 BPM  →  166 ms", "Triplet 1/8T · 120 BPM  →  166 ms" },
        { 121.5, 2, true, 400, 60000 / 121.5 * 0.75, "Croche pointée 1/8. · 122 BPM  →  370 ms",
          "Dotted eighth 1/8. · 122 BPM  →  370 ms" },
        { 120, 1, false, 110, 110, "Millisecondes  →  110 ms", "Milliseconds  →  110 ms" },
        { 120, 1, false, 9.5, 10, "Millisecondes  →  10 ms", "Milliseconds  →  10 ms" },
    };

    for (const auto& c : cases)
    {
        AuxEditorParameters p;
        p.tempo = c.tempo;
        p.delayNoteDivision = c.division;
        p.delaySynchronised = c.synchronised;
        p.delayLengthMs = c.lengthMs;
        EXPECT_NEAR (effectiveDelayMs (p), c.expectedMs, 1e-9);
        EXPECT_EQ (echoTrainCaption (p), utf8 (c.french));
        // Lives until the end of this pass, so the next case starts in French again.
        ScopedLanguage english (InterfaceLanguage::English);
        EXPECT_EQ (echoTrainCaption (p), utf8 (c.english));
    }
}

// The columns of the echoes drawn on the middle lane, left to right.
std::vector<int> echoColumns (const juce::Image& image, int row)
{
    std::vector<int> columns;
    bool inside = false;
    // Starts to the right of the direct sound at x = 30 and runs past the plot's right end at 424.
    for (int x = 34; x < 430; ++x)
    {
        const bool echo = closeTo (image.getPixelAt (x, row), teal, 12);
        if (echo && ! inside)
            columns.push_back (x);
        // Remembering the previous pixel's state records each run of teal once, by its left edge.
        // Two echoes that touch would count as one.
        inside = echo;
    }
    return columns;
}

TEST (AuxDelayDiagram, ALongerDelayTimeDrawsEchoesFurtherApart)
{
    double previousSpacing = 0.0;
    // Spacing is 394 × delay / total time, so a total that grew in step with the delay would keep
    // it constant. These lengths must stay short enough for the total not to do that.
    for (double lengthMs : { 100.0, 140.0, 180.0 })
    {
        AuxEditorTestHost host (0);
        host.aux = delayOf (lengthMs, 60);
        auto editor = host.makeEditor();
        const auto train = computeEchoTrain (host.aux, editor->getDiagramArea());
        ASSERT_GE (train.echoes.size(), 3u);
        const double spacing = train.echoes[1].x - train.echoes[0].x;
        EXPECT_GT (spacing, previousSpacing);
        previousSpacing = spacing;

        // Between the middle lane and the shortest echo's top, each echo is a 3-pixel teal line.
        const auto columns = echoColumns (paintToImage (*editor), juce::roundToInt (train.mid) - 10);
        ASSERT_EQ (columns.size(), train.echoes.size()) << lengthMs;
        for (size_t i = 0; i < columns.size(); ++i)
            EXPECT_NEAR (columns[i], train.echoes[i].x - 1.5f, 1.5f);
    }
}

TEST (AuxDelayDiagram, PingPongAlternatesLanesAndColours)
{
    AuxEditorTestHost host (0);
    host.aux = delayOf (250, 50);
    host.aux.delayPingPong = true;
    auto editor = host.makeEditor();
    const auto train = computeEchoTrain (host.aux, editor->getDiagramArea());
    ASSERT_GE (train.echoes.size(), 2u);
    // The lanes lie 38 pixels either side of the middle; the first echo takes the upper, left one.
    EXPECT_EQ (train.echoes[0].laneY, train.mid - 38.0f);
    EXPECT_FALSE (train.echoes[0].rightLane);
    EXPECT_EQ (train.echoes[1].laneY, train.mid + 38.0f);
    EXPECT_TRUE (train.echoes[1].rightLane);

    const auto image = paintToImage (*editor);
    EXPECT_TRUE (pixelIs (image, juce::roundToInt (train.echoes[0].x), juce::roundToInt (train.echoes[0].laneY), teal, 8));
    EXPECT_TRUE (pixelIs (image, juce::roundToInt (train.echoes[1].x), juce::roundToInt (train.echoes[1].laneY), purple, 8));
    EXPECT_TRUE (pixelIs (image, 30, juce::roundToInt (train.mid) + 50, orange, 8));   // the direct sound
}

//==============================================================================
TEST (AuxReverbDiagram, ReflectionsTailAndCaption)
{
    struct CountCase
    {
        int family;
        double size;
        size_t expected;
    };
    // The count grows with the room size at a rate that depends on the family: family 2 goes from
    // 7 to 17, family 1 from 6 to 14. Family 9 checks that an unknown number still gives a usable
    // count.
    for (const auto& c : { CountCase { 0, 0, 5 }, CountCase { 1, 0, 6 }, CountCase { 2, 0, 7 }, CountCase { 3, 0, 5 },
                           CountCase { 2, 100, 17 }, CountCase { 1, 100, 14 }, CountCase { 0, 55, 7 }, CountCase { 9, 100, 10 } })
    {
        AuxEditorParameters p;
        p.effect = 1;
        p.reverbFamily = c.family;
        p.reverbRoomSize = c.size;
        EXPECT_EQ (computeReverbAnatomy (p, diagramArea).reflections.size(), c.expected) << c.family << " " << c.size;
    }

    AuxEditorParameters p;
    p.effect = 1;
    const auto anatomy = computeReverbAnatomy (p, diagramArea);
    // The 0.025 s is the default pre-delay of 25 ms, which the caption prints. The first
    // reflection comes later, at about 46.9 ms, so the two figures must not be confused.
    EXPECT_NEAR (anatomy.plot.totalSeconds, 1.08 * 1.8 + 0.025, 1e-12);
    EXPECT_NEAR (anatomy.firstArrivalSeconds, 0.025 + 0.012 + 0.018 * 0.55, 1e-12);
    for (size_t i = 0; i < anatomy.reflections.size(); ++i)
    {
        // Reflections alternate about the middle line, the even ones pointing up.
        EXPECT_EQ (anatomy.reflections[i].endY < anatomy.mid, i % 2 == 0);
        EXPECT_GT (anatomy.reflections[i].timeSeconds, 0.025);
    }
    ASSERT_EQ (anatomy.tailUpper.size(), 260u);
    EXPECT_FLOAT_EQ (anatomy.tailUpper.front().y, anatomy.mid - 66.0f);
    EXPECT_FLOAT_EQ (anatomy.tailLower.front().y, anatomy.mid + 66.0f);
    // The tail opens 66 pixels from the middle; 60 dB is a factor of 1000, which leaves about 0.07
    // pixel.
    EXPECT_LT (anatomy.mid - anatomy.tailUpper.back().y, 1.0f);   // 60 dB down within the plot

    // Each pair of neighbouring values straddles a change of word, so 28 and 68 both still belong
    // to the middle one.
    const std::pair<double, const char*> tones[] { { 27, "claire" }, { 28, "équilibrée" }, { 68, "équilibrée" }, { 69, "sombre" } };
    for (const auto& [damping, word] : tones)
        EXPECT_EQ (reverbToneWord (damping), utf8 (word)) << damping;

    EXPECT_EQ (reverbAnatomyCaption (p), utf8 ("ROOM · arrivée 25 ms · équilibrée"));
    p.reverbFamily = 2;
    p.reverbPreDelayMs = 5.5;
    p.reverbDamping = 90;
    ScopedLanguage english (InterfaceLanguage::English);
    EXPECT_EQ (reverbAnatomyCaption (p), utf8 ("PLATE · arrives 5.5 ms · dark"));
}

TEST (AuxReverbDiagram, PaintedWithTheDirectSoundAndTheTail)
{
    AuxEditorTestHost host (1);
    auto editor = host.makeEditor();
    const auto anatomy = computeReverbAnatomy (host.aux, editor->getDiagramArea());
    const auto image = paintToImage (*editor);

    EXPECT_TRUE (pixelIs (image, 30, juce::roundToInt (anatomy.mid) + 40, orange, 8));
    // Starts 2 pixels inside the tail and stays within its opening half-height of 66, so the
    // sample avoids the outline's edges.
    const auto tailSpan = juce::Rectangle<int> (juce::roundToInt (anatomy.plot.timeToX (anatomy.tailStartSeconds)) + 2,
                                                juce::roundToInt (anatomy.mid) - 60, 30, 120);
    EXPECT_GT (countNear (image, tailSpan, over (juce::Colour (0xff111419), purple, 0.84f), 30), 10);
}

//==============================================================================
TEST (AuxChorusDiagram, TheWidthShiftsTheRightChannelsPhase)
{
    AuxEditorParameters p;
    p.effect = 2;
    p.chorusDepthMs = 25.0;

    p.chorusWidth = 100.0;
    auto curves = computeChorusModulation (p, diagramArea);
    ASSERT_EQ (curves.left.size(), 221u);
    EXPECT_EQ (curves.centreY, 232.0f);
    float highest = 0.0f;
    for (size_t i = 0; i < curves.left.size(); ++i)
    {
        // At full width the right channel runs half a cycle from the left, which makes it the left
        // curve's mirror image about the centre line.
        EXPECT_NEAR (curves.left[i].y - curves.centreY, curves.centreY - curves.right[i].y, 1e-3f);
        highest = std::max (highest, std::abs (curves.left[i].y - curves.centreY));
    }
    EXPECT_NEAR (highest, 62.0f, 0.05f);

    p.chorusWidth = 0.0;
    curves = computeChorusModulation (p, diagramArea);
    for (size_t i = 0; i < curves.left.size(); ++i)
        EXPECT_EQ (curves.left[i], curves.right[i]);

    AuxEditorTestHost host (2);
    host.aux = p;
    auto editor = host.makeEditor();
    const auto image = paintToImage (*editor);
    // The 221 points span 220 steps, so index 55 is exactly one quarter. The width is still 0
    // here, so both curves share this crest and purple shows only if the right one is painted
    // last.
    const auto point = curves.left[55].roundToInt();   // a quarter of the way: on the curve's crest
    EXPECT_GT (countNear (image, { point.x - 1, point.y - 1, 3, 3 }, purple, 10), 0);   // drawn over the left one
}

TEST (AuxDiagrams, TheNoiseIsFixedAndBounded)
{
    // Negative indices are included because a remainder or shift in the noise could behave
    // differently there. The repeated call must match exactly, or the diagram would change from
    // one repaint to the next.
    for (int k = -50; k < 500; ++k)
    {
        const double n = diagramNoise (k);
        EXPECT_GE (n, -1.0);
        EXPECT_LT (n, 1.0);
        EXPECT_EQ (n, diagramNoise (k));
    }
}

} // namespace
} // namespace zendrel::test
