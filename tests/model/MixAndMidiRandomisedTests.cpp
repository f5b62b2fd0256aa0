// Random sequences of the instrument, MIDI, take, bus, marker, tempo and track operations,
// mixed with audio clip edits, must keep every model invariant; refused all-or-nothing
// operations must leave the clips exactly as they were.

#include "ModelBuilders.h"
#include "ModelInvariants.h"
#include "model/ProjectModel.h"

#include <gtest/gtest.h>
#include <random>

using namespace pedagogical;
using namespace modeltest;

namespace
{
// What the mixer, marker and note operations keep beyond the shared clip invariants.
juce::String firstMixOrNoteProblem (const ProjectModel& model)
{
    const auto sendInRange = [] (double db) { return db >= -60.0 && db <= 0.0; };
    const auto levelInRange = [] (double db) { return db >= -60.0 && db <= 12.0; };

    if (! (model.tempo >= 40.0 && model.tempo <= 240.0))
        return "tempo " + juce::String (model.tempo);
    if (model.auxTracks.size() > 2 || model.groupTracks.size() > 2)
        return "more than two returns or groups";
    if (! levelInRange (model.masterVolumeDb))
        return "master level";

    for (size_t i = 0; i < model.markers.size(); ++i)
    {
        const auto& marker = model.markers[i];
        if (! (std::isfinite (marker.timeSeconds) && marker.timeSeconds >= 0.0) || marker.name.isEmpty()
            || marker.name.length() > 48 || (i > 0 && model.markers[i - 1].timeSeconds > marker.timeSeconds))
            return "marker " + marker.name;
    }

    for (const auto& track : model.tracks)
        if (! sendInRange (track.delaySendDb) || ! sendInRange (track.reverbSendDb) || ! levelInRange (track.volumeDb)
            || ! (track.pan >= -1.0 && track.pan <= 1.0))
            return "audio strip " + track.name;

    for (const auto& track : model.instrumentTracks)
    {
        if (! sendInRange (track.delaySendDb) || ! sendInRange (track.reverbSendDb) || ! levelInRange (track.volumeDb)
            || track.midiChannel < 1 || track.midiChannel > 16 || track.name.trim().isEmpty())
            return "instrument strip " + track.name;

        for (const auto& clip : track.clips)
        {
            for (size_t i = 0; i < clip.notes.size(); ++i)
            {
                const auto& note = clip.notes[i];
                if (note.noteNumber < 0 || note.noteNumber > 127 || note.velocity < 1 || note.velocity > 127
                    || ! (note.lengthBeats >= 0.0625) || ! (note.startBeats >= 0.0)
                    || (i > 0 && clip.notes[i - 1].startBeats > note.startBeats))
                    return "note " + note.id + " of clip " + clip.name;
            }
        }
    }

    for (const auto& aux : model.auxTracks)
        if (! levelInRange (aux.volumeDb) || aux.effect < 0 || aux.effect > 3 || aux.name.isEmpty())
            return "auxiliary return " + aux.name;
    for (const auto& group : model.groupTracks)
        if (! levelInRange (group.volumeDb) || group.name.isEmpty())
            return "group " + group.name;

    return {};
}

class RandomEditor
{
public:
    explicit RandomEditor (unsigned seed) : random (seed) {}

    void step (ProjectModel& model)
    {
        switch (pick (18))
        {
            case 0:  model.addInstrumentTrack (pick (3) == 0 ? juce::String ("  ") : "Inst"); break;
            case 1:  addMidiClipInFreeSpace (model); break;
            case 2:  pasteMidiClip (model); break;
            case 3:  model.removeMidiClip (anyMidiClipId (model)); break;
            case 4:  addOrEditNote (model); break;
            case 5:  model.quantizeMidiClip (anyMidiClipId (model), std::array { 3, 4, 8, 16 }[(size_t) pick (4)]); break;
            case 6:  commitTakes (model); break;
            case 7:  editAuxReturns (model); break;
            case 8:  editGroups (model); break;
            case 9:  editSends (model); break;
            case 10: changeTempo (model); break;
            case 11: if (pick (4) == 0) model.removeTrack (anyTrackId (model)); break;
            case 12: editMarkers (model); break;
            case 13: addAudioClip (model); break;
            case 14: repeatOrSplitAudioClip (model); break;
            case 15: model.toggleCrossfade (anyAudioClipId (model), anyAudioClipId (model), real (0.0, 1.0)); break;
            case 16: model.renameTrack (anyTrackId (model), pick (2) == 0 ? juce::String ("   ") : juce::String::repeatedString ("n", pick (70))); break;
            default: switchInstrument (model); break;
        }
    }

private:
    std::mt19937 random;

    int pick (int count)    { return std::uniform_int_distribution<int> (0, count - 1) (random); }
    double real (double low, double high)    { return std::uniform_real_distribution<double> (low, high) (random); }

    // A value on a coarse grid most of the time, so that clips and notes touch and collide often.
    double position (double high)
    {
        high = std::clamp (high, 0.0, 1000.0);
        return pick (3) == 0 ? real (0.0, high) : 0.25 * pick ((int) (high * 4.0) + 1);
    }

    template <typename Vector>
    auto* anyOf (Vector& vector)    { return vector.empty() ? nullptr : &vector[(size_t) pick ((int) vector.size())]; }

    juce::String anyMidiClipId (const ProjectModel& model)
    {
        std::vector<juce::String> ids { "missing" };
        for (const auto& track : model.instrumentTracks)
            for (const auto& clip : track.clips)
                ids.push_back (clip.id);
        return ids[(size_t) pick ((int) ids.size())];
    }

    juce::String anyAudioClipId (const ProjectModel& model)
    {
        std::vector<juce::String> ids { "missing" };
        for (const auto& track : model.tracks)
            for (const auto& clip : track.clips)
                ids.push_back (clip.id);
        return ids[(size_t) pick ((int) ids.size())];
    }

    juce::String anyTrackId (const ProjectModel& model)
    {
        std::vector<juce::String> ids { "missing" };
        for (const auto& track : model.tracks)
            ids.push_back (track.id);
        for (const auto& track : model.instrumentTracks)
            ids.push_back (track.id);
        return ids[(size_t) pick ((int) ids.size())];
    }

    juce::String anyOutput (const ProjectModel& model)
    {
        std::vector<juce::String> outputs { "master", "no-such-group" };
        for (const auto& group : model.groupTracks)
            outputs.push_back (group.id);
        return outputs[(size_t) pick ((int) outputs.size())];
    }

    void addMidiClipInFreeSpace (ProjectModel& model)
    {
        auto* track = anyOf (model.instrumentTracks);
        if (track == nullptr)
            return;
        const auto start = track->clips.empty() ? position (16.0) : track->clips.back().endBeats() + position (4.0);
        model.addMidiClip (*track, start, pick (2) == 0 ? real (0.0, 0.5) : position (8.0), "Clip");
    }

    void pasteMidiClip (ProjectModel& model)
    {
        const auto* source = model.findMidiClip (anyMidiClipId (model));
        auto* target = anyOf (model.instrumentTracks);
        if (source == nullptr || target == nullptr)
            return;
        const auto clipboard = *source;
        const auto before = modelFingerprint (model);
        juce::String message;
        if (model.pasteMidiClip (clipboard, target->id, position (40.0), message).isEmpty())
        {
            EXPECT_EQ (modelFingerprint (model), before) << message;
        }
    }

    void addOrEditNote (ProjectModel& model)
    {
        auto* clip = model.findMidiClip (anyMidiClipId (model));
        if (clip == nullptr)
            return;

        if (clip->notes.empty() || pick (2) == 0)
        {
            model.addMidiNote (*clip, pick (140) - 6, real (-1.0, clip->lengthBeats + 1.0), real (-0.5, 6.0), pick (140) - 6);
            return;
        }

        const auto& note = clip->notes[(size_t) pick ((int) clip->notes.size())];
        switch (pick (3))
        {
            case 0:  model.setMidiNote (clip->id, note.id, pick (140) - 6, position (clip->sourceLengthBeats), real (0.0, 3.0)); break;
            case 1:  model.setMidiNoteVelocity (clip->id, note.id, pick (140) - 6); break;
            default: model.removeMidiNote (clip->id, note.id); break;
        }
    }

    void commitTakes (ProjectModel& model)
    {
        std::vector<MidiTake> takes ((size_t) pick (3) + 1);
        for (auto& take : takes)
        {
            const auto* track = anyOf (model.instrumentTracks);
            take.trackId = track != nullptr && pick (8) != 0 ? track->id : juce::String ("gone");
            take.clipName = "Prise";
            take.startBeats = position (40.0);
            take.lengthBeats = position (8.0);
            take.sourceOffsetBeats = pick (2) == 0 ? 0.0 : position (2.0);
            take.sourceLengthBeats = take.sourceOffsetBeats + take.lengthBeats + (pick (4) == 0 ? -0.5 : position (2.0));
            for (int n = pick (4); --n >= 0;)
                take.notes.push_back ({ pick (130), position (take.sourceLengthBeats), position (1.5), pick (128) });
        }

        const auto before = modelFingerprint (model);
        std::vector<juce::String> ids;
        juce::String message;
        if (model.commitMidiTakes (takes, ids, message))
        {
            for (const auto& id : ids)
                EXPECT_NE (model.findMidiClip (id), nullptr);
        }
        else
        {
            EXPECT_TRUE (ids.empty());
            EXPECT_TRUE (message.isNotEmpty());
            EXPECT_EQ (modelFingerprint (model), before) << message;
        }
    }

    void editAuxReturns (ProjectModel& model)
    {
        auto* aux = anyOf (model.auxTracks);
        switch (pick (5))
        {
            case 0:  model.addAuxTrack(); break;
            case 1:  if (aux != nullptr) model.removeAuxTrack (aux->id); break;
            case 2:  if (aux != nullptr) model.setAuxEffect (aux->id, pick (6) - 1); break;
            case 3:  if (aux != nullptr) model.setAuxTrackLevel (aux->id, real (-100.0, 30.0), pick (2) == 0); break;
            default: if (aux != nullptr) model.renameAuxTrack (aux->id, pick (2) == 0 ? "  " : "Echo"); break;
        }
    }

    void editGroups (ProjectModel& model)
    {
        auto* group = anyOf (model.groupTracks);
        switch (pick (4))
        {
            case 0:  model.addGroupTrack (pick (2) == 0 ? juce::String() : juce::String ("Bus")); break;
            case 1:  if (group != nullptr) model.removeGroupTrack (group->id); break;
            case 2:  if (group != nullptr) model.setGroupTrackLevel (group->id, real (-100.0, 30.0), false); break;
            default: if (group != nullptr) model.renameGroupTrack (group->id, "GROUPE 2"); break;
        }
    }

    void editSends (ProjectModel& model)
    {
        const auto id = anyTrackId (model);
        const auto slot = pick (3);
        switch (pick (6))
        {
            case 0:  model.setAudioTrackSendLevel (id, slot, real (-80.0, 10.0)); break;
            case 1:  model.setInstrumentTrackSendLevel (id, slot, real (-80.0, 10.0)); break;
            case 2:  model.setAudioTrackOutput (id, anyOutput (model)); break;
            case 3:  model.setInstrumentTrackOutput (id, anyOutput (model)); break;
            case 4:  model.setInstrumentTrackMix (id, real (-80.0, 20.0), real (-2.0, 2.0), false, pick (2) == 0); break;
            default: model.setInstrumentTrackSendOptions (id, slot, pick (2) == 0, pick (2) == 0); break;
        }
    }

    void changeTempo (ProjectModel& model)
    {
        const auto before = modelFingerprint (model);
        juce::String message;
        const double tempi[] = { 119.0, 121.0, 120.0, 60.0, 300.0, 10.0 };
        const auto tempo = pick (2) == 0 ? tempi[(size_t) pick (6)] : real (30.0, 250.0);
        if (! model.setTempo (tempo, message))
        {
            EXPECT_TRUE (message.isNotEmpty());
            EXPECT_EQ (modelFingerprint (model), before) << message;
        }
    }

    void editMarkers (ProjectModel& model)
    {
        if (model.markers.empty() || pick (3) != 0)
            model.addMarker (pick (5) == 0 ? -1.0 : position (60.0), juce::String::repeatedString ("m", pick (60)));
        else
            model.removeMarker (anyOf (model.markers)->id);
    }

    void addAudioClip (ProjectModel& model)
    {
        if (model.tracks.empty() || pick (6) == 0)
            model.addAudioTrack (1 + pick (2), {});

        auto& track = *anyOf (model.tracks);
        const auto duration = 0.25 + position (3.0);
        auto& clip = model.appendAudioClip (track, juce::File ("/media/take.wav"), duration + 2.0);
        clip.sourceOffsetSeconds = position (1.0);
        clip.durationSeconds = duration;
        // The new clip goes after the last one, often touching it so that junctions form.
        const auto start = track.clips.size() > 1 ? track.clips[track.clips.size() - 2].endSeconds()
                                                      + (pick (2) == 0 ? 0.0 : position (2.0))
                                                  : position (8.0);
        clip.startSeconds = start;
        clip.startBeats = start * model.tempo / 60.0;
    }

    void repeatOrSplitAudioClip (ProjectModel& model)
    {
        const auto id = anyAudioClipId (model);
        juce::String message;
        switch (pick (3))
        {
            case 0:  model.duplicateAudioClip (id, pick (2) == 0, message); break;
            case 1:  model.removeAudioClip (id); break;
            default:
            {
                const auto* source = audioClip (model, id);
                auto* target = anyOf (model.tracks);
                if (source != nullptr && target != nullptr)
                {
                    // A repeat on another track, so that removing a track can orphan it.
                    const auto newId = model.pasteAudioClip (*source, target->channels, target->id,
                                                             target->clips.empty() ? 0.0 : target->clips.back().endSeconds() + 1.0,
                                                             message);
                    for (auto& clip : target->clips)
                        if (clip.id == newId)
                            clip.repeatSourceId = source->repeatSourceId.isNotEmpty() ? source->repeatSourceId : id;
                }
                break;
            }
        }
    }

    void switchInstrument (ProjectModel& model)
    {
        auto* track = anyOf (model.instrumentTracks);
        if (track == nullptr)
            return;
        if (pick (5) == 0)
        {
            // The external output is chosen elsewhere; its output then need not name a group.
            track->instrument = externalInstrumentType;
            return;
        }
        const char* types[] = { "synth", "sampler", "groovebox", "external" };
        model.setInstrumentType (track->id, types[pick (4)], pick (2) == 0 ? juce::File() : juce::File ("/s/a.wav"));
        model.setGrooveboxStep (track->id, pick (7), pick (9), pick (5));
        model.setInstrumentTrackInsertsEnabled (track->id, pick (2) == 0, pick (2) == 0);
    }
};
}

TEST (MixAndMidiRandomised, EverySequenceKeepsTheInvariants)
{
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        ProjectModel model;
        RandomEditor editor (seed);

        for (int step = 0; step < 400; ++step)
        {
            editor.step (model);

            const auto shared = InvariantChecker (model).firstProblem();
            const auto own = firstMixOrNoteProblem (model);
            ASSERT_TRUE (shared.isEmpty() && own.isEmpty())
                << "seed " << seed << ", step " << step << ": " << shared << own;
        }
    }
}
