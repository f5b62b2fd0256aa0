// A take whose recording could not be written as it came (a disk that did not keep up, a full
// disk) is kept, and the user is told once its clips exist.

#include "TakeTestSupport.h"

#include "language/InterfaceTranslation.h"
#include "app/Takes.h"

namespace zendrel::test
{
namespace
{
// Holds the engine's writer thread until released, as a slow disk would.
struct WriterStall : juce::TimeSliceClient
{
    // A TimeSliceThread serves its clients one at a time, so until this call returns no other
    // client of the writer thread gets a turn and recorded samples pile up in memory.
    int useTimeSlice() override
    {
        // Set before the wait begins, so the test can tell that the writer thread is really
        // blocked and not merely scheduled to be.
        entered.store (true);
        while (held.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        // A negative value makes the thread drop this client, so the stall happens once and the
        // other clients run again.
        return -1;
    }
    std::atomic<bool> held { true }, entered { false };
};

TEST_F (ShellFixture, TakeWriteProblemsAreOneSentenceEachInTheInterfaceLanguage)
{
    // The entries cover lost samples alone, an incomplete file alone, and both together. The third
    // gives two sentences, the loss first, while the closing advice appears once for the whole
    // list.
    const std::vector<TakeWriteProblem> problems { { "Voix.wav", 1.5, false }, { "Basse.wav", 0.0, true }, { "Guitare.wav", 0.25, true } };

    EXPECT_EQ (makeTakeWriteProblemsText (problems),
               utf8Text ("Le disque n’a pas suivi l’enregistrement de « Voix.wav » : 1,50 s perdues ont été remplacées par du silence ; "
                         "la suite de la prise garde sa place.\n"
                         "Le fichier « Basse.wav » n’a pas pu être écrit en entier (disque plein ?) : le clip ne contient que ce qui a été écrit.\n"
                         "Le disque n’a pas suivi l’enregistrement de « Guitare.wav » : 0,25 s perdues ont été remplacées par du silence ; "
                         "la suite de la prise garde sa place.\n"
                         "Le fichier « Guitare.wav » n’a pas pu être écrit en entier (disque plein ?) : le clip ne contient que ce qui a été écrit.\n\n"
                         "Libérez de l’espace disque ou fermez les programmes qui sollicitent le disque avant la prochaine prise."));

    setActiveInterfaceLanguage (InterfaceLanguage::English);
    EXPECT_EQ (makeTakeWriteProblemsText ({ problems[0] }),
               utf8Text ("The disk could not keep up with the recording of “Voix.wav”: 1.50 s lost were replaced with silence; the rest of the "
                         "take keeps its place.\n\nFree some disk space or close the programs that keep the disk busy before the next take."));
    EXPECT_EQ (translateComposite (utf8Text ("Prise audio altérée")), "Audio take damaged");
}

// 10 s recorded while the writer thread is held up for longer than its buffer: the take becomes
// its clip, and one box says how much was lost.
TEST_F (TakeFixture, ATakeThatLostSamplesIsKeptAndReportedOnceItsClipExists)
{
    auto* m = makeTakeMain();
    const auto inputs = monoInputs (1);
    ASSERT_EQ (inputs.size(), 1);
    const auto voice = model().addAudioTrack (1, "Voix").id;
    model().findAudioTrack (voice)->inputName = inputs[0];
    m->saveProjectToFile (home.folder.getChildFile ("Chanson/Chanson.zendrel"));
    ASSERT_TRUE (m->setTrackRecordArmed (voice, true, true));

    m->toggleRecording();
    ASSERT_TRUE (transport().isRecording());

    WriterStall stall;
    auto& writerThread = m->getEngine().getDeviceManager().getWriterThread();
    writerThread.addTimeSliceClient (&stall);
    writerThread.notify();
    // Recording time must not advance before the writer is blocked, or an unknown part of the take
    // would be written normally and the loss checked below would shrink.
    while (! stall.entered.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const auto rate = model().sampleRate;
    while (dummy()->samplesRun < (juce::int64) (9.5 * rate))
        tick (tickSeconds, constantInput);
    // The last half second runs with the writer free again, so the gap lies inside the take and
    // sound follows it.
    stall.held.store (false);
    while (dummy()->samplesRun < (juce::int64) (10.0 * rate))
        tick (tickSeconds, constantInput);
    EXPECT_TRUE (boxes().empty()) << "nothing is said while the take records";

    m->toggleRecording();
    ASSERT_TRUE (finishTake());
    writerThread.removeTimeSliceClient (&stall);

    const auto& clips = m->getProject().findAudioTrack (voice)->clips;
    ASSERT_EQ (clips.size(), 1u) << "the take is kept";
    // Silence stands in for the lost part, so the length stays near 10 s. Cutting out even 0.5 s,
    // the smallest loss accepted below, would break the 0.2 s tolerance.
    EXPECT_NEAR (clips[0].durationSeconds, 10.0, 0.2);

    ASSERT_EQ (boxes().size(), 1u);
    EXPECT_EQ (boxes()[0].title, utf8Text ("Prise audio altérée"));
    const auto prefix = utf8Text ("Le disque n’a pas suivi l’enregistrement de « ") + clips[0].source.getFileName() + utf8Text (" » : ");
    EXPECT_TRUE (boxes()[0].message.startsWith (prefix)) << boxes()[0].message;
    // From "1,50 s perdues" this keeps "1,50"; the comma then becomes a point, the decimal sign
    // getDoubleValue understands.
    const auto seconds = boxes()[0].message.fromFirstOccurrenceOf (prefix, false, false).upToFirstOccurrenceOf (" s ", false, false);
    // The writer is held for about 9.5 s, so a loss between 0.5 and 2.5 s means that the buffer
    // absorbed roughly the first 7 to 9 s.
    EXPECT_GT (seconds.replaceCharacter (',', '.').getDoubleValue(), 0.5) << boxes()[0].message;
    EXPECT_LT (seconds.replaceCharacter (',', '.').getDoubleValue(), 2.5) << boxes()[0].message;

    // The next take starts with nothing to report.
    transport().setPosition (20.0);
    // The new take starts at 20 s, well past the first clip. A box count that stays at 1 shows
    // that the first take's losses are not reported again.
    m->toggleRecording();
    for (int i = 0; i < 6; ++i)
        tick (tickSeconds, constantInput);
    m->toggleRecording();
    ASSERT_TRUE (finishTake());
    EXPECT_EQ (boxes().size(), 1u);
}
} // namespace
} // namespace zendrel::test
