/*
 * Reads the auxiliary tracks, groups and markers of a parsed document into the model. The three
 * public readers share one pattern: a missing list is accepted and leaves the model alone, a list
 * that is not an array of objects is refused, and elements are built one at a time, checked and
 * then appended. Within an element, the type of a key is tested before its value is taken and the
 * range after, with the first fault reported through ctx.fail and false handed up. The document's
 * version in ctx decides which feedback keys are accepted and is passed on to the check of the
 * insert parameters.
 */
#include "model/LevelConversions.h"
#include "model/ProjectDocumentReading.h"

#include <algorithm>
#include <cmath>

namespace pedagogical::documentreading
{
namespace
{
// The delay feedback as percentage and dB, from either key, by the document's version.
bool readFeedback (DocumentObject o, ReadContext& ctx, AuxTrack& aux)
{
    // Four cases follow from the two keys. A percentage alone is converted to dB; both together
    // must agree; dB alone is accepted before version 3; neither, also before version 3, keeps the
    // values the caller has set beforehand.
    const bool hasPercent = has (o, "delayFeedbackPercent");
    const bool hasDb = has (o, "delayFeedbackDb");

    if (! hasPercent)
    {
        if (ctx.version >= 3)
            return ctx.fail (fr (u8"Le feedback en pourcentage d’un Delay auxiliaire est absent."));

        if (hasDb)
        {
            const auto db = number (o, "delayFeedbackDb");

            // The older key used alone has a narrower range, -30 to 0 dB, than the -100 to 0 dB
            // allowed beside a percentage.
            if (! isFiniteInRange (db, -30.0, 0.0))
                return ctx.fail (fr (u8"Le feedback historique d’un Delay auxiliaire est hors limites (-30 à 0 dB)."));

            aux.delayFeedbackDb = db;
            aux.delayFeedbackPercent = delayFeedbackDbToPercent (db);
        }

        return true;
    }

    const auto percent = number (o, "delayFeedbackPercent");

    if (! isFiniteInRange (percent, 0.0, 92.0))
        return ctx.fail (fr (u8"Le feedback d’un Delay auxiliaire doit être compris entre 0 et 92 %."));

    aux.delayFeedbackPercent = percent;
    aux.delayFeedbackDb = delayFeedbackPercentToDb (percent);

    // Beside a percentage the dB key is a cross-check and is not stored: a difference of up to
    // 0.000001 dB passes as rounding, while more means that the two keys contradict each other.
    if (hasDb)
    {
        const auto db = number (o, "delayFeedbackDb");

        if (! isFiniteInRange (db, -100.0, 0.0) || std::abs (db - aux.delayFeedbackDb) > 1.0e-6)
            return ctx.fail (fr (u8"Les représentations en pourcentage et en dB du feedback sont incohérentes."));
    }

    return true;
}

// Turns a name into its enumeration value through fromName, which signals an unknown name with a
// negative number. An absent key counts as success and keeps the default in field; an unknown name
// leaves field alone too but returns false, and the caller words the message, since no ReadContext
// is passed.
bool readEnumeration (DocumentObject o, const char* key, int (*fromName) (const juce::String&), int& field)
{
    if (! has (o, key))
        return true;

    const auto value = fromName (text (o, key));

    if (value < 0)
        return false;

    field = value;
    return true;
}

// alreadyRead is the number of auxiliaries in the model before this one: 0 and 1 pass, so a third
// is refused. That test sits in the final check, so a wrongly typed field in the third is reported
// before the count.
bool readAuxTrack (DocumentValue element, size_t alreadyRead, ReadContext& ctx, AuxTrack& aux)
{
    const auto o = element.object();

    if (! hasStringProperties (o, { "id", "name", "effect" })
        || ! optionalStringPropertiesValid (o, { "delayTimingMode", "delayNoteDivision", "reverbFamily" }))
        return ctx.fail (fr (u8"Une piste auxiliaire possède un champ texte mal typé."));

    // Must come before readFeedback. AuxTrack itself starts at 0 % and -100 dB, and a document
    // older than version 3 with neither feedback key would otherwise load with those instead of
    // -12 dB.
    aux.delayFeedbackDb = -12.0;
    aux.delayFeedbackPercent = delayFeedbackDbToPercent (-12.0);
    aux.id = text (o, "id");
    aux.name = text (o, "name");
    aux.effect = auxEffectFromName (text (o, "effect"));

    if (aux.effect < 0)
        return ctx.fail (quoted (u8"L’auxiliaire « ", aux.name, u8" » possède un traitement inconnu."));

    if (! hasNumberProperties (o, { "volumeDb" })
        || ! optionalWholeNumberPropertiesValid (o, { "delayLengthMs" })
        || ! optionalNumberPropertiesValid (o, { "delayFeedbackPercent", "delayFeedbackDb", "reverbRoomSize",
                                                  "reverbDamping", "reverbPreDelayMs", "reverbDecaySeconds",
                                                  "chorusDepthMs", "chorusSpeedHz", "chorusWidth" }))
        return ctx.fail (fr (u8"Le niveau ou un paramètre d’effet d’une piste auxiliaire doit être un nombre."));

    if (! optionalBoolPropertiesValid (o, { "muted", "effectEnabled", "delayPingPong" }))
        return ctx.fail (fr (u8"L’état mute ou bypass d’une piste auxiliaire doit être booléen."));

    aux.volumeDb = number (o, "volumeDb");
    aux.muted = flag (o, "muted");

    if (has (o, "effectEnabled"))
        aux.effectEnabled = flag (o, "effectEnabled");

    if (! readEnumeration (o, "delayTimingMode", delayTimingModeFromName, aux.delayTimingMode))
        return ctx.fail (fr (u8"Le mode temporel d’un Delay auxiliaire est inconnu."));

    if (! readEnumeration (o, "delayNoteDivision", delayNoteDivisionFromName, aux.delayNoteDivision))
        return ctx.fail (fr (u8"La division temporelle d’un Delay auxiliaire est inconnue."));

    // Tested apart from the final check so that the message can name the auxiliary and the bounds;
    // the default of 375 ms stays when the key is absent.
    if (has (o, "delayLengthMs"))
    {
        const auto length = wholeNumber (o, "delayLengthMs");

        if (length < 10 || length > 2000)
            return ctx.fail (quoted (u8"L’auxiliaire « ", aux.name,
                                     u8" » possède un temps de Delay hors limites (10 à 2000 ms)."));

        aux.delayLengthMs = length;
    }

    if (! readFeedback (o, ctx, aux))
        return false;

    if (has (o, "delayPingPong"))
        aux.delayPingPong = flag (o, "delayPingPong");

    if (! readEnumeration (o, "reverbFamily", reverbFamilyFromName, aux.reverbFamily))
        return ctx.fail (fr (u8"La famille d’une réverbération auxiliaire est inconnue."));

    // An absent key keeps the default of AuxTrack, so a document without reverbDecaySeconds gets
    // 1.8 s. The types of these keys were tested above.
    const auto readIfPresent = [o] (const char* key, double& field)
    {
        if (has (o, key))
            field = number (o, key);
    };

    readIfPresent ("reverbPreDelayMs", aux.reverbPreDelayMs);
    readIfPresent ("reverbDecaySeconds", aux.reverbDecaySeconds);
    readIfPresent ("reverbRoomSize", aux.reverbRoomSize);
    readIfPresent ("reverbDamping", aux.reverbDamping);
    readIfPresent ("chorusDepthMs", aux.chorusDepthMs);
    readIfPresent ("chorusSpeedHz", aux.chorusSpeedHz);
    readIfPresent ("chorusWidth", aux.chorusWidth);

    // Covers defaults and converted values as well as those read: a percentage obtained from an
    // old dB key must also fall within 0 to 92.
    const bool valid = aux.id.isNotEmpty()
                    && ! isBlankName (aux.name)
                    && alreadyRead < 2
                    && isFiniteInRange (aux.volumeDb, -60.0, 12.0)
                    && aux.delayLengthMs >= 10 && aux.delayLengthMs <= 2000
                    && isFiniteInRange (aux.delayFeedbackPercent, 0.0, 92.0)
                    && isFiniteInRange (aux.delayFeedbackDb, -100.0, 0.0)
                    && isFiniteInRange (aux.reverbPreDelayMs, 0.0, 150.0)
                    && isFiniteInRange (aux.reverbDecaySeconds, 0.2, 6.0)
                    && isFiniteInRange (aux.reverbRoomSize, 0.0, 1.0)
                    && isFiniteInRange (aux.reverbDamping, 0.0, 1.0)
                    && isFiniteInRange (aux.chorusDepthMs, 0.1, 20.0)
                    && isFiniteInRange (aux.chorusSpeedHz, 0.05, 10.0)
                    && isFiniteInRange (aux.chorusWidth, 0.0, 1.0);

    if (! valid)
        return ctx.fail (fr (u8"Une piste auxiliaire est invalide, possède un paramètre d’effet hors limites "
                             u8"ou dépasse la limite de deux bus."));

    return true;
}

// Follows the scheme of the auxiliaries, with the same limit of two. The insert keys are optional
// and their types are tested through the shared key lists before readInsertBlock takes the values;
// their ranges are left to validateInsertParameters, which gets the version.
bool readGroupTrack (DocumentValue element, size_t alreadyRead, ReadContext& ctx, GroupTrack& group)
{
    const auto o = element.object();

    if (! hasStringProperties (o, { "id", "name" }))
        return ctx.fail (fr (u8"Un groupe possède un champ texte mal typé."));

    group.id = text (o, "id");
    group.name = text (o, "name");

    if (! hasNumberProperties (o, { "volumeDb" })
        || ! optionalNumberPropertiesValid (o, insertNumberKeys())
        || ! optionalBoolPropertiesValid (o, { "muted", "eqEnabled", "compressorEnabled" })
        || ! optionalBoolPropertiesValid (o, insertBoolKeys()))
        return ctx.fail (fr (u8"Le niveau ou un paramètre d’insert d’un groupe doit être un nombre."));

    group.volumeDb = number (o, "volumeDb");
    group.muted = flag (o, "muted");
    group.eqEnabled = flag (o, "eqEnabled");
    group.compressorEnabled = flag (o, "compressorEnabled");
    readInsertBlock (o, group.inserts);

    const bool valid = group.id.isNotEmpty()
                    && ! isBlankName (group.name)
                    && alreadyRead < 2
                    && isFiniteInRange (group.volumeDb, -60.0, 12.0)
                    && validateInsertParameters (group.inserts, ctx.version);

    if (! valid)
        return ctx.fail (fr (u8"Un groupe est invalide, possède un paramètre d’insert hors limites "
                             u8"ou dépasse la limite de deux groupes."));

    return true;
}
} // namespace

bool readAuxTracks (DocumentObject root, ReadContext& ctx, ProjectModel& model)
{
    if (! has (root, "auxTracks"))
        return true;

    const auto list = get (root, "auxTracks");

    if (! isArrayOfObjects (list))
        return ctx.fail (fr (u8"La liste des pistes auxiliaires est invalide."));

    for (const auto element : list.array())
    {
        AuxTrack aux;

        // The size is taken before the append, so it is the count of auxiliaries already read,
        // provided the model's list was empty at the start.
        if (! readAuxTrack (element, model.auxTracks.size(), ctx, aux))
            return false;

        model.auxTracks.push_back (std::move (aux));
    }

    return true;
}

bool readGroupTracks (DocumentObject root, ReadContext& ctx, ProjectModel& model)
{
    if (! has (root, "groupTracks"))
        return true;

    const auto list = get (root, "groupTracks");

    if (! isArrayOfObjects (list))
        return ctx.fail (fr (u8"La liste des groupes est invalide."));

    for (const auto element : list.array())
    {
        GroupTrack group;

        if (! readGroupTrack (element, model.groupTracks.size(), ctx, group))
            return false;

        model.groupTracks.push_back (std::move (group));
    }

    return true;
}

bool readMarkers (DocumentObject root, ReadContext& ctx, ProjectModel& model)
{
    if (! has (root, "markers"))
        return true;

    const auto list = get (root, "markers");

    if (! isArrayOfObjects (list))
        return ctx.fail (fr (u8"La liste des repères est invalide."));

    for (const auto element : list.array())
    {
        const auto o = element.object();

        if (! hasStringProperties (o, { "id", "name" }))
            return ctx.fail (fr (u8"Un repère possède un champ texte mal typé."));

        Marker marker;
        marker.id = text (o, "id");
        // Cut before the blank test, so a name made of spaces up to the limit is refused even if
        // letters follow.
        marker.name = text (o, "name").substring (0, maximumNameLength);

        if (! hasNumberProperties (o, { "timeSeconds" }))
            return ctx.fail (fr (u8"La position d’un repère doit être un nombre."));

        marker.timeSeconds = number (o, "timeSeconds");

        if (marker.id.isEmpty() || isBlankName (marker.name) || ! isFiniteInRange (marker.timeSeconds, 0.0, HUGE_VAL))
            return ctx.fail (fr (u8"Un repère ne possède pas de nom, d’identifiant stable ou de position valide."));

        model.markers.push_back (std::move (marker));
    }

    // Markers may stand in any order in the document; those at the same time keep the order they
    // have there.
    std::stable_sort (model.markers.begin(), model.markers.end(),
                      [] (const Marker& a, const Marker& b) { return a.timeSeconds < b.timeSeconds; });
    return true;
}
} // namespace pedagogical::documentreading
