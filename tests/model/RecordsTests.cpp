#include "model/FrenchText.h"
#include "RecordTestSupport.h"
#include "model/ProjectModel.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

using namespace pedagogical;

using namespace recordtest;

TEST (ProjectModelDefaults, DefaultModelIsTheEmptyProject)
{
    const ProjectModel model;
    EXPECT_EQ (model.sampleRate, 44100.0);
    EXPECT_EQ (model.recordingBitDepth, 24);
    EXPECT_EQ (model.tempo, 120.0);
    EXPECT_EQ (model.numerator, 4);
    EXPECT_EQ (model.denominator, 4);
    EXPECT_FALSE (model.metronomeEnabled);
    EXPECT_TRUE (model.snapEnabled);
    EXPECT_EQ (model.snapDivision, 4);
    EXPECT_FALSE (model.timeGrid);
    EXPECT_EQ (model.timeGridIntervalSeconds, 1.0);
    EXPECT_EQ (model.countInBars, 0);
    EXPECT_EQ (model.masterVolumeDb, 0.0);
    EXPECT_FALSE (model.masterMuted);
    EXPECT_FALSE (model.masterEqEnabled);
    EXPECT_FALSE (model.masterCompressorEnabled);
    EXPECT_TRUE (model.masterInserts == StandardInsertParameters {});
    EXPECT_TRUE (model.tracks.empty() && model.auxTracks.empty() && model.groupTracks.empty()
                 && model.markers.empty() && model.instrumentTracks.empty());
}

TEST (ProjectModelDefaults, CopyIsDeepAndMoveEmptiesTheSource)
{
    ProjectModel original;
    original.tracks.push_back ({});
    original.tracks[0].clips.push_back (clipAt ("a", 0.0, 1.0));
    original.auxTracks.push_back ({});
    original.groupTracks.push_back ({});
    original.markers.push_back ({});
    original.instrumentTracks.push_back ({});

    auto copy = original;
    copy.tracks[0].clips[0].startSeconds = 5.0;
    copy.instrumentTracks[0].clips.push_back ({});
    EXPECT_EQ (original.tracks[0].clips[0].startSeconds, 0.0);
    EXPECT_TRUE (original.instrumentTracks[0].clips.empty());

    ProjectModel moved (std::move (copy));
    EXPECT_EQ (moved.tracks.size(), 1u);
    EXPECT_TRUE (copy.tracks.empty() && copy.auxTracks.empty() && copy.groupTracks.empty()
                 && copy.markers.empty() && copy.instrumentTracks.empty());

    ProjectModel assigned;
    assigned = std::move (moved);
    EXPECT_EQ (assigned.tracks[0].clips[0].startSeconds, 5.0);
    EXPECT_TRUE (moved.tracks.empty() && moved.instrumentTracks.empty() && moved.markers.empty());
}

//==============================================================================
TEST (StandardInsertParametersTest, SanitisedClampsEachValueIntoItsRange)
{
    struct Case { const char* name; std::function<double& (StandardInsertParameters&)> field; double in, out; };
    const std::vector<Case> cases {
        { "mid frequency low",  [] (auto& p) -> double& { return p.eqMidFrequencyHz; }, 50.0, 100.0 },
        { "ratio high",         [] (auto& p) -> double& { return p.compressorRatio; }, 25.0, 20.0 },
        { "low gain low",       [] (auto& p) -> double& { return p.eqLowGainDb; }, -30.0, -20.0 },
        { "mid Q low",          [] (auto& p) -> double& { return p.eqMidQ; }, 0.0, 0.1 },
        { "threshold high",     [] (auto& p) -> double& { return p.compressorThresholdDb; }, 3.0, 0.0 },
        { "attack low",         [] (auto& p) -> double& { return p.compressorAttackMs; }, 0.1, 0.3 },
        { "release high",       [] (auto& p) -> double& { return p.compressorReleaseMs; }, 400.0, 300.0 },
        { "low frequency high", [] (auto& p) -> double& { return p.eqLowFrequencyHz; }, 600.0, 500.0 },
        { "high-mid freq low",  [] (auto& p) -> double& { return p.eqHighMidFrequencyHz; }, 300.0, 400.0 },
        { "high-mid Q high",    [] (auto& p) -> double& { return p.eqHighMidQ; }, 5.0, 4.0 },
        { "high freq low",      [] (auto& p) -> double& { return p.eqHighFrequencyHz; }, 900.0, 1000.0 },
        { "high-pass high",     [] (auto& p) -> double& { return p.eqHighPassFrequencyHz; }, 2500.0, 2000.0 },
        { "low-pass low",       [] (auto& p) -> double& { return p.eqLowPassFrequencyHz; }, 500.0, 1000.0 },
        { "eq output high",     [] (auto& p) -> double& { return p.eqOutputGainDb; }, 30.0, 24.0 },
        { "comp input low",     [] (auto& p) -> double& { return p.compressorInputGainDb; }, -30.0, -24.0 },
        { "NaN passes",         [] (auto& p) -> double& { return p.eqHighGainDb; }, notANumber, notANumber },
    };

    for (const auto& c : cases)
    {
        StandardInsertParameters p;
        p.eqHighPassEnabled = true;
        c.field (p) = c.in;
        auto result = StandardInsertParameters::sanitised (p);

        if (std::isnan (c.out))
            EXPECT_TRUE (std::isnan (c.field (result))) << c.name;
        else
            EXPECT_EQ (c.field (result), c.out) << c.name;

        EXPECT_TRUE (result.eqHighPassEnabled) << c.name;
    }
}

TEST (StandardInsertParametersTest, SanitisedKeepsInRangeValuesBitForBit)
{
    StandardInsertParameters p;
    p.eqMidFrequencyHz = 1234.5678901234;
    p.compressorRatio = 1.1;
    p.eqLowPassFrequencyHz = 20000.0;
    p.eqInputGainDb = -24.0;
    const auto before = p.numericValues();
    const auto after = StandardInsertParameters::sanitised (p).numericValues();

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (std::memcmp (&before[i], &after[i], sizeof (double)), 0) << i;
}

TEST (StandardInsertParametersTest, IsValidLooksAtEveryDoubleAndNoSwitch)
{
    for (int index = 0; index < StandardInsertParameters::numNumericValues; ++index)
    {
        for (auto bad : { notANumber, infinity, -infinity })
        {
            StandardInsertParameters p;
            double* fields[] = { &p.eqLowGainDb, &p.eqMidGainDb, &p.eqMidFrequencyHz, &p.eqMidQ, &p.eqHighGainDb,
                                 &p.compressorThresholdDb, &p.compressorRatio, &p.compressorAttackMs,
                                 &p.compressorReleaseMs, &p.eqLowFrequencyHz, &p.eqHighMidGainDb,
                                 &p.eqHighMidFrequencyHz, &p.eqHighMidQ, &p.eqHighFrequencyHz,
                                 &p.eqHighPassFrequencyHz, &p.eqLowPassFrequencyHz, &p.eqInputGainDb,
                                 &p.eqOutputGainDb, &p.compressorInputGainDb, &p.compressorOutputGainDb };
            *fields[index] = bad;
            EXPECT_FALSE (p.isValid()) << index;
        }
    }

    StandardInsertParameters switches;
    switches.eqHighPassEnabled = true;
    switches.eqLowPassEnabled = true;
    EXPECT_TRUE (switches.isValid());
}

TEST (StandardInsertParametersTest, EqualityToleranceAndSwitches)
{
    StandardInsertParameters a, b;
    b.eqMidQ = a.eqMidQ + 5.0e-10;
    EXPECT_TRUE (a == b);
    b.eqMidQ = a.eqMidQ + 2.0e-9;
    EXPECT_FALSE (a == b);

    StandardInsertParameters c;
    c.eqLowPassEnabled = true;
    EXPECT_FALSE (a == c);

    StandardInsertParameters d;
    d.compressorOutputGainDb = notANumber;
    EXPECT_FALSE (d == d);
}

//==============================================================================
TEST (RecordIdTest, IsARandomVersionFourUuidInPlainLowerCaseHex)
{
    std::set<juce::String> seen;

    for (int i = 0; i < 200; ++i)
    {
        const auto id = createRecordId();
        ASSERT_EQ (id.length(), 32) << id;
        EXPECT_TRUE (id.containsOnly ("0123456789abcdef")) << id;
        EXPECT_EQ (id[12], '4') << id;
        EXPECT_TRUE (juce::String ("89ab").containsChar (id[16])) << id;
        EXPECT_TRUE (seen.insert (id).second) << id;
    }
}

//==============================================================================
TEST (EnumerationsTest, NamesRoundTripAndRejectOutsideValues)
{
    struct Enumeration
    {
        const char* label;
        std::vector<const char*> names;
        std::function<const char* (int)> name;
        std::function<bool (int)> valid;
        std::function<int (const juce::String&)> fromName;
    };

    const std::vector<Enumeration> enumerations {
        { "Waveform", { "sine", "triangle", "saw", "square" }, waveformName, isValidWaveform, waveformFromName },
        { "LfoTarget", { "pitch", "filter", "amplitude" }, lfoTargetName, isValidLfoTarget, lfoTargetFromName },
        { "SamplerMode", { "oneShot", "gate", "loop" }, samplerModeName, isValidSamplerMode, samplerModeFromName },
        { "AuxEffect", { "none", "delay", "reverb", "chorus" }, auxEffectName, isValidAuxEffect, auxEffectFromName },
        { "DelayTimingMode", { "synchronised", "milliseconds" }, delayTimingModeName, isValidDelayTimingMode,
          delayTimingModeFromName },
        { "DelayNoteDivision", { "quarter", "eighth", "dottedEighth", "eighthTriplet", "sixteenth" },
          delayNoteDivisionName, isValidDelayNoteDivision, delayNoteDivisionFromName },
        { "ReverbFamily", { "room", "hall", "plate", "chamber" }, reverbFamilyName, isValidReverbFamily,
          reverbFamilyFromName },
        { "GrooveboxSyncMode", { "project", "standalone" }, grooveboxSyncModeName, isValidGrooveboxSyncMode,
          grooveboxSyncModeFromName },
    };

    for (const auto& e : enumerations)
    {
        const auto count = static_cast<int> (e.names.size());

        for (int value = 0; value < count; ++value)
        {
            EXPECT_STREQ (e.name (value), e.names[(size_t) value]) << e.label;
            EXPECT_TRUE (e.valid (value)) << e.label;
            EXPECT_EQ (e.fromName (e.name (value)), value) << e.label;
            EXPECT_EQ (e.fromName (juce::String (e.names[(size_t) value]).toUpperCase()), -1) << e.label;
        }

        for (auto outside : { -1, count, 1000 })
        {
            EXPECT_STREQ (e.name (outside), "") << e.label << outside;
            EXPECT_FALSE (e.valid (outside)) << e.label << outside;
        }

        EXPECT_EQ (e.fromName (""), -1) << e.label;
    }

    EXPECT_EQ (toInt (Waveform::square), 3);
    EXPECT_EQ (toInt (DelayNoteDivision::sixteenth), 4);
}

TEST (EnumerationsTest, GrooveboxVoiceHelpers)
{
    const char* names[] = { "kick", "snare", "closedHiHat", "openHiHat", "clap", "percussion" };

    for (int voice = 0; voice < 6; ++voice)
    {
        EXPECT_STREQ (grooveboxVoiceName (voice), names[voice]);
        EXPECT_EQ (grooveboxVoiceFromIndex (voice), voice);
        EXPECT_EQ (grooveboxVariantCount (voice), voice == 4 ? 2 : 3);
    }

    for (auto outside : { -1, 6 })
    {
        EXPECT_STREQ (grooveboxVoiceName (outside), "");
        EXPECT_EQ (grooveboxVoiceFromIndex (outside), -1);
        EXPECT_EQ (grooveboxVariantCount (outside), 0);
    }
}

TEST (EnumerationsTest, BuiltInInstrumentTypesAreExact)
{
    EXPECT_TRUE (isBuiltInInstrumentType ("synth"));
    EXPECT_TRUE (isBuiltInInstrumentType ("sampler"));
    EXPECT_TRUE (isBuiltInInstrumentType ("groovebox"));

    for (auto other : { "external", "Synth", " synth", "", "drums" })
        EXPECT_FALSE (isBuiltInInstrumentType (other)) << other;
}

//==============================================================================
TEST (RecordNamesTest, TrimmingAndLimiting)
{
    const auto sixty = juce::String::repeatedString ("abcdefghij", 6);
    EXPECT_EQ (trimmedLimitedName ("   " + sixty + "  "), sixty.substring (0, 48));
    EXPECT_EQ (trimmedLimitedName ("    "), juce::String());
    EXPECT_EQ (trimmedName ("  " + sixty + "\t"), sixty);
    // 48 characters, not 48 bytes: accented letters are kept whole.
    const auto accented = juce::String::repeatedString (frenchText (u8"é"), 50);
    EXPECT_EQ (trimmedLimitedName (accented).length(), 48);
    EXPECT_TRUE (isBlankName (" \t\n"));
    EXPECT_FALSE (isBlankName (" a "));
}
