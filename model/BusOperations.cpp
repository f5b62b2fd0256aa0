/*
 * Edits the mixing side of the project: auxiliary returns, groups, the master, and the outputs,
 * sends and inserts of tracks. The ProjectModel setters look up a record by id and return false,
 * with the model untouched, when the id or a value is refused. Tracks address returns by position,
 * through two send slots, but groups by id; removing a return therefore shifts sends, while
 * removing a group routes its tracks back to the master. Some setters also return false when the
 * value is already stored, whereas others return true for every accepted call.
 */
#include "model/ProjectModel.h"
#include "model/EditRules.h"

#include <cstring>

namespace pedagogical
{
namespace
{
    // Tracks hold exactly two sets of send fields, so a third return would have no slot to address
    // it.
    constexpr size_t maxAuxTracks = 2;
    constexpr size_t maxGroupTracks = 2;

    double clampedBusLevel (double requested, double current) noexcept
    {
        return editrules::clampedLevel (requested, current, -60.0, 12.0);
    }

    bool isSendSlot (int slot) noexcept   { return slot == 0 || slot == 1; }

    // The two send slots are stored as separate fields; these reach them by index.
    struct SendSlot
    {
        double& levelDb;
        bool& muted;
        bool& preFader;
    };

    // Serves audio and instrument tracks alike, since both use the same field names. The
    // references point into the track, so a write through the result changes the track itself, and
    // the result must not outlive it.
    template <typename Track>
    SendSlot sendSlot (Track& track, int slot)
    {
        if (slot == 0)
            return { track.delaySendDb, track.delaySendMuted, track.delaySendPreFader };
        // Every slot other than 0 ends up here, so callers must check isSendSlot first.
        return { track.reverbSendDb, track.reverbSendMuted, track.reverbSendPreFader };
    }

    template <typename Track>
    void resetSecondSlot (Track& track)
    {
        // These match the defaults of a new audio track, so a return added later does not inherit
        // old send settings.
        track.reverbSendDb = -60.0;
        track.reverbSendMuted = false;
        track.reverbSendPreFader = false;
    }

    // Keeps every track's sends addressing the same returns after the return at
    // removedIndex is gone.
    template <typename Track>
    void shiftSendsAfterAuxRemoval (Track& track, size_t removedIndex, size_t remainingReturns)
    {
        // Removing the second return leaves slot one alone; removing the first of two moves slot
        // two down. With sends at -6 and -12 dB, losing the first return leaves -12 and -60.
        if (removedIndex == 0)
        {
            if (remainingReturns > 0)
            {
                track.delaySendDb = track.reverbSendDb;
                track.delaySendMuted = track.reverbSendMuted;
                track.delaySendPreFader = track.reverbSendPreFader;
            }
            else
            {
                track.delaySendDb = -60.0;
                track.delaySendMuted = false;
                track.delaySendPreFader = false;
            }
        }
        // Has to follow the copy above, which would otherwise read the reset values. With a limit
        // of two returns at most one is left, so slot two addresses nothing.
        resetSecondSlot (track);
    }

    template <typename Track>
    bool storeSendLevel (Track& track, int slot, double levelDb)
    {
        const auto clamped = clampSendLevelDb (levelDb);
        auto target = sendSlot (track, slot);
        // The comparison uses the clamped value, so a request beyond the limit counts as no change
        // when that limit is already stored.
        if (editrules::nearlyEqual (target.levelDb, clamped, editrules::settingTolerance))
            return false;
        target.levelDb = clamped;
        return true;
    }

    template <typename Track>
    void storeSendOptions (Track& track, int slot, bool muted, bool preFader)
    {
        auto target = sendSlot (track, slot);
        target.muted = muted;
        target.preFader = preFader;
    }

    // "1" or "2" written with decimal digits only (leading zeros allowed).
    bool isDefaultGroupNumber (const juce::String& text)
    {
        if (text.isEmpty() || ! text.containsOnly ("0123456789"))
            return false;
        // "002" becomes "2" and counts as a default number; "0" becomes empty and does not count,
        // nor does "12".
        const auto significant = text.trimCharactersAtStart ("0");
        return significant == "1" || significant == "2";
    }

    juce::String renumberedGroupName (const juce::String& name, size_t position)
    {
        // The matched prefix is kept: at position 0, "GROUPE 2" becomes "GROUPE 1" and "GROUP 02"
        // becomes "GROUP 1", while "GROUP 3" or "Drums" stays as it is.
        for (const auto* prefix : { "GROUPE ", "GROUP " })
            if (name.startsWith (prefix) && isDefaultGroupNumber (name.substring ((int) std::strlen (prefix))))
                return prefix + juce::String ((int) position + 1);
        return name;
    }

    // Expects settings that passed isStorableEffectSettings: std::clamp does not remove a NaN, and
    // the mode, division and family are copied through without a limit.
    AuxEffectSettings clampedEffectSettings (AuxEffectSettings s)
    {
        s.delayLengthMs = juce::jlimit (10, 2000, s.delayLengthMs);
        s.delayFeedbackPercent = std::clamp (s.delayFeedbackPercent, 0.0, 92.0);
        s.reverbPreDelayMs = std::clamp (s.reverbPreDelayMs, 0.0, 150.0);
        s.reverbDecaySeconds = std::clamp (s.reverbDecaySeconds, 0.2, 6.0);
        s.reverbRoomSize = std::clamp (s.reverbRoomSize, 0.0, 1.0);
        s.reverbDamping = std::clamp (s.reverbDamping, 0.0, 1.0);
        s.chorusDepthMs = std::clamp (s.chorusDepthMs, 0.1, 20.0);
        s.chorusSpeedHz = std::clamp (s.chorusSpeedHz, 0.05, 10.0);
        s.chorusWidth = std::clamp (s.chorusWidth, 0.0, 1.0);
        return s;
    }

    // Refuses what cannot be repaired sensibly: an infinity would otherwise be clamped to a limit
    // and stored as if it had been requested. Finite values outside their range, such as 200 %
    // feedback, pass here and are limited by clampedEffectSettings.
    bool isStorableEffectSettings (const AuxEffectSettings& s) noexcept
    {
        for (auto value : { s.delayFeedbackPercent, s.reverbPreDelayMs, s.reverbDecaySeconds, s.reverbRoomSize,
                            s.reverbDamping, s.chorusDepthMs, s.chorusSpeedHz, s.chorusWidth })
            if (! std::isfinite (value))
                return false;

        return (s.delayTimingMode == 0 || s.delayTimingMode == 1)
            && s.delayNoteDivision >= 0 && s.delayNoteDivision <= 4
            && s.reverbFamily >= 0 && s.reverbFamily <= 3;
    }

    // A field added to AuxEffectSettings has to be added here as well as in storeEffectSettings
    // and makeAuxEffectSettings. If it were left out here, a change to that field alone would be
    // reported as no change and not stored.
    bool effectSettingsEqual (const AuxTrack& aux, const AuxEffectSettings& s, double feedbackDb) noexcept
    {
        const auto same = [] (double a, double b) { return editrules::nearlyEqual (a, b, editrules::settingTolerance); };
        return aux.effectEnabled == s.effectEnabled
            && aux.delayTimingMode == s.delayTimingMode
            && aux.delayNoteDivision == s.delayNoteDivision
            && aux.delayLengthMs == s.delayLengthMs
            && same (aux.delayFeedbackPercent, s.delayFeedbackPercent)
            && same (aux.delayFeedbackDb, feedbackDb)
            && aux.delayPingPong == s.delayPingPong
            && aux.reverbFamily == s.reverbFamily
            && same (aux.reverbPreDelayMs, s.reverbPreDelayMs)
            && same (aux.reverbDecaySeconds, s.reverbDecaySeconds)
            && same (aux.reverbRoomSize, s.reverbRoomSize)
            && same (aux.reverbDamping, s.reverbDamping)
            && same (aux.chorusDepthMs, s.chorusDepthMs)
            && same (aux.chorusSpeedHz, s.chorusSpeedHz)
            && same (aux.chorusWidth, s.chorusWidth);
    }

    void storeEffectSettings (AuxTrack& aux, const AuxEffectSettings& s, double feedbackDb)
    {
        aux.effectEnabled = s.effectEnabled;
        aux.delayTimingMode = s.delayTimingMode;
        aux.delayNoteDivision = s.delayNoteDivision;
        aux.delayLengthMs = s.delayLengthMs;
        aux.delayFeedbackPercent = s.delayFeedbackPercent;
        // Feedback is kept both as a percentage and in dB; the caller derives the second from the
        // first so that the two agree.
        aux.delayFeedbackDb = feedbackDb;
        aux.delayPingPong = s.delayPingPong;
        aux.reverbFamily = s.reverbFamily;
        aux.reverbPreDelayMs = s.reverbPreDelayMs;
        aux.reverbDecaySeconds = s.reverbDecaySeconds;
        aux.reverbRoomSize = s.reverbRoomSize;
        aux.reverbDamping = s.reverbDamping;
        aux.chorusDepthMs = s.chorusDepthMs;
        aux.chorusSpeedHz = s.chorusSpeedHz;
        aux.chorusWidth = s.chorusWidth;
    }

    // An externalInstrumentType track has no strip of its own: its output, sends and inserts stay as they are.
    InstrumentTrack* findMixableInstrumentTrack (ProjectModel& model, const juce::String& trackId)
    {
        auto* track = model.findInstrumentTrack (trackId);
        // An unknown id and an external instrument both give null, so callers refuse both in the
        // same way.
        return track != nullptr && track->instrument != externalInstrumentType ? track : nullptr;
    }

    bool isValidOutput (const ProjectModel& model, const juce::String& output)
    {
        // Only the master or a group now in the model qualifies, not a return or another track, so
        // a route accepted here points at something that exists.
        return output == masterOutputId
            || std::any_of (model.groupTracks.begin(), model.groupTracks.end(),
                            [&] (const GroupTrack& group) { return group.id == output; });
    }

    // Renaming keeps the trimmed name cut to 48 characters; blank or unchanged names change nothing.
    template <typename Record>
    bool renameRecord (Record* record, const juce::String& name)
    {
        const auto newName = trimmedLimitedName (name);
        // The null test comes before record->name is read, so callers can pass on a failed lookup
        // directly.
        if (record == nullptr || newName.isEmpty() || record->name == newName)
            return false;
        record->name = newName;
        return true;
    }
}

AuxTrack* ProjectModel::addAuxTrack()
{
    if (auxTracks.size() >= maxAuxTracks)
        return nullptr;

    AuxTrack aux;
    aux.id = createRecordId();
    // The size is read before the new return is added, so the first one becomes "AUX 1".
    aux.name = "AUX " + juce::String ((int) auxTracks.size() + 1);
    auxTracks.push_back (std::move (aux));
    // Points into auxTracks, so do not hold on to it across a later add or removal.
    return &auxTracks.back();
}

bool ProjectModel::renameAuxTrack (const juce::String& auxId, const juce::String& name)
{
    return renameRecord (editrules::findById (auxTracks, auxId), name);
}

bool ProjectModel::removeAuxTrack (juce::String auxId)
{
    const auto found = std::find_if (auxTracks.begin(), auxTracks.end(),
                                     [&] (const AuxTrack& aux) { return aux.id == auxId; });
    if (found == auxTracks.end())
        return false;

    // Taken before the erase, which invalidates the iterator.
    const auto removedIndex = (size_t) std::distance (auxTracks.begin(), found);
    auxTracks.erase (found);

    for (size_t i = 0; i < auxTracks.size(); ++i)
    {
        // Returns behind the gap stood one position higher before the erase. Only a name that
        // matches the old position is renumbered: with the first of two removed, "AUX 2" becomes
        // "AUX 1", while "Echo" stays.
        const auto oldPosition = i < removedIndex ? i : i + 1;
        if (auxTracks[i].name == "AUX " + juce::String ((int) oldPosition + 1))
            auxTracks[i].name = "AUX " + juce::String ((int) i + 1);
    }

    // The size is the count after the erase, which tells the shift whether a return is left for
    // slot two's settings to follow. Instrument tracks are shifted whatever their instrument,
    // including those the send setters refuse.
    for (auto& track : tracks)
        shiftSendsAfterAuxRemoval (track, removedIndex, auxTracks.size());
    for (auto& track : instrumentTracks)
        shiftSendsAfterAuxRemoval (track, removedIndex, auxTracks.size());
    return true;
}

bool ProjectModel::setAuxEffect (const juce::String& auxId, int effect)
{
    // An effect outside the enumeration has no name in the document and would make the project unreadable.
    auto* aux = editrules::findById (auxTracks, auxId);
    if (aux == nullptr || ! isValidAuxEffect (effect))
        return false;

    // Choosing a different effect switches it on. Choosing the current one again keeps a bypass,
    // and choosing 0 leaves the flag as it was.
    if (aux->effect != effect && effect != 0)
        aux->effectEnabled = true;
    aux->effect = effect;
    return true;
}

bool ProjectModel::setAuxEffectSettings (const juce::String& auxId, const AuxEffectSettings& settings)
{
    if (! isStorableEffectSettings (settings))
        return false;

    const auto clamped = clampedEffectSettings (settings);
    const auto feedbackDb = delayFeedbackPercentToDb (clamped.delayFeedbackPercent);

    auto* aux = editrules::findById (auxTracks, auxId);
    // Compared after clamping, so asking for 100 % feedback while 92 % is stored reports no
    // change. A stored dB value out of step with the percentage does count as a change and is
    // rewritten.
    if (aux == nullptr || effectSettingsEqual (*aux, clamped, feedbackDb))
        return false;

    storeEffectSettings (*aux, clamped, feedbackDb);
    return true;
}

// True means that the return was found, not that a value changed. The level goes through the same
// -60 to 12 dB range as groups and the master.
bool ProjectModel::setAuxTrackLevel (const juce::String& auxId, double levelDb, bool muted)
{
    auto* aux = editrules::findById (auxTracks, auxId);
    if (aux == nullptr)
        return false;
    aux->volumeDb = clampedBusLevel (levelDb, aux->volumeDb);
    aux->muted = muted;
    return true;
}

GroupTrack* ProjectModel::addGroupTrack (const juce::String& name)
{
    if (groupTracks.size() >= maxGroupTracks)
        return nullptr;

    GroupTrack group;
    group.id = createRecordId();
    group.name = name.trim();
    // A blank name falls back to a numbered one, which removeGroupTrack can renumber later.
    if (group.name.isEmpty())
        group.name = "GROUPE " + juce::String ((int) groupTracks.size() + 1);
    groupTracks.push_back (std::move (group));
    return &groupTracks.back();
}

bool ProjectModel::renameGroupTrack (const juce::String& groupId, const juce::String& name)
{
    return renameRecord (editrules::findById (groupTracks, groupId), name);
}

// The id is taken by value because it is still needed after the erase: a reference to the removed
// group's own id, or to a track output rewritten below, would no longer hold it.
bool ProjectModel::removeGroupTrack (juce::String groupId)
{
    const auto found = std::find_if (groupTracks.begin(), groupTracks.end(),
                                     [&] (const GroupTrack& group) { return group.id == groupId; });
    if (found == groupTracks.end())
        return false;

    groupTracks.erase (found);

    // Unlike returns, groups are renumbered on either default number, whether or not it matched
    // their old position.
    for (size_t i = 0; i < groupTracks.size(); ++i)
        groupTracks[i].name = renumberedGroupName (groupTracks[i].name, i);

    // Without this step tracks would keep the id of a group that is gone, an output that
    // isValidOutput refuses.
    for (auto& track : tracks)
        if (track.output == groupId)
            track.output = masterOutputId;
    for (auto& track : instrumentTracks)
        if (track.output == groupId)
            track.output = masterOutputId;
    return true;
}

bool ProjectModel::setGroupTrackLevel (const juce::String& groupId, double levelDb, bool muted)
{
    auto* group = editrules::findById (groupTracks, groupId);
    if (group == nullptr)
        return false;
    group->volumeDb = clampedBusLevel (levelDb, group->volumeDb);
    group->muted = muted;
    return true;
}

bool ProjectModel::setGroupInsertsEnabled (const juce::String& groupId, bool eqEnabled, bool compressorEnabled)
{
    auto* group = editrules::findById (groupTracks, groupId);
    if (group == nullptr)
        return false;
    group->eqEnabled = eqEnabled;
    group->compressorEnabled = compressorEnabled;
    return true;
}

bool ProjectModel::setAudioTrackOutput (const juce::String& trackId, const juce::String& output)
{
    auto* track = editrules::findById (tracks, trackId);
    if (track == nullptr || ! isValidOutput (*this, output))
        return false;
    track->output = output;
    return true;
}

bool ProjectModel::setInstrumentTrackOutput (const juce::String& trackId, const juce::String& output)
{
    auto* track = findMixableInstrumentTrack (*this, trackId);
    if (track == nullptr || ! isValidOutput (*this, output))
        return false;
    track->output = output;
    return true;
}

bool ProjectModel::setAudioTrackSendLevel (const juce::String& trackId, int slot, double levelDb)
{
    // The slot test matters because sendSlot would treat a slot such as 5 as slot two.
    if (! std::isfinite (levelDb) || ! isSendSlot (slot))
        return false;
    auto* track = editrules::findById (tracks, trackId);
    return track != nullptr && storeSendLevel (*track, slot, levelDb);
}

bool ProjectModel::setInstrumentTrackSendLevel (const juce::String& trackId, int slot, double levelDb)
{
    if (! std::isfinite (levelDb) || ! isSendSlot (slot))
        return false;
    auto* track = findMixableInstrumentTrack (*this, trackId);
    return track != nullptr && storeSendLevel (*track, slot, levelDb);
}

// Both flags are written together, so a caller changing one must pass the current value of the
// other. The result is true even when neither differs.
bool ProjectModel::setAudioTrackSendOptions (const juce::String& trackId, int slot, bool muted, bool preFader)
{
    auto* track = editrules::findById (tracks, trackId);
    if (track == nullptr || ! isSendSlot (slot))
        return false;
    storeSendOptions (*track, slot, muted, preFader);
    return true;
}

bool ProjectModel::setInstrumentTrackSendOptions (const juce::String& trackId, int slot, bool muted, bool preFader)
{
    auto* track = findMixableInstrumentTrack (*this, trackId);
    if (track == nullptr || ! isSendSlot (slot))
        return false;
    storeSendOptions (*track, slot, muted, preFader);
    return true;
}

// Switches the inserts on or off without touching their parameters, which setTrackInsertParameters
// stores separately.
bool ProjectModel::setAudioTrackInsertsEnabled (const juce::String& trackId, bool eqEnabled, bool compressorEnabled)
{
    auto* track = editrules::findById (tracks, trackId);
    if (track == nullptr)
        return false;
    track->eqEnabled = eqEnabled;
    track->compressorEnabled = compressorEnabled;
    return true;
}

bool ProjectModel::setInstrumentTrackInsertsEnabled (const juce::String& trackId, bool eqEnabled,
                                                     bool compressorEnabled)
{
    auto* track = findMixableInstrumentTrack (*this, trackId);
    if (track == nullptr)
        return false;
    track->eqEnabled = eqEnabled;
    track->compressorEnabled = compressorEnabled;
    return true;
}

// Audio tracks are tried first, then instrument tracks. Groups are not searched, so a group's id
// gives false.
bool ProjectModel::setCompressorBeforeEq (const juce::String& trackId, bool compressorFirst)
{
    if (auto* track = editrules::findById (tracks, trackId))
    {
        track->compressorBeforeEq = compressorFirst;
        return true;
    }
    if (auto* track = findMixableInstrumentTrack (*this, trackId))
    {
        track->compressorBeforeEq = compressorFirst;
        return true;
    }
    return false;
}

bool ProjectModel::setTrackInsertParameters (const juce::String& stripId, const StandardInsertParameters& parameters)
{
    if (! parameters.isValid())
        return false;

    // Sanitised before the comparison below, so input that sanitises to the stored values returns
    // false.
    const auto sanitised = StandardInsertParameters::sanitised (parameters);

    // The id is looked up among audio tracks, then instrument tracks, then groups, and the first
    // match wins. An external instrument is passed over, so its id normally ends as null and is
    // refused.
    StandardInsertParameters* target = nullptr;
    if (auto* track = editrules::findById (tracks, stripId))
        target = &track->inserts;
    else if (auto* instrument = findMixableInstrumentTrack (*this, stripId))
        target = &instrument->inserts;
    else if (auto* group = editrules::findById (groupTracks, stripId))
        target = &group->inserts;

    if (target == nullptr || *target == sanitised)
        return false;
    *target = sanitised;
    return true;
}

// Returns the level as stored, which can differ from the request, so a caller should display this
// value rather than its own.
double ProjectModel::setMasterLevel (double levelDb, bool muted)
{
    masterVolumeDb = clampedBusLevel (levelDb, masterVolumeDb);
    masterMuted = muted;
    return masterVolumeDb;
}

void ProjectModel::setMasterInsertsEnabled (bool eqEnabled, bool compressorEnabled)
{
    masterEqEnabled = eqEnabled;
    masterCompressorEnabled = compressorEnabled;
}

// The master has no id to look up, so it gets its own setter with the same rules as
// setTrackInsertParameters: invalid or already stored parameters give false.
bool ProjectModel::setMasterInsertParameters (const StandardInsertParameters& parameters)
{
    if (! parameters.isValid())
        return false;

    const auto sanitised = StandardInsertParameters::sanitised (parameters);
    if (masterInserts == sanitised)
        return false;
    masterInserts = sanitised;
    return true;
}
}
