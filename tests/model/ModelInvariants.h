/*
 * Checks a whole model against the rules that edits must keep, and turns it into text for exact
 * comparison. InvariantChecker walks ids first, then audio tracks, then instrument tracks, and
 * keeps the first broken rule as a message; holdsInvariants wraps that as a googletest result.
 * modelFingerprint is independent of the checker: two equal texts mean that nothing it records has
 * changed. Neither one alters the model.
 */
#pragma once

// Invariants that every model operation must keep, for the randomized operation tests and
// for any test that wants to check a model after an edit. Each check names what broke.

#include "model/ClipLookup.h"
#include "model/ProjectModel.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <functional>
#include <set>

namespace modeltest
{
using namespace pedagogical;

// An empty clipChannels means that the layout is unknown, and the layout check is then skipped.
struct InvariantOptions
{
    /** The channel count of a clip's media, when the test knows it (files carry no layout in
        the model). Clips must sit on tracks with the same count. */
    std::function<int (const AudioClip&)> clipChannels;
};

// Meant for one call of firstProblem: the message and the id set are never cleared, so a second
// call on the same object would repeat an old problem. It holds the model by reference, so the
// model must outlive it.
class InvariantChecker
{
public:
    explicit InvariantChecker (const ProjectModel& m, InvariantOptions o = {}) : model (m), options (std::move (o)) {}

    /** Empty when every invariant holds, otherwise the first broken one. */
    juce::String firstProblem()
    {
        // A repeat may name a clip on a later track, so the ids of every audio track are collected
        // before any clip is checked.
        for (const auto& track : model.tracks)
            for (const auto& clip : track.clips)
                audioClipIds.insert (clip.id);

        // Ids come first, so a duplicate is reported rather than some later problem that follows
        // from it.
        checkIds();

        for (const auto& track : model.tracks)
            checkAudioTrack (track);

        for (const auto& track : model.instrumentTracks)
            checkInstrumentTrack (track);

        return problem;
    }

private:
    const ProjectModel& model;
    InvariantOptions options;
    juce::String problem;
    std::set<juce::String> audioClipIds;

    // Slack for ends and windows, which are sums of doubles. The order of clip starts gets no
    // slack.
    static constexpr double tolerance = positionTolerance;

    // Checks carry on after a failure, but only the first message is kept, so the order of the
    // checks decides which problem is reported.
    void fail (const juce::String& text)
    {
        if (problem.isEmpty())
            problem = text;
    }

    // All kinds share one set of ids: a marker with the same id as a note is a duplicate, just
    // like two clips with one id.
    void checkIds()
    {
        std::set<juce::String> seen;

        auto add = [&] (const juce::String& id, const char* kind)
        {
            // An empty id is reported as such and not put in the set, so it never appears as a
            // duplicate.
            if (id.isEmpty())
                fail (juce::String ("empty id on a ") + kind);
            else if (! seen.insert (id).second)
                fail (juce::String ("duplicate id ") + id + " on a " + kind);
        };

        for (const auto& track : model.tracks)
        {
            add (track.id, "audio track");

            for (const auto& clip : track.clips)
                add (clip.id, "audio clip");
        }

        for (const auto& track : model.instrumentTracks)
        {
            add (track.id, "instrument track");

            for (const auto& clip : track.clips)
            {
                add (clip.id, "MIDI clip");

                for (const auto& note : clip.notes)
                    add (note.id, "note");
            }
        }

        for (const auto& aux : model.auxTracks)     add (aux.id, "auxiliary return");
        for (const auto& group : model.groupTracks) add (group.id, "group");
        for (const auto& marker : model.markers)    add (marker.id, "marker");
    }

    // An output is valid if it is the master or the id of a group. Auxiliary returns do not count
    // as outputs.
    bool outputExists (const juce::String& output) const
    {
        if (output == masterOutputId)
            return true;

        return std::any_of (model.groupTracks.begin(), model.groupTracks.end(),
                            [&] (const GroupTrack& group) { return group.id == output; });
    }

    void checkAudioTrack (const AudioTrack& track)
    {
        const auto where = "track " + track.name + ": ";

        if (track.channels != 1 && track.channels != 2)
            fail (where + "channel count " + juce::String (track.channels));

        if (isBlankName (track.name))
            fail ("blank audio track name");

        if (! outputExists (track.output))
            fail (where + "output names nothing");

        for (size_t i = 0; i < track.clips.size(); ++i)
        {
            const auto& clip = track.clips[i];
            checkAudioClip (track, clip);

            if (i > 0)
            {
                const auto& previous = track.clips[i - 1];

                // Equal starts pass this test; the overlap test below then catches them if the
                // earlier clip is longer than the tolerance.
                if (previous.startSeconds > clip.startSeconds)
                    fail (where + "clips not sorted at " + clip.name);

                if (previous.endSeconds() > clip.startSeconds + tolerance)
                    fail (where + "clips " + previous.name + " and " + clip.name + " overlap");
            }
        }

        std::set<std::pair<juce::String, juce::String>> pairs;

        for (const auto& crossfade : track.crossfades)
        {
            const auto name = where + "crossfade " + crossfade.leftClipId + "|" + crossfade.rightClipId;
            // The index found is that of the left clip, and the right clip is the next one. Two
            // clips that are not neighbours in this order have no junction.
            const auto index = findJunctionIndex (track, crossfade.leftClipId, crossfade.rightClipId);

            if (index < 0)
            {
                fail (name + " is not on a junction");
                // Needed before the index is used: -1 converted to size_t would read far outside
                // the clips.
                continue;
            }

            const auto maximum = crossfadeHandleLimit (track.clips[(size_t) index], track.clips[(size_t) index + 1]);

            // Must be above zero and at most what the two clips' handles allow, with the tolerance
            // on the upper side only. The negated form also reports NaN.
            if (! (crossfade.durationSeconds > 0.0 && crossfade.durationSeconds <= maximum + tolerance))
                fail (name + " lasts " + juce::String (crossfade.durationSeconds) + " of at most " + juce::String (maximum));

            if (! pairs.insert ({ crossfade.leftClipId, crossfade.rightClipId }).second)
                fail (name + " repeats its pair");
        }
    }

    void checkAudioClip (const AudioTrack& track, const AudioClip& clip)
    {
        const auto where = "clip " + clip.name + " (" + clip.id + "): ";
        const auto finite = [] (double v) { return std::isfinite (v); };

        if (isBlankName (clip.name))
            fail ("blank clip name on " + clip.id);

        if (! (finite (clip.startSeconds) && clip.startSeconds >= 0.0))
            fail (where + "start");

        // The two positions must agree at the model's tempo: at 120 BPM a start of 2 s must be
        // beat 4, within a millionth of a beat. An edit that moves a clip or changes the tempo has
        // to update both.
        if (! (finite (clip.startBeats) && std::abs (clip.startBeats - clip.startSeconds * model.tempo / 60.0) <= 1.0e-6))
            fail (where + "start in beats does not follow the start in seconds");

        if (! (finite (clip.durationSeconds) && clip.durationSeconds > 0.0))
            fail (where + "duration");

        // The window must lie inside the media: an offset of 1 s with a duration of 2 s needs a
        // source of at least 3 s, less the tolerance.
        if (! (finite (clip.sourceOffsetSeconds) && clip.sourceOffsetSeconds >= 0.0
               && finite (clip.sourceDurationSeconds) && clip.sourceDurationSeconds > 0.0
               && clip.sourceOffsetSeconds + clip.durationSeconds <= clip.sourceDurationSeconds + tolerance))
            fail (where + "source window");

        // The fades may meet but not cross: in a clip of 2 s, 1.2 s and 0.8 s pass, while 1.2 s
        // and 0.9 s fail.
        if (! (finite (clip.fadeInSeconds) && finite (clip.fadeOutSeconds) && clip.fadeInSeconds >= 0.0
               && clip.fadeOutSeconds >= 0.0 && clip.fadeInSeconds + clip.fadeOutSeconds <= clip.durationSeconds + tolerance))
            fail (where + "fades " + juce::String (clip.fadeInSeconds) + " + " + juce::String (clip.fadeOutSeconds)
                  + " exceed " + juce::String (clip.durationSeconds));

        if (! (finite (clip.gainDb) && clip.gainDb >= -24.0 && clip.gainDb <= 12.0))
            fail (where + "gain");

        // A repeat must name another audio clip, on any track. The id of a MIDI clip is not in
        // this set and is reported as missing.
        if (clip.repeatSourceId.isNotEmpty()
            && (clip.repeatSourceId == clip.id || audioClipIds.count (clip.repeatSourceId) == 0))
            fail (where + "repeats a missing clip " + clip.repeatSourceId);

        // The null test comes first because calling an empty std::function throws.
        if (options.clipChannels != nullptr && options.clipChannels (clip) != track.channels)
            fail (where + "media layout does not match track " + track.name);
    }

    void checkInstrumentTrack (const InstrumentTrack& track)
    {
        const auto where = "instrument track " + track.name + ": ";

        // Tracks with an external instrument may keep an output that names nothing, so they are
        // exempt here.
        if (track.instrument != externalInstrumentType && ! outputExists (track.output))
            fail (where + "output names nothing");

        for (size_t i = 0; i < track.clips.size(); ++i)
        {
            const auto& clip = track.clips[i];
            const auto clipWhere = where + "clip " + clip.name + ": ";

            if (! (std::isfinite (clip.startBeats) && clip.startBeats >= 0.0))
                fail (clipWhere + "start");

            if (! (clip.lengthBeats >= minimumMidiClipBeats - tolerance && clip.sourceLengthBeats >= minimumMidiClipBeats - tolerance
                   && clip.sourceOffsetBeats >= -tolerance
                   && clip.sourceOffsetBeats + clip.lengthBeats <= clip.sourceLengthBeats + tolerance))
                fail (clipWhere + "window outside its source");

            // Notes are held against the whole source, not the visible window: a clip showing 2
            // beats of a 4-beat source may keep a note at beat 3.
            for (const auto& note : clip.notes)
                if (! (note.startBeats >= -tolerance && note.endBeats() <= clip.sourceLengthBeats + tolerance))
                    fail (clipWhere + "note outside the source");

            if (i > 0)
            {
                const auto& previous = track.clips[i - 1];

                if (previous.startBeats > clip.startBeats)
                    fail (where + "clips not sorted");

                if (previous.endBeats() > clip.startBeats + tolerance)
                    fail (where + "clips overlap");
            }
        }
    }
};

// For use in EXPECT_TRUE or ASSERT_TRUE, which then print the broken rule.
inline ::testing::AssertionResult holdsInvariants (const ProjectModel& model, InvariantOptions options = {})
{
    const auto problem = InvariantChecker (model, std::move (options)).firstProblem();

    if (problem.isEmpty())
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << problem;
}

/** Every field of the tracks, clips, notes and crossfades as text, to prove that a refused
    operation left the model exactly as it was. */
inline std::string modelFingerprint (const ProjectModel& model)
{
    std::string text;
    text.reserve (4096);

    // The comma keeps neighbouring fields apart, so that "ab" and "c" do not read the same as "a"
    // and "bc".
    auto add = [&text] (const juce::String& s) { text += s.toStdString(); text += ','; };
    auto number = [&text] (double v)
    {
        char buffer[32];
        // 17 significant digits tell any two different doubles apart, so even the smallest drift
        // shows. The longest result is 24 characters plus the comma, which fits the buffer.
        const auto written = std::snprintf (buffer, sizeof (buffer), "%.17g,", v);
        text.append (buffer, (size_t) written);
    };
    // Every int fits a double exactly, so nothing is lost; the enabled flags go through here as 0
    // or 1.
    auto integer = [&number] (int v) { number (v); };

    number (model.tempo);

    for (const auto& track : model.tracks)
    {
        // The letter that opens each line tells tracks, clips, crossfades and notes apart, so a
        // record cannot be mistaken for one of another kind.
        text += "\nT:";
        add (track.id); add (track.name); integer (track.channels); add (track.output);

        for (const auto& c : track.clips)
        {
            text += "\n C:";
            add (c.id); add (c.name); add (c.source.getFullPathName());
            for (auto v : { c.startSeconds, c.startBeats, c.durationSeconds, c.sourceOffsetSeconds, c.sourceDurationSeconds,
                            c.sourceSampleRate, c.fadeInSeconds, c.fadeOutSeconds, c.gainDb })
                number (v);
            add (c.repeatSourceId); integer (c.enabled);
        }

        for (const auto& x : track.crossfades)
        {
            text += "\n X:";
            add (x.leftClipId); add (x.rightClipId); number (x.durationSeconds);
        }
    }

    for (const auto& track : model.instrumentTracks)
    {
        text += "\nI:";
        add (track.id); add (track.name);

        for (const auto& c : track.clips)
        {
            text += "\n M:";
            add (c.id); add (c.name);
            for (auto v : { c.startBeats, c.lengthBeats, c.sourceOffsetBeats, c.sourceLengthBeats })
                number (v);
            integer (c.enabled);

            for (const auto& n : c.notes)
            {
                text += "\n  N:";
                add (n.id); integer (n.noteNumber); number (n.startBeats); number (n.lengthBeats); integer (n.velocity);
            }
        }
    }

    return text;
}

} // namespace modeltest
