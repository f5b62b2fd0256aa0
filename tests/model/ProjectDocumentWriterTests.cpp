/*
 * Pins the JSON form of a project: which keys are written, in what order, with what type, and how
 * the parser and number formatter beneath treat unusual input. The writer tests turn a model into
 * a JSON tree and compare its keys with lists spelled out here, so adding, renaming or moving a
 * key in the writer calls for the same change in this code. The DocumentJson tests leave the model
 * out and work on small texts with parseDocumentJson, formatDocumentJson and formatDocumentDouble.
 */
#include "DocumentTestSupport.h"
#include "fuzz/ProjectDocumentFuzzEntry.h"

#include <gtest/gtest.h>

using namespace pedagogical;
using namespace documenttest;

namespace
{
// Returns the names in the order they were added, which JUCE's property set keeps; the order
// checks below rest on that. The value must hold an object, since the pointer is used without a
// check.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;

    for (const auto& property : object.getDynamicObject()->getProperties())
        keys.add (property.name.toString());

    return keys;
}

// Cuts at each single space, so two spaces in a row would give an empty key and make a comparison
// fail.
juce::StringArray split (const char* keys)
{
    return juce::StringArray::fromTokens (keys, " ", "");
}

// Adjacent literals are joined with nothing in between, so each line but the last needs its
// trailing space. The master, the groups and both kinds of track share this list.
const char* insertKeys = "eqLowGainDb eqMidGainDb eqMidFrequencyHz eqMidQ eqHighGainDb compressorThresholdDb "
                         "compressorRatio compressorAttackMs compressorReleaseMs eqLowFrequencyHz eqHighMidGainDb "
                         "eqHighMidFrequencyHz eqHighMidQ eqHighFrequencyHz eqHighPassEnabled eqHighPassFrequencyHz "
                         "eqLowPassEnabled eqLowPassFrequencyHz eqInputGainDb eqOutputGainDb compressorInputGainDb "
                         "compressorOutputGainDb";

// Builds the run of keys that audio and instrument tracks have in common. Only audio tracks have
// inputName, and it sits between inputMonitoring and eqEnabled, which is why it is added midway
// rather than at the end.
juce::StringArray stripKeys (bool withInputName)
{
    auto keys = split ("volumeDb pan muted solo recordArmed inputMonitoring");

    if (withInputName)
        keys.add ("inputName");

    keys.addArray (split ("eqEnabled compressorEnabled compressorBeforeEq"));
    keys.addArray (split (insertKeys));
    keys.addArray (split ("delaySendDb reverbSendDb delaySendMuted reverbSendMuted delaySendPreFader reverbSendPreFader"));
    return keys;
}

TEST (DocumentWriter, DefaultModelGivesEveryRootKeyInOrderWithItsType)
{
    const auto document = ProjectModel().toJson();

    // Comparing whole arrays makes a missing, extra or misplaced key fail alike.
    EXPECT_EQ (keysOf (document), split ("documentType formatVersion sampleRate recordingBitDepth tempo metronomeEnabled "
                                         "snapEnabled snapDivision timeGrid timeGridIntervalSeconds countInBars "
                                         "timeSignature master tracks auxTracks groupTracks markers instrumentTracks"));
    EXPECT_EQ (document["documentType"].toString(), "ZendrelProject");
    EXPECT_TRUE (document["formatVersion"].isInt());
    // A new format version has to be entered here and in the text check at the end of this test.
    EXPECT_EQ ((int) document["formatVersion"], 8);
    EXPECT_TRUE (document["recordingBitDepth"].isInt());
    // Kinds matter as well as values: a rate of 44100 has to stay a double, and the text check
    // below expects it with its ".0".
    EXPECT_TRUE (document["sampleRate"].isDouble());
    EXPECT_TRUE (document["tempo"].isDouble());
    EXPECT_TRUE (document["snapDivision"].isInt());
    EXPECT_TRUE (document["countInBars"].isInt());
    EXPECT_TRUE (document["metronomeEnabled"].isBool());
    EXPECT_EQ (keysOf (document["timeSignature"]), split ("numerator denominator"));

    auto masterKeys = split ("volumeDb muted eqEnabled compressorEnabled");
    masterKeys.addArray (split (insertKeys));
    EXPECT_EQ (keysOf (document["master"]), masterKeys);

    // An empty list is still written as an array, so a reader finds the key even in a project
    // without tracks.
    for (auto* list : { "tracks", "auxTracks", "groupTracks", "markers", "instrumentTracks" })
    {
        ASSERT_TRUE (document[list].isArray()) << list;
        EXPECT_EQ (document[list].size(), 0) << list;
    }

    const auto text = formatDocumentJson (document);
    EXPECT_TRUE (text.contains ("\"sampleRate\": 44100.0")) << text;
    // The comma right after the 8 shows that an integer is written without a decimal part.
    EXPECT_TRUE (text.contains ("\"formatVersion\": 8,")) << text;
}

TEST (DocumentWriter, RecordObjectsHaveTheirKeysInWriterOrder)
{
    auto m = zendrelfuzz::referenceProject();
    // Adds a crossfade so that the track has one whose keys can be read below.
    m.tracks[0].crossfades.push_back ({ "clip", "other", 0.1 });
    const auto document = m.toJson();

    auto audioKeys = split ("id type name channels output");
    audioKeys.addArray (stripKeys (true));
    audioKeys.addArray (split ("clips crossfades"));
    EXPECT_EQ (keysOf (document["tracks"][0]), audioKeys);
    EXPECT_EQ (document["tracks"][0]["type"].toString(), "audio");
    EXPECT_TRUE (document["tracks"][0]["channels"].isInt());

    EXPECT_EQ (keysOf (document["tracks"][0]["clips"][0]),
               split ("id name source startSeconds startBeats durationSeconds sourceOffsetSeconds sourceDurationSeconds "
                      "sourceSampleRate fadeInSeconds fadeOutSeconds gainDb repeatSourceId enabled"));
    EXPECT_EQ (keysOf (document["tracks"][0]["crossfades"][0]), split ("leftClipId rightClipId durationSeconds"));

    EXPECT_EQ (keysOf (document["auxTracks"][0]),
               split ("id name effect effectEnabled delayTimingMode delayNoteDivision delayLengthMs delayFeedbackPercent "
                      "delayPingPong reverbFamily reverbPreDelayMs reverbDecaySeconds reverbRoomSize reverbDamping "
                      "chorusDepthMs chorusSpeedHz chorusWidth volumeDb muted"));
    // Choices held as numbers in the model appear as words in the document, here "none" and
    // "eighth", and "saw" further down.
    EXPECT_EQ (document["auxTracks"][0]["effect"].toString(), "none");
    EXPECT_EQ (document["auxTracks"][0]["delayNoteDivision"].toString(), "eighth");
    EXPECT_TRUE (document["auxTracks"][0]["delayLengthMs"].isInt());

    auto groupKeys = split ("id name volumeDb muted eqEnabled compressorEnabled");
    groupKeys.addArray (split (insertKeys));
    EXPECT_EQ (keysOf (document["groupTracks"][0]), groupKeys);
    EXPECT_EQ (keysOf (document["markers"][0]), split ("id name timeSeconds"));

    const auto instrument = document["instrumentTracks"][0];
    // An instrument track names its input under midiInputName in its own part, so the strip keys
    // are asked for without inputName.
    auto instrumentKeys = split ("id name instrument samplerSource samplerRootNote synth sampler groovebox midiInputId "
                                 "midiInputName midiOutputId midiOutputName midiChannel output");
    instrumentKeys.addArray (stripKeys (false));
    instrumentKeys.add ("clips");
    EXPECT_EQ (keysOf (instrument), instrumentKeys);
    EXPECT_EQ (keysOf (instrument["synth"]),
               split ("waveform octave cutoffHz resonance attackSeconds decaySeconds sustainLevel releaseSeconds "
                      "lfoTarget lfoRateHz lfoDepth masterLevelDb"));
    EXPECT_EQ (instrument["synth"]["waveform"].toString(), "saw");
    EXPECT_EQ (keysOf (instrument["sampler"]),
               split ("startRatio endRatio transposeSemitones mode attackSeconds releaseSeconds reverse"));
    EXPECT_EQ (keysOf (instrument["groovebox"]), split ("syncMode standaloneTempo voices"));
    EXPECT_EQ (instrument["groovebox"]["voices"].size(), 6);
    EXPECT_EQ (keysOf (instrument["groovebox"]["voices"][4]), split ("voice volumeDb variant steps"));
    EXPECT_EQ (instrument["groovebox"]["voices"][4]["voice"].toString(), "clap");
    EXPECT_EQ (instrument["groovebox"]["voices"][4]["steps"].size(), 8);
    EXPECT_EQ (keysOf (instrument["clips"][0]),
               split ("id name startBeats lengthBeats sourceOffsetBeats sourceLengthBeats enabled notes"));
    EXPECT_EQ (keysOf (instrument["clips"][0]["notes"][0]), split ("id noteNumber startBeats lengthBeats velocity"));
    EXPECT_TRUE (instrument["clips"][0]["notes"][0]["velocity"].isInt());
    // Neither value belongs in the file: the decibels follow from delayFeedbackPercent, and the
    // availability of a MIDI output is known only at run time. The round-trip tests check what
    // loading puts in their place.
    EXPECT_FALSE (document["auxTracks"][0].getDynamicObject()->hasProperty ("delayFeedbackDb"));
    EXPECT_FALSE (instrument.getDynamicObject()->hasProperty ("midiOutputAvailable"));
}

// Unsaved changes are found by comparing texts, so the text may depend on nothing but the model's
// values. A copy that gave another text would look like an edit.
TEST (DocumentWriter, EqualModelsGiveEqualTexts)
{
    const auto a = zendrelfuzz::referenceProject();
    const auto b = a;
    EXPECT_EQ (formatDocumentJson (a.toJson()), formatDocumentJson (b.toJson()));
}

TEST (DocumentJson, ParserRefusesWhatIsNotJsonAndSurvivesHostileInput)
{
    // A recursive parser without a depth limit could run out of stack on 100000 open brackets;
    // this text has to be refused like the others.
    const std::string deep (100000, '[');
    // The entries break different rules, among them a trailing comma, a missing comma, single
    // quotes, a leading zero, a raw tab in a string, half a surrogate pair, bytes that are not
    // UTF-8 and text after the value. The escaped zero character is valid JSON by the standard but
    // is refused here all the same.
    const std::string refused[] = {
        "", "{", "{\"a\": 1,}", "[1 2]", "{'a': 1}", "01", "-", "1.", ".5", "1e", "\"\\x\"", "\"tab\there\"",
        "\"\\ud800\"", "\"\\u0000\"", "\xc3\x28", "\xed\xa0\x80", "[1] x", "tru", deep,
    };

    for (const auto& text : refused)
        EXPECT_FALSE (parseDocumentJson (text.data(), text.size()).has_value()) << text.substr (0, 40);

    // Nesting of exactly the permitted depth must still be accepted, so the limit is inclusive.
    std::string nested;
    for (int i = 0; i < maximumDocumentNestingDepth; ++i) nested += "[";
    for (int i = 0; i < maximumDocumentNestingDepth; ++i) nested += "]";
    EXPECT_TRUE (parseDocumentJson (nested.data(), nested.size()).has_value());
}

TEST (DocumentJson, NumbersKeepTheirKindAndHugeIntegersDoNotOverflow)
{
    // The first two numbers fit 32 bits and stay int. 4294967298 is 2^32 + 2 and would shrink to 2
    // if cut to 32 bits. The fourth is the largest 64-bit integer, and the fifth no longer fits
    // one, so it becomes a double near 1e23.
    const std::string text = R"([7, -2147483648, 4294967298, 9223372036854775807, 99999999999999999999999, 1.5, 2e3, 1e999, -1e999, 1e-999])";
    const auto parsed = parseDocumentJson (text.data(), text.size());
    ASSERT_TRUE (parsed.has_value());
    const auto& a = *parsed;
    EXPECT_TRUE (a[0].isInt());
    EXPECT_TRUE (a[1].isInt());
    EXPECT_TRUE (a[2].isInt64());
    EXPECT_EQ ((juce::int64) a[2], 4294967298LL);
    EXPECT_TRUE (a[3].isInt64());
    EXPECT_TRUE (a[4].isDouble());
    EXPECT_DOUBLE_EQ ((double) a[4], 1e23);
    EXPECT_TRUE (a[5].isDouble());
    // An exponent makes a number a double even when its value is whole, as with 2e3.
    EXPECT_TRUE (a[6].isDouble());
    EXPECT_EQ ((double) a[6], 2000.0);
    // Numbers beyond the range of a double are accepted as infinity with their sign, and one too
    // small becomes 0. Code that reads parsed values therefore has to expect infinities.
    EXPECT_TRUE (std::isinf ((double) a[7]) && (double) a[7] > 0);
    EXPECT_TRUE (std::isinf ((double) a[8]) && (double) a[8] < 0);
    EXPECT_EQ ((double) a[9], 0.0);
}

TEST (DocumentJson, DuplicateKeysKeepTheLastValueAndStringsRoundTrip)
{
    const std::string text = "{\"a\": 1, \"b\": 2, \"a\": 3, \"s\": \"\\u00e9\\ud83c\\udfb5\\n\\\"\"}";
    const auto parsed = parseDocumentJson (text.data(), text.size());
    ASSERT_TRUE (parsed.has_value());
    EXPECT_EQ ((int) (*parsed)["a"], 3);
    // Three properties remain from four entries, because the second "a" replaces the first instead
    // of standing beside it.
    EXPECT_EQ (parsed->getDynamicObject()->getProperties().size(), 3);

    const auto expected = fr (u8"é🎵\n\"");
    EXPECT_EQ ((*parsed)["s"].toString(), expected);

    const auto written = formatDocumentJson (*parsed);
    // The line break inside the string is written as an escape, and the formatter adds none of its
    // own, so the document stays on one line.
    EXPECT_FALSE (written.containsChar ('\n'));
    // The parser wants a count of bytes, not of characters: in UTF-8 the é takes two bytes and the
    // musical note four.
    const auto again = parseDocumentJson (written.toRawUTF8(), written.getNumBytesAsUTF8());
    ASSERT_TRUE (again.has_value());
    EXPECT_EQ ((*again)["s"].toString(), expected);
}

TEST (DocumentJson, DoublesHaveAtMostFifteenDecimalsAndStayNumbersOfTheirKind)
{
    // The limit applies to decimals, not to significant digits: 1/3 stops after fifteen, while
    // 25.118864315095802 also has fifteen and so keeps all its 17 digits. Without a point, the
    // exponent in "1e+06" is what keeps the value a double when read back.
    const struct { double value; const char* text; } cases[] = {
        { 44100.0, "44100.0" }, { 0.1, "0.1" }, { -60.0, "-60.0" }, { 1.0 / 3.0, "0.333333333333333" },
        { 25.118864315095802, "25.118864315095802" }, { 2.5e-20, "2.5e-20" }, { 1.0e6, "1e+06" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatDocumentDouble (c.value), c.text);

    // JSON has no way to write NaN, so it becomes null.
    EXPECT_EQ (formatDocumentDouble (std::nan ("")), "null");

    for (double v : { 1.0 / 3.0, 123456.789012345678, 1.0e-7 / 3.0, 7.0e300 / 3.0, 0.0001234567890123456 })
    {
        const auto text = formatDocumentDouble (v).toStdString();
        const auto parsed = parseDocumentJson (text.data(), text.size());
        ASSERT_TRUE (parsed.has_value()) << text;
        EXPECT_TRUE (parsed->isDouble()) << text;
        // The tolerance is relative for large values and has a floor of 1e-15 for small ones. For
        // 0.0001234567890123456 the relative part is only about 1.2e-18, so the floor applies.
        EXPECT_NEAR ((double) *parsed, v, std::max (std::abs (v) * 1e-14, 1e-15)) << text;
    }
}
} // namespace
