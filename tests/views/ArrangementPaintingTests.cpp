#include "ArrangementFixture.h"

#include "language/InterfaceTranslation.h"
#include "views/ArrangementPainting.h"
#include "views/DrawingPrimitives.h"

#include <atomic>
#include <cmath>

namespace zendrel::test
{
namespace
{
namespace C = ArrangementColours;

//==============================================================================
// Pixels

juce::Colour over (juce::Colour background, juce::Colour foreground) { return background.overlaidWith (foreground); }

bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

std::string hex (juce::Colour c) { return c.toDisplayString (true).toStdString(); }

#define EXPECT_PIXEL(image, x, y, colour)                                                                      \
    EXPECT_PRED2 ([] (juce::Colour a, juce::Colour b) { return near (a, b); }, (image).getPixelAt ((x), (y)), (colour)) \
        << "at (" << (x) << ", " << (y) << ") " << hex ((image).getPixelAt ((x), (y))) << " vs " << hex (colour)

template <typename Predicate>
int count (const juce::Image& image, juce::Rectangle<int> area, Predicate&& predicate)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++n;
    return n;
}

int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
{
    return count (image, area, [&] (juce::Colour c) { return near (c, colour, tolerance); });
}

// The rows of a column whose pixel differs from the given colour.
std::vector<int> rowsDiffering (const juce::Image& image, int x, int fromY, int toY, juce::Colour colour)
{
    std::vector<int> rows;
    for (int y = fromY; y < toY; ++y)
        if (! near (image.getPixelAt (x, y), colour))
            rows.push_back (y);
    return rows;
}

// The height of the tick standing on the ruler's bottom edge at x.
int tickLength (const juce::Image& image, int x)
{
    int n = 0;
    while (n < 34 && ! near (image.getPixelAt (x, 33 - n), C::ruler, 1))
        ++n;
    return n;
}

// The text drawn alone, as the painter should have drawn it, on the background it sits on.
juce::Image referenceText (juce::Rectangle<int> imageBounds, juce::Colour background, const juce::String& text,
                           juce::Rectangle<int> box, const juce::Font& font, juce::Colour colour,
                           juce::Justification justification, int fittedLines)
{
    juce::Image image (juce::Image::ARGB, imageBounds.getWidth(), imageBounds.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    g.setColour (colour);
    g.setFont (font);
    if (fittedLines > 0)
        g.drawFittedText (text, box, justification, fittedLines);
    else
        g.drawText (text, box, justification, false);
    return image;
}

bool sameRegion (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! near (a.getPixelAt (x, y), b.getPixelAt (x, y), 2))
                return false;
    return true;
}

// Set ZENDREL_TEST_IMAGES to a folder to keep the painted images for a look.
void keepImage (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZENDREL_TEST_IMAGES", {});
    if (folder.isEmpty())
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

//==============================================================================
// Media

void writeSineWav (const juce::File& file, double seconds, int channels, float amplitude)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, (unsigned int) channels, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    juce::AudioBuffer<float> buffer (channels, (int) (seconds * 44100.0));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 44100.0));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// A format whose reader holds every read off the message thread until the gate opens, and
// counts the reads made on the message thread (which never wait). The gate opens by itself after
// a few seconds, so a painter that waits for the reader fails on the count instead of hanging.
struct ReadGate
{
    void close()
    {
        opensAt = juce::Time::getMillisecondCounter() + 3000;
        open.reset();
    }

    void waitUntilOpen()
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now < opensAt)
            open.wait ((int) (opensAt - now));
    }

    juce::WaitableEvent open { true };
    std::atomic<juce::uint32> opensAt { 0 };
    std::atomic<int> messageThreadReads { 0 };
    std::atomic<int> backgroundReads { 0 };
};

class GatedReader : public juce::AudioFormatReader
{
public:
    GatedReader (juce::InputStream* in, ReadGate& g) : AudioFormatReader (in, "Gated"), gate (g)
    {
        sampleRate = 44100.0;
        bitsPerSample = 32;
        lengthInSamples = 88200;
        numChannels = 1;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++gate.messageThreadReads;
        else
        {
            gate.waitUntilOpen();
            ++gate.backgroundReads;
        }

        for (int c = 0; c < numDestChannels; ++c)
            if (auto* dest = reinterpret_cast<float*> (destChannels[c]))
                for (int i = 0; i < numSamples; ++i)
                    dest[startOffsetInDestBuffer + i] = (float) std::sin (0.15 * (double) (startSampleInFile + i));
        return true;
    }

private:
    ReadGate& gate;
};

class GatedFormat : public juce::AudioFormat
{
public:
    explicit GatedFormat (ReadGate& g) : AudioFormat ("Gated", ".gated"), gate (g) {}

    juce::Array<int> getPossibleSampleRates() override { return { 44100 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return false; }
    bool canDoMono() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        char magic[4] {};
        if (in->read (magic, 4) == 4 && std::memcmp (magic, "GATE", 4) == 0)
            return new GatedReader (in, gate);
        if (deleteStreamIfOpeningFails)
            delete in;
        return nullptr;
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

private:
    ReadGate& gate;
};

//==============================================================================
class ArrangementPainting : public ArrangementFixture
{
protected:
    void SetUp() override
    {
        formats.registerBasicFormats();
        media = juce::File::createTempFile ("arrangement-painting");
        media.createDirectory();
    }

    void TearDown() override
    {
        gate.open.signal();
        ArrangementFixture::TearDown();
        media.deleteRecursively();
    }

    // The view's own painting, without its scroll bars and buttons.
    juce::Image paintOwn()
    {
        juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        view->paint (g);
        return image;
    }

    // Two audio rows, a synthesiser row and an external MIDI row, markers, a range, a playhead.
    void buildScene()
    {
        auto a1 = audioClip ("a1", 1.0, 2.0);
        a1.fadeInSeconds = 0.5;
        a1.fadeOutSeconds = 0.3;
        a1.gainDb = 3.5;
        auto a2 = audioClip ("a2", 3.0, 1.5);
        auto a3 = audioClip ("a3", 5.5, 1.5);
        a3.enabled = false;
        a3.repeatSourceId = "a2";
        auto trackA = audioTrack ("A", 1, { a1, a2, a3 });
        trackA.crossfades.push_back ({ "a1", "a2", 0.2 });
        trackA.inputName = "Entrée 1";
        model.tracks.push_back (trackA);

        auto trackB = audioTrack ("B", 2, { audioClip ("b1", 0.5, 4.0) });
        trackB.muted = true;
        trackB.recordArmed = true;
        trackB.volumeDb = -6.0;
        trackB.pan = -0.5;
        model.tracks.push_back (trackB);

        auto m1 = midiClip ("m1", 2.0, 4.0);
        for (int i = 0; i < 8; ++i)
        {
            pedagogical::MidiNote n;
            n.noteNumber = 48 + i * 4;
            n.startBeats = i * 0.5;
            n.lengthBeats = 0.5;
            m1.notes.push_back (n);
        }
        auto m2 = midiClip ("m2", 10.0, 2.0);
        m2.enabled = false;
        model.instrumentTracks.push_back (instrumentTrack ("I", { m1, m2 }));

        auto external = instrumentTrack ("X", {}, "external");
        external.midiChannel = 3;
        model.instrumentTracks.push_back (external);

        model.markers.push_back ({ "k1", "Couplet", 2.0 });
        model.markers.push_back ({ "k2", "Refrain", 6.0 });
    }

    juce::File media;
    ReadGate gate;
};

struct ViewSize
{
    int width, height;
};

const ViewSize twoSizes[] = { { 1000, 600 }, { 1600, 900 } };

//==============================================================================
// Ruler

TEST (ArrangementRuler, MusicalStepsFollowTheBeatWidth)
{
    struct Case
    {
        double pixelsPerSecond, tempo;
        int subdivisions, beatStep, labelSubdivisions, barLabelStep;
    };
    const Case cases[] = {
        { 90.0, 120.0, 4, 1, 1, 1 },      // 45 px per beat: quarter ticks, every beat labelled
        { 90.0, 240.0, 2, 1, 0, 1 },      // 22.5 px per beat: halves, bar numbers only
        { 15.0, 240.0, 1, 2, 0, 4 },      // 3.75 px per beat: every second beat, every fourth bar
        { 2500.0, 60.0, 16, 1, 16, 1 },   // 2500 px per beat: sixteenths everywhere
        { 90.0, 0.0, 16, 1, 16, 1 },      // tempo below 1 counts as 1
    };

    for (const auto& c : cases)
    {
        const auto steps = chooseMusicalGridSteps (c.pixelsPerSecond, c.tempo);
        EXPECT_EQ (steps.subdivisionsPerBeat, c.subdivisions) << c.pixelsPerSecond << " px/s at " << c.tempo;
        EXPECT_EQ (steps.beatStep, c.beatStep) << c.pixelsPerSecond << " px/s at " << c.tempo;
        EXPECT_EQ (steps.labelSubdivisionsPerBeat, c.labelSubdivisions) << c.pixelsPerSecond << " px/s at " << c.tempo;
        EXPECT_EQ (steps.barLabelStep, c.barLabelStep) << c.pixelsPerSecond << " px/s at " << c.tempo;
    }
}

std::string describe (const RulerMarks& marks, int ticks, int labels)
{
    std::string text;
    for (int i = 0; i < ticks && i < (int) marks.ticks.size(); ++i)
        text += std::to_string (marks.ticks[(size_t) i].x) + ":" + std::to_string (marks.ticks[(size_t) i].length) + " ";
    text += "|";
    for (int i = 0; i < labels && i < (int) marks.labels.size(); ++i)
        text += " " + std::to_string (marks.labels[(size_t) i].x) + (marks.labels[(size_t) i].major ? "*" : "") + "="
                + marks.labels[(size_t) i].text.toStdString();
    return text;
}

TEST (ArrangementRuler, TicksAndLabelsAtAKnownTempoAndZoom)
{
    ArrangementGeometry g;
    g.width = 1000;
    g.height = 600;

    // Musical, 120 BPM at 90 px/s: a tick every 11.25 px (rounded half to even), 11 px at bars,
    // 7 at beats, 6 at half beats, 4 at the other quarters; every beat labelled, bars numbered.
    EXPECT_EQ (describe (makeMusicalRulerMarks (g, 120.0), 18, 6),
               "196:11 207:4 218:6 230:4 241:7 252:4 264:6 275:4 286:7 297:4 308:6 320:4 331:7 342:4 354:6 365:4 376:11 387:4 "
               "| 196*=1 376*=2 556*=3 736*=4 916*=5 1096*=6");
    const auto beats = makeMusicalRulerMarks (g, 120.0).labels;
    EXPECT_EQ (beats[6].text + " " + beats[7].text + " " + beats[8].text + " " + beats[9].text, "1.2 1.3 1.4 2.2");

    // Sub-beat labels read bar.beat.sixteenth.
    g.pixelsPerSecond = 2500.0;
    const auto fine = makeMusicalRulerMarks (g, 60.0);
    EXPECT_EQ (fine.labels[2].text + " " + fine.labels[3].text + " " + fine.labels[4].text, "1.1.2 1.1.3 1.1.4");

    // In seconds at the initial zoom: 0.1 s minor ticks (9 px), 7 px at the half seconds,
    // a 10-px line at each labelled second.
    g.pixelsPerSecond = 90.0;
    EXPECT_EQ (describe (makeTimeRulerMarks (g), 7, 0), "196:7 205:4 214:4 223:4 232:4 241:7 250:4 |");
    const auto seconds = makeTimeRulerMarks (g);
    EXPECT_EQ (describe ({ { seconds.ticks.end() - 10, seconds.ticks.end() }, seconds.labels }, 10, 3),
               "196:10 286:10 376:10 466:10 556:10 646:10 736:10 826:10 916:10 1006:10 | 196*=0 s 286*=1 s 376*=2 s");

    // Tenths of a second from 700 px/s, starting at a plain zero.
    g.pixelsPerSecond = 700.0;
    const auto tenths = makeTimeRulerMarks (g).labels;
    EXPECT_EQ (tenths[0].text + " " + tenths[1].text, utf8 ("0,0 s 0,1 s"));
    g.pixelsPerSecond = 90.0;

    // Scrolled: nothing before the view start, the labels keep their times.
    g.viewStartSeconds = 10.05;
    EXPECT_EQ (describe (makeTimeRulerMarks (g), 2, 0), "201:4 210:4 |");
    EXPECT_EQ (makeTimeRulerMarks (g).labels.front().text, "11 s");
}

TEST (ArrangementRuler, LabelPlacementPutsBarsFirstAndKeepsLabelsApart)
{
    const auto placed = placeRulerLabels ({ { 300, "1.4", false },   // collides with the bar number beside it
                                            { 310, "2", true },
                                            { 340, "2.2", false },   // 4 px clear of "2" (310 + 4 + 18 + 4 = 336 ≤ 344)
                                            { 170, "12", true },     // its box ends at the header edge: hidden
                                            { 171, "13", true },     // one pixel further: shown under the clip
                                            { 997, "7", true } },    // starts at the view's right edge
                                          1000);
    juce::StringArray texts;
    for (const auto& label : placed)
        texts.add (label.text + "@" + juce::String (label.box.getX()) + "/" + juce::String (label.box.getWidth()));
    EXPECT_EQ (texts.joinIntoString (" ").toStdString(), "13@175/22 2@314/18 2.2@344/29");
}

TEST_F (ArrangementPainting, RulerTicksInPixelsAtTwoSizes)
{
    for (const auto size : twoSizes)
    {
        makeView (size.width, size.height);
        const auto image = paintOwn();

        const std::pair<int, int> ticks[] = { { 196, 11 }, { 207, 4 }, { 218, 6 }, { 241, 7 }, { 376, 11 } };
        for (const auto& [x, length] : ticks)
            EXPECT_EQ (tickLength (image, x), length) << "x " << x << " at " << size.width;

        EXPECT_PIXEL (image, 376, 30, C::mutedText);
        EXPECT_PIXEL (image, 241, 30, over (C::ruler, atAlpha (C::minorLine, 0.82)));
        EXPECT_PIXEL (image, 207, 31, over (C::ruler, atAlpha (C::minorLine, 0.62)));

        // The last bar tick before the right edge, and nothing over the header column.
        const auto lastBar = 196 + 180 * ((size.width - 197) / 180);
        EXPECT_EQ (tickLength (image, lastBar), 11) << size.width;
        EXPECT_EQ (countNear (image, { 0, 0, 196, 34 }, C::ruler, 1), 196 * 34);
    }
}

TEST_F (ArrangementPainting, ANarrowViewShowsHeadersOnly)
{
    model.tracks.push_back (audioTrack ("A", 1, { audioClip ("a1", 0.0, 2.0) }));
    makeView (196, 400);
    const auto image = paintOwn();
    EXPECT_EQ (countNear (image, { 0, 0, 196, 34 }, C::ruler, 1), 196 * 34);
    EXPECT_PIXEL (image, 100, 34 + 20, C::audioHeader);
}

//==============================================================================
// Lanes and headers

TEST_F (ArrangementPainting, LaneGridFollowsTheSnapDivisionOrTheTimeGrid)
{
    struct Case
    {
        bool timeGrid;
        int division;
        std::vector<int> expectedXs;   // in drawing order, first bar only
    };
    const Case cases[] = {
        { false, 1, { 196, 376, 556 } },                        // bars only
        { false, 4, { 241, 286, 331, 196, 421, 466, 511, 376 } },   // three subdivisions, then the bar line
        { true, 4, { 196, 286, 376, 466 } },                    // every second
    };

    for (const auto& c : cases)
    {
        model.timeGrid = c.timeGrid;
        model.timeGridIntervalSeconds = 1.0;
        model.snapDivision = c.division;
        ArrangementGeometry g;
        g.width = 1000;
        const auto lines = makeLaneGridLines (g, model);
        std::vector<int> xs;
        for (size_t i = 0; i < c.expectedXs.size() && i < lines.size(); ++i)
            xs.push_back (lines[i].x);
        EXPECT_EQ (xs, c.expectedXs) << c.timeGrid << " " << c.division;
    }

    // Pixels of one lane: the bar line and a subdivision over the audio lane's colour.
    model.timeGrid = false;
    model.tracks.push_back (audioTrack ("A", 1));
    makeView (1000, 600);
    const auto image = paintOwn();
    EXPECT_PIXEL (image, 376, 100, over (C::audioLane, atAlpha (C::mutedText, 0.3)));
    EXPECT_PIXEL (image, 421, 100, over (C::audioLane, atAlpha (C::minorLine, 0.24)));
    EXPECT_PIXEL (image, 400, 100, C::audioLane);
    EXPECT_PIXEL (image, 400, 34 + 110, C::minorLine);   // the separator under an audio lane
}

TEST_F (ArrangementPainting, TranslucentGridLinesLookAsIfFilledOneByOne)
{
    // Bars of 15 px cut in 16: neighbouring lines fall on the same column and blend twice.
    model.tempo = 240.0;
    model.snapDivision = 16;
    model.tracks.push_back (audioTrack ("A", 1));
    makeView (700, 300);
    view->pixelsPerSecond = 15.0;
    view->playheadSeconds = -1.0;
    const auto painted = paintOwn();

    const juce::Rectangle<int> lane (196, 36, 700 - 196 - 18, 108);   // up to the right gutter
    juce::Image filled (juce::Image::ARGB, 700, 300, true, juce::SoftwareImageType());
    {
        juce::Graphics g (filled);
        g.setColour (C::audioLane);
        g.fillRect (lane);
        g.reduceClipRegion (lane);
        for (const auto& line : makeLaneGridLines (view->geometry(), model))
        {
            g.setColour (line.colour);
            g.fillRect (line.x, lane.getY(), 1, lane.getHeight());
        }
    }

    int differing = 0;
    for (int y = lane.getY(); y < lane.getBottom(); ++y)
        for (int x = lane.getX(); x < lane.getRight(); ++x)
            differing += painted.getPixelAt (x, y) != filled.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST (ArrangementHeaderControls, TogglesFillAndLetteringFollowTheirState)
{
    struct Case
    {
        const char* text;
        bool on, hovered, tinted;
        juce::Colour accent, expectedFill, expectedText;
    };
    const auto header = C::audioHeader;
    const Case cases[] = {
        { "M", true, false, true, C::mute, C::mute, C::background },
        { "M", true, true, true, C::mute, C::mute.brighter (0.15f), C::background },
        { "M", false, false, true, C::mute, blendTowards (C::mute, header, 0.72), blendTowards (C::mute, C::text, 0.32) },
        { "S", false, true, true, C::highlight, blendTowards (C::highlight, header, 0.72).brighter (0.1f),
          blendTowards (C::highlight, C::text, 0.18) },
        { "IN", false, false, false, C::monitor, header.brighter (0.08f), C::mutedText },
        { "IN", false, true, false, C::monitor, header.brighter (0.16f).brighter (0.1f), C::mutedText },
        { "IN", true, false, false, C::monitor, C::monitor, C::background },
    };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 40, 30, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.fillAll (header);
            ArrangementView::drawHeaderToggle (g, { 5, 4, 30, 22 }, c.text, c.on, c.accent, c.hovered, c.tinted);
        }
        EXPECT_PIXEL (image, 8, 7, c.expectedFill);
        EXPECT_GT (countNear (image, { 7, 4, 26, 22 }, c.expectedText, 8), 4) << c.text << " on " << c.on;
        EXPECT_PIXEL (image, 3, 15, header);

        // The rounded corners exactly where the framework puts them.
        juce::Image reference (juce::Image::ARGB, 40, 30, true, juce::SoftwareImageType());
        {
            juce::Graphics g (reference);
            g.fillAll (header);
            g.setColour (c.expectedFill);
            g.fillRoundedRectangle (5.0f, 4.0f, 30.0f, 22.0f, 3.0f);
        }
        for (auto corner : { juce::Rectangle<int> (4, 3, 4, 4), { 32, 3, 4, 4 }, { 4, 23, 4, 4 }, { 32, 23, 4, 4 } })
            EXPECT_TRUE (sameRegion (image, reference, corner)) << c.text << " corner " << corner.toString();
    }
}

TEST (ArrangementHeaderControls, SliderPutsItsDiscAtTheValueAndATickAtTheReference)
{
    juce::Image image (juce::Image::ARGB, 200, 20, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (C::audioHeader);
        ArrangementView::drawHeaderValueControl (g, { 6, 0, 184, 20 }, "VOL", "-6,0 dB", -6.0, -60.0, 12.0, 0.0, C::audioAccent,
                                                 false, false);
    }
    // The bar runs from 38 over 105 px: −6 dB of −60..12 sits at 116.75, 0 dB at 125.5 (to even).
    EXPECT_PIXEL (image, 117, 10, C::audioAccent);
    EXPECT_PIXEL (image, 126, 5, over (C::audioHeader, atAlpha (C::mutedText, 0.52)));
    EXPECT_PIXEL (image, 60, 10, C::sliderTrack);
    EXPECT_PIXEL (image, 60, 6, C::audioHeader);

    // As a knob: the shared knob, 18 px, centred on the half pixel between label and value.
    for (const bool hovered : { false, true })
    {
        juce::Image knob (juce::Image::ARGB, 200, 20, true, juce::SoftwareImageType());
        juce::Image reference (juce::Image::ARGB, 200, 20, true, juce::SoftwareImageType());
        {
            juce::Graphics g (knob);
            g.fillAll (C::audioHeader);
            ArrangementView::drawHeaderValueControl (g, { 6, 0, 184, 20 }, "PAN", "L 50", -0.5, -1.0, 1.0, 0.0, C::audioAccent,
                                                     hovered, true);
        }
        {
            juce::Graphics g (reference);
            g.fillAll (C::audioHeader);
            if (hovered)
            {
                g.setColour (atAlpha (C::audioAccent, 0.08));
                g.fillRoundedRectangle (6.0f, 0.0f, 184.0f, 20.0f, 3.0f);
            }
            drawSharedKnob (g, { 90.5f - 9.0f, 1.0f, 18.0f, 18.0f }, 0.25, hovered ? C::audioAccent.brighter (0.1f) : C::audioAccent, 1.0f);
        }
        EXPECT_TRUE (sameRegion (knob, reference, { 78, 0, 26, 20 })) << "hovered " << hovered;
    }
}

TEST_F (ArrangementPainting, HeadersShowSelectionInputWarningsAndFittedNames)
{
    auto longName = audioTrack ("A", 1);
    longName.name = "Une piste au nom vraiment beaucoup trop long pour tenir dans son en-tête";
    longName.inputName = "Entrée 1";
    model.tracks.push_back (longName);
    model.tracks.push_back (audioTrack ("B", 2));               // no input named
    auto refused = audioTrack ("C", 1);
    refused.inputName = "Entrée 9";
    model.tracks.push_back (refused);
    model.instrumentTracks.push_back (instrumentTrack ("I"));
    makeView (1000, 600);
    view->isAudioInputAvailable = [] (const pedagogical::AudioTrack& t) { return t.id != "C"; };
    view->selectTrack ("I");

    const auto image = paintOwn();
    const auto top = [&] (int row) { return view->rowTop (row); };

    // The name is squeezed into its area, up to the menu button and never over it.
    const auto bright = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200; };
    EXPECT_GT (count (image, { 150, top (0) + 7, 18, 26 }, bright), 0);
    EXPECT_EQ (count (image, { 168, top (0) + 7, 28, 26 }, bright), 0);

    // Input badge: available in grey; an empty input name or a refusing hook in the warning
    // colour with the "!" disc at the badge's top right.
    EXPECT_EQ (countNear (image, { 164, top (0) + 35, 26, 22 }, C::warning), 0);
    for (int row : { 1, 2 })
        EXPECT_PIXEL (image, 190 - 3, top (row) + 35 + 1, C::warning) << "row " << row;

    // The selected instrument row: purple tint and a 3-px bar.
    EXPECT_PIXEL (image, 1, top (3) + 50, C::instrumentAccent);
    EXPECT_PIXEL (image, 4, top (3) + 104, over (C::instrumentHeader, atAlpha (C::instrumentAccent, 0.14)));
    EXPECT_PIXEL (image, 4, top (0) + 104, C::audioHeader);
}

// A long name is shortened on one line and ends clear of the menu button's three dots; a name
// holding line breaks stays on that line too.
TEST_F (ArrangementPainting, TrackNamesStayOnOneLineClearOfTheMenuButton)
{
    const char* names[] = { "Enregistrement de la guitare acoustique rythmique du refrain",
                            "Nom_sans_espace_mais_vraiment_beaucoup_trop_long", "Piano droit\r\nmain gauche avec un nom long" };
    for (const auto* name : names)
    {
        auto track = audioTrack ("A", 1);
        track.name = name;
        track.inputName = "Entrée 1";
        model.tracks.push_back (track);
    }
    makeView (1000, 600);
    const auto image = paintOwn();

    const auto white = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };
    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE (names[row]);
        const int top = view->rowTop (row);
        const auto layout = view->getTrackHeaderLayout (row);
        const juce::Rectangle<int> header (0, top, 196, 70);   // above the pan knob's white pointer
        const juce::Rectangle<int> nameBox (layout.nameArea.getX() + 24, layout.nameArea.getY(),
                                            layout.menuButton.getX() - 6 - (layout.nameArea.getX() + 24), layout.nameArea.getHeight());
        EXPECT_GT (count (image, nameBox, white), 60);
        EXPECT_EQ (count (image, header, white), count (image, nameBox, white)) << "the name runs out of its line";
    }
}

TEST_F (ArrangementPainting, TextsInFrenchAndEnglish)
{
    auto a = audioTrack ("A", 1);
    model.tracks.push_back (a);
    auto synth = instrumentTrack ("I");
    model.instrumentTracks.push_back (synth);
    auto external = instrumentTrack ("X", {}, "external");
    external.midiChannel = 3;
    model.instrumentTracks.push_back (external);
    model.timeGrid = true;

    struct Text
    {
        const char* french;
        const char* english;
        std::function<juce::Rectangle<int> (ArrangementView&)> box;
        juce::Font font;
        juce::Colour colour, background;
        juce::Justification justification;
        int fittedLines;          // 0: one plain line
        int comparedRows;         // from the box's top; 0: all of it
    };
    const auto top = [] (ArrangementView& v, int row) { return v.rowTop (row); };
    const Text texts[] = {
        { "PISTES 1–3 / 3", "TRACKS 1–3 / 3", [] (ArrangementView& v) { return juce::Rectangle<int> (8, v.getHeight() - 18, 180, 18); },
          arrangementFont (9.0f, true), C::mutedText, C::gutter, juce::Justification::centredLeft, 1, 0 },
        { "0,1 s", "0.1 s", [] (ArrangementView&) { return juce::Rectangle<int> (270, 0, 43, 29); },
          arrangementFont (12.0f, true), C::mutedText, C::ruler, juce::Justification::centredLeft, 0, 23 },
        { "1,50 s", "1.50 s", [] (ArrangementView& v) { return juce::Rectangle<int> (v.xOf (1.0) + 4, 0, v.xOf (2.5) - v.xOf (1.0) - 8, 34); },
          arrangementFont (11.0f), C::background, C::rangeBand, juce::Justification::centred, 1, 0 },
        { "SYNTHÉ", "SYNTH", [top] (ArrangementView& v) { return juce::Rectangle<int> (126, top (v, 1) + 36, 34, 20); },
          arrangementFont (8.5f, true), C::instrumentAccent, C::chooser, juce::Justification::centredLeft, 1, 0 },
        { "MIDI OUT non assignée · CH 3", "MIDI OUT unassigned · CH 3",
          [top] (ArrangementView& v) { return juce::Rectangle<int> (34, top (v, 2) + 63, 150, 38); }, arrangementFont (10.0f, true),
          C::warning, over (C::instrumentHeader, atAlpha (C::warning, 0.12)), juce::Justification::centredLeft, 2, 0 },
    };

    for (const bool english : { false, true })
    {
        if (english)
            useEnglish();

        for (const auto size : twoSizes)
        {
            view.reset();
            makeView (size.width, size.height);
            view->pixelsPerSecond = 700.0;   // labels every 0.1 s
            view->rangeStartSeconds = 1.0;
            view->rangeEndSeconds = 2.5;
            const auto image = paintOwn();
            keepImage (image, juce::String ("texts-") + (english ? "en-" : "fr-") + juce::String (size.width));

            for (const auto& t : texts)
            {
                const auto text = utf8 (english ? t.english : t.french);
                auto box = t.box (*view);
                const auto reference = referenceText (image.getBounds(), t.background, text, box, t.font, t.colour,
                                                      t.justification, t.fittedLines);
                if (t.comparedRows > 0)
                    box.setHeight (t.comparedRows);
                if (t.fittedLines == 1 && box.getY() == size.height - 18)
                    box = box.withTrimmedTop (1);   // the gutter's border line
                EXPECT_TRUE (sameRegion (image, reference, box)) << text << " at " << size.width;
            }
        }
    }
}

//==============================================================================
// Audio clips

TEST_F (ArrangementPainting, AudioClipRectangleAndColourAtTwoZooms)
{
    struct Case
    {
        ViewSize size;
        double pixelsPerSecond, viewStart;
    };
    const Case cases[] = { { { 1000, 600 }, 90.0, 0.0 }, { { 1600, 900 }, 250.0, 0.5 } };

    for (const auto& c : cases)
    {
        model.tracks = { audioTrack ("A", 1, { audioClip ("a1", 1.0, 2.0) }) };
        model.timeGrid = true;   // grid lines on whole seconds only
        model.timeGridIntervalSeconds = 5.0;
        view.reset();
        makeView (c.size.width, c.size.height);
        view->pixelsPerSecond = c.pixelsPerSecond;
        view->viewStartSeconds = c.viewStart;
        const auto image = paintOwn();

        const auto x = 197 + juce::roundToInt ((1.0 - c.viewStart) * c.pixelsPerSecond);
        const auto w = juce::roundToInt (2.0 * c.pixelsPerSecond) - 2;
        const auto top = 34 + 16;
        EXPECT_PIXEL (image, x, top + 60, C::audioClipBody);
        EXPECT_PIXEL (image, x - 1, top + 60, C::audioLane);
        EXPECT_PIXEL (image, x + w - 1, top + 60, C::audioClipBody);
        EXPECT_PIXEL (image, x + w, top + 60, C::audioLane);
        EXPECT_PIXEL (image, x + 100, top, C::audioClipBody);
        EXPECT_PIXEL (image, x + 100, top - 1, C::audioLane);
        EXPECT_PIXEL (image, x + 100, top + 79, C::audioClipBody);
        EXPECT_PIXEL (image, x + 100, top + 80, C::audioLane);
        EXPECT_GT (count (image, { x + 6, top, 60, 20 }, [] (juce::Colour p) { return p.getRed() > 200; }), 10) << "name";
    }
}

TEST_F (ArrangementPainting, ClipBodyCornersBlendAsARoundedFill)
{
    // A body wide enough to be filled in pieces, over a lane with grid lines under its corners.
    model.timeGrid = true;
    model.timeGridIntervalSeconds = 0.1;
    model.tracks = { audioTrack ("A", 1) };
    makeView (1000, 300);
    const auto lane = paintOwn();

    model.tracks[0].clips = { audioClip ("a1", 1.0, 4.0) };
    const auto painted = paintOwn();

    const auto body = view->geometry().audioClipBody (0, 1.0, 4.0);
    auto filled = lane.createCopy();
    {
        juce::Graphics g (filled);
        g.setColour (C::audioClipBody);
        g.fillRoundedRectangle (body.toFloat(), 4.0f);
    }

    // The top corners carry the fade handles: the bottom ones show the fill alone. A copied
    // corner may round an anti-aliased pixel a little differently from the path drawn elsewhere,
    // nothing more: a misplaced, missing or doubled corner shows by far more.
    for (const auto corner : { body.withTrimmedTop (body.getHeight() - 6).withWidth (6),
                               body.withTrimmedTop (body.getHeight() - 6).withTrimmedLeft (body.getWidth() - 6) })
        for (int y = corner.getY() - 1; y <= corner.getBottom(); ++y)
            for (int x = corner.getX() - 1; x <= corner.getRight(); ++x)
                EXPECT_TRUE (near (painted.getPixelAt (x, y), filled.getPixelAt (x, y), 6))
                    << "at (" << x << ", " << y << ") " << hex (painted.getPixelAt (x, y)) << " vs " << hex (filled.getPixelAt (x, y));
}

TEST_F (ArrangementPainting, AShortSelectedClipIsAOnePixelBodyWithBothHandlesOnIt)
{
    model.tracks.push_back (audioTrack ("A", 1, { audioClip ("a1", 1.0, 0.03) }));   // 2.7 px
    makeView (1000, 600);
    view->selectClip ("a1");
    const auto image = paintOwn();
    const auto x = 287, y = 34 + 16 + 40;
    EXPECT_PIXEL (image, x, y, C::highlight);
    EXPECT_PIXEL (image, x + 1, y, C::highlight);
    EXPECT_FALSE (near (image.getPixelAt (x + 3, y), C::highlight, 60));
}

TEST_F (ArrangementPainting, DisabledClipsAreVeiledHatchedAndBadged)
{
    auto clip = audioClip ("a1", 1.0, 2.0);
    clip.enabled = false;
    model.tracks.push_back (audioTrack ("A", 1, { clip }));
    auto midi = midiClip ("m1", 2.0, 4.0);
    midi.enabled = false;
    model.instrumentTracks.push_back (instrumentTrack ("I", { midi }));
    makeView (1000, 600);
    view->setSelectedClips ({ "m1" }, "m1");
    const auto image = paintOwn();

    // Audio: body 287..465 × 50..130. Between two hatch lines at mid-height, only the veil.
    EXPECT_PIXEL (image, 287 + 30, 50 + 40, over (C::audioClipBody, C::disabledVeil));
    const juce::Rectangle<int> badge (465 - 76 - 4, 130 - 24, 76, 20);
    EXPECT_GT (countNear (image, badge, C::disabledBadgeOutline, 10), 40);
    EXPECT_GT (countNear (image, badge, C::disabledText, 40), 10) << "INACTIF";
    // The enabled look's 14-px white label is gone; the name comes back in the veil.
    EXPECT_GT (count (image, { 294, 54, 60, 18 }, [] (juce::Colour p) { return p.getRed() > 200; }), 10);

    // MIDI, selected: the veil keeps the yellow outline on top.
    const auto top = view->rowTop (1) + 16;
    EXPECT_PIXEL (image, 286, top + 40, C::highlight);
    EXPECT_PIXEL (image, 286 + 30, top + 40, over (C::midiClip, C::disabledVeil));
}

TEST_F (ArrangementPainting, FadeLinesAndHandles)
{
    auto faded = audioClip ("a1", 1.0, 2.0);
    faded.fadeInSeconds = 0.5;
    faded.fadeOutSeconds = 0.3;
    model.tracks.push_back (audioTrack ("A", 1, { faded }));
    model.tracks.push_back (audioTrack ("B", 1, { audioClip ("b1", 1.0, 2.0) }));
    makeView (1000, 600);
    const auto image = paintOwn();

    // The x in a row where the pixel is nearest the fade colour.
    const auto yellowestX = [&] (int y, int from, int to) {
        int best = -1, bestDistance = 1 << 30;
        for (int x = from; x < to; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const auto d = std::abs (p.getRed() - C::highlight.getRed()) + std::abs (p.getGreen() - C::highlight.getGreen())
                           + std::abs (p.getBlue() - C::highlight.getBlue());
            if (d < bestDistance)
                bestDistance = d, best = x;
        }
        return best;
    };

    // Fade in from the body's bottom-left (287, 130) to (xOf(1.5) = 331, 50); fade out from
    // (xOf(2.7) = 439, 50) to the body's bottom-right (465, 130).
    for (int y : { 70, 90, 110 })
    {
        EXPECT_NEAR (yellowestX (y, 287, 376), 287 + (130 - y) * 44.0 / 80.0, 1.0) << "in, row " << y;
        EXPECT_NEAR (yellowestX (y, 400, 470), 439 + (y - 50) * 26.0 / 80.0, 1.0) << "out, row " << y;
    }
    EXPECT_PIXEL (image, 380, 100, C::audioClipBody);
    EXPECT_PIXEL (image, 331, 50, C::highlight);
    EXPECT_PIXEL (image, 439, 50, C::highlight);

    // Without fades: no line, both handles at the clip's top corners.
    const auto top = view->rowTop (1) + 16;
    EXPECT_PIXEL (image, 286, top, C::highlight);
    EXPECT_PIXEL (image, 466, top, C::highlight);
    EXPECT_PIXEL (image, 300, top + 60, C::audioClipBody);
    EXPECT_PIXEL (image, 455, top + 60, C::audioClipBody);
}

TEST_F (ArrangementPainting, GainLineHeightFollowsTheGain)
{
    struct Case
    {
        double gainDb;
        int y;   // from the body's top
    };
    const Case cases[] = { { 12.0, 6 }, { 0.0, 29 }, { -24.0, 74 }, { -100.0, 74 } };

    for (const auto& c : cases)
    {
        auto clip = audioClip ("a1", 1.0, 2.0);
        clip.gainDb = c.gainDb;
        model.tracks = { audioTrack ("A", 1, { clip }) };
        view.reset();
        makeView (1000, 600);
        const auto image = paintOwn();
        EXPECT_PIXEL (image, 380, 50 + c.y, over (C::audioClipBody, C::gainLineAtRest)) << c.gainDb;
        EXPECT_PIXEL (image, 380, 50 + c.y + 1, C::audioClipBody) << c.gainDb;
        EXPECT_PIXEL (image, 380, 50 + c.y - 1, C::audioClipBody) << c.gainDb;
    }
}

TEST (ArrangementGainLabel, SitsRightOfTheHandleWhenItFitsElseLeftNeverBeyondTheLine)
{
    struct Case
    {
        int bodyX, bodyWidth, labelWidth;
        int expectedLabelX;
    };
    const Case cases[] = {
        { 100, 200, 40, 208 },   // handle at 200: right of it
        { 100, 110, 40, 110 },   // 155 + 8 + 40 > 200: left, clear of the handle at 155
        { 100, 60, 40, 110 },    // no room either side: from the line's left end
        { 100, 30, 40, 110 },    // narrower than the label: still from x + 10
    };

    for (const auto& c : cases)
    {
        const auto p = placeGainLabel (c.bodyX, c.bodyWidth, c.labelWidth);
        EXPECT_EQ (p.labelX, c.expectedLabelX) << c.bodyWidth;
        EXPECT_GE (p.labelX, c.bodyX + 10);
        if (c.bodyWidth - 20 >= c.labelWidth)
        {
            EXPECT_LE (p.labelX + c.labelWidth, c.bodyX + c.bodyWidth - 10) << c.bodyWidth;
        }
    }
}

TEST_F (ArrangementPainting, JunctionsAndCrossfadeBoxes)
{
    struct Case
    {
        double crossfadeSeconds;   // 0: touching clips without a crossfade
        int halfWidth;             // 0: no box
    };
    const Case cases[] = { { 0.2, 9 }, { 0.05, 5 }, { 0.0, 0 } };

    for (const auto& c : cases)
    {
        auto track = audioTrack ("A", 1, { audioClip ("a1", 1.0, 2.0), audioClip ("a2", 3.0, 1.5) });
        if (c.crossfadeSeconds > 0.0)
            track.crossfades.push_back ({ "a1", "a2", c.crossfadeSeconds });
        model.tracks = { track };
        view.reset();
        makeView (1000, 600);
        const auto image = paintOwn();

        const auto jx = 466, y = 34 + 56 + 14;
        if (c.halfWidth > 0)
        {
            EXPECT_PIXEL (image, jx - c.halfWidth, y, over (C::audioClipBody, C::crossfadeFill)) << c.crossfadeSeconds;
            EXPECT_PIXEL (image, jx + c.halfWidth - 1, y, over (C::audioClipBody, C::crossfadeFill)) << c.crossfadeSeconds;
        }
        EXPECT_PIXEL (image, jx - c.halfWidth - 2, y, C::audioClipBody) << c.crossfadeSeconds;
        EXPECT_PIXEL (image, jx + c.halfWidth + 2, y, C::audioClipBody) << c.crossfadeSeconds;
        EXPECT_PIXEL (image, jx - 1, y, C::junction);
        EXPECT_PIXEL (image, jx - 7, 34 + 56, C::junction);   // the left arrow
    }
}

//==============================================================================
// Waveforms

class ArrangementWaveforms : public ArrangementPainting
{
protected:
    // A one-second clip at 0.5 s on row 0: body from x 242, waveform area from (248, 68), 44 px high.
    void showClip (int channels, double gainDb, const juce::File& file)
    {
        auto clip = audioClip ("a1", 0.5, 1.0);
        clip.gainDb = gainDb;
        model.tracks = { audioTrack ("A", channels, { clip }) };
        view.reset();
        makeView (1000, 600);
        view->addThumbnail ("a1", file);
    }

    bool waitUntilLoaded (juce::AudioThumbnail& thumbnail)
    {
        for (int i = 0; i < 1000 && ! (thumbnail.isFullyLoaded() && thumbnail.getTotalLength() > 0.0); ++i)
            juce::Thread::sleep (10);
        return thumbnail.isFullyLoaded() && thumbnail.getTotalLength() > 0.0;
    }

    // The rows of the column that differ from the clip's body, without the gain line's.
    std::vector<int> waveformRows (const juce::Image& image, int x, double gainDb)
    {
        auto rows = rowsDiffering (image, x, 68, 112, C::audioClipBody);
        rows.erase (std::remove (rows.begin(), rows.end(), gainLineY (50, gainDb)), rows.end());
        return rows;
    }
};

TEST_F (ArrangementWaveforms, ThumbnailDrawnAtTheClipsGain)
{
    const auto file = media.getChildFile ("sine.wav");
    writeSineWav (file, 1.0, 1, 1.0f);

    struct Case
    {
        double gainDb;
        int halfHeight;   // rows above and below the middle (y 90)
    };
    const Case cases[] = { { 0.0, 19 }, { -6.0, 10 }, { -100.0, 1 } };

    for (const auto& c : cases)
    {
        showClip (1, c.gainDb, file);
        ASSERT_TRUE (waitUntilLoaded (view->thumbnails.back()->thumbnail));
        const auto image = paintOwn();
        const auto rows = waveformRows (image, 290, c.gainDb);
        ASSERT_FALSE (rows.empty()) << c.gainDb;
        EXPECT_NEAR (90 - rows.front(), c.halfHeight, 1) << c.gainDb;
        EXPECT_NEAR (rows.back() + 1 - 90, c.halfHeight, 1) << c.gainDb;
        const auto gainRow = gainLineY (50, c.gainDb);
        const bool crossesGainLine = gainRow > rows.front() && gainRow < rows.back();
        EXPECT_EQ ((int) rows.size(), rows.back() - rows.front() + 1 - (crossesGainLine ? 1 : 0)) << "one solid column";
        // The area ends 8 px before the body: 248 + 76.
        EXPECT_TRUE (waveformRows (image, 248 + 76, c.gainDb).empty());
    }

    // Stereo media on a stereo track: two lanes of 22 px around y 79 and 101.
    const auto stereo = media.getChildFile ("stereo.wav");
    writeSineWav (stereo, 1.0, 2, 0.5f);
    showClip (2, 0.0, stereo);
    ASSERT_TRUE (waitUntilLoaded (view->thumbnails.back()->thumbnail));
    const auto image = paintOwn();
    EXPECT_PIXEL (image, 290, 77, C::audioAccent.brighter (0.25f));
    EXPECT_PIXEL (image, 290, 101, C::audioAccent.brighter (0.25f));
    EXPECT_PIXEL (image, 290, 90, C::audioClipBody);
    keepImage (paintToImage (*view), "waveform-stereo");
}

TEST_F (ArrangementWaveforms, MissingMediaAndClipsWithoutThumbnailNeverFail)
{
    // +12 dB keeps the gain line above the waveform area.
    const auto placeholder = over (C::audioClipBody, atAlpha (C::audioAccent.brighter (0.25f), 0.35));

    // A missing file shows a faint centre line per channel of the track.
    showClip (1, 12.0, media.getChildFile ("absent.wav"));
    auto image = paintOwn();
    EXPECT_PIXEL (image, 290, 90, placeholder);
    EXPECT_EQ (waveformRows (image, 290, 12.0), std::vector<int> { 90 });

    showClip (2, 12.0, media.getChildFile ("absent.wav"));
    image = paintOwn();
    EXPECT_EQ (waveformRows (image, 290, 12.0), (std::vector<int> { 79, 101 }));

    // A file that is not audio: the same.
    const auto text = media.getChildFile ("notes.wav");
    text.replaceWithText ("not audio");
    showClip (1, 12.0, text);
    EXPECT_EQ (waveformRows (paintOwn(), 290, 12.0), std::vector<int> { 90 });

    // No thumbnail entry at all: the bare body.
    auto bare = audioClip ("a1", 0.5, 1.0);
    bare.gainDb = 12.0;
    model.tracks = { audioTrack ("A", 1, { bare }) };
    view.reset();
    makeView (1000, 600);
    EXPECT_TRUE (waveformRows (paintOwn(), 290, 12.0).empty());
}

TEST_F (ArrangementWaveforms, PaintingNeverReadsTheMediaWhileItLoads)
{
    formats.registerFormat (new GatedFormat (gate), false);
    const auto file = media.getChildFile ("slow.gated");
    file.replaceWithText ("GATE and some bytes");
    gate.close();

    showClip (1, 0.0, file);
    auto& thumbnail = view->thumbnails.back()->thumbnail;
    EXPECT_GT (thumbnail.getTotalLength(), 1.9);   // the header is known at once

    // While the background reader is held up, painting (even zoomed in far beyond one thumbnail
    // point per pixel) shows the placeholder and reads nothing on this thread.
    const auto placeholder = over (C::audioClipBody, atAlpha (C::audioAccent.brighter (0.25f), 0.35));
    EXPECT_PIXEL (paintOwn(), 290, 90, placeholder);
    view->pixelsPerSecond = 2500.0;
    view->viewStartSeconds = 0.5;
    EXPECT_PIXEL (paintOwn(), 600, 90, placeholder);
    EXPECT_EQ (gate.messageThreadReads.load(), 0);

    gate.open.signal();
    ASSERT_TRUE (waitUntilLoaded (thumbnail));
    EXPECT_GT (gate.backgroundReads.load(), 0);
    const auto image = paintOwn();
    EXPECT_GT (waveformRows (image, 600, 0.0).size(), 10u);
    EXPECT_EQ (gate.messageThreadReads.load(), 0);
}

//==============================================================================
// MIDI clips

TEST_F (ArrangementPainting, MidiClipBodyNotesAndShortClips)
{
    const auto note = [] (int number, double start, double length) {
        pedagogical::MidiNote n;
        n.noteNumber = number;
        n.startBeats = start;
        n.lengthBeats = length;
        return n;
    };

    auto clip = midiClip ("m1", 2.0, 4.0);   // 1 s to 3 s: x 286 to 466
    clip.notes = { note (0, 1.0, 1.0), note (127, 2.0, 0.5) };
    auto windowed = midiClip ("m2", 10.0, 2.0);   // 5 s to 6 s: x 646 to 736, showing source beats 1 to 3
    windowed.sourceOffsetBeats = 1.0;
    windowed.sourceLengthBeats = 4.0;
    windowed.notes = { note (60, 0.5, 1.0),    // only its second half shows, from the clip's start
                       note (100, 3.5, 1.0) }; // ends beyond the source: not drawn
    auto tiny = midiClip ("m3", 16.0, 0.05);  // 8 s: 2 px, drawn 8 px wide
    model.instrumentTracks.push_back (instrumentTrack ("I", { clip, windowed, tiny }));
    makeView (1000, 600);
    const auto image = paintOwn();
    const auto top = 34 + 16;

    EXPECT_PIXEL (image, 300, top + 40, C::midiClip);
    EXPECT_PIXEL (image, 286, top + 40, C::lightPurple);       // the outline
    EXPECT_PIXEL (image, 284, top + 40, C::instrumentLane);
    // Note 0 at the body's top + 72 from beat 1 (x 331) for a beat; note 127 at top + 24.
    EXPECT_PIXEL (image, 350, top + 74, C::midiNote);
    EXPECT_PIXEL (image, 325, top + 74, C::midiClip);
    EXPECT_PIXEL (image, 395, top + 26, C::midiNote);

    const auto y60 = top + 72 - (48 * 60) / 127 + 2;
    EXPECT_PIXEL (image, 660, y60, C::midiNote);
    EXPECT_PIXEL (image, 675, y60, C::midiClip);
    EXPECT_EQ (countNear (image, { 647, top + 2, 88, 76 }, C::midiNote, 10) > 0, true);
    const auto y100 = top + 72 - (48 * 100) / 127;
    EXPECT_EQ (countNear (image, { 647, y100 - 1, 88, 7 }, C::midiNote, 10), 0);

    EXPECT_PIXEL (image, 916 + 3, top + 40, C::midiClip);
    EXPECT_PIXEL (image, 916 + 9, top + 40, C::instrumentLane);
}

TEST_F (ArrangementPainting, TrimPreviewBeforeTheSourceKeepsNotesInPlace)
{
    auto clip = midiClip ("m1", 4.0, 4.0);   // 2 s to 4 s
    pedagogical::MidiNote n;
    n.noteNumber = 60;
    n.startBeats = 0.0;
    n.lengthBeats = 1.0;
    clip.notes = { n };
    model.instrumentTracks.push_back (instrumentTrack ("I", { clip }));
    makeView (1000, 600);
    view->midiTrimActive = true;
    view->midiTrimClipId = "m1";
    view->midiTrimPreviewStart = 2.0;   // two beats before the source begins
    view->midiTrimPreviewLength = 6.0;

    const auto image = paintOwn();
    const auto y = 34 + 16 + 72 - (48 * 60) / 127 + 2;
    EXPECT_PIXEL (image, 300, 34 + 16 + 40, C::midiClip);   // the body now starts at 1 s (x 286)
    EXPECT_PIXEL (image, 390, y, C::midiNote);             // the note still at 2 s to 2.5 s
    EXPECT_PIXEL (image, 330, y, C::midiClip);

    const auto window = makeMidiNoteWindow (clip, 2.0, 6.0, true);
    EXPECT_DOUBLE_EQ (window.noteShiftBeats, 2.0);
    EXPECT_DOUBLE_EQ (window.clip.sourceOffsetBeats, 0.0);
    EXPECT_DOUBLE_EQ (window.clip.sourceLengthBeats, 6.0);
}

//==============================================================================
// Overlays

TEST_F (ArrangementPainting, PlayheadColumnAtTwoSizes)
{
    model.tracks.push_back (audioTrack ("A", 1, { audioClip ("a1", 1.0, 4.0) }));
    model.instrumentTracks.push_back (instrumentTrack ("I"));

    for (const auto size : twoSizes)
    {
        view.reset();
        makeView (size.width, size.height);
        view->playheadSeconds = 3.3;   // x 493
        auto image = paintOwn();
        for (int y = 0; y < size.height - 18; y += 7)
            EXPECT_PIXEL (image, 493, y, C::highlight);
        EXPECT_FALSE (near (image.getPixelAt (492, 100), C::highlight, 60));
        EXPECT_FALSE (near (image.getPixelAt (494, 100), C::highlight, 60));
        EXPECT_PIXEL (image, 493, size.height - 16, C::gutter);   // under the gutter

        // Scrolled past: never over the headers.
        view->viewStartSeconds = 4.0;
        image = paintOwn();
        EXPECT_EQ (countNear (image, { 0, 34, 196, size.height - 52 }, C::highlight, 10), 0);
    }
}

TEST_F (ArrangementPainting, TimeRangeIsCutAtTheHeaderAndNeedsAHundredthOfASecond)
{
    model.tracks.push_back (audioTrack ("A", 1));
    makeView (1000, 600);
    view->viewStartSeconds = 1.0;

    view->rangeStartSeconds = 0.5;
    view->rangeEndSeconds = 2.0;   // from before the view start to x 286
    auto image = paintOwn();
    EXPECT_PIXEL (image, 200, 20, C::rangeBand);
    EXPECT_PIXEL (image, 195, 20, C::ruler);
    EXPECT_PIXEL (image, 200, 100, over (C::audioLane, C::rangeFill));
    EXPECT_PIXEL (image, 290, 100, C::audioLane);

    view->rangeEndSeconds = 0.509;
    image = paintOwn();
    EXPECT_EQ (countNear (image, { 196, 0, 804, 34 }, C::rangeBand, 10), 0);
}

TEST_F (ArrangementPainting, MoveTargetRowsShowWhetherTheDropIsAllowed)
{
    model.tracks.push_back (audioTrack ("A", 1));
    model.tracks.push_back (audioTrack ("B", 2));
    model.instrumentTracks.push_back (instrumentTrack ("I", { midiClip ("m1", 0.0, 2.0) }));

    struct Case
    {
        bool midi, valid;
        juce::Colour colour;
        double fillAlpha;
    };
    const Case cases[] = { { false, true, C::audioAccent, 0.13 }, { false, false, C::refused, 0.13 },
                           { true, true, C::audioAccent, 0.11 }, { true, false, C::refused, 0.11 } };

    for (const auto& c : cases)
    {
        view.reset();
        makeView (1000, 600);
        if (c.midi)
        {
            view->midiMoveActive = true;
            view->midiMoveClipId = "m1";
            view->midiMoveValid = c.valid;
            view->midiMoveTargetRow = 1;
            view->midiMovePreviewStart = 6.0;   // 3 s: x 466
        }
        else
        {
            view->audioMoveTargetShown = true;
            view->audioMoveTargetValid = c.valid;
            view->audioMoveTargetRow = 1;
        }
        const auto image = paintOwn();
        const auto top = view->rowTop (1);
        EXPECT_PIXEL (image, 700, top + 60, over (C::audioLane, atAlpha (c.colour, c.fillAlpha))) << c.midi << c.valid;
        EXPECT_PIXEL (image, 197, top + 60, over (over (C::audioHeader, atAlpha (c.colour, c.fillAlpha)), atAlpha (c.colour, 0.9)))
            << c.midi << c.valid;

        if (c.midi)
        {
            // The moved clip drawn again at its previewed place in the target row.
            const auto outline = c.valid ? C::midiMoveValidOutline : C::refused;
            EXPECT_PIXEL (image, 466, top + 16 + 40, over (outline, atAlpha (c.colour, c.fillAlpha)));
            EXPECT_PIXEL (image, 480, top + 16 + 60,
                          over (c.valid ? C::midiMoveValidFill : C::midiMoveInvalidFill, atAlpha (c.colour, c.fillAlpha)));
        }
    }
}

TEST_F (ArrangementPainting, AProjectWithoutTracksShowsTheDropMessageOnly)
{
    model.markers.push_back ({ "k", "Intro", 1.0 });
    makeView (1000, 600);
    view->playheadSeconds = 2.0;
    view->rangeStartSeconds = 3.0;
    view->rangeEndSeconds = 4.0;
    const auto image = paintOwn();

    EXPECT_EQ (countNear (image, { 0, 34, 1000, 566 }, C::highlight, 10), 0);             // no playhead
    EXPECT_EQ (countNear (image, { 196, 0, 804, 34 }, C::rangeBand, 10), 0);              // no range
    EXPECT_PIXEL (image, 10, 595, C::background);                                        // no gutter
    EXPECT_GT (countNear (image, { 40, 74, 920, 486 }, C::mutedText, 40), 50);            // the message
    EXPECT_PIXEL (image, 286, 50, over (C::background, atAlpha (C::marker, 0.72)));                // the marker stays
}

TEST_F (ArrangementPainting, MarkerFlagsAndTheirLine)
{
    model.tracks.push_back (audioTrack ("A", 1));
    model.markers.push_back ({ "k1", "Couplet", 2.0 });
    model.markers.push_back ({ "k2", "Pont", -0.05 });   // x 192: its flag still reaches over the header's ruler
    makeView (1000, 600);
    view->hoverMarkerId = "k1";
    const auto image = paintOwn();

    const auto x = 376;
    EXPECT_PIXEL (image, x - 6, 20, C::markerFlagHovered);
    EXPECT_PIXEL (image, x, 9, C::marker);                         // the triangle
    EXPECT_PIXEL (image, x, 30, over (C::mutedText, atAlpha (C::marker, 0.72)));   // over the bar tick
    EXPECT_PIXEL (image, x, 34 + 112 + 20, over (C::background, atAlpha (C::marker, 0.72)));   // below the last row
    EXPECT_PIXEL (image, x, 100, over (C::audioLane, atAlpha (C::mutedText, 0.3)));            // the lane covers it

    EXPECT_PIXEL (image, 192 - 5, 20, C::markerFlag);
}

} // namespace
} // namespace zendrel::test
