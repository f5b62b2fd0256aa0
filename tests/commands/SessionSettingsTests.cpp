// Session settings applied to the project: what counts as a change, the tempo tried first, the
// undo entry of each accepted change, and a new sample rate converting the media into copies.

#include "app/LiveShellSupport.h"
#include "app/SessionDialogs.h"
#include "platform/Folders.h"
#include "support/TemporaryFolders.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrel::test
{
namespace
{
// Drives a live main component through its session settings, by the form's own controls or by
// calling applySessionSettingsFromDialog and requestProjectSampleRate, then compares the project,
// the undo depth and the recorded boxes. Many tests take a JSON snapshot of the model before
// acting, so that a refused change is proved by equal text rather than field by field. A question
// about converting media stays pending until dialogs.answerQuestion is called, unless
// dialogs.questionAnswer was set beforehand. Where the copies belong in the project's media
// folder, the order is import, save, then read the source paths, because saving gathers the media.
juce::String documentText (const pedagogical::ProjectModel& model)
{
    // Fifteen decimal places keep a tiny drift of a tempo or clip position visible; with fewer,
    // two different models could give the same text.
    return juce::JSON::toString (model.toJson(), false, 15);
}

// Loads the whole file so that a source can be compared byte for byte before and after a
// conversion. A file that cannot be read gives an empty block.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// What a converted file is judged by: the rate and length its reader reports, and one sample from
// the middle that tells a real signal from silence.
struct MediaInfo
{
    double rate = 0.0;
    juce::int64 length = 0;
    float middleSample = 0.0f;
};

// Opens the file with JUCE's basic formats. No reader means a missing or undecodable file and
// gives nullopt, which keeps that case apart from a silent file.
std::optional<MediaInfo> readMedia (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return std::nullopt;
    juce::AudioBuffer<float> sample (1, 1);
    // Reads a single sample of the left channel at half the length: for 33600 samples that is
    // index 16800, far from the ends where resampling can disturb the level.
    reader->read (&sample, 0, 1, reader->lengthInSamples / 2, true, false);
    return MediaInfo { reader->sampleRate, reader->lengthInSamples, sample.getSample (0, 0) };
}

// Finds a dialog by its exact title among the desktop's components, from the last index down, and
// returns null when there is none. The modal test leaves out a window that was closed but still
// exists, which matters to a test that reopens the form at once. Passing false accepts a dialog
// that is modal without being the foremost one.
juce::DialogWindow* findOpenDialog (const juce::String& title)
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (dialog->getName() == title && dialog->isCurrentlyModal (false))
                return dialog;
    return nullptr;
}

// The helpers work on the main component and its model, so a test calls makeLiveMain() before
// using them.
class SessionSettings : public LiveShellFixture
{
protected:
    size_t undoDepth() { return MainComponentTestAccess::undoDepth (*main); }
    // Questions are read apart from plain message boxes: a refusal appears in boxes(), a request
    // to convert appears here.
    std::vector<RecordingDialogs::Shown> questions() const { return dialogs.shownOfKind (RecordingDialogs::Kind::question); }

    // A clip placed on its own new track at `start` seconds, as an import does.
    juce::String importAt (const juce::File& file, double start)
    {
        // The import is expected to append its track, so the new clip is the last clip of the last
        // track. Its id is returned rather than a reference, as an id stays usable when later
        // edits move the clip in memory.
        EXPECT_TRUE (main->importAudioFileToTrack (file, start, false, {}));
        return model().tracks.back().clips.back().id;
    }

    // Searches the audio tracks and returns null for an unknown id. The pointer goes into the
    // model's own lists, so look the clip up again after each change instead of keeping it.
    const pedagogical::AudioClip* findClip (const juce::String& id)
    {
        for (auto& track : model().tracks)
            for (auto& clip : track.clips)
                if (clip.id == id)
                    return &clip;
        return nullptr;
    }

    // Two clips of "Voix" one beat apart at 120 BPM, each 0.45 s long: a tempo above 133 BPM
    // would make the first reach into the second.
    void addCloseClips()
    {
        auto& track = model().addAudioTrack (1, "Voix");
        // Only the id is kept; the track is looked up again for each append, so no reference has
        // to survive a change to the model.
        const auto trackId = track.id;
        const auto file = wav ("voix.wav", 1, 48000.0, 0.45);
        for (auto [name, beat] : { std::pair { "Couplet", 0.0 }, std::pair { "Refrain", 1.0 } })
        {
            auto& clip = model().appendAudioClip (*model().findAudioTrack (trackId), file, 0.45);
            clip.name = name;
            clip.startBeats = beat;
            // Beats and seconds are both stored and must agree: beat 1.0 at 120 BPM is 0.5 s,
            // which leaves 0.05 s after the first clip's end at 0.45 s.
            clip.startSeconds = beat * 60.0 / model().tempo;
        }
        // The model was written directly, not through an undoable edit, so the engine has to be
        // brought up to date by hand and the undo depth stays at zero.
        main->syncEngineFromProject (true);
    }

    juce::File projectFolder() const { return home.folder.getChildFile ("Projet"); }

    // Saved: its media gathered, its conversions written into its own media folder.
    void saveProject()
    {
        main->saveProjectToFile (projectFolder().getChildFile ("Projet.zendrel"));
        // ASSERT_EQ returns from this helper only; the calling test carries on after a failure
        // here.
        ASSERT_EQ (main->getProjectFile(), projectFolder().getChildFile ("Projet.zendrel"));
    }

    // Counts by file name in the whole project folder: 48000.0 looks for "*-48000.wav". A source
    // named that way would be counted too, so the tests that use this give their media names
    // without a rate.
    int convertedCopies (double rate) const
    {
        return projectFolder().findChildFiles (juce::File::findFiles, true, "*-" + juce::String ((int) rate) + ".wav").size();
    }
};

//==============================================================================
// What the form's "Appliquer" does with each kind of change, on a project without audio media.

struct ApplyCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores, and
    // must be unique in the table.
    const char* name;
    double rate;
    // Added to the 120 BPM of a new project; zero asks for the tempo it already has.
    double tempoDelta;
    int bitDepth;
    size_t undoEntries;
    double expectedRate;
    double expectedTempo;
    int expectedBitDepth;
};

// Joins the live shell fixture to a table row. WithParamInterface is needed because the fixture is
// already a test class of its own.
class ApplyWithoutMedia : public SessionSettings, public ::testing::WithParamInterface<ApplyCase>
{
};

TEST_P (ApplyWithoutMedia, ChangesAreOneUndoEntryAndNeedNoQuestion)
{
    const auto& c = GetParam();
    auto& m = makeLiveMain();
    // MIDI clips and a synthesiser are no media to convert.
    auto& keys = model().addInstrumentTrack ("Clavier");
    model().addMidiClip (keys, 0.0, 4.0, "Motif");
    m.syncEngineFromProject (true);
    // Taken once the MIDI track and clip are in place, so that a difference can only come from
    // applying the settings.
    const auto before = documentText (model());

    // True means the settings were not refused; it is expected for the rows that change nothing as
    // well.
    EXPECT_TRUE (m.applySessionSettingsFromDialog (c.rate, 120.0 + c.tempoDelta, c.bitDepth));

    EXPECT_EQ (undoDepth(), c.undoEntries);
    EXPECT_TRUE (questions().empty());
    EXPECT_TRUE (boxes().empty());
    // These comparisons are exact: a request for 44100.6 Hz has to leave 44100.0, not a value
    // close to it.
    EXPECT_EQ (model().sampleRate, c.expectedRate);
    EXPECT_EQ (model().tempo, c.expectedTempo);
    EXPECT_EQ (model().recordingBitDepth, c.expectedBitDepth);
    // Without an undo entry the whole document must be the same text, so a tempo of 120.0005 may
    // not slip into the model unrecorded.
    if (c.undoEntries == 0)
        EXPECT_EQ (documentText (model()), before);
    else
        EXPECT_TRUE (m.hasUnsavedChanges());
}

// The rows sit on both sides of each threshold. A tempo 0.0005 away is dropped, one 0.001 away is
// kept as given. 44100.6 Hz is 0.6 Hz from the project's rate and counts as the same, so in that
// row only the 32 bits make the undo entry. The last row changes three settings and still makes
// one entry.
INSTANTIATE_TEST_SUITE_P (
    Table, ApplyWithoutMedia,
    ::testing::Values (ApplyCase { "Unchanged", 44100.0, 0.0, 24, 0, 44100.0, 120.0, 24 },
                       ApplyCase { "HalfAThousandthOfABeatIsNoChange", 44100.0, 0.0005, 24, 0, 44100.0, 120.0, 24 },
                       ApplyCase { "AThousandthOfABeatIsAChange", 44100.0, 0.001, 24, 1, 44100.0, 120.001, 24 },
                       ApplyCase { "BitDepthOnly", 44100.0, 0.0, 16, 1, 44100.0, 120.0, 16 },
                       ApplyCase { "RateWithOnlyMidiClips", 48000.0, 0.0, 24, 1, 48000.0, 120.0, 24 },
                       ApplyCase { "RateWithinOneHertzKeepsTheExactRate", 44100.6, 0.0, 32, 1, 44100.0, 120.0, 32 },
                       ApplyCase { "AllThree", 96000.0, 20.0, 32, 1, 96000.0, 140.0, 32 }),
    [] (const ::testing::TestParamInfo<ApplyCase>& info) { return std::string (info.param.name); });

TEST_F (SessionSettings, ApplyIsRefusedDuringATakeAndChangesNothing)
{
    auto& m = makeLiveMain();
    // A take lasts until its clip has been made, so a finalisation countdown that is still running
    // must be enough to refuse.
    MainComponentTestAccess::setTakeFinalisationCountdown (m, 2);

    // All three values differ from the project's, so a change applied in part would show in the
    // checks below.
    EXPECT_FALSE (m.applySessionSettingsFromDialog (48000.0, 100.0, 16));

    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Action indisponible pendant la prise");
    EXPECT_EQ (boxes()[0].message, utf8Text ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de modifier la session."));
    EXPECT_EQ (model().sampleRate, 44100.0);
    EXPECT_EQ (model().tempo, 120.0);
    EXPECT_EQ (model().recordingBitDepth, 24);
    EXPECT_EQ (undoDepth(), 0u);
}

TEST_F (SessionSettings, TempoThatWouldOverlapClipsIsRefusedBeforeAnythingElseAndTheFormStaysOpen)
{
    auto& m = makeLiveMain();
    addCloseClips();
    // The snapshot includes the two clips, so their positions are covered as well as the settings.
    const auto before = documentText (model());

    m.showSessionSettings();
    auto* dialog = findOpenDialog (utf8Text ("Réglages de session"));
    ASSERT_NE (dialog, nullptr);
    auto* form = dynamic_cast<SessionSettingsComponent*> (dialog->getContentComponent());
    ASSERT_NE (form, nullptr);
    // A new rate as well: with media it would ask about converting, but the tempo comes first.
    form->sampleRateBox.setSelectedId (2);
    // At 150 BPM a beat lasts 0.4 s, so the second clip would start 0.05 s before the first one's
    // end at 0.45 s.
    form->tempoSlider.setValue (150.0);
    // Calling the handler directly runs it at once, without a mouse event or a turn of the message
    // loop.
    form->applyButton.onClick();

    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Tempo incompatible");
    EXPECT_EQ (boxes()[0].message, utf8Text ("À ce tempo, les clips « Couplet » et « Refrain » se chevaucheraient. "
                                             "Écartez-les avant de changer le tempo."));
    // The rate was changed and the project has audio, so the absence of a question shows that the
    // tempo was tried first.
    EXPECT_TRUE (questions().empty());
    EXPECT_EQ (documentText (model()), before);
    EXPECT_EQ (undoDepth(), 0u);
    EXPECT_TRUE (dialog->isCurrentlyModal (false)) << "the user corrects the tempo in the open form";

    // A tempo that keeps the clips apart goes through and closes the form.
    form->sampleRateBox.setSelectedId (1);
    // At 130 BPM a beat lasts about 0.462 s, just longer than the 0.45 s clip. The rate is back on
    // its first entry, since a new one would ask about converting instead of closing with a tempo
    // change alone.
    form->tempoSlider.setValue (130.0);
    form->applyButton.onClick();
    EXPECT_EQ (model().tempo, 130.0);
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_FALSE (dialog->isCurrentlyModal (false));
}

// A project at 97.6 BPM shows 98 in the form; applying another setting must not round the tempo
// and move every clip.
TEST_F (SessionSettings, ApplyingAnotherSettingKeepsAFractionalTempoAndEveryClipInPlace)
{
    auto& m = makeLiveMain();
    // Set before the import, so the clip is placed at this tempo. 1.3 s is then about 2.115 beats;
    // rounding the tempo to 98 would pull that beat back to about 1.295 s.
    model().tempo = 97.6;
    const auto clipId = importAt (wav ("a.wav", 1, 48000.0, 0.5), 1.3);
    const auto startSeconds = findClip (clipId)->startSeconds;
    const auto startBeats = findClip (clipId)->startBeats;

    m.showSessionSettings();
    auto* dialog = findOpenDialog (utf8Text ("Réglages de session"));
    ASSERT_NE (dialog, nullptr);
    auto* form = dynamic_cast<SessionSettingsComponent*> (dialog->getContentComponent());
    ASSERT_NE (form, nullptr);
    // Only the displayed text is rounded here; the checks after each apply show that the model's
    // 97.6 is not replaced by it.
    EXPECT_EQ (form->tempoSlider.getTextFromValue (form->tempoSlider.getValue()), "98 BPM");

    // Escape leaves without applying anything.
    form->bitDepthBox.setSelectedId (32);
    // Called through the Component base, where keyPressed is public; the virtual call still
    // reaches the dialog's own handling.
    EXPECT_TRUE (static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog->isCurrentlyModal (false));
    EXPECT_EQ (model().recordingBitDepth, 24);

    m.showSessionSettings();
    dialog = findOpenDialog (utf8Text ("Réglages de session"));
    ASSERT_NE (dialog, nullptr);
    form = dynamic_cast<SessionSettingsComponent*> (dialog->getContentComponent());

    // Nothing changed: the form closes and nothing is recorded.
    form->applyButton.onClick();
    EXPECT_FALSE (dialog->isCurrentlyModal (false));
    // This also shows that the 32 bits chosen before Escape did not carry over into the reopened
    // form.
    EXPECT_EQ (undoDepth(), 0u);
    EXPECT_EQ (model().tempo, 97.6);

    m.showSessionSettings();
    dialog = findOpenDialog (utf8Text ("Réglages de session"));
    ASSERT_NE (dialog, nullptr);
    form = dynamic_cast<SessionSettingsComponent*> (dialog->getContentComponent());
    form->bitDepthBox.setSelectedId (16);
    form->applyButton.onClick();

    EXPECT_FALSE (dialog->isCurrentlyModal (false));
    EXPECT_EQ (model().recordingBitDepth, 16);
    EXPECT_EQ (model().tempo, 97.6);
    // Exact equality on purpose: positions that were recomputed and came out nearly the same would
    // fail.
    EXPECT_EQ (findClip (clipId)->startSeconds, startSeconds);
    EXPECT_EQ (findClip (clipId)->startBeats, startBeats);
    EXPECT_EQ (undoDepth(), 1u);
    EXPECT_TRUE (boxes().empty());
}

TEST_F (SessionSettings, TempoMovesTheClipsRebuildsFromAThousandthOfABeatAndShowsInTheToolbar)
{
    auto& m = makeLiveMain();
    // 2.0 s at 120 BPM is beat 4, the beat the check below converts to the new tempo.
    const auto clipId = importAt (wav ("a.wav", 1), 2.0);

    // The rate is the project's own, so there is nothing to convert and the tempo goes through
    // without a question.
    m.requestProjectSampleRate (44100.0, 97.5, 24);
    EXPECT_EQ (model().tempo, 97.5);
    // Four beats at 97.5 BPM end at about 2.462 s, so the clip moves in time from 2.0 s while its
    // beat stays.
    EXPECT_DOUBLE_EQ (findClip (clipId)->startSeconds, 4.0 * 60.0 / 97.5) << "the clip stays on its beat";
    EXPECT_EQ (m.getEdit()->getTempoSequence().getBpm(), 97.5);
    EXPECT_EQ (MainComponentTestAccess::tempoLabel (m).getText(), utf8Text ("97,5 BPM  ·  4/4"));

    // Under a thousandth of a beat the model follows, the running edit is left alone.
    m.requestProjectSampleRate (44100.0, 97.5004, 24);
    // The step is only 0.0004, yet this request writes it and records it as the second undo entry,
    // whereas applySessionSettingsFromDialog treats a difference of 0.0005 as no change.
    EXPECT_EQ (model().tempo, 97.5004);
    EXPECT_EQ (m.getEdit()->getTempoSequence().getBpm(), 97.5);
    EXPECT_EQ (undoDepth(), 2u);
}

//==============================================================================
// A new sample rate with media in the project.

TEST_F (SessionSettings, ConversionMakesCopiesAtTheNewRateAndLeavesTheSourcesAlone)
{
    auto& m = makeLiveMain();
    // One rate below the project's, one equal to it and one equal to the target. The 48 kHz source
    // needs no resampling but is still expected to get its own copy.
    const double rates[] = { 16000.0, 44100.0, 48000.0 };
    for (double rate : rates)
        importAt (wav ("source-" + juce::String ((int) rate) + ".wav", 1, rate, 0.7), 0.0);
    auto& sampler = model().addInstrumentTrack ("Sampler");
    sampler.instrument = pedagogical::samplerInstrumentType;
    // The same file as the first imported clip, given by its path outside the project, so that
    // saving and converting both have to treat the two users alike.
    sampler.samplerSource = home.folder.getChildFile ("source-16000.wav");
    saveProject();
    ASSERT_TRUE (boxes().empty());

    // The sources are now the gathered files in the project's media folder.
    std::vector<juce::File> sources;
    std::vector<juce::MemoryBlock> sourceBytes;
    for (auto& track : model().tracks)
    {
        // Each import made its own track, so index i here stays the index of the same clip after
        // the conversion.
        sources.push_back (track.clips[0].source);
        sourceBytes.push_back (bytesOf (track.clips[0].source));
    }
    const auto samplerSource = model().instrumentTracks[0].samplerSource;
    // A copy of the whole model, taken after saving, when the paths already point into the media
    // folder.
    const auto before = model();

    // True although nothing is converted yet: the request was accepted and now waits for the
    // answer.
    EXPECT_TRUE (m.applySessionSettingsFromDialog (48000.0, 120.0, 24));

    ASSERT_EQ (questions().size(), 1u);
    EXPECT_EQ (questions()[0].title, utf8Text ("Convertir les médias ?"));
    EXPECT_EQ (questions()[0].message, utf8Text ("Le projet contient des médias. Des copies à 48,0 kHz vont être créées ; "
                                                 "les originaux ne seront pas modifiés."));
    EXPECT_EQ (questions()[0].buttons, juce::StringArray ({ "Convertir", "Annuler" }));
    EXPECT_EQ (model().sampleRate, 44100.0) << "nothing changes before the answer";

    dialogs.answerQuestion (QuestionAnswer::accepted);

    EXPECT_TRUE (boxes().empty());
    EXPECT_EQ (model().sampleRate, 48000.0);
    EXPECT_EQ (undoDepth(), 1u);
    const auto media = projectFolder().getChildFile ("Media");
    for (size_t i = 0; i < sources.size(); ++i)
    {
        SCOPED_TRACE (sources[i].getFileName().toStdString());
        EXPECT_EQ (bytesOf (sources[i]), sourceBytes[i]) << "the source is untouched";

        const auto& clip = model().tracks[i].clips[0];
        EXPECT_NE (clip.source, sources[i]);
        EXPECT_EQ (clip.source.getParentDirectory(), media);
        EXPECT_EQ (clip.sourceSampleRate, 48000.0);
        const auto copy = readMedia (clip.source);
        ASSERT_TRUE (copy.has_value());
        EXPECT_EQ (copy->rate, 48000.0);
        // 0.7 s at 48 kHz is 33600 samples. One sample of slack allows for rounding when the
        // source had another rate.
        EXPECT_NEAR ((double) copy->length, 0.7 * 48000.0, 1.0);
        EXPECT_NEAR (copy->middleSample, 0.25f, 0.01f) << "the signal survives the conversion";
    }
    // The sampler shares its file with the first clip: one copy serves both.
    EXPECT_EQ (model().instrumentTracks[0].samplerSource, model().tracks[0].clips[0].source);

    // One undo brings back the rate and the media the project had.
    m.undo();
    // The document text covers every clip source along with the rate, so one undo has to restore
    // them together.
    EXPECT_EQ (documentText (model()), documentText (before));
    EXPECT_EQ (model().instrumentTracks[0].samplerSource, samplerSource);
}

// Another user of the machine made the folder of the old fixed name in the shared temporary folder
// first (a stand-in for /tmp, with its rights): a project without a file still converts, into this
// user's own folder that no one else can read, and nothing goes into the other user's.
TEST_F (SessionSettings, AProjectWithoutFileConvertsIntoTheUsersOwnFolder)
{
    SharedTemporaryFolder shared;
    const auto othersFolder = shared.folder().getChildFile ("VIZ-idurorirezu-conversions");
    if (! shared.makeAsAnotherUser (othersFolder.getFileName()))
        GTEST_SKIP() << "needs root to act as another user";

    auto& m = makeLiveMain();
    const auto clipId = importAt (wav ("b.wav", 2, 44100.0, 0.3), 0.0);
    // Set in advance, so the question is answered as soon as it is asked and the request below
    // runs through to the conversion.
    dialogs.questionAnswer = QuestionAnswer::accepted;

    m.requestProjectSampleRate (96000.0, 120.0, 24);

    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE (boxes().empty()) << boxes().front().message;
    EXPECT_EQ (model().sampleRate, 96000.0);
    const auto copy = findClip (clipId)->source;
    EXPECT_EQ (copy.getParentDirectory().getFullPathName(), platform::conversionsFolder().getFullPathName());
    EXPECT_TRUE (copy.isAChildOf (home.folder));
    EXPECT_EQ (readMedia (copy)->rate, 96000.0);

    struct stat folder {};
    ASSERT_EQ (::stat (platform::conversionsFolder().getFullPathName().toRawUTF8(), &folder), 0);
    // The mask keeps the nine permission bits and drops the file type; 0700 leaves read, write and
    // search to the owner alone.
    EXPECT_EQ (folder.st_mode & 0777, 0700u);
    EXPECT_EQ (folder.st_uid, geteuid());
    EXPECT_TRUE (othersFolder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

struct AnswerCase
{
    const char* name;
    QuestionAnswer answer;
    // A take that starts after the question was asked and is still running when it is answered.
    bool takeBusyAtTheAnswer;
};

class ConversionNotMade : public SessionSettings, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P (ConversionNotMade, LeavesRateTempoBitDepthAndMediaAsTheyWere)
{
    auto& m = makeLiveMain();
    importAt (wav ("c.wav", 1), 0.0);
    saveProject();
    const auto before = documentText (model());

    EXPECT_TRUE (m.applySessionSettingsFromDialog (96000.0, 90.0, 32));
    // Set only after the request, which a running take would have refused outright; this way the
    // check made at the answer is the one tested.
    MainComponentTestAccess::setTakeInProgress (m, GetParam().takeBusyAtTheAnswer);
    dialogs.answerQuestion (GetParam().answer);
    MainComponentTestAccess::setTakeInProgress (m, false);

    // Tempo 90 and 32 bits were asked for along with the rate, so the settings that need no
    // conversion must not be applied on their own.
    EXPECT_EQ (documentText (model()), before);
    EXPECT_EQ (undoDepth(), 0u);
    EXPECT_EQ (convertedCopies (96000.0), 0);
    if (GetParam().takeBusyAtTheAnswer)
    {
        ASSERT_EQ (boxes().size(), 1u);
        EXPECT_EQ (boxes()[0].message, utf8Text ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de convertir les médias."));
    }
    else
    {
        EXPECT_TRUE (boxes().empty());
    }
}

// Closing the question without choosing has to count as declining; the accepted row is stopped by
// the take alone.
INSTANTIATE_TEST_SUITE_P (Answers, ConversionNotMade,
                          ::testing::Values (AnswerCase { "Cancelled", QuestionAnswer::declined, false },
                                             AnswerCase { "Dismissed", QuestionAnswer::dismissed, false },
                                             AnswerCase { "ConvertDuringATake", QuestionAnswer::accepted, true }),
                          [] (const ::testing::TestParamInfo<AnswerCase>& info) { return std::string (info.param.name); });

TEST_F (SessionSettings, AFailingConversionRollsBackItsCopiesAndChangesNothing)
{
    auto& m = makeLiveMain();
    importAt (wav ("bon.wav", 1, 44100.0, 0.5), 0.0);
    saveProject();

    // A second medium that cannot be read: the first one's copy is made, then taken back.
    const auto unreadable = home.folder.getChildFile ("abime.wav");
    // The text begins like a WAV file but has no valid header, so the file exists and yet no
    // reader can be made for it.
    ASSERT_TRUE (unreadable.replaceWithText ("RIFF? not audio"));
    auto& track = model().addAudioTrack (1, "Abîmé");
    model().appendAudioClip (track, unreadable, 1.0);
    m.syncEngineFromProject (true);
    // Baselines are used instead of zero because building this project may already have shown a
    // box or recorded an edit.
    const auto boxesBefore = boxes().size();
    const auto undoBefore = undoDepth();
    const auto before = documentText (model());
    // Listed after the save, so it holds the gathered first file but not the unreadable one, which
    // was added later from outside the folder.
    const auto mediaBefore = projectFolder().getChildFile ("Media").findChildFiles (juce::File::findFiles, false);

    dialogs.questionAnswer = QuestionAnswer::accepted;
    m.requestProjectSampleRate (48000.0, 120.0, 24);

    ASSERT_EQ (boxes().size(), boxesBefore + 1);
    EXPECT_EQ (boxes().back().title, "Conversion impossible");
    EXPECT_EQ (boxes().back().message, utf8Text ("abime.wav ne peut pas être lu."));
    EXPECT_EQ (documentText (model()), before);
    EXPECT_EQ (undoDepth(), undoBefore);
    // Counts the files whatever their names, so a partial or temporary file would be noticed as
    // well as a finished copy.
    EXPECT_EQ (projectFolder().getChildFile ("Media").findChildFiles (juce::File::findFiles, false).size(), mediaBefore.size())
        << "no copy is left behind";
    EXPECT_EQ (convertedCopies (48000.0), 0);
}

// The question is asynchronous: whatever happens to the project before the answer belongs to the
// project the conversion starts from, and one undo of the conversion keeps it.
TEST_F (SessionSettings, AChangeMadeWhileTheQuestionIsOpenSurvivesTheUndoOfTheConversion)
{
    auto& m = makeLiveMain();
    importAt (wav ("d.wav", 1), 0.0);
    saveProject();
    const auto source = model().tracks[0].clips[0].source;
    EXPECT_TRUE (m.applySessionSettingsFromDialog (48000.0, 120.0, 16));
    ASSERT_EQ (dialogs.pendingQuestionCount(), 1u);

    // Goes through the undoable edit path, so the marker gets its own undo entry beneath the one
    // the conversion will add.
    m.applyProjectEdit ("ajouter un repère", {}, [] (pedagogical::ProjectModel& project, juce::String&) {
        project.addMarker (2.0, "Pont");
        return true;
    });
    dialogs.answerQuestion (QuestionAnswer::accepted);
    ASSERT_EQ (model().sampleRate, 48000.0);
    // The bit depth asked for with the rate waits for the answer too, and joins the same undo
    // entry.
    EXPECT_EQ (model().recordingBitDepth, 16);

    // Takes back the conversion only. Restoring a state saved when the question was asked would
    // lose the marker.
    m.undo();
    EXPECT_EQ (model().sampleRate, 44100.0);
    EXPECT_EQ (model().recordingBitDepth, 24);
    EXPECT_EQ (model().tracks[0].clips[0].source, source);
    ASSERT_EQ (model().markers.size(), 1u) << "the marker added while the question was open stays";

    m.undo();
    EXPECT_TRUE (model().markers.empty());
}

TEST_F (SessionSettings, TheTempoIsTriedAgainWhenTheConversionIsAccepted)
{
    auto& m = makeLiveMain();
    addCloseClips();
    saveProject();
    // At 125 BPM a beat lasts 0.48 s, longer than the 0.45 s clip, so the first check of the tempo
    // passes and the question is asked.
    EXPECT_TRUE (m.applySessionSettingsFromDialog (48000.0, 125.0, 24));
    ASSERT_EQ (dialogs.pendingQuestionCount(), 1u);

    // Meanwhile the second clip moves closer: at 125 BPM the two would now overlap.
    m.applyProjectEdit ("", {}, [] (pedagogical::ProjectModel& project, juce::String&) {
        auto& clip = project.tracks[0].clips[1];
        // Beat 0.9 is 0.45 s at 120 BPM, where the clips just touch, but 0.432 s at 125 BPM,
        // inside the first clip.
        clip.startBeats = 0.9;
        clip.startSeconds = 0.9 * 60.0 / project.tempo;
        return true;
    });
    // Taken after the move, since the refusal has to keep that edit.
    const auto before = documentText (model());
    dialogs.answerQuestion (QuestionAnswer::accepted);

    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, "Tempo incompatible");
    EXPECT_EQ (documentText (model()), before);
    EXPECT_EQ (undoDepth(), 1u) << "only the move";
    // The tempo is refused before any file is written, so there is no copy to take back.
    EXPECT_EQ (convertedCopies (48000.0), 0);
}
} // namespace
} // namespace zendrel::test
