/*
 * Checks the project document reader and its two writers against each other for one input. The
 * input is read over a copy of a fixed reference project. A refusal is checked by matching its
 * message against a list of known wordings and comparing the model with the reference; an accepted
 * document is written by both writers, read again into a fresh model and compared both as text and
 * field by field. The first property that fails ends the check, and its description is the
 * returned string.
 */
#pragma once

// The one entry point shared by the libFuzzer target and the GoogleTest replay of the seed corpus:
// any byte string read as a project document must not crash, a refusal must carry one of the
// reader's messages and leave the model as it was, and an accepted document must survive being
// written and read again unchanged.

#include "model/ProjectDocument.h"
#include "model/ProjectDocumentJson.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zendrelfuzz
{
using Fragments = std::vector<const char8_t*>;

// Every message the reader may give; a name stands between consecutive fragments.
inline const std::vector<Fragments>& documentReaderMessages()
{
    // Built once, on the first call. The wording must agree with the reader's character for
    // character, including the kind of apostrophe, so a message added or reworded there has to be
    // changed here too, or the check reports it as unknown. The order of the entries does not
    // matter, since one match is enough. An entry with a single fragment is a complete message;
    // the overlap message has four fragments, with two clip names and a track name between them.
    static const std::vector<Fragments> messages {
        { u8"Impossible d'écrire le fichier temporaire." },
        { u8"Le fichier de projet n’existe pas." },
        { u8"Ce document JSON n’est pas identifié comme un projet Zendrel." },
        { u8"Ce fichier n’est pas un projet compatible (version 1, 2, 3, 4, 5, 6, 7 ou 8)." },
        { u8"Ce document fait ", u8" Mo, au-delà des ", u8" Mo qu’un projet peut atteindre : l’ouvrir risquerait d’épuiser la mémoire de l’ordinateur." },
        { u8"Le projet ne contient pas une liste de pistes valide." },
        { u8"La fréquence, la profondeur et le tempo doivent être des nombres." },
        { u8"La métrique doit être un objet JSON." },
        { u8"La métrique doit utiliser un numérateur et un dénominateur numériques." },
        { u8"Les réglages de session sont invalides. Attendus : 44,1/48/96 kHz, 16/24/32 bits, tempo de 40 à 240 BPM et métrique 4/4." },
        { u8"Les réglages de grille ou de décompte sont invalides. Utilisez une grille proposée et un décompte de 0 à 2 mesures." },
        { u8"Le master doit être un objet JSON." },
        { u8"Le niveau ou un paramètre d’insert du master doit être un nombre." },
        { u8"Le niveau du master est hors limites (−60 à +12 dB)." },
        { u8"Le master possède un paramètre d’EQ ou de compresseur hors limites." },
        { u8"Une piste audio possède un champ texte mal typé." },
        { u8"Une entrée de la liste des pistes audio déclare un type contradictoire." },
        { u8"Une piste possède un format mono/stéréo ou un paramètre numérique invalide." },
        { u8"Une piste audio ne possède pas de nom ou d’identifiant stable." },
        { u8"La piste « ", u8" » possède un fader, un panoramique ou un send hors limites." },
        { u8"La piste « ", u8" » possède un paramètre d’EQ ou de compresseur hors limites." },
        { u8"Une piste ne contient pas une liste de clips valide." },
        { u8"Un clip du projet est invalide." },
        { u8"Le clip « ", u8" » possède un état d’activation mal typé." },
        { u8"Le clip « ", u8" » possède une position, une durée, un trim, des fades ou un gain invalides." },
        { u8"Les clips « ", u8" » et « ", u8" » se chevauchent sur la piste « ", u8" »." },
        { u8"La liste des crossfades de la piste « ", u8" » est invalide." },
        { u8"La durée d’un crossfade de la piste « ", u8" » doit être un nombre." },
        { u8"Un crossfade de la piste « ", u8" » référence une jonction invalide ou dépasse les médias sources." },
        { u8"La liste des pistes MIDI et instruments est invalide." },
        { u8"Une piste MIDI possède un champ texte mal typé." },
        { u8"Une piste MIDI ne possède pas de nom ou d’identifiant stable." },
        { u8"La piste MIDI « ", u8" » possède un type de destination inconnu." },
        { u8"La piste sampler « ", u8" » ne possède aucune référence de média source." },
        { u8"La piste instrument « ", u8" » ne possède pas un état de synthétiseur valide." },
        { u8"Un paramètre du synthétiseur est mal typé." },
        { u8"La forme d’onde du synthétiseur est inconnue." },
        { u8"Un paramètre étendu du synthétiseur est mal typé." },
        { u8"La destination du LFO du synthétiseur est inconnue." },
        { u8"Un paramètre du synthétiseur est hors limites." },
        { u8"La piste instrument « ", u8" » ne possède pas un état de sampler valide." },
        { u8"Un paramètre du sampler est mal typé." },
        { u8"Le mode de lecture du sampler est inconnu." },
        { u8"Un paramètre du sampler est hors limites." },
        { u8"La piste instrument « ", u8" » ne possède pas un état Groovebox valide." },
        { u8"Le mode ou le tempo de la Groovebox est mal typé." },
        { u8"Le mode ou le tempo autonome de la Groovebox est invalide." },
        { u8"La Groovebox doit contenir exactement six voix." },
        { u8"Une voix de la Groovebox est mal typée." },
        { u8"Une voix de la Groovebox possède un nom, un volume, une variante ou huit pas invalides." },
        { u8"Un niveau de pas de la Groovebox est mal typé." },
        { u8"Un niveau de pas de la Groovebox doit être compris entre 0 et 3." },
        { u8"La piste MIDI « ", u8" » possède un paramètre numérique mal typé." },
        { u8"La piste MIDI « ", u8" » possède une note racine ou un canal hors limites." },
        { u8"La piste MIDI « ", u8" » possède un mixage, un send ou un paramètre d’insert hors limites." },
        { u8"La piste MIDI « ", u8" » ne contient pas une liste de clips valide." },
        { u8"La liste des pistes auxiliaires est invalide." },
        { u8"Une piste auxiliaire possède un champ texte mal typé." },
        { u8"L’auxiliaire « ", u8" » possède un traitement inconnu." },
        { u8"Le niveau ou un paramètre d’effet d’une piste auxiliaire doit être un nombre." },
        { u8"L’état mute ou bypass d’une piste auxiliaire doit être booléen." },
        { u8"Le mode temporel d’un Delay auxiliaire est inconnu." },
        { u8"La division temporelle d’un Delay auxiliaire est inconnue." },
        { u8"L’auxiliaire « ", u8" » possède un temps de Delay hors limites (10 à 2000 ms)." },
        { u8"Le feedback historique d’un Delay auxiliaire est hors limites (-30 à 0 dB)." },
        { u8"Le feedback en pourcentage d’un Delay auxiliaire est absent." },
        { u8"Le feedback d’un Delay auxiliaire doit être compris entre 0 et 92 %." },
        { u8"Les représentations en pourcentage et en dB du feedback sont incohérentes." },
        { u8"La famille d’une réverbération auxiliaire est inconnue." },
        { u8"Une piste auxiliaire est invalide, possède un paramètre d’effet hors limites ou dépasse la limite de deux bus." },
        { u8"La liste des groupes est invalide." },
        { u8"Un groupe possède un champ texte mal typé." },
        { u8"Le niveau ou un paramètre d’insert d’un groupe doit être un nombre." },
        { u8"Un groupe est invalide, possède un paramètre d’insert hors limites ou dépasse la limite de deux groupes." },
        { u8"La liste des repères est invalide." },
        { u8"Un repère possède un champ texte mal typé." },
        { u8"La position d’un repère doit être un nombre." },
        { u8"Un repère ne possède pas de nom, d’identifiant stable ou de position valide." },
        { u8"Le manifeste contient des identifiants dupliqués." },
        { u8"La répétition « ", u8" » référence un clip source introuvable ou elle-même." },
        { u8"La piste « ", u8" » pointe vers une sortie ou un groupe introuvable." },
        { u8"La piste instrument « ", u8" » pointe vers une sortie ou un groupe introuvable." },
        { u8"Un clip MIDI de la piste « ", u8" » possède un champ texte mal typé." },
        { u8"Un clip MIDI de la piste « ", u8" » possède une position ou une durée mal typée." },
        { u8"Un clip MIDI de la piste « ", u8" » possède une fenêtre source mal typée." },
        { u8"Un clip MIDI de la piste « ", u8" » possède un état d’activation mal typé." },
        { u8"Un clip MIDI de la piste « ", u8" » possède une identité, une position ou une durée invalide." },
        { u8"Le clip MIDI « ", u8" » ne contient pas une liste de notes valide." },
        { u8"Une note du clip MIDI « ", u8" » possède un identifiant mal typé." },
        { u8"Une note du clip MIDI « ", u8" » possède une valeur numérique mal typée." },
        { u8"Une note du clip MIDI « ", u8" » dépasse le clip ou possède une valeur hors limites." },
        { u8"Deux clips MIDI se chevauchent sur la piste « ", u8" »." },
    };
    return messages;
}

// The u8 literals have the type char8_t, which fromUTF8 does not accept; the cast hands it the
// same bytes as plain char.
inline juce::String utf8 (const char8_t* text)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (text));
}

// The first fragment must open the message, the last must close it, and those between must follow
// in order. What stands in the gaps is not checked, so a name may be empty or hold odd characters.
inline bool matchesFragments (const juce::String& message, const Fragments& fragments)
{
    // Counts the characters of the message already matched; the next fragment may not begin before
    // it.
    int position = 0;

    for (size_t i = 0; i < fragments.size(); ++i)
    {
        const auto fragment = utf8 (fragments[i]);

        if (i == 0)
        {
            if (! message.startsWith (fragment))
                return false;

            position = fragment.length();
        }
        else if (i + 1 == fragments.size())
        {
            // The length test stops the last fragment from overlapping text already matched. With
            // fragments "ab" and "bc", the message "abc" starts and ends rightly, but 3 - 2 = 1 is
            // below position 2, so it is refused.
            if (! message.endsWith (fragment) || message.length() - fragment.length() < position)
                return false;
        }
        else
        {
            // Taking the earliest occurrence leaves the most room for the fragments that follow,
            // so there is no need to go back and try a later one.
            const auto found = message.indexOf (position, fragment);

            if (found < 0)
                return false;

            position = found + fragment.length();
        }
    }

    // A single fragment has only been tested as a prefix so far, so the length test makes sure
    // that nothing follows it. With two or more, the last one has already been tied to the end.
    return fragments.size() > 1 || message.length() == position;
}

inline bool isDocumentReaderMessage (const juce::String& message)
{
    // An empty message matches no entry, so a refusal that gives no reason is reported as well.
    for (const auto& fragments : documentReaderMessages())
        if (matchesFragments (message, fragments))
            return true;

    return false;
}

// A project with one record of every kind, so that "unchanged" covers every section.
inline pedagogical::ProjectModel referenceProject()
{
    using namespace pedagogical;
    // Both values below have exact binary forms, and they lie within the limits named in the
    // messages above: a tempo of 40 to 240 and a master level of -60 to +12 dB.
    ProjectModel m;
    m.tempo = 97.5;
    m.masterVolumeDb = -3.25;

    AudioTrack track;
    // Every record in this project has a different id, because duplicate identifiers are among the
    // reader's refusals.
    track.id = "track";
    track.name = "Voix";
    AudioClip clip;
    clip.id = "clip";
    clip.name = "Prise";
    // A juce::File only holds a path, so no such file has to exist for this line. It lies in the
    // folder that the check passes to the reader.
    clip.source = juce::File ("/tmp/zendrel-fuzz/take.wav");
    // The clip uses 2 of the 3 seconds of its source, so the two durations differ and mixing them
    // up would show in a comparison.
    clip.durationSeconds = 2.0;
    clip.sourceDurationSeconds = 3.0;
    // The list stores a copy, so a record has to be complete before it is added: the clip goes
    // into the track first, then the track into the project.
    track.clips.push_back (clip);
    m.tracks.push_back (track);

    AuxTrack aux;
    aux.id = "aux";
    aux.name = "Delay";
    m.auxTracks.push_back (aux);

    GroupTrack group;
    group.id = "group";
    group.name = "Groupe";
    m.groupTracks.push_back (group);

    Marker marker;
    marker.id = "marker";
    marker.name = "Refrain";
    marker.timeSeconds = 4.0;
    m.markers.push_back (marker);

    InstrumentTrack instrument;
    instrument.id = "instrument";
    instrument.name = "Basse";
    MidiClip midiClip;
    midiClip.id = "midiclip";
    midiClip.name = "Motif";
    // Only the id is set here; the note's other fields keep the defaults of its type.
    MidiNote note;
    note.id = "note";
    midiClip.notes.push_back (note);
    instrument.clips.push_back (midiClip);
    m.instrumentTracks.push_back (instrument);
    return m;
}

// Goes through the JSON tree and the formatter. The check sets this text against that of
// writeProjectDocumentText, which must be identical.
inline juce::String documentText (const pedagogical::ProjectModel& model)
{
    return pedagogical::formatDocumentJson (model.toJson());
}

// Empty when every property held; otherwise what broke.
inline juce::String checkProjectDocumentInput (const uint8_t* data, size_t size)
{
    // Shared by all inputs of a run, so it must stay unchanged; each input works on its own copy.
    // The text below is made from it and has to be declared after it.
    static const auto reference = referenceProject();
    static const auto referenceText = documentText (reference);
    const juce::File folder ("/tmp/zendrel-fuzz");

    // Starting from a filled project rather than an empty one lets a refusal that had already
    // cleared or replaced a section show up.
    auto model = reference;
    juce::String error;
    const auto* bytes = reinterpret_cast<const char*> (data);

    // The input bytes have no terminating zero, so the size is what marks their end.
    if (! pedagogical::readProjectDocumentText (bytes, size, folder, model, error))
    {
        if (! isDocumentReaderMessage (error))
            return "refusal with an unknown message: " + error;

        // The field comparison stands for comparing the texts (accepted documents check that).
        if (! pedagogical::haveSameDocumentText (model, reference))
            return "a refused document changed the model";

        // A refusal with a known message and an untouched model is a pass.
        return {};
    }

    const auto written = documentText (model);

    // Compared byte for byte as UTF-8, so a difference in spacing or number format counts too.
    if (pedagogical::writeProjectDocumentText (model) != written.toStdString())
        return "the text written from the model differs from the formatted tree";

    // Tests the field comparison in both directions. If the document only changes the tempo to 98,
    // the comparison and the text equality must both be false; if it reads as the reference, both
    // must be true.
    if (pedagogical::haveSameDocumentText (model, reference) != (written == referenceText))
        return "the field comparison with the reference disagrees with the texts";

    // Starts from a default model, so a value missing from the written text cannot be covered up
    // by one left from the first read.
    pedagogical::ProjectModel again;
    juce::String secondError;

    // The size is in bytes, not characters: an "é" counts as two, so passing length() would cut
    // off the end of a document with accents.
    if (! pedagogical::readProjectDocumentText (written.toRawUTF8(), written.getNumBytesAsUTF8(), folder, again, secondError))
        return "an accepted document, written again, is refused: " + secondError;

    if (documentText (again) != written)
        return "an accepted document changes when written and read again";

    // The texts are equal by now, so a false result here means the field comparison sees a
    // difference that the text does not have.
    if (! pedagogical::haveSameDocumentText (again, model))
        return "a document read back is not the same text by the field comparison";

    return {};
}
} // namespace zendrelfuzz
