// Media the edit cannot play: left out of the edit, kept in the model, named once in one report,
// and not reported again while the same media stay missing.

#include "InterfaceLanguageFixture.h"
#include "RebuildTestSupport.h"

#include "language/InterfaceLanguage.h"

#include "model/SourceSampleRates.h"

#include <plugins/PedagogicalSamplerPlugin.h>
#include <samplerate.h>

#include <limits>

namespace zendrel::test
{
namespace
{
struct RebuildMedia : public RebuildFixture
{
    ~RebuildMedia() override { closeInterfaceSettings(); }

    // At the default rate 4800 samples last 0.1 s, the file length the tests below pass to
    // addClip. With numSamples at 0 the file exists but holds no audio.
    juce::File wav (const juce::String& name, int channels, int numSamples = 4800, double fileRate = rate)
    {
        return enginetest::writeWav (te.folder.getChildFile (name), channels, fileRate, numSamples, [] (int, int) { return 0.1f; });
    }
};

TEST_F (RebuildMedia, EachUnusableMediumGivesOneLineAndNoClip)
{
    struct Case
    {
        const char* track;
        int trackChannels;
        juce::File file;
        double duration;
        juce::String lineAfterNames;   // empty: the clip plays
    };

    // Three ways for a file to be unusable: absent.wav is not created, texte.wav exists but is not
    // audio, and vide.wav is a WAV file without a sample. The last two share one message.
    const auto missing = te.folder.getChildFile ("absent.wav");
    const auto text = te.folder.getChildFile ("texte.wav");
    text.replaceWithText ("not audio");
    const auto empty = wav ("vide.wav", 1, 0);
    const auto stereo = wav ("stereo.wav", 2);
    const auto mono = wav ("mono.wav", 1);
    const auto six = wav ("six.wav", 6);

    // Channel counts must match in both directions, since nothing is mixed down or up. "Nul" has a
    // matching file and fails through its zero duration alone. "Bon" has to stay last: the check
    // after the build looks for the surviving clip on the last track.
    const Case cases[] = {
        { "Manquant", 1, missing, 0.1, utf8 (" — introuvable : ") + missing.getFullPathName() },
        { "Texte", 1, text, 0.1, utf8 (" — média illisible, vide ou sans fréquence valide : ") + text.getFullPathName() },
        { "Vide", 1, empty, 0.1, utf8 (" — média illisible, vide ou sans fréquence valide : ") + empty.getFullPathName() },
        { "Mono", 1, stereo, 0.1, utf8 (" — format incompatible : média 2 canaux, piste mono ; aucune conversion automatique") },
        { "Stéréo", 2, mono, 0.1, utf8 (" — format incompatible : média mono, piste stéréo ; aucune conversion automatique") },
        { "Six", 2, six, 0.1, utf8 (" — format incompatible : média 6 canaux, piste stéréo ; aucune conversion automatique") },
        { "Nul", 1, mono, 0.0, utf8 (" — le moteur ne peut pas ouvrir le média") },
        { "Bon", 2, stereo, 0.1, {} },
    };

    juce::StringArray expected;
    for (auto& c : cases)
    {
        // Each case gets its own track, in table order, because the report is compared line by
        // line in that order.
        const auto id = model.addAudioTrack (c.trackChannels, utf8 (c.track)).id;
        auto& clip = addClip (id, c.file, 0.0, c.duration, 0.1);
        clip.name = "Clip";
        if (c.lineAfterNames.isNotEmpty())
            expected.add (utf8 (c.track) + utf8 (" — Clip") + c.lineAfterNames);
    }
    // Taken before the build, so the comparison at the end shows that the build changed nothing in
    // the model, even for the clips it left out.
    const auto before = model.toJson();

    auto built = build();
    EXPECT_EQ (built.missingMedia, expected);
    ASSERT_EQ (built.audioClipsById.size(), 1u);
    EXPECT_EQ (built.audioClipsById[0].first, model.tracks.back().clips[0].id);
    EXPECT_TRUE (juce::JSON::toString (model.toJson()) == juce::JSON::toString (before)) << "the clips stay in the model";
}

TEST_F (RebuildMedia, ALineIsListedOnceHoweverManyClipsShareIt)
{
    const auto missing = te.folder.getChildFile ("absent.wav");
    const auto a = model.addAudioTrack (1, "A").id;
    // The two clips differ in start time, which the line does not mention. Track name, clip name
    // and reason are the same, so both give the same text.
    addClip (a, missing, 0.0, 0.1).name = "C";
    addClip (a, missing, 1.0, 0.1).name = "C";     // the same line again
    const auto b = model.addAudioTrack (1, "B").id;
    addClip (b, missing, 0.0, 0.1).name = "C";     // another track: another line

    const auto path = missing.getFullPathName();
    EXPECT_EQ (build().missingMedia, juce::StringArray (utf8 ("A — C — introuvable : ") + path,
                                                        utf8 ("B — C — introuvable : ") + path));
}

TEST_F (RebuildMedia, ASamplerWithoutItsSampleIsBuiltSilentAndReported)
{
    const auto missing = te.folder.getChildFile ("absent.wav");
    const auto text = te.folder.getChildFile ("texte.wav");
    text.replaceWithText ("not audio");

    // A file that is there but cannot be decoded gives the sampler's own message, without the
    // path; the absent one is named by its path.
    for (auto& [source, line] : { std::pair { missing, utf8 ("S — échantillon introuvable : ") + missing.getFullPathName() },
                                  std::pair { text, utf8 ("S — sampler : Le fichier WAV/AIFF ne peut pas être décodé.") } })
    {
        // A fresh model for each round, or the first round's track would add its line to the
        // second report.
        model = {};
        const auto id = model.addInstrumentTrack ("S").id;
        // The model accepts the source although it cannot be read; the build is what finds that
        // out.
        ASSERT_TRUE (model.setInstrumentType (id, pedagogical::samplerInstrumentType, source));
        auto built = build();
        EXPECT_EQ (built.missingMedia, juce::StringArray (line));
        EXPECT_NE (built.edit->getAudioTrack (0)->getPluginList().findFirst<pedagogical::PedagogicalSamplerPlugin>(), nullptr);
    }
}

TEST_F (RebuildMedia, TheReportNamesEveryLineBetweenItsFixedWording)
{
    EXPECT_EQ (makeMissingMediaReportText ({ "a", "b" }),
               utf8 ("Ces éléments restent dans le projet mais ne peuvent pas être lus :\n\n• a\n• b\n\n"
                     "Replacez les fichiers dans le dossier Media du projet puis rouvrez la session."));

    // In English the lines are built from translated pieces; the names and paths stay.
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    // A stereo file on a mono track. The language is set before build(), which composes the lines,
    // while "Voix" and "Prise" are names from the project and stay as they are.
    const auto stereo = wav ("stereo.wav", 2);
    const auto id = model.addAudioTrack (1, "Voix").id;
    addClip (id, stereo, 0.0, 0.1, 0.1).name = "Prise";
    const auto lines = build().missingMedia;
    EXPECT_EQ (lines, juce::StringArray (utf8 ("Voix — Prise — incompatible format: media 2 channels, mono track; no automatic conversion")));
    EXPECT_TRUE (makeMissingMediaReportText (lines).startsWith ("These items stay in the project but cannot be played:\n\n"));
}

TEST (MissingMediaReporter, ReportsOnlyWhatWasNotMissingBefore)
{
    struct Step { juce::StringArray lines; bool due; };
    // Each step is compared with the one just before, not with all that was ever missing: a line
    // absent from the previous list makes a report due. After { B }, A is new again, and an empty
    // list clears the memory. A step that is not due still updates it.
    const Step steps[] = {
        { { "A" }, true },
        { { "A" }, false },        // a drag rebuilds again and again
        { { "A", "B" }, true },    // B goes missing too
        { { "B" }, false },        // A came back
        { { "A", "B" }, true },    // A missing again
        { {}, false },
        { { "A" }, true },
    };

    MissingMediaReporter reporter;
    for (size_t i = 0; i < std::size (steps); ++i)
        EXPECT_EQ (reporter.isReportDue (steps[i].lines), steps[i].due) << "step " << i;

    // The last step left A in memory, so without forget() the same list would not be due.
    reporter.forget();
    EXPECT_TRUE (reporter.isReportDue ({ "A" })) << "a newly opened project reports again";
}

TEST (ImportMedia, UsableFilesHaveOneOrTwoChannelsSamplesAndARate)
{
    struct Case { int channels; double sampleRate; juce::int64 samples; bool usable; };
    // NaN has a row besides 0 because a test such as rate <= 0 is false for it and would let it
    // through.
    const Case cases[] = {
        { 1, 44100.0, 1, true },
        { 2, 48000.0, 1000, true },
        { 1, 4000.0, 10, true }, // whether the project can resample it is asked apart
        { 2, 400000.0, 10, true },
        { 1, 0.0, 10, false },
        { 1, std::numeric_limits<double>::quiet_NaN(), 10, false },
        { 3, 48000.0, 10, false },
        { 0, 48000.0, 10, false },
        { 1, 48000.0, 0, false },
    };
    for (auto& c : cases)
        EXPECT_EQ (isUsableImportMedia ({ {}, c.channels, c.sampleRate, c.samples }), c.usable)
            << c.channels << " channels, " << c.sampleRate << " Hz, " << c.samples << " samples";
}

// The rates a project takes are those libsamplerate resamples to the project's rate, the engine's
// player and the media conversion alike.
TEST (ImportMedia, AProjectTakesTheRatesLibsamplerateResamplesToItsOwn)
{
    // Ties the constant to the library's own limit on both sides: the ratio and its inverse are
    // accepted, and 0.1 % beyond is refused.
    EXPECT_TRUE (src_is_valid_ratio (pedagogical::maximumResampleRatio));
    EXPECT_TRUE (src_is_valid_ratio (1.0 / pedagogical::maximumResampleRatio));
    EXPECT_FALSE (src_is_valid_ratio (pedagogical::maximumResampleRatio * 1.001));

    struct Case { double projectRate, lowest, highest; };
    // The limit is a factor of 256 each way, kept to whole hertz inside the range: 44100 / 256 =
    // 172.27 rounds up to 173 and 48000 / 256 = 187.5 to 188, while 96000 / 256 is exactly 375.
    // Upwards, 44100 * 256 = 11289600.
    for (auto c : { Case { 44100.0, 173.0, 11289600.0 }, Case { 48000.0, 188.0, 12288000.0 }, Case { 96000.0, 375.0, 24576000.0 } })
    {
        const auto range = pedagogical::convertibleSourceRates (c.projectRate);
        EXPECT_EQ (range.lowest, c.lowest);
        EXPECT_EQ (range.highest, c.highest);
        EXPECT_TRUE (range.contains (4000.0));
        EXPECT_FALSE (range.contains (c.lowest - 1.0));
        EXPECT_FALSE (range.contains (c.highest + 1.0));
    }
}

TEST (MediaFolder, BesideTheProjectOrInTheUntitledRecordingsFolder)
{
    const juce::File project ("/home/eleve/Chanson/Chanson.zendrel");
    EXPECT_EQ (mediaFolderForProject (project), juce::File ("/home/eleve/Chanson/Media"));
    // An empty file means an untitled project, which has no folder of its own yet.
    EXPECT_EQ (mediaFolderForProject ({}), untitledRecordingsFolder());
    EXPECT_EQ (untitledRecordingsFolder().getFileName(), "VIZ-idurorirezu-enregistrements");
    // The system may clear its temporary folder, and recordings of a project not yet saved have to
    // outlast that.
    EXPECT_FALSE (untitledRecordingsFolder().isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
}

// The toolbar's tempo reads as the MIDI import's report does: two decimals at most, with the
// interface language's separator (a file's 666,666 µs per beat is 90.00009 BPM).
struct TempoLabel : public InstalledLanguageFixture {};

TEST_F (TempoLabel, TwoDecimalsAtMostInTheInterfaceLanguageThenTheTimeSignature)
{
    struct Case { double tempo; const char *french, *english; };
    // Rounding comes first, then trailing zeros are dropped: 123.4567891 gives 123.46, 90.5 keeps
    // one decimal, and 90.0001 gives a plain 90 with no separator.
    const Case cases[] = {
        { 120.0, "120 BPM  ·  4/4", "120 BPM  ·  4/4" },
        { 90.5, "90,5 BPM  ·  4/4", "90.5 BPM  ·  4/4" },
        { 90.0001, "90 BPM  ·  4/4", "90 BPM  ·  4/4" },
        { 60.0e6 / 666666.0, "90 BPM  ·  4/4", "90 BPM  ·  4/4" },
        { 123.4567891, "123,46 BPM  ·  4/4", "123.46 BPM  ·  4/4" },
    };
    for (const auto language : { InterfaceLanguage::French, InterfaceLanguage::English })
    {
        installInterfaceTranslations (language);
        for (const auto& c : cases)
            EXPECT_EQ (makeTempoLabelText (c.tempo, 4, 4), utf8 (language == InterfaceLanguage::French ? c.french : c.english)) << c.tempo;
    }
}

} // namespace
} // namespace zendrel::test
