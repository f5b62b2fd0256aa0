/*
 * Checks how ProjectModel creates instrument tracks and changes what they play, their sound
 * settings and their MIDI input. The tests call setters with a track id and read the track back;
 * the fixture supplies one synth track, and tests that need untouched state build their own model.
 * For the instrument setters true means that something changed, so false covers a refused value,
 * an unsuitable track and a repeat of what is stored. setMidiInput differs: it also returns true
 * when nothing changes.
 */
#include "model/ProjectModel.h"

#include <gtest/gtest.h>
#include <functional>

using namespace pedagogical;

namespace
{
// Members initialise in declaration order and trackId calls into model, so model has to stay
// first.
struct InstrumentFixture : ::testing::Test
{
    ProjectModel model;
    juce::String trackId = model.addInstrumentTrack ("Synth").id;

    // Looks the track up on each call, so no earlier reference has to survive another
    // addInstrumentTrack. The result is dereferenced unchecked: the track must still exist.
    InstrumentTrack& track()    { return *model.findInstrumentTrack (trackId); }
};
}

// A blank name takes the number of existing tracks plus one, so two tracks lead to "Instrument 3".
// Creation trims but does not shorten the 60 digits, whereas renameTrack cuts to 48 characters.
TEST (InstrumentTrackCreation, NamesAreTrimmedAndBlankNamesNumbered)
{
    struct Case { int existing; const char* name; const char* expected; };
    const Case cases[] = {
        { 0, "  Basse  ", "Basse" },
        { 2, "", "Instrument 3" },
        { 2, "   ", "Instrument 3" },
        { 0, "  123456789012345678901234567890123456789012345678901234567890",
             "123456789012345678901234567890123456789012345678901234567890" },   // not cut
    };

    for (const auto& c : cases)
    {
        ProjectModel model;
        for (int i = 0; i < c.existing; ++i)
            model.addInstrumentTrack ("x");

        const auto& added = model.addInstrumentTrack (c.name);
        EXPECT_EQ (added.name, c.expected) << c.name;
        EXPECT_EQ (added.id.length(), 32);
        EXPECT_EQ (added.instrument, "synth");
        EXPECT_EQ (added.midiInputId, "all_midi_in");
        // The reference has to be the stored track, not a copy: other tests edit the track through
        // it, for instance to make it "external".
        EXPECT_EQ (&added, &model.instrumentTracks.back());
        EXPECT_EQ (model.findInstrumentTrack (added.id), &added);
    }

    ProjectModel model;
    EXPECT_EQ (model.findInstrumentTrack ("nope"), nullptr);
}

TEST_F (InstrumentFixture, SamplerSourceIsKeptAcrossInstrumentSwitches)
{
    const juce::File sample ("/samples/Kick.wav");

    // An empty file means the stored source is to be used. None is stored yet, so the switch is
    // refused and the track stays a synth.
    EXPECT_FALSE (model.setInstrumentType (trackId, "sampler", {})) << "no source anywhere";
    EXPECT_EQ (track().instrument, "synth");

    EXPECT_TRUE (model.setInstrumentType (trackId, "sampler", sample));
    EXPECT_FALSE (model.setInstrumentType (trackId, "sampler", juce::File ("/SAMPLES/kick.WAV")))
        << "same source, compared without regard to case";
    EXPECT_TRUE (model.setInstrumentType (trackId, "sampler", juce::File ("/samples/Snare.wav")));
    // Leaving the sampler with an empty file must not clear samplerSource, because the switch back
    // below passes no file and relies on finding Snare.wav.
    EXPECT_TRUE (model.setInstrumentType (trackId, "synth", {}));
    EXPECT_EQ (track().samplerSource, juce::File ("/samples/Snare.wav"));
    EXPECT_FALSE (model.setInstrumentType (trackId, "synth", {}));

    EXPECT_TRUE (model.setInstrumentType (trackId, "sampler", {}));
    EXPECT_EQ (track().instrument, "sampler");
    EXPECT_EQ (track().samplerSource, juce::File ("/samples/Snare.wav"));

    EXPECT_TRUE (model.setInstrumentType (trackId, "groovebox", {}));
    // This setter cannot choose "external", and it matches type names with case, unlike the source
    // paths above.
    EXPECT_FALSE (model.setInstrumentType (trackId, "external", {}));
    EXPECT_FALSE (model.setInstrumentType (trackId, "Synth", {}));
    EXPECT_FALSE (model.setInstrumentType ("missing", "synth", {}));
    EXPECT_EQ (track().instrument, "groovebox");
}

TEST_F (InstrumentFixture, EverySetterRefusesAnExternalTrackButAcceptsABuiltInOne)
{
    // Both states have to differ from the defaults, or the first call on the built-in track would
    // report no change.
    auto synth = SynthState {};
    synth.cutoffHz = 800.0;
    auto sampler = SamplerState {};
    sampler.reverse = true;

    // Each entry takes the model and an id, so the same call can run against the external, the
    // missing and the built-in track. The values differ from a new track's, such as root note 48
    // against 60.
    const std::vector<std::pair<const char*, std::function<bool (ProjectModel&, const juce::String&)>>> setters = {
        { "type", [] (ProjectModel& m, const juce::String& id) { return m.setInstrumentType (id, "groovebox", {}); } },
        { "synth", [=] (ProjectModel& m, const juce::String& id) { return m.setSynthState (id, synth); } },
        { "sampler", [=] (ProjectModel& m, const juce::String& id) { return m.setSamplerState (id, sampler); } },
        { "root", [] (ProjectModel& m, const juce::String& id) { return m.setSamplerRootNote (id, 48); } },
        { "step", [] (ProjectModel& m, const juce::String& id) { return m.setGrooveboxStep (id, 0, 0, 3); } },
        { "volume", [] (ProjectModel& m, const juce::String& id) { return m.setGrooveboxVoiceVolume (id, 1, -6.0); } },
        { "variant", [] (ProjectModel& m, const juce::String& id) { return m.setGrooveboxVoiceVariant (id, 2, 2); } },
        { "sync", [] (ProjectModel& m, const juce::String& id) { return m.setGrooveboxSyncMode (id, 1); } },
        { "tempo", [] (ProjectModel& m, const juce::String& id) { return m.setGrooveboxStandaloneTempo (id, 90.0); } },
    };

    auto& external = model.addInstrumentTrack ("Ext");
    external.instrument = "external";
    const auto externalId = external.id;

    // The entries share one track and run in order: "type" turns it into a groovebox first, so the
    // synth and sampler entries also show that state is accepted for an instrument that is not
    // selected.
    for (const auto& [name, setter] : setters)
    {
        EXPECT_FALSE (setter (model, externalId)) << name;
        EXPECT_FALSE (setter (model, "missing")) << name;
        EXPECT_TRUE (setter (model, trackId)) << name;
        EXPECT_FALSE (setter (model, trackId)) << name << ": unchanged the second time";
    }

    const auto& untouched = *model.findInstrumentTrack (externalId);
    EXPECT_EQ (untouched.instrument, "external");
    EXPECT_EQ (untouched.synth, SynthState {});
    EXPECT_EQ (untouched.samplerRootNote, 60);
    EXPECT_EQ (untouched.groovebox.voices[0].steps[0], 0);
}

// Several cases sit on either side of a limit: voice 5 with step 7 is accepted while voice 6 and
// step 8 are refused, and +6 dB passes where +7 dB does not. The variant limit depends on the
// voice: 2 is valid for voice 1 but not for voice 4.
TEST_F (InstrumentFixture, ValuesOutsideTheirRangesAreRefusedNotClamped)
{
    // NaN is neither below nor above any number, so a range check written as "below low or above
    // high" would let it through.
    const auto notANumber = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* what; std::function<bool (ProjectModel&, const juce::String&)> call; bool accepted; };
    const Case cases[] = {
        { "clap variant 1", [] (auto& m, auto& id) { return m.setGrooveboxVoiceVariant (id, 4, 1); }, true },
        { "clap variant 2", [] (auto& m, auto& id) { return m.setGrooveboxVoiceVariant (id, 4, 2); }, false },
        { "snare variant 2", [] (auto& m, auto& id) { return m.setGrooveboxVoiceVariant (id, 1, 2); }, true },
        { "variant -1", [] (auto& m, auto& id) { return m.setGrooveboxVoiceVariant (id, 1, -1); }, false },
        { "voice 6", [] (auto& m, auto& id) { return m.setGrooveboxVoiceVariant (id, 6, 1); }, false },
        { "step level 4", [] (auto& m, auto& id) { return m.setGrooveboxStep (id, 0, 0, 4); }, false },
        { "step index 8", [] (auto& m, auto& id) { return m.setGrooveboxStep (id, 0, 8, 1); }, false },
        { "step index 7", [] (auto& m, auto& id) { return m.setGrooveboxStep (id, 5, 7, 1); }, true },
        { "volume +7 dB", [] (auto& m, auto& id) { return m.setGrooveboxVoiceVolume (id, 0, 7.0); }, false },
        { "volume +6 dB", [] (auto& m, auto& id) { return m.setGrooveboxVoiceVolume (id, 0, 6.0); }, true },
        { "volume NaN", [=] (auto& m, auto& id) { return m.setGrooveboxVoiceVolume (id, 0, notANumber); }, false },
        { "volume -61 dB", [] (auto& m, auto& id) { return m.setGrooveboxVoiceVolume (id, 0, -61.0); }, false },
        { "tempo 250", [] (auto& m, auto& id) { return m.setGrooveboxStandaloneTempo (id, 250.0); }, false },
        { "tempo 40", [] (auto& m, auto& id) { return m.setGrooveboxStandaloneTempo (id, 40.0); }, true },
        { "tempo NaN", [=] (auto& m, auto& id) { return m.setGrooveboxStandaloneTempo (id, notANumber); }, false },
        { "sync 2", [] (auto& m, auto& id) { return m.setGrooveboxSyncMode (id, 2); }, false },
        { "root 128", [] (auto& m, auto& id) { return m.setSamplerRootNote (id, 128); }, false },
        { "root 0", [] (auto& m, auto& id) { return m.setSamplerRootNote (id, 0); }, true },
    };

    for (const auto& c : cases)
    {
        ProjectModel fresh;
        const auto id = fresh.addInstrumentTrack ({}).id;
        // This has to be a copy; a reference would compare the groovebox with itself after the
        // call.
        const auto before = fresh.instrumentTracks.front().groovebox;
        EXPECT_EQ (c.call (fresh, id), c.accepted) << c.what;
        if (! c.accepted)
        {
            const auto& after = fresh.instrumentTracks.front().groovebox;
            for (size_t v = 0; v < after.voices.size(); ++v)
            {
                EXPECT_EQ (after.voices[v].steps, before.voices[v].steps) << c.what;
                EXPECT_EQ (after.voices[v].volumeDb, before.voices[v].volumeDb) << c.what;
                EXPECT_EQ (after.voices[v].variant, before.voices[v].variant) << c.what;
            }
            EXPECT_EQ (after.standaloneTempo, before.standaloneTempo) << c.what;
            EXPECT_EQ (fresh.instrumentTracks.front().samplerRootNote, 60) << c.what;
        }
    }
}

TEST_F (InstrumentFixture, StatesAreValidatedComparedWithinToleranceAndKeptWhateverPlays)
{
    auto invalid = SynthState {};
    invalid.octave = 2;
    EXPECT_FALSE (model.setSynthState (trackId, invalid));

    // The two offsets bracket the tolerance: 5.0e-10 counts as unchanged, while 2.0e-9 further
    // down is stored.
    auto nearlySame = SynthState {};
    nearlySame.cutoffHz += 5.0e-10;
    EXPECT_FALSE (model.setSynthState (trackId, nearlySame));

    ASSERT_TRUE (model.setInstrumentType (trackId, "sampler", juce::File ("/a.wav")));
    auto changed = SynthState {};
    changed.cutoffHz += 2.0e-9;
    EXPECT_TRUE (model.setSynthState (trackId, changed)) << "stored while the sampler plays";
    EXPECT_DOUBLE_EQ (track().synth.cutoffHz, changed.cutoffHz);

    // The window needs a minimum length: 0.305 - 0.3 = 0.005 is refused, 0.31 - 0.3 = 0.01 is
    // accepted.
    auto narrowWindow = SamplerState {};
    narrowWindow.startRatio = 0.3;
    narrowWindow.endRatio = 0.305;
    EXPECT_FALSE (model.setSamplerState (trackId, narrowWindow));
    narrowWindow.endRatio = 0.31;
    EXPECT_TRUE (model.setSamplerState (trackId, narrowWindow));
    EXPECT_DOUBLE_EQ (track().sampler.endRatio, 0.31);
}

TEST_F (InstrumentFixture, MidiInputPairsAllInputsWithAnEmptyName)
{
    struct Case { const char* id; const char* name; const char* storedId; const char* storedName; };
    // An empty id turns into all inputs when the name is empty too; with a name, both are stored
    // as given. The id for all inputs drops the name that comes with it.
    const Case cases[] = {
        { "all_midi_in", "MiniLab 3", "all_midi_in", "" },
        { "", "", "all_midi_in", "" },
        { "dev-7", "MiniLab 3", "dev-7", "MiniLab 3" },
        { "dev-7", "", "dev-7", "" },
        { "", "Orphan name", "", "Orphan name" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (model.setMidiInput (trackId, c.id, c.name)) << c.id << "/" << c.name;
        EXPECT_EQ (track().midiInputId, c.storedId);
        EXPECT_EQ (track().midiInputName, c.storedName);
    }

    // The last case left an empty id with "Orphan name", so this call changes the track and the
    // next one repeats it; both return true.
    EXPECT_TRUE (model.setMidiInput (trackId, "dev-7", "")) << "true also when unchanged";
    EXPECT_TRUE (model.setMidiInput (trackId, "dev-7", ""));
    EXPECT_FALSE (model.setMidiInput ("missing", "dev-7", ""));

    auto& external = model.addInstrumentTrack ("Ext");
    external.instrument = "external";
    EXPECT_TRUE (model.setMidiInput (external.id, "dev-9", "Clavier"));
}
