/*
 * Drives a step-sequencer plugin through a block driver and checks onsets, voice states, the step
 * shown and raw samples. Most tests set a pattern with setParameters, render blocks at given
 * transport times, then read onsets() or channel(), which gather output until clearOutput() and
 * count samples from there. Plugin state lasts across renders, so reruns call reset() or build a
 * fresh plugin. The time passed to each render decides whether a block follows the last one or
 * counts as a jump. Two tests leave the driver aside and go through a real edit, for the playback
 * graph and for plugin registration.
 */
#include "InstrumentTestPeers.h"
#include "InstrumentTestSupport.h"

#include <plugins/GrooveboxPlugin.h>
#include <plugins/GrooveboxRegistration.h>
#include <engine/EditPlaybackContext.h>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using pedagogical::GrooveboxPlugin;
namespace gb = pedagogical::groovebox;

namespace
{

// At this rate an eighth note at 120 BPM is 44100 * 0.25 = 11025 samples, a whole number, so
// expected onsets can be compared exactly.
constexpr double rate = 44100.0;
constexpr int samplesPerStep = 11025; // an eighth note at 120 BPM

// Member order matters: the plugin is built from the holder's creation info and the driver from
// the plugin. Destruction runs the other way, so the driver goes first and the edit last.
struct GrooveboxFixture : public ::testing::Test
{
    instrumenttests::EditHolder holder;
    juce::ReferenceCountedObjectPtr<GrooveboxPlugin> plugin { new GrooveboxPlugin (holder.creationInfo (GrooveboxPlugin::xmlTypeName)) };
    instrumenttests::BlockDriver driver { *plugin, rate };

    // Gives the listed steps of one voice the same level and leaves everything else at its
    // default. Static, so tests outside the fixture can call it too. Indices are not checked:
    // steps must lie in 0 to 7 and the voice below numVoices.
    static GrooveboxPlugin::Parameters pattern (int voice, std::initializer_list<int> steps, int level = 3)
    {
        GrooveboxPlugin::Parameters p;
        for (int s : steps)
            p.voices[(size_t) voice].steps[(size_t) s] = (std::uint8_t) level;
        return p;
    }

    // Returns a reference into the plugin's live state, so a later render or reset changes what it
    // shows.
    const GrooveboxPlugin::Voice& voice (int index) { return pedagogical::GrooveboxTestPeer (*plugin).voice (index); }
};

//==============================================================================
TEST (GrooveboxParameters, SanitisingClampsEveryField)
{
    GrooveboxPlugin::Parameters p;
    // NaN fails every comparison, so a plain clamp cannot be relied on to repair it. Tempo and
    // gain each need a fallback of their own, 120 and 1.
    p.standaloneTempo = std::nanf ("");
    p.voices[gb::kick].gain = std::nanf ("");
    p.voices[gb::snare].gain = -1.0f;
    p.voices[gb::closedHat].gain = 5.0f;
    // The upper limit depends on the voice: clap stops at variant 1 and percussion at 2, so 2
    // becomes 1 and 7 becomes 2.
    p.voices[gb::clap].variant = 2;
    p.voices[gb::percussion].variant = 7;
    p.voices[gb::openHat].variant = -3;
    p.voices[gb::kick].steps[4] = 9;

    const auto s = GrooveboxPlugin::sanitiseParameters (p);
    EXPECT_EQ (s.standaloneTempo, 120.0f);
    EXPECT_EQ (s.voices[gb::kick].gain, 1.0f);
    EXPECT_EQ (s.voices[gb::snare].gain, 0.0f);
    EXPECT_EQ (s.voices[gb::closedHat].gain, 2.0f);
    EXPECT_EQ (s.voices[gb::clap].variant, 1);
    EXPECT_EQ (s.voices[gb::percussion].variant, 2);
    EXPECT_EQ (s.voices[gb::openHat].variant, 0);
    EXPECT_EQ (s.voices[gb::kick].steps[4], 3);

    // Tempo is held to 40 to 240 BPM, and a value inside that range must come back unchanged.
    for (auto [tempo, expected] : { std::pair { 10.0f, 40.0f }, { 300.0f, 240.0f }, { 97.5f, 97.5f } })
    {
        p.standaloneTempo = tempo;
        EXPECT_EQ (GrooveboxPlugin::sanitiseParameters (p).standaloneTempo, expected) << tempo;
    }
}

// The reader copies the parameters between two loads of a counter and retries if the counter
// moved. After eight spoiled copies it must return the defaults instead of looping on or handing
// out a mixed copy.
TEST (GrooveboxParameters, ReaderGivesUpAfterEightTornCopies)
{
    instrumenttests::EditHolder holder;
    GrooveboxPlugin::Ptr keep (new GrooveboxPlugin (holder.creationInfo (GrooveboxPlugin::xmlTypeName)));
    auto& plugin = static_cast<GrooveboxPlugin&> (*keep);

    auto written = GrooveboxFixture::pattern (gb::kick, { 0, 2 });
    // Marks the written set: the default is true, so this flag later tells the written values from
    // the defaults.
    written.syncToProject = false;
    plugin.setParameters (written);
    EXPECT_FALSE (plugin.getParameters().syncToProject);

    // A writer that lands between the two counter loads of every attempt.
    struct Context { GrooveboxPlugin* plugin; int attempts = 0; GrooveboxPlugin::Parameters value; } ctx { &plugin, 0, written };
    auto& block = pedagogical::GrooveboxTestPeer (plugin).published();
    block.betweenReadsTestContext = &ctx;
    // The hook runs on the reading thread, so the clash happens on every attempt without a second
    // thread or any timing luck. It captures nothing and reaches its data through the context
    // pointer.
    block.betweenReadsTestHook = [] (void* c)
    {
        auto& context = *static_cast<Context*> (c);
        ++context.attempts;
        pedagogical::GrooveboxTestPeer (*context.plugin).published().write (context.value);
    };

    const auto read = plugin.getParameters();
    EXPECT_EQ (ctx.attempts, 8);
    EXPECT_TRUE (read.syncToProject);                 // the defaults
    EXPECT_EQ (read.voices[gb::kick].steps[0], 0);

    // ctx lives on this stack frame and goes before the plugin does, so the hook must not stay
    // behind with a pointer to it.
    block.betweenReadsTestHook = nullptr;
}

//==============================================================================
TEST_F (GrooveboxFixture, StepsFallOnEighthNotesAt120Bpm)
{
    // Snare variant 0 ends after 0.238 s, so each step's onset stands alone.
    plugin->setParameters (pattern (gb::snare, { 0, 1, 2, 3, 4, 5, 6, 7 }));
    // Two passes of eight steps end at sample 176400. The extra 1000 samples let step 0 of the
    // third pass sound, which makes 17 onsets.
    driver.renderSpan (0.0, 2 * 8 * samplesPerStep + 1000);

    std::vector<int> expected;
    for (int step = 0; step <= 16; ++step)
        expected.push_back (step * samplesPerStep); // beats 4 and 8 are step 0 again
    EXPECT_EQ (driver.onsets(), expected);
    EXPECT_EQ (plugin->getCurrentStep(), 0);
}

// A start inside a step shows that step but does not play it. Only a start within a small
// tolerance after the step's beginning triggers it; otherwise the next step in the pattern sounds
// first.
TEST_F (GrooveboxFixture, PlaybackStartTriggersOnlyAStepThatBeginsThere)
{
    struct Case { double startSamples; int firstOnset; int stepShown; };
    // In the last case playback starts at 11025.7, too late for step 1. Step 2 at 22050 is 11024.3
    // samples away and lands on the next whole sample, 11025. In the first case step 1 is 11025 -
    // 4410 = 6615 samples away.
    const Case cases[] = {
        { 4410.0,                samplesPerStep - 4410,        0 }, // mid step 0: step 1 plays first
        { samplesPerStep,        0,                            1 }, // exactly on step 1
        { samplesPerStep + 0.4,  0,                            1 }, // within 0.55 samples of it
        { samplesPerStep + 0.7,  (int) std::ceil (2 * samplesPerStep - (samplesPerStep + 0.7)), 1 },
    };

    for (const auto& c : cases)
    {
        // A fresh edit and plugin for each case, so no clock position from the case before can
        // make the start look like a continuation.
        instrumenttests::EditHolder h;
        juce::ReferenceCountedObjectPtr<GrooveboxPlugin> p (new GrooveboxPlugin (h.creationInfo (GrooveboxPlugin::xmlTypeName)));
        instrumenttests::BlockDriver d (*p, rate);
        p->setParameters (pattern (gb::snare, { 1, 2 }));

        const double start = c.startSamples / rate;
        // The shown step is read after one short block, before rendering on could move it to the
        // next step.
        d.render (start, 64);
        EXPECT_EQ (p->getCurrentStep(), c.stepShown) << c.startSamples;
        // Starts exactly where the 64 samples ended, so the clock carries on and the onsets count
        // from the original start.
        d.renderSpan (start + 64 / rate, 2 * samplesPerStep);

        const auto onsets = d.onsets();
        ASSERT_FALSE (onsets.empty()) << c.startSamples;
        EXPECT_EQ (onsets.front(), c.firstOnset) << c.startSamples;
    }
}

TEST_F (GrooveboxFixture, LoopAndJumpRestartTheClockWhereThePlayheadLands)
{
    plugin->setParameters (pattern (gb::snare, { 0, 4, 5 }));

    driver.renderSpan (0.0, 2 * samplesPerStep);          // step 0 at 0, then into step 1
    EXPECT_EQ (driver.onsets(), std::vector<int> { 0 });

    // Looping back to 0: the playhead lands on step 0, which plays again.
    driver.clearOutput();
    // The block before ended at sample 22050, so time 0 is a jump back and the clock has to be
    // placed anew.
    driver.render (0.0, 512);
    EXPECT_EQ (driver.onsets(), std::vector<int> { 0 });

    // A jump onto step 4 plays it at once; a jump into the middle of it does not.
    driver.clearOutput();
    driver.render (4 * samplesPerStep / rate, 512);
    EXPECT_EQ (driver.onsets(), std::vector<int> { 0 });

    // Into the middle of step 4 nothing plays; a stream of blocks that follow each other
    // within two samples then picks up step 5, while a larger gap is a jump into its middle.
    for (auto [gapSamples, expectsStep5] : { std::pair { 1.8, true }, { 3.8, false } })
    {
        // Each round needs a clock without history; otherwise the position left by the round
        // before would decide how the first block is taken.
        plugin->reset();
        driver.clearOutput();
        driver.render ((4 * samplesPerStep + 3000) / rate, 512);
        EXPECT_TRUE (driver.onsets().empty());
        EXPECT_EQ (plugin->getCurrentStep(), 4);

        // Step 5 begins at 55125. Rendering stops just before sample 55124, so that is where the
        // next block is expected. A gap of 1.8 starts it at 55125.8, which is 0.8 past the onset
        // and too late for a fresh start, so step 5 sounds only because the block counts as a
        // continuation. A gap of 3.8 starts at 55127.8 and is a jump.
        const int lastSample = 5 * samplesPerStep - 1;
        driver.renderSpan ((4 * samplesPerStep + 3512) / rate, lastSample - (4 * samplesPerStep + 3512));
        driver.clearOutput();
        driver.render ((lastSample + gapSamples) / rate, 512);
        EXPECT_EQ (driver.onsets().size(), expectsStep5 ? 1u : 0u) << gapSamples;
    }
}

// Playback stops, jumps or loops: sounding voices fade out within 5 ms instead of stopping dead.
TEST_F (GrooveboxFixture, AllNotesOffFadesEveryVoiceOutQuickly)
{
    plugin->setParameters (pattern (gb::kick, { 0 }));
    driver.render (0.0, 512);
    ASSERT_TRUE (voice (gb::kick).active);
    float peakBefore = 0.0f;
    // The last 100 samples before the flag give the level that the start of the fade is measured
    // against.
    for (size_t i = 412; i < 512; ++i)
        peakBefore = std::max (peakBefore, std::abs (driver.channel (0)[i]));

    driver.flagAllNotesOff();
    // The transport is stopped here, so the pattern cannot trigger a new kick that would hide the
    // end of the fade.
    driver.render (512 / rate, 512, false);
    const auto& left = driver.channel (0);
    // 0.005 * 44100 is 220.5, rounded to 221 samples. The output holds both blocks, so the fade
    // starts at index 512 and must be exactly zero from 733 on.
    const int fade = (int) std::lround (0.005 * rate);
    float firstPeak = 0.0f, afterFade = 0.0f;
    for (int i = 512; i < 512 + 20; ++i)
        firstPeak = std::max (firstPeak, std::abs (left[(size_t) i]));
    for (int i = 512 + fade; i < 1024; ++i)
        afterFade = std::max (afterFade, std::abs (left[(size_t) i]));
    EXPECT_GT (firstPeak, 0.5f * peakBefore) << "not cut at once";
    EXPECT_EQ (afterFade, 0.0f) << "silent after the fade";
    EXPECT_FALSE (voice (gb::kick).active);
}

// Level and gain multiply into one factor for the whole waveform. Levels 1, 2 and 3 stand for
// 0.45, 0.72 and 1, so level 2 at gain 0.5 gives 0.72 * 0.5 = 0.36. The shape of the sound must
// not change with either.
TEST_F (GrooveboxFixture, LevelAndGainScaleTheVoice)
{
    // Uses its own plugin on each call, so every kick starts from the same state and differs from
    // the reference only by its factor.
    auto renderKick = [] (int level, float gain)
    {
        instrumenttests::EditHolder h;
        juce::ReferenceCountedObjectPtr<GrooveboxPlugin> p (new GrooveboxPlugin (h.creationInfo (GrooveboxPlugin::xmlTypeName)));
        instrumenttests::BlockDriver d (*p, rate);
        auto params = pattern (gb::kick, { 0 }, level);
        params.voices[gb::kick].gain = gain;
        p->setParameters (params);
        d.renderSpan (0.0, 4096);
        return d.channel (0);
    };

    const auto reference = renderKick (3, 1.0f);
    struct Case { int level; float gain; float ratio; };
    for (auto c : { Case { 1, 1.0f, 0.45f }, Case { 2, 1.0f, 0.72f }, Case { 3, 0.5f, 0.5f }, Case { 2, 0.5f, 0.36f },
                    Case { 3, 0.0f, 0.0f }, Case { 0, 1.0f, 0.0f } })
    {
        const auto out = renderKick (c.level, c.gain);
        // Every 97th sample is enough to follow the waveform through its 4096 samples without
        // comparing each one.
        for (size_t i = 0; i < out.size(); i += 97)
            ASSERT_NEAR (out[i], reference[i] * c.ratio, 1e-5f) << "level " << c.level << " gain " << c.gain << " at " << i;
    }
}

// A trigger at zero gain is dropped rather than restarting the voice in silence. A voice already
// sounding also keeps the amplitude it was triggered with, whatever the new gain is.
TEST_F (GrooveboxFixture, ZeroGainDoesNotCutASoundingVoice)
{
    plugin->setParameters (pattern (gb::kick, { 0, 1 }));
    // Ends right before step 1, so the first kick is ringing when the gain drops and step 1 is the
    // first trigger to meet the new value.
    driver.renderSpan (0.0, samplesPerStep);
    auto silenced = pattern (gb::kick, { 0, 1 });
    silenced.voices[gb::kick].gain = 0.0f;
    plugin->setParameters (silenced);
    driver.renderSpan (samplesPerStep / rate, 4096);

    // The first kick goes on undisturbed: the same output as a pattern without step 1.
    instrumenttests::EditHolder h;
    juce::ReferenceCountedObjectPtr<GrooveboxPlugin> single (new GrooveboxPlugin (h.creationInfo (GrooveboxPlugin::xmlTypeName)));
    instrumenttests::BlockDriver reference (*single, rate);
    single->setParameters (pattern (gb::kick, { 0 }));
    reference.renderSpan (0.0, samplesPerStep + 4096);

    // Exact equality, although the two runs were split into spans at different places: the output
    // must not depend on where a span ends.
    EXPECT_EQ (driver.channel (0), reference.channel (0));
    // Guards against a hollow match: the kick must still be sounding at the end.
    EXPECT_NE (driver.channel (0).back(), 0.0f);
}

TEST_F (GrooveboxFixture, HiHatsChokeEachOther)
{
    // A step with both hats plays only the closed one.
    auto both = pattern (gb::openHat, { 0 });
    both.voices[gb::closedHat].steps[0] = 3;
    plugin->setParameters (both);
    driver.renderSpan (0.0, 8192);
    EXPECT_FALSE (voice (gb::openHat).active);

    instrumenttests::EditHolder h;
    juce::ReferenceCountedObjectPtr<GrooveboxPlugin> closedOnly (new GrooveboxPlugin (h.creationInfo (GrooveboxPlugin::xmlTypeName)));
    instrumenttests::BlockDriver reference (*closedOnly, rate);
    closedOnly->setParameters (pattern (gb::closedHat, { 0 }));
    reference.renderSpan (0.0, 8192);
    // The dropped open hat must leave no trace in the output, not even for a single sample.
    EXPECT_EQ (driver.channel (0), reference.channel (0));

    // An open hat still ringing is cut by the next closed hat, and the other way round.
    auto sequence = pattern (gb::openHat, { 0, 2 });
    sequence.voices[gb::closedHat].steps[1] = 2;
    // Clears the hat still held from the first part and the clock position, so the new sequence
    // starts on step 0.
    plugin->reset();
    plugin->setParameters (sequence);
    // Stops 10 samples short of step 1. The next 20 samples cross the boundary, which pins the
    // choke to the closed hat's trigger.
    driver.renderSpan (0.0, samplesPerStep - 10);
    EXPECT_TRUE (voice (gb::openHat).active);
    driver.renderSpan ((samplesPerStep - 10) / rate, 20);
    EXPECT_FALSE (voice (gb::openHat).active);
    EXPECT_TRUE (voice (gb::closedHat).active);
    // Runs from 10 samples after step 1 to 10 samples after step 2, where the open hat has just
    // been triggered again.
    driver.renderSpan ((samplesPerStep + 10) / rate, samplesPerStep);
    EXPECT_TRUE (voice (gb::openHat).active);
    EXPECT_FALSE (voice (gb::closedHat).active);
}

// Velocity is split into three bands with the same factors as the step levels: 1 to 42 gives 0.45,
// 43 to 84 gives 0.72 and 85 to 127 gives 1. The cases sit on both sides of each border.
TEST_F (GrooveboxFixture, MidiNotesTriggerVoicesByVelocity)
{
    struct Case { int note; int velocity; int voice; float amplitude; };
    const Case cases[] = {
        { 46, 100, gb::openHat,    1.0f },
        { 36,  85, gb::kick,       1.0f },
        { 38,  84, gb::snare,      0.72f },
        { 39,  43, gb::clap,       0.72f },
        { 45,  42, gb::percussion, 0.45f },
        { 42,   1, gb::closedHat,  0.45f },
        { 37, 127, -1,             0.0f },  // not a voice
    };

    for (const auto& c : cases)
    {
        plugin->reset();
        driver.addMidi (juce::MidiMessage::noteOn (10, c.note, (juce::uint8) c.velocity), 10);
        driver.render (0.0, 64, false);

        // Checks all voices, so a note must start its own voice and no other. Voice -1 matches no
        // index, which means note 37 must start nothing.
        for (int v = 0; v < gb::numVoices; ++v)
        {
            EXPECT_EQ (voice (v).active, v == c.voice) << "note " << c.note << " voice " << v;
            if (v == c.voice)
            {
                EXPECT_FLOAT_EQ (voice (v).amplitude, c.amplitude) << c.note;
            }
        }
    }

    // Notes are handled at their own sample, in time order whatever the arrival order.
    plugin->reset();
    driver.clearOutput();
    driver.addMidi (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100), 300);
    // Controller 123 is all notes off. It is added after the note but lies 100 samples earlier, so
    // handling by arrival would fade the snare that starts at 300.
    driver.addMidi (juce::MidiMessage::controllerEvent (10, 123, 0), 200);
    driver.render (0.0, 512, false);
    EXPECT_EQ (driver.onsets(), std::vector<int> { 300 });
}

// While rendering, triggers outside the range are dropped altogether, whether they come from the
// pattern or from MIDI. The voices stay inactive, which is more than muting their output.
TEST_F (GrooveboxFixture, ExportRangeGatesStepsAndNotes)
{
    plugin->setParameters (pattern (gb::snare, { 0 }));
    // The range is given in seconds and covers samples 100 to 700 of the block rendered below.
    plugin->setRenderRange (100.0 / rate, 700.0 / rate);

    driver.addMidi (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 50);  // before the range
    driver.addMidi (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100), 200); // inside
    driver.addMidi (juce::MidiMessage::noteOn (10, 39, (juce::uint8) 100), 800); // after
    driver.render (0.0, 1024, true, true);

    EXPECT_EQ (driver.onsets(), std::vector<int> { 200 }); // step 0 at sample 0 is outside too
    EXPECT_FALSE (voice (gb::kick).active);
    EXPECT_FALSE (voice (gb::clap).active);

    // Outside a render the range does not matter.
    plugin->reset();
    driver.clearOutput();
    driver.render (0.0, 256, true, false);
    EXPECT_EQ (driver.onsets(), std::vector<int> { 0 });
}

// Turns a time range into sample indices within a block: firstInside is the first sample in the
// range and firstAfter the first one past it, both held to 0 to 100. Equal values mean that no
// sample is inside.
TEST (GrooveboxRenderRange, SampleSpanOfABlock)
{
    const double u = 1.0 / 1000.0;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double start, end; int firstInside, firstAfter; };
    // With 1 ms per sample, 0.0105 s is 10.5 samples and rounds up to 11. A start a hair past 10
    // still gives 10, so rounding noise does not cost a sample. Ranges wholly before or after the
    // block come out empty, as 0, 0 and 100, 100.
    for (auto c : { Case { -inf, inf, 0, 100 }, Case { 0.0105, 0.05, 11, 50 }, Case { 0.0100000000001, 0.2, 10, 100 },
                    Case { -1.0, -0.5, 0, 0 }, Case { 0.5, 0.6, 100, 100 } })
    {
        const auto span = gb::getRenderRangeSamples (c.start, c.end, 0.0, u, 100);
        EXPECT_EQ (span.firstInside, c.firstInside) << c.start;
        EXPECT_EQ (span.firstAfter, c.firstAfter) << c.end;
    }
}

TEST_F (GrooveboxFixture, SetRenderRangeRepairsItsArguments)
{
    pedagogical::GrooveboxTestPeer proc { *plugin };
    // NaN opens the side it stands on, so two of them give a range without limits.
    plugin->setRenderRange (std::nan (""), std::nan (""));
    EXPECT_EQ (proc.renderRangeStart(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (proc.renderRangeEnd(), std::numeric_limits<double>::infinity());
    // An end before the start is raised to the start, which leaves an empty range rather than a
    // reversed one.
    plugin->setRenderRange (2.0, 1.0);
    EXPECT_EQ (proc.renderRangeEnd(), 2.0);
}

//==============================================================================
TEST_F (GrooveboxFixture, OwnClocksRunWhileTheTransportIsStopped)
{
    // Project clock: following the project, transport stopped, project playing, at the project tempo.
    plugin->setParameters (pattern (gb::snare, { 0, 1, 2 }));
    // An eighth note at 60 BPM lasts 0.5 s, or 22050 samples. At the 100 BPM used further down it
    // lasts 0.3 s, or 13230.
    plugin->setProjectTempo (60.0);
    plugin->setProjectPlaying (true);
    driver.renderSpan (0.0, 3 * 22050, 512, false);
    EXPECT_EQ (driver.onsets(), (std::vector<int> { 0, 22050, 44100 }));

    // Free tempo: not following the project, own tempo; switching clocks restarts at step 0.
    auto standalone = pattern (gb::snare, { 0, 1, 2 });
    standalone.syncToProject = false;
    standalone.standaloneRunning = true;
    standalone.standaloneTempo = 100.0f;
    // The project is still marked as playing, so syncToProject alone must pick the clock. An onset
    // at 0 shows that the pattern began again instead of going on from step 3.
    plugin->setParameters (standalone);
    driver.clearOutput();
    driver.renderSpan (0.0, 3 * 13230, 512, false);
    EXPECT_EQ (driver.onsets(), (std::vector<int> { 0, 13230, 26460 }));

    // Stopped: no step is shown.
    standalone.standaloneRunning = false;
    plugin->setParameters (standalone);
    // Read without rendering another block: the step must clear as soon as the parameters say
    // stopped.
    EXPECT_EQ (plugin->getCurrentStep(), -1);
}

// In an edit whose transport is stopped, the groovebox's track comes to rest with the pattern;
// started on its own clock, the pattern sounds from the next block and keeps going.
TEST (GrooveboxInAStoppedEdit, ItsOwnClockKeepsItsTrackRunning)
{
    struct Case
    {
        const char* name;
        // Starts one of the two clocks. It gets the pattern's parameters because the free tempo is
        // switched on through them, while the project's clock has a setter of its own.
        std::function<void (GrooveboxPlugin&, GrooveboxPlugin::Parameters&)> start;
    };
    const Case cases[] = {
        { "free tempo", [] (GrooveboxPlugin& g, GrooveboxPlugin::Parameters& p)
          {
              p.syncToProject = false;
              p.standaloneRunning = true;
              g.setParameters (p);
          } },
        { "the project's clock", [] (GrooveboxPlugin& g, GrooveboxPlugin::Parameters&) { g.setProjectPlaying (true); } },
    };

    for (auto& c : cases)
    {
        instrumenttests::EditHolder holder;
        auto& edit = *holder.edit;
        edit.ensureNumberOfAudioTracks (1);
        auto* groovebox = new GrooveboxPlugin (holder.creationInfo (GrooveboxPlugin::xmlTypeName));
        // The plugin list takes a counted reference, which keeps the plugin alive; the raw pointer
        // is only used while the edit exists.
        edit.getAudioTrack (0)->getPluginList().insertPlugin (engine::Plugin::Ptr (groovebox), 0);
        auto& transport = edit.getTransport();
        transport.setPlaybackFormat (rate, 512);
        transport.ensureContextAllocated();
        auto* context = transport.getCurrentPlaybackContext();
        ASSERT_NE (context, nullptr);

        // A kick on every step, so that once a clock runs there is no long silent stretch in the
        // pattern.
        auto everyStep = GrooveboxFixture::pattern (gb::kick, { 0, 1, 2, 3, 4, 5, 6, 7 });
        groovebox->setParameters (everyStep);

        // The loudest sample of the next `seconds`.
        auto run = [&] (double seconds)
        {
            juce::AudioBuffer<float> block (2, 512);
            float loudest = 0.0f;
            // The time is rounded up to whole blocks of 512: half a second is 43.07 blocks, so 44
            // are processed.
            for (int n = (int) std::ceil (seconds * rate / 512); --n >= 0;)
            {
                engine::callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 512); });
                loudest = std::max (loudest, block.getMagnitude (0, 512));
            }
            return loudest;
        };

        // The tail is 6 seconds, so after 7 the graph must have come to rest. Without this state
        // the checks below would not show that starting a clock wakes the track.
        run (7.0); // beyond the groovebox's tail
        EXPECT_FALSE (context->isGraphRunning()) << c.name;

        c.start (*groovebox, everyStep);
        EXPECT_GT (run (512 / rate), 0.1f) << c.name;
        run (2.0);
        EXPECT_GT (run (0.5), 0.1f) << c.name << ": two steps in half a second";
        EXPECT_TRUE (context->isGraphRunning()) << c.name;
    }
}

// The shown step comes from whichever clock is running. It is -1 when none is, and it clears on
// setProjectPlaying (false) without waiting for a block.
TEST_F (GrooveboxFixture, CurrentStepFollowsTheTransportAndClearsWhenIdle)
{
    plugin->setParameters (pattern (gb::kick, { 0 }));
    driver.renderSpan (0.0, 3 * samplesPerStep + 10);
    EXPECT_EQ (plugin->getCurrentStep(), 3);

    driver.render (0.0, 64, false); // transport stopped, project not playing
    EXPECT_EQ (plugin->getCurrentStep(), -1);

    plugin->setProjectTempo (120.0);
    plugin->setProjectPlaying (true);
    driver.render (0.0, 64, false);
    EXPECT_EQ (plugin->getCurrentStep(), 0);
    plugin->setProjectPlaying (false);
    EXPECT_EQ (plugin->getCurrentStep(), -1);
}

// reset() has to restore everything that shapes the sound, including the noise state, or the
// second run would differ in some sample.
TEST_F (GrooveboxFixture, SameInputGivesTheSameOutputAfterReset)
{
    GrooveboxPlugin::Parameters p;
    // The voices get different strides and levels so that many overlap. Voice 1, for example,
    // plays steps 0, 2, 4 and 6 at levels 2, 1, 3 and 2.
    for (int v = 0; v < gb::numVoices; ++v)
        for (int s = 0; s < 8; s += (v % 3) + 1)
            p.voices[(size_t) v].steps[(size_t) s] = (std::uint8_t) (1 + (s + v) % 3);
    plugin->setParameters (p);

    driver.renderSpan (0.0, 44100);
    // Must be a copy, since clearOutput() empties the driver's buffer before the second run.
    const auto first = driver.channel (1);
    plugin->reset();
    driver.clearOutput();
    driver.renderSpan (0.0, 44100);
    EXPECT_EQ (driver.channel (1), first);
}

// Folding adds both sides and scales by the square root of one half. A centred sound of level m
// sits at 0.7071 m on each side, so it comes back as m.
TEST_F (GrooveboxFixture, MonoOutputFoldsBothSides)
{
    instrumenttests::BlockDriver stereo (*plugin, rate, 2);
    plugin->setParameters (pattern (gb::openHat, { 0 }));
    stereo.render (0.0, 256);

    // The open hat from the stereo run is still sounding; without a reset the mono run would not
    // start from the same state.
    plugin->reset();
    instrumenttests::BlockDriver mono (*plugin, rate, 1);
    mono.render (0.0, 256);

    for (size_t i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ (mono.channel (0)[i], (stereo.channel (0)[i] + stereo.channel (1)[i]) * 0.70710677f);
}

// With nowhere to write, the clock and the triggers must still advance. Ten samples into step 1
// the shown step and the kick prove that the block was not skipped.
TEST_F (GrooveboxFixture, BufferWithoutChannelsStillRunsThePattern)
{
    instrumenttests::BlockDriver silent (*plugin, rate, 0);
    plugin->setParameters (pattern (gb::kick, { 0, 1 }));
    silent.renderSpan (0.0, samplesPerStep + 10);
    EXPECT_EQ (plugin->getCurrentStep(), 1);
    EXPECT_TRUE (voice (gb::kick).active);
}

//==============================================================================
TEST (GrooveboxRegistration, RegistersOnceUnderItsTypeId)
{
    instrumenttests::EditHolder holder;
    // The manager may already hold other types, so only the difference counts: two calls must add
    // exactly one.
    const int typesBefore = holder.engine.getPluginManager().getNumTypes();
    pedagogical::registerGrooveboxPlugin (holder.engine);
    pedagogical::registerGrooveboxPlugin (holder.engine);
    EXPECT_EQ (holder.engine.getPluginManager().getNumTypes(), typesBefore + 1);

    // Creating the plugin by its type id shows that the registration leads to this class, not just
    // that a type was added.
    auto plugin = holder.edit->getPluginCache().createNewPlugin ("zendrelGroovebox");
    auto* groovebox = dynamic_cast<GrooveboxPlugin*> (plugin.get());
    ASSERT_NE (groovebox, nullptr);
    EXPECT_EQ (groovebox->getName(), "Zendrel Groovebox");
    EXPECT_EQ (groovebox->getShortName (10), "Groovebox");
    EXPECT_EQ (groovebox->getPluginType(), "zendrelGroovebox");
    EXPECT_EQ (groovebox->getNumOutputChannelsGivenInputs (0), 2);
    // The stopped-edit test counts on this length when it waits 7 seconds for the track to come to
    // rest.
    EXPECT_EQ (groovebox->getTailLength(), 6.0);
    EXPECT_FALSE (groovebox->noTail());
    EXPECT_TRUE (groovebox->isSynth() && groovebox->takesMidiInput() && ! groovebox->takesAudioInput());
    EXPECT_EQ (groovebox->getCurrentStep(), -1);

    juce::StringArray ins, outs;
    groovebox->getChannelNames (&ins, &outs);
    EXPECT_TRUE (ins.isEmpty());
    EXPECT_EQ (outs, juce::StringArray ({ "Left", "Right" }));
}

} // namespace
