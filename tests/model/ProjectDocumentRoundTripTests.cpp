/*
 * Edits project models at random, saves them, loads them back and expects no difference. The
 * operations defined here are joined to the clip operations from modeltest::clipOperations(), and
 * one weighted list is then drawn from step by step. The picker carries both the model being
 * edited and the random source, so an operation needs nothing else, and a seed stands for one
 * sequence of edits. A second test covers the values that are meant to come back changed, by
 * writing fields directly instead of going through the model's setters.
 */
#include "DocumentTestSupport.h"
#include "RandomModelEditing.h"

#include <gtest/gtest.h>

using namespace pedagogical;
using namespace documenttest;
using modeltest::RandomOperation;
using modeltest::RandomPicker;

namespace
{
// Scales one draw from 0 (included) to 1 (excluded) onto the range, so low can come up while high
// is only approached. With -70 and 20, a draw of 0.5 gives -70 + 0.5 * 90 = -25. Where several
// draws are arguments of one call, C++ leaves their order open, so a seed is sure to repeat its
// edits only with the same compiler.
double between (RandomPicker& p, double low, double high)
{
    return low + p.random.nextDouble() * (high - low);
}

juce::String anyInstrumentTrackId (RandomPicker& p)   { return p.instrumentTrackId(); }

// Picks among audio, instrument and group strips with equal chances. While there is no group, the
// group's share goes to instrument tracks, which then come up two times in three.
juce::String anyStripId (RandomPicker& p)
{
    const auto choice = p.below (3);

    if (choice == 0)
        return p.audioTrackId();

    // The empty check has to come before the last line, which indexes groupTracks and needs at
    // least one element.
    if (choice == 1 || p.model.groupTracks.empty())
        return p.instrumentTrackId();

    return p.model.groupTracks[(size_t) p.below ((int) p.model.groupTracks.size())].id;
}

// Gives an output that exists at the time of the call: the id of a present group, or "master".
// With groups present, "master" still comes up four times in ten; without them it is the sole
// answer.
juce::String anyOutput (RandomPicker& p)
{
    if (p.model.groupTracks.empty() || p.chance (0.4))
        return "master";

    return p.model.groupTracks[(size_t) p.below ((int) p.model.groupTracks.size())].id;
}

// Gives each parameter its own draw, so two fields swapped or one dropped on the way to disk show
// up as a difference instead of hiding behind equal defaults. The 22 fields set here carry the
// names listed in insertKeys of the writer tests; a parameter added there needs a draw here to be
// covered.
StandardInsertParameters randomInserts (RandomPicker& p)
{
    StandardInsertParameters s;
    s.eqLowGainDb = between (p, -20, 20);
    s.eqMidGainDb = between (p, -20, 20);
    s.eqMidFrequencyHz = between (p, 100, 8000);
    s.eqMidQ = between (p, 0.1, 4);
    s.eqHighGainDb = between (p, -20, 20);
    s.compressorThresholdDb = between (p, -40, 0);
    s.compressorRatio = between (p, 1.1, 20);
    s.compressorAttackMs = between (p, 0.3, 200);
    s.compressorReleaseMs = between (p, 10, 300);
    s.eqLowFrequencyHz = between (p, 20, 500);
    s.eqHighMidGainDb = between (p, -20, 20);
    s.eqHighMidFrequencyHz = between (p, 400, 12000);
    s.eqHighMidQ = between (p, 0.1, 4);
    s.eqHighFrequencyHz = between (p, 1000, 20000);
    // The filter frequencies are drawn whether or not the filter is on, so the value behind a
    // switched-off filter has to survive the save as well.
    s.eqHighPassEnabled = p.chance (0.5);
    s.eqHighPassFrequencyHz = between (p, 20, 2000);
    s.eqLowPassEnabled = p.chance (0.5);
    s.eqLowPassFrequencyHz = between (p, 1000, 20000);
    s.eqInputGainDb = between (p, -24, 24);
    s.eqOutputGainDb = between (p, -24, 24);
    s.compressorInputGainDb = between (p, -24, 24);
    s.compressorOutputGainDb = between (p, -24, 24);
    return s;
}

// Edits of everything beyond audio clips: settings, strips, buses, markers, instrument tracks,
// their three instrument states, MIDI clips and notes.
std::vector<RandomOperation> documentOperations()
{
    // Each entry holds a name, a weight for pickWeighted and a function that edits the picker's
    // model. The function returns false when it found nothing to work on or its setters reported
    // no change. The test below ignores that result, so such a step simply counts as one of the
    // 150.
    return {
        { "settings", 1, [] (RandomPicker& p)
          {
              auto& m = p.model;
              // These settings are plain fields without a setter in between, so the values are
              // taken from fixed lists or small ranges and reach the writer exactly as drawn.
              m.sampleRate = p.oneOf (std::vector<double> { 44100.0, 48000.0, 96000.0 });
              m.recordingBitDepth = p.oneOf (std::vector<int> { 16, 24, 32 });
              m.metronomeEnabled = p.chance (0.5);
              m.snapEnabled = p.chance (0.5);
              m.snapDivision = p.oneOf (std::vector<int> { 1, 2, 4, 8, 16 });
              m.timeGrid = p.chance (0.5);
              m.timeGridIntervalSeconds = p.oneOf (std::vector<double> { 0.1, 0.5, 1.0, 5.0 });
              m.countInBars = p.below (3);
              return true;
          } },
        { "setTempo", 1, [] (RandomPicker& p) { juce::String message; return p.model.setTempo (between (p, 30, 250), message); } },
        { "master", 1, [] (RandomPicker& p)
          {
              // The saved file is compared with what the model holds after the setter, not with
              // the number drawn here, so a setter is free to adjust what it is given.
              p.model.setMasterLevel (between (p, -70, 20), p.chance (0.5));
              p.model.setMasterInsertsEnabled (p.chance (0.5), p.chance (0.5));
              p.model.setMasterInsertParameters (randomInserts (p));
              return true;
          } },
        { "audioMix", 2, [] (RandomPicker& p)
          {
              const auto id = p.audioTrackId();
              // The pan range reaches past -1 and 1 on both sides, so the setter also meets values
              // outside the usual span. The results are gathered with |= because || would skip the
              // remaining setters as soon as one had returned true.
              bool changed = p.model.setAudioTrackMix (id, between (p, -70, 20), between (p, -1.2, 1.2), p.chance (0.5), p.chance (0.5));
              changed |= p.model.setAudioTrackSendLevel (id, p.below (2), between (p, -70, 5));
              changed |= p.model.setAudioTrackSendOptions (id, p.below (2), p.chance (0.5), p.chance (0.5));
              changed |= p.model.setAudioTrackInsertsEnabled (id, p.chance (0.5), p.chance (0.5));
              changed |= p.model.setCompressorBeforeEq (id, p.chance (0.5));
              changed |= p.model.setAudioTrackRecordInput (id, p.chance (0.5), p.chance (0.5) ? "Entrée 1" : "");
              changed |= p.model.setAudioTrackInputMonitoring (id, p.chance (0.5));
              changed |= p.model.setAudioTrackOutput (id, anyOutput (p));
              return changed;
          } },
        { "inserts", 2, [] (RandomPicker& p) { return p.model.setTrackInsertParameters (anyStripId (p), randomInserts (p)); } },
        { "rename", 1, [] (RandomPicker& p)
          {
              // The names include blanks at the ends, a line break in the middle and nothing but
              // blanks. Whatever renameTrack makes of them is what the file has to give back.
              return p.model.renameTrack (p.chance (0.5) ? p.audioTrackId() : anyInstrumentTrackId (p),
                                          p.oneOf (std::vector<juce::String> { " Basse ", "Chœur « lead »", "x\ny", "  " }));
          } },
        { "addAux", 1, [] (RandomPicker& p) { return p.model.addAuxTrack() != nullptr; } },
        { "aux", 2, [] (RandomPicker& p)
          {
              // Without this check the next line would index an empty list.
              if (p.model.auxTracks.empty())
                  return false;

              const auto id = p.model.auxTracks[(size_t) p.below ((int) p.model.auxTracks.size())].id;
              // The document stores the effect and the note division as words, such as "none" and
              // "eighth" in the writer tests. Drawing from all the indices used here makes each
              // word go out and come back as the same index.
              bool changed = p.model.setAuxEffect (id, p.below (4));
              AuxEffectSettings s;
              s.effectEnabled = p.chance (0.5);
              s.delayTimingMode = p.below (2);
              s.delayNoteDivision = p.below (5);
              // Gives whole milliseconds from 10 to 2000, since below (1991) ends at 1990. The
              // value stays an integer because the document writes this key as one.
              s.delayLengthMs = 10 + p.below (1991);
              s.delayFeedbackPercent = between (p, 0, 92);
              s.delayPingPong = p.chance (0.5);
              s.reverbFamily = p.below (4);
              s.reverbPreDelayMs = between (p, 0, 150);
              s.reverbDecaySeconds = between (p, 0.2, 6);
              s.reverbRoomSize = between (p, 0, 1);
              s.reverbDamping = between (p, 0, 1);
              s.chorusDepthMs = between (p, 0.1, 20);
              s.chorusSpeedHz = between (p, 0.05, 10);
              s.chorusWidth = between (p, 0, 1);
              changed |= p.model.setAuxEffectSettings (id, s);
              changed |= p.model.setAuxTrackLevel (id, between (p, -70, 20), p.chance (0.5));
              changed |= p.model.renameAuxTrack (id, "Écho");
              return changed;
          } },
        { "removeAux", 1, [] (RandomPicker& p)
          {
              // front() may only be called on a list that has an element, so the empty check must
              // stay on the left of &&.
              return ! p.model.auxTracks.empty() && p.model.removeAuxTrack (p.model.auxTracks.front().id);
          } },
        { "addGroup", 1, [] (RandomPicker& p) { return p.model.addGroupTrack ("Groupe") != nullptr; } },
        { "group", 1, [] (RandomPicker& p)
          {
              if (p.model.groupTracks.empty())
                  return false;

              const auto id = p.model.groupTracks[(size_t) p.below ((int) p.model.groupTracks.size())].id;
              bool changed = p.model.setGroupTrackLevel (id, between (p, -70, 20), p.chance (0.5));
              changed |= p.model.setGroupInsertsEnabled (id, p.chance (0.5), p.chance (0.5));
              return changed;
          } },
        { "removeGroup", 1, [] (RandomPicker& p)
          {
              // Strips may be routed to the group that goes away here, because anyOutput hands out
              // group ids. The outputs the model holds afterwards pass through the same save and
              // comparison.
              return ! p.model.groupTracks.empty() && p.model.removeGroupTrack (p.model.groupTracks.back().id);
          } },
        { "addMarker", 1, [] (RandomPicker& p)
          {
              // The 60-character name is longer than the 48 characters a loaded marker keeps, as
              // the last test of this file shows, so random models meet that limit too.
              p.model.addMarker (between (p, 0, 60), p.oneOf (std::vector<juce::String> { "Refrain", juce::String::repeatedString ("m", 60) }));
              return true;
          } },
        { "removeMarker", 1, [] (RandomPicker& p)
          {
              return ! p.model.markers.empty() && p.model.removeMarker (p.model.markers.front().id);
          } },
        { "addInstrumentTrack", 1, [] (RandomPicker& p) { p.model.addInstrumentTrack (" Piano "); return true; } },
        { "instrument", 2, [] (RandomPicker& p)
          {
              const auto id = anyInstrumentTrackId (p);
              const auto type = p.oneOf (std::vector<juce::String> { "synth", "sampler", "groovebox", "external" });
              // The path is passed along whichever type was drawn, and this test creates no such
              // file; only the path has to make the round trip.
              bool changed = p.model.setInstrumentType (id, type, juce::File ("/media/samples/piano.wav"));

              // The synth, sampler and groovebox states are all edited whatever instrument is
              // selected, so the states of the instruments not in use have to be stored too.
              SynthState synth;
              synth.waveform = p.below (4);
              synth.cutoffHz = between (p, 20, 20000);
              synth.resonance = between (p, 0, 1);
              synth.attackSeconds = between (p, 0.001, 5);
              synth.releaseSeconds = between (p, 0.01, 10);
              synth.masterLevelDb = between (p, -60, 0);
              // Shifts the draw 0, 1 or 2 to -1, 0 or 1.
              synth.octave = p.below (3) - 1;
              synth.decaySeconds = between (p, 0.001, 5);
              synth.sustainLevel = between (p, 0, 1);
              synth.lfoTarget = p.below (3);
              synth.lfoRateHz = between (p, 0.1, 20);
              synth.lfoDepth = between (p, 0, 1);
              changed |= p.model.setSynthState (id, synth);

              SamplerState sampler;
              // The start stays at or below 0.5 and the end at or above 0.6, so the sampled region
              // never turns empty or reversed.
              sampler.startRatio = between (p, 0, 0.5);
              sampler.endRatio = between (p, 0.6, 1);
              sampler.transposeSemitones = p.below (25) - 12;
              sampler.mode = p.below (3);
              sampler.attackSeconds = between (p, 0, 1);
              sampler.releaseSeconds = between (p, 0, 2);
              sampler.reverse = p.chance (0.5);
              changed |= p.model.setSamplerState (id, sampler);
              changed |= p.model.setSamplerRootNote (id, p.below (128));
              // Covers voices 0 to 5, steps 0 to 7 and four step values, in line with the six
              // voices of eight steps that the writer tests find in the document.
              changed |= p.model.setGrooveboxStep (id, p.below (6), p.below (8), p.below (4));
              changed |= p.model.setGrooveboxVoiceVolume (id, p.below (6), between (p, -60, 6));
              changed |= p.model.setGrooveboxVoiceVariant (id, p.below (6), p.below (2));
              changed |= p.model.setGrooveboxSyncMode (id, p.below (2));
              changed |= p.model.setGrooveboxStandaloneTempo (id, between (p, 40, 240));
              // Id and name are drawn apart, so a named port may lack its display name and
              // "all_midi_in" may carry one. An empty id is left out because loading replaces it,
              // which the last test of this file checks.
              changed |= p.model.setMidiInput (id, p.chance (0.5) ? "all_midi_in" : "port-1", p.chance (0.5) ? "" : "Clavier");
              changed |= p.model.setInstrumentTrackMix (id, between (p, -70, 20), between (p, -1.2, 1.2), p.chance (0.5), p.chance (0.5));
              changed |= p.model.setInstrumentTrackSendLevel (id, p.below (2), between (p, -70, 5));
              changed |= p.model.setInstrumentTrackSendOptions (id, p.below (2), p.chance (0.5), p.chance (0.5));
              changed |= p.model.setInstrumentTrackInsertsEnabled (id, p.chance (0.5), p.chance (0.5));
              changed |= p.model.setInstrumentTrackRecordArmed (id, p.chance (0.5));
              changed |= p.model.setInstrumentTrackInputMonitoring (id, p.chance (0.5));
              changed |= p.model.setInstrumentTrackOutput (id, anyOutput (p));
              return changed;
          } },
        { "addMidiClip", 2, [] (RandomPicker& p)
          {
              auto* track = p.model.findInstrumentTrack (anyInstrumentTrackId (p));

              if (track == nullptr)
                  return false;

              // Finds where the last clip ends, so that the new one starts there or later and
              // overlaps none. With one clip at beat 4 lasting 2 beats, end is 6 and the new clip
              // starts at 6, 7 or 8. A track without clips leaves end at 0.
              double end = 0.0;
              for (const auto& clip : track->clips)
                  end = std::max (end, clip.startBeats + clip.lengthBeats);

              p.model.addMidiClip (*track, end + p.below (3), 0.25 + between (p, 0, 8), "Clip");
              return true;
          } },
        { "notes", 4, [] (RandomPicker& p)
          {
              auto* clip = p.model.findMidiClip (p.midiClipId());

              if (clip == nullptr)
                  return false;

              // The note is placed to fit inside the clip's source. When the note is longer than
              // the source, the upper bound would be negative: 0.25 - 1.0 = -0.75. The max turns
              // that into 0, and the note starts at 0.
              const auto length = 0.0625 + between (p, 0, 2);
              const auto start = between (p, 0, std::max (0.0, clip->sourceLengthBeats - length));
              // The velocity runs from 1 to 127; 0 is left out because MIDI reads a note-on with
              // velocity 0 as a note-off.
              p.model.addMidiNote (*clip, p.below (128), start, length, 1 + p.below (127));

              // Removal is rarer than the addition above, so clips go through both while their
              // notes still pile up for the count at the end of the test.
              if (p.chance (0.3) && ! clip->notes.empty())
                  p.model.removeMidiNote (clip->id, clip->notes.front().id);

              return true;
          } },
        { "quantize", 1, [] (RandomPicker& p) { return p.model.quantizeMidiClip (p.midiClipId(), p.oneOf (std::vector<int> { 1, 2, 4, 8, 16 })); } },
        { "removeTrack", 1, [] (RandomPicker& p) { return p.model.removeTrack (p.chance (0.5) ? p.audioTrackId() : anyInstrumentTrackId (p)); } },
    };
}

// Runs 40 seeds of 150 edits with three checks each, which makes 6000 edits and 120 comparisons. A
// failure names its seed and step, which is enough to replay the sequence.
TEST (ProjectDocumentRoundTrip, RandomModelsComeBackFromTheirSavedFiles)
{
    auto operations = modeltest::clipOperations();
    const auto more = documentOperations();
    operations.insert (operations.end(), more.begin(), more.end());

    ScratchFolder scratch;
    const auto file = scratch / "round-trip.zendrel";
    // Totals over the final models of all seeds, used after the loop to show that the edits really
    // produced these records.
    size_t crossfades = 0, notes = 0, buses = 0, markers = 0, samplers = 0;

    for (juce::int64 seed = 1; seed <= 40; ++seed)
    {
        auto model = modeltest::randomStartingModel();
        // The operations reach the model through the picker, so the model has to outlive it and
        // stay where it is.
        RandomPicker picker (model, seed);

        for (int step = 0; step < 150; ++step)
        {
            modeltest::pickWeighted (operations, picker).apply (picker);

            // Lets steps 49, 99 and 149 through, that is after 50, 100 and 150 edits. The last
            // step is among them, so the final model of each seed is checked too.
            if (step % 50 != 49)
                continue;

            juce::String error;
            ASSERT_TRUE (model.saveToFile (file, error, false)) << error;
            // Loading into a fresh model means that a value missing from the file cannot be
            // covered up by one left from an earlier round.
            ProjectModel loaded;
            ASSERT_TRUE (loaded.loadFromFile (file, error)) << "seed " << seed << ", step " << step << ": " << error;
            // The helper answers with an empty text when the models agree, and otherwise with a
            // description that ends up in the failure message.
            ASSERT_EQ (differenceBetween (loaded, model), "") << "seed " << seed << ", step " << step;

            // The saved state compares equal as text, which is how unsaved changes are detected.
            ASSERT_EQ (formatDocumentJson (loaded.toJson()), formatDocumentJson (model.toJson()));
        }

        for (const auto& track : model.tracks)
            crossfades += track.crossfades.size();

        for (const auto& track : model.instrumentTracks)
        {
            samplers += track.instrument == "sampler" ? 1 : 0;

            for (const auto& clip : track.clips)
                notes += clip.notes.size();
        }

        buses += model.auxTracks.size() + model.groupTracks.size();
        markers += model.markers.size();
    }

    // The sequences reached every kind of record, so the comparisons above covered them.
    EXPECT_GT (crossfades, 0u);
    EXPECT_GT (notes, 0u);
    EXPECT_GT (buses, 0u);
    EXPECT_GT (markers, 0u);
    EXPECT_GT (samplers, 0u);
}

// Sets up states that loading is expected to alter, and pins what each one becomes. A change to
// these rules in the loader has to be matched here.
TEST (ProjectDocumentRoundTrip, DocumentedNormalisationsOnly)
{
    ScratchFolder scratch;
    ProjectModel model;
    // The later marker goes in first and the fields are filled directly, so both the order and the
    // 60-character name reach the file without passing through addMarker.
    model.markers.push_back ({ "m2", "Fin", 9.0 });
    model.markers.push_back ({ "m1", juce::String::repeatedString ("n", 60), 1.0 });
    AuxTrack aux;
    aux.id = "a";
    aux.name = "Retour";
    aux.delayFeedbackPercent = 50.0;
    aux.delayFeedbackDb = 0.0; // out of step with the percentage
    model.auxTracks.push_back (aux);
    auto& instrument = model.addInstrumentTrack ("Ext");
    instrument.midiInputId = "";
    instrument.midiOutputAvailable = true;

    const auto file = scratch / "n.zendrel";
    juce::String error;
    ASSERT_TRUE (model.saveToFile (file, error, false)) << error;
    ProjectModel loaded;
    ASSERT_TRUE (loaded.loadFromFile (file, error)) << error;

    EXPECT_EQ (loaded.markers[0].id, "m1") << "markers sorted by time";
    EXPECT_EQ (loaded.markers[0].name.length(), 48) << "marker names cut to 48 characters";
    // The decibel value is not a key of the document, so the 0.0 set above is lost and loading
    // works it out again from the 50 percent.
    EXPECT_NEAR (loaded.auxTracks[0].delayFeedbackDb, delayFeedbackPercentToDb (50.0), 1e-12) << "dB follows the percentage";
    EXPECT_EQ (loaded.instrumentTracks[0].midiInputId, "all_midi_in") << "an empty input with no name means every input";
    // It was set to true before the save, so false here shows that the value was not carried by
    // the file.
    EXPECT_FALSE (loaded.instrumentTracks[0].midiOutputAvailable) << "run-time state is not stored";
}
} // namespace
