// Random sequences of the instrument, MIDI, take, bus, marker, tempo and track operations,
// mixed with the clip operations, must keep every model invariant; a call that reports no
// change must leave the clips exactly as they were.

#include "ModelBuilders.h"
#include "MixAndMidiOperations.h"
#include "RandomModelEditing.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace
{
// What the mixer, marker and note operations keep beyond the shared clip invariants.
juce::String firstMixOrNoteProblem (const ProjectModel& model)
{
    // Sends stop at 0 dB, while levels may rise to +12 dB. Both ranges are written as what must be
    // true, so a NaN fails the comparison and is reported as out of range.
    const auto sendInRange = [] (double db) { return db >= -60.0 && db <= 0.0; };
    const auto levelInRange = [] (double db) { return db >= -60.0 && db <= 12.0; };

    // The range is negated as a whole so that a NaN tempo is caught too: both comparisons are
    // false for NaN, and the negation turns that into a problem.
    if (! (model.tempo >= 40.0 && model.tempo <= 240.0))
        return "tempo " + juce::String (model.tempo);
    if (model.auxTracks.size() > 2 || model.groupTracks.size() > 2)
        return "more than two returns or groups";
    if (! levelInRange (model.masterVolumeDb))
        return "master level";

    // Each marker is compared with the one before it, so the list must be in time order. Equal
    // times pass, and names must have 1 to 48 characters.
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
            || ! (track.pan >= -1.0 && track.pan <= 1.0) || track.midiChannel < 1 || track.midiChannel > 16
            || track.name.trim().isEmpty())
            return "instrument strip " + track.name;

        for (const auto& clip : track.clips)
        {
            for (size_t i = 0; i < clip.notes.size(); ++i)
            {
                const auto& note = clip.notes[i];
                // Starts may be equal, so the notes of a chord pass, but a later note may not
                // start earlier. Whether a note ends inside its source is left to
                // InvariantChecker.
                if (note.noteNumber < 0 || note.noteNumber > 127 || note.velocity < 1 || note.velocity > 127
                    || ! (note.lengthBeats >= 0.0625) || ! (note.startBeats >= 0.0)
                    || (i > 0 && clip.notes[i - 1].startBeats > note.startBeats))
                    return "note " + note.id + " of clip " + clip.name;
            }
        }
    }

    for (const auto& aux : model.auxTracks)
        if (! levelInRange (aux.volumeDb) || ! isValidAuxEffect (aux.effect) || aux.name.isEmpty())
            return "auxiliary return " + aux.name;
    for (const auto& group : model.groupTracks)
        if (! levelInRange (group.volumeDb) || group.name.isEmpty())
            return "group " + group.name;

    return {};
}

}

TEST (MixAndMidiRandomised, EverySequenceKeepsTheInvariants)
{
    InvariantOptions options;
    // Gives the checker the channel count of each clip's media. Without this function it skips the
    // comparison with the track's channels.
    options.clipChannels = mediaChannels;

    auto operations = clipOperations();
    for (auto& operation : mixAndMidiOperations())
        operations.push_back (std::move (operation));

    for (juce::int64 seed = 1; seed <= 20; ++seed)
    {
        auto model = randomStartingModel();
        // Operations receive only the picker, so it is built on this model. Seed and step appear
        // in each failure message, which is enough to replay the sequence.
        RandomPicker picker (model, seed);

        for (int step = 0; step < 300; ++step)
        {
            const auto& operation = pickWeighted (operations, picker);
            // Taken before every step, since only the call itself tells whether it changed
            // anything.
            const auto before = modelFingerprint (model);
            const auto changed = operation.apply (picker);

            ASSERT_TRUE (changed || modelFingerprint (model) == before)
                << "seed " << seed << ", step " << step << ": " << operation.name << " reported no change but changed the model";

            // Both checks return an empty text when all is well, so the sum is empty only if both
            // hold. The checker is built anew each step because it keeps the ids and the problem
            // it has gathered.
            const auto problem = InvariantChecker (model, options).firstProblem() + firstMixOrNoteProblem (model);
            ASSERT_TRUE (problem.isEmpty()) << "seed " << seed << ", step " << step << ", after " << operation.name << ": " << problem;
        }
    }
}
