/*
 * Carries the project model's mix, routing and clip windows over to an engine edit whose tracks
 * already exist. Most functions look up the plugin, clip or track they need and quietly skip it
 * when it is absent, so they can be called again after a model change. syncBusRoutingToEngine maps
 * model tracks to engine tracks by position, creates missing sends and returns, then hands levels
 * and effect settings to the smaller appliers. Inserts must be present before their parameters or
 * enabled state can take effect, which applyMasterInserts arranges itself and track callers get
 * from ensureStandardInsertPlugins. Clip functions find engine clips by model id through the
 * lookup filled when the edit was built.
 */
#include "app/EditRebuildAppliers.h"

#include "model/MixRecords.h"

#include <engine/ChorusPlugin.h>
#include <engine/MidiClip.h>

namespace zendrel
{
namespace
{
    using pedagogical::AuxDelayPlugin;
    using pedagogical::sanitisedReverbFamily;
    using pedagogical::synchronisedDelayMs;
    using pedagogical::AuxReverbPlugin;
    using pedagogical::StandardCompressorPlugin;
    using pedagogical::StandardEqualiserPlugin;

    // Returns null when the cache cannot make the type. The enabled state is set before the plugin
    // joins a list, so an insert meant to be bypassed is never heard on arrival.
    engine::Plugin::Ptr createPlugin (engine::Edit& edit, const char* typeId, bool enabled)
    {
        auto plugin = edit.getPluginCache().createNewPlugin (typeId);
        if (plugin != nullptr)
            plugin->setEnabled (enabled);
        return plugin;
    }

    // One send slot's values in a common shape, so that syncSends need not know which model fields
    // they came from.
    struct SendSettings
    {
        double levelDb;
        bool muted;
        bool preFader;
    };

    // Works for audio and instrument tracks alike, since both carry the same send fields. Slot 0
    // reads the delay fields and any other slot the reverb fields, so callers must pass only 0 or
    // 1.
    template <typename Track>
    SendSettings sendOf (const Track& track, int slot) noexcept
    {
        if (slot == 0)
            return { track.delaySendDb, track.delaySendMuted, track.delaySendPreFader };
        return { track.reverbSendDb, track.reverbSendMuted, track.reverbSendPreFader };
    }

    // Makes sure the track has a send for each of the first two auxiliaries and refreshes its
    // level. The slot number doubles as the bus number, which must match the one syncReturn gives
    // the auxiliary of the same index. With one auxiliary only bus 0 is handled; with none,
    // nothing happens.
    template <typename Track>
    void syncSends (engine::Edit& edit, engine::AudioTrack& engineTrack, const Track& track, int numAuxiliaries)
    {
        // A track has two send slots, one per return.
        for (int bus = 0; bus < std::min (numAuxiliaries, 2); ++bus)
        {
            const auto settings = sendOf (track, bus);
            // The pre-fader setting is used only when a send is created below. A send found here
            // keeps its place in the chain; placeAuxSendRelativeToFader is the function that moves
            // one.
            auto* send = engineTrack.getAuxSendPlugin (bus);

            if (send == nullptr)
            {
                auto created = edit.getPluginCache().createNewPlugin (engine::AuxSendPlugin::xmlTypeName);
                auto* newSend = dynamic_cast<engine::AuxSendPlugin*> (created.get());
                if (newSend == nullptr)
                    continue;

                newSend->setBusNumber (bus);
                auto& list = engineTrack.getPluginList();
                int index = -1;
                // Inserting at the fader's own index pushes the fader one place down, so the send
                // taps the signal before it. A post-fader send, or a track without a fader, keeps
                // -1, which appends.
                if (settings.preFader)
                    if (auto* fader = engineTrack.getVolumePlugin())
                        index = list.indexOf (fader);
                // Past this block only the list is sure to keep the plugin alive, so the raw
                // pointer may be used only if the insertion succeeded.
                if (! list.insertPlugin (created, index))
                    continue;
                send = newSend;
            }

            applyAuxSendLevel (*send, settings.levelDb, settings.muted);
        }
    }

    // Tells the effects that syncReturn may remove from the return, the fader and other plugins,
    // which it must leave in place.
    bool isEffectPlugin (engine::Plugin* p) noexcept
    {
        return dynamic_cast<AuxDelayPlugin*> (p) != nullptr || dynamic_cast<AuxReverbPlugin*> (p) != nullptr
            || dynamic_cast<engine::ChorusPlugin*> (p) != nullptr;
    }

    // The numbers here and in effectTypeId must agree with each other and with the AuxEffect
    // values tested in applyAuxEffectToPlugins. An effect added to one has to be added to all
    // three, and to isEffectPlugin. An unknown number matches nothing.
    bool matchesEffect (engine::Plugin* p, int effect) noexcept
    {
        switch (effect)
        {
            case 1:  return dynamic_cast<AuxDelayPlugin*> (p) != nullptr;
            case 2:  return dynamic_cast<AuxReverbPlugin*> (p) != nullptr;
            case 3:  return dynamic_cast<engine::ChorusPlugin*> (p) != nullptr;
            default: return false;
        }
    }

    // Null for an unknown effect number, which syncReturn takes to mean that no effect plugin is
    // to be created.
    const char* effectTypeId (int effect) noexcept
    {
        switch (effect)
        {
            case 1:  return pedagogical::identities::auxDelay.typeId;
            case 2:  return pedagogical::identities::auxReverb.typeId;
            case 3:  return engine::ChorusPlugin::xmlTypeName;
            default: return nullptr;
        }
    }

    // Brings an auxiliary's track to one return on the given bus followed by at most one effect,
    // the one the model selects. Plugins that already fit are kept, so repeated calls update
    // settings without replacing the instances.
    void syncReturn (engine::Edit& edit, engine::AudioTrack& track, const pedagogical::AuxTrack& aux, int bus, double tempo)
    {
        track.setName (aux.name);
        // Switching the effect off also silences the bus; a bypassed effect would otherwise pass
        // the dry sends straight to the mix.
        applyBusLevel (track, aux.volumeDb, aux.muted || ! aux.effectEnabled);

        auto& list = track.getPluginList();

        engine::AuxReturnPlugin* auxReturn = nullptr;
        // Walking backwards, each newly found return replaces the one found before it, which sits
        // later in the list and is removed. The first return in the list survives, and removals
        // never shift the indices still to visit.
        for (int i = list.size(); --i >= 0;)
            if (auto* r = dynamic_cast<engine::AuxReturnPlugin*> (list[i]))
            {
                if (auxReturn != nullptr)
                    list.removePlugin (auxReturn);
                auxReturn = r;
            }

        if (auxReturn == nullptr)
        {
            auto created = edit.getPluginCache().createNewPlugin (engine::AuxReturnPlugin::xmlTypeName);
            auxReturn = dynamic_cast<engine::AuxReturnPlugin*> (created.get());
            // The return goes first so that the effect after it receives the bus signal. If the
            // insertion fails, the pointer is dropped because the list does not own the plugin.
            if (auxReturn != nullptr && ! list.insertPlugin (created, 0))
                auxReturn = nullptr;
        }

        if (auxReturn != nullptr && auxReturn->getBusNumber() != bus)
            auxReturn->setBusNumber (bus);

        engine::Plugin* kept = nullptr;
        // Keeps the first effect of the selected type and removes the other effects, duplicates
        // included. The index stays put after a removal because the next plugin slides into that
        // position.
        for (int i = 0; i < list.size();)
        {
            auto* p = list[i];
            if (isEffectPlugin (p) && (kept != nullptr || ! matchesEffect (p, aux.effect)))
            {
                list.removePlugin (p);
                continue;
            }
            if (isEffectPlugin (p))
                kept = p;
            ++i;
        }

        // Index 1 places the new effect directly after the return at the head of the list. It gets
        // its settings and enabled state from the call below.
        if (kept == nullptr)
            if (auto* typeId = effectTypeId (aux.effect))
                list.insertPlugin (edit.getPluginCache().createNewPlugin (typeId), 1);

        applyAuxEffectToPlugins (list, aux, tempo);
    }

    // The engine position takes an end time, not a length: start 4 and length 2 give an end of 6.
    // Linear fades matter for crossfades, where a fade-out and a fade-in over the same span add up
    // to a constant gain.
    void applyClipWindowTo (engine::WaveAudioClip& clip, double start, double length, double offset, double fadeIn, double fadeOut)
    {
        clip.setPosition ({ start, start + length, offset });
        clip.setFadeInType (engine::WaveAudioClip::linearFade);
        clip.setFadeOutType (engine::WaveAudioClip::linearFade);
        clip.setFadeIn (fadeIn);
        clip.setFadeOut (fadeOut);
    }

    // Searches audio tracks only and returns null for an unknown id. The pointer leads into the
    // model's own containers, so it must not be kept across a change to the clips.
    const pedagogical::AudioClip* findAudioClip (const pedagogical::ProjectModel& model, const juce::String& id)
    {
        for (auto& track : model.tracks)
            for (auto& clip : track.clips)
                if (clip.id == id)
                    return &clip;
        return nullptr;
    }
}

// Only counts are taken, so a layout is out of date as soon as a track is added or removed; make a
// new one for each pass.
EngineTrackLayout makeEngineTrackLayout (const pedagogical::ProjectModel& model) noexcept
{
    return { (int) model.tracks.size(), (int) model.instrumentTracks.size(), (int) model.groupTracks.size(),
             (int) model.auxTracks.size() };
}

// Adds whichever of the two inserts is missing, disabled, so the sound stays the same until
// setStandardInsertsEnabled is called. When both are present it returns at once: compressorFirst
// decides where new plugins go and does not reorder existing ones.
void ensureStandardInsertPlugins (engine::AudioTrack& track, bool compressorFirst)
{
    auto& list = track.getPluginList();
    auto& edit = track.getEdit();
    auto* equaliser = list.findFirst<StandardEqualiserPlugin>();
    auto* compressor = list.findFirst<StandardCompressorPlugin>();

    if (equaliser != nullptr && compressor != nullptr)
        return;

    if (equaliser == nullptr && compressor == nullptr)
    {
        auto eq = createPlugin (edit, pedagogical::identities::standardEqualiser.typeId, false);
        auto comp = createPlugin (edit, pedagogical::identities::standardCompressor.typeId, false);
        list.insertPlugin (compressorFirst ? comp : eq, 0);
        list.insertPlugin (compressorFirst ? eq : comp, 1);
        return;
    }

    // The index is relative to the insert already there, taken to be at the head of the list. With
    // a compressor at 0 and compressorFirst set, the equaliser goes to 1, after it; otherwise it
    // takes 0 and pushes the compressor to 1.
    if (equaliser == nullptr)
        list.insertPlugin (createPlugin (edit, pedagogical::identities::standardEqualiser.typeId, false),
                           compressorFirst ? 1 : 0);
    else
        list.insertPlugin (createPlugin (edit, pedagogical::identities::standardCompressor.typeId, false),
                           compressorFirst ? 0 : 1);
}

// Changes settings only; whether each insert is active is left to setStandardInsertsEnabled. A
// list lacking one of the plugins gets just the other's values.
void applyInsertParameters (engine::PluginList& list, const pedagogical::StandardInsertParameters& parameters)
{
    if (auto* eq = list.findFirst<StandardEqualiserPlugin>())
        eq->setParameters (makeEqualiserParameters (parameters));
    if (auto* comp = list.findFirst<StandardCompressorPlugin>())
        comp->setParameters (makeCompressorParameters (parameters));
}

void setStandardInsertsEnabled (engine::PluginList& list, bool equaliserEnabled, bool compressorEnabled)
{
    if (auto* eq = list.findFirst<StandardEqualiserPlugin>())
        eq->setEnabled (equaliserEnabled);
    if (auto* comp = list.findFirst<StandardCompressorPlugin>())
        comp->setEnabled (compressorEnabled);
}

// Mute and solo belong to the track rather than the fader, so they are applied even when the track
// has no volume plugin.
void applyTrackMix (engine::AudioTrack& track, double volumeDb, double pan, bool muted, bool solo)
{
    if (auto* fader = track.getVolumePlugin())
    {
        fader->setPanLaw (engine::VolumeAndPanPlugin::panLawSineMinus3dB);
        fader->setVolumeDb ((float) volumeDb);
        fader->setPan ((float) pan);
    }
    track.setMute (muted);
    track.setSolo (solo);
}

// For buses, which take a level and a mute; pan, pan law and solo are left as they are.
void applyBusLevel (engine::AudioTrack& track, double volumeDb, bool silenced)
{
    if (auto* fader = track.getVolumePlugin())
        fader->setVolumeDb ((float) volumeDb);
    track.setMute (silenced);
}

// In synchronised mode the delay time is worked out from the tempo, so these parameters must be
// made again after a tempo change. Otherwise the stored length in milliseconds is used. Feedback
// goes from percent to a ratio: 35 becomes 0.35.
AuxDelayPlugin::Parameters makeAuxDelayParameters (const pedagogical::AuxTrack& aux, double tempo) noexcept
{
    AuxDelayPlugin::Parameters p;
    const bool synchronised = aux.delayTimingMode == pedagogical::toInt (pedagogical::DelayTimingMode::synchronised);
    p.delayMs = (float) (synchronised ? synchronisedDelayMs (tempo, aux.delayNoteDivision) : (double) aux.delayLengthMs);
    p.feedback = (float) (aux.delayFeedbackPercent / 100.0);
    p.pingPong = aux.delayPingPong;
    return p;
}

// The family is sanitised before it reaches the plugin, while the other values are passed on as
// stored. Parameters not assigned here keep their defaults.
AuxReverbPlugin::Parameters makeAuxReverbParameters (const pedagogical::AuxTrack& aux) noexcept
{
    AuxReverbPlugin::Parameters p;
    p.family = sanitisedReverbFamily (aux.reverbFamily);
    p.preDelayMs = (float) aux.reverbPreDelayMs;
    p.decaySeconds = (float) aux.reverbDecaySeconds;
    p.size = (float) aux.reverbRoomSize;
    p.damping = (float) aux.reverbDamping;
    return p;
}

// Updates the plugin of the selected effect if the list has one; it never creates or removes any,
// which is syncReturn's part. With no matching plugin, nothing changes, not even the enabled
// state.
void applyAuxEffectToPlugins (engine::PluginList& list, const pedagogical::AuxTrack& aux, double tempo)
{
    engine::Plugin* plugin = nullptr;

    if (aux.effect == pedagogical::toInt (pedagogical::AuxEffect::delay))
    {
        if (auto* delay = list.findFirst<AuxDelayPlugin>())
        {
            delay->setParameters (makeAuxDelayParameters (aux, tempo));
            plugin = delay;
        }
    }
    else if (aux.effect == pedagogical::toInt (pedagogical::AuxEffect::reverb))
    {
        if (auto* reverb = list.findFirst<AuxReverbPlugin>())
        {
            reverb->setParameters (makeAuxReverbParameters (aux));
            plugin = reverb;
        }
    }
    else if (aux.effect == pedagogical::toInt (pedagogical::AuxEffect::chorus))
    {
        if (auto* chorus = list.findFirst<engine::ChorusPlugin>())
        {
            chorus->setDepthMs (aux.chorusDepthMs);
            chorus->setSpeedHz (aux.chorusSpeedHz);
            chorus->setWidth (aux.chorusWidth);
            chorus->setMixProportion (1.0); // a return is fed by sends: wet only
            plugin = chorus;
        }
    }

    if (plugin != nullptr)
        plugin->setEnabled (aux.effectEnabled);
}

// Does nothing until the edit has as many audio tracks as the layout calls for, since the
// positions below are dereferenced unchecked. It never creates tracks itself. Group tracks count
// in the layout, but get neither sends nor returns here.
void syncBusRoutingToEngine (engine::Edit& edit, const pedagogical::ProjectModel& model)
{
    const auto layout = makeEngineTrackLayout (model);
    if (edit.getNumAudioTracks() < layout.total())
        return;

    for (size_t i = 0; i < model.tracks.size(); ++i)
        syncSends (edit, *edit.getAudioTrack (layout.audioTrack ((int) i)), model.tracks[i], layout.numAuxiliaries);

    // Tracks playing an external instrument are skipped and get no sends.
    for (size_t i = 0; i < model.instrumentTracks.size(); ++i)
        if (model.instrumentTracks[i].instrument != pedagogical::externalInstrumentType)
            syncSends (edit, *edit.getAudioTrack (layout.instrumentTrack ((int) i)), model.instrumentTracks[i],
                       layout.numAuxiliaries);

    // The auxiliary's index becomes its bus number, matching the slots used by syncSends. The
    // tempo is passed along for synchronised delays.
    for (size_t a = 0; a < model.auxTracks.size(); ++a)
        syncReturn (edit, *edit.getAudioTrack (layout.auxiliary ((int) a)), model.auxTracks[a], (int) a, model.tempo);
}

// Creates the missing master inserts, equaliser at the head and compressor after it, then applies
// the model's settings. The enabled state given at creation is provisional, as the last call
// overwrites it.
void applyMasterInserts (engine::Edit& edit, const pedagogical::ProjectModel& model)
{
    auto& list = edit.getMasterPluginList();

    if (list.findFirst<StandardEqualiserPlugin>() == nullptr)
        list.insertPlugin (createPlugin (edit, pedagogical::identities::standardEqualiser.typeId, true), 0);
    if (list.findFirst<StandardCompressorPlugin>() == nullptr)
        list.insertPlugin (createPlugin (edit, pedagogical::identities::standardCompressor.typeId, true), 1);

    applyInsertParameters (list, model.masterInserts);
    setStandardInsertsEnabled (list, model.masterEqEnabled, model.masterCompressorEnabled);
}

void applyMasterLevel (engine::Edit& edit, double volumeDb, bool muted)
{
    // Muting is done by pulling the fader down to -100 dB, so the fader no longer holds the real
    // level. Unmuting therefore needs the stored level passed in again.
    if (auto* fader = edit.getMasterVolumePlugin())
        fader->setVolumeDb (muted ? -100.0f : (float) volumeDb);
}

// An id without an engine clip is ignored, as happens for clips left out of the edit because their
// media cannot be played.
void applyAudioClipWindow (const AudioClipLookup& clips, const juce::String& clipId, double start, double length,
                           double sourceOffset, double fadeIn, double fadeOut)
{
    for (auto& [id, clip] : clips)
        if (id == clipId && clip != nullptr)
            applyClipWindowTo (*clip, start, length, sourceOffset, fadeIn, fadeOut);
}

// Sets the engine windows of two neighbouring clips from the model, with or without a crossfade
// between them. Nothing changes unless both ids are found in the model; if several crossfades name
// the pair, the first one counts.
void syncJunctionToEngine (const pedagogical::ProjectModel& model, const AudioClipLookup& clips,
                           const juce::String& leftClipId, const juce::String& rightClipId)
{
    const auto* left = findAudioClip (model, leftClipId);
    const auto* right = findAudioClip (model, rightClipId);
    if (left == nullptr || right == nullptr)
        return;

    const pedagogical::Crossfade* crossfade = nullptr;
    for (auto& track : model.tracks)
        for (auto& c : track.crossfades)
            if (crossfade == nullptr && c.leftClipId == leftClipId && c.rightClipId == rightClipId)
                crossfade = &c;

    // Without a crossfade, both clips get their plain model windows back, which undoes any overlap
    // left from a crossfade that has since been removed.
    if (crossfade == nullptr)
    {
        applyAudioClipWindow (clips, leftClipId, left->startSeconds, left->durationSeconds, left->sourceOffsetSeconds,
                              left->fadeInSeconds, left->fadeOutSeconds);
        applyAudioClipWindow (clips, rightClipId, right->startSeconds, right->durationSeconds, right->sourceOffsetSeconds,
                              right->fadeInSeconds, right->fadeOutSeconds);
        return;
    }

    // The model keeps the clips touching; the engine overlaps them around the junction.
    const double c = crossfade->durationSeconds;
    // Half the crossfade goes to each side of the junction. Take a left clip from 0 to 4 s, a
    // right clip from 4 to 7 s with source offset 1, and a crossfade of 0.5, so h is 0.25. The
    // left clip now ends at 4.25; the right starts at 3.75 with offset 0.75 and still ends at 7.
    // Both fades cover 3.75 to 4.25.
    const double h = c / 2.0;
    applyAudioClipWindow (clips, leftClipId, left->startSeconds, left->durationSeconds + h, left->sourceOffsetSeconds,
                          left->fadeInSeconds, c);
    // The offset moves back by the same amount as the start, so the audio stays in place on the
    // timeline. This relies on the right clip having at least h seconds of source before its
    // window.
    applyAudioClipWindow (clips, rightClipId, right->startSeconds - h, right->durationSeconds + h,
                          right->sourceOffsetSeconds - h, c, right->fadeOutSeconds);
}

// Replaces the whole sequence, so repeated calls do not pile up duplicates. Notes outside the
// clip's window are left out and the others take the range computed by getVisibleNoteRange; the
// model's notes are untouched.
void fillMidiClipNotes (engine::MidiClip& engineClip, const pedagogical::MidiClip& clip)
{
    auto& sequence = engineClip.getSequence();
    sequence.clear();
    for (const auto& note : clip.notes)
    {
        const auto visible = pedagogical::getVisibleNoteRange (clip, note);
        if (visible.visible)
            sequence.addNote (note.noteNumber, visible.startBeats, visible.lengthBeats, note.velocity, 0);
    }
}

// True only if looking up the device's name leads back to this very device. A disabled device
// fails, and so does one sharing its name with another, because the name alone could not tell them
// apart.
bool isMidiOutputReachableByName (engine::DeviceManager& devices, const engine::MidiOutputDevice& device)
{
    if (! device.isEnabled())
        return false;

    for (int i = 0; i < devices.getNumMidiOutDevices(); ++i)
        if (auto* other = devices.getMidiOutDevice (i))
            if (other != &device && other->getName() == device.getName())
                return false;

    return devices.findMidiOutputDeviceByName (device.getName()).get() == &device;
}

// A level at or below sendOffThresholdDb counts as muted. A send that is already muted is left
// alone, so a level changed meanwhile is written only when this is called again with an audible,
// unmuted setting.
void applyAuxSendLevel (engine::AuxSendPlugin& send, double levelDb, bool muted)
{
    if (muted || levelDb <= sendOffThresholdDb)
    {
        if (! send.isMute())
        {
            send.setGainDb ((float) levelDb);
            send.setMute (true);
        }
        return;
    }

    send.setGainDb ((float) levelDb);
    send.setMute (false);
}

// An id, when there is one, decides alone: a device with the right name but another id is refused.
// The name is compared only when the track has no id.
bool instrumentTrackUsesMidiInput (const pedagogical::InstrumentTrack& track, const engine::MidiInputDevice& device)
{
    const auto id = effectiveMidiInputId (track);

    if (id.isNotEmpty())
        return device.getDeviceID() == id;

    return device.getName() == effectiveMidiInputName (track);
}

// Returns true when the send ends up, or already was, on the requested side of the fader, and
// false when the send or a fader is not in the list or the move fails. The last volume plugin in
// the chain counts as the fader.
bool placeAuxSendRelativeToFader (engine::AudioTrack& track, engine::AuxSendPlugin& send, bool preFader)
{
    auto& plugins = track.getPluginList();
    const int s = plugins.indexOf (&send);
    int v = -1;

    for (int i = plugins.size(); --i >= 0;)
    {
        if (dynamic_cast<engine::VolumeAndPanPlugin*> (plugins[i]) != nullptr)
        {
            v = i;
            break;
        }
    }

    if (s < 0 || v < 0)
        return false;

    // Compares the present side with the wanted one, so a send already in place costs no move.
    // With the send at 1 and the fader at 3, s < v is true: a pre-fader request returns here, a
    // post-fader one goes on to the move.
    if ((s < v) == preFader)
        return true;

    // Moving a plugin rebuilds the edit's playback graph.
    const int target = preFader ? v : plugins.size() - 1;

    if (! plugins.movePlugin (s, target))
        return false;

    // Confirms that the send is still in the list after the move before reporting success.
    return plugins.contains (&send);
}

} // namespace zendrel
