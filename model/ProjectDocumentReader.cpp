#include "model/ProjectDocumentReading.h"
#include "model/ProjectDocumentJson.h"

#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_set>

namespace pedagogical
{
namespace documentreading
{
bool isNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble();
}

bool isWholeNumber (const juce::var& value)
{
    if (! isNumber (value))
        return false;

    const auto d = (double) value;
    return std::isfinite (d) && d == std::floor (d);
}

bool isFiniteInRange (double value, double minimum, double maximum)
{
    return std::isfinite (value) && minimum <= value && value <= maximum;
}

bool isArrayOfObjects (const juce::var& value)
{
    const auto* array = value.getArray();

    if (array == nullptr)
        return false;

    for (const auto& element : *array)
        if (element.getDynamicObject() == nullptr)
            return false;

    return true;
}

namespace
{
template <typename Test>
bool allPresentWith (const juce::DynamicObject* object, Keys keys, Test&& test)
{
    if (object == nullptr)
        return false;

    for (auto* key : keys)
        if (! object->hasProperty (documentKey (key)) || ! test (object->getProperty (documentKey (key))))
            return false;

    return true;
}

template <typename Test>
bool presentOnesWith (const juce::DynamicObject& object, Keys keys, Test&& test)
{
    for (auto* key : keys)
        if (object.hasProperty (documentKey (key)) && ! test (object.getProperty (documentKey (key))))
            return false;

    return true;
}

bool isBool (const juce::var& v)    { return v.isBool(); }
bool isText (const juce::var& v)    { return v.isString(); }
} // namespace

bool hasNumberProperties (const juce::DynamicObject* o, Keys keys)        { return allPresentWith (o, keys, isNumber); }
bool hasWholeNumberProperties (const juce::DynamicObject* o, Keys keys)   { return allPresentWith (o, keys, isWholeNumber); }
bool hasStringProperties (const juce::DynamicObject* o, Keys keys)        { return allPresentWith (o, keys, isText); }
bool optionalNumberPropertiesValid (const juce::DynamicObject& o, Keys keys)       { return presentOnesWith (o, keys, isNumber); }
bool optionalWholeNumberPropertiesValid (const juce::DynamicObject& o, Keys keys)  { return presentOnesWith (o, keys, isWholeNumber); }
bool optionalBoolPropertiesValid (const juce::DynamicObject& o, Keys keys)         { return presentOnesWith (o, keys, isBool); }
bool optionalStringPropertiesValid (const juce::DynamicObject& o, Keys keys)       { return presentOnesWith (o, keys, isText); }

int wholeNumber (const juce::DynamicObject& o, const char* key)
{
    return wholeNumber (o.getProperty (documentKey (key)));
}

int wholeNumber (const juce::var& value)
{
    const auto d = (double) value;

    if (! (d > (double) std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();

    if (! (d < (double) std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();

    return (int) d;
}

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

const Keys& insertBoolKeys()
{
    static const Keys keys { "eqHighPassEnabled", "eqLowPassEnabled" };
    return keys;
}

void readInsertBlock (const juce::DynamicObject& o, StandardInsertParameters& p)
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

    if (valid && firstVersion)
    {
        p.compressorThresholdDb = juce::jlimit (-40.0, 0.0, p.compressorThresholdDb);
        p.compressorRatio = juce::jlimit (1.1, 20.0, p.compressorRatio);
        p.compressorAttackMs = juce::jlimit (0.3, 200.0, p.compressorAttackMs);
        p.compressorReleaseMs = juce::jmin (300.0, p.compressorReleaseMs);
    }

    return valid;
}

bool stripBlockTypesValid (const juce::DynamicObject& o)
{
    return hasNumberProperties (&o, { "volumeDb", "pan" })
        && optionalNumberPropertiesValid (o, insertNumberKeys())
        && optionalNumberPropertiesValid (o, { "delaySendDb", "reverbSendDb" })
        && optionalBoolPropertiesValid (o, { "muted", "solo", "recordArmed", "inputMonitoring", "eqEnabled",
                                             "compressorEnabled", "compressorBeforeEq", "delaySendMuted",
                                             "reverbSendMuted", "delaySendPreFader", "reverbSendPreFader" })
        && optionalBoolPropertiesValid (o, insertBoolKeys());
}

bool stripLevelsInRange (double volumeDb, double pan, double delaySendDb, double reverbSendDb)
{
    return isFiniteInRange (volumeDb, -60.0, 12.0)
        && isFiniteInRange (pan, -1.0, 1.0)
        && isFiniteInRange (delaySendDb, -60.0, 0.0)
        && isFiniteInRange (reverbSendDb, -60.0, 0.0);
}

namespace
{
bool readProjectSettings (const juce::DynamicObject& root, ReadContext& ctx, ProjectModel& m)
{
    if (! hasNumberProperties (&root, { "sampleRate", "tempo" })
        || ! hasWholeNumberProperties (&root, { "recordingBitDepth" })
        || ! optionalNumberPropertiesValid (root, { "timeGridIntervalSeconds" })
        || ! optionalWholeNumberPropertiesValid (root, { "snapDivision", "countInBars" })
        || ! optionalBoolPropertiesValid (root, { "metronomeEnabled", "snapEnabled", "timeGrid" }))
        return ctx.fail (fr (u8"La fréquence, la profondeur et le tempo doivent être des nombres."));

    m.sampleRate = number (root, "sampleRate");
    m.recordingBitDepth = wholeNumber (root, "recordingBitDepth");
    m.tempo = number (root, "tempo");
    m.metronomeEnabled = has (root, "metronomeEnabled") && flag (root, "metronomeEnabled");
    m.snapEnabled = ! has (root, "snapEnabled") || flag (root, "snapEnabled");

    if (has (root, "snapDivision"))
        m.snapDivision = wholeNumber (root, "snapDivision");

    m.timeGrid = has (root, "timeGrid") && flag (root, "timeGrid");

    if (has (root, "timeGridIntervalSeconds"))
        m.timeGridIntervalSeconds = number (root, "timeGridIntervalSeconds");

    if (has (root, "countInBars"))
        m.countInBars = wholeNumber (root, "countInBars");

    if (has (root, "timeSignature"))
    {
        const auto* signature = get (root, "timeSignature").getDynamicObject();

        if (signature == nullptr)
            return ctx.fail (fr (u8"La métrique doit être un objet JSON."));

        if (! hasWholeNumberProperties (signature, { "numerator", "denominator" }))
            return ctx.fail (fr (u8"La métrique doit utiliser un numérateur et un dénominateur numériques."));

        m.numerator = wholeNumber (*signature, "numerator");
        m.denominator = wholeNumber (*signature, "denominator");
    }

    const bool sessionValid = (m.sampleRate == 44100.0 || m.sampleRate == 48000.0 || m.sampleRate == 96000.0)
                           && (m.recordingBitDepth == 16 || m.recordingBitDepth == 24 || m.recordingBitDepth == 32)
                           && isFiniteInRange (m.tempo, 40.0, 240.0)
                           && m.numerator == 4 && m.denominator == 4;

    if (! sessionValid)
        return ctx.fail (fr (u8"Les réglages de session sont invalides. Attendus : 44,1/48/96 kHz, "
                             u8"16/24/32 bits, tempo de 40 à 240 BPM et métrique 4/4."));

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

bool readMaster (const juce::DynamicObject& root, ReadContext& ctx, ProjectModel& m)
{
    if (! has (root, "master"))
        return true;

    const auto* master = get (root, "master").getDynamicObject();

    if (master == nullptr)
        return ctx.fail (fr (u8"Le master doit être un objet JSON."));

    if (! hasNumberProperties (master, { "volumeDb" })
        || ! optionalNumberPropertiesValid (*master, insertNumberKeys())
        || ! optionalBoolPropertiesValid (*master, { "muted", "eqEnabled", "compressorEnabled" })
        || ! optionalBoolPropertiesValid (*master, insertBoolKeys()))
        return ctx.fail (fr (u8"Le niveau ou un paramètre d’insert du master doit être un nombre."));

    const auto volume = number (*master, "volumeDb");

    if (! isFiniteInRange (volume, -60.0, 12.0))
        return ctx.fail (fr (u8"Le niveau du master est hors limites (−60 à +12 dB)."));

    m.masterVolumeDb = volume;
    m.masterMuted = flag (*master, "muted");
    m.masterCompressorEnabled = flag (*master, "compressorEnabled");
    m.masterEqEnabled = flag (*master, "eqEnabled");
    readInsertBlock (*master, m.masterInserts);

    if (! validateInsertParameters (m.masterInserts, ctx.version))
        return ctx.fail (fr (u8"Le master possède un paramètre d’EQ ou de compresseur hors limites."));

    return true;
}
} // namespace

bool checkAcrossSections (ReadContext& ctx, ProjectModel& m)
{
    // The model's strings outlive the check, so their bytes serve as keys without copies.
    size_t idCount = m.tracks.size() + m.instrumentTracks.size() + m.auxTracks.size() + m.groupTracks.size()
                   + m.markers.size();

    for (const auto& track : m.tracks)
        idCount += track.clips.size();

    for (const auto& track : m.instrumentTracks)
        for (const auto& clip : track.clips)
            idCount += 1 + clip.notes.size();

    std::unordered_set<std::string_view> ids;
    ids.reserve (idCount);
    const auto addUniqueId = [&ids] (const juce::String& id)
    {
        return id.isNotEmpty() && ids.insert (std::string_view (id.toRawUTF8())).second;
    };

    const auto duplicate = [&ctx] { return ctx.fail (fr (u8"Le manifeste contient des identifiants dupliqués.")); };

    for (const auto& track : m.tracks)
    {
        if (! addUniqueId (track.id))
            return duplicate();

        for (const auto& clip : track.clips)
            if (! addUniqueId (clip.id))
                return duplicate();
    }

    for (const auto& track : m.instrumentTracks)
    {
        if (! addUniqueId (track.id))
            return duplicate();

        for (const auto& clip : track.clips)
        {
            if (! addUniqueId (clip.id))
                return duplicate();

            for (const auto& note : clip.notes)
                if (! addUniqueId (note.id))
                    return duplicate();
        }
    }

    for (const auto& aux : m.auxTracks)
        if (! addUniqueId (aux.id))
            return duplicate();

    for (const auto& group : m.groupTracks)
        if (! addUniqueId (group.id))
            return duplicate();

    for (const auto& marker : m.markers)
        if (! addUniqueId (marker.id))
            return duplicate();

    const auto audioClipIdExists = [&m] (const juce::String& id)
    {
        for (const auto& track : m.tracks)
            for (const auto& clip : track.clips)
                if (clip.id == id)
                    return true;

        return false;
    };

    for (const auto& track : m.tracks)
        for (const auto& clip : track.clips)
            if (clip.repeatSourceId.isNotEmpty()
                && (clip.repeatSourceId == clip.id || ! audioClipIdExists (clip.repeatSourceId)))
                return ctx.fail (quoted (u8"La répétition « ", clip.name,
                                         u8" » référence un clip source introuvable ou elle-même."));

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
        if (track.output.isEmpty())
            track.output = masterOutputId;

        if (! isKnownOutput (track.output))
            return ctx.fail (quoted (u8"La piste « ", track.name, u8" » pointe vers une sortie ou un groupe introuvable."));
    }

    for (const auto& track : m.instrumentTracks)
        if (track.instrument != externalInstrumentType && ! isKnownOutput (track.output))
            return ctx.fail (quoted (u8"La piste instrument « ", track.name,
                                     u8" » pointe vers une sortie ou un groupe introuvable."));

    return true;
}
} // namespace documentreading

using namespace documentreading;

void readExtendedInsertParameters (const juce::DynamicObject& o, StandardInsertParameters& p)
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
    rest += (*rest == '/') ? 1 : 0;
    bool plain = true;

    for (const auto* name = rest; plain && *rest != 0;)
    {
        const auto* end = name;

        while (*end != 0 && *end != '/')
            ++end;

        const auto length = end - name;
        plain = length > 0 && *name != '~' && ! (name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.')));

        if (*end == 0)
            break;

        name = end + 1;
    }

    if (plain)
    {
        if (*rest == 0)
            return base;

        const auto& prefix = base.getFullPathName();
        return juce::File::createFileWithoutCheckingPath ((prefix.endsWithChar ('/') ? prefix : prefix + "/")
                                                          + juce::String (juce::CharPointer_UTF8 (rest)));
    }

    for (const auto& component : juce::StringArray::fromTokens (path, "/", ""))
    {
        if (component.isEmpty() || component == ".")
            continue;

        base = (component == "..") ? base.getParentDirectory() : base.getChildFile (component);
    }

    return base;
}
} // namespace

juce::File resolveDocumentMediaPath (const juce::String& pathText, const juce::File& documentFolder)
{
    // A Windows drive path cannot name a file here; it is kept as written so that it survives a
    // save and the rebuild reports the medium missing.
    if (pathText.length() >= 2 && pathText[1] == ':')
        return juce::File::createFileWithoutCheckingPath (pathText);

    const auto path = pathText.replaceCharacter ('\\', '/');

    if (path.startsWithChar ('/'))
        return applyPathComponents (juce::File ("/"), path);

    return applyPathComponents (documentFolder, path);
}

juce::String documentMediaPathForSave (const juce::String& absolutePath, const juce::File& projectFolder)
{
    if (! absolutePath.startsWithChar ('/'))
        return absolutePath;

    const auto file = applyPathComponents (juce::File ("/"), absolutePath);

    if (! file.isAChildOf (projectFolder))
        return absolutePath;

    return file.getRelativePathFrom (projectFolder);
}

bool readProjectDocument (const juce::var& rootVar, const juce::File& documentFolder,
                          ProjectModel& model, juce::String& error)
{
    const auto incompatible = [&error]
    {
        error = fr (u8"Ce fichier n’est pas un projet compatible (version 1, 2, 3, 4, 5, 6, 7 ou 8).");
        return false;
    };

    const auto* root = rootVar.getDynamicObject();

    if (root != nullptr && root->hasProperty ("documentType"))
    {
        const auto type = root->getProperty ("documentType");

        if (! type.isString() || type.toString() != "ZendrelProject")
        {
            error = fr (u8"Ce document JSON n’est pas identifié comme un projet Zendrel.");
            return false;
        }
    }

    if (root == nullptr || ! root->hasProperty ("formatVersion") || ! isNumber (root->getProperty ("formatVersion")))
        return incompatible();

    const auto version = (double) root->getProperty ("formatVersion");

    if (! std::isfinite (version) || version != std::floor (version) || version < 1.0 || version > 8.0)
        return incompatible();

    if (! root->getProperty ("tracks").isArray())
    {
        error = fr (u8"Le projet ne contient pas une liste de pistes valide.");
        return false;
    }

    ReadContext ctx;
    ctx.version = (int) version;
    ctx.documentFolder = documentFolder;

    ProjectModel read;

    const bool ok = readProjectSettings (*root, ctx, read)
                 && readMaster (*root, ctx, read)
                 && readAudioTracks (*root, ctx, read)
                 && readAuxTracks (*root, ctx, read)
                 && readGroupTracks (*root, ctx, read)
                 && readMarkers (*root, ctx, read)
                 && readInstrumentTracks (*root, ctx, read)
                 && checkAcrossSections (ctx, read);

    if (! ok)
    {
        error = ctx.error;
        return false;
    }

    model = std::move (read);
    return true;
}

bool readProjectDocumentText (const char* utf8, size_t numBytes, const juce::File& documentFolder,
                              ProjectModel& model, juce::String& error)
{
    const auto parsed = numBytes <= maximumDocumentBytes ? parseDocumentJson (utf8, numBytes)
                                                         : std::optional<juce::var>();

    if (! parsed.has_value())
    {
        error = fr (u8"Ce fichier n’est pas un projet compatible (version 1, 2, 3, 4, 5, 6, 7 ou 8).");
        return false;
    }

    return readProjectDocument (*parsed, documentFolder, model, error);
}

bool ProjectModel::loadFromFile (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = fr (u8"Le fichier de projet n’existe pas.");
        return false;
    }

    juce::MemoryBlock bytes;

    if (file.getSize() > (juce::int64) maximumDocumentBytes || ! file.loadFileAsData (bytes))
    {
        error = fr (u8"Ce fichier n’est pas un projet compatible (version 1, 2, 3, 4, 5, 6, 7 ou 8).");
        return false;
    }

    return readProjectDocumentText (static_cast<const char*> (bytes.getData()), bytes.getSize(),
                                    file.getParentDirectory(), *this, error);
}
} // namespace pedagogical
