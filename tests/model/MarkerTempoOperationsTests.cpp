/*
 * Checks how ProjectModel handles markers, tempo changes, track settings and track removal. An
 * audio clip carries its start in beats and in seconds: setTempo keeps the beats, recomputes the
 * seconds, refuses a tempo at which clips would overlap and drops crossfades whose clips no longer
 * touch. Track edits find their track by id and return false when none fits. Unlike the groovebox
 * setters, tempo and mix values out of range are clamped rather than refused.
 */
#include "model/ProjectModel.h"

#include <gtest/gtest.h>

using namespace pedagogical;

namespace
{
// Its users treat it differently: a marker time becomes 0, a tempo is refused and a mix value
// keeps what is stored.
const auto notANumber = std::numeric_limits<double>::quiet_NaN();

// In C++20 u8 literals have the distinct type char8_t, so the bytes are viewed as char for JUCE to
// decode the accents.
juce::String utf8 (const char8_t* text)    { return juce::String::fromUTF8 (reinterpret_cast<const char*> (text)); }

// An audio clip placed at a beat of the given tempo, with source to spare on both sides.
AudioClip clipAtBeat (const char* id, double beat, double durationSeconds, double tempo = 120.0)
{
    AudioClip clip;
    clip.id = id;
    clip.name = id;
    clip.source = juce::File ("/media/take.wav");
    clip.startBeats = beat;
    // Both positions have to agree at the model's tempo: beat 4 at 120 BPM is 4 * 60 / 120 = 2 s.
    clip.startSeconds = beat * 60.0 / tempo;
    clip.durationSeconds = durationSeconds;
    clip.sourceOffsetSeconds = 1.0;
    clip.sourceDurationSeconds = durationSeconds + 2.0;
    return clip;
}

// Appends straight to the model, without checks on order or overlap. The reference is to the
// stored track; finish with it before adding another audio track.
AudioTrack& addAudioTrack (ProjectModel& model, const char* id, std::vector<AudioClip> clips)
{
    auto& track = model.tracks.emplace_back();
    track.id = id;
    track.name = id;
    track.clips = std::move (clips);
    return track;
}
}

TEST (Markers, AreNamedClampedAndKeptInTimeOrder)
{
    struct Case { double time; const char* name; double storedTime; juce::String storedName; };
    // Infinity goes to 0 like the negative time, not to some largest value. The name is trimmed
    // before it is cut to 48 characters; the other order would leave 46 digits.
    const Case cases[] = {
        { -3.0, "Intro", 0.0, "Intro" },
        { notANumber, "  ", 0.0, utf8 (u8"Repère") },
        { std::numeric_limits<double>::infinity(), "", 0.0, utf8 (u8"Repère") },
        { 12.5, "  123456789012345678901234567890123456789012345678901234567890", 12.5,
          "123456789012345678901234567890123456789012345678" },
    };
    for (const auto& c : cases)
    {
        ProjectModel model;
        const auto& marker = model.addMarker (c.time, c.name);
        EXPECT_EQ (marker.timeSeconds, c.storedTime) << c.name;
        EXPECT_EQ (marker.name, c.storedName) << c.name;
        EXPECT_EQ (marker.id.length(), 32);
    }

    ProjectModel model;
    model.addMarker (10.0, "Refrain");
    model.addMarker (2.0, "Couplet");
    // 5 s lands between 2 s and 10 s, so the returned reference has to point at index 1 and not at
    // the end.
    const auto& middle = model.addMarker (5.0, "Pont");
    EXPECT_EQ (middle.name, "Pont") << "the new marker, not the last one";
    ASSERT_EQ (model.markers.size(), 3u);
    EXPECT_EQ (model.markers[0].name, "Couplet");
    EXPECT_EQ (model.markers[1].name, "Pont");
    EXPECT_EQ (model.markers[2].name, "Refrain");

    // The marker behind middle is gone after this call, so the reference must not be used again.
    EXPECT_TRUE (model.removeMarker (middle.id));
    EXPECT_FALSE (model.removeMarker ("missing"));
    EXPECT_EQ (model.markers.size(), 2u);
}

TEST (Tempo, NeighbouringClipsKeepTheirBeatsUnlessTheyWouldOverlap)
{
    // At 120 BPM a 2 s clip on beat 0 ends where the clip on beat 4 starts.
    struct Case { double tempo; bool applied; double storedTempo; double secondStart; };
    // At 121 BPM beat 4 falls on 4 * 60 / 121 = 1.983 s, before the first clip ends at 2 s, so the
    // model stays as it was. 10 BPM is clamped to 40, where beat 4 is 6 s. Setting the current 120
    // again succeeds.
    const Case cases[] = {
        { 121.0, false, 120.0, 2.0 },
        { 119.0, true, 119.0, 4.0 * 60.0 / 119.0 },
        { 120.0, true, 120.0, 2.0 },
        { 10.0, true, 40.0, 6.0 },
        { notANumber, false, 120.0, 2.0 },
    };

    for (const auto& c : cases)
    {
        ProjectModel model;
        addAudioTrack (model, "t", { clipAtBeat ("first", 0.0, 2.0), clipAtBeat ("second", 4.0, 1.0) });
        juce::String message;
        EXPECT_EQ (model.setTempo (c.tempo, message), c.applied) << c.tempo;
        EXPECT_EQ (model.tempo, c.storedTempo) << c.tempo;
        EXPECT_DOUBLE_EQ (model.tracks[0].clips[1].startSeconds, c.secondStart) << c.tempo;
        EXPECT_EQ (model.tracks[0].clips[1].startBeats, 4.0);
        EXPECT_EQ (model.tracks[0].clips[1].durationSeconds, 1.0) << "audio is not stretched";
        if (c.applied)
        {
            EXPECT_TRUE (message.isEmpty());
        }
    }

    ProjectModel model;
    addAudioTrack (model, "t", { clipAtBeat ("first", 0.0, 2.0), clipAtBeat ("second", 4.0, 1.0) });
    juce::String message;
    ASSERT_FALSE (model.setTempo (121.0, message));
    EXPECT_EQ (message, utf8 (u8"À ce tempo, les clips « first » et « second » se chevaucheraient. "
                              u8"Écartez-les avant de changer le tempo."));
}

TEST (Tempo, ClampsToTheAcceptedRange)
{
    ProjectModel model;
    // Beat 8 lies at 8 * 60 / 240 = 2 s at the upper limit and at 8 * 60 / 40 = 12 s at the lower.
    addAudioTrack (model, "t", { clipAtBeat ("a", 8.0, 1.0) });
    juce::String message;
    EXPECT_TRUE (model.setTempo (300.0, message));
    EXPECT_EQ (model.tempo, 240.0);
    EXPECT_DOUBLE_EQ (model.tracks[0].clips[0].startSeconds, 2.0);
    EXPECT_TRUE (model.setTempo (10.0, message));
    EXPECT_EQ (model.tempo, 40.0);
    EXPECT_DOUBLE_EQ (model.tracks[0].clips[0].startSeconds, 12.0);
}

TEST (Tempo, DropsCrossfadesWhoseClipsNoLongerMeetAndMovesNothingElse)
{
    // At 119.95 BPM each beat lasts 0.0002084 s longer than at 120: touching clips whose starts
    // lie 2 or 4 beats apart still meet within 0.002 s, the pair 10 beats apart no longer does.
    ProjectModel model;
    auto& track = addAudioTrack (model, "t", {
        clipAtBeat ("a", 0.0, 2.0), clipAtBeat ("b", 4.0, 1.0), clipAtBeat ("c", 6.0, 1.0),
        clipAtBeat ("e", 20.0, 5.0), clipAtBeat ("f", 30.0, 1.0),
    });
    // The entries are out of time order, and the survivors keep their order in this list: b-c
    // before a-b. The gap between e and f grows to 10 * 0.0002084 = 0.002084 s, just over the
    // limit, and "gone" names no clip, so both entries are dropped.
    track.crossfades = { { "b", "c", 0.1 }, { "e", "f", 0.1 }, { "a", "b", 0.2 }, { "gone", "b", 0.1 } };

    auto& keys = model.addInstrumentTrack ("Keys");
    model.addMidiClip (keys, 6.0, 4.0, "riff");
    model.addMarker (3.0, "Pont");

    juce::String message;
    ASSERT_TRUE (model.setTempo (119.95, message)) << message;

    const auto& kept = model.tracks[0].crossfades;
    ASSERT_EQ (kept.size(), 2u);
    EXPECT_EQ (kept[0].leftClipId, "b");
    EXPECT_EQ (kept[1].leftClipId, "a");
    EXPECT_EQ (kept[1].durationSeconds, 0.2);

    // The MIDI clip keeps its beat and the marker its time in seconds, so the marker does not move
    // along with the audio clips.
    EXPECT_EQ (model.instrumentTracks[0].clips[0].startBeats, 6.0);
    EXPECT_EQ (model.markers[0].timeSeconds, 3.0);
}

TEST (Tempo, DropsACrossfadeWhoseClipsMeetButAreNoLongerNeighbours)
{
    // A hair-wide clip between the two: the ends still meet within 0.002 s, but the pair is no junction.
    ProjectModel model;
    // In seconds, a ends at 1.9985, sliver runs from 3.997 * 0.5 = 1.9985 to 2.0 and b starts at
    // 2.0. Judged by the gap of 0.0015 s alone, a and b would still count as touching.
    auto& track = addAudioTrack (model, "t", {
        clipAtBeat ("a", 0.0, 1.9985), clipAtBeat ("sliver", 3.997, 0.0015), clipAtBeat ("b", 4.0, 1.0),
    });
    track.crossfades = { { "a", "b", 0.2 } };

    juce::String message;
    // 120 is already the tempo; the call still goes over the crossfades, which is what removes
    // this one.
    ASSERT_TRUE (model.setTempo (120.0, message));
    EXPECT_TRUE (model.tracks[0].crossfades.empty());
}

TEST (TrackSettings, MixArmingAndMonitoringAcceptEveryTrack)
{
    ProjectModel model;
    addAudioTrack (model, "audio", {});
    auto& external = model.addInstrumentTrack ("Ext");
    external.instrument = "external";
    const auto externalId = external.id;

    EXPECT_TRUE (model.setAudioTrackMix ("audio", 20.0, -3.0, true, true));
    const auto& audio = model.tracks[0];
    EXPECT_EQ (audio.volumeDb, 12.0);
    EXPECT_EQ (audio.pan, -1.0);
    EXPECT_TRUE (audio.muted);
    EXPECT_TRUE (audio.solo);
    EXPECT_TRUE (model.setAudioTrackMix ("audio", notANumber, notANumber, false, false));
    EXPECT_EQ (audio.volumeDb, 12.0) << "NaN keeps the stored level";
    EXPECT_EQ (audio.pan, -1.0);

    EXPECT_TRUE (model.setInstrumentTrackMix (externalId, -70.0, 0.25, false, true));
    const auto& ext = *model.findInstrumentTrack (externalId);
    EXPECT_EQ (ext.volumeDb, -60.0);
    EXPECT_EQ (ext.pan, 0.25);
    EXPECT_TRUE (ext.solo);

    EXPECT_TRUE (model.setAudioTrackRecordInput ("audio", true, utf8 (u8"Entrée 1")));
    EXPECT_TRUE (audio.recordArmed);
    EXPECT_EQ (audio.inputName, utf8 (u8"Entrée 1"));
    EXPECT_TRUE (model.setAudioTrackInputMonitoring ("audio", true));
    EXPECT_TRUE (audio.inputMonitoring);
    EXPECT_TRUE (model.setInstrumentTrackRecordArmed (externalId, true));
    EXPECT_TRUE (ext.recordArmed);
    EXPECT_TRUE (model.setInstrumentTrackInputMonitoring (externalId, true));
    EXPECT_TRUE (ext.inputMonitoring);

    // The mix setters each search one kind of track, whereas renameTrack and removeTrack look
    // through both.
    EXPECT_FALSE (model.setAudioTrackMix (externalId, 0.0, 0.0, false, false)) << "not an audio track";
    EXPECT_FALSE (model.setInstrumentTrackMix ("audio", 0.0, 0.0, false, false));
    EXPECT_FALSE (model.setAudioTrackRecordInput ("missing", true, {}));
    EXPECT_FALSE (model.setAudioTrackInputMonitoring ("missing", true));
    EXPECT_FALSE (model.setInstrumentTrackRecordArmed ("missing", true));
    EXPECT_FALSE (model.setInstrumentTrackInputMonitoring ("missing", true));
}

TEST (TrackSettings, RenamingTrimsCutsAndRefusesBlankNames)
{
    ProjectModel model;
    addAudioTrack (model, "audio", {});
    auto& external = model.addInstrumentTrack ("Ext");
    external.instrument = "external";
    const auto externalId = external.id;

    // Trimmed first, then cut: the other order would spend three of the 48 characters on spaces.
    EXPECT_TRUE (model.renameTrack ("audio", "   " + juce::String::repeatedString ("v", 60)));
    EXPECT_EQ (model.tracks[0].name, juce::String::repeatedString ("v", 48));
    EXPECT_TRUE (model.renameTrack ("audio", juce::String::repeatedString ("v", 48))) << "true also when unchanged";
    EXPECT_FALSE (model.renameTrack ("audio", "  "));
    EXPECT_EQ (model.tracks[0].name.length(), 48);
    EXPECT_TRUE (model.renameTrack (externalId, " Sortie "));
    EXPECT_EQ (model.findInstrumentTrack (externalId)->name, "Sortie");
    EXPECT_FALSE (model.renameTrack ("missing", "X"));
}

TEST (TrackRemoval, RemovesAudioOrInstrumentTracksWithTheirContent)
{
    ProjectModel model;
    addAudioTrack (model, "shared-id", { clipAtBeat ("a", 0.0, 1.0) });
    auto& keys = model.addInstrumentTrack ("Keys");
    model.addMidiClip (keys, 0.0, 4.0, {});
    // Copied before the id is overwritten on the next line, because keys refers to that same
    // track; the old id must match nothing afterwards.
    const auto keysId = keys.id;
    model.instrumentTracks[0].id = "shared-id";   // an audio track with the id wins

    // Two tracks share the id now, so each call removes one: first the audio track, then the
    // instrument track, and the third call finds nothing.
    EXPECT_TRUE (model.removeTrack ("shared-id"));
    EXPECT_TRUE (model.tracks.empty());
    EXPECT_EQ (model.instrumentTracks.size(), 1u);
    EXPECT_TRUE (model.removeTrack ("shared-id"));
    EXPECT_TRUE (model.instrumentTracks.empty());
    EXPECT_FALSE (model.removeTrack ("shared-id"));
    EXPECT_FALSE (model.removeTrack (keysId));
}

TEST (TrackRemoval, RepeatsOfTheRemovedClipsOnOtherTracksBecomeOrdinaryClips)
{
    ProjectModel model;
    addAudioTrack (model, "source", { clipAtBeat ("original", 0.0, 1.0), clipAtBeat ("other", 8.0, 1.0) });
    auto repeat = clipAtBeat ("repeat", 0.0, 1.0);
    // Names the clip that this one repeats. Removing the original has to clear the link, or it
    // would point at a clip that is gone; the link to "kept-source" must survive.
    repeat.repeatSourceId = "original";
    auto unrelated = clipAtBeat ("unrelated", 4.0, 1.0);
    unrelated.repeatSourceId = "kept-source";
    addAudioTrack (model, "copies", { repeat, unrelated });
    auto kept = clipAtBeat ("kept-source", 0.0, 1.0);
    addAudioTrack (model, "third", { kept });

    ASSERT_TRUE (model.removeTrack ("source"));
    // Removal shifts the tracks down, so index 0 is now "copies".
    ASSERT_EQ (model.tracks.size(), 2u);
    EXPECT_TRUE (model.tracks[0].clips[0].repeatSourceId.isEmpty());
    EXPECT_EQ (model.tracks[0].clips[0].startSeconds, 0.0) << "stays in place";
    EXPECT_EQ (model.tracks[0].clips[1].repeatSourceId, "kept-source");
}
