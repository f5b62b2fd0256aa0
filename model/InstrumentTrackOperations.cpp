/*
 * Creates and finds instrument tracks and changes their instrument, its settings and their MIDI
 * input. The instrument setters share one path: find a built-in track by id, check the value's
 * range, then store it if it differs. They refuse a bad value instead of clamping it, and true
 * means that the model really changed. setMidiInput stands apart: it accepts external tracks too
 * and gives true whenever the track exists.
 */
#include "model/ProjectModel.h"
#include "model/EditRules.h"

namespace pedagogical
{
namespace
{

    // Must pass before a voice is cast to size_t, since a negative index would turn into a huge
    // one.
    bool isVoiceIndex (int voice) noexcept   { return voice >= 0 && voice < grooveboxVoiceCount; }
    bool isFiniteIn (double value, double low, double high) noexcept
    {
        return std::isfinite (value) && value >= low && value <= high;
    }

    // Stores an integer setting; false when it already holds the value.
    bool storeIfDifferent (int& stored, int value) noexcept
    {
        if (stored == value)
            return false;
        stored = value;
        return true;
    }

    // The instrument setters leave externalInstrumentType tracks alone: they have no instrument of their own.
    InstrumentTrack* findBuiltInInstrumentTrack (ProjectModel& model, const juce::String& trackId)
    {
        // An unknown id and an external track both end as null, so the setters cannot tell them
        // apart and give false for either.
        auto* track = model.findInstrumentTrack (trackId);
        return track != nullptr && isBuiltInInstrumentType (track->instrument) ? track : nullptr;
    }

    bool storeIfDifferent (double& stored, double value) noexcept
    {
        // Within the tolerance the old value stays as it is, so small differences do not creep
        // into the model.
        if (editrules::nearlyEqual (stored, value, editrules::settingTolerance))
            return false;
        stored = value;
        return true;
    }
}

// The reference points into instrumentTracks and holds only until a track is added or removed.
InstrumentTrack& ProjectModel::addInstrumentTrack (const juce::String& name)
{
    InstrumentTrack track;
    track.id = createRecordId();
    track.name = name.trim();
    // A blank name is numbered from the count before the insertion: with two tracks present the
    // new one is "Instrument 3". The id, not the name, identifies a track.
    if (track.name.isEmpty())
        track.name = "Instrument " + juce::String ((int) instrumentTracks.size() + 1);

    instrumentTracks.push_back (std::move (track));
    return instrumentTracks.back();
}

InstrumentTrack* ProjectModel::findInstrumentTrack (const juce::String& trackId)
{
    for (auto& track : instrumentTracks)
        if (track.id == trackId)
            return &track;
    return nullptr;
}

const InstrumentTrack* ProjectModel::findInstrumentTrack (const juce::String& trackId) const
{
    // Casting const away is sound here because the other overload only reads the tracks, and the
    // result is const again.
    return const_cast<ProjectModel*> (this)->findInstrumentTrack (trackId);
}

bool ProjectModel::setInstrumentType (const juce::String& trackId, const juce::String& type,
                                      const juce::File& samplerSource)
{
    // The new type must be built in as well, so this method can neither make a track external nor
    // turn an external one back.
    if (! isBuiltInInstrumentType (type))
        return false;

    auto* track = findBuiltInInstrumentTrack (*this, trackId);
    if (track == nullptr)
        return false;

    if (type != samplerInstrumentType)
    {
        // Leaving the sampler keeps samplerSource, which lets a later switch back work without
        // naming a file.
        if (track->instrument == type)
            return false;
        track->instrument = type;
        return true;
    }

    // An empty argument means the sample the track already has. A sampler without any file is
    // refused, and the track keeps its present instrument.
    const auto source = samplerSource.getFullPathName().isNotEmpty() ? samplerSource : track->samplerSource;
    if (source.getFullPathName().isEmpty())
        return false;

    // Paths that differ only in case count as the same file, so choosing the sample again is no
    // change.
    if (track->instrument == samplerInstrumentType
        && track->samplerSource.getFullPathName().equalsIgnoreCase (source.getFullPathName()))
        return false;

    track->instrument = samplerInstrumentType;
    track->samplerSource = source;
    return true;
}

bool ProjectModel::setSynthState (const juce::String& trackId, const SynthState& state)
{
    // The synth need not be the track's current instrument; its settings are stored for any
    // built-in type. The state is replaced as a whole or not at all.
    auto* track = findBuiltInInstrumentTrack (*this, trackId);
    if (track == nullptr || ! state.isValid() || track->synth == state)
        return false;
    track->synth = state;
    return true;
}

bool ProjectModel::setSamplerState (const juce::String& trackId, const SamplerState& state)
{
    auto* track = findBuiltInInstrumentTrack (*this, trackId);
    if (track == nullptr || ! state.isValid() || track->sampler == state)
        return false;
    track->sampler = state;
    return true;
}

bool ProjectModel::setSamplerRootNote (const juce::String& trackId, int noteNumber)
{
    auto* track = findBuiltInInstrumentTrack (*this, trackId);
    // MIDI note numbers run from 0 to 127.
    if (track == nullptr || noteNumber < 0 || noteNumber > 127)
        return false;
    return storeIfDifferent (track->samplerRootNote, noteNumber);
}

bool ProjectModel::setGrooveboxStep (const juce::String& trackId, int voice, int step, int level)
{
    auto* track = findBuiltInInstrumentTrack (*this, trackId);
    // Both indexes are checked before they reach the arrays. A step holds a level from 0 to 3, not
    // just on or off.
    if (track == nullptr || ! isVoiceIndex (voice) || step < 0 || step >= GrooveboxState::stepCount || level < 0 || level > 3)
        return false;
    return storeIfDifferent (track->groovebox.voices[(size_t) voice].steps[(size_t) step], level);
}

bool ProjectModel::setGrooveboxVoiceVolume (const juce::String& trackId, int voice, double volumeDb)
{
    auto* track = findBuiltInInstrumentTrack (*this, trackId);
    if (track == nullptr || ! isVoiceIndex (voice) || ! isFiniteIn (volumeDb, -60.0, 6.0))
        return false;
    return storeIfDifferent (track->groovebox.voices[(size_t) voice].volumeDb, volumeDb);
}

bool ProjectModel::setGrooveboxVoiceVariant (const juce::String& trackId, int voice, int variant)
{
    auto* track = findBuiltInInstrumentTrack (*this, trackId);
    // The number of variants depends on the voice, so the voice is checked first and the short
    // circuit keeps a bad one out of grooveboxVariantCount.
    if (track == nullptr || ! isVoiceIndex (voice) || variant < 0 || variant >= grooveboxVariantCount (voice))
        return false;
    return storeIfDifferent (track->groovebox.voices[(size_t) voice].variant, variant);
}

bool ProjectModel::setGrooveboxSyncMode (const juce::String& trackId, int mode)
{
    auto* track = findBuiltInInstrumentTrack (*this, trackId);
    if (track == nullptr || (mode != 0 && mode != 1))
        return false;
    return storeIfDifferent (track->groovebox.syncMode, mode);
}

bool ProjectModel::setGrooveboxStandaloneTempo (const juce::String& trackId, double beatsPerMinute)
{
    auto* track = findBuiltInInstrumentTrack (*this, trackId);
    if (track == nullptr || ! isFiniteIn (beatsPerMinute, 40.0, 240.0))
        return false;
    return storeIfDifferent (track->groovebox.standaloneTempo, beatsPerMinute);
}

bool ProjectModel::setMidiInput (const juce::String& trackId, const juce::String& inputId,
                                 const juce::String& inputName)
{
    // The plain lookup is used on purpose of scope: a track with an external instrument can have a
    // MIDI input too.
    auto* track = findInstrumentTrack (trackId);
    if (track == nullptr)
        return false;

    // No id and no name together mean all inputs, and the name is then cleared. An empty id with a
    // name is stored as given.
    if (inputId == allMidiInputsId || (inputId.isEmpty() && inputName.isEmpty()))
    {
        track->midiInputId = allMidiInputsId;
        track->midiInputName = {};
    }
    else
    {
        track->midiInputId = inputId;
        track->midiInputName = inputName;
    }
    return true;
}
}
