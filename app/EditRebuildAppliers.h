#pragma once

#include "editors/InsertResponse.h"
#include "model/ProjectModel.h"
#include "views/TrackRouting.h"

#include <engine/Edit.h>
#include <plugins/AuxDelayPlugin.h>
#include <plugins/AuxReverbPlugin.h>
#include <plugins/StandardCompressorPlugin.h>
#include <plugins/StandardEqualiserPlugin.h>

#include <utility>
#include <vector>

// What turns the model's strips into engine objects. The rebuild uses these on a fresh edit,
// and the commands that change the model in place use the same ones on the running edit, so
// that a gesture and the next rebuild always agree. Message thread only.
namespace zendrel
{

/** Model clip id to engine clip, refilled by every rebuild; one id may appear more than once. */
using AudioClipLookup = std::vector<std::pair<juce::String, engine::WaveAudioClip*>>;
using MidiClipLookup = std::vector<std::pair<juce::String, engine::MidiClip*>>;

/** Where each model record sits among the edit's tracks: audio tracks, then instrument tracks,
    then groups, then auxiliary returns, each in model order. */
struct EngineTrackLayout
{
    int numAudioTracks = 0;
    int numInstrumentTracks = 0;
    int numGroups = 0;
    int numAuxiliaries = 0;

    int audioTrack (int i) const noexcept        { return i; }
    int instrumentTrack (int i) const noexcept   { return numAudioTracks + i; }
    int group (int i) const noexcept             { return numAudioTracks + numInstrumentTracks + i; }
    int auxiliary (int i) const noexcept         { return numAudioTracks + numInstrumentTracks + numGroups + i; }
    int total() const noexcept                   { return numAudioTracks + numInstrumentTracks + numGroups + numAuxiliaries; }
};

EngineTrackLayout makeEngineTrackLayout (const pedagogical::ProjectModel&) noexcept;

// Inserts -------------------------------------------------------------------------------------

/** Creates the missing equaliser and compressor of a track, disabled, so that the pair follows
    compressorFirst; a pair already there is left where it is. */
void ensureStandardInsertPlugins (engine::AudioTrack&, bool compressorFirst);

// makeEqualiserParameters and makeCompressorParameters: editors/InsertResponse.h, which the
// insert editor's drawings share.

/** Hands the strip's settings to the first equaliser and the first compressor of the list. */
void applyInsertParameters (engine::PluginList&, const pedagogical::StandardInsertParameters&);

/** Switches the list's first equaliser and compressor, those that exist. */
void setStandardInsertsEnabled (engine::PluginList&, bool equaliserEnabled, bool compressorEnabled);

// Strips --------------------------------------------------------------------------------------

/** Fader of an audio or instrument track: sine pan law (-3 dB at centre), level, pan, mute, solo. */
void applyTrackMix (engine::AudioTrack&, double volumeDb, double pan, bool muted, bool solo);

/** Fader of a group or an auxiliary return: the level, and the track muted when silenced (a
    muted group; a return muted or with its effect off). */
void applyBusLevel (engine::AudioTrack&, double volumeDb, bool silenced);

/** Moves the send before the track's fader (pre-fader) or to the end of its chain (post-fader);
    true when it then sits on the asked side. */
bool placeAuxSendRelativeToFader (engine::AudioTrack&, engine::AuxSendPlugin&, bool preFader);

/** The send level rule: muted or at the threshold the send is muted keeping the level, so that
    unmuting brings it back; otherwise it plays at the level. */
void applyAuxSendLevel (engine::AuxSendPlugin&, double levelDb, bool muted);

pedagogical::AuxDelayPlugin::Parameters makeAuxDelayParameters (const pedagogical::AuxTrack&, double tempo) noexcept;
pedagogical::AuxReverbPlugin::Parameters makeAuxReverbParameters (const pedagogical::AuxTrack&) noexcept;

/** Hands the auxiliary's settings to the first plugin of its effect's kind and switches it. */
void applyAuxEffectToPlugins (engine::PluginList&, const pedagogical::AuxTrack&, double tempo);

/** Every track's sends and every return's plugins as the model says: sends created where
    missing (pre-fader just before the fader, post-fader at the end), levels applied; each return
    with one aux return first and at most its own effect second. Does nothing when the edit lacks
    tracks of the layout. Running it twice changes nothing more. */
void syncBusRoutingToEngine (engine::Edit&, const pedagogical::ProjectModel&);

/** The master's equaliser (index 0) and compressor (index 1), created when missing, with the
    master's settings and switches from the model. */
void applyMasterInserts (engine::Edit&, const pedagogical::ProjectModel&);

/** The master fader: -100 dB when muted, else the level. */
void applyMasterLevel (engine::Edit&, double volumeDb, bool muted);

// Clips ---------------------------------------------------------------------------------------

/** Position, linear fades and fade lengths of every engine clip of the id. */
void applyAudioClipWindow (const AudioClipLookup&, const juce::String& clipId, double start, double length,
                           double sourceOffset, double fadeIn, double fadeOut);

/** The junction between two clips as the engine plays it: with a crossfade of c seconds the two
    clips overlap by c, centred on the junction, each fading over the overlap; without one, both
    take their model windows and fades. Does nothing when either clip is missing. */
void syncJunctionToEngine (const pedagogical::ProjectModel&, const AudioClipLookup&, const juce::String& leftClipId,
                           const juce::String& rightClipId);

/** The engine clip's notes become the part of each model note that the clip's window plays, in
    the model's order: its start from the clip's start, its length, number and velocity. */
void fillMidiClipNotes (engine::MidiClip&, const pedagogical::MidiClip&);

// Devices -------------------------------------------------------------------------------------

/** The device is enabled, alone with its name, and found by that name: the engine routes a
    track's MIDI to an output by name. */
bool isMidiOutputReachableByName (engine::DeviceManager&, const engine::MidiOutputDevice&);

/** The instrument track listens to the device: by identifier when the track has one, else by name. */
bool instrumentTrackUsesMidiInput (const pedagogical::InstrumentTrack&, const engine::MidiInputDevice&);

} // namespace zendrel
