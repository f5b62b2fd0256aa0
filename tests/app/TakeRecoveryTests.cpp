// A take survives a crash. Another process records a take on the engine's dummy device and is
// killed with SIGKILL while it records; the next start offers the session back, and "Restaurer"
// puts the take's clips on their tracks at the punch-in, with the audio its files' headers count
// and the notes played until then.

#include "TakeTestSupport.h"

#include "app/EditRebuild.h"
#include "app/TakesRecovery.h"

#include <cstdlib>

namespace zendrel::test
{
namespace
{
// Set in the process that records: the home folder it shares with the test that starts it.
constexpr const char* crashChildHome = "ZENDREL_TAKE_CRASH_CHILD_HOME";
constexpr double punchIn = 1.0;

juce::MidiMessage noteOn (int note, int velocity) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

// The length the header of the only recording in the folder gives, or 0.
juce::int64 recordedSamples (const juce::File& folder)
{
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    if (files.size() != 1)
        return 0;
    const auto reader = openWav (files[0]);
    return reader != nullptr ? reader->lengthInSamples : 0;
}

void setVariable (const char* name, const juce::File& folder)
{
    ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
}

// A test that runs again in another process, which records into this test's home folder and is
// killed with SIGKILL.
class TakeKilled : public TakeFixture
{
protected:
    static bool isTheProcessKilled() { return std::getenv (crashChildHome) != nullptr; }

    // The home folder the two processes share: the test's own.
    juce::File sharedHome() const
    {
        const char* childHome = std::getenv (crashChildHome);
        return childHome != nullptr ? juce::File (juce::String::fromUTF8 (childHome)) : home.folder;
    }

    // In the process killed: its per-user folders are the test's.
    void useSharedHome()
    {
        setVariable ("HOME", sharedHome());
        setVariable ("XDG_CONFIG_HOME", sharedHome().getChildFile (".config"));
        setVariable ("XDG_DATA_HOME", sharedHome().getChildFile (".local/share"));
    }

    // Runs this test in another process and kills it once killWhen holds, or after the time;
    // answers whether killWhen held.
    bool runThisTestUntil (const std::function<bool()>& killWhen, int timeoutMs)
    {
        // Its own temporary home goes inside this one.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const juce::String previousTemporaryFolder (std::getenv ("TMPDIR") != nullptr ? std::getenv ("TMPDIR") : "");
        setVariable (crashChildHome, home.folder);
        setVariable ("TMPDIR", home.folder);
        juce::ChildProcess child;
        const bool started = child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                              juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name() },
                                          0);
        ::unsetenv (crashChildHome);
        if (previousTemporaryFolder.isNotEmpty())
            ::setenv ("TMPDIR", previousTemporaryFolder.toRawUTF8(), 1);
        else
            ::unsetenv ("TMPDIR");
        EXPECT_TRUE (started);
        if (! started)
            return false;

        const bool held = enginetest::runMessageLoopUntil (killWhen, timeoutMs);
        child.kill();
        EXPECT_TRUE (child.waitForProcessToFinish (10000));
        return held;
    }

    juce::File recordFile() const { return takeRecoveryRecordFile (recoveryFolder().getChildFile ("recuperation.zendrel")); }
};

struct CrashCase
{
    const char* name;
    bool named;          // a saved project without unsaved changes; otherwise an untitled one
    bool autosavedEarly; // a recovery file written before the instrument track was added
    bool offerDismissed; // an older recovery file was offered at the start and its box closed
};

class TakeKilledWhileRecording : public TakeKilled, public ::testing::WithParamInterface<CrashCase>
{
protected:
    juce::File projectFile() const { return sharedHome().getChildFile ("Chanson/Chanson.zendrel"); }
    juce::File recordingFolder() const { return mediaFolderForProject (GetParam().named ? projectFile() : juce::File()); }

    // The session that dies: a stereo audio track and an instrument track record from 1 s; one
    // note is played and another is still held when the process is killed.
    void recordUntilKilled()
    {
        useSharedHome();
        if (GetParam().offerDismissed)
            dialogs.questionAnswer = QuestionAnswer::dismissed;

        auto* m = makeTakeMain (TakeDevice::dummy, GetParam().offerDismissed);
        ASSERT_NE (m, nullptr);
        model().recordingBitDepth = 24;
        const auto voiceId = model().addAudioTrack (2, "Voix").id;
        model().findAudioTrack (voiceId)->inputName = "In 1 + In 2";
        m->syncEngineFromProject (false);
        if (GetParam().autosavedEarly)
        {
            ASSERT_TRUE (m->autosaveRecovery());
        }
        const auto keysId = model().addInstrumentTrack ("Clavier").id;
        m->syncEngineFromProject (false);
        for (auto& id : { voiceId, keysId })
            ASSERT_TRUE (m->setTrackRecordArmed (id, true, true)) << id;
        if (GetParam().named)
            m->saveProjectToFile (projectFile());
        ASSERT_EQ (m->hasUnsavedChanges(), ! GetParam().named);

        transport().setPosition (punchIn);
        m->toggleRecording();
        ASSERT_TRUE (transport().isRecording());
        for (int i = 0;; ++i)
        {
            if (i == 6)
                enginetest::sendFromPort (*midi, "20:0", noteOn (64, 90));
            if (i == 12)
                enginetest::sendFromPort (*midi, "20:0", juce::MidiMessage::noteOff (1, 64));
            if (i == 18)
                enginetest::sendFromPort (*midi, "20:0", noteOn (67, 70));
            tick (tickSeconds, constantInput);
            enginetest::runMessageLoopFor (30); // about as fast as a real device
        }
    }
};

TEST_P (TakeKilledWhileRecording, ComesBackOnItsTracksWhenTheSessionIsRestored)
{
    if (isTheProcessKilled())
        return recordUntilKilled();

    if (GetParam().offerDismissed)
    {
        pedagogical::ProjectModel older;
        older.addAudioTrack (1, "Ancienne");
        juce::String error;
        recoveryFolder().createDirectory();
        ASSERT_TRUE (older.saveToFile (recoveryFolder().getChildFile ("recuperation.zendrel"), error, false)) << error;
    }

    // Killed once the recording's header counts half a second and the held note has been kept.
    juce::int64 samplesCounted = 0;
    const bool recorded = runThisTestUntil (
        [&] {
            samplesCounted = recordedSamples (recordingFolder());
            const auto record = readTakeRecoveryRecord (recordFile());
            return samplesCounted >= 24000 && record.has_value() && record->tracks.size() == 2 && record->tracks[1].notes.size() == 2;
        },
        30000);
    ASSERT_TRUE (recorded) << "the recording's header counts " << samplesCounted << " samples";

    dialogs.questionAnswer = QuestionAnswer::accepted;
    auto& m = makeLiveMain (true);
    const auto questions = dialogs.shownOfKind (RecordingDialogs::Kind::question);
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].title, utf8Text ("Récupération disponible"));
    EXPECT_TRUE (boxes().empty()) << boxes()[0].title << ": " << boxes()[0].message;

    const auto& project = m.getProject();
    ASSERT_EQ (project.tracks.size(), 1u);
    ASSERT_EQ (project.instrumentTracks.size(), 1u);

    // The audio: everything the header counted when the process died, from the punch-in.
    const auto& voice = project.tracks[0];
    EXPECT_EQ (voice.name, "Voix");
    ASSERT_EQ (voice.clips.size(), 1u);
    const auto& clip = voice.clips[0];
    EXPECT_EQ (clip.startSeconds, punchIn);
    EXPECT_EQ (clip.source.getParentDirectory(), recordingFolder());
    auto reader = openWav (clip.source);
    ASSERT_NE (reader, nullptr);
    EXPECT_GE (reader->lengthInSamples, samplesCounted);
    EXPECT_DOUBLE_EQ (clip.durationSeconds, (double) reader->lengthInSamples / reader->sampleRate);
    juce::AudioBuffer<float> samples (2, 1);
    reader->read (&samples, 0, 1, reader->lengthInSamples - 1, true, true);
    EXPECT_NEAR (samples.getSample (0, 0), 0.25f, 1.0e-4f) << "the input's own audio, to the last sample counted";
    EXPECT_NEAR (samples.getSample (1, 0), 0.5f, 1.0e-4f);

    // The notes: the one played and the one still held, which lasts until the take's last update.
    const auto& keys = project.instrumentTracks[0];
    ASSERT_EQ (keys.clips.size(), 1u);
    const auto& midiClip = keys.clips[0];
    const double beatsPerSecond = project.tempo / 60.0;
    EXPECT_NEAR (midiClip.startBeats, punchIn * beatsPerSecond, 1.0e-9);
    ASSERT_EQ (midiClip.notes.size(), 2u);
    EXPECT_EQ (midiClip.notes[0].noteNumber, 64);
    EXPECT_EQ (midiClip.notes[0].velocity, 90);
    EXPECT_EQ (midiClip.notes[1].noteNumber, 67);
    EXPECT_EQ (midiClip.notes[1].velocity, 70);
    EXPECT_NEAR (midiClip.notes[1].startBeats + midiClip.notes[1].lengthBeats, midiClip.lengthBeats, 1.0e-9);

    // Restored as any recovered session: untitled and unsaved. The recovery file holds the take
    // now, and the take's record is gone.
    EXPECT_EQ (m.getProjectFile(), juce::File());
    EXPECT_TRUE (m.hasUnsavedChanges());
    pedagogical::ProjectModel saved;
    juce::String error;
    ASSERT_TRUE (saved.loadFromFile (m.getRecoveryFile(), error)) << error;
    EXPECT_EQ (saved.tracks[0].clips.size(), 1u);
    EXPECT_EQ (saved.instrumentTracks[0].clips.size(), 1u);
    EXPECT_FALSE (recordFile().exists());
}

INSTANTIATE_TEST_SUITE_P (Projects, TakeKilledWhileRecording,
                          ::testing::Values (CrashCase { "Named", true, false, false }, CrashCase { "Untitled", false, false, false },
                                             CrashCase { "UntitledAutosavedBeforeItsLastTrack", false, true, false },
                                             CrashCase { "UntitledAfterAnOlderOfferWasDismissed", false, false, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

// The take's file is made when the take starts: killed during the count-in, it holds nothing, and
// the next start removes it.
class TakeKilledDuringItsCountIn : public TakeKilled
{
};

TEST_F (TakeKilledDuringItsCountIn, LeavesNoEmptyFileAfterTheNextStart)
{
    const auto recordingFolder = mediaFolderForProject (juce::File());
    if (isTheProcessKilled())
    {
        useSharedHome();
        auto* m = makeTakeMain();
        ASSERT_NE (m, nullptr);
        const auto voiceId = model().addAudioTrack (1, "Voix").id;
        model().findAudioTrack (voiceId)->inputName = monoInputs (1)[0];
        model().countInBars = 2;
        m->syncEngineFromProject (false);
        ASSERT_TRUE (m->setTrackRecordArmed (voiceId, true, true));
        transport().setPosition (5.0);
        m->toggleRecording();
        ASSERT_TRUE (transport().isRecording());
        for (;;)
        {
            ASSERT_LT (transport().getPosition(), 5.0) << "the count-in ended before the kill";
            tick (tickSeconds, constantInput);
            enginetest::runMessageLoopFor (30);
        }
    }

    juce::File recording;
    const bool started = runThisTestUntil (
        [&] {
            const auto record = readTakeRecoveryRecord (recordFile());
            if (record.has_value() && record->tracks.size() == 1)
                recording = record->tracks[0].recording;
            return recording.existsAsFile();
        },
        30000);
    ASSERT_TRUE (started) << "no take record naming its file";
    ASSERT_EQ (recording.getParentDirectory(), recordingFolder);
    ASSERT_EQ (recording.getSize(), 0);

    dialogs.questionAnswer = QuestionAnswer::accepted;
    makeLiveMain (true);
    EXPECT_EQ (dialogs.shownOfKind (RecordingDialogs::Kind::question).size(), 1u);
    EXPECT_FALSE (recording.exists());
    EXPECT_TRUE (recordingFolder.findChildFiles (juce::File::findFiles, false, "*.wav").isEmpty());
}

//==============================================================================
// Without a crash the record lives as long as the take: written at its start, gone once the
// committed take is in the recovery file.
TEST_F (TakeFixture, ACommittedTakeGoesIntoTheRecoveryFileAndItsRecordGoes)
{
    auto* m = makeTakeMain();
    const auto voiceId = model().addAudioTrack (1, "Voix").id;
    model().findAudioTrack (voiceId)->inputName = monoInputs (1)[0];
    m->syncEngineFromProject (false);
    ASSERT_TRUE (m->setTrackRecordArmed (voiceId, true, true));
    const auto recordFile = takeRecoveryRecordFile (m->getRecoveryFile());

    m->toggleRecording();
    ASSERT_TRUE (transport().isRecording());
    const auto record = readTakeRecoveryRecord (recordFile);
    ASSERT_TRUE (record.has_value()) << "written when the take starts";
    EXPECT_EQ (record->baseDocument, takeRecoveryBaseFile (m->getRecoveryFile())) << "an untitled project: its own copy";
    EXPECT_TRUE (record->baseDocument.existsAsFile());
    ASSERT_EQ (record->tracks.size(), 1u);
    EXPECT_EQ (record->tracks[0].trackId, voiceId);
    EXPECT_TRUE (record->tracks[0].recording.existsAsFile());

    for (int i = 0; i < 10; ++i)
        tick (tickSeconds, constantInput);
    m->toggleRecording();
    ASSERT_TRUE (finishTake());

    EXPECT_FALSE (recordFile.exists());
    EXPECT_FALSE (takeRecoveryBaseFile (m->getRecoveryFile()).exists());
    pedagogical::ProjectModel saved;
    juce::String error;
    ASSERT_TRUE (saved.loadFromFile (m->getRecoveryFile(), error)) << error;
    ASSERT_EQ (saved.tracks[0].clips.size(), 1u);
    EXPECT_EQ (saved.tracks[0].clips[0].source, record->tracks[0].recording);
}

// The record of an earlier run's take is that run's until the user answers for it; any answer but
// "Restaurer" deletes it.
TEST_F (TakeFixture, IgnoreOrADismissedQuestionDeletesATakeRecordAndAQuitBeforeTheAnswerKeepsIt)
{
    const auto recoveryFile = recoveryFolder().getChildFile ("recuperation.zendrel");
    recoveryFolder().createDirectory();
    TakeRecoveryRecord record;
    record.baseDocument = takeRecoveryBaseFile (recoveryFile);
    const auto writeRecord = [&] {
        juce::String error;
        ASSERT_TRUE (pedagogical::ProjectModel().saveToFile (record.baseDocument, error, false)) << error;
        ASSERT_TRUE (writeTakeRecoveryRecord (takeRecoveryRecordFile (recoveryFile), record));
    };
    writeRecord();

    makeLiveMain (true);
    main.reset(); // a clean exit, the question unanswered
    dialogs.answerQuestion (QuestionAnswer::declined);
    EXPECT_TRUE (takeRecoveryRecordFile (recoveryFile).existsAsFile());
    EXPECT_TRUE (record.baseDocument.existsAsFile());

    for (auto answer : { QuestionAnswer::dismissed, QuestionAnswer::declined })
    {
        SCOPED_TRACE (answer == QuestionAnswer::dismissed ? "dismissed" : "declined");
        writeRecord();
        dialogs.questionAnswer = answer;
        makeLiveMain (true);
        EXPECT_FALSE (takeRecoveryRecordFile (recoveryFile).exists());
        EXPECT_FALSE (record.baseDocument.exists());
        main.reset();
    }
    EXPECT_EQ (dialogs.shownOfKind (RecordingDialogs::Kind::question).size(), 3u);
}
} // namespace
} // namespace zendrel::test
