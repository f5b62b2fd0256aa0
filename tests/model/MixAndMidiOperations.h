/*
 * Builds a list of named random edits to a project model, each a function that draws its arguments
 * from a RandomPicker and calls the picker's model. The helpers above the list make beats, levels,
 * ids and takes, and mix in values a model should refuse, so that refusals are exercised along
 * with successes. An operation's bool is the model's own answer where one is used, false when
 * there was nothing to act on, and otherwise a plain true. A few operations also check that the
 * result and the message agree.
 */
#pragma once

// The random instrument, MIDI, take, bus, marker, tempo and track operations, for suites that mix
// them with the clip operations of RandomModelEditing.h.

#include "ModelBuilders.h"
#include "RandomModelEditing.h"

namespace modeltest
{
// A beat on a coarse grid most of the time, so that clips, takes and notes touch and collide often.
inline double beat (RandomPicker& p, double high)
{
    // Callers can pass a negative bound, such as the length of a take's source that came out at
    // -0.5. Clamping to 0 keeps the argument of below() at 1 or more.
    high = std::clamp (high, 0.0, 1000.0);
    // The grid includes the bound itself: for 8.0, below (33) gives 0 to 32 quarter beats, so 8.0
    // can be drawn.
    return p.chance (0.3) ? p.random.nextDouble() * high : 0.25 * p.below ((int) (high * 4.0) + 1);
}

// A value from low up to high, or now and then NaN, which slips through checks written as plain
// comparisons.
inline double level (RandomPicker& p, double low, double high)
{
    return p.chance (0.03) ? std::numeric_limits<double>::quiet_NaN() : low + p.random.nextDouble() * (high - low);
}

// Either kind of track, so a caller may hand an instrument track's id to an audio setter and the
// other way round.
inline juce::String anyTrackId (RandomPicker& p)
{
    return p.chance (0.5) ? p.audioTrackId() : p.instrumentTrackId();
}

inline juce::String anyOutput (RandomPicker& p)
{
    // Starts with two fixed entries, so there is something to pick even without groups, and an
    // unknown output is among the choices.
    std::vector<juce::String> outputs { "master", "no-such-group" };
    for (const auto& group : p.model.groupTracks)
        outputs.push_back (group.id);
    return p.oneOf (outputs);
}

// Works for any record with a string id. The empty test comes first, so below() is not asked to
// pick from zero records.
template <typename Record>
inline juce::String anyIdOf (RandomPicker& p, const std::vector<Record>& records)
{
    return records.empty() || p.chance (0.05) ? juce::String ("missing") : records[(size_t) p.below ((int) records.size())].id;
}

// A take that may be valid or not: the name can be blank, the length zero, the window too long for
// its source or a note out of bounds.
inline MidiTake randomTake (RandomPicker& p)
{
    MidiTake take;
    take.trackId = p.instrumentTrackId();
    take.clipName = p.chance (0.2) ? "  " : "Prise";
    take.startBeats = beat (p, 40.0);
    take.lengthBeats = beat (p, 8.0);
    take.sourceOffsetBeats = p.chance (0.5) ? 0.0 : beat (p, 2.0);
    // One time in five the source ends half a beat before the window does: offset 1 and length 4
    // give a source of 4.5 where 5 is needed. Otherwise up to 2 beats are left after the window.
    take.sourceLengthBeats = take.sourceOffsetBeats + take.lengthBeats + (p.chance (0.2) ? -0.5 : beat (p, 2.0));
    // Gives 0 to 3 notes, so note-less takes occur. Note numbers reach 129, two past the MIDI
    // range, velocity can be 0, and a late start plus its length can pass the source's end.
    for (int n = p.below (4); --n >= 0;)
        take.notes.push_back ({ p.below (130), beat (p, take.sourceLengthBeats), beat (p, 1.5), p.below (128) });
    return take;
}

inline std::vector<RandomOperation> mixAndMidiOperations()
{
    return {
        { "addInstrumentTrack", 1, [] (RandomPicker& p)
          {
              p.model.addInstrumentTrack (p.chance (0.3) ? "  " : "Synth");
              return true;
          } },
        { "setInstrumentType", 2, [] (RandomPicker& p)
          {
              const auto types = std::vector<juce::String> { "synth", "sampler", "groovebox", "external" };
              return p.model.setInstrumentType (p.instrumentTrackId(), p.oneOf (types),
                                                p.chance (0.5) ? juce::File() : juce::File ("/samples/a.wav"));
          } },
        { "make external", 1, [] (RandomPicker& p)
          {
              // The external output is chosen elsewhere; such a track's output need not name a group.
              if (auto* track = p.model.findInstrumentTrack (p.instrumentTrackId()))
                  track->instrument = externalInstrumentType;
              return true;
          } },
        { "instrument settings", 2, [] (RandomPicker& p)
          {
              const auto id = p.instrumentTrackId();
              // Each result is stored first so that all four setters run; chaining the calls with
              // || would stop at the first success.
              const auto step = p.model.setGrooveboxStep (id, p.below (7), p.below (9), p.below (5));
              const auto variant = p.model.setGrooveboxVoiceVariant (id, p.below (7), p.below (4));
              // Reaches 139, beyond MIDI's highest note, 127.
              const auto root = p.model.setSamplerRootNote (id, p.below (140));
              const auto input = p.model.setMidiInput (id, p.chance (0.5) ? "all_midi_in" : "", "Clavier");
              return step || variant || root || input;
          } },
        { "addMidiClip", 4, [] (RandomPicker& p)
          {
              // As the arrangement does: a new clip in free space after the track's last clip.
              auto* track = p.model.findInstrumentTrack (p.instrumentTrackId());
              if (track == nullptr)
                  return false;
              // Taking back() as the last clip relies on the list being sorted by start. A gap of
              // 0 makes the new clip touch the one before it.
              const auto start = track->clips.empty() ? beat (p, 16.0) : track->clips.back().endBeats() + beat (p, 4.0);
              // Some lengths are under half a beat, and the grid can give 0, so very short
              // requests are tried as well.
              p.model.addMidiClip (*track, start, p.chance (0.3) ? p.random.nextDouble() * 0.5 : beat (p, 8.0), "Clip");
              return true;
          } },
        { "pasteMidiClip", 3, [] (RandomPicker& p)
          {
              const auto* source = p.model.findMidiClip (p.midiClipId());
              if (source == nullptr)
                  return false;
              // A copy, because pasting can grow the very list that source points into.
              const auto clipboard = *source;
              juce::String message;
              // Taking off a beat makes the start negative when the drawn beat is below 1. An
              // empty result counts as no change.
              return p.model.pasteMidiClip (clipboard, p.instrumentTrackId(), beat (p, 40.0) - (p.chance (0.05) ? 1.0 : 0.0),
                                            message).isNotEmpty();
          } },
        { "removeMidiClip", 1, [] (RandomPicker& p) { return p.model.removeMidiClip (p.midiClipId()); } },
        { "addMidiNote", 4, [] (RandomPicker& p)
          {
              auto* clip = p.model.findMidiClip (p.midiClipId());
              if (clip == nullptr)
                  return false;
              // Note number and velocity run from -6 to 133, the start from one beat before the
              // clip to one beat after its length, and the note's length from -0.5 to 5.5, so both
              // ends of each range are overstepped.
              p.model.addMidiNote (*clip, p.below (140) - 6, p.random.nextDouble() * (clip->lengthBeats + 2.0) - 1.0,
                                   p.random.nextDouble() * 6.0 - 0.5, p.below (140) - 6);
              return true;
          } },
        { "edit a note", 4, [] (RandomPicker& p)
          {
              const auto* clip = p.model.findMidiClip (p.midiClipId());
              if (clip == nullptr || clip->notes.empty())
                  return false;
              // Ids are copied out, since the calls below may change or delete the note they came
              // from.
              const auto clipId = clip->id;
              const auto noteId = clip->notes[(size_t) p.below ((int) clip->notes.size())].id;
              switch (p.below (3))
              {
                  case 0:
                  {
                      // Often a long note from before the window to the end of the source.
                      const auto start = beat (p, p.chance (0.5) ? clip->sourceOffsetBeats : clip->sourceLengthBeats);
                      // Half the time the note ends exactly at the source's end: start 1 in a
                      // source of 8 gives length 7. Otherwise the length ignores the start, so the
                      // note may run past the end.
                      const auto length = p.chance (0.5) ? clip->sourceLengthBeats - start
                                                         : p.random.nextDouble() * clip->sourceLengthBeats;
                      return p.model.setMidiNote (clipId, noteId, p.below (140) - 6, start, length);
                  }
                  case 1:  return p.model.setMidiNoteVelocity (clipId, noteId, p.below (140) - 6);
                  default: return p.model.removeMidiNote (clipId, noteId);
              }
          } },
        { "widen a clip's source", 2, [] (RandomPicker& p)
          {
              // Grown and trimmed back, the clip plays a window in the middle of a longer source.
              const auto* clip = p.model.findMidiClip (p.midiClipId());
              if (clip == nullptr)
                  return false;
              // Position and length must be read before the first trim changes them, or the second
              // could not restore them.
              const auto id = clip->id;
              const auto start = clip->startBeats;
              const auto length = clip->lengthBeats;
              const auto grow = beat (p, 4.0);
              juce::String message;
              // Start 8, length 4 and grow 2 ask for beats 6 to 14. Near zero the start is held at
              // 0 but the length is not reduced: start 1 gives beats 0 to 8, so the extra falls on
              // the right.
              const auto grown = p.model.trimMidiClip (id, std::max (0.0, start - grow), length + 2.0 * grow, message);
              // Runs even if growing was refused, for instance by a neighbouring clip; it then
              // asks for the bounds the clip already has.
              const auto trimmedBack = p.model.trimMidiClip (id, start, length, message);
              return grown || trimmedBack;
          } },
        { "quantizeMidiClip", 2, [] (RandomPicker& p)
          {
              // May move notes by less than the tolerance and still report no move.
              p.model.quantizeMidiClip (p.midiClipId(), p.oneOf (std::vector<int> { 3, 4, 8, 16 }));
              return true;
          } },
        { "commitMidiTakes", 4, [] (RandomPicker& p)
          {
              std::vector<MidiTake> takes;
              for (int n = 1 + p.below (3); --n >= 0;)
                  takes.push_back (randomTake (p));

              std::vector<juce::String> ids;
              juce::String message;
              const auto committed = p.model.commitMidiTakes (takes, ids, message);
              // Success and an empty message must go together, and a refusal must leave no ids.
              EXPECT_EQ (committed, message.isEmpty()) << message;
              EXPECT_TRUE (committed || ids.empty());
              // A commit whose takes all lack notes succeeds without adding a clip, so the ids
              // decide whether anything changed.
              return committed && ! ids.empty();
          } },
        { "auxiliary returns", 3, [] (RandomPicker& p)
          {
              // Drawn before the switch for all the cases; adding a return ignores it.
              const auto id = anyIdOf (p, p.model.auxTracks);
              switch (p.below (6))
              {
                  case 0:  return p.model.addAuxTrack() != nullptr;
                  case 1:  return p.model.removeAuxTrack (id);
                  // Indices run from -1 to 4, so a negative one is tried too.
                  case 2:  return p.model.setAuxEffect (id, p.below (6) - 1);
                  case 3:  return p.model.setAuxTrackLevel (id, level (p, -100.0, 30.0), p.chance (0.5));
                  case 4:  return p.model.renameAuxTrack (id, p.chance (0.5) ? "  " : "Echo");
                  default:
                  {
                      // Only the feedback and the note division differ from the defaults; feedback
                      // goes below 0 and above 100 percent and can be NaN.
                      AuxEffectSettings settings;
                      settings.delayFeedbackPercent = level (p, -20.0, 150.0);
                      settings.delayNoteDivision = p.below (6);
                      return p.model.setAuxEffectSettings (id, settings);
                  }
              }
          } },
        { "groups", 3, [] (RandomPicker& p)
          {
              const auto id = anyIdOf (p, p.model.groupTracks);
              switch (p.below (4))
              {
                  case 0:  return p.model.addGroupTrack (p.chance (0.5) ? "" : "Bus") != nullptr;
                  case 1:  return p.model.removeGroupTrack (id);
                  case 2:  return p.model.setGroupTrackLevel (id, level (p, -100.0, 30.0), false);
                  // The name is fixed, so a group may be given one that another group already
                  // bears.
                  default: return p.model.renameGroupTrack (id, "GROUPE 2");
              }
          } },
        { "strips", 6, [] (RandomPicker& p)
          {
              // The id may be of the wrong kind for the setter chosen below, which covers lookups
              // that find no track.
              const auto id = anyTrackId (p);
              const auto slot = p.below (3);
              StandardInsertParameters inserts;
              // The other insert parameters keep their defaults, so this frequency alone, from 0
              // to 10000 or NaN, varies in the call.
              inserts.eqMidFrequencyHz = level (p, 0.0, 10000.0);
              switch (p.below (9))
              {
                  case 0:  return p.model.setAudioTrackSendLevel (id, slot, level (p, -80.0, 10.0));
                  case 1:  return p.model.setInstrumentTrackSendLevel (id, slot, level (p, -80.0, 10.0));
                  case 2:  return p.model.setAudioTrackOutput (id, anyOutput (p));
                  case 3:  return p.model.setInstrumentTrackOutput (id, anyOutput (p));
                  case 4:  return p.model.setAudioTrackMix (id, level (p, -80.0, 20.0), level (p, -2.0, 2.0), false, p.chance (0.5));
                  case 5:  return p.model.setInstrumentTrackMix (id, level (p, -80.0, 20.0), level (p, -2.0, 2.0), false, false);
                  case 6:  return p.model.setInstrumentTrackSendOptions (id, slot, p.chance (0.5), p.chance (0.5));
                  case 7:  return p.model.setTrackInsertParameters (id, inserts);
                  // No result is taken from the master setter, so this case counts as a change
                  // whatever the level drawn.
                  default: p.model.setMasterLevel (level (p, -80.0, 20.0), false); return true;
              }
          } },
        { "setTempo", 3, [] (RandomPicker& p)
          {
              // The fixed values mix small steps around 120 with large jumps; the other branch
              // gives fractional tempos and sometimes NaN.
              const auto tempo = p.chance (0.5) ? p.oneOf (std::vector<double> { 119.0, 121.0, 120.0, 60.0, 300.0, 10.0 })
                                                : level (p, 30.0, 250.0);
              juce::String message;
              const auto applied = p.model.setTempo (tempo, message);
              // A refusal must explain itself, except for a NaN tempo, which may be refused
              // without a message.
              EXPECT_TRUE (applied || message.isNotEmpty() || std::isnan (tempo));
              return applied;
          } },
        { "markers", 2, [] (RandomPicker& p)
          {
              // Adds when there is nothing to remove, and otherwise six times in ten, so the list
              // tends to grow.
              if (p.model.markers.empty() || p.chance (0.6))
              {
                  // Tries a negative position one time in ten, and names from empty to 59
                  // characters.
                  p.model.addMarker (p.chance (0.1) ? -1.0 : beat (p, 60.0), juce::String::repeatedString ("m", p.below (60)));
                  return true;
              }
              return p.model.removeMarker (anyIdOf (p, p.model.markers));
          } },
        { "repeat on another track", 2, [] (RandomPicker& p)
          {
              // A repeat elsewhere of a clip, so that removing that clip's track can orphan it.
              const auto* source = audioClip (p.model, p.audioClipId());
              auto* target = p.model.findAudioTrack (p.audioTrackId());
              if (source == nullptr || target == nullptr)
                  return false;
              // The target can be the source's own track, where the paste may move the clip that
              // source points to.
              const auto clipboard = *source;
              // Leaves one second after the last clip, so the paste does not collide with its
              // neighbours.
              const auto start = target->clips.empty() ? 0.0 : target->clips.back().endSeconds() + 1.0;
              juce::String message;
              const auto newId = p.model.pasteAudioClip (clipboard, mediaChannels (clipboard), target->id, start, message);
              // The paste returns only an id, so the new clip is looked up in the list. A repeat
              // of a repeat keeps the first origin: if B repeats A and C is pasted from B, C
              // points to A, not B.
              for (auto& clip : target->clips)
                  if (clip.id == newId)
                      clip.repeatSourceId = clipboard.repeatSourceId.isNotEmpty() ? clipboard.repeatSourceId : clipboard.id;
              return newId.isNotEmpty();
          } },
        { "renameTrack", 1, [] (RandomPicker& p)
          {
              // Either a blank name or one of 1 to 70 letters, to try both empty and long names.
              return p.model.renameTrack (anyTrackId (p), p.chance (0.3) ? juce::String ("   ")
                                                                         : juce::String::repeatedString ("n", 1 + p.below (70)));
          } },
        { "removeTrack", 1, [] (RandomPicker& p) { return p.model.removeTrack (anyTrackId (p)); } },
    };
}
} // namespace modeltest
