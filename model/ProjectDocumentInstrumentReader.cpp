/*
 * Turns the instrument tracks of a parsed project document into InstrumentTrack models, checking
 * the type of the fields first and their limits after. readInstrumentTracks builds the tracks one
 * by one; readInstrumentTrack hands the same JSON object to the synth, sampler and groovebox
 * readers, then reads the mixer strip and passes the clip list to readMidiClips, which goes down
 * to the notes. The ReadContext goes along with them and holds the format version, the folder for
 * media paths and the error text. The first failure stops the reading and may leave its target
 * half filled, so a caller must drop the target when it gets false.
 */
#include "model/ClipGeometry.h"
#include "model/LevelConversions.h"
#include "model/ProjectDocumentReading.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pedagogical::documentreading
{
namespace
{
// Reads in two stages, because the format grew: a basic group of fields that any synth object must
// have, then a group added in version 7. For an older document the second group keeps the values
// synth had on entry, and isValid at the end judges both groups together.
bool readSynth (DocumentObject track, const juce::String& trackName, ReadContext& ctx, SynthState& synth)
{
    // An absent synth is accepted up to version 5 and leaves the state untouched. One that is
    // present is checked in full whatever the version.
    if (! has (track, "synth") && ctx.version < 6)
        return true;

    const auto o = get (track, "synth").object();

    if (! o)
        return ctx.fail (quoted (u8"La piste instrument « ", trackName, u8" » ne possède pas un état de synthétiseur valide."));

    if (! hasStringProperties (o, { "waveform" })
        || ! hasNumberProperties (o, { "cutoffHz", "resonance", "attackSeconds", "releaseSeconds", "masterLevelDb" }))
        return ctx.fail (fr (u8"Un paramètre du synthétiseur est mal typé."));

    // The name lookup gives a negative number for an unknown name, so the test below must come
    // before the value is used as a choice.
    synth.waveform = waveformFromName (text (o, "waveform"));

    if (synth.waveform < 0)
        return ctx.fail (fr (u8"La forme d’onde du synthétiseur est inconnue."));

    synth.cutoffHz = number (o, "cutoffHz");
    synth.resonance = number (o, "resonance");
    synth.attackSeconds = number (o, "attackSeconds");
    synth.releaseSeconds = number (o, "releaseSeconds");
    synth.masterLevelDb = number (o, "masterLevelDb");

    // At version 7 and above these fields are required. Below it they are ignored even when the
    // document has them.
    if (ctx.version >= 7)
    {
        if (! hasWholeNumberProperties (o, { "octave" }) || ! hasStringProperties (o, { "lfoTarget" })
            || ! hasNumberProperties (o, { "decaySeconds", "sustainLevel", "lfoRateHz", "lfoDepth" }))
            return ctx.fail (fr (u8"Un paramètre étendu du synthétiseur est mal typé."));

        synth.octave = wholeNumber (o, "octave");
        synth.decaySeconds = number (o, "decaySeconds");
        synth.sustainLevel = number (o, "sustainLevel");
        synth.lfoRateHz = number (o, "lfoRateHz");
        synth.lfoDepth = number (o, "lfoDepth");
        synth.lfoTarget = lfoTargetFromName (text (o, "lfoTarget"));

        if (synth.lfoTarget < 0)
            return ctx.fail (fr (u8"La destination du LFO du synthétiseur est inconnue."));
    }

    if (! synth.isValid())
        return ctx.fail (fr (u8"Un paramètre du synthétiseur est hors limites."));

    return true;
}

// Differs from the synth and groovebox readers on old documents: below version 7 a sampler object
// is not looked at, even if it is present, and the track keeps its initial sampler state.
bool readSampler (DocumentObject track, const juce::String& trackName, ReadContext& ctx, SamplerState& sampler)
{
    if (ctx.version < 7)
        return true;

    const auto o = get (track, "sampler").object();

    if (! o)
        return ctx.fail (quoted (u8"La piste instrument « ", trackName, u8" » ne possède pas un état de sampler valide."));

    // The reverse flag needs both its presence and its type tested here, because the optional
    // check for booleans would accept a document without it.
    if (! hasStringProperties (o, { "mode" })
        || ! hasNumberProperties (o, { "startRatio", "endRatio", "attackSeconds", "releaseSeconds" })
        || ! hasWholeNumberProperties (o, { "transposeSemitones" })
        || ! has (o, "reverse") || ! get (o, "reverse").isBool())
        return ctx.fail (fr (u8"Un paramètre du sampler est mal typé."));

    sampler.mode = samplerModeFromName (text (o, "mode"));

    if (sampler.mode < 0)
        return ctx.fail (fr (u8"Le mode de lecture du sampler est inconnu."));

    sampler.startRatio = number (o, "startRatio");
    sampler.endRatio = number (o, "endRatio");
    sampler.transposeSemitones = wholeNumber (o, "transposeSemitones");
    sampler.attackSeconds = number (o, "attackSeconds");
    sampler.releaseSeconds = number (o, "releaseSeconds");
    sampler.reverse = flag (o, "reverse");

    if (! sampler.isValid())
        return ctx.fail (fr (u8"Un paramètre du sampler est hors limites."));

    return true;
}

// Unlike the synth, which may be absent up to version 5, the groovebox may be absent only up to
// version 3. When present it must be complete: the mode, the tempo, and the voices in their fixed
// order with a full row of steps.
bool readGroovebox (DocumentObject track, const juce::String& trackName, ReadContext& ctx, GrooveboxState& groovebox)
{
    if (! has (track, "groovebox") && ctx.version < 4)
        return true;

    const auto o = get (track, "groovebox").object();

    if (! o)
        return ctx.fail (quoted (u8"La piste instrument « ", trackName, u8" » ne possède pas un état Groovebox valide."));

    if (! hasStringProperties (o, { "syncMode" }) || ! hasNumberProperties (o, { "standaloneTempo" }))
        return ctx.fail (fr (u8"Le mode ou le tempo de la Groovebox est mal typé."));

    groovebox.syncMode = grooveboxSyncModeFromName (text (o, "syncMode"));
    groovebox.standaloneTempo = number (o, "standaloneTempo");

    // Covers both an unknown mode name, which the lookup turns into a negative number, and a tempo
    // outside 40 to 240, bounds included.
    if (groovebox.syncMode < 0 || ! isFiniteInRange (groovebox.standaloneTempo, 40.0, 240.0))
        return ctx.fail (fr (u8"Le mode ou le tempo autonome de la Groovebox est invalide."));

    const auto voices = get (o, "voices").array();

    // The exact count must be settled before the loop, which indexes both the document's array and
    // the model's voices with the same i.
    if (! voices || voices.size() != grooveboxVoiceCount)
        return ctx.fail (fr (u8"La Groovebox doit contenir exactement six voix."));

    for (int i = 0; i < grooveboxVoiceCount; ++i)
    {
        const auto v = voices[i].object();

        if (! hasStringProperties (v, { "voice" }) || ! hasNumberProperties (v, { "volumeDb" })
            || ! hasWholeNumberProperties (v, { "variant" }))
            return ctx.fail (fr (u8"Une voix de la Groovebox est mal typée."));

        // Values go straight into the model before their limits are tested. That works because a
        // refusal makes the whole track be thrown away.
        auto& voice = groovebox.voices[(size_t) i];
        voice.volumeDb = number (v, "volumeDb");
        voice.variant = wholeNumber (v, "variant");
        const auto steps = get (v, "steps").array();

        // The position decides which voice is meant and the stored name has to agree with it, so a
        // document with two voices swapped is refused instead of being reordered. The number of
        // variants allowed also depends on the voice.
        if (text (v, "voice") != grooveboxVoiceName (i) || ! isFiniteInRange (voice.volumeDb, -60.0, 6.0)
            || voice.variant < 0 || voice.variant >= grooveboxVariantCount (i)
            || ! steps || steps.size() != GrooveboxState::stepCount)
            return ctx.fail (fr (u8"Une voix de la Groovebox possède un nom, un volume, une variante ou huit pas invalides."));

        for (int s = 0; s < GrooveboxState::stepCount; ++s)
        {
            const auto step = steps[s];

            if (! isWholeNumber (step))
                return ctx.fail (fr (u8"Un niveau de pas de la Groovebox est mal typé."));

            // The level is compared as a double and converted afterwards, so a huge number such as
            // 1e12 is refused before it could overflow the int.
            const auto level = step.toDouble();

            if (level < 0.0 || level > GrooveboxState::maximumStepLevel)
                return ctx.fail (fr (u8"Un niveau de pas de la Groovebox doit être compris entre 0 et 3."));

            voice.steps[(size_t) s] = (int) level;
        }
    }

    return true;
}

// The order matters: the name is read early because later error messages quote it, and types are
// checked before the matching values are read. Whether the output names an existing group is left
// to checkAcrossSections.
bool readInstrumentTrack (DocumentValue element, ReadContext& ctx, InstrumentTrack& track)
{
    const auto o = element.object();

    // From version 5 midiOutputId must be present, though it may be an empty string. In older
    // documents it may be absent, but a value of the wrong type is still refused.
    if (! hasStringProperties (o, { "id", "name", "instrument", "output" })
        || (ctx.version >= 5 && ! hasStringProperties (o, { "midiOutputId" }))
        || ! optionalStringPropertiesValid (o, { "samplerSource", "midiInputId", "midiInputName", "midiOutputId", "midiOutputName" }))
        return ctx.fail (fr (u8"Une piste MIDI possède un champ texte mal typé."));

    track.id = text (o, "id");
    track.name = text (o, "name");
    track.instrument = text (o, "instrument");

    if (track.id.isEmpty() || isBlankName (track.name))
        return ctx.fail (fr (u8"Une piste MIDI ne possède pas de nom ou d’identifiant stable."));

    const auto& instrument = track.instrument;
    // The groovebox type counts as known from version 4 on, so an older document that names it is
    // refused.
    const bool knownInstrument = instrument == synthInstrumentType || instrument == samplerInstrumentType
                              || (instrument == grooveboxInstrumentType && ctx.version >= 4)
                              || instrument == externalInstrumentType;

    if (! knownInstrument)
        return ctx.fail (quoted (u8"La piste MIDI « ", track.name, u8" » possède un type de destination inconnu."));

    const auto samplerSource = text (o, "samplerSource");

    // A sampler track needs a source, and one made of blanks counts as none. Other instruments may
    // have one too, and it is then kept below.
    if (instrument == samplerInstrumentType && samplerSource.trim().isEmpty())
        return ctx.fail (quoted (u8"La piste sampler « ", track.name, u8" » ne possède aucune référence de média source."));

    // A relative path is taken from the document's folder. The file is not opened or looked for
    // here, so a medium that has gone does not stop the project from loading.
    if (samplerSource.isNotEmpty())
        track.samplerSource = resolveDocumentMediaPath (samplerSource, ctx.documentFolder);

    // The three states are read whatever instrument the track uses, so a fault in the sampler
    // block also refuses a synth track. Each reader has already set the error when it returns
    // false.
    if (! readSynth (o, track.name, ctx, track.synth)
        || ! readSampler (o, track.name, ctx, track.sampler)
        || ! readGroovebox (o, track.name, ctx, track.groovebox))
        return false;

    // Must come before readStripBlock and the number reads below, which take their values without
    // reporting a wrong type.
    if (! stripBlockTypesValid (o) || ! optionalWholeNumberPropertiesValid (o, { "samplerRootNote", "midiChannel" }))
        return ctx.fail (quoted (u8"La piste MIDI « ", track.name, u8" » possède un paramètre numérique mal typé."));

    if (has (o, "samplerRootNote"))
        track.samplerRootNote = wholeNumber (o, "samplerRootNote");

    track.midiInputName = text (o, "midiInputName");
    track.midiInputId = text (o, "midiInputId");

    // With neither an id nor a name the track listens to every input. A name alone is left as it
    // is, with the id still empty.
    if (track.midiInputId.isEmpty() && track.midiInputName.isEmpty())
        track.midiInputId = allMidiInputsId;

    // Below version 5 a stored id is ignored, while the output name is read in any version.
    if (ctx.version >= 5)
        track.midiOutputId = text (o, "midiOutputId");

    track.midiOutputName = text (o, "midiOutputName");

    if (has (o, "midiChannel"))
        track.midiChannel = wholeNumber (o, "midiChannel");

    // The test also runs on values the document left out, so the initial root note and channel of
    // the model must lie within these limits. Channels count from 1 to 16, not from 0.
    if (track.samplerRootNote < 0 || track.samplerRootNote > 127 || track.midiChannel < 1 || track.midiChannel > 16)
        return ctx.fail (quoted (u8"La piste MIDI « ", track.name, u8" » possède une note racine ou un canal hors limites."));

    track.output = text (o, "output");

    if (track.output.isEmpty())
        track.output = masterOutputId;

    readStripBlock (o, track);

    // For a version 1 document validateInsertParameters may also change the inserts, pulling
    // accepted values into the narrower limits of later versions.
    if (! stripLevelsInRange (track.volumeDb, track.pan, track.delaySendDb, track.reverbSendDb)
        || ! validateInsertParameters (track.inserts, ctx.version))
        return ctx.fail (quoted (u8"La piste MIDI « ", track.name,
                                 u8" » possède un mixage, un send ou un paramètre d’insert hors limites."));

    // Clamping comes after the range test, so a send at −70 dB is refused and not quietly raised.
    track.delaySendDb = clampSendLevelDb (track.delaySendDb);
    track.reverbSendDb = clampSendLevelDb (track.reverbSendDb);

    const auto clips = get (o, "clips");

    if (! isArrayOfObjects (clips))
        return ctx.fail (quoted (u8"La piste MIDI « ", track.name, u8" » ne contient pas une liste de clips valide."));

    return readMidiClips (clips.array(), track.name, ctx, track.clips);
}

// sourceLength is the length of the clip's whole source, not of the part that sounds, so a note
// outside the visible window is still accepted.
bool readNote (DocumentValue element, const juce::String& clipName, double sourceLength, ReadContext& ctx, MidiNote& note)
{
    // Notes are most of a large document: each field is looked up once.
    const auto o = element.object();
    const auto id = o.get ("id");

    if (! id.isString())
        return ctx.fail (quoted (u8"Une note du clip MIDI « ", clipName, u8" » possède un identifiant mal typé."));

    const auto noteNumber = o.get ("noteNumber");
    const auto velocity = o.get ("velocity");
    const auto startBeats = o.get ("startBeats");
    const auto lengthBeats = o.get ("lengthBeats");

    if (! isWholeNumber (noteNumber) || ! isWholeNumber (velocity) || ! isNumber (startBeats) || ! isNumber (lengthBeats))
        return ctx.fail (quoted (u8"Une note du clip MIDI « ", clipName, u8" » possède une valeur numérique mal typée."));

    note.id = id.toString();
    // wholeNumber saturates instead of overflowing: a note number of 1e12 becomes the largest int
    // and fails the 127 limit below.
    note.noteNumber = wholeNumber (noteNumber);
    note.velocity = wholeNumber (velocity);
    note.startBeats = startBeats.toDouble();
    note.lengthBeats = lengthBeats.toDouble();

    // Velocity starts at 1 because MIDI treats a note-on with velocity 0 as a note-off. HUGE_VAL
    // means no upper limit, since isFiniteInRange refuses infinity by itself. In a source of 8
    // beats, a note at 7.5 lasting 0.5 ends at 8 and fits.
    const bool valid = note.id.isNotEmpty()
                    && note.noteNumber >= 0 && note.noteNumber <= 127
                    && note.velocity >= 1 && note.velocity <= 127
                    && isFiniteInRange (note.startBeats, 0.0, HUGE_VAL)
                    && isFiniteInRange (note.lengthBeats, 0.0625, HUGE_VAL)
                    && note.startBeats + note.lengthBeats <= sourceLength + positionTolerance;

    if (! valid)
        return ctx.fail (quoted (u8"Une note du clip MIDI « ", clipName, u8" » dépasse le clip ou possède une valeur hors limites."));

    return true;
}

// The clip is a window onto its source: sourceOffsetBeats says where the window starts and
// lengthBeats how much of it is used. The window is checked before the notes, because
// sourceLengthBeats is then the limit for them.
bool readMidiClip (DocumentValue element, const juce::String& trackName, ReadContext& ctx, MidiClip& clip)
{
    const auto o = element.object();

    if (! hasStringProperties (o, { "id", "name" }))
        return ctx.fail (quoted (u8"Un clip MIDI de la piste « ", trackName, u8" » possède un champ texte mal typé."));

    clip.id = text (o, "id");
    clip.name = text (o, "name");

    if (! hasNumberProperties (o, { "startBeats", "lengthBeats" }))
        return ctx.fail (quoted (u8"Un clip MIDI de la piste « ", trackName, u8" » possède une position ou une durée mal typée."));

    if (! optionalNumberPropertiesValid (o, { "sourceOffsetBeats", "sourceLengthBeats" }))
        return ctx.fail (quoted (u8"Un clip MIDI de la piste « ", trackName, u8" » possède une fenêtre source mal typée."));

    clip.startBeats = number (o, "startBeats");
    clip.lengthBeats = number (o, "lengthBeats");
    clip.sourceOffsetBeats = has (o, "sourceOffsetBeats") ? number (o, "sourceOffsetBeats") : 0.0;
    // A clip without a stored source length uses its own length, so lengthBeats must already be
    // read. With the default offset of 0 the window then covers the source exactly.
    clip.sourceLengthBeats = has (o, "sourceLengthBeats") ? number (o, "sourceLengthBeats") : clip.lengthBeats;

    // From version 8 the flag is required. Before that an absent flag means the clip is enabled.
    if (! optionalBoolPropertiesValid (o, { "enabled" }) || (ctx.version >= 8 && ! has (o, "enabled")))
        return ctx.fail (quoted (u8"Un clip MIDI de la piste « ", trackName, u8" » possède un état d’activation mal typé."));

    clip.enabled = ! has (o, "enabled") || flag (o, "enabled");

    // The last condition keeps the window inside the source. With a source of 16 beats and a
    // length of 8, an offset of 4 gives 12 and passes; an offset of 10 gives 18, beyond the 16
    // available.
    const bool valid = clip.id.isNotEmpty()
                    && ! isBlankName (clip.name)
                    && isFiniteInRange (clip.startBeats, 0.0, HUGE_VAL)
                    && isFiniteInRange (clip.lengthBeats, minimumMidiClipBeats, HUGE_VAL)
                    && isFiniteInRange (clip.sourceOffsetBeats, 0.0, HUGE_VAL)
                    && isFiniteInRange (clip.sourceLengthBeats, minimumMidiClipBeats, HUGE_VAL)
                    && clip.sourceOffsetBeats + clip.lengthBeats <= clip.sourceLengthBeats + positionTolerance;

    if (! valid)
        return ctx.fail (quoted (u8"Un clip MIDI de la piste « ", trackName,
                                 u8" » possède une identité, une position ou une durée invalide."));

    const auto notes = get (o, "notes");

    if (! isArrayOfObjects (notes))
        return ctx.fail (quoted (u8"Le clip MIDI « ", clip.name, u8" » ne contient pas une liste de notes valide."));

    clip.notes.reserve ((size_t) notes.array().size());

    for (const auto noteElement : notes.array())
    {
        MidiNote note;

        if (! readNote (noteElement, clip.name, clip.sourceLengthBeats, ctx, note))
            return false;

        clip.notes.push_back (std::move (note));
    }

    return true;
}
} // namespace

// Appends the clips to into, then sorts and checks the whole vector, so clips it already held
// would take part too. The result is in order of start, whatever order the document used.
bool readMidiClips (DocumentArray clips, const juce::String& trackName, ReadContext& ctx, std::vector<MidiClip>& into)
{
    for (const auto element : clips)
    {
        MidiClip clip;

        if (! readMidiClip (element, trackName, ctx, clip))
            return false;

        into.push_back (std::move (clip));
    }

    // The stable sort keeps the document's order for clips that start together.
    std::stable_sort (into.begin(), into.end(),
                      [] (const MidiClip& a, const MidiClip& b) { return a.startBeats < b.startBeats; });

    // Once sorted, comparing neighbours is enough. A clip from 0 to 4 may be followed by one at 4,
    // but not by one at 3. Disabled clips count as well. Starting at 1 makes empty and single
    // lists pass.
    for (size_t i = 1; i < into.size(); ++i)
        if (into[i - 1].startBeats + into[i - 1].lengthBeats > into[i].startBeats + positionTolerance)
            return ctx.fail (quoted (u8"Deux clips MIDI se chevauchent sur la piste « ", trackName, u8" »."));

    return true;
}

bool readInstrumentTracks (DocumentObject root, ReadContext& ctx, ProjectModel& model)
{
    // The list may be absent, which means no instrument tracks, but a list that is present must be
    // an array of objects. An empty array passes.
    if (! has (root, "instrumentTracks"))
        return true;

    const auto list = get (root, "instrumentTracks");

    if (! isArrayOfObjects (list))
        return ctx.fail (fr (u8"La liste des pistes MIDI et instruments est invalide."));

    for (const auto element : list.array())
    {
        InstrumentTrack track;

        if (! readInstrumentTrack (element, ctx, track))
            return false;

        model.instrumentTracks.push_back (std::move (track));
    }

    return true;
}
} // namespace pedagogical::documentreading
