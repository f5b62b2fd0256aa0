/*
 * Loads a project document and replaces a ProjectModel only when the whole of it is valid.
 * loadFromFile reads the bytes, readProjectDocumentText applies the size and memory limits and
 * parses them, and readProjectDocument checks the version and runs the section readers on a fresh
 * model. checkAcrossSections comes last, because it compares ids and references between sections.
 * The property tests here are shared by the section readers, which must test the type of a field
 * before reading it. The file also translates media paths for loading and saving, and holds the
 * document size limit, one atomic value for the whole program.
 */
#include "model/ProjectDocumentReading.h"
#include "model/ProjectDocumentJson.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace pedagogical
{
namespace documentreading
{
// Judges the value, not the way it is written: 3.0 is whole and 3.5 is not. The isfinite test is
// needed because infinity equals its own floor. Size is not limited here, so a whole number may
// still be too large for an int.
bool isWholeNumber (DocumentValue value)
{
    if (! isNumber (value))
        return false;

    const auto d = value.toDouble();
    return std::isfinite (d) && d == std::floor (d);
}

// Both bounds are allowed values. NaN and infinities fail even when a bound is HUGE_VAL, which
// callers use to mean no upper limit.
bool isFiniteInRange (double value, double minimum, double maximum)
{
    return std::isfinite (value) && minimum <= value && value <= maximum;
}

// An empty array passes, so callers accept empty lists. After this test a loop may call object()
// on the elements without checking them again.
bool isArrayOfObjects (DocumentValue value)
{
    if (! value.isArray())
        return false;

    for (auto element : value.array())
        if (! element.isObject())
            return false;

    return true;
}

namespace
{
// Refuses a null object, so a reader may call object() on a value of unknown type and leave the
// refusal to its first check for required properties.
template <typename Test>
bool allPresentWith (DocumentObject object, Keys keys, Test&& test)
{
    if (! object)
        return false;

    for (auto* key : keys)
    {
        const auto value = object.get (key);

        if (! value.exists() || ! test (value))
            return false;
    }

    return true;
}

// An absent key passes, but one that is present must have the right type. The object itself is not
// tested here, so callers make sure of it first.
template <typename Test>
bool presentOnesWith (DocumentObject object, Keys keys, Test&& test)
{
    for (auto* key : keys)
    {
        const auto value = object.get (key);

        if (value.exists() && ! test (value))
            return false;
    }

    return true;
}

bool isBool (DocumentValue v)    { return v.isBool(); }
bool isText (DocumentValue v)    { return v.isString(); }
} // namespace

// The has variants demand the property and the optional ones let it be absent. Neither kind looks
// at limits; those are tested once the values have been read.
bool hasNumberProperties (DocumentObject o, Keys keys)                 { return allPresentWith (o, keys, isNumber); }
bool hasWholeNumberProperties (DocumentObject o, Keys keys)            { return allPresentWith (o, keys, isWholeNumber); }
bool hasStringProperties (DocumentObject o, Keys keys)                 { return allPresentWith (o, keys, isText); }
bool optionalNumberPropertiesValid (DocumentObject o, Keys keys)       { return presentOnesWith (o, keys, isNumber); }
bool optionalWholeNumberPropertiesValid (DocumentObject o, Keys keys)  { return presentOnesWith (o, keys, isWholeNumber); }
bool optionalBoolPropertiesValid (DocumentObject o, Keys keys)         { return presentOnesWith (o, keys, isBool); }
bool optionalStringPropertiesValid (DocumentObject o, Keys keys)       { return presentOnesWith (o, keys, isText); }

int wholeNumber (DocumentObject o, const char* key)
{
    return wholeNumber (o.get (key));
}

// Converts without overflow, as a cast from a double outside the range of int is undefined in C++.
// Values too large or too small give the nearest limit, which the range checks of the callers can
// then refuse. A fraction would be cut off, hence the isWholeNumber tests beforehand.
int wholeNumber (DocumentValue value)
{
    const auto d = value.toDouble();

    // Written as a negated comparison so that NaN, for which any comparison is false, also leaves
    // here and does not reach the cast.
    if (! (d > (double) std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();

    if (! (d < (double) std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();

    return (int) d;
}

// Must name each number that readInsertBlock and readExtendedInsertParameters take. A key read
// there but absent from this list would not have its type checked.
const Keys& insertNumberKeys()
{
    static const Keys keys { "eqLowGainDb", "eqMidGainDb", "eqMidFrequencyHz", "eqMidQ", "eqHighGainDb",
                             "compressorThresholdDb", "compressorRatio", "compressorAttackMs",
                             "compressorReleaseMs", "eqLowFrequencyHz", "eqHighMidGainDb",
                             "eqHighMidFrequencyHz", "eqHighMidQ", "eqHighFrequencyHz",
                             "eqHighPassFrequencyHz", "eqLowPassFrequencyHz", "eqInputGainDb",
                             "eqOutputGainDb", "compressorInputGainDb", "compressorOutputGainDb" };
    return keys;
}

// The flags counterpart of insertNumberKeys, matching the two flags that
// readExtendedInsertParameters takes.
const Keys& insertBoolKeys()
{
    static const Keys keys { "eqHighPassEnabled", "eqLowPassEnabled" };
    return keys;
}

// A parameter absent from the document keeps the value p had on entry, so older documents with
// fewer parameters still load. Types must have been checked against the two key lists beforehand.
void readInsertBlock (DocumentObject o, StandardInsertParameters& p)
{
    const auto readIfPresent = [&o] (const char* key, double& field)
    {
        if (has (o, key))
            field = number (o, key);
    };

    readIfPresent ("eqLowGainDb", p.eqLowGainDb);
    readIfPresent ("eqMidGainDb", p.eqMidGainDb);
    readIfPresent ("eqMidFrequencyHz", p.eqMidFrequencyHz);
    readIfPresent ("eqMidQ", p.eqMidQ);
    readIfPresent ("eqHighGainDb", p.eqHighGainDb);
    readIfPresent ("compressorThresholdDb", p.compressorThresholdDb);
    readIfPresent ("compressorRatio", p.compressorRatio);
    readIfPresent ("compressorAttackMs", p.compressorAttackMs);
    readIfPresent ("compressorReleaseMs", p.compressorReleaseMs);
    readExtendedInsertParameters (o, p);
}

// Version 1 allowed wider compressor settings than later versions. Its documents are tested
// against the old limits, then brought within the new ones, which is why p can be changed.
bool validateInsertParameters (StandardInsertParameters& p, int version)
{
    const bool firstVersion = version == 1;

    const bool valid = isFiniteInRange (p.eqLowGainDb, -20.0, 20.0)
                    && isFiniteInRange (p.eqMidGainDb, -20.0, 20.0)
                    && isFiniteInRange (p.eqMidFrequencyHz, 100.0, 8000.0)
                    && isFiniteInRange (p.eqMidQ, 0.1, 4.0)
                    && isFiniteInRange (p.eqHighGainDb, -20.0, 20.0)
                    && isFiniteInRange (p.compressorThresholdDb, firstVersion ? -60.0 : -40.0, 0.0)
                    && isFiniteInRange (p.compressorRatio, firstVersion ? 1.0 : 1.1, 20.0)
                    && isFiniteInRange (p.compressorAttackMs, firstVersion ? 0.1 : 0.3, 200.0)
                    && isFiniteInRange (p.compressorReleaseMs, 10.0, firstVersion ? 1000.0 : 300.0)
                    && isFiniteInRange (p.eqLowFrequencyHz, 20.0, 500.0)
                    && isFiniteInRange (p.eqHighMidGainDb, -20.0, 20.0)
                    && isFiniteInRange (p.eqHighMidFrequencyHz, 400.0, 12000.0)
                    && isFiniteInRange (p.eqHighMidQ, 0.1, 4.0)
                    && isFiniteInRange (p.eqHighFrequencyHz, 1000.0, 20000.0)
                    && isFiniteInRange (p.eqHighPassFrequencyHz, 20.0, 2000.0)
                    && isFiniteInRange (p.eqLowPassFrequencyHz, 1000.0, 20000.0)
                    && isFiniteInRange (p.eqInputGainDb, -24.0, 24.0)
                    && isFiniteInRange (p.eqOutputGainDb, -24.0, 24.0)
                    && isFiniteInRange (p.compressorInputGainDb, -24.0, 24.0)
                    && isFiniteInRange (p.compressorOutputGainDb, -24.0, 24.0);

    // A threshold of −55 dB in a version 1 document passes the old floor of −60 and is stored as
    // −40. A release of 800 ms becomes 300. Values outside the old limits are refused above and
    // left as they were.
    if (valid && firstVersion)
    {
        p.compressorThresholdDb = juce::jlimit (-40.0, 0.0, p.compressorThresholdDb);
        p.compressorRatio = juce::jlimit (1.1, 20.0, p.compressorRatio);
        p.compressorAttackMs = juce::jlimit (0.3, 200.0, p.compressorAttackMs);
        // The lower limit of 10 ms is the same in every version, so the upper one alone needs
        // applying.
        p.compressorReleaseMs = juce::jmin (300.0, p.compressorReleaseMs);
    }

    return valid;
}

// volumeDb and pan are required, and the rest of the strip may be absent. This looks at types
// alone: stripLevelsInRange and validateInsertParameters test the values after they are read.
bool stripBlockTypesValid (DocumentObject o)
{
    return hasNumberProperties (o, { "volumeDb", "pan" })
        && optionalNumberPropertiesValid (o, insertNumberKeys())
        && optionalNumberPropertiesValid (o, { "delaySendDb", "reverbSendDb" })
        && optionalBoolPropertiesValid (o, { "muted", "solo", "recordArmed", "inputMonitoring", "eqEnabled",
                                             "compressorEnabled", "compressorBeforeEq", "delaySendMuted",
                                             "reverbSendMuted", "delaySendPreFader", "reverbSendPreFader" })
        && optionalBoolPropertiesValid (o, insertBoolKeys());
}

// The channel volume may go up to +12 dB, while the sends stop at 0 dB. Pan runs from −1 to 1.
bool stripLevelsInRange (double volumeDb, double pan, double delaySendDb, double reverbSendDb)
{
    return isFiniteInRange (volumeDb, -60.0, 12.0)
        && isFiniteInRange (pan, -1.0, 1.0)
        && isFiniteInRange (delaySendDb, -60.0, 0.0)
        && isFiniteInRange (reverbSendDb, -60.0, 0.0);
}

namespace
{
// Reads the fields at the top level of the document. Optional settings that are absent keep the
// model's initial values, which then go through the same limits as stored ones.
bool readProjectSettings (DocumentObject root, ReadContext& ctx, ProjectModel& m)
{
    if (! hasNumberProperties (root, { "sampleRate", "tempo" })
        || ! hasWholeNumberProperties (root, { "recordingBitDepth" })
        || ! optionalNumberPropertiesValid (root, { "timeGridIntervalSeconds" })
        || ! optionalWholeNumberPropertiesValid (root, { "snapDivision", "countInBars" })
        || ! optionalBoolPropertiesValid (root, { "metronomeEnabled", "snapEnabled", "timeGrid" }))
        return ctx.fail (fr (u8"La fréquence, la profondeur et le tempo doivent être des nombres."));

    m.sampleRate = number (root, "sampleRate");
    m.recordingBitDepth = wholeNumber (root, "recordingBitDepth");
    m.tempo = number (root, "tempo");
    // The two flags have opposite defaults: without a stored value the metronome is off and
    // snapping is on.
    m.metronomeEnabled = has (root, "metronomeEnabled") && flag (root, "metronomeEnabled");
    m.snapEnabled = ! has (root, "snapEnabled") || flag (root, "snapEnabled");

    if (has (root, "snapDivision"))
        m.snapDivision = wholeNumber (root, "snapDivision");

    m.timeGrid = has (root, "timeGrid") && flag (root, "timeGrid");

    if (has (root, "timeGridIntervalSeconds"))
        m.timeGridIntervalSeconds = number (root, "timeGridIntervalSeconds");

    if (has (root, "countInBars"))
        m.countInBars = wholeNumber (root, "countInBars");

    // The time signature may be left out as a whole, but an object that is present must hold both
    // numbers.
    if (has (root, "timeSignature"))
    {
        const auto signature = get (root, "timeSignature").object();

        if (! signature)
            return ctx.fail (fr (u8"La métrique doit être un objet JSON."));

        if (! hasWholeNumberProperties (signature, { "numerator", "denominator" }))
            return ctx.fail (fr (u8"La métrique doit utiliser un numérateur et un dénominateur numériques."));

        m.numerator = wholeNumber (signature, "numerator");
        m.denominator = wholeNumber (signature, "denominator");
    }

    // The sample rates can be compared exactly because these whole numbers have exact doubles. Any
    // signature other than 4/4 is refused, although it was read as two free numbers.
    const bool sessionValid = (m.sampleRate == 44100.0 || m.sampleRate == 48000.0 || m.sampleRate == 96000.0)
                           && (m.recordingBitDepth == 16 || m.recordingBitDepth == 24 || m.recordingBitDepth == 32)
                           && isFiniteInRange (m.tempo, 40.0, 240.0)
                           && m.numerator == 4 && m.denominator == 4;

    if (! sessionValid)
        return ctx.fail (fr (u8"Les réglages de session sont invalides. Attendus : 44,1/48/96 kHz, "
                             u8"16/24/32 bits, tempo de 40 à 240 BPM et métrique 4/4."));

    // Matches one of the offered intervals with a small tolerance, since 0.1 has no exact double
    // and may have been rounded in the text. 0.1000004 passes and 0.11 does not.
    const auto nearGrid = [] (double v)
    {
        for (auto interval : { 0.1, 0.5, 1.0, 5.0 })
            if (std::abs (v - interval) <= 1.0e-6)
                return true;

        return false;
    };

    const auto d = m.snapDivision;
    const bool gridValid = (d == 1 || d == 2 || d == 4 || d == 8 || d == 16)
                        && nearGrid (m.timeGridIntervalSeconds)
                        && m.countInBars >= 0 && m.countInBars <= 2;

    if (! gridValid)
        return ctx.fail (fr (u8"Les réglages de grille ou de décompte sont invalides. Utilisez une grille "
                             u8"proposée et un décompte de 0 à 2 mesures."));

    return true;
}

// A document without a master section keeps the initial master settings. One that has the section
// must give at least its volume.
bool readMaster (DocumentObject root, ReadContext& ctx, ProjectModel& m)
{
    if (! has (root, "master"))
        return true;

    const auto master = get (root, "master").object();

    if (! master)
        return ctx.fail (fr (u8"Le master doit être un objet JSON."));

    if (! hasNumberProperties (master, { "volumeDb" })
        || ! optionalNumberPropertiesValid (master, insertNumberKeys())
        || ! optionalBoolPropertiesValid (master, { "muted", "eqEnabled", "compressorEnabled" })
        || ! optionalBoolPropertiesValid (master, insertBoolKeys()))
        return ctx.fail (fr (u8"Le niveau ou un paramètre d’insert du master doit être un nombre."));

    const auto volume = number (master, "volumeDb");

    if (! isFiniteInRange (volume, -60.0, 12.0))
        return ctx.fail (fr (u8"Le niveau du master est hors limites (−60 à +12 dB)."));

    m.masterVolumeDb = volume;
    m.masterMuted = flag (master, "muted");
    m.masterCompressorEnabled = flag (master, "compressorEnabled");
    m.masterEqEnabled = flag (master, "eqEnabled");
    // Comes after the type checks above and before validateInsertParameters, which tests the
    // limits of what was read and may narrow version 1 values.
    readInsertBlock (master, m.masterInserts);

    if (! validateInsertParameters (m.masterInserts, ctx.version))
        return ctx.fail (fr (u8"Le master possède un paramètre d’EQ ou de compresseur hors limites."));

    return true;
}
} // namespace

// Must run after all the sections are read, because an output may name a group and a repeat may
// name a clip on another track. It also completes the model, giving audio tracks without an output
// the master.
bool checkAcrossSections (ReadContext& ctx, ProjectModel& m)
{
    // Every id of every kind, sorted: an empty one or two equal neighbours refuse the document.
    // The model's strings outlive the check, so their bytes serve without copies; the first eight
    // bytes, in an integer, order nearly every pair without comparing the texts.
    struct Id
    {
        // The first byte of the text is the highest byte of head, so comparing the integers orders
        // ids as comparing their first eight bytes would. Only ids that agree there need strcmp.
        std::uint64_t head;
        const char* text;

        bool operator< (const Id& other) const noexcept { return head != other.head ? head < other.head : std::strcmp (text, other.text) < 0; }
        bool operator== (const Id& other) const noexcept { return head == other.head && std::strcmp (text, other.text) == 0; }
    };

    // Counts the same items that are added below, so the list is allocated once. For an instrument
    // clip that is one for the clip itself plus one for each note.
    size_t count = m.tracks.size() + m.instrumentTracks.size() + m.auxTracks.size() + m.groupTracks.size()
                 + m.markers.size();

    for (const auto& track : m.tracks)
        count += track.clips.size();

    for (const auto& track : m.instrumentTracks)
        for (const auto& clip : track.clips)
            count += 1 + clip.notes.size();

    std::vector<Id> ids;
    ids.reserve (count);
    const auto add = [&ids] (const juce::String& id)
    {
        const auto* text = id.toRawUTF8();
        std::uint64_t head = 0;
        bool ended = false;

        for (size_t i = 0; i < 8; ++i)
        {
            // Once the end of a short id is met, the remaining places are filled with zeros and
            // nothing past the terminator is read. The id "ab" gives 0x6162000000000000.
            ended = ended || text[i] == 0;
            head = (head << 8) | (ended ? 0u : (unsigned char) text[i]);
        }

        ids.push_back ({ head, text });
    };

    // Ids of different kinds share one list, so a note may not use the id of a track either.
    for (const auto& track : m.tracks)
    {
        add (track.id);

        for (const auto& clip : track.clips)
            add (clip.id);
    }

    for (const auto& track : m.instrumentTracks)
    {
        add (track.id);

        for (const auto& clip : track.clips)
        {
            add (clip.id);

            for (const auto& note : clip.notes)
                add (note.id);
        }
    }

    for (const auto& aux : m.auxTracks)
        add (aux.id);

    for (const auto& group : m.groupTracks)
        add (group.id);

    for (const auto& marker : m.markers)
        add (marker.id);

    std::sort (ids.begin(), ids.end());

    // An empty id has a head of zero and sorts first, so testing the front element is enough to
    // find one. Equal ids end up side by side, which is what adjacent_find looks for.
    if ((! ids.empty() && *ids.front().text == 0) || std::adjacent_find (ids.begin(), ids.end()) != ids.end())
        return ctx.fail (fr (u8"Le manifeste contient des identifiants dupliqués."));

    // Searches the audio tracks alone: a repeat cannot point at a MIDI clip.
    const auto audioClipIdExists = [&m] (const juce::String& id)
    {
        for (const auto& track : m.tracks)
            for (const auto& clip : track.clips)
                if (clip.id == id)
                    return true;

        return false;
    };

    // An empty repeatSourceId means the clip is not a repeat. Otherwise the source must exist and
    // be another clip, though it may sit on a different track.
    for (const auto& track : m.tracks)
        for (const auto& clip : track.clips)
            if (clip.repeatSourceId.isNotEmpty()
                && (clip.repeatSourceId == clip.id || ! audioClipIdExists (clip.repeatSourceId)))
                return ctx.fail (quoted (u8"La répétition « ", clip.name,
                                         u8" » référence un clip source introuvable ou elle-même."));

    // A route can lead to the master or to a group. Sending a track to another track or to an aux
    // is refused.
    const auto isKnownOutput = [&m] (const juce::String& output)
    {
        if (output == masterOutputId)
            return true;

        for (const auto& group : m.groupTracks)
            if (group.id == output)
                return true;

        return false;
    };

    for (auto& track : m.tracks)
    {
        // Filled in before the lookup, so a track with no stored output passes as one routed to
        // the master. Instrument tracks had this done when they were read.
        if (track.output.isEmpty())
            track.output = masterOutputId;

        if (! isKnownOutput (track.output))
            return ctx.fail (quoted (u8"La piste « ", track.name, u8" » pointe vers une sortie ou un groupe introuvable."));
    }

    // A track that plays an external instrument is exempt from this check, whatever its output
    // says.
    for (const auto& track : m.instrumentTracks)
        if (track.instrument != externalInstrumentType && ! isKnownOutput (track.output))
            return ctx.fail (quoted (u8"La piste instrument « ", track.name,
                                     u8" » pointe vers une sortie ou un groupe introuvable."));

    return true;
}
} // namespace documentreading

using namespace documentreading;

// Like readInsertBlock, which calls it, this leaves absent parameters as they are and relies on
// the caller to have checked the types.
void readExtendedInsertParameters (DocumentObject o, StandardInsertParameters& p)
{
    const auto readNumber = [&o] (const char* key, double& field)
    {
        if (has (o, key))
            field = number (o, key);
    };

    const auto readFlag = [&o] (const char* key, bool& field)
    {
        if (has (o, key))
            field = flag (o, key);
    };

    readNumber ("eqLowFrequencyHz", p.eqLowFrequencyHz);
    readNumber ("eqHighMidGainDb", p.eqHighMidGainDb);
    readNumber ("eqHighMidFrequencyHz", p.eqHighMidFrequencyHz);
    readNumber ("eqHighMidQ", p.eqHighMidQ);
    readNumber ("eqHighFrequencyHz", p.eqHighFrequencyHz);
    readFlag ("eqHighPassEnabled", p.eqHighPassEnabled);
    readNumber ("eqHighPassFrequencyHz", p.eqHighPassFrequencyHz);
    readFlag ("eqLowPassEnabled", p.eqLowPassEnabled);
    readNumber ("eqLowPassFrequencyHz", p.eqLowPassFrequencyHz);
    readNumber ("eqInputGainDb", p.eqInputGainDb);
    readNumber ("eqOutputGainDb", p.eqOutputGainDb);
    readNumber ("compressorInputGainDb", p.compressorInputGainDb);
    readNumber ("compressorOutputGainDb", p.compressorOutputGainDb);
}

namespace
{
// Applies each folder name of a "/"-separated path to base, resolving "." and ".." as it goes.
juce::File applyPathComponents (juce::File base, const juce::String& path)
{
    // Plain names (none empty, "." or "..", none starting with "~", which getChildFile would take
    // for the home folder) append as they are: what the loop below gives, without reparsing the
    // path at every name.
    const auto* rest = path.toRawUTF8();
    // Skips one leading slash, since a rooted path arrives with "/" as its base. Another slash
    // right after it makes an empty name, which sends the path to the slower loop.
    rest += (*rest == '/') ? 1 : 0;
    bool plain = true;

    for (const auto* name = rest; plain && *rest != 0;)
    {
        const auto* end = name;

        while (*end != 0 && *end != '/')
            ++end;

        const auto length = end - name;
        // Refuses the names "." and ".." but lets ".hidden" and "..." through as ordinary ones. A
        // trailing slash leaves an empty last name and so counts as not plain.
        plain = length > 0 && *name != '~' && ! (name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.')));

        if (*end == 0)
            break;

        name = end + 1;
    }

    if (plain)
    {
        // With nothing to append the base itself is the answer.
        if (*rest == 0)
            return base;

        // The root already ends with a slash, so adding one without looking would give a path that
        // starts with two.
        const auto& prefix = base.getFullPathName();
        return juce::File::createFileWithoutCheckingPath ((prefix.endsWithChar ('/') ? prefix : prefix + "/")
                                                          + juce::String (juce::CharPointer_UTF8 (rest)));
    }

    // Handles what the quick way cannot: under /p, the path "a/./b/../c" becomes /p/a/c. The empty
    // names that doubled slashes produce are skipped.
    for (const auto& component : juce::StringArray::fromTokens (path, "/", ""))
    {
        if (component.isEmpty() || component == ".")
            continue;

        base = (component == "..") ? base.getParentDirectory() : base.getChildFile (component);
    }

    return base;
}
} // namespace

// Accepts paths written on Windows or elsewhere. Absolute ones start from the root and relative
// ones from the folder of the document. The result is a location, with no test that a file exists
// there.
juce::File resolveDocumentMediaPath (const juce::String& pathText, const juce::File& documentFolder)
{
    // A Windows drive path cannot name a file here; it is kept as written so that it survives a
    // save and the rebuild reports the medium missing.
    if (pathText.length() >= 2 && pathText[1] == ':')
        return juce::File::createFileWithoutCheckingPath (pathText);

    // A relative path saved with backslashes, such as audio\kick.wav, thereby finds the same file
    // as audio/kick.wav.
    const auto path = pathText.replaceCharacter ('\\', '/');

    if (path.startsWithChar ('/'))
        return applyPathComponents (juce::File ("/"), path);

    return applyPathComponents (documentFolder, path);
}

// Does the reverse of resolveDocumentMediaPath for media inside the project folder, so that the
// folder can be moved with its media. With the project in /home/p, the path /home/p/audio/a.wav is
// saved as audio/a.wav. Other paths stay as they were given.
juce::String documentMediaPathForSave (const juce::String& absolutePath, const juce::File& projectFolder)
{
    // Text without a leading slash, such as a kept Windows drive path, goes back into the document
    // unchanged.
    if (! absolutePath.startsWithChar ('/'))
        return absolutePath;

    // Removes "." and ".." before the test for being inside the folder, so the answer depends on
    // the place meant and not on how the path was written.
    const auto file = applyPathComponents (juce::File ("/"), absolutePath);

    if (! file.isAChildOf (projectFolder))
        return absolutePath;

    return file.getRelativePathFrom (projectFolder);
}

namespace
{
juce::String incompatibleDocumentMessage()
{
    return fr (u8"Ce fichier n’est pas un projet compatible (version 1, 2, 3, 4, 5, 6, 7 ou 8).");
}

// Settles the identity and version of the document first, as the section readers depend on the
// version. On failure the caller's model keeps its content and error holds the first reason met.
bool readProjectDocument (DocumentValue rootValue, const juce::File& documentFolder,
                          ProjectModel& model, juce::String& error)
{
    const auto incompatible = [&error]
    {
        error = incompatibleDocumentMessage();
        return false;
    };

    const auto root = rootValue.object();

    // The type mark is optional, but when present it must match exactly.
    if (root && root.has ("documentType"))
    {
        const auto type = root.get ("documentType");

        if (type.bytes() != "ZendrelProject")
        {
            error = fr (u8"Ce document JSON n’est pas identifié comme un projet Zendrel.");
            return false;
        }
    }

    if (! root || ! isNumber (root.get ("formatVersion")))
        return incompatible();

    const auto version = root.get ("formatVersion").toDouble();

    // Accepts whole versions from 1 to 8, so 7.5 and 9 are refused. This also makes the cast to
    // int below exact.
    if (! std::isfinite (version) || version != std::floor (version) || version < 1.0 || version > 8.0)
        return incompatible();

    // The list of audio tracks must be present, even if empty, in every version.
    if (! root.get ("tracks").isArray())
    {
        error = fr (u8"Le projet ne contient pas une liste de pistes valide.");
        return false;
    }

    ReadContext ctx;
    ctx.version = (int) version;
    ctx.documentFolder = documentFolder;

    // The sections are read into a separate model, so a refusal halfway leaves nothing partial in
    // the caller's one.
    ProjectModel read;

    // The chain stops at the first reader that fails, so the error belongs to that section.
    // checkAcrossSections must stay at the end, where the groups and clips it looks up have been
    // read.
    const bool ok = readProjectSettings (root, ctx, read)
                 && readMaster (root, ctx, read)
                 && readAudioTracks (root, ctx, read)
                 && readAuxTracks (root, ctx, read)
                 && readGroupTracks (root, ctx, read)
                 && readMarkers (root, ctx, read)
                 && readInstrumentTracks (root, ctx, read)
                 && checkAcrossSections (ctx, read);

    if (! ok)
    {
        error = ctx.error;
        return false;
    }

    model = std::move (read);
    return true;
}
} // namespace

// Entry point for text already in memory. It repeats the size test of loadFromFile because callers
// can come here without a file.
bool readProjectDocumentText (const char* utf8, size_t numBytes, const juce::File& documentFolder,
                              ProjectModel& model, juce::String& error)
{
    if ((std::uint64_t) numBytes > maximumDocumentBytes())
    {
        error = documentTooLargeToOpenMessage (numBytes);
        return false;
    }

    // Tells two failures of the parser apart: text that would need too much memory gets its own
    // message, and other refusals are reported as an incompatible document.
    bool overBudget = false;
    const auto tree = DocumentTree::parse (utf8, numBytes, (size_t) documentTreeMemoryBudget (numBytes), &overBudget);

    if (tree == nullptr)
    {
        error = overBudget ? documentTooDenseToOpenMessage (numBytes) : incompatibleDocumentMessage();
        return false;
    }

    return readProjectDocument (tree->root(), documentFolder, model, error);
}

bool ProjectModel::loadFromFile (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = fr (u8"Le fichier de projet n’existe pas.");
        return false;
    }

    // The size alone refuses a document too large to read, before anything of it is read.
    const auto size = (std::uint64_t) juce::jmax ((juce::int64) 0, file.getSize());

    if (size > maximumDocumentBytes())
    {
        error = documentTooLargeToOpenMessage (size);
        return false;
    }

    juce::FileInputStream in (file);
    // Asks for at least one byte, so an empty file still has a buffer. Its text then fails in the
    // parser like other text that is not JSON.
    std::unique_ptr<char[]> bytes (new char[(size_t) juce::jmax ((std::uint64_t) 1, size)]);
    std::uint64_t read = 0;

    // read may give less than was asked for, so the loop goes on until the measured size is
    // reached. Its count is an int, hence pieces of at most 1 GiB: a size of 2.5 GiB would take at
    // least three calls.
    while (in.openedOk() && read < size)
    {
        const auto chunk = (int) std::min<std::uint64_t> (size - read, 1 << 30);
        const auto got = in.read (bytes.get() + read, chunk);

        if (got <= 0)
            break;

        read += (std::uint64_t) got;
    }

    // A file that could not be opened, or that ended before its measured size, is refused here. A
    // partial document is not passed to the parser.
    if (read != size)
    {
        error = incompatibleDocumentMessage();
        return false;
    }

    // The folder of the file becomes the starting point for the relative media paths in it.
    return readProjectDocumentText (bytes.get(), (size_t) size, file.getParentDirectory(), *this, error);
}

namespace
{
// Atomic so that a thread loading or saving a document may read the limit while another changes
// it.
std::atomic<std::uint64_t> documentByteLimit { defaultMaximumDocumentBytes };

// The document's size and the limit in whole megabytes: a refused document never reads as no
// larger than the limit.
std::pair<juce::String, juce::String> megabytesOfSizeAndLimit (std::uint64_t documentBytes)
{
    const auto limit = maximumDocumentBytes() / 1'000'000;
    // Rounds to the nearest megabyte, then keeps the result at least one above the limit. With a
    // limit of 200,000,000, a document one byte longer rounds to 200 and is shown as 201.
    const auto size = std::max ((documentBytes + 500'000) / 1'000'000, limit + 1);
    return { juce::String ((juce::uint64) size), juce::String ((juce::uint64) limit) };
}
} // namespace

std::uint64_t maximumDocumentBytes()
{
    return documentByteLimit.load();
}

// Gives back the former limit, so that a caller can change it for a while and then restore it.
std::uint64_t setMaximumDocumentBytes (std::uint64_t bytes)
{
    return documentByteLimit.exchange (bytes);
}

// Allows twice the size of the document, with a floor so that small ones are not held to a tiny
// amount. With a limit of 200,000,000, a document of 50,000 bytes gets 2 * 2,000,000 = 4,000,000
// bytes, and one of 10,000,000 gets 20,000,000.
std::uint64_t documentTreeMemoryBudget (std::uint64_t documentBytes)
{
    return 2 * std::max (documentBytes, maximumDocumentBytes() / 100);
}

juce::String documentTooLargeToOpenMessage (std::uint64_t documentBytes)
{
    const auto [size, limit] = megabytesOfSizeAndLimit (documentBytes);
    return fr (u8"Ce document fait ") + size + fr (u8" Mo, au-delà des ") + limit
         + fr (u8" Mo qu’un projet peut atteindre : l’ouvrir risquerait d’épuiser la mémoire de l’ordinateur.");
}

juce::String documentTooDenseToOpenMessage (std::uint64_t documentBytes)
{
    // Shows at least 1: a document of 300,000 bytes would otherwise round down to 0 megabytes. The
    // limit is not mentioned, because the size is within it here.
    const auto size = juce::String ((juce::uint64) std::max<std::uint64_t> ((documentBytes + 500'000) / 1'000'000, 1));
    return fr (u8"Ce document de ") + size
         + fr (u8" Mo contient bien plus de valeurs qu’un projet de cette taille : l’ouvrir risquerait d’épuiser la mémoire de l’ordinateur.");
}

juce::String documentTooLargeToSaveMessage (std::uint64_t documentBytes)
{
    const auto [size, limit] = megabytesOfSizeAndLimit (documentBytes);
    return fr (u8"Ce projet ferait un document de ") + size + fr (u8" Mo, au-delà des ") + limit
         + fr (u8" Mo qu’un projet peut atteindre pour être rouvert. Rien n’a été écrit : retirez des notes ou des clips avant d’enregistrer.");
}
} // namespace pedagogical
