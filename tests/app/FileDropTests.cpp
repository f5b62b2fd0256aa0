// Audio files dragged from the desktop onto the main window: which drags the window takes, the
// hint while they hover over tracks, gaps and the empty area, and what a drop imports or refuses,
// with real files of each kind made here.

#include "app/FileDrop.h"
#include "commands/ClipTestSupport.h"

namespace zendrel::test
{
namespace
{
// Drags real audio files over a main window and drops them on it, then checks whether the drag is
// taken, what hint the arrangement shows and what the project holds afterwards. The fixture builds
// one partly occupied mono track, one empty stereo track and a folder of good and bad files, which
// the tables reach through lambdas that receive the fixture. A row and a time are turned into a
// point, which goes to the enter, move and drop callbacks. Drops that import are undone once and
// must give back the earlier document text. The tolerance in time is tested on the hint function
// alone, without a window.
juce::StringArray paths (std::initializer_list<juce::File> files)
{
    juce::StringArray result;
    for (auto& f : files)
        result.add (f.getFullPathName());
    return result;
}

// The members are public because the table lambdas are not members of the fixture and reach the
// files through a FileDrops reference.
class FileDrops : public ClipCommandFixture
{
public:
    void SetUp() override
    {
        ClipCommandFixture::SetUp();
        model().snapEnabled = true; // a quarter of a bar: 0.5 s at 120 BPM
        // Only the ids are kept, as text, so tracks added by a drop do not disturb them.
        voice = addTrack (1, "Voix").id;
        wide = addTrack (2, "Nappe").id;
        // This clip fills 0 to 2 s of the mono track, and the occupancy cases are measured against
        // it: 1.0 falls inside, 2.0 is its end, 2.2 snaps to 2.0 and 1.6 snaps to 1.5.
        addClip (voice, ramp ("occupant.wav"), 0.0, 2.0);
        build();

        // A sound file that has samples lasts exactly one second, since its sample count equals
        // its rate. Other lengths could change which drops fit.
        mono = writeAudio ("mono.wav", 1, 48000.0, 48000);
        stereo = writeAudio ("stereo.wav", 2, 48000.0, 48000);
        // The upper-case extension checks that extensions are matched without regard to case.
        aiff = writeAudio ("boucle.AIFF", 2, 44100.0, 44100, true);
        threeChannels = writeAudio ("trois.wav", 3, 48000.0, 48000);
        slowRate = writeAudio ("lent.wav", 1, 22050.0, 22050);
        telephone = writeAudio ("telephone.wav", 1, 4000.0, 4000);
        // 100 Hz lies under 173 Hz, the lowest rate a 44100 Hz project accepts; the 4000 Hz file
        // above lies inside the range.
        unusableRate = writeAudio ("grave.wav", 1, 100.0, 100);
        // With no samples the file exists under a good name but holds no sound, so it is refused
        // only when it is dropped.
        emptyWav = writeAudio ("vide.wav", 1, 48000.0, 0);
        text = home.folder.getChildFile ("notes.txt");
        text.replaceWithText ("pas un son");
        // Text under a .wav name: the extension and the existence check pass, but the content
        // cannot be read as audio.
        unreadable = home.folder.getChildFile ("casse.wav");
        unreadable.replaceWithText ("pas un son non plus");
        missing = home.folder.getChildFile ("absent.wav");
    }

    // A constant-level file (0.25) in WAV or AIFF.
    juce::File writeAudio (const juce::String& name, int channels, double fileRate, int samples, bool asAiff = false)
    {
        // juce opens an existing file for writing at its end, so each name must be written once
        // per folder; a second call with the same name would append.
        const auto file = home.folder.getChildFile (name);
        // At least one sample is allocated even for an empty file. The write further down goes by
        // samples, not by the buffer's size, so the file itself stays empty.
        juce::AudioBuffer<float> buffer (channels, juce::jmax (samples, 1));
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, buffer.getNumSamples());

        std::unique_ptr<juce::AudioFormat> format;
        if (asAiff)
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        // The writer takes over the released stream and finishes the header when it is destroyed,
        // which happens on return, so the file is complete before a test reads it. 24 bits is a
        // depth that both formats can write.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (file.createOutputStream().release(), fileRate, (unsigned int) channels, 24, {}, 0));
        // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value.
        // The null check after it keeps a failure from becoming a crash.
        EXPECT_NE (writer, nullptr) << name;
        if (writer != nullptr && samples > 0)
            writer->writeFromAudioSampleBuffer (buffer, 0, samples);
        return file;
    }

    // A point of the main component over a row (-1: the ruler, a large row: below the tracks) at a time.
    juce::Point<int> over (int row, double seconds)
    {
        const auto& v = view();
        // 50 pixels below its top puts the point inside the row. A row past the last track, such
        // as 4 when there are two, lands in the empty area.
        const int y = row < 0 ? arrangement::rulerHeight / 2 : v.rowTop (row) + 50;
        // The view's own offset is added because the drag callbacks take coordinates of the main
        // component, not of the arrangement.
        return { v.getX() + v.xOf (seconds), v.getY() + y };
    }

    juce::String hintText()
    {
        // Flattens five fields into one line, so that one comparison covers them. With the texts
        // empty and both flags false it gives "[] no  ", where one space follows the word and the
        // other stands in place of +track.
        auto& v = view();
        return "[" + v.fileDropTrackId + "] " + (v.fileDropAccepted ? "yes " : "no ") + v.fileDropMessage
               + (v.fileDropCreatesTrack ? " +track " : " ") + v.fileDropFormatLabel;
    }

    juce::String voice, wide;
    juce::File mono, stereo, aiff, threeChannels, slowRate, telephone, unusableRate, emptyWav, text, unreadable, missing;
};

TEST_F (FileDrops, TheWindowTakesDragsHoldingAtLeastOneExistingWavOrAiff)
{
    struct Case
    {
        const char* name;
        std::function<juce::StringArray (FileDrops&)> files;
        bool busy;
        bool interested;
    };
    // One existing file with a known extension is enough, whatever stands beside it, but a take in
    // progress refuses even a good file.
    const Case cases[] = {
        { "a text file alone", [] (FileDrops& f) { return paths ({ f.text }); }, false, false },
        { "a WAV", [] (FileDrops& f) { return paths ({ f.mono }); }, false, true },
        { "an upper-case AIFF beside a text file", [] (FileDrops& f) { return paths ({ f.text, f.aiff }); }, false, true },
        { "a WAV that does not exist", [] (FileDrops& f) { return paths ({ f.missing }); }, false, false },
        { "a WAV during a take", [] (FileDrops& f) { return paths ({ f.mono }); }, true, false },
        { "nothing", [] (FileDrops&) { return juce::StringArray(); }, false, false },
    };

    for (auto& c : cases)
    {
        MainComponentTestAccess::setTakeInProgress (m(), c.busy);
        EXPECT_EQ (m().isInterestedInFileDrag (c.files (*this)), c.interested) << c.name;

        // Entering sets the overlay from the same answer; a refused drag leaves no hint behind.
        view().setFileDropHint (voice, false, "ancien", true, "MONO");
        const auto p = over (0, 2.0);
        m().fileDragEnter (c.files (*this), p.x, p.y);
        EXPECT_EQ (view().fileDragActive, c.interested) << c.name;
        if (! c.interested)
        {
            // The hint planted above must be gone, with its id, message, label and +track mark.
            EXPECT_EQ (hintText(), "[] no  ") << c.name;
        }
    }
    MainComponentTestAccess::setTakeInProgress (m(), false);

    m().fileDragExit (paths ({ mono }));
    EXPECT_FALSE (view().fileDragActive);
    EXPECT_EQ (hintText(), "[] no  ");
}

TEST_F (FileDrops, TheHintSaysWhereTheClipWillLandAndWhetherATrackWillBeCreated)
{
    struct Case
    {
        const char* name;
        std::function<juce::StringArray (FileDrops&)> files;
        int row;
        double seconds;
        const char* hint; // "[track] accepted message (+track) label"; VOICE and WIDE stand for the ids
    };
    // The hint is worked out from the first file with a WAV or AIFF name: a text file before it is
    // passed over, but an unreadable WAV before a good one leaves no new hint. Times go through
    // the 0.5 s grid before the place is tested, so 2.2 becomes 2.0, where the clip ends and the
    // place is free, while 1.6 becomes 1.5 and is occupied.
    const Case cases[] = {
        { "empty area below the tracks", [] (FileDrops& f) { return paths ({ f.mono }); }, 4, 1.0,
          "[] yes Zone vide : une piste adaptée sera créée +track MONO" },
        { "over the ruler", [] (FileDrops& f) { return paths ({ f.stereo }); }, -1, 1.0,
          "[] yes Zone vide : une piste adaptée sera créée +track STÉRÉO" },
        { "stereo over a mono track", [] (FileDrops& f) { return paths ({ f.stereo }); }, 0, 3.0,
          "[VOICE] no Format incompatible : une piste appropriée sera créée +track STÉRÉO" },
        { "mono over the clip", [] (FileDrops& f) { return paths ({ f.mono }); }, 0, 1.0,
          "[VOICE] no Emplacement occupé : une nouvelle piste sera créée +track MONO" },
        { "mono in the gap where the clip ends", [] (FileDrops& f) { return paths ({ f.mono }); }, 0, 2.0,
          "[VOICE] yes Piste compatible : le clip sera placé ici MONO" },
        { "snapped back onto the clip's end", [] (FileDrops& f) { return paths ({ f.mono }); }, 0, 2.2,
          "[VOICE] yes Piste compatible : le clip sera placé ici MONO" },
        { "snapped back into the clip", [] (FileDrops& f) { return paths ({ f.mono }); }, 0, 1.6,
          "[VOICE] no Emplacement occupé : une nouvelle piste sera créée +track MONO" },
        { "AIFF over the stereo track, after a text file", [] (FileDrops& f) { return paths ({ f.text, f.aiff }); }, 1, 0.5,
          "[WIDE] yes Piste compatible : le clip sera placé ici STÉRÉO" },
        { "three channels: no hint", [] (FileDrops& f) { return paths ({ f.threeChannels }); }, 0, 3.0, "[] yes ancien " },
        { "unreadable first: no hint", [] (FileDrops& f) { return paths ({ f.unreadable, f.mono }); }, 0, 3.0, "[] yes ancien " },
        { "text only: not interested", [] (FileDrops& f) { return paths ({ f.text }); }, 0, 3.0, "[] yes ancien " },
    };

    for (auto& c : cases)
    {
        // A known hint is planted first. It reads "[] yes ancien ", so a move that sets nothing
        // can be told from one that clears the hint.
        view().setFileDropHint ({}, true, "ancien", false, {});
        const auto p = over (c.row, c.seconds);
        m().fileDragMove (c.files (*this), p.x, p.y);
        // The ids exist only once the tracks do, so the table holds two capitalised words and they
        // are replaced here.
        const auto expected = fr (c.hint).replace ("VOICE", voice).replace ("WIDE", wide);
        EXPECT_EQ (hintText(), expected) << c.name;
    }
}

//==============================================================================
struct DropCase
{
    const char* name;
    // A function, because the table is built before any fixture and its files exist.
    std::function<juce::StringArray (FileDrops&)> files;
    int row;
    double seconds;
    const char* tracks;                      // "name:clip starts" per track after the drop, "" when unchanged
    // The boxes are expected in this order; an empty list means that the drop stays silent.
    std::vector<std::pair<const char*, const char*>> boxes; // title, message (IGNORED stands for the count text)
};

class FileDropCases : public FileDrops, public ::testing::WithParamInterface<DropCase>
{
public:
    juce::String describeTracks()
    {
        juce::StringArray rows;
        for (auto& track : model().tracks)
        {
            juce::StringArray starts;
            // Three decimals, then the trailing zeros go, then the point: 0.500 becomes 0.5 and
            // 2.000 becomes 2. The zeros are trimmed in a call of their own, so the point stops
            // them and 0.000 ends as 0, not as nothing.
            for (auto& c : track.clips)
                starts.add (juce::String (c.startSeconds, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."));
            rows.add (track.name + (track.channels == 1 ? "(1)" : "(2)") + ":" + starts.joinIntoString (","));
        }
        return rows.joinIntoString (" ");
    }
};

TEST_P (FileDropCases, ImportOrRefuseAsAWhole)
{
    const auto& c = GetParam();
    // Taken before the move, so a change made while hovering would show as well.
    const auto before = documentText();
    const auto p = over (c.row, c.seconds);
    // A drag hovers before it drops, so a hint can be on screen when the drop arrives, and the
    // drop must clear it.
    m().fileDragMove (c.files (*this), p.x, p.y);
    m().filesDropped (c.files (*this), p.x, p.y);

    EXPECT_FALSE (view().fileDragActive);
    EXPECT_TRUE (view().fileDropMessage.isEmpty());

    const juce::String tracks (fr (c.tracks));
    if (tracks.isEmpty())
    {
        EXPECT_EQ (documentText(), before);
        EXPECT_EQ (undoDepth(), 0u);
    }
    else
    {
        EXPECT_EQ (describeTracks(), tracks);
        // Several files dropped together still make one entry.
        EXPECT_EQ (undoDepth(), 1u);
        m().undo();
        EXPECT_EQ (documentText(), before); // one undo takes the whole drop back
    }

    const auto shown = boxes();
    // Stops here on a different count, since the loop reads both lists by the same index.
    ASSERT_EQ (shown.size(), c.boxes.size());
    for (size_t i = 0; i < shown.size(); ++i)
    {
        EXPECT_EQ (shown[i].title, fr (c.boxes[i].first)) << i;
        EXPECT_EQ (shown[i].message, fr (c.boxes[i].second)) << i;
    }
}

// Expected once for each file that exists under a good name but is unreadable, empty or has three
// channels.
const std::pair<const char*, const char*> unsupported { "Format non pris en charge", "Utilisez un fichier WAV ou AIFF mono ou stéréo valide." };
// Comes last, after any box about a single file, when the drop brought in nothing.
const std::pair<const char*, const char*> nothingImported { "Import impossible", "Déposez un ou plusieurs fichiers WAV, AIF ou AIFF." };

// A new track takes the file's name without its extension. Of the three files dropped together,
// mono.wav takes 2 to 3 s on Voix, so lent.wav, also mono, finds the place occupied and gets a
// track of its own. Among the unusable files the missing one has no box of its own but is counted,
// hence two boxes and then a total of 3. The rate limits are 44100 / 256 = 172.27, rounded up to
// 173, and 44100 x 256 = 11289600.
INSTANTIATE_TEST_SUITE_P (
    Table, FileDropCases,
    ::testing::Values (
        DropCase { "onto_the_gap_of_a_fitting_track", [] (FileDrops& f) { return paths ({ f.mono }); }, 0, 2.2,
                   "Voix(1):0,2 Nappe(2):", {} },
        DropCase { "onto_an_occupied_place", [] (FileDrops& f) { return paths ({ f.mono }); }, 0, 1.0,
                   "Voix(1):0 mono(1):1 Nappe(2):",
                   { { "Piste appropriée créée",
                       "La piste visée est compatible mais déjà occupée à cet endroit. Une nouvelle piste du même format a été créée pour éviter tout chevauchement." } } },
        DropCase { "stereo_onto_a_mono_track", [] (FileDrops& f) { return paths ({ f.stereo }); }, 0, 3.0,
                   "Voix(1):0 stereo(2):3 Nappe(2):",
                   { { "Piste appropriée créée",
                       "Le média est stéréo et la piste visée est mono. Une piste stéréo a été créée ; aucune conversion n’a été effectuée." } } },
        DropCase { "onto_the_empty_area", [] (FileDrops& f) { return paths ({ f.aiff }); }, 4, 1.0,
                   "Voix(1):0 Nappe(2): boucle(2):1", {} },
        DropCase { "three_wavs_at_one_time", [] (FileDrops& f) { return paths ({ f.mono, f.stereo, f.slowRate }); }, 0, 2.2,
                   "Voix(1):0,2 Nappe(2): stereo(2):2 lent(1):2", {} },
        DropCase { "a_wav_and_a_text_file", [] (FileDrops& f) { return paths ({ f.text, f.stereo }); }, 1, 0.5,
                   "Voix(1):0 Nappe(2):0.5", { { "Fichiers ignorés", "1 fichier n’est pas un WAV, AIF ou AIFF reconnu." } } },
        DropCase { "a_wav_among_unusable_files",
                   [] (FileDrops& f) { return paths ({ f.unreadable, f.missing, f.mono, f.threeChannels }); }, 0, 3.0,
                   "Voix(1):0,3 Nappe(2):",
                   { unsupported, unsupported, { "Fichiers ignorés", "3 fichiers ne sont pas des WAV, AIF ou AIFF reconnus." } } },
        DropCase { "a_text_file", [] (FileDrops& f) { return paths ({ f.text }); }, 0, 3.0, "", { nothingImported } },
        DropCase { "nothing", [] (FileDrops&) { return juce::StringArray(); }, 0, 3.0, "", { nothingImported } },
        DropCase { "unreadable", [] (FileDrops& f) { return paths ({ f.unreadable }); }, 0, 3.0, "", { unsupported, nothingImported } },
        DropCase { "empty", [] (FileDrops& f) { return paths ({ f.emptyWav }); }, 0, 3.0, "", { unsupported, nothingImported } },
        DropCase { "three_channels", [] (FileDrops& f) { return paths ({ f.threeChannels }); }, 0, 3.0, "", { unsupported, nothingImported } },
        DropCase { "a_4_khz_recording", [] (FileDrops& f) { return paths ({ f.telephone }); }, 0, 2.2, "Voix(1):0,2 Nappe(2):", {} },
        DropCase { "a_rate_beyond_the_resampler", [] (FileDrops& f) { return paths ({ f.unusableRate }); }, 0, 3.0, "",
                   { { "Fréquence non prise en charge",
                       "La fréquence de « grave.wav » est de 100 Hz. Un projet à 44100 Hz accepte les fichiers de 173 Hz à 11289600 Hz." },
                     nothingImported } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (FileDrops, AFileAtAnotherRateIsPlacedWithItsOwnLengthAndPlaysResampled)
{
    const auto p = over (0, 3.0);
    m().filesDropped (paths ({ slowRate }), p.x, p.y);

    ASSERT_EQ (model().tracks[0].clips.size(), 2u);
    const auto& placed = model().tracks[0].clips[1];
    EXPECT_DOUBLE_EQ (placed.startSeconds, 3.0);
    // 22050 samples at 22050 Hz make 1 s: the length follows the file's rate, not the project's.
    EXPECT_DOUBLE_EQ (placed.durationSeconds, 1.0);
    EXPECT_DOUBLE_EQ (placed.sourceSampleRate, 22050.0);

    const auto audio = render (4.5);
    // Read halfway through the clip. Played without resampling in a 44100 Hz project, the 22050
    // samples would last 0.5 s and the sound would end just here.
    const auto level = std::abs (at (audio, 3.5));
    EXPECT_GT (level, 0.1f);
    EXPECT_NEAR (std::abs (at (audio, 3.2)), level, 0.01f);
    // The clip ends at 4.0. The stretch from 4.05 to 4.45 s leaves 50 ms for the sound to die away
    // and stays inside the 4.5 s rendered.
    EXPECT_LT (audio.getMagnitude (0, (int) (4.05 * rate), (int) (0.4 * rate)), 1.0e-3f);
}

TEST_F (FileDrops, ADropDuringATakeImportsNothing)
{
    const auto before = documentText();
    MainComponentTestAccess::setTakeInProgress (m(), true);
    // The overlay and a hint are set by hand, as if the drag had begun before the take; one that
    // enters during a take is refused.
    view().fileDragActive = true;
    view().setFileDropHint (voice, true, "Piste compatible : le clip sera placé ici", false, "MONO");
    const auto p = over (0, 3.0);
    m().filesDropped (paths ({ mono }), p.x, p.y);

    expectOneBox ("Import indisponible", fr ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de déposer des médias."),
                  "take");
    EXPECT_EQ (documentText(), before);
    EXPECT_FALSE (view().fileDragActive);
    // Id, message and label are emptied while the flag reads yes, unlike after a refused drag,
    // where it reads no.
    EXPECT_EQ (hintText(), "[] yes  ");
}

TEST (FileDropHint, AClipEndingWithinAMillisecondOfTheDropLeavesThePlaceFree)
{
    pedagogical::AudioTrack track;
    track.id = "t";
    track.channels = 1;
    pedagogical::AudioClip clip;
    clip.startSeconds = 1.0;
    clip.durationSeconds = 1.0;
    track.clips.push_back (clip);

    struct Case
    {
        double drop, length;
        bool free;
    };
    // The clip runs from 1 to 2 s. The drop at 1.9995 and the length of 1.0005 overlap it by 0.5
    // ms and are let through; 1.998 and 1.002 overlap it by 2 ms and are refused.
    for (auto c : { Case { 2.0, 1.0, true }, Case { 1.9995, 1.0, true }, Case { 1.998, 1.0, false }, Case { 0.0, 1.0005, true },
                    Case { 0.0, 1.002, false } })
        EXPECT_EQ (makeFileDropHint (&track, 1, c.length, c.drop).accepted, c.free) << c.drop << " " << c.length;
}
} // namespace
} // namespace zendrel::test

namespace zendrel::test
{
namespace
{
// The count is a number among translated words: the words must translate on their own.
TEST_F (FileDrops, TheIgnoredFilesSummaryReadsInEnglish)
{
    installInterfaceTranslations (InterfaceLanguage::English);
    const auto p = over (1, 0.5);
    // The stereo file fits the free stereo track, so the summary is the only box; the text file
    // and the missing one make the count of 2.
    m().filesDropped (paths ({ stereo, text, missing }), p.x, p.y);
    // French comes back before the check, so a failure there cannot leave later tests in English.
    setActiveInterfaceLanguage (InterfaceLanguage::French);
    expectOneBox ("Files ignored", "2 files are not recognised WAV, AIF or AIFF files.", "english");
}
} // namespace
} // namespace zendrel::test
