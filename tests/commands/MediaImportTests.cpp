// Importing audio files (a batch onto new tracks, undone in one step, with its summary of what was
// left out) and Standard MIDI files (new instrument tracks, the project's tempo only for a project
// with nothing in time yet, a summary, and nothing changed on a refusal). The files are made here.

#include "TrackCommandsSupport.h"

namespace zendrel::test
{
namespace
{
// Writes small media files into the test's folder, feeds them to the importers, and checks the
// model, the boxes shown, the undo depth and, for successful imports, often the rendered sound. In
// the batch test a case lists kinds of file, make() turns each into a path, and the case's other
// fields say which tracks and boxes must follow. The MIDI tests vary one small song through a
// shape of flags. Choosers opened from the menu import nothing until the test answers them, which
// lets a take begin in between. Tests of refusals and undo compare the model with a copy taken
// beforehand.
enum class Media
{
    monoWav48k,
    stereoAiff,
    monoWav44k, // needs converting to play at the project's rate
    monoWav4k,  // a telephone-band recording, still within the resampler's reach
    threeChannels,
    notAudio,
    vanished
};

// One batch and its expected outcome: the tracks that appear, one box per undecodable file, and at
// most one closing summary.
struct BatchCase
{
    const char* name;
    std::vector<Media> files;
    // File names without their extension, in the order of the readable files; rejected files leave
    // no empty track.
    std::vector<const char*> newTrackNames;
    int unsupportedBoxes;     // "Format non pris en charge", one per undecodable file
    const char* summary;      // empty: no "Fichiers ignorés" box
};

// The summary counts every file left out, the single boxes only those that exist but cannot be
// used: three channels plus a vanished file give one box and a summary of 2. In the last row
// nothing was imported, so two boxes appear and no summary.
const BatchCase batchCases[] {
    { "readable_files_at_48_44_1_and_4_khz", { Media::monoWav48k, Media::stereoAiff, Media::monoWav44k, Media::monoWav4k },
      { "mono", "stereo", "lent", "telephone" }, 0, "" },
    { "one_readable_and_one_corrupt", { Media::monoWav48k, Media::notAudio }, { "mono" }, 1,
      "1 fichier n’a pas pu être décodé en audio mono ou stéréo." },
    { "three_channels_and_a_vanished_file", { Media::threeChannels, Media::stereoAiff, Media::vanished }, { "stereo" }, 1,
      "2 fichiers n’ont pas pu être décodés en audio mono ou stéréo." },
    { "only_corrupt_files", { Media::notAudio, Media::threeChannels }, {}, 2, "" },
};

class AudioBatchImport : public TrackCommandsFixture, public ::testing::WithParamInterface<BatchCase>
{
protected:
    // Gives the path for a kind of file, writing the file first except for the vanished one.
    juce::File make (Media media)
    {
        switch (media)
        {
            case Media::monoWav48k: return wav ("mono.wav", 1, 48000.0);
            case Media::stereoAiff: return writeAiff (home.folder.getChildFile ("stereo.aiff"), 2, 48000.0, 1.0, 0.25f);
            case Media::monoWav44k: return wav ("lent.wav", 1, 44100.0);
            case Media::monoWav4k: return wav ("telephone.wav", 1, 4000.0);
            case Media::threeChannels: return wav ("trois.wav", 3, 48000.0);
            case Media::notAudio:
            {
                // Plain text under a .wav name: the extension passes the chooser's patterns and
                // only decoding can reject it.
                auto file = home.folder.getChildFile ("texte.wav");
                file.replaceWithText ("pas du son");
                return file;
            }
            // Only a path; nothing is ever written there.
            case Media::vanished: return home.folder.getChildFile ("disparu.wav");
        }
        // Reached only by a value outside the enumeration.
        return {};
    }
};

TEST_P (AudioBatchImport, PutsEachReadableFileOnANewTrackAndUndoesTheBatchInOneStep)
{
    const auto& c = GetParam();
    auto& m = makeLiveMain();
    // Builds the edit of the still empty project so that the silent reference below can be
    // rendered.
    m.syncEngineFromProject (false);
    juce::Array<juce::File> files;
    for (auto media : c.files)
        files.add (make (media));
    const auto silence = renderEdit (1.0);

    // Item 1 opens the audio chooser; item 2, used further down, opens the MIDI one.
    m.menuItemSelected (1, 0);
    const auto choosers = shownOfKind (RecordingDialogs::Kind::fileChooser);
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].title, "Importer un fichier audio");
    EXPECT_EQ (choosers[0].chooser.patterns, "*.wav;*.aif;*.aiff");
    EXPECT_EQ (choosers[0].chooser.initialFileOrFolder, juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    // The import runs on this answer, not when the menu item is selected.
    ASSERT_TRUE (dialogs.chooseFilesAnswer (files));

    // Stops the test on a mismatch, since the loop below indexes the tracks by the expected count.
    ASSERT_EQ (model().tracks.size(), c.newTrackNames.size());
    for (size_t i = 0; i < c.newTrackNames.size(); ++i)
    {
        const auto& track = model().tracks[i];
        EXPECT_EQ (track.name, c.newTrackNames[i]);
        ASSERT_EQ (track.clips.size(), 1u);
        // Each file has its own track and starts at zero, so a batch sounds together rather than
        // one file after another.
        EXPECT_EQ (track.clips[0].startSeconds, 0.0);
        EXPECT_NEAR (track.clips[0].durationSeconds, 1.0, 1.0e-9);
        EXPECT_TRUE (m.isAudioInputAvailable (track)) << "a default input of the track's width";
    }

    const auto shown = boxes();
    // For example one readable and one corrupt file: one unsupported box plus the summary, two in
    // all.
    ASSERT_EQ (shown.size(), (size_t) c.unsupportedBoxes + (juce::String (c.summary).isEmpty() ? 0 : 1));
    // The boxes for single files come first and the summary last, which is why the latter is read
    // from the back.
    for (int i = 0; i < c.unsupportedBoxes; ++i)
        EXPECT_EQ (shown[(size_t) i].title, "Format non pris en charge");
    if (juce::String (c.summary).isNotEmpty())
    {
        EXPECT_EQ (shown.back().title, utf8Text ("Fichiers ignorés"));
        EXPECT_EQ (shown.back().message, utf8Text (c.summary));
    }

    // A batch that added nothing must not leave an empty undo step, and there is no sound to
    // check.
    if (c.newTrackNames.empty())
    {
        EXPECT_EQ (undoDepth(), 0u);
        return;
    }

    // Every clip sounds over its whole second, whatever the file's rate.
    const auto imported = renderEdit (1.2);
    for (double t : { 0.05, 0.5, 0.95 })
        EXPECT_GT (std::abs (imported.getSample (0, (int) (t * renderRate))), 0.1f) << t << " s";
    // The clips end at 1.0 s and the render at 1.2 s, so this sample lies past every clip.
    EXPECT_LT (std::abs (imported.getSample (0, (int) (1.1 * renderRate))), 1.0e-6f);

    // Four imported files still make a single entry.
    EXPECT_EQ (undoDepth(), 1u);
    m.undo();
    EXPECT_TRUE (model().tracks.empty());
    // An exact match with the first render shows that undo also took the clips out of the engine,
    // not just out of the model.
    EXPECT_EQ (largestDifference (renderEdit (1.0), silence), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Table, AudioBatchImport, ::testing::ValuesIn (batchCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// What a MIDI file holds beside its notes.
struct MidiFileShape
{
    bool secondTempo = false;       // 140 BPM from bar 2
    bool threeFour = false;         // a 3/4 signature at tick 0
    bool everyTrackRepeats = false; // each note track also writes 100 BPM and 4/4 at tick 0, as many
                                    // files do: still one tempo and one metre
};

class MediaImport : public TrackCommandsFixture
{
protected:
    // Two named tracks with notes at 100 BPM: "Basse" with two notes, "Nappe" with one.
    juce::File midiFile (const juce::String& name, MidiFileShape shape = {})
    {
        juce::MidiFile file;
        // At 480 ticks per quarter a 4/4 bar is 1920 ticks, so the second tempo at tick 1920 falls
        // on bar 2.
        file.setTicksPerQuarterNote (480);
        juce::MidiMessageSequence conductor;
        conductor.addEvent (miditest::tempoAt (100.0, 0.0));
        if (shape.secondTempo)
            conductor.addEvent (miditest::tempoAt (140.0, 1920.0));
        if (shape.threeFour)
            conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0.0);
        // This track carries no notes and gets no instrument track: the file has three tracks, the
        // import creates two.
        file.addTrack (conductor);

        auto bass = miditest::namedTrack ("Basse");
        // Channel, note, velocity, then start and end in ticks: a quarter note on the first beat,
        // the next one on the third.
        miditest::addNote (bass, 1, 36, 100, 0.0, 480.0);
        miditest::addNote (bass, 1, 38, 100, 960.0, 1440.0);
        auto pad = miditest::namedTrack ("Nappe");
        miditest::addNote (pad, 2, 60, 90, 0.0, 1920.0);
        // Pointers, so the extra events go into the tracks themselves and not into copies.
        for (auto* track : { &bass, &pad })
        {
            if (shape.everyTrackRepeats)
            {
                track->addEvent (miditest::tempoAt (100.0, 0.0));
                track->addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
            }
            file.addTrack (*track);
        }
        return miditest::writeMidiFile (home.folder.getChildFile (name), file);
    }
};

TEST_F (MediaImport, AudioChosenDuringATakeIsRefusedWhenTheChooserCloses)
{
    auto& m = makeLiveMain();
    // The chooser opens while no take runs and the take starts afterwards, so the guard has to be
    // checked again when the files arrive.
    m.importAudioFile();
    setBusy (true);
    ASSERT_TRUE (dialogs.chooseFilesAnswer ({ wav ("mono.wav", 1) }));

    expectTakeGuardBox ("importer des médias");
    // The file itself is readable, so only the take can have kept it out.
    EXPECT_TRUE (model().tracks.empty());
    EXPECT_EQ (undoDepth(), 0u);
}

// Every rate the resampler takes to the project's rate is imported, and its clip reads back from
// the saved project; a rate beyond it is named with the rates the project takes, in either language.
TEST_F (MediaImport, ARateBeyondTheResamplersReachIsRefusedWithTheRatesTheProjectTakes)
{
    auto& m = makeLiveMain();
    // A rate far below the project's is accepted, and the clip keeps the file's own rate rather
    // than the project's.
    m.importAudioFromChooser ({ wav ("telephone.wav", 1, 4000.0) });
    ASSERT_EQ (model().tracks.size(), 1u);
    EXPECT_EQ (model().tracks[0].clips[0].sourceSampleRate, 4000.0);
    const auto saved = home.folder.getChildFile ("Telephone.zendrel");
    juce::String error;
    ASSERT_TRUE (model().saveToFile (saved, error, false)) << error;
    pedagogical::ProjectModel reread;
    ASSERT_TRUE (reread.loadFromFile (saved, error)) << error;
    EXPECT_EQ (reread.tracks[0].clips[0].sourceSampleRate, 4000.0);
    // Copies taken after the successful import: the refusals below are measured against one
    // existing track and its undo entry, not against zero.
    const auto before = model();
    const auto undoBefore = undoDepth();

    struct Case { InterfaceLanguage language; const char* file; double rate; const char *title, *message; };
    // The bounds in the texts are 44100 Hz times 256, or 11289600, and divided by 256, about
    // 172.3, rounded up to 173. So 100 Hz lies below and 12 MHz above.
    const Case cases[] = {
        { InterfaceLanguage::French, "grave.wav", 100.0, "Fréquence non prise en charge",
          "La fréquence de « grave.wav » est de 100 Hz. Un projet à 44100 Hz accepte les fichiers de 173 Hz à 11289600 Hz." },
        { InterfaceLanguage::French, "suraigu.wav", 12.0e6, "Fréquence non prise en charge",
          "La fréquence de « suraigu.wav » est de 12000000 Hz. Un projet à 44100 Hz accepte les fichiers de 173 Hz à 11289600 Hz." },
        { InterfaceLanguage::English, "grave.wav", 100.0, "Unsupported sample rate",
          "The sample rate of “grave.wav” is 100 Hz. A project at 44100 Hz accepts files from 173 Hz to 11289600 Hz." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        // Must precede the import, because the box is worded in the language active when it is
        // shown.
        setActiveInterfaceLanguage (c.language);
        // Drops the previous case's box, so that the single box expected is this case's.
        dialogs.shown.clear();
        m.importAudioFromChooser ({ wav (c.file, 1, c.rate, 0.01) });
        expectOnlyBox (c.title, c.message);
        EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), before));
        EXPECT_EQ (undoDepth(), undoBefore);
    }
}

TEST_F (MediaImport, AMidiFileBecomesInstrumentTracksWithTheirClipsSelectedAndTheEditorsClosed)
{
    auto& m = makeLiveMain();
    // Also adds an undo entry of its own, counted at the end of the test.
    m.addAuxTrack(); // auxiliaries hold nothing in time: the file's tempo is still taken
    const auto before = model();
    const auto silence = renderEdit (1.0);
    // These handles read null once their window is gone, which is how the test sees that the
    // import closed both.
    auto instrumentWindow = openStandInWindow (MainComponentTestAccess::editorWindows (m));
    auto grooveboxWindow = openStandInWindow (MainComponentTestAccess::grooveboxWindows (m));

    m.menuItemSelected (2, 0);
    const auto choosers = shownOfKind (RecordingDialogs::Kind::fileChooser);
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].title, "Importer un fichier MIDI");
    EXPECT_EQ (choosers[0].chooser.patterns, "*.mid;*.midi");
    ASSERT_TRUE (dialogs.chooseFileAnswer (midiFile ("morceau.mid")));

    ASSERT_EQ (model().instrumentTracks.size(), 2u);
    EXPECT_EQ (model().instrumentTracks[0].name, "Basse");
    EXPECT_EQ (model().instrumentTracks[1].name, "Nappe");
    // A project starts at 120 BPM, as the tempo table below shows, so 100 can only come from the
    // file.
    EXPECT_DOUBLE_EQ (model().tempo, 100.0);
    EXPECT_EQ (instrumentWindow.getComponent(), nullptr);
    EXPECT_EQ (grooveboxWindow.getComponent(), nullptr);

    const auto& firstTrack = model().instrumentTracks[0];
    auto& arrangement = *m.getArrangementView();
    // The import selects the first new track and its clip in the arrangement, and that track alone
    // in the mixer.
    EXPECT_EQ (arrangement.selectedTrackId, firstTrack.id);
    EXPECT_EQ (arrangement.selectedClipId, firstTrack.clips[0].id);
    EXPECT_EQ (m.getMixerView()->selectedTrackIds, juce::StringArray (firstTrack.id));

    // Two bass notes and one pad note make the three; the tempo line uses no-break spaces and a
    // decimal comma.
    expectOnlyBox ("Import MIDI terminé", "Pistes créées : 2\nNotes importées : 3\nTempo\u00a0du\u00a0projet\u00a0adopté\u00a0:\u00a0100,00\u00a0BPM");
    EXPECT_GT (peak (renderEdit (1.0)), 0.01f) << "the notes play on the new synthesisers";

    // One entry for the auxiliary track and one for the whole import, so a single undo restores
    // the copy taken between the two, tempo included.
    EXPECT_EQ (undoDepth(), 2u);
    m.undo();
    EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), before));
    EXPECT_EQ (largestDifference (renderEdit (1.0), silence), 0.0f);
}

// What the project holds before the import, what the file holds, and the tempo and summary that
// must result.
struct TempoCase
{
    const char* name;
    // Either kind of track is enough to keep the project's own tempo.
    bool audioTrack, instrumentTrack;
    MidiFileShape shape;
    // 100 is the file's first tempo, 120 the project's own.
    double tempoAfter;
    const char* summary;
};

// Derives from the MIDI fixture to reuse its file builder with each case's shape.
class MidiImportTempo : public MediaImport, public ::testing::WithParamInterface<TempoCase>
{
};

TEST_P (MidiImportTempo, OnlyAProjectWithoutTracksTakesTheFilesTempo)
{
    const auto& c = GetParam();
    auto& m = makeLiveMain();
    if (c.audioTrack)
        model().addAudioTrack (1, "Voix");
    if (c.instrumentTrack)
        model().addInstrumentTrack ("Piano");
    m.syncEngineFromProject (false);

    // Goes in behind the chooser; the menu path is covered by the test above.
    m.importMidiFromChooser (midiFile ("tempo.mid", c.shape));

    EXPECT_DOUBLE_EQ (model().tempo, c.tempoAfter);
    expectOnlyBox ("Import MIDI terminé", c.summary);
}

// The adoption line appears only where the tempo becomes 100, and the tempo and metre notices come
// independently of it. Repeating 100 BPM in all three tracks and 4/4 in the two note tracks raises
// no notice; a 140 BPM event at bar 2 raises the tempo notice alone, and a 3/4 signature beside
// the 4/4 ones the metre notice alone.
INSTANTIATE_TEST_SUITE_P (
    Table, MidiImportTempo,
    ::testing::Values (
        TempoCase { "empty_project_adopts", false, false, {}, 100.0,
                    "Pistes créées : 2\nNotes importées : 3\nTempo\u00a0du\u00a0projet\u00a0adopté\u00a0:\u00a0100,00\u00a0BPM" },
        TempoCase { "an_audio_track_keeps_the_tempo", true, false, {}, 120.0, "Pistes créées : 2\nNotes importées : 3" },
        TempoCase { "an_instrument_track_keeps_the_tempo", false, true, { .secondTempo = true, .threeFour = true }, 120.0,
                    "Pistes créées : 2\nNotes importées : 3\n\nLe fichier contient plusieurs tempos. Zendrel conserve le premier tempo "
                    "et les positions musicales des notes.\n\nLe fichier utilise une autre métrique ou plusieurs changements de "
                    "métrique. Zendrel conserve sa métrique 4/4." },
        TempoCase { "one_tempo_and_4_4_repeated_in_every_track", false, false, { .everyTrackRepeats = true }, 100.0,
                    "Pistes créées : 2\nNotes importées : 3\nTempo\u00a0du\u00a0projet\u00a0adopté\u00a0:\u00a0100,00\u00a0BPM" },
        TempoCase { "a_second_tempo_alone", false, false, { .secondTempo = true, .everyTrackRepeats = true }, 100.0,
                    "Pistes créées : 2\nNotes importées : 3\nTempo\u00a0du\u00a0projet\u00a0adopté\u00a0:\u00a0100,00\u00a0BPM\n\nLe fichier contient plusieurs "
                    "tempos. Zendrel conserve le premier tempo et les positions musicales des notes." },
        TempoCase { "a_3_4_signature_among_4_4_ones", false, false, { .threeFour = true, .everyTrackRepeats = true }, 100.0,
                    "Pistes créées : 2\nNotes importées : 3\nTempo\u00a0du\u00a0projet\u00a0adopté\u00a0:\u00a0100,00\u00a0BPM\n\nLe fichier utilise une autre "
                    "métrique ou plusieurs changements de métrique. Zendrel conserve sa métrique 4/4." }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MediaImport, ARefusedMidiFileLeavesTheProjectTheUndoStackAndTheEditorsAlone)
{
    auto& m = makeLiveMain();
    // Put straight into the model, so the undo stack is still empty when the import is refused.
    model().addInstrumentTrack ("Piano");
    m.syncEngineFromProject (false);
    const auto before = model();
    auto window = openStandInWindow (MainComponentTestAccess::editorWindows (m));
    auto notMidi = home.folder.getChildFile ("faux.mid");
    // The extension fits but the content does not, so the refusal comes from reading the file.
    notMidi.replaceWithText ("pas du MIDI");

    m.importMidiFromChooser (notMidi);

    expectOnlyBox ("Import MIDI impossible", "Le fichier n’est pas un fichier MIDI standard lisible.");
    EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), before));
    EXPECT_EQ (undoDepth(), 0u);
    // The editors close only for an import that succeeds; a refusal must not cost the user an open
    // window.
    EXPECT_NE (window.getComponent(), nullptr);
    // The window outlives the refusal, so the test deletes it itself.
    delete window.getComponent();
}

TEST_F (MediaImport, AMidiFileChosenDuringATakeIsRefusedAndACancelDoesNothing)
{
    auto& m = makeLiveMain();
    const auto file = midiFile ("prise.mid");

    // An empty File is what a JUCE chooser returns when cancelled; it must end quietly, without
    // the box for an unreadable file.
    m.importMidiFromChooser (juce::File());
    EXPECT_TRUE (boxes().empty());

    // Set only after the cancel was checked, so the box below belongs to the second call.
    setBusy (true);
    m.importMidiFromChooser (file);
    // The guard names the refused action, and the wording differs from that of the audio import.
    expectTakeGuardBox ("charger un fichier MIDI");
    EXPECT_TRUE (model().instrumentTracks.empty());
}
} // namespace
} // namespace zendrel::test
