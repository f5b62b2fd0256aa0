/*
 * Drives a model through seeded random edits and checks it after each one. The run loop draws a
 * weighted operation, fingerprints the model and hands the operation a picker, which gives access
 * both to the model and to the random generator. The operation chooses its arguments from the
 * model's current state, edits the model and answers whether something changed. The loop then
 * compares fingerprints if the answer was no, and checks the invariants either way. The choices
 * come from one generator, so adding or dropping a draw changes what a given seed does from that
 * point on.
 */
#pragma once

// Randomized sequences of model operations, checked against the model invariants after every
// step. Each family of operations contributes a table of RandomOperation; a test runs any mix
// of tables from fixed seeds.

#include "ModelInvariants.h"

#include <functional>
#include <limits>
#include <vector>

namespace modeltest
{
using namespace pedagogical;

/** Picks ids, times and lengths, biased towards the edges where the faults live: clip
    boundaries, the 1 ms split limit, the 2 ms junction tolerance and the 50 ms minimum. */
class RandomPicker
{
public:
    RandomPicker (ProjectModel& m, juce::int64 seed) : model (m), random (seed) {}

    // Held by reference: the model must outlive the picker. Ids and clip edges are read from it
    // anew at each pick, so they follow the edits made so far.
    ProjectModel& model;
    juce::Random random;

    bool chance (double probability)    { return random.nextDouble() < probability; }
    // Returns 0 for an empty range, because nextInt needs a positive limit. Otherwise the result
    // runs from 0 to count - 1.
    int below (int count)                { return count > 0 ? random.nextInt (count) : 0; }

    // The list must not be empty, since index 0 is read even then. The result refers into the
    // list, so with a temporary list it has to be used or copied within the same statement.
    template <typename T>
    const T& oneOf (const std::vector<T>& values)    { return values[(size_t) below ((int) values.size())]; }

    juce::String audioClipId()
    {
        // Gathers the clips of all tracks into one list, so each clip is equally likely however
        // the clips are spread over the tracks.
        juce::StringArray ids;
        for (const auto& track : model.tracks)
            for (const auto& clip : track.clips)
                ids.add (clip.id);

        // About one pick in twenty gives "missing", to exercise the path where the id is not
        // found. With no clips at all it is the only answer, and no random number is drawn.
        return ids.isEmpty() || chance (0.05) ? juce::String ("missing") : ids[below (ids.size())];
    }

    juce::String midiClipId()
    {
        juce::StringArray ids;
        for (const auto& track : model.instrumentTracks)
            for (const auto& clip : track.clips)
                ids.add (clip.id);

        return ids.isEmpty() || chance (0.05) ? juce::String ("missing") : ids[below (ids.size())];
    }

    // With 70 % audio and 30 % MIDI, a list built from repeated picks often mixes the two kinds.
    juce::String anyClipId()    { return chance (0.7) ? audioClipId() : midiClipId(); }

    juce::String audioTrackId()
    {
        // The empty check comes first because the pick below indexes the track list directly.
        if (model.tracks.empty() || chance (0.05))
            return "missing";

        return model.tracks[(size_t) below ((int) model.tracks.size())].id;
    }

    juce::String instrumentTrackId()
    {
        if (model.instrumentTracks.empty() || chance (0.05))
            return "missing";

        return model.instrumentTracks[(size_t) below ((int) model.instrumentTracks.size())].id;
    }

    // Gives one to four ids, each picked on its own, so the same id can occur twice and "missing"
    // can stand among real ones. Callers thereby also test how a group edit treats duplicates and
    // unknown ids.
    juce::StringArray clipIds (std::function<juce::String()> pick)
    {
        juce::StringArray ids;
        const auto count = 1 + below (4);

        for (int i = 0; i < count; ++i)
            ids.add (pick());

        return ids;
    }

    /** Clip neighbours that may form a junction, as (left id, right id). */
    std::pair<juce::String, juce::String> neighbourPair()
    {
        // Pairs are collected from two sources. Clips next to each other in a track are listed
        // whatever the gap between them, so many pairs may not form a junction. Pairs that already
        // have a crossfade are added as well, which makes them likelier to be drawn and so to be
        // changed or toggled again.
        std::vector<std::pair<juce::String, juce::String>> pairs;

        for (const auto& track : model.tracks)
            for (size_t i = 1; i < track.clips.size(); ++i)
                pairs.push_back ({ track.clips[i - 1].id, track.clips[i].id });

        for (const auto& track : model.tracks)
            for (const auto& crossfade : track.crossfades)
                pairs.push_back ({ crossfade.leftClipId, crossfade.rightClipId });

        // oneOf cannot take an empty list, so a model without pairs yields two unknown ids.
        if (pairs.empty())
            return { "missing", "missing" };

        return oneOf (pairs);
    }

    double smallOffset()
    {
        // The values sit on and just beside the limits: 0.001 and 0.0011 around the split limit,
        // 0.002 and 0.0025 around the junction tolerance, and 0.05 for the minimum. The last one,
        // half a microsecond, is smaller than the overlap that spansCollide is expected to ignore.
        return oneOf (std::vector<double> { 0.0, 0.0005, -0.0005, 0.001, -0.001, 0.0011, -0.0011, 0.0015, -0.0015,
                                            0.002, -0.002, 0.0025, 0.05, -0.05, 0.0000005 });
    }

    /** A time in seconds: mostly at or near an existing clip edge. */
    double time()
    {
        std::vector<double> edges;
        for (const auto& track : model.tracks)
            for (const auto& clip : track.clips)
            {
                edges.push_back (clip.startSeconds);
                edges.push_back (clip.endSeconds());
            }

        // When there are edges, 70 % of the times start from one. A fifth of those land up to a
        // second away and the rest get a small offset, so an edge at 2.0 may give 2.0015. An edge
        // at 0.0 can give a negative time.
        if (! edges.empty() && chance (0.7))
            return oneOf (edges) + (chance (0.2) ? random.nextDouble() * 2.0 - 1.0 : smallOffset());

        // Now and then a negative, NaN or infinite time is passed on unfiltered, so the operation
        // itself has to refuse it or still leave the model valid.
        if (chance (0.03))
            return oneOf (std::vector<double> { -1.0, std::numeric_limits<double>::quiet_NaN(),
                                                std::numeric_limits<double>::infinity() });

        return random.nextDouble() * 30.0;
    }

    /** A time inside or near a clip, for splits. */
    double timeIn (const juce::String& clipId)
    {
        const auto location = findAudioClipLocation (model, clipId);

        // An unknown clip still gets a time, so the caller goes on to make its call with the bad
        // id.
        if (! location.isValid())
            return time();

        const auto& clip = model.tracks[(size_t) location.track].clips[(size_t) location.clip];

        // Half of the times fall close to the start or end, possibly just outside the clip; the
        // others are spread evenly over its length.
        if (chance (0.5))
            return (chance (0.5) ? clip.startSeconds : clip.endSeconds()) + smallOffset();

        return clip.startSeconds + random.nextDouble() * clip.durationSeconds;
    }

    double duration()
    {
        // Three draws in ten are very short or zero; the rest lie between 0.01 and 5.01 seconds.
        // Callers that need a positive length must add to the result, as appendAudioClip does.
        if (chance (0.3))
            return oneOf (std::vector<double> { 0.0008, 0.0015, 0.003, 0.05, 0.0 });

        return 0.01 + random.nextDouble() * 5.0;
    }

    double delta (double scale)
    {
        // Small steps are used as they are or multiplied by scale: with a scale of 3, an offset of
        // 0.0015 may become 0.0045. The remaining draws are NaN in one case out of fifty, or
        // spread evenly from -scale to scale.
        if (chance (0.3))
            return smallOffset() * (chance (0.5) ? 1.0 : scale);

        if (chance (0.02))
            return std::numeric_limits<double>::quiet_NaN();

        return (random.nextDouble() * 2.0 - 1.0) * scale;
    }
};

struct RandomOperation
{
    // Printed in the failure message, so it should tell one table entry from another.
    const char* name;
    int weight;   // how often it is drawn, relative to the others
    /** Applies one random call; returns whether the operation reported a change. A call that
        reports none must leave the model exactly as it was. */
    std::function<bool (RandomPicker&)> apply;
};

/** A file whose name tells the test its channel layout. */
inline juce::File mediaFile (int channels, int number)
{
    // Builds a path and creates nothing on disk. Any channel count other than 1 is named as
    // stereo: 2 channels and number 7 give "/media/stereo-7.wav".
    return juce::File ("/media/" + juce::String (channels == 1 ? "mono-" : "stereo-") + juce::String (number) + ".wav");
}

inline int mediaChannels (const AudioClip& clip)
{
    // A name without the "stereo-" prefix counts as mono, so clips in these tests should get their
    // source from mediaFile.
    return clip.source.getFileName().startsWith ("stereo-") ? 2 : 1;
}

/** The operations on audio tracks and clips, moves and trims, and crossfades. */
inline std::vector<RandomOperation> clipOperations()
{
    return {
        { "addAudioTrack", 1, [] (RandomPicker& p)
          {
              // The blank names test what the model does without a usable name. The answer is a
              // fixed true, so the fingerprint comparison is skipped and the invariants alone
              // judge the result.
              p.model.addAudioTrack (1 + p.below (2), p.oneOf (std::vector<juce::String> { "", "   ", "Voix" }));
              return true;
          } },
        { "insertAudioTrackAfter", 1, [] (RandomPicker& p)
          {
              p.model.insertAudioTrackAfter (p.audioTrackId(), 1 + p.below (2), "");
              return true;
          } },
        { "appendAudioClip", 4, [] (RandomPicker& p)
          {
              // As the import does: append, then place the clip after the track's last clip.
              auto* track = p.model.findAudioTrack (p.audioTrackId());
              if (track == nullptr)
                  return false;

              // The extra millisecond keeps the length above zero even when duration() gives 0.0.
              const auto duration = 0.001 + p.duration();
              // Read before appending, because afterwards the last clip of the track would be the
              // new one.
              const auto lastEnd = track->clips.empty() ? 0.0 : track->clips.back().endSeconds();
              auto& clip = p.model.appendAudioClip (*track, mediaFile (track->channels, p.below (1000)), duration);
              // Negative offsets are raised to zero, so the new clip does not start before the end
              // of the previous one. Half of the time a gap of up to a second is added.
              clip.startSeconds = lastEnd + std::max (0.0, p.smallOffset()) + (p.chance (0.5) ? 0.0 : p.random.nextDouble());
              // Writing startSeconds directly does not update the position in beats, so it is
              // recomputed here at the project tempo.
              clip.startBeats = secondsToBeats (clip.startSeconds, p.model.tempo);
              return true;
          } },
        { "set fades", 3, [] (RandomPicker& p)
          {
              // Stands in for the fade gesture: any fades that fit the clip.
              const auto location = findAudioClipLocation (p.model, p.audioClipId());
              if (! location.isValid())
                  return false;

              auto& clip = p.model.tracks[(size_t) location.track].clips[(size_t) location.clip];
              // The fade-out takes a share of what the fade-in leaves, so the two cannot overlap.
              // In a 2 s clip, draws of 0.75 and 0.5 give a fade-in of 1.5 s and a fade-out of
              // 0.25 s.
              clip.fadeInSeconds = clip.durationSeconds * p.random.nextDouble();
              clip.fadeOutSeconds = (clip.durationSeconds - clip.fadeInSeconds) * p.random.nextDouble();
              return true;
          } },
        { "splitAudioClip", 8, [] (RandomPicker& p)
          {
              // The id is kept so that the split time is chosen for the very clip that is split.
              const auto id = p.audioClipId();
              return p.model.splitAudioClip (id, p.timeIn (id)).isNotEmpty();
          } },
        { "duplicateAudioClip", 4, [] (RandomPicker& p)
          {
              juce::String message;
              return p.model.duplicateAudioClip (p.audioClipId(), p.chance (0.5), message).isNotEmpty();
          } },
        { "pasteAudioClip", 5, [] (RandomPicker& p)
          {
              const auto location = findAudioClipLocation (p.model, p.audioClipId());
              if (! location.isValid())
                  return false;

              // This is a copy, not a reference: the excerpt below must not alter the clip in the
              // model, and the paste may rearrange the clips while it reads the clipboard.
              auto clipboard = p.model.tracks[(size_t) location.track].clips[(size_t) location.clip];
              if (p.chance (0.3))
              {
                  // A short excerpt of its source, as a copy of a split part would be.
                  clipboard.durationSeconds = std::min (clipboard.durationSeconds, p.duration());
                  // The old fades may be longer than the shortened clip, so they are cleared.
                  clipboard.fadeInSeconds = clipboard.fadeOutSeconds = 0.0;
              }

              const auto channels = p.chance (0.95) ? mediaChannels (clipboard) : 6;   // a layout no track has
              juce::String message;
              return p.model.pasteAudioClip (clipboard, channels, p.audioTrackId(), p.time(), message).isNotEmpty();
          } },
        { "removeAudioClip", 2, [] (RandomPicker& p) { return p.model.removeAudioClip (p.audioClipId()); } },
        { "setClipEnabled", 2, [] (RandomPicker& p) { return p.model.setClipEnabled (p.anyClipId(), p.chance (0.5)); } },
        { "setAudioClipGain", 2, [] (RandomPicker& p)
          {
              // Covers -40 to +20 dB, with a NaN in about one call out of twenty.
              const auto gain = p.chance (0.05) ? std::numeric_limits<double>::quiet_NaN() : p.random.nextDouble() * 60.0 - 40.0;
              return p.model.setAudioClipGain (p.audioClipId(), gain);
          } },
        { "moveAudioClip", 5, [] (RandomPicker& p)
          {
              juce::String message;
              return p.model.moveAudioClip (p.audioClipId(), p.audioTrackId(), p.time(), message);
          } },
        { "moveMidiClip", 3, [] (RandomPicker& p)
          {
              juce::String message;
              return p.model.moveMidiClip (p.midiClipId(), p.instrumentTrackId(), p.random.nextDouble() * 40.0 - 2.0, message);
          } },
        { "moveClipsBy", 5, [] (RandomPicker& p)
          {
              juce::String message;
              return p.model.moveClipsBy (p.clipIds ([&p] { return p.anyClipId(); }), p.delta (3.0), p.delta (4.0), message);
          } },
        { "trimAudioClips", 5, [] (RandomPicker& p)
          {
              juce::String message;
              return p.model.trimAudioClips (p.clipIds ([&p] { return p.audioClipId(); }), p.chance (0.5), p.delta (1.5), message);
          } },
        { "trimMidiClip", 3, [] (RandomPicker& p)
          {
              // The lambda is called at once and turns an unknown id into a null pointer, which
              // ends the operation as a refused call.
              const auto* clip = [&]() -> const MidiClip*
              {
                  const auto location = findMidiClipLocation (p.model, p.midiClipId());
                  return location.isValid() ? &p.model.instrumentTracks[(size_t) location.track].clips[(size_t) location.clip]
                                            : nullptr;
              }();

              if (clip == nullptr)
                  return false;

              // The id is copied and the new values are computed before the call, because clip
              // points into the list that trimMidiClip may change.
              const auto id = clip->id;
              // Start and length vary independently. For a clip at beat 4 that is 4 beats long,
              // both end up between 1 and 7, unless a NaN delta is drawn.
              const auto start = clip->startBeats + p.delta (3.0);
              const auto length = clip->lengthBeats + p.delta (3.0);
              juce::String message;
              return p.model.trimMidiClip (id, start, length, message);
          } },
        { "trimMidiClips", 3, [] (RandomPicker& p)
          {
              juce::String message;
              return p.model.trimMidiClips (p.clipIds ([&p] { return p.midiClipId(); }), p.chance (0.5), p.delta (2.0), message);
          } },
        { "toggleCrossfade", 8, [] (RandomPicker& p)
          {
              const auto [left, right] = p.neighbourPair();
              // One wish in ten is zero or negative; the others go up to 2 seconds, which can
              // exceed what the clips' handles allow.
              const auto wished = p.chance (0.1) ? p.oneOf (std::vector<double> { 0.0, -0.5 }) : p.random.nextDouble() * 2.0;
              return p.model.toggleCrossfade (left, right, wished);
          } },
        { "setCrossfadeDuration", 4, [] (RandomPicker& p)
          {
              const auto [left, right] = p.neighbourPair();
              return p.model.setCrossfadeDuration (left, right, p.random.nextDouble() * 3.0 - 0.5);
          } },
        { "removeCrossfadesOfClip", 1, [] (RandomPicker& p) { return ! p.model.removeCrossfadesOfClip (p.audioClipId()).empty(); } },
    };
}

/** A small project to start from: mono and stereo tracks with touching clips that have
    handles, and two instrument tracks with MIDI clips and notes. */
inline ProjectModel randomStartingModel()
{
    ProjectModel model;
    int fileNumber = 0;

    for (auto channels : { 1, 2, 1 })
    {
        auto& track = model.addAudioTrack (channels, "");
        double start = 0.0;

        for (int i = 0; i < 3; ++i)
        {
            // Each clip shows 2 s of a 6 s file. The offsets 1.0, 1.5 and 2.0 leave 1 to 2 s of
            // unused material before the clip and 2 to 3 s after it, so crossfades have room.
            auto& clip = model.appendAudioClip (track, mediaFile (channels, fileNumber++), 6.0);
            clip.startSeconds = start;
            clip.startBeats = secondsToBeats (start, model.tempo);
            clip.durationSeconds = 2.0;
            clip.sourceOffsetSeconds = 1.0 + i * 0.5;
            // The clips start at 0.0, 2.0 and 4.0015. The second junction thus has a gap of 1.5
            // ms, which is within the 2 ms tolerance, while the first touches exactly.
            start += 2.0 + (i == 1 ? 0.0015 : 0.0);
        }
    }

    for (int t = 0; t < 2; ++t)
    {
        InstrumentTrack track;
        track.id = createRecordId();
        track.name = "Instrument " + juce::String (t + 1);

        for (int c = 0; c < 3; ++c)
        {
            // The clips lie at beats 0, 4 and 8 and touch each other. Each has notes at 0, 1, 2
            // and 3, counted from the start of its own clip.
            MidiClip clip;
            clip.id = createRecordId();
            clip.name = "MIDI";
            clip.startBeats = c * 4.0;
            clip.lengthBeats = 4.0;

            for (int n = 0; n < 4; ++n)
            {
                MidiNote note;
                note.id = createRecordId();
                note.startBeats = n * 1.0;
                note.lengthBeats = 0.5;
                clip.notes.push_back (note);
            }

            track.clips.push_back (clip);
        }

        model.instrumentTracks.push_back (track);
    }

    return model;
}

// Needs a table with at least one entry, and returns a reference into it.
inline const RandomOperation& pickWeighted (const std::vector<RandomOperation>& operations, RandomPicker& picker)
{
    int total = 0;
    for (const auto& operation : operations)
        total += operation.weight;

    // Subtracting the weights walks the draw to its entry. With weights 1, 1 and 4, a draw of 4
    // becomes 3, then 2, which is below 4 and selects the third entry.
    auto draw = picker.below (total);

    for (const auto& operation : operations)
    {
        if (draw < operation.weight)
            return operation;

        draw -= operation.weight;
    }

    // Reached when the weights add up to zero, as the draw is then 0 and no entry is above it.
    return operations.back();
}

/** Runs `steps` random operations from the seed; stops at the first broken invariant, or at
    the first refused call that changed the model, and reports the seed, step and operation. */
inline ::testing::AssertionResult runRandomOperations (const std::vector<RandomOperation>& operations, ProjectModel model,
                                                       juce::int64 seed, int steps, const InvariantOptions& options)
{
    // The picker refers to this function's own copy of the model, so the caller's model stays as
    // it was.
    RandomPicker picker (model, seed);

    // Checked up front so that a bad starting model is not blamed on the first operation.
    if (auto start = holdsInvariants (model, options); ! start)
        return start << " (starting model)";

    for (int step = 0; step < steps; ++step)
    {
        const auto& operation = pickWeighted (operations, picker);
        const auto before = modelFingerprint (model);
        const auto changed = operation.apply (picker);

        // The second fingerprint is computed only after a refused call. The reverse case, a
        // reported change that altered nothing, is accepted.
        if (! changed && modelFingerprint (model) != before)
            return ::testing::AssertionFailure() << "seed " << seed << ", step " << step << ": " << operation.name
                                                 << " reported no change but changed the model";

        if (auto result = holdsInvariants (model, options); ! result)
            return result << " (seed " << seed << ", step " << step << ", after " << operation.name << ")";
    }

    return ::testing::AssertionSuccess();
}

} // namespace modeltest
