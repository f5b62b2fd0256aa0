#include "model/ProjectModel.h"

#include <gtest/gtest.h>
#include <functional>

using namespace pedagogical;

namespace
{
const auto notANumber = std::numeric_limits<double>::quiet_NaN();

struct Send { double levelDb; bool muted; bool preFader; };

template <typename Track>
Send sendOf (const Track& track, int slot)
{
    if (slot == 0)
        return { track.delaySendDb, track.delaySendMuted, track.delaySendPreFader };
    return { track.reverbSendDb, track.reverbSendMuted, track.reverbSendPreFader };
}

void expectSend (const Send& actual, const Send& expected, const std::string& where)
{
    EXPECT_EQ (actual.levelDb, expected.levelDb) << where;
    EXPECT_EQ (actual.muted, expected.muted) << where;
    EXPECT_EQ (actual.preFader, expected.preFader) << where;
}

const Send resetSend { -60.0, false, false };

// One audio and one instrument track with distinct settings in both send slots.
struct MixerFixture : ::testing::Test
{
    ProjectModel model;
    juce::String audioId, instrumentId;

    MixerFixture()
    {
        auto& audio = model.tracks.emplace_back();
        audio.id = audioId = "audio-1";
        audio.name = "Voix";
        instrumentId = model.addInstrumentTrack ("Synth").id;

        for (const auto& id : { audioId, instrumentId })
        {
            const bool isAudio = id == audioId;
            auto setLevel = [&] (int slot, double db) { return isAudio ? model.setAudioTrackSendLevel (id, slot, db)
                                                                       : model.setInstrumentTrackSendLevel (id, slot, db); };
            auto setOptions = [&] (int slot, bool muted, bool pre) { return isAudio ? model.setAudioTrackSendOptions (id, slot, muted, pre)
                                                                                    : model.setInstrumentTrackSendOptions (id, slot, muted, pre); };
            setLevel (0, -12.0);
            setOptions (0, false, true);
            setLevel (1, -6.0);
            setOptions (1, true, true);
        }
    }

    template <typename Check>
    void forBothTracks (Check check)
    {
        check (sendOf (model.tracks.front(), 0), sendOf (model.tracks.front(), 1), "audio");
        check (sendOf (model.instrumentTracks.front(), 0), sendOf (model.instrumentTracks.front(), 1), "instrument");
    }

    InstrumentTrack& makeExternal()
    {
        auto& track = model.addInstrumentTrack ("Ext");
        track.instrument = "external";
        return track;
    }
};
}

TEST (AuxReturns, AtMostTwoWithDefaultNamesAndSettings)
{
    ProjectModel model;
    auto* first = model.addAuxTrack();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->name, "AUX 1");
    EXPECT_EQ (first->effect, 0);
    EXPECT_TRUE (first->effectEnabled);
    EXPECT_EQ (first->delayLengthMs, 375);
    EXPECT_EQ (first->id.length(), 32);
    ASSERT_NE (model.addAuxTrack(), nullptr);
    EXPECT_EQ (model.auxTracks[1].name, "AUX 2");
    EXPECT_EQ (model.addAuxTrack(), nullptr);
    EXPECT_EQ (model.auxTracks.size(), 2u);
}

TEST_F (MixerFixture, RemovingTheFirstReturnMovesSlotTwoIntoSlotOne)
{
    model.addAuxTrack();
    model.addAuxTrack();
    const auto firstId = model.auxTracks[0].id;

    ASSERT_TRUE (model.removeAuxTrack (firstId));
    ASSERT_EQ (model.auxTracks.size(), 1u);
    EXPECT_EQ (model.auxTracks[0].name, "AUX 1");

    forBothTracks ([] (Send slot0, Send slot1, const char* where)
    {
        expectSend (slot0, { -6.0, true, true }, where);
        expectSend (slot1, resetSend, where);
    });

    ASSERT_TRUE (model.removeAuxTrack (model.auxTracks[0].id));
    forBothTracks ([] (Send slot0, Send slot1, const char* where)
    {
        expectSend (slot0, resetSend, std::string (where) + " after the last return");
        expectSend (slot1, resetSend, where);
    });
    EXPECT_FALSE (model.removeAuxTrack ("missing"));
}

TEST_F (MixerFixture, RemovingTheSecondReturnLeavesSlotOne)
{
    model.addAuxTrack();
    model.addAuxTrack();
    ASSERT_TRUE (model.removeAuxTrack (model.auxTracks[1].id));
    EXPECT_EQ (model.auxTracks[0].name, "AUX 1");

    forBothTracks ([] (Send slot0, Send slot1, const char* where)
    {
        expectSend (slot0, { -12.0, false, true }, where);
        expectSend (slot1, resetSend, where);
    });
}

TEST (AuxReturns, OnlyDefaultNamesAreRenumbered)
{
    struct Case { const char* first; const char* second; int removed; const char* remaining; };
    const Case cases[] = {
        { "AUX 1", "AUX 2", 0, "AUX 1" },
        { "AUX 1", "Echo", 0, "Echo" },
        { "Reverb", "AUX 2", 1, "Reverb" },
        { "AUX 2", "AUX 1", 1, "AUX 2" },     // "AUX 2" at position 1 is not a default name
        { "AUX 1", "AUX 7", 0, "AUX 7" },
    };

    for (const auto& c : cases)
    {
        ProjectModel model;
        model.addAuxTrack();
        model.addAuxTrack();
        model.auxTracks[0].name = c.first;
        model.auxTracks[1].name = c.second;
        ASSERT_TRUE (model.removeAuxTrack (model.auxTracks[(size_t) c.removed].id));
        EXPECT_EQ (model.auxTracks[0].name, c.remaining) << c.first << " / " << c.second;
    }
}

TEST (AuxReturns, RenamingTrimsCutsAndRefusesBlankOrUnchangedNames)
{
    ProjectModel model;
    const auto id = model.addAuxTrack()->id;
    EXPECT_TRUE (model.renameAuxTrack (id, "  Delay  "));
    EXPECT_EQ (model.auxTracks[0].name, "Delay");
    EXPECT_FALSE (model.renameAuxTrack (id, "Delay "));
    EXPECT_FALSE (model.renameAuxTrack (id, "   "));
    EXPECT_FALSE (model.renameAuxTrack ("missing", "X"));
    EXPECT_TRUE (model.renameAuxTrack (id, juce::String::repeatedString ("a", 60)));
    EXPECT_EQ (model.auxTracks[0].name.length(), 48);
}

TEST (AuxReturns, EffectChoiceSwitchesTheEffectOnWhenItChanges)
{
    ProjectModel model;
    auto& aux = *model.addAuxTrack();
    aux.effectEnabled = false;

    EXPECT_TRUE (model.setAuxEffect (aux.id, 0));
    EXPECT_FALSE (aux.effectEnabled) << "\"none\" leaves the switch";
    EXPECT_TRUE (model.setAuxEffect (aux.id, 2));
    EXPECT_EQ (aux.effect, 2);
    EXPECT_TRUE (aux.effectEnabled);

    aux.effectEnabled = false;
    EXPECT_TRUE (model.setAuxEffect (aux.id, 2)) << "found, nothing changed";
    EXPECT_FALSE (aux.effectEnabled);

    EXPECT_FALSE (model.setAuxEffect (aux.id, 4)) << "no such effect";
    EXPECT_FALSE (model.setAuxEffect (aux.id, -1));
    EXPECT_EQ (aux.effect, 2);
    EXPECT_FALSE (model.setAuxEffect ("missing", 1));
}

TEST (AuxReturns, EffectSettingsAreValidatedClampedAndCompared)
{
    ProjectModel model;
    const auto id = model.addAuxTrack()->id;
    const auto& aux = model.auxTracks[0];

    EXPECT_FALSE (model.setAuxEffectSettings (id, AuxEffectSettings {})) << "the defaults are already stored";

    auto settings = AuxEffectSettings {};
    settings.delayFeedbackPercent = 150.0;
    settings.delayLengthMs = 5;
    settings.reverbDecaySeconds = 10.0;
    settings.chorusSpeedHz = 0.0;
    ASSERT_TRUE (model.setAuxEffectSettings (id, settings));
    EXPECT_EQ (aux.delayFeedbackPercent, 92.0);
    EXPECT_NEAR (aux.delayFeedbackDb, 20.0 * std::log10 (0.92), 1.0e-12);
    EXPECT_EQ (aux.delayLengthMs, 10);
    EXPECT_EQ (aux.reverbDecaySeconds, 6.0);
    EXPECT_EQ (aux.chorusSpeedHz, 0.05);
    EXPECT_FALSE (model.setAuxEffectSettings (id, settings)) << "the same after clamping";

    struct Refusal { const char* what; std::function<void (AuxEffectSettings&)> spoil; };
    const Refusal refusals[] = {
        { "note division 5", [] (auto& s) { s.delayNoteDivision = 5; } },
        { "timing mode 2", [] (auto& s) { s.delayTimingMode = 2; } },
        { "reverb family 4", [] (auto& s) { s.reverbFamily = 4; } },
        { "NaN width", [] (auto& s) { s.chorusWidth = notANumber; } },
        { "infinite pre-delay", [] (auto& s) { s.reverbPreDelayMs = std::numeric_limits<double>::infinity(); } },
    };
    for (const auto& r : refusals)
    {
        auto spoiled = AuxEffectSettings {};
        spoiled.delayPingPong = true;
        r.spoil (spoiled);
        EXPECT_FALSE (model.setAuxEffectSettings (id, spoiled)) << r.what;
        EXPECT_FALSE (aux.delayPingPong) << r.what;
    }

    EXPECT_FALSE (model.setAuxEffectSettings ("missing", AuxEffectSettings {}));
}

TEST (Groups, AtMostTwoAndRemovalRenumbersDefaultNames)
{
    {
        ProjectModel model;
        EXPECT_EQ (model.addGroupTrack ("  Drums  ")->name, "Drums");
        EXPECT_EQ (model.addGroupTrack (" ")->name, "GROUPE 2");
        EXPECT_EQ (model.addGroupTrack ("Third"), nullptr);
        EXPECT_EQ (model.groupTracks.size(), 2u);
    }
    {
        ProjectModel model;
        EXPECT_EQ (model.addGroupTrack (juce::String::repeatedString ("g", 60))->name.length(), 60) << "not cut";
    }

    struct Case { const char* remainingName; const char* expected; };
    const Case cases[] = {
        { "GROUPE 2", "GROUPE 1" },
        { "GROUP 2", "GROUP 1" },
        { "GROUPE 02", "GROUPE 1" },
        { "GROUPE 7", "GROUPE 7" },
        { "GROUPE 2a", "GROUPE 2a" },
        { "GROUPE ", "GROUPE " },
        { "GROUPE -2", "GROUPE -2" },
        { "Groupe 2", "Groupe 2" },
        { "GROUPE 1", "GROUPE 1" },
    };

    for (const auto& c : cases)
    {
        ProjectModel model;
        model.addGroupTrack ({});
        model.addGroupTrack ({});
        model.groupTracks[1].name = c.remainingName;
        ASSERT_TRUE (model.removeGroupTrack (model.groupTracks[0].id));
        EXPECT_EQ (model.groupTracks[0].name, c.expected) << c.remainingName;
    }

    ProjectModel model;
    model.addGroupTrack ({});
    model.addGroupTrack ({});
    model.groupTracks[0].name = "GROUPE 2";
    ASSERT_TRUE (model.removeGroupTrack (model.groupTracks[1].id));
    EXPECT_EQ (model.groupTracks[0].name, "GROUPE 1") << "reads as 2, so it takes its new number";
    EXPECT_FALSE (model.removeGroupTrack ("missing"));
}

TEST_F (MixerFixture, RemovingAGroupRoutesItsTracksBackToTheMaster)
{
    const auto drums = model.addGroupTrack ("Drums")->id;
    const auto keys = model.addGroupTrack ("Keys")->id;
    auto& external = makeExternal();
    external.output = drums;    // set before it became external
    const auto externalId = external.id;

    ASSERT_TRUE (model.setAudioTrackOutput (audioId, drums));
    ASSERT_TRUE (model.setInstrumentTrackOutput (instrumentId, keys));
    ASSERT_TRUE (model.removeGroupTrack (drums));

    EXPECT_EQ (model.tracks.front().output, "master");
    EXPECT_EQ (model.findInstrumentTrack (instrumentId)->output, keys);
    EXPECT_EQ (model.findInstrumentTrack (externalId)->output, "master");
}

TEST_F (MixerFixture, OutputsMustNameTheMasterOrAGroup)
{
    const auto group = model.addGroupTrack ({})->id;
    const auto externalId = makeExternal().id;

    EXPECT_FALSE (model.setAudioTrackOutput (audioId, "no-such-group"));
    EXPECT_EQ (model.tracks.front().output, "master");
    EXPECT_TRUE (model.setAudioTrackOutput (audioId, group));
    EXPECT_TRUE (model.setAudioTrackOutput (audioId, group)) << "true also when unchanged";
    EXPECT_TRUE (model.setAudioTrackOutput (audioId, "master"));
    EXPECT_FALSE (model.setAudioTrackOutput ("missing", "master"));
    EXPECT_FALSE (model.setAudioTrackOutput (audioId, instrumentId)) << "a track is no output";

    EXPECT_TRUE (model.setInstrumentTrackOutput (instrumentId, group));
    EXPECT_FALSE (model.setInstrumentTrackOutput (externalId, group));
    EXPECT_EQ (model.findInstrumentTrack (externalId)->output, "master");
}

TEST_F (MixerFixture, SendLevelsAreClampedAndSlotsChecked)
{
    struct Case { double requested; double stored; };
    const Case cases[] = { { -59.95, -60.0 }, { 3.0, 0.0 }, { -59.8, -59.8 }, { -75.0, -60.0 }, { -20.0, -20.0 } };

    for (const auto& c : cases)
    {
        model.setAudioTrackSendLevel (audioId, 0, -30.0);
        EXPECT_TRUE (model.setAudioTrackSendLevel (audioId, 0, c.requested)) << c.requested;
        EXPECT_EQ (model.tracks.front().delaySendDb, c.stored) << c.requested;
        EXPECT_FALSE (model.setAudioTrackSendLevel (audioId, 0, c.requested)) << "unchanged";
    }

    EXPECT_FALSE (model.setAudioTrackSendLevel (audioId, 2, -10.0));
    EXPECT_FALSE (model.setAudioTrackSendLevel (audioId, -1, -10.0));
    EXPECT_FALSE (model.setAudioTrackSendLevel (audioId, 1, notANumber));
    EXPECT_FALSE (model.setInstrumentTrackSendLevel (instrumentId, 2, -10.0));
    EXPECT_FALSE (model.setAudioTrackSendOptions (audioId, 2, true, true));
    EXPECT_EQ (model.tracks.front().reverbSendDb, -6.0);

    EXPECT_TRUE (model.setInstrumentTrackSendLevel (instrumentId, 1, -59.95));
    EXPECT_EQ (model.findInstrumentTrack (instrumentId)->reverbSendDb, -60.0);
}

TEST_F (MixerFixture, ExternalTracksKeepTheirStrip)
{
    const auto externalId = makeExternal().id;
    const auto group = model.addGroupTrack ({})->id;
    auto params = StandardInsertParameters {};
    params.eqMidGainDb = 3.0;

    EXPECT_FALSE (model.setInstrumentTrackOutput (externalId, group));
    EXPECT_FALSE (model.setInstrumentTrackSendLevel (externalId, 0, -10.0));
    EXPECT_FALSE (model.setInstrumentTrackSendOptions (externalId, 0, true, true));
    EXPECT_FALSE (model.setInstrumentTrackInsertsEnabled (externalId, true, true));
    EXPECT_FALSE (model.setCompressorBeforeEq (externalId, true));
    EXPECT_FALSE (model.setTrackInsertParameters (externalId, params));

    const auto& external = *model.findInstrumentTrack (externalId);
    EXPECT_EQ (external.delaySendDb, -60.0);
    EXPECT_FALSE (external.delaySendMuted);
    EXPECT_FALSE (external.eqEnabled);
    EXPECT_FALSE (external.compressorBeforeEq);
    EXPECT_EQ (external.inserts, StandardInsertParameters {});

    EXPECT_TRUE (model.setInstrumentTrackInsertsEnabled (instrumentId, true, false));
    EXPECT_TRUE (model.setCompressorBeforeEq (instrumentId, true));
    EXPECT_TRUE (model.setCompressorBeforeEq (audioId, true));
    EXPECT_TRUE (model.setTrackInsertParameters (instrumentId, params));
}

TEST_F (MixerFixture, InsertParametersAreValidatedSanitisedAndCompared)
{
    const auto group = model.addGroupTrack ({})->id;

    auto params = StandardInsertParameters {};
    params.eqMidFrequencyHz = 50.0;
    for (const auto& id : { audioId, instrumentId, group })
    {
        EXPECT_TRUE (model.setTrackInsertParameters (id, params)) << id;
        EXPECT_FALSE (model.setTrackInsertParameters (id, params)) << id << ": the second time";
    }
    EXPECT_EQ (model.tracks.front().inserts.eqMidFrequencyHz, 100.0);
    EXPECT_EQ (model.groupTracks[0].inserts.eqMidFrequencyHz, 100.0);
    EXPECT_FALSE (model.setTrackInsertParameters ("missing", params));

    auto broken = StandardInsertParameters {};
    broken.compressorRatio = notANumber;
    EXPECT_FALSE (model.setTrackInsertParameters (audioId, broken));
    EXPECT_FALSE (model.setMasterInsertParameters (broken));
    EXPECT_EQ (model.tracks.front().inserts.compressorRatio, 4.0);

    EXPECT_TRUE (model.setMasterInsertParameters (params));
    EXPECT_EQ (model.masterInserts.eqMidFrequencyHz, 100.0);
    EXPECT_FALSE (model.setMasterInsertParameters (params));
}

TEST (MasterAndBusLevels, LevelsAreClampedAndSwitchesStored)
{
    ProjectModel model;
    EXPECT_EQ (model.setMasterLevel (20.0, true), 12.0);
    EXPECT_TRUE (model.masterMuted);
    EXPECT_EQ (model.setMasterLevel (-80.0, false), -60.0);
    EXPECT_EQ (model.setMasterLevel (notANumber, false), -60.0) << "NaN keeps the stored level";
    model.setMasterInsertsEnabled (true, false);
    EXPECT_TRUE (model.masterEqEnabled);
    EXPECT_FALSE (model.masterCompressorEnabled);

    const auto aux = model.addAuxTrack()->id;
    const auto group = model.addGroupTrack ({})->id;
    EXPECT_TRUE (model.setAuxTrackLevel (aux, 15.0, true));
    EXPECT_EQ (model.auxTracks[0].volumeDb, 12.0);
    EXPECT_TRUE (model.auxTracks[0].muted);
    EXPECT_TRUE (model.setGroupTrackLevel (group, -100.0, true));
    EXPECT_EQ (model.groupTracks[0].volumeDb, -60.0);
    EXPECT_TRUE (model.setGroupTrackLevel (group, -100.0, true)) << "true whenever found";
    EXPECT_FALSE (model.setAuxTrackLevel ("missing", 0.0, false));
    EXPECT_FALSE (model.setGroupTrackLevel ("missing", 0.0, false));

    EXPECT_TRUE (model.setGroupInsertsEnabled (group, false, true));
    EXPECT_TRUE (model.groupTracks[0].compressorEnabled);
    EXPECT_FALSE (model.setGroupInsertsEnabled ("missing", true, true));

    EXPECT_TRUE (model.renameGroupTrack (group, "  Bus  "));
    EXPECT_EQ (model.groupTracks[0].name, "Bus");
    EXPECT_FALSE (model.renameGroupTrack (group, "Bus"));
}
