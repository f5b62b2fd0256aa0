// Audition notes: played as live MIDI into the instrument's engine track, at once when a playback
// context exists, 35 ms later when one had to be made, and never once a later request overtook them.

#include "MidiTestSupport.h"

#include "engine/AudioTrack.h"
#include "engine/MidiMessageArray.h"
#include "engine/TransportControl.h"

namespace zendrel::test
{
namespace
{
class InstrumentAudition : public ShellFixture
{
protected:
    // An audio track first, so the instruments' engine tracks come after it: synth, groovebox, external.
    MainComponent& makeProject()
    {
        auto& m = makeMain();
        m.stopTimer();
        m.addAudioTrack (1);
        m.addInstrumentTrack();
        m.addInstrumentTrack();
        m.addExternalMidiTrack();
        auto& model = MainComponentTestAccess::project (m);
        model.instrumentTracks[1].instrument = pedagogical::grooveboxInstrumentType;
        m.syncEngineFromProject (false);
        return m;
    }

    juce::String trackId (int instrument) { return MainComponentTestAccess::project (*main).instrumentTracks[(size_t) instrument].id; }

    // What the engine track of each model track received since the last call, as descriptions.
    std::vector<juce::StringArray> takeInjected()
    {
        std::vector<juce::StringArray> injected;
        for (auto* track : engine::getAudioTracks (*main->getEdit()))
        {
            engine::MidiMessageArray messages;
            track->readLiveMidi (messages);
            juce::StringArray descriptions;
            for (auto& message : messages)
                descriptions.add (message.getDescription() + (message.isNoteOn() ? " v" + juce::String (message.getVelocity()) : juce::String()));
            injected.push_back (descriptions);
        }
        return injected;
    }

    juce::StringArray injectedIntoSynth()
    {
        auto injected = takeInjected();
        for (size_t i = 0; i < injected.size(); ++i)
        {
            if (i == 1)
                continue;
            EXPECT_TRUE (injected[i].isEmpty()) << "engine track " << i << ": " << injected[i].joinIntoString (", ");
        }
        return injected[1];
    }

    static void waitMs (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
};

TEST_F (InstrumentAudition, ANoteOnWaitsForANewPlaybackContextAndItsNoteOffCancelsIt)
{
    auto& m = makeProject();
    auto& transport = m.getEdit()->getTransport();
    ASSERT_FALSE (transport.isPlayContextActive());

    m.sendInstrumentAuditionMidi (trackId (0), 60, true);
    EXPECT_TRUE (transport.isPlayContextActive());
    EXPECT_TRUE (injectedIntoSynth().isEmpty()) << "the new graph gets 35 ms first";
    waitMs (80);
    EXPECT_EQ (injectedIntoSynth(), juce::StringArray ("Note on C3 Velocity 102 Channel 1 v102"));

    // The context exists now: on and off go at once, in order.
    m.sendInstrumentAuditionMidi (trackId (0), 62, true);
    m.sendInstrumentAuditionMidi (trackId (0), 62, false);
    EXPECT_EQ (injectedIntoSynth(), juce::StringArray ({ "Note on D3 Velocity 102 Channel 1 v102", "Note off D3 Velocity 0 Channel 1" }));

    // A rebuild drops the context: a note released within the 35 ms never sounds.
    m.syncEngineFromProject (false);
    m.sendInstrumentAuditionMidi (trackId (0), 64, true);
    m.sendInstrumentAuditionMidi (trackId (0), 64, false);
    EXPECT_EQ (injectedIntoSynth(), juce::StringArray ("Note off E3 Velocity 0 Channel 1"));
    waitMs (80);
    EXPECT_TRUE (injectedIntoSynth().isEmpty()) << "the delayed note-on was overtaken";
}

TEST_F (InstrumentAudition, AllNotesOffSilencesTheTrackAndOvertakesItsWaitingNotes)
{
    auto& m = makeProject();
    m.sendInstrumentAuditionMidi (trackId (0), 60, true); // waits for the new playback context
    m.sendInstrumentAuditionMidi (trackId (0), 67, true); // the context exists now: at once
    m.sendInstrumentAuditionMidi (trackId (0), -1, false);
    EXPECT_EQ (injectedIntoSynth().joinIntoString (" | "), "Note on G3 Velocity 102 Channel 1 v102 | All sound off Channel 1");
    waitMs (80);
    EXPECT_TRUE (injectedIntoSynth().isEmpty()) << "the waiting note-on was overtaken";
}

TEST_F (InstrumentAudition, OnlySynthesisersAndSamplersAreAuditioned)
{
    auto& m = makeProject();
    m.getEdit()->getTransport().ensureContextAllocated();
    for (const auto& id : { trackId (1), trackId (2), juce::String ("no-such-track"), MainComponentTestAccess::project (m).tracks[0].id })
        m.sendInstrumentAuditionMidi (id, 60, true);
    m.sendInstrumentAuditionMidi (trackId (0), 128, true);
    m.sendInstrumentAuditionMidi (trackId (0), -1, true);
    for (const auto& received : takeInjected())
        EXPECT_TRUE (received.isEmpty()) << received.joinIntoString (", ");

    MainComponentTestAccess::project (m).instrumentTracks[0].instrument = pedagogical::samplerInstrumentType;
    m.sendInstrumentAuditionMidi (trackId (0), 60, true);
    EXPECT_EQ (injectedIntoSynth().size(), 1) << "the sampler is auditioned too";
}

TEST_F (InstrumentAudition, ADelayedNoteFindsTheMainWindowGone)
{
    auto& m = makeProject();
    m.sendInstrumentAuditionMidi (trackId (0), 60, true);
    main.reset(); // within the 35 ms
    waitMs (80);  // the delayed delivery finds the component gone
    SUCCEED();
}
} // namespace
} // namespace zendrel::test
