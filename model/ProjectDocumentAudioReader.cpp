/*
 * Reads the audio tracks of a parsed document into the model, refusing the document at the first
 * fault with a French message reported through ctx.fail. Control runs from readAudioTracks to one
 * track, then its clips, then its crossfades, and a false at one level is passed straight up.
 * Clips are sorted by start and tested for overlap before the crossfades are read, since a
 * crossfade is looked up as a junction of two neighbours. The model's tempo and sample rate must
 * already be set, because clips are converted and checked against them.
 */
#include "model/ClipGeometry.h"
#include "model/LevelConversions.h"
#include "model/ProjectDocumentReading.h"
#include "model/SourceSampleRates.h"

#include <algorithm>
#include <cmath>

namespace pedagogical::documentreading
{
namespace
{
// A clip's rate is one the project can play and convert: a file the import accepted reads back.
bool clipValuesValid (const AudioClip& c, double projectRate)
{
    // A rate of 0 stands for a document without the key (see readAudioClip) and passes without a
    // lookup; other values must be in the list for the project's rate.
    const bool rateValid = c.sourceSampleRate == 0.0 || convertibleSourceRates (projectRate).contains (c.sourceSampleRate);

    // HUGE_VAL as the upper bound leaves just the lower bound and the finite test in force. The
    // tolerance absorbs rounding in the sums: offset 2 plus duration 3 fits a 5-second source, and
    // fades of 1 and 3 seconds exactly fill a 4-second clip.
    return isFiniteInRange (c.startSeconds, 0.0, HUGE_VAL)
        && isFiniteInRange (c.startBeats, 0.0, HUGE_VAL)
        && std::isfinite (c.durationSeconds) && c.durationSeconds > 0.0
        && isFiniteInRange (c.sourceOffsetSeconds, 0.0, HUGE_VAL)
        && std::isfinite (c.sourceDurationSeconds) && c.sourceDurationSeconds > 0.0
        && c.sourceOffsetSeconds + c.durationSeconds <= c.sourceDurationSeconds + positionTolerance
        && rateValid
        && isFiniteInRange (c.fadeInSeconds, 0.0, HUGE_VAL)
        && isFiniteInRange (c.fadeOutSeconds, 0.0, HUGE_VAL)
        && c.fadeInSeconds + c.fadeOutSeconds <= c.durationSeconds + positionTolerance
        && isFiniteInRange (c.gainDb, -24.0, 12.0);
}

// Fills the clip first and judges it last: the name is needed for the messages, and the number
// types are tested together with the ranges at the end. The clip therefore counts only when the
// result is true.
bool readAudioClip (DocumentValue element, double tempo, double projectRate, ReadContext& ctx, AudioClip& clip)
{
    const auto o = element.object();

    if (! hasStringProperties (o, { "id", "name", "source" }) || ! optionalStringPropertiesValid (o, { "repeatSourceId" }))
        return ctx.fail (fr (u8"Un clip du projet est invalide."));

    clip.id = text (o, "id");
    clip.name = text (o, "name");

    const auto sourceText = text (o, "source");

    if (sourceText.trim().isNotEmpty())
        clip.source = resolveDocumentMediaPath (sourceText, ctx.documentFolder);

    clip.startSeconds = number (o, "startSeconds");
    // A document without startBeats gets it from the seconds at the project's tempo: 4 s at 90
    // gives 4 × 90 / 60 = 6 beats.
    clip.startBeats = has (o, "startBeats") ? number (o, "startBeats") : clip.startSeconds * tempo / 60.0;
    clip.durationSeconds = number (o, "durationSeconds");
    clip.sourceOffsetSeconds = number (o, "sourceOffsetSeconds");
    clip.sourceDurationSeconds = number (o, "sourceDurationSeconds");
    clip.sourceSampleRate = has (o, "sourceSampleRate") ? number (o, "sourceSampleRate") : 0.0;
    clip.fadeInSeconds = number (o, "fadeInSeconds");
    clip.fadeOutSeconds = number (o, "fadeOutSeconds");
    clip.gainDb = number (o, "gainDb");
    clip.repeatSourceId = text (o, "repeatSourceId");

    // From version 8 the key is mandatory; in an older document its absence means that the clip is
    // enabled.
    if (! optionalBoolPropertiesValid (o, { "enabled" }) || (ctx.version >= 8 && ! has (o, "enabled")))
        return ctx.fail (quoted (u8"Le clip « ", clip.name, u8" » possède un état d’activation mal typé."));

    clip.enabled = ! has (o, "enabled") || flag (o, "enabled");

    const bool valid = hasNumberProperties (o, { "startSeconds", "durationSeconds", "sourceOffsetSeconds",
                                                 "sourceDurationSeconds", "fadeInSeconds", "fadeOutSeconds", "gainDb" })
                    && optionalNumberPropertiesValid (o, { "startBeats", "sourceSampleRate" })
                    && clip.id.isNotEmpty()
                    && ! isBlankName (clip.name)
                    && sourceText.trim().isNotEmpty()
                    && clipValuesValid (clip, projectRate);

    if (! valid)
        return ctx.fail (quoted (u8"Le clip « ", clip.name,
                                 u8" » possède une position, une durée, un trim, des fades ou un gain invalides."));

    return true;
}

// Reads the whole list, then checks it in a second loop against track.clips, which must already be
// sorted. On failure the entries stay in track, which the callers then drop.
bool readCrossfades (DocumentObject o, ReadContext& ctx, AudioTrack& track)
{
    if (! has (o, "crossfades"))
        return true;

    const auto crossfades = get (o, "crossfades");

    if (! isArrayOfObjects (crossfades))
        return ctx.fail (quoted (u8"La liste des crossfades de la piste « ", track.name, u8" » est invalide."));

    for (const auto element : crossfades.array())
    {
        const auto x = element.object();

        if (! hasStringProperties (x, { "leftClipId", "rightClipId" }) || ! hasNumberProperties (x, { "durationSeconds" }))
            return ctx.fail (quoted (u8"La durée d’un crossfade de la piste « ", track.name, u8" » doit être un nombre."));

        Crossfade crossfade;
        crossfade.leftClipId = text (x, "leftClipId");
        crossfade.rightClipId = text (x, "rightClipId");
        crossfade.durationSeconds = number (x, "durationSeconds");
        track.crossfades.push_back (crossfade);
    }

    for (size_t i = 0; i < track.crossfades.size(); ++i)
    {
        const auto& x = track.crossfades[i];
        const auto junction = findJunctionIndex (track, x.leftClipId, x.rightClipId);

        // Looks at the entries before i alone, so the first use of a junction passes and the
        // second is refused; for i = 0 the range is empty.
        const auto repeatsEarlier = std::any_of (track.crossfades.begin(), track.crossfades.begin() + (long) i,
                                                 [&x] (const Crossfade& earlier)
                                                 {
                                                     return earlier.leftClipId == x.leftClipId
                                                         && earlier.rightClipId == x.rightClipId;
                                                 });

        // Without a junction the limit is 0 and the clips are not indexed, since a negative index
        // would reach outside the vector.
        const auto maximum = junction >= 0 ? crossfadeHandleLimit (track.clips[(size_t) junction],
                                                                   track.clips[(size_t) junction + 1])
                                           : 0.0;

        // Written as ! (x > 0.0) so that a NaN is refused too; a test for x <= 0.0 would let it
        // through. A crossfade exactly as long as the limit still passes.
        if (junction < 0 || repeatsEarlier || ! (maximum > 0.0)
            || ! std::isfinite (x.durationSeconds) || ! (x.durationSeconds > 0.0)
            || x.durationSeconds > maximum + positionTolerance)
            return ctx.fail (quoted (u8"Un crossfade de la piste « ", track.name,
                                     u8" » référence une jonction invalide ou dépasse les médias sources."));
    }

    return true;
}

bool readAudioTrack (DocumentValue element, const ProjectModel& model, ReadContext& ctx, AudioTrack& track)
{
    const auto o = element.object();

    if (! hasStringProperties (o, { "id", "name", "output" }) || ! optionalStringPropertiesValid (o, { "type", "inputName" }))
        return ctx.fail (fr (u8"Une piste audio possède un champ texte mal typé."));

    if (has (o, "type") && text (o, "type") != "audio")
        return ctx.fail (fr (u8"Une entrée de la liste des pistes audio déclare un type contradictoire."));

    if (! hasWholeNumberProperties (o, { "channels" }) || ! stripBlockTypesValid (o))
        return ctx.fail (fr (u8"Une piste possède un format mono/stéréo ou un paramètre numérique invalide."));

    const auto channels = wholeNumber (o, "channels");

    if (channels != 1 && channels != 2)
        return ctx.fail (fr (u8"Une piste possède un format mono/stéréo ou un paramètre numérique invalide."));

    track.id = text (o, "id");
    track.name = text (o, "name");

    if (track.id.isEmpty() || isBlankName (track.name))
        return ctx.fail (fr (u8"Une piste audio ne possède pas de nom ou d’identifiant stable."));

    track.channels = channels;
    track.output = text (o, "output");
    readStripBlock (o, track);
    track.inputName = text (o, "inputName");

    // Range first, clamp second: the test must see the levels as the document gives them, and a
    // clamp done earlier could hide a value out of range.
    if (! stripLevelsInRange (track.volumeDb, track.pan, track.delaySendDb, track.reverbSendDb))
        return ctx.fail (quoted (u8"La piste « ", track.name, u8" » possède un fader, un panoramique ou un send hors limites."));

    track.delaySendDb = clampSendLevelDb (track.delaySendDb);
    track.reverbSendDb = clampSendLevelDb (track.reverbSendDb);

    if (! validateInsertParameters (track.inserts, ctx.version))
        return ctx.fail (quoted (u8"La piste « ", track.name, u8" » possède un paramètre d’EQ ou de compresseur hors limites."));

    const auto clips = get (o, "clips");

    if (! clips.isArray())
        return ctx.fail (fr (u8"Une piste ne contient pas une liste de clips valide."));

    for (const auto clipElement : clips.array())
    {
        AudioClip clip;

        if (! readAudioClip (clipElement, model.tempo, model.sampleRate, ctx, clip))
            return false;

        track.clips.push_back (std::move (clip));
    }

    std::stable_sort (track.clips.begin(), track.clips.end(),
                      [] (const AudioClip& a, const AudioClip& b) { return a.startSeconds < b.startSeconds; });

    // With the clips in order of start, comparing neighbours is enough. Touching clips pass: one
    // from 0 to 2 s may be followed by one starting at 2 s.
    for (size_t i = 1; i < track.clips.size(); ++i)
    {
        const auto& earlier = track.clips[i - 1];
        const auto& later = track.clips[i];

        if (earlier.startSeconds + earlier.durationSeconds > later.startSeconds + positionTolerance)
            return ctx.fail (fr (u8"Les clips « ") + earlier.name + fr (u8" » et « ") + later.name
                             + fr (u8" » se chevauchent sur la piste « ") + track.name + fr (u8" »."));
    }

    return readCrossfades (o, ctx, track);
}
} // namespace

// Each track is built apart and moved in once it is complete, so a faulty one does not reach the
// model; those read before it stay there.
bool readAudioTracks (DocumentObject root, ReadContext& ctx, ProjectModel& model)
{
    for (const auto element : get (root, "tracks").array())
    {
        AudioTrack track;

        if (! readAudioTrack (element, model, ctx, track))
            return false;

        model.tracks.push_back (std::move (track));
    }

    return true;
}
} // namespace pedagogical::documentreading
