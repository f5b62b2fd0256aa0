/*
 * Turns French interface text into the active language by exact lookup in the installed table, and
 * formats numbers and key descriptions to match. A message with names inside it has no entry of
 * its own, so translateComposite looks for a frame of fixed wording that fits, cuts the names out
 * and rebuilds the sentence around them from translated pieces. The frame pieces are table keys
 * themselves, so a change of wording has to be made in the message, in the frame and in the table
 * together. Text that nothing matches comes back in French.
 */
#include "language/InterfaceTranslation.h"

#include "language/InterfaceLanguage.h"

#include <cmath>
#include <optional>

namespace zendrel
{
namespace
{
// The literals hold accents and guillemets, which juce::String's plain char constructor does not
// accept: it expects ASCII.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// One name between two pieces. Either piece may be empty, and the name then reaches that end of
// the message.
CompositeFrame pair (const char* prefix, const char* suffix)
{
    return { juce::StringArray (utf8 (prefix), utf8 (suffix)), false };
}

CompositeFrame nameListPair (const char* prefix, const char* suffix)
{
    return { juce::StringArray (utf8 (prefix), utf8 (suffix)), true };
}

// A frame of n pieces holds n - 1 names: the four pieces starting with "Les clips « " enclose two
// clips and a track.
CompositeFrame multiName (std::initializer_list<const char*> pieces, bool translatesNameLists = false)
{
    CompositeFrame frame;
    for (auto* piece : pieces)
        frame.pieces.add (utf8 (piece));
    frame.translatesNameLists = translatesNameLists;
    return frame;
}

// One-name frames first, in the order they are tried: the first that fits wins.
std::vector<CompositeFrame> makeFrames()
{
    // Pieces are compared character for character with the message, so one different space or
    // apostrophe stops a frame from fitting.
    return {
        pair ("La piste « ", " » est déjà occupée à cet endroit."),
        pair ("La piste « ", " » est déjà occupée à la position demandée."),
        pair ("La piste « ", " » est déjà occupée à la tête de lecture. Déplacez la tête ou choisissez une zone libre."),
        pair ("La piste « ", " » contient déjà un clip MIDI à cet endroit."),
        pair ("La piste « ", " » contient déjà un clip MIDI à la position demandée."),
        pair ("La piste « ", " » contient déjà un clip MIDI à la tête de lecture. Déplacez la tête ou choisissez une zone libre."),
        pair ("La piste « ", " » contient déjà un clip MIDI dans cette zone. Le trim s’arrête au bord du clip voisin."),
        pair ("La piste « ", " » contient déjà un clip MIDI dans la zone de la prise."),
        pair ("Deux prises MIDI se chevauchent sur la piste « ", " »."),
        pair ("Le trim groupé rencontrerait un clip voisin sur la piste « ", " »."),
        pair ("La piste « ", " » possède un fader, un panoramique ou un send hors limites."),
        pair ("La piste « ", " » possède un paramètre d’EQ ou de compresseur hors limites."),
        pair ("Le clip « ", " » possède une position, une durée, un trim, des fades ou un gain invalides."),
        pair ("Le clip « ", " » possède un état d’activation mal typé."),
        pair ("La liste des crossfades de la piste « ", " » est invalide."),
        pair ("La durée d’un crossfade de la piste « ", " » doit être un nombre."),
        pair ("Un crossfade de la piste « ", " » référence une jonction invalide ou dépasse les médias sources."),
        pair ("L’auxiliaire « ", " » possède un traitement inconnu."),
        pair ("L’auxiliaire « ", " » possède un temps de Delay hors limites (10 à 2000 ms)."),
        pair ("La piste MIDI « ", " » possède un type de destination inconnu."),
        pair ("La piste sampler « ", " » ne possède aucune référence de média source."),
        pair ("La piste instrument « ", " » ne possède pas un état Groovebox valide."),
        pair ("La piste instrument « ", " » ne possède pas un état de synthétiseur valide."),
        pair ("La piste MIDI « ", " » possède un paramètre numérique mal typé."),
        pair ("La piste MIDI « ", " » possède une note racine ou un canal hors limites."),
        pair ("La piste MIDI « ", " » possède un mixage, un send ou un paramètre d’insert hors limites."),
        pair ("La piste MIDI « ", " » ne contient pas une liste de clips valide."),
        pair ("Un clip MIDI de la piste « ", " » possède un champ texte mal typé."),
        pair ("Un clip MIDI de la piste « ", " » possède une position ou une durée mal typée."),
        pair ("Un clip MIDI de la piste « ", " » possède une fenêtre source mal typée."),
        pair ("Un clip MIDI de la piste « ", " » possède un état d’activation mal typé."),
        pair ("Un clip MIDI de la piste « ", " » possède une identité, une position ou une durée invalide."),
        pair ("Le clip MIDI « ", " » ne contient pas une liste de notes valide."),
        pair ("Une note du clip MIDI « ", " » possède un identifiant mal typé."),
        pair ("Une note du clip MIDI « ", " » possède une valeur numérique mal typée."),
        pair ("Une note du clip MIDI « ", " » dépasse le clip ou possède une valeur hors limites."),
        pair ("Deux clips MIDI se chevauchent sur la piste « ", " »."),
        pair ("La répétition « ", " » référence un clip source introuvable ou elle-même."),
        pair ("La piste « ", " » pointe vers une sortie ou un groupe introuvable."),
        pair ("La piste instrument « ", " » pointe vers une sortie ou un groupe introuvable."),
        pair ("Média source introuvable : ", ""),
        pair ("Impossible de copier le média : ", ""),
        pair ("Échantillon source introuvable : ", ""),
        pair ("Impossible de copier l’échantillon : ", ""),
        pair ("", " ne peut pas être lu."),
        pair ("", " ne peut pas être écrit."),
        // Further messages built from fixed wording and names.
        pair ("La piste instrument « ", " » ne possède pas un état de sampler valide."),
        pair ("Le fichier « ", " » est en lecture seule : il n’a pas été remplacé. Rendez-le modifiable ou enregistrez sous un autre nom."),
        pair ("Les boutons R et IN ont été désactivés sur : ", ". Leur entrée mémorisée reste affichée, mais elle n’est plus active sur cet ordinateur."),
        nameListPair ("Le monitoring du moteur audio est commun à cette entrée ; choisissez une autre entrée ou désactivez IN sur « ", " »."),
        // The selection explanations around a file or track name.
        pair ("Ce clip est une occurrence non destructive de « ", " ». Le déplacer, le trimmer, changer son gain ou ses fades ne modifie pas ce fichier source."),
        pair ("La piste « ", " » reçoit un signal matériel, organise ses clips, applique ses inserts et envoie sa sortie vers un groupe ou le master."),

        // Frames with several names, tried only when no one-name frame fits.
        multiName ({ "À ce tempo, les clips « ", " » et « ", " » se chevaucheraient. Écartez-les avant de changer le tempo." }),
        multiName ({ "Les clips « ", " » et « ", " » se chevauchent sur la piste « ", " »." }),
        // A document refused for its size: its size and the limit, in megabytes.
        multiName ({ "Ce document fait ", " Mo, au-delà des ",
                     " Mo qu’un projet peut atteindre : l’ouvrir risquerait d’épuiser la mémoire de l’ordinateur." }),
        multiName ({ "Ce projet ferait un document de ", " Mo, au-delà des ",
                     " Mo qu’un projet peut atteindre pour être rouvert. Rien n’a été écrit : retirez des notes ou des clips avant d’enregistrer." }),
        multiName ({ "Clips audio attendus : ", " · clips audio utilisables créés : ",
                     ". Vérifiez l’interface, les autorisations d’entrée et l’espace disque avant de recommencer." }),
        multiName ({ "Le monitoring du moteur audio est commun à cette entrée ; choisissez une autre entrée ou laissez IN désactivé sur « ",
                     " ». Cette entrée cible déjà « ", " »." }, true)
    };
}

// Splits the message into the names between the frame's pieces, or returns nothing when the
// frame does not fit. A separator must occur once only: a name that contains it cannot be told
// apart from the frame, and the message is then left in French.
std::optional<juce::StringArray> namesInFrame (const juce::String& message, const juce::StringArray& pieces)
{
    const auto& prefix = pieces[0];
    const auto& suffix = pieces[pieces.size() - 1];
    const int length = message.length();

    // The length test refuses a prefix and suffix that share characters. "La piste « » est déjà
    // occupée à cet endroit." with a single space between the guillemets starts and ends
    // correctly, but both pieces claim that space and the name would have length -1.
    if (! message.startsWith (prefix) || ! message.endsWith (suffix)
        || length < prefix.length() + suffix.length())
        return std::nullopt;

    const int suffixStart = length - suffix.length();
    juce::StringArray names;
    int position = prefix.length();

    // Only the inner pieces are searched for; a frame of two pieces skips this loop.
    for (int i = 1; i < pieces.size() - 1; ++i)
    {
        const auto& separator = pieces[i];
        const int found = message.indexOf (position, separator);

        // The separator must end before the suffix begins. The second search runs to the end of
        // the message, suffix included, so a separator must not recur in a later piece of its own
        // frame, or that frame would never fit.
        if (found < 0 || found + separator.length() > suffixStart
            || message.indexOf (found + separator.length(), separator) >= 0)
            return std::nullopt;

        names.add (message.substring (position, found));
        position = found + separator.length();
    }

    // What is left before the suffix is the last name, so there is one name fewer than pieces.
    // "Les clips « A » et « B » se chevauchent sur la piste « C »." yields A, B and C.
    names.add (message.substring (position, suffixStart));
    return names;
}

// The list arrives without its outer guillemets, which belong to the frame, as in "A », « B". Only
// the French joiner is kept between calls; its translation is looked up each time because the
// language can change.
juce::String translateNameList (const juce::String& names)
{
    static const auto joiner = utf8 (" », « ");
    return names.replace (joiner, translateInterfaceText (joiner));
}

// Alternates pieces and names, starting and ending with a piece. It relies on namesInFrame having
// returned one name fewer than there are pieces. The names are not looked up, so a track called
// like a menu item keeps its name.
juce::String assembleTranslated (const CompositeFrame& frame, const juce::StringArray& names)
{
    juce::String result = translateInterfaceText (frame.pieces[0]);

    for (int i = 0; i < names.size(); ++i)
    {
        result << (frame.translatesNameLists ? translateNameList (names[i]) : names[i])
               << translateInterfaceText (frame.pieces[i + 1]);
    }

    return result;
}

juce::String integerText (double value)
{
    // 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::round (value); // halves away from zero

    // Casting NaN, an infinity or a value beyond the 64-bit range (about 9.22e18) is undefined, so
    // these are printed as doubles.
    if (! std::isfinite (rounded) || std::abs (rounded) >= 9.0e18)
        return juce::String (rounded);

    // Going through an integer also drops the sign of a negative zero: -0.4 rounds to -0.0 and
    // prints as "0".
    return juce::String (static_cast<juce::int64> (rounded));
}
} // namespace

// Built once and kept for the whole run. The frames hold French keys, not translations, so a
// language change does not make them stale.
const std::vector<CompositeFrame>& compositeFrames()
{
    static const auto frames = makeFrames();
    return frames;
}

juce::String translateInterfaceText (const juce::String& frenchText)
{
    return juce::translate (frenchText);
}

juce::String translateComposite (const juce::String& message)
{
    // An unknown text comes back unchanged, and that is how a missing entry is recognised below.
    // An entry whose translation equals its key therefore counts as missing and goes on to the
    // frames.
    const auto whole = translateInterfaceText (message);

    if (activeInterfaceLanguage() != InterfaceLanguage::English || whole != message)
        return whole;

    // A message of paragraphs (a refusal, then its cause) is translated paragraph by paragraph.
    static const juce::String paragraphBreak ("\n\n");
    // This has to come before the frames: one with an empty suffix, such as "Média source
    // introuvable : ", would otherwise swallow the following paragraphs as part of the name. The
    // first half holds no break and the second is shorter than the message, so the recursion ends.
    if (const int split = message.indexOf (paragraphBreak); split >= 0)
        return translateComposite (message.substring (0, split)) + paragraphBreak
             + translateComposite (message.substring (split + paragraphBreak.length()));

    for (const auto& frame : compositeFrames())
        if (auto names = namesInFrame (message, frame.pieces))
            return assembleTranslated (frame, *names);

    return message;
}

juce::String formatLocalisedNumber (double value, int decimals)
{
    // juce::String writes a point whatever the language, so only French needs the replacement
    // below.
    auto text = decimals > 0 ? juce::String (value, decimals) : integerText (value);

    if (activeInterfaceLanguage() == InterfaceLanguage::French)
        text = text.replaceCharacter ('.', ',');

    return text;
}

juce::String translateKeyDescription (const juce::String& frameworkDescription)
{
    juce::StringArray parts;
    auto rest = frameworkDescription;
    // Each turn cuts at the first separator and skips its three characters. A plus key survives:
    // "ctrl + +" gives "ctrl", and the remaining "+" holds no separator.
    for (int at = rest.indexOf (" + "); at >= 0; at = rest.indexOf (" + "))
    {
        parts.add (translateInterfaceText (rest.substring (0, at)));
        rest = rest.substring (at + 3);
    }
    // The last key, or a description of one key such as "backspace", is added here.
    parts.add (translateInterfaceText (rest));
    return parts.joinIntoString (" + ");
}

juce::String formatLocalisedShortNumber (double value, int maximumDecimals)
{
    auto text = formatLocalisedNumber (value, maximumDecimals);

    // Zeros go first and the separator second. Trimming both in one call would turn "90.00" into
    // "9", where two calls give "90." and then "90". Without decimals nothing is trimmed, or "100"
    // would become "1".
    if (maximumDecimals > 0)
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".,");

    // A small negative value can lose all its digits: -0.001 with 2 decimals becomes "-0.00", then
    // "-0", and is shown as "0".
    return text == "-0" ? juce::String ("0") : text;
}

} // namespace zendrel
