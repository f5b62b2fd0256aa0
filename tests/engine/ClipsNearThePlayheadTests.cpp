// A block plays only the clips near the playhead. Whatever it leaves out, the output must be
// the one of playing every clip at every block, to the bit: clips far away, clips crossing
// block edges, overlapping clips summed in the track's order, a long clip under short ones, a
// resampled file, MIDI notes, the loop, and clips moved and muted while they play.
#include "EngineTestSupport.h"
#include <engine/ClipTimeIndex.h>
#include <engine/FourOscPlugin.h>
#include <cstring>

using namespace engine;
using namespace enginetest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

struct ClipsNearThePlayhead : public ::testing::Test
{
    TestEngine te;
    juce::File mono = writeWav (te.folder.getChildFile ("ramp.wav"), 1, rate, 48000,
                                [] (int, int i) { return 0.3f * std::sin ((float) i * 0.037f) + 0.001f * (float) (i % 97); });
    juce::File stereo441 = writeWav (te.folder.getChildFile ("stereo441.wav"), 2, 44100.0, 44100,
                                     [] (int c, int i) { return 0.2f * std::sin ((float) i * (c == 0 ? 0.05f : 0.031f)); });

    ~ClipsNearThePlayhead() override { ClipTimeIndex::selectEveryClipForTesting.store (false); }

    struct Project
    {
        std::unique_ptr<Edit> edit;
        WaveAudioClip* movedIn = nullptr;
        WaveAudioClip* mutedWhilePlaying = nullptr;
        MidiClip* movedAwayWhileSounding = nullptr;
        WaveAudioClip* lengthenedAway = nullptr;
    };

    Project makeProject()
    {
        Project p;
        p.edit = te.makeEdit (4);
        auto* waves = p.edit->getAudioTrack (0);
        auto* resampled = p.edit->getAudioTrack (1);
        auto* synth = p.edit->getAudioTrack (2);

        waves->insertWaveClip ("long", mono, { 0.0, 3.0, 0.0 });
        juce::Random r (7);
        for (int c = 0; c < 40; ++c)
        {
            const double start = 0.05 * c + 0.0013 * r.nextInt (30);
            auto* clip = waves->insertWaveClip ("w", mono, { start, start + 0.013 + 0.04 * r.nextDouble(), 0.01 * r.nextInt (20) });
            clip->setFadeIn (c % 3 == 0 ? 0.004 : 0.0);
            clip->setFadeOut (c % 4 == 0 ? 0.006 : 0.0);
            clip->setGainDB ((float) (c % 5) - 2.0f);
        }
        for (int c = 0; c < 5; ++c)
            waves->insertWaveClip ("far", mono, { 60.0 + c, 60.5 + c, 0.0 });
        p.movedIn = waves->insertWaveClip ("moved in", mono, { 40.0, 40.3, 0.0 });
        p.mutedWhilePlaying = waves->insertWaveClip ("muted", mono, { 0.9, 1.4, 0.1 });

        for (int c = 0; c < 12; ++c)
            resampled->insertWaveClip ("r", stereo441, { 0.11 * c + 0.003, 0.11 * c + 0.09, 0.02 * c });

        synth->getPluginList().insertPlugin (p.edit->getPluginCache().createNewPlugin (FourOscPlugin::xmlTypeName), 0);
        for (int c = 0; c < 30; ++c)
        {
            const double start = 0.1 * c + 0.0007 * c;
            auto* clip = synth->insertMIDIClip ("m", { start, start + 0.09 });
            // The second note runs past the clip's end, which cuts it.
            clip->getSequence().addNote (48 + c % 24, 0.0, 0.1, 100, 0);
            clip->getSequence().addNote (60 + c % 12, 0.1, 0.2, 90, 0);
            if (c == 6)
                p.movedAwayWhileSounding = clip;
        }
        // Ends at the loop start; lengthened while away, it is met again at the wrap exactly
        // where its reading stopped: it must read afresh, as after any block away from it.
        p.lengthenedAway = p.edit->getAudioTrack (3)->insertWaveClip ("lengthened", stereo441, { 0.05, 0.3, 0.1 });

        synth->insertMIDIClip ("far", { 80.0, 81.0 })->getSequence().addNote (72, 0.0, 1.0, 100, 0);
        return p;
    }

    // 4 s through a loop over [0.3, 1.7): the clips are moved and muted between blocks, as the
    // message thread does while the audio thread plays.
    juce::AudioBuffer<float> play (bool everyClip)
    {
        ClipTimeIndex::selectEveryClipForTesting.store (everyClip);
        auto p = makeProject();
        OfflineDriver d (*p.edit, rate, block);
        d.state.looping.store (true);
        d.state.loopStart.store (0.3);
        d.state.loopEnd.store (1.7);
        d.state.playing.store (true);

        const int numBlocks = (int) (4.0 * rate / block);
        juce::AudioBuffer<float> out (2, numBlocks * block);
        juce::AudioBuffer<float> buffer (2, block);
        for (int b = 0; b < numBlocks; ++b)
        {
            const double t = d.state.position.load();
            if (b == 120) // the clip's second note sounds: moved far away, it must end
                p.movedAwayWhileSounding->setPosition ({ 50.0, 50.09, 0.0 });
            if (b == 130)
                p.movedIn->setPosition ({ t + 0.01, t + 0.3, 0.05 });
            if (b == 250)
                p.lengthenedAway->setPosition ({ 0.05, 0.8, 0.1 });
            if (b == 190)
                p.mutedWhilePlaying->setMuted (true);
            if (b == 300)
                p.mutedWhilePlaying->setMuted (false);
            callInRealtimeContext ([&] { d.context->process (buffer.getArrayOfWritePointers(), 2, block); });
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, b * block, buffer, c, 0, block);
        }
        return out;
    }
};

TEST_F (ClipsNearThePlayhead, PlayTheSameSamplesAsEveryClipPlayedAtEveryBlock)
{
    // The MIDI clip moved at block 120 is inside its pass then, a note sounding.
    const double atMove = 120.0 * block / rate, clipStart = 0.1 * 6 + 0.0007 * 6;
    ASSERT_GT (atMove, clipStart);
    ASSERT_LT (atMove + block / rate, clipStart + 0.05);

    const auto nearOnly = play (false);
    const auto everyClip = play (true);

    ASSERT_GT (everyClip.getMagnitude (0, 0, everyClip.getNumSamples()), 0.1f);
    int firstDifference = -1;
    for (int c = 0; c < 2 && firstDifference < 0; ++c)
        for (int i = 0; i < everyClip.getNumSamples(); ++i)
            if (std::memcmp (nearOnly.getReadPointer (c) + i, everyClip.getReadPointer (c) + i, sizeof (float)) != 0)
            {
                firstDifference = i;
                break;
            }
    EXPECT_EQ (firstDifference, -1) << "first differing sample at " << firstDifference / rate << " s";
}

} // namespace
