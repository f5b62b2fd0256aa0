/*
 * Loads project documents and checks what comes out: the exact refusal message, or the model with
 * its filled-in and normalised values. Most tests start from fullProject(), turn it into JSON,
 * change the tree with small edits and send it through a real file in a scratch folder to
 * loadFromFile. Refusals are a table: refusalCases() lists edits with their messages, and
 * DocumentRefusal runs each one. Other tests cover size and memory limits, older format versions
 * and media paths. Names, ids and numbers in fullProject() are repeated in paths and messages
 * throughout, so a change there has to be carried through. An empty text from differenceBetween
 * means that two models are equal.
 */
#include "DocumentTestSupport.h"
#include "fuzz/ProjectDocumentFuzzEntry.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <functional>

using namespace pedagogical;
using namespace documenttest;

namespace
{
// One record of every kind, with a junction and a crossfade that sits at its maximum.
ProjectModel fullProject()
{
    // The refusal cases each spoil this model, so it must be valid as it stands;
    // TheFullProjectReadsBackAsWritten proves that. At least one record of each kind is needed
    // because the edits address them by index, such as "tracks/0/clips/1".
    ProjectModel m;

    GroupTrack group;
    group.id = "g1";
    group.name = "Groupe";
    m.groupTracks.push_back (group);

    AudioTrack track;
    track.id = "t1";
    track.name = "Voix";
    track.output = "g1";
    AudioClip left;
    left.id = "c1";
    left.name = "Gauche";
    left.source = juce::File ("/media/left.wav");
    // Shows 2 s of a 5 s source, which leaves 3 s of media after its end for the crossfade.
    left.durationSeconds = 2.0;
    left.sourceDurationSeconds = 5.0;
    // The copy takes over the file, the duration and the source length; only the identity, the
    // position and the offset are changed below.
    AudioClip right = left;
    right.id = "c2";
    right.name = "Droite";
    // Starts 0.001 s after the left clip ends, a gap that still counts as a junction; a refusal
    // case widens it to 0.003 s and loses the junction. At the default 120 BPM, 2.001 s is beat
    // 4.002, so the two positions agree.
    right.startSeconds = 2.001;
    right.startBeats = 4.002;
    // Leaves 1 s of media before the window, which the crossfade draws on. With an offset of 0 the
    // same crossfade is refused.
    right.sourceOffsetSeconds = 1.0;
    track.clips = { left, right };
    // The longest crossfade these clips allow: 2.1 s is refused, while 2.0000005 s is accepted as
    // rounding.
    track.crossfades.push_back ({ "c1", "c2", 2.0 });
    m.tracks.push_back (track);

    AuxTrack aux;
    aux.id = "a1";
    aux.name = "Retour";
    aux.effect = 1;
    m.auxTracks.push_back (aux);

    Marker marker;
    marker.id = "m1";
    marker.name = "Couplet";
    marker.timeSeconds = 1.0;
    m.markers.push_back (marker);

    InstrumentTrack instrument;
    instrument.id = "i1";
    instrument.name = fr (u8"Synthé");
    // Clip and note keep their default positions and lengths. The tests below count on a source of
    // 4 beats: a note ending at beat 4 is accepted, one ending at beat 4.1 is not.
    MidiClip clip;
    clip.id = "k1";
    clip.name = "Motif";
    MidiNote note;
    note.id = "n1";
    clip.notes.push_back (note);
    instrument.clips.push_back (clip);
    m.instrumentTracks.push_back (instrument);
    return m;
}

// Keeps the outcome, the message and the model of one load together. The model starts with its
// defaults, so a successful load can be compared as a whole.
struct LoadResult
{
    bool ok = false;
    juce::String error;
    ProjectModel model;
};

// Goes through a real file, so the path covers reading and decoding as well as the checks. The
// file sits in the given folder, against which relative media paths are resolved; a second call
// with the same folder replaces it.
LoadResult loadText (const juce::String& text, const juce::File& folder)
{
    LoadResult result;
    const auto file = writeText (folder.getChildFile ("project.zendrel"), text);
    result.ok = result.model.loadFromFile (file, result.error);
    return result;
}

// Takes a JSON tree rather than a model, so a test can load what no model could hold, such as a
// missing key or a text in place of a number.
LoadResult loadDocument (const juce::var& document, const juce::File& folder)
{
    return loadText (formatDocumentJson (document), folder);
}

using Edit = std::function<void (juce::var&)>;

// Captures by copy, because the edit runs long after this call has returned. Only the pointer to
// the path is copied, so the path must be a string literal or otherwise live as long as the edit.
Edit set (const char* path, juce::var value)      { return [=] (juce::var& d) { setAt (d, path, value); }; }
Edit drop (const char* path)                        { return [=] (juce::var& d) { removeAt (d, path); }; }
// Changes only the number; the rest keeps the layout that toJson() wrote. This shows how the rules
// of an older version treat keys that are present or have been dropped.
Edit version (int v)                                { return set ("formatVersion", v); }

// Runs a first and then b on the same tree. Calls can be nested for three edits.
Edit both (Edit a, Edit b)
{
    return [=] (juce::var& d) { a (d); b (d); };
}

// Adds a second record like the first one in the list, valid in itself, under the given id. With a
// new id it tests limits on the number of records; with the existing id it makes a duplicate.
Edit appendCopy (const char* arrayPath, const char* newId)
{
    return [=] (juce::var& d)
    {
        // Copying a var that holds an array shares the array, so the add below reaches the
        // document itself.
        auto list = getAt (d, arrayPath);
        // Going through text gives a separate object. A plain copy of the var would share it, and
        // the new id would then be written into the original record as well.
        auto copy = juce::JSON::parse (formatDocumentJson (list[0]));
        copy.getDynamicObject()->setProperty ("id", newId);
        list.getArray()->add (copy);
    };
}

// One edit of the full project and the complete message it must give. The first field names the
// test and appears when the message differs.
struct RefusalCase
{
    const char* what;
    Edit edit;
    juce::String message;
};

// Messages that several cases share. They are compared in full, so a change of wording,
// punctuation or apostrophe in the reader has to be made here too.
const juce::String incompatible = fr (u8"Ce fichier n’est pas un projet compatible (version 1, 2, 3, 4, 5, 6, 7 ou 8).");
const juce::String sessionInvalid = fr (u8"Les réglages de session sont invalides. Attendus : 44,1/48/96 kHz, 16/24/32 bits, tempo de 40 à 240 BPM et métrique 4/4.");
const juce::String gridInvalid = fr (u8"Les réglages de grille ou de décompte sont invalides. Utilisez une grille proposée et un décompte de 0 à 2 mesures.");
const juce::String settingTypes = fr (u8"La fréquence, la profondeur et le tempo doivent être des nombres.");
const juce::String trackFormat = fr (u8"Une piste possède un format mono/stéréo ou un paramètre numérique invalide.");
// The names quoted in these messages, here and below, are those of the records in fullProject().
const juce::String trackLevels = fr (u8"La piste « Voix » possède un fader, un panoramique ou un send hors limites.");
const juce::String clipValues = fr (u8"Le clip « Gauche » possède une position, une durée, un trim, des fades ou un gain invalides.");
const juce::String clipEnabled = fr (u8"Le clip « Gauche » possède un état d’activation mal typé.");
const juce::String crossfadeInvalid = fr (u8"Un crossfade de la piste « Voix » référence une jonction invalide ou dépasse les médias sources.");
const juce::String duplicateIds = fr (u8"Le manifeste contient des identifiants dupliqués.");
const juce::String auxInvalid = fr (u8"Une piste auxiliaire est invalide, possède un paramètre d’effet hors limites ou dépasse la limite de deux bus.");
const juce::String markerInvalid = fr (u8"Un repère ne possède pas de nom, d’identifiant stable ou de position valide.");
const juce::String rootOrChannel = fr (u8"La piste MIDI « Synthé » possède une note racine ou un canal hors limites.");
const juce::String voiceInvalid = fr (u8"Une voix de la Groovebox possède un nom, un volume, une variante ou huit pas invalides.");
const juce::String midiClipInvalid = fr (u8"Un clip MIDI de la piste « Synthé » possède une identité, une position ou une durée invalide.");
const juce::String noteInvalid = fr (u8"Une note du clip MIDI « Motif » dépasse le clip ou possède une valeur hors limites.");

// Each case spoils one thing in a valid document, so its message can only come from that. Where an
// edit would trip another check first, a second edit keeps that check satisfied: a MIDI clip of
// 0.2 beats gets a source of 0.2 beats too. A few cases break two rules on purpose to fix which
// one is reported first, such as a duplicate id before a dangling output.
std::vector<RefusalCase> refusalCases()
{
    const auto T = "tracks/0/";
    const auto C = "tracks/0/clips/0/";
    const auto I = "instrumentTracks/0/";
    const auto K = "instrumentTracks/0/clips/0/";
    (void) T; (void) C; (void) I; (void) K;

    // Several integers lie just above 2^32 and would turn into valid values if they were cut to 32
    // bits: 4294967298 would become 2 channels, 4294967320 a depth of 24 bits and 4294967356 note
    // 60. They must be refused by range before any narrowing. Many other values sit just past a
    // limit, such as a tempo of 240.01 or a pan of 1.01, so a loosened check shows at once.
    return {
        // Envelope and settings
        { "documentType is a number", set ("documentType", 1), fr (u8"Ce document JSON n’est pas identifié comme un projet Zendrel.") },
        { "documentType is another text, before the version", both (set ("documentType", "Other"), version (99)),
          fr (u8"Ce document JSON n’est pas identifié comme un projet Zendrel.") },
        { "version 0", version (0), incompatible },
        { "version 9", version (9), incompatible },
        { "version 7.5", set ("formatVersion", 7.5), incompatible },
        { "version as text", set ("formatVersion", "8"), incompatible },
        { "version missing", drop ("formatVersion"), incompatible },
        { "tracks missing", drop ("tracks"), fr (u8"Le projet ne contient pas une liste de pistes valide.") },
        { "tracks an object", set ("tracks", objectOf ({})), fr (u8"Le projet ne contient pas une liste de pistes valide.") },
        { "sample rate missing", drop ("sampleRate"), settingTypes },
        { "bit depth 24.5", set ("recordingBitDepth", 24.5), settingTypes },
        { "metronome as 0", set ("metronomeEnabled", 0), settingTypes },
        { "bit depth 40", set ("recordingBitDepth", 40), sessionInvalid },
        { "bit depth beyond int32 must not wrap to 24", set ("recordingBitDepth", (juce::int64) 4294967320LL), sessionInvalid },
        { "tempo 240.01", set ("tempo", 240.01), sessionInvalid },
        { "sample rate 44100.5", set ("sampleRate", 44100.5), sessionInvalid },
        { "time signature 3/4", set ("timeSignature/numerator", 3), sessionInvalid },
        { "time signature not an object", set ("timeSignature", 4), fr (u8"La métrique doit être un objet JSON.") },
        { "time signature without denominator", drop ("timeSignature/denominator"),
          fr (u8"La métrique doit utiliser un numérateur et un dénominateur numériques.") },
        { "snap division 3", set ("snapDivision", 3), gridInvalid },
        { "count-in -1", set ("countInBars", -1), gridInvalid },
        { "grid interval 0.2", set ("timeGridIntervalSeconds", 0.2), gridInvalid },
        { "master not an object", set ("master", juce::Array<juce::var>()), fr (u8"Le master doit être un objet JSON.") },
        { "master muted as 0", set ("master/muted", 0), fr (u8"Le niveau ou un paramètre d’insert du master doit être un nombre.") },
        { "master volume missing", drop ("master/volumeDb"), fr (u8"Le niveau ou un paramètre d’insert du master doit être un nombre.") },
        { "master volume -60.5", set ("master/volumeDb", -60.5), fr (u8"Le niveau du master est hors limites (−60 à +12 dB).") },
        { "master ratio 1 in version 2", both (version (2), set ("master/compressorRatio", 1.0)),
          fr (u8"Le master possède un paramètre d’EQ ou de compresseur hors limites.") },

        // Audio tracks, clips and crossfades
        { "track type midi", set ("tracks/0/type", "midi"), fr (u8"Une entrée de la liste des pistes audio déclare un type contradictoire.") },
        { "track output missing", drop ("tracks/0/output"), fr (u8"Une piste audio possède un champ texte mal typé.") },
        { "track element not an object", set ("tracks/0", 5), fr (u8"Une piste audio possède un champ texte mal typé.") },
        { "channels 3", set ("tracks/0/channels", 3), trackFormat },
        { "channels 4294967298 must not wrap to 2", set ("tracks/0/channels", (juce::int64) 4294967298LL), trackFormat },
        { "channels 1e300", set ("tracks/0/channels", 1.0e300), trackFormat },
        { "solo as text", set ("tracks/0/solo", "true"), trackFormat },
        { "blank track name", set ("tracks/0/name", "   "), fr (u8"Une piste audio ne possède pas de nom ou d’identifiant stable.") },
        { "pan 1.01", set ("tracks/0/pan", 1.01), trackLevels },
        { "send 0.5 dB", set ("tracks/0/delaySendDb", 0.5), trackLevels },
        { "track eq frequency 50", set ("tracks/0/eqMidFrequencyHz", 50.0),
          fr (u8"La piste « Voix » possède un paramètre d’EQ ou de compresseur hors limites.") },
        { "clips missing", drop ("tracks/0/clips"), fr (u8"Une piste ne contient pas une liste de clips valide.") },
        { "clip source missing", drop ("tracks/0/clips/0/source"), fr (u8"Un clip du projet est invalide.") },
        { "clip without enabled in version 8", drop ("tracks/0/clips/0/enabled"), clipEnabled },
        { "clip enabled as 1 in version 7", both (version (7), set ("tracks/0/clips/0/enabled", 1)), clipEnabled },
        { "clip duration 0", set ("tracks/0/clips/0/durationSeconds", 0.0), clipValues },
        // At 44.1 kHz the resampler takes 173 Hz to 11,289,600 Hz.
        { "clip source rate 172", set ("tracks/0/clips/0/sourceSampleRate", 172.0), clipValues },
        { "clip source rate 11289601", set ("tracks/0/clips/0/sourceSampleRate", 11289601.0), clipValues },
        { "clip gain 12.5", set ("tracks/0/clips/0/gainDb", 12.5), clipValues },
        { "clip past its source", set ("tracks/0/clips/0/sourceDurationSeconds", 1.999), clipValues },
        { "clip blank source", set ("tracks/0/clips/0/source", " "), clipValues },
        { "clips overlapping", set ("tracks/0/clips/0/durationSeconds", 2.00200001),
          fr (u8"Les clips « Gauche » et « Droite » se chevauchent sur la piste « Voix ».") },
        { "crossfades not objects", set ("tracks/0/crossfades", juce::Array<juce::var> { 1 }),
          fr (u8"La liste des crossfades de la piste « Voix » est invalide.") },
        { "crossfade duration as text", set ("tracks/0/crossfades/0/durationSeconds", "2"),
          fr (u8"La durée d’un crossfade de la piste « Voix » doit être un nombre.") },
        { "crossfade beyond the maximum", set ("tracks/0/crossfades/0/durationSeconds", 2.1), crossfadeInvalid },
        { "crossfade left and right exchanged",
          both (set ("tracks/0/crossfades/0/leftClipId", "c2"), set ("tracks/0/crossfades/0/rightClipId", "c1")), crossfadeInvalid },
        { "crossfade repeated", [] (juce::var& d)
          {
              auto list = getAt (d, "tracks/0/crossfades");
              // A separate copy of the first crossfade, added to the document's own array. Both
              // are valid alone; the second is refused only because it names the same pair of
              // clips.
              list.getArray()->add (juce::JSON::parse (formatDocumentJson (list[0])));
          }, crossfadeInvalid },
        { "crossfade on a gap of 0.003 s", set ("tracks/0/clips/1/startSeconds", 2.003), crossfadeInvalid },
        { "crossfade where the right clip has no handle", set ("tracks/0/clips/1/sourceOffsetSeconds", 0.0), crossfadeInvalid },

        // Auxiliary returns, groups, markers
        { "aux list not objects", set ("auxTracks", juce::Array<juce::var> { "a" }), fr (u8"La liste des pistes auxiliaires est invalide.") },
        { "aux effect Delay", set ("auxTracks/0/effect", "Delay"), fr (u8"L’auxiliaire « Retour » possède un traitement inconnu.") },
        { "aux delay length 375.5", set ("auxTracks/0/delayLengthMs", 375.5),
          fr (u8"Le niveau ou un paramètre d’effet d’une piste auxiliaire doit être un nombre.") },
        { "aux effectEnabled as text", set ("auxTracks/0/effectEnabled", "false"),
          fr (u8"L’état mute ou bypass d’une piste auxiliaire doit être booléen.") },
        { "aux division triplet", set ("auxTracks/0/delayNoteDivision", "triplet"),
          fr (u8"La division temporelle d’un Delay auxiliaire est inconnue.") },
        { "aux timing mode unknown", set ("auxTracks/0/delayTimingMode", "free"), fr (u8"Le mode temporel d’un Delay auxiliaire est inconnu.") },
        { "aux delay 9 ms", set ("auxTracks/0/delayLengthMs", 9),
          fr (u8"L’auxiliaire « Retour » possède un temps de Delay hors limites (10 à 2000 ms).") },
        { "aux delay length beyond int32", set ("auxTracks/0/delayLengthMs", (juce::int64) 4294967671LL),
          fr (u8"L’auxiliaire « Retour » possède un temps de Delay hors limites (10 à 2000 ms).") },
        { "aux version 2 dB feedback -40", both (version (2), both (drop ("auxTracks/0/delayFeedbackPercent"), set ("auxTracks/0/delayFeedbackDb", -40.0))),
          fr (u8"Le feedback historique d’un Delay auxiliaire est hors limites (-30 à 0 dB).") },
        { "aux version 3 without percentage", both (version (3), drop ("auxTracks/0/delayFeedbackPercent")),
          fr (u8"Le feedback en pourcentage d’un Delay auxiliaire est absent.") },
        { "aux feedback 93 %", set ("auxTracks/0/delayFeedbackPercent", 93.0), fr (u8"Le feedback d’un Delay auxiliaire doit être compris entre 0 et 92 %.") },
        { "aux feedback keys disagree", both (set ("auxTracks/0/delayFeedbackPercent", 50.0), set ("auxTracks/0/delayFeedbackDb", -6.0)),
          fr (u8"Les représentations en pourcentage et en dB du feedback sont incohérentes.") },
        { "aux reverb family unknown", set ("auxTracks/0/reverbFamily", "cave"), fr (u8"La famille d’une réverbération auxiliaire est inconnue.") },
        { "aux chorus speed 0.04", set ("auxTracks/0/chorusSpeedHz", 0.04), auxInvalid },
        { "aux reverb decay 6.5", set ("auxTracks/0/reverbDecaySeconds", 6.5), auxInvalid },
        { "third aux return", both (appendCopy ("auxTracks", "a2"), appendCopy ("auxTracks", "a3")), auxInvalid },
        { "group list not an array", set ("groupTracks", 1), fr (u8"La liste des groupes est invalide.") },
        { "group id missing", drop ("groupTracks/0/id"), fr (u8"Un groupe possède un champ texte mal typé.") },
        { "group muted as 0", set ("groupTracks/0/muted", 0), fr (u8"Le niveau ou un paramètre d’insert d’un groupe doit être un nombre.") },
        { "group at +12.1 dB", set ("groupTracks/0/volumeDb", 12.1),
          fr (u8"Un groupe est invalide, possède un paramètre d’insert hors limites ou dépasse la limite de deux groupes.") },
        { "third group", both (appendCopy ("groupTracks", "g2"), appendCopy ("groupTracks", "g3")),
          fr (u8"Un groupe est invalide, possède un paramètre d’insert hors limites ou dépasse la limite de deux groupes.") },
        { "markers not an array", set ("markers", "x"), fr (u8"La liste des repères est invalide.") },
        { "marker name missing", drop ("markers/0/name"), fr (u8"Un repère possède un champ texte mal typé.") },
        { "marker time as text", set ("markers/0/timeSeconds", "3"), fr (u8"La position d’un repère doit être un nombre.") },
        { "marker at -0.5 s", set ("markers/0/timeSeconds", -0.5), markerInvalid },
        { "marker named with 60 spaces", set ("markers/0/name", juce::String::repeatedString (" ", 60)), markerInvalid },

        // Instrument tracks
        { "instrument list not objects", set ("instrumentTracks", juce::Array<juce::var> { 1 }),
          fr (u8"La liste des pistes MIDI et instruments est invalide.") },
        { "instrument output missing", drop ("instrumentTracks/0/output"), fr (u8"Une piste MIDI possède un champ texte mal typé.") },
        { "midiOutputId missing in version 5", both (version (5), drop ("instrumentTracks/0/midiOutputId")),
          fr (u8"Une piste MIDI possède un champ texte mal typé.") },
        { "blank instrument track name", set ("instrumentTracks/0/name", " "), fr (u8"Une piste MIDI ne possède pas de nom ou d’identifiant stable.") },
        { "instrument Synth", set ("instrumentTracks/0/instrument", "Synth"), fr (u8"La piste MIDI « Synthé » possède un type de destination inconnu.") },
        { "groovebox in version 3", both (version (3), set ("instrumentTracks/0/instrument", "groovebox")),
          fr (u8"La piste MIDI « Synthé » possède un type de destination inconnu.") },
        { "sampler with a blank source", both (set ("instrumentTracks/0/instrument", "sampler"), set ("instrumentTracks/0/samplerSource", "  ")),
          fr (u8"La piste sampler « Synthé » ne possède aucune référence de média source.") },
        { "synth missing in version 6", both (version (6), drop ("instrumentTracks/0/synth")),
          fr (u8"La piste instrument « Synthé » ne possède pas un état de synthétiseur valide.") },
        { "synth cutoff as text", set ("instrumentTracks/0/synth/cutoffHz", "x"), fr (u8"Un paramètre du synthétiseur est mal typé.") },
        { "synth waveform unknown", set ("instrumentTracks/0/synth/waveform", "noise"), fr (u8"La forme d’onde du synthétiseur est inconnue.") },
        { "synth octave missing in version 7", both (version (7), drop ("instrumentTracks/0/synth/octave")),
          fr (u8"Un paramètre étendu du synthétiseur est mal typé.") },
        { "synth LFO target unknown", set ("instrumentTracks/0/synth/lfoTarget", "pan"), fr (u8"La destination du LFO du synthétiseur est inconnue.") },
        { "synth octave 2", set ("instrumentTracks/0/synth/octave", 2), fr (u8"Un paramètre du synthétiseur est hors limites.") },
        { "synth octave beyond int32", set ("instrumentTracks/0/synth/octave", (juce::int64) 4294967296LL), fr (u8"Un paramètre du synthétiseur est hors limites.") },
        { "sampler missing in version 7", both (version (7), drop ("instrumentTracks/0/sampler")),
          fr (u8"La piste instrument « Synthé » ne possède pas un état de sampler valide.") },
        { "sampler reverse missing", drop ("instrumentTracks/0/sampler/reverse"), fr (u8"Un paramètre du sampler est mal typé.") },
        { "sampler mode unknown", set ("instrumentTracks/0/sampler/mode", "hold"), fr (u8"Le mode de lecture du sampler est inconnu.") },
        { "sampler window 0.5 to 0.505", both (set ("instrumentTracks/0/sampler/startRatio", 0.5), set ("instrumentTracks/0/sampler/endRatio", 0.505)),
          fr (u8"Un paramètre du sampler est hors limites.") },
        { "groovebox missing in version 4", both (version (4), drop ("instrumentTracks/0/groovebox")),
          fr (u8"La piste instrument « Synthé » ne possède pas un état Groovebox valide.") },
        { "groovebox tempo as text", set ("instrumentTracks/0/groovebox/standaloneTempo", "120"), fr (u8"Le mode ou le tempo de la Groovebox est mal typé.") },
        { "groovebox mode unknown", set ("instrumentTracks/0/groovebox/syncMode", "free"), fr (u8"Le mode ou le tempo autonome de la Groovebox est invalide.") },
        { "groovebox with five voices", drop ("instrumentTracks/0/groovebox/voices/5"), fr (u8"La Groovebox doit contenir exactement six voix.") },
        { "groovebox voice variant as text", set ("instrumentTracks/0/groovebox/voices/0/variant", "0"), fr (u8"Une voix de la Groovebox est mal typée.") },
        { "groovebox voices out of order", set ("instrumentTracks/0/groovebox/voices/0/voice", "snare"), voiceInvalid },
        { "clap variant 2", set ("instrumentTracks/0/groovebox/voices/4/variant", 2), voiceInvalid },
        { "groovebox step 1.5", set ("instrumentTracks/0/groovebox/voices/0/steps/3", 1.5), fr (u8"Un niveau de pas de la Groovebox est mal typé.") },
        { "groovebox step 4", set ("instrumentTracks/0/groovebox/voices/0/steps/3", 4), fr (u8"Un niveau de pas de la Groovebox doit être compris entre 0 et 3.") },
        { "midi channel as text", set ("instrumentTracks/0/midiChannel", "1"), fr (u8"La piste MIDI « Synthé » possède un paramètre numérique mal typé.") },
        { "midi channel 17", set ("instrumentTracks/0/midiChannel", 17), rootOrChannel },
        { "midi channel 4294967297 must not wrap to 1", set ("instrumentTracks/0/midiChannel", (juce::int64) 4294967297LL), rootOrChannel },
        { "root note -1", set ("instrumentTracks/0/samplerRootNote", -1), rootOrChannel },
        { "instrument send above 0 dB", set ("instrumentTracks/0/reverbSendDb", 1.0),
          fr (u8"La piste MIDI « Synthé » possède un mixage, un send ou un paramètre d’insert hors limites.") },
        { "instrument clips missing", drop ("instrumentTracks/0/clips"),
          fr (u8"La piste MIDI « Synthé » ne contient pas une liste de clips valide.") },

        // MIDI clips and notes
        { "midi clip name missing", drop ("instrumentTracks/0/clips/0/name"),
          fr (u8"Un clip MIDI de la piste « Synthé » possède un champ texte mal typé.") },
        { "midi clip start as text", set ("instrumentTracks/0/clips/0/startBeats", "0"),
          fr (u8"Un clip MIDI de la piste « Synthé » possède une position ou une durée mal typée.") },
        { "midi clip offset as bool", set ("instrumentTracks/0/clips/0/sourceOffsetBeats", true),
          fr (u8"Un clip MIDI de la piste « Synthé » possède une fenêtre source mal typée.") },
        { "midi clip without enabled in version 8", drop ("instrumentTracks/0/clips/0/enabled"),
          fr (u8"Un clip MIDI de la piste « Synthé » possède un état d’activation mal typé.") },
        { "midi clip length 0.2", both (set ("instrumentTracks/0/clips/0/lengthBeats", 0.2), set ("instrumentTracks/0/clips/0/sourceLengthBeats", 0.2)),
          midiClipInvalid },
        { "midi clip window past its source", set ("instrumentTracks/0/clips/0/sourceOffsetBeats", 0.5), midiClipInvalid },
        { "midi clip without notes", drop ("instrumentTracks/0/clips/0/notes"),
          fr (u8"Le clip MIDI « Motif » ne contient pas une liste de notes valide.") },
        { "note id missing", drop ("instrumentTracks/0/clips/0/notes/0/id"), fr (u8"Une note du clip MIDI « Motif » possède un identifiant mal typé.") },
        { "note velocity 100.5", set ("instrumentTracks/0/clips/0/notes/0/velocity", 100.5),
          fr (u8"Une note du clip MIDI « Motif » possède une valeur numérique mal typée.") },
        { "note velocity 0", set ("instrumentTracks/0/clips/0/notes/0/velocity", 0), noteInvalid },
        { "note number 128", set ("instrumentTracks/0/clips/0/notes/0/noteNumber", 128), noteInvalid },
        { "note number beyond int32 must not wrap", set ("instrumentTracks/0/clips/0/notes/0/noteNumber", (juce::int64) 4294967356LL), noteInvalid },
        { "note length 0.06", set ("instrumentTracks/0/clips/0/notes/0/lengthBeats", 0.06), noteInvalid },
        { "note past the source", both (set ("instrumentTracks/0/clips/0/notes/0/startBeats", 3.5), set ("instrumentTracks/0/clips/0/notes/0/lengthBeats", 0.6)),
          noteInvalid },
        { "midi clips overlapping", [] (juce::var& d)
          {
              auto clips = getAt (d, "instrumentTracks/0/clips");
              // Copied before the first clip is lengthened below, so the copy keeps the original
              // length.
              auto copy = juce::JSON::parse (formatDocumentJson (clips[0]));
              copy.getDynamicObject()->setProperty ("id", "k2");
              copy.getDynamicObject()->setProperty ("startBeats", 4.0);
              // Without notes the copy does not repeat the note id "n1", which leaves the overlap
              // as the only problem.
              copy.getDynamicObject()->setProperty ("notes", juce::Array<juce::var>());
              clips.getArray()->add (copy);
              // The first clip now ends 0.00001 beat after the copy starts at beat 4, which is
              // already too much. The source is lengthened by the same amount, since otherwise the
              // window would run past its source and give a different message.
              setAt (d, "instrumentTracks/0/clips/0/lengthBeats", 4.00001);
              setAt (d, "instrumentTracks/0/clips/0/sourceLengthBeats", 4.00001);
          }, fr (u8"Deux clips MIDI se chevauchent sur la piste « Synthé ».") },

        // Across sections
        { "two markers with one id", appendCopy ("markers", "m1"), duplicateIds },
        { "note id equal to an aux id", set ("instrumentTracks/0/clips/0/notes/0/id", "a1"), duplicateIds },
        { "clip id equal to its track id", both (set ("tracks/0/clips/0/id", "t1"), set ("tracks/0/crossfades/0/leftClipId", "t1")), duplicateIds },
        { "duplicate ids reported before a dangling output", both (set ("markers/0/id", "g1"), set ("tracks/0/output", "nowhere")), duplicateIds },
        { "repeat of itself", set ("tracks/0/clips/0/repeatSourceId", "c1"),
          fr (u8"La répétition « Gauche » référence un clip source introuvable ou elle-même.") },
        { "repeat of a MIDI clip", set ("tracks/0/clips/0/repeatSourceId", "k1"),
          fr (u8"La répétition « Gauche » référence un clip source introuvable ou elle-même.") },
        { "audio output to an aux", set ("tracks/0/output", "a1"), fr (u8"La piste « Voix » pointe vers une sortie ou un groupe introuvable.") },
        { "synth output to nothing", set ("instrumentTracks/0/output", "nowhere"),
          fr (u8"La piste instrument « Synthé » pointe vers une sortie ou un groupe introuvable.") },
    };
}

// Has no state of its own; it only ties the test below to the table.
class DocumentRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Checks two promises of a refused load: the message is exactly the expected one, and the model
// that was passed in keeps everything it had.
TEST_P (DocumentRefusal, GivesItsMessageAndLeavesTheModelUnchanged)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    auto document = fullProject().toJson();
    // The edit works on the JSON tree, since a wrong type or a missing key cannot be expressed in
    // the model.
    testCase.edit (document);
    const auto file = writeText (scratch / "project.zendrel", formatDocumentJson (document));

    // Loads over a project that already has content, so a reader that cleared or partly filled the
    // model before refusing would be noticed.
    auto model = zendrelfuzz::referenceProject();
    const auto before = model;
    // Starts with a text that no case expects, so a refusal that leaves the error alone fails the
    // comparison below.
    juce::String error = "untouched";

    EXPECT_FALSE (model.loadFromFile (file, error));
    EXPECT_EQ (error, testCase.message) << testCase.what;
    // The fuzzing entry has its own test for reader messages, and it must recognise each of these;
    // a new message has to be known there as well.
    EXPECT_TRUE (zendrelfuzz::isDocumentReaderMessage (error)) << error;
    EXPECT_EQ (differenceBetween (model, before), "");
}

// googletest accepts only letters, digits and underscores in these names, and each must be unique.
// Other characters are dropped and spaces become underscores; the index at the end keeps names
// apart that become equal. "version 7.5", the fifth case, is thus called version_75_4.
INSTANTIATE_TEST_SUITE_P (Cases, DocumentRefusal, ::testing::ValuesIn (refusalCases()),
                          [] (const ::testing::TestParamInfo<RefusalCase>& info)
                          {
                              auto name = juce::String (info.param.what).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              return name.replaceCharacter (' ', '_').toStdString() + "_" + std::to_string (info.index);
                          });

// The round trip from model to JSON, text, file and back must lose nothing. It also proves that
// the document the refusal cases start from is valid, without which their messages would say
// little.
TEST (DocumentReader, TheFullProjectReadsBackAsWritten)
{
    ScratchFolder scratch;
    const auto original = fullProject();
    const auto result = loadDocument (original.toJson(), scratch.folder);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (differenceBetween (result.model, original), "");
}

TEST (DocumentReader, FileProblemsAndUnreadableText)
{
    ScratchFolder scratch;
    ProjectModel model;
    juce::String error;

    EXPECT_FALSE (model.loadFromFile (scratch / "missing.zendrel", error));
    EXPECT_EQ (error, fr (u8"Le fichier de projet n’existe pas."));
    // A folder exists on disk but is not a file, and it gets the same message as a missing path.
    EXPECT_FALSE (model.loadFromFile (scratch.folder, error));
    EXPECT_EQ (error, fr (u8"Le fichier de projet n’existe pas."));

    // An empty text, a root that is an array, an object cut short, stray bytes and plain words all
    // end in the message about the version, because none of them gives an object with a version
    // that can be read.
    for (const auto* text : { "", "[1, 2]", "{\"formatVersion\": 8,", "\xff\xfe{}", "nonsense" })
    {
        const auto result = loadText (juce::String::fromUTF8 (text), scratch.folder);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.error, incompatible) << text;
    }
}

// A document is refused from its size alone, with a message that gives it: a valid project padded
// to one byte past the limit, and a huge sparse file that would otherwise be read whole into memory.
TEST (DocumentReader, OversizedDocumentsAreRefusedBeforeReading)
{
    ScratchFolder scratch;
    const auto text = formatDocumentJson (fullProject().toJson()).toStdString();
    // Spaces after the closing brace are allowed in JSON, so the padding changes the size and
    // nothing else. The size must not be below that of the text: the subtraction is unsigned and
    // would wrap round.
    const auto padded = [&] (size_t size)
    {
        return text + std::string (size - text.size(), ' ');
    };

    ProjectModel model;
    juce::String error;

    {
        // In force only inside this block. The huge file below must meet the ordinary limit again,
        // as its message with 1000 Mo shows.
        const DocumentSizeLimit limit (2'000'000);
        // Exactly at the limit is still accepted. The temporary string lives until the end of the
        // whole expression, so its data stays valid during the call.
        ASSERT_TRUE (readProjectDocumentText (padded (2'000'000).data(), 2'000'000, scratch.folder, model, error)) << error;

        // One byte more is refused. The message rounds the size up, giving 2,000,001 bytes as 3
        // Mo, so the size it names is not equal to the limit.
        const auto over = padded (2'000'001);
        EXPECT_FALSE (readProjectDocumentText (over.data(), over.size(), scratch.folder, model, error));
        EXPECT_EQ (error, fr (u8"Ce document fait 3 Mo, au-delà des 2 Mo qu’un projet peut atteindre : "
                              u8"l’ouvrir risquerait d’épuiser la mémoire de l’ordinateur."));
    }

    const auto file = scratch / "huge.zendrel";
    ASSERT_TRUE (writeText (file, juce::String (text)).existsAsFile());
    // Extends the file to 2^32 bytes, which is 4,294,967,296 and appears as 4295 Mo. The beginning
    // is still a valid project, so the size is the only ground for refusal.
    ASSERT_EQ (truncate (file.getFullPathName().toRawUTF8(), (off_t) 1 << 32), 0);

    rusage before {}, after {};
    getrusage (RUSAGE_SELF, &before);
    // Clears the message of the block above, so the comparison below sees only what this load
    // wrote.
    error.clear();
    EXPECT_FALSE (model.loadFromFile (file, error));
    getrusage (RUSAGE_SELF, &after);
    EXPECT_EQ (error, fr (u8"Ce document fait 4295 Mo, au-delà des 1000 Mo qu’un projet peut atteindre : "
                          u8"l’ouvrir risquerait d’épuiser la mémoire de l’ordinateur."));
    // The peak resident size never falls, so the difference is what this load added at most. Linux
    // counts it in kB, which makes the bound 64 MB, far below the 4 GB of the file.
    EXPECT_LT (after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kB of peak memory grew while refusing";
}

// A document made of tiny values ("0," is a whole node of the parsed tree) would take up to eight
// times its size to open: one that is below the size limit is refused, with its true size, once
// its tree outgrows its share, before it can exhaust memory. Each holds its values under a key the
// reader does not know, so that it would open otherwise.
TEST (DocumentReader, DocumentsOfTinyValuesAreRefusedBeforeTheyExhaustMemory)
{
    // One kind of small value, repeated between the open and close characters. The element
    // function gets the position, which only the object shape needs, since its keys must differ to
    // stay separate properties.
    struct Shape
    {
        const char* name;
        char open, close;
        std::function<std::string (int)> element;
    };

    // Two levels are left out because the root object and the padding array around the value
    // already use them. One level more would break the depth rule rather than the one tested here.
    const auto nested = std::string ((size_t) maximumDocumentNestingDepth - 2, '[')
                      + std::string ((size_t) maximumDocumentNestingDepth - 2, ']');
    const Shape shapes[] = {
        { "zeros", '[', ']', [] (int) { return std::string ("0"); } },
        { "short reals", '[', ']', [] (int) { return std::string ("0.5"); } },
        { "empty strings", '[', ']', [] (int) { return std::string ("\"\""); } },
        { "empty objects", '[', ']', [] (int) { return std::string ("{}"); } },
        { "empty arrays", '[', ']', [] (int) { return std::string ("[]"); } },
        { "arrays nested as deep as allowed", '[', ']', [&] (int) { return nested; } },
        { "distinct short keys", '{', '}', [] (int n) { return "\"" + std::to_string (n) + "\":0"; } },
    };

    ScratchFolder scratch;
    // Twice the size of the texts built below, so none of them can be refused for its size.
    const DocumentSizeLimit limit (2'000'000);

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        // The first five keys are all that a document needs, as MinimalDocumentGivesTheDefaults
        // shows, and their values are valid.
        std::string text = R"({"formatVersion": 8, "tracks": [], "sampleRate": 44100, "recordingBitDepth": 24, "tempo": 120, "padding": )";
        text += shape.open;

        // Stops once the text reaches a million bytes. For the zeros, at two bytes each, that
        // makes nearly half a million values.
        for (int n = 0; text.size() < 1'000'000; ++n)
            text += (n > 0 ? "," : "") + shape.element (n);

        text += shape.close;
        text += '}';
        const auto file = scratch / "tiny.zendrel";
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        ProjectModel model;
        // Differs from the 120 in the document, so the last check would notice if settings were
        // applied before the refusal.
        model.tempo = 90.0;
        juce::String error;
        EXPECT_FALSE (model.loadFromFile (file, error));
        // The text is slightly longer than a million bytes and is given as 1 Mo, whereas the
        // message for an oversized document gives 2,000,001 bytes as 3 Mo.
        EXPECT_EQ (error, fr (u8"Ce document de 1 Mo contient bien plus de valeurs qu’un projet de cette taille : "
                              u8"l’ouvrir risquerait d’épuiser la mémoire de l’ordinateur."));
        EXPECT_EQ (model.tempo, 90.0);
    }
}

// Real documents stay well inside that share: a project of many notes, the densest kind, opens at
// a limit of exactly its own size, as the program writes it and with every space taken out.
TEST (DocumentReader, RealDocumentsOpenAtALimitOfTheirOwnSize)
{
    ProjectModel project;
    auto& track = project.addInstrumentTrack ("Piano");

    for (int c = 0; c < 20; ++c)
    {
        // Clips of 256 beats placed 256 beats apart touch without overlapping. The 1,000 notes of
        // a quarter beat end at beat 250, inside the clip, and 20 clips make 20,000 notes in all.
        auto& clip = project.addMidiClip (track, c * 256.0, 256.0, "Motif");

        for (int n = 0; n < 1'000; ++n)
        {
            MidiNote note;
            // The clip's id in front keeps the note ids unique over the whole project, as the
            // reader demands.
            note.id = clip.id + "-" + juce::String (n);
            note.noteNumber = 36 + n % 48;
            note.startBeats = n * 0.25;
            note.lengthBeats = 0.25;
            // Stays within 1 to 127, as a velocity of 0 would be refused. The note numbers above
            // run from 36 to 83.
            note.velocity = 1 + n % 127;
            clip.notes.push_back (note);
        }
    }

    auto written = writeProjectDocumentText (project);
    std::string withoutSpaces;
    // Track whether the loop is inside a JSON string, where spaces belong to names and must be
    // kept for the models to compare equal.
    bool inString = false, escaped = false;

    for (const auto c : written)
    {
        if (inString || c != ' ')
            withoutSpaces += c;

        // The character after a backslash is passed over, so an escaped quote does not end the
        // string. The same holds for an escaped backslash, whose second half must not start a new
        // escape.
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = inString;
        else if (c == '"')
            inString = ! inString;
    }

    ScratchFolder scratch;

    for (const auto* text : { &written, &withoutSpaces })
    {
        const auto file = scratch / "notes.zendrel";
        ASSERT_TRUE (file.replaceWithData (text->data(), text->size()));
        // Set anew for each text, so the shorter one is also held to its own size. With fewer
        // bytes for the same number of values, it is the harder of the two.
        const DocumentSizeLimit limit (text->size());

        ProjectModel model;
        juce::String error;
        ASSERT_TRUE (model.loadFromFile (file, error)) << error << " (" << text->size() << " bytes)";
        EXPECT_EQ (differenceBetween (model, project), "");
    }
}

// The settings given here equal the defaults of a new model, so the whole model can be compared
// with one. It also shows that a depth written as 24.0 counts as an integer, while 24.5 is
// refused.
TEST (DocumentReader, MinimalDocumentGivesTheDefaults)
{
    ScratchFolder scratch;
    const auto result = loadText (R"({"formatVersion": 8, "tracks": [], "sampleRate": 44100, "recordingBitDepth": 24.0, "tempo": 120})",
                                  scratch.folder);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (differenceBetween (result.model, ProjectModel()), "");
}

// Applies many harmless deviations at once to a valid document. Some values must be kept as
// written, others replaced by a normal form, and left-out keys must get their defaults.
TEST (DocumentReader, AcceptedValuesAndTheirNormalisation)
{
    ScratchFolder scratch;
    auto document = fullProject().toJson();
    setAt (document, "formatVersion", 8.0);
    // Close enough to the proposed interval of 0.5 s to be accepted, and kept as written rather
    // than rounded; 0.2 is refused.
    setAt (document, "timeGridIntervalSeconds", 0.5000005);
    setAt (document, "tracks/0/name", " Voix ");
    // Within a tenth of a dB of the lowest send level, this is read back as exactly -60 dB.
    setAt (document, "tracks/0/delaySendDb", -59.95);
    // An empty output means the master, here and for the instrument track below; a name that
    // matches nothing is refused instead.
    setAt (document, "tracks/0/output", "");
    setAt (document, "tracks/0/crossfades/0/durationSeconds", 2.0000005);
    // The type may be missing; only one that contradicts the list, such as "midi", is refused.
    removeAt (document, "tracks/0/type");
    // Left out, the position in beats is worked out from the start in seconds, here 0.
    removeAt (document, "tracks/0/clips/0/startBeats");
    removeAt (document, "tracks/0/clips/0/sourceSampleRate");
    setAt (document, "tracks/0/clips/1/sourceSampleRate", 4000.0); // any rate the resampler takes
    setAt (document, "tracks/0/clips/0/startSeconds", 0.0);
    // Longer names are cut to 48 characters instead of being refused.
    setAt (document, "markers/0/name", juce::String::repeatedString ("a", 60));
    setAt (document, "instrumentTracks/0/output", "");
    removeAt (document, "instrumentTracks/0/midiInputId");
    // Together with the length below, the note ends at beat 4, exactly at the end of its source.
    setAt (document, "instrumentTracks/0/clips/0/notes/0/startBeats", 3.5);
    setAt (document, "instrumentTracks/0/clips/0/notes/0/lengthBeats", 0.5);
    // A whole number written as a real is accepted and becomes the int 100; 100.5 is refused as a
    // wrong type.
    setAt (document, "instrumentTracks/0/clips/0/notes/0/velocity", 100.0);

    const auto result = loadDocument (document, scratch.folder);
    ASSERT_TRUE (result.ok) << result.error;
    const auto& m = result.model;
    EXPECT_DOUBLE_EQ (m.timeGridIntervalSeconds, 0.5000005);
    EXPECT_EQ (m.tracks[0].name, " Voix ");
    EXPECT_EQ (m.tracks[0].delaySendDb, -60.0);
    EXPECT_EQ (m.tracks[0].output, "master");
    EXPECT_EQ (m.tracks[0].clips[0].startBeats, 0.0);
    EXPECT_EQ (m.tracks[0].clips[0].sourceSampleRate, 0.0);
    EXPECT_EQ (m.tracks[0].clips[1].sourceSampleRate, 4000.0);
    EXPECT_EQ (m.markers[0].name, juce::String::repeatedString ("a", 48));
    EXPECT_EQ (m.instrumentTracks[0].output, "master");
    EXPECT_EQ (m.instrumentTracks[0].midiInputId, "all_midi_in");
    EXPECT_EQ (m.instrumentTracks[0].clips[0].notes[0].velocity, 100);
}

// Writes clips and markers out of order and expects them sorted after loading, with the missing
// position in beats filled in from the document's tempo.
TEST (DocumentReader, ClipsAndMarkersAreSortedAndStartBeatsFollowTheTempo)
{
    ScratchFolder scratch;
    auto m = fullProject();
    // Moving the right clip to 4 s takes away the junction, and a crossfade without one would be
    // refused.
    m.tracks[0].crossfades.clear();
    std::swap (m.tracks[0].clips[0], m.tracks[0].clips[1]);
    // After the swap, index 0 is the clip "c2", which therefore comes first in the document
    // although it starts last.
    m.tracks[0].clips[0].startSeconds = 4.0;
    Marker late { "m2", "Fin", 10.0 };
    Marker early { "m3", fr (u8"Début"), 0.5 };
    // Times of 10, 0.5 and 1 s in this order must come back as m3, m1, m2.
    m.markers = { late, early, m.markers[0] };
    auto document = m.toJson();
    // Still the clip "c2", as the document keeps the order of the model. Its old value in beats no
    // longer fits the new start or tempo, so it is removed and must be calculated.
    removeAt (document, "tracks/0/clips/0/startBeats");
    setAt (document, "tempo", 90.0);

    const auto result = loadDocument (document, scratch.folder);
    ASSERT_TRUE (result.ok) << result.error;
    const auto& clips = result.model.tracks[0].clips;
    EXPECT_EQ (clips[0].id, "c1");
    EXPECT_EQ (clips[1].id, "c2");
    EXPECT_DOUBLE_EQ (clips[1].startBeats, 6.0); // 4 s at 90 BPM
    EXPECT_EQ (result.model.markers[0].id, "m3");
    EXPECT_EQ (result.model.markers[1].id, "m1");
    EXPECT_EQ (result.model.markers[2].id, "m2");
}

// Drops or spoils keys that version 1 does not require and expects the load to succeed with
// defaults in their place. Later versions refuse several of these same documents, such as one
// without the clip's enabled state.
TEST (DocumentReader, OlderVersionsFillWhatTheyLack)
{
    ScratchFolder scratch;
    auto document = fullProject().toJson();
    setAt (document, "formatVersion", 1);
    // In version 1 values outside the range are pulled to its nearest end, here 1.0 to 1.1 and a
    // release of 800 ms to 300 ms. From version 2 on, the ratio of 1.0 is refused.
    setAt (document, "master/compressorRatio", 1.0);
    setAt (document, "master/compressorReleaseMs", 800.0);
    removeAt (document, "tracks/0/clips/0/enabled");
    removeAt (document, "auxTracks/0/delayFeedbackPercent");
    removeAt (document, "instrumentTracks/0/groovebox");
    removeAt (document, "instrumentTracks/0/synth");
    // A text where an object belongs would be refused in version 7; here it must not even be
    // looked at.
    setAt (document, "instrumentTracks/0/sampler", "ignored before version 7");
    setAt (document, "instrumentTracks/0/midiOutputId", "not read before version 5");
    removeAt (document, "instrumentTracks/0/clips/0/enabled");

    const auto result = loadDocument (document, scratch.folder);
    ASSERT_TRUE (result.ok) << result.error;
    const auto& m = result.model;
    EXPECT_DOUBLE_EQ (m.masterInserts.compressorRatio, 1.1);
    EXPECT_DOUBLE_EQ (m.masterInserts.compressorReleaseMs, 300.0);
    EXPECT_TRUE (m.tracks[0].clips[0].enabled);
    EXPECT_DOUBLE_EQ (m.auxTracks[0].delayFeedbackDb, -12.0);
    // The percentage is derived from the level in dB: 10^(-12/20) is 0.2512, or about 25.12 %.
    EXPECT_NEAR (m.auxTracks[0].delayFeedbackPercent, 25.118864315095802, 1e-12);
    EXPECT_EQ (m.instrumentTracks[0].midiOutputId, "");
    EXPECT_TRUE (m.instrumentTracks[0].synth == SynthState());
    EXPECT_TRUE (m.instrumentTracks[0].clips[0].enabled);
}

// Octave and LFO depth are read only from version 7 on. A version 6 document that carries them
// anyway gets the defaults, not the values 1 and 0.9 written here.
TEST (DocumentReader, VersionSixSynthKeepsTheLaterDefaults)
{
    ScratchFolder scratch;
    auto document = fullProject().toJson();
    setAt (document, "formatVersion", 6);
    setAt (document, "instrumentTracks/0/synth/octave", 1);
    setAt (document, "instrumentTracks/0/synth/lfoDepth", 0.9);

    const auto result = loadDocument (document, scratch.folder);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.model.instrumentTracks[0].synth.octave, 0);
    EXPECT_EQ (result.model.instrumentTracks[0].synth.lfoDepth, 0.0);
}

// Feedback can be stored as a percentage, in dB or as both. Where a percentage is present it
// decides and the dB value is derived from it; otherwise the percentage is derived from dB.
TEST (DocumentReader, FeedbackRuleAcrossVersions)
{
    struct Case { int version; juce::var percent; juce::var db; double expectedPercent; double expectedDb; };
    // Without a percentage, -6 dB gives 50.12 %. With 50 % and a rounded -6.0205999 dB the two
    // agree, and the exact 20 log10(0.5) is stored. 0 % has no finite level in dB, so -100 stands
    // for it.
    const Case cases[] = {
        { 2, {}, -6.0, 50.118723362727231, -6.0 },
        { 8, 50.0, -6.0205999, 50.0, -6.020599913279624 },
        { 8, 0.0, -100.0, 0.0, -100.0 },
    };

    for (const auto& c : cases)
    {
        ScratchFolder scratch;
        auto document = fullProject().toJson();
        setAt (document, "formatVersion", c.version);
        // Removed first and set again only if the case has a percentage, so that an empty one
        // means a missing key and not a null value.
        removeAt (document, "auxTracks/0/delayFeedbackPercent");

        if (! c.percent.isVoid())
            setAt (document, "auxTracks/0/delayFeedbackPercent", c.percent);

        setAt (document, "auxTracks/0/delayFeedbackDb", c.db);
        const auto result = loadDocument (document, scratch.folder);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_NEAR (result.model.auxTracks[0].delayFeedbackPercent, c.expectedPercent, 1e-9);
        EXPECT_NEAR (result.model.auxTracks[0].delayFeedbackDb, c.expectedDb, 1e-9);
    }
}

// Relative paths are resolved against the document's folder, with backslashes read as slashes and
// ".", ".." and doubled slashes folded away. Dots inside a name, as in ".cache" or "take..wav",
// are left alone. Absolute paths do not depend on the folder, and one with a drive letter is kept
// as written.
TEST (DocumentReader, MediaPathsResolveAgainstTheDocumentFolder)
{
    ScratchFolder scratch;
    const auto folder = scratch.folder;
    const struct { const char* written; juce::String expected; } cases[] = {
        { "Media\\take.wav", folder.getChildFile ("Media/take.wav").getFullPathName() },
        { "Media/./sub/../take.wav", folder.getChildFile ("Media/take.wav").getFullPathName() },
        { "Media//take.wav", folder.getChildFile ("Media/take.wav").getFullPathName() },
        { "Media/.cache/take..wav", folder.getFullPathName() + "/Media/.cache/take..wav" },
        { "Media/", folder.getChildFile ("Media").getFullPathName() },
        { "../elsewhere/take.wav", folder.getParentDirectory().getChildFile ("elsewhere/take.wav").getFullPathName() },
        { "/abs/take.wav", "/abs/take.wav" },
        { "\\abs\\take.wav", "/abs/take.wav" },
        { "C:\\Users\\take.wav", "C:\\Users\\take.wav" },
    };

    for (const auto& c : cases)
    {
        auto document = fullProject().toJson();
        setAt (document, "tracks/0/clips/0/source", c.written);
        // The sampler's source must follow the same rules as a clip's, so each path is tested in
        // both places.
        setAt (document, "instrumentTracks/0/samplerSource", c.written);
        const auto result = loadDocument (document, folder);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.model.tracks[0].clips[0].source.getFullPathName(), c.expected) << c.written;
        EXPECT_EQ (result.model.instrumentTracks[0].samplerSource.getFullPathName(), c.expected) << c.written;
    }
}

// Gathers what looks like a broken reference or a duplicate but must be accepted. The refusal
// cases cover the near neighbours of each.
TEST (DocumentReader, CrossSectionAcceptances)
{
    ScratchFolder scratch;
    auto document = fullProject().toJson();
    setAt (document, "instrumentTracks/0/instrument", "external");
    // Accepted and kept as written only because the track's instrument is external; the synth with
    // the same output is refused.
    setAt (document, "instrumentTracks/0/output", "nowhere");
    setAt (document, "markers/0/id", "T1"); // differs from "t1" only in case

    // A repeat of a clip on another track.
    auto second = juce::JSON::parse (formatDocumentJson (getAt (document, "tracks/0")));
    // This track was copied through text, so the changes here do not reach the first track.
    setAt (second, "id", "t2");
    // Keeps only the first clip, but the new array still refers to the original clip object.
    setAt (second, "clips", juce::Array<juce::var> { getAt (document, "tracks/0/clips/0") });
    // Replaces that shared clip with a separate one before its id is changed. Without this step
    // the first track's "c1" would become "c3" too, and the repeat would name a clip that no
    // longer exists.
    setAt (second, "clips/0", juce::JSON::parse (formatDocumentJson (getAt (second, "clips/0"))));
    setAt (second, "clips/0/id", "c3");
    setAt (second, "clips/0/repeatSourceId", "c1");
    // The copied crossfade names clips that are not on this track and would be refused.
    setAt (second, "crossfades", juce::Array<juce::var>());
    getAt (document, "tracks").getArray()->add (second);

    const auto result = loadDocument (document, scratch.folder);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.model.instrumentTracks[0].output, "nowhere");
    EXPECT_EQ (result.model.tracks[1].clips[0].repeatSourceId, "c1");
}

// The error text is written only on refusal, so a caller must go by the return value and not by
// whether the text is empty.
TEST (DocumentReader, SuccessLeavesTheErrorTextAlone)
{
    ScratchFolder scratch;
    const auto file = writeText (scratch / "p.zendrel", formatDocumentJson (fullProject().toJson()));
    ProjectModel model;
    juce::String error = "earlier";
    ASSERT_TRUE (model.loadFromFile (file, error));
    EXPECT_EQ (error, "earlier");
}
} // namespace
