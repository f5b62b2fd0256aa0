/*
 * Renders an edit block by block from a plan laid out in advance. The constructor turns tracks
 * into nodes, sorts them so that a node runs after those feeding it, and allocates the buffers the
 * audio thread will use. process() then runs each node that has something to do: clips and live
 * input first, then its plugins in order, then a sum into a group or the master, or MIDI to a
 * device. When a plan replaces another, takeStateFrom() has to run before the first process(),
 * while the old plan still exists, so that fades, held notes and passes in progress carry over.
 * While stopped, nodes that have been quiet long enough are skipped until something wakes them.
 */
#include "RenderPlan.h"
#include "Edit.h"
#include "EditPlaybackContext.h"
#include <algorithm>
#include <cmath>
#include <utility>

namespace engine
{

namespace
{
    // Mute and solo fade a track over this long instead of cutting it.
    constexpr double muteRampSeconds = 0.005;

    // Stopped, a node goes on running at least this long after it last sounded, however short
    // its tail: plugins' own meters fall to their floor meanwhile (an insert's peak falls 60 dB
    // in 0.6 s, its gain reduction 30 dB a second), and what a plugin holds back comes out.
    constexpr double minimumQuietSeconds = 2.0;

    // A clip is played in a block when its span comes this close to the block: far enough that
    // a clip left out cannot reach the block, whatever the rounding of its edges to samples.
    constexpr double clipMarginSamples = 2.0;

    // Below this (-120 dBFS) a stage counts as silent.
    constexpr float audibleLevel = 1.0e-6f;

    // Compares the absolute peak of the channels in use and stops at the first one above the
    // limit.
    bool isAudible (const juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept
    {
        for (int ch = 0; ch < channels; ++ch)
            if (buffer.getMagnitude (ch, 0, numSamples) > audibleLevel)
                return true;
        return false;
    }
}

// Note-ons set the any flag but note-offs leave it, so it means that something may be sounding;
// release() clears it after looking at every note.
void SoundingNotes::follow (const MidiMessageArray& midi) noexcept
{
    for (auto& m : midi)
    {
        // Messages without a channel report 0, which would give an index below the array; the
        // clamp keeps it in range, and such messages match no branch below.
        const auto ch = (size_t) juce::jlimit (1, 16, m.getChannel()) - 1;
        if (m.isNoteOn())
        {
            notes[ch][(size_t) m.getNoteNumber()] = true;
            any = true;
        }
        else if (m.isNoteOff())
        {
            notes[ch][(size_t) m.getNoteNumber()] = false;
        }
        else if (m.isAllNotesOff() || m.isAllSoundOff())
        {
            notes[ch].fill (false);
        }
    }
}

// Each note is cleared as its note-off is added, so a second call adds nothing. The note-offs
// stand at the start of the block.
void SoundingNotes::release (MidiMessageArray& dest) noexcept
{
    if (! any)
        return;
    for (int ch = 0; ch < 16; ++ch)
        for (int note = 0; note < 128; ++note)
            if (std::exchange (notes[(size_t) ch][(size_t) note], false))
                dest.addMidiMessage (juce::MidiMessage::noteOff (ch + 1, note), 0.0);
    any = false;
}

void HeldNotes::follow (const MidiMessageArray& midi) noexcept
{
    // The block's own flag comes before its messages, so a note-on in the same block still counts
    // as held.
    if (midi.isAllNotesOff)
    {
        for (auto& channel : notes)
            channel.reset();
        sustained.reset();
    }
    for (auto& m : midi)
    {
        const auto ch = (size_t) juce::jlimit (1, 16, m.getChannel()) - 1;
        if (m.isNoteOn())
            notes[ch].set ((size_t) m.getNoteNumber());
        else if (m.isNoteOff())
            notes[ch].reset ((size_t) m.getNoteNumber());
        else if (m.isAllNotesOff() || m.isAllSoundOff())
            notes[ch].reset();
        else if (m.isSustainPedalOn())
            sustained.set (ch);
        else if (m.isSustainPedalOff() || m.isResetAllControllers())
            sustained.reset (ch);
    }
}

bool HeldNotes::any() const noexcept
{
    // A pedal that is down counts even with no key held, since notes may still ring on it.
    if (sustained.any())
        return true;
    for (auto& channel : notes)
        if (channel.any())
            return true;
    return false;
}

RenderPlan::RenderPlan (Edit& e, double rate, int blockSize, bool isRendering, const RenderPlan* previous)
    : edit (e), tempo (e.getTempoSequence()), sampleRate (rate), maxBlockSize (blockSize), rendering (isRendering), builtAfter (previous)
{
    // Made before the nodes, because each wave player built below is given a reference to it.
    clipScratch = std::make_unique<ClipScratch> (maxBlockSize);
    const int numTracks = edit.getNumAudioTracks();
    std::vector<Node> byIndex ((size_t) numTracks);

    for (int i = 0; i < numTracks; ++i)
        buildNode (byIndex[(size_t) i], edit.getAudioTrack (i)->getPluginList(), edit.getAudioTrack (i), previous);
    // A null track marks the master: it gets plugins but no clips, live input or fader ramp.
    buildNode (master, edit.getMasterPluginList(), nullptr, previous);

    // Destinations and dependencies: a group after the tracks feeding it, an aux return after
    // every track sending to its bus.
    std::vector<std::vector<int>> dependsOn ((size_t) numTracks);
    std::vector<std::vector<int>> sendersOfBus ((size_t) AuxSendPlugin::maxBuses);

    for (int i = 0; i < numTracks; ++i)
    {
        auto& n = byIndex[(size_t) i];
        auto* t = n.track;
        // A track routed to one that itself plays to a MIDI device takes neither branch: that
        // track passes on no audio, so the default destination stays.
        if (t->getOutputKind() == AudioTrack::OutputKind::midiDevice)
        {
            n.destination = Destination::midiDevice;
            n.midiDevice = t->getOutputMidiDeviceName();
        }
        else if (t->getOutputKind() == AudioTrack::OutputKind::track && t->getOutputTrack() != nullptr
                 && t->getOutputTrack()->getOutputKind() != AudioTrack::OutputKind::midiDevice)
        {
            n.destination = Destination::node;
            // Still a track index here. It becomes a position in nodes once the order is known.
            n.destinationNode = t->getOutputTrack()->getIndex();
        }

        for (auto& s : n.slots)
            if (s.kind == SlotKind::auxSend)
                sendersOfBus[(size_t) s.bus].push_back (i);
    }

    // Needs the finished list of senders: a return on track 0 may depend on a send on track 5.
    for (int i = 0; i < numTracks; ++i)
    {
        auto& n = byIndex[(size_t) i];
        if (n.destination == Destination::node)
        {
            dependsOn[(size_t) n.destinationNode].push_back (i);
            byIndex[(size_t) n.destinationNode].hasFeeders = true;
            // Groups, like the aux returns below, are not sources, so another track's solo does
            // not silence them and what a soloed track feeds through them stays audible.
            byIndex[(size_t) n.destinationNode].isSource = false;
        }
        for (auto& s : n.slots)
            if (s.kind == SlotKind::auxReturn)
            {
                n.isSource = false;
                for (auto sender : sendersOfBus[(size_t) s.bus])
                    if (sender != i)
                        dependsOn[(size_t) i].push_back (sender);
            }
    }

    // Kahn's order, lowest index first; tracks caught in a cycle (which the application never
    // makes) follow in index order, their late inputs dropped.
    std::vector<int> order, remaining ((size_t) numTracks);
    std::vector<bool> placed ((size_t) numTracks, false);
    for (int i = 0; i < numTracks; ++i)
        remaining[(size_t) i] = (int) dependsOn[(size_t) i].size();

    // Sweeps until one places nothing. If track 0 is a group fed by 1 and 2, the first sweep
    // places 1 and 2 and the second places 0, giving the order 1, 2, 0.
    for (bool progress = true; progress;)
    {
        progress = false;
        for (int i = 0; i < numTracks; ++i)
        {
            if (placed[(size_t) i])
                continue;
            bool ready = true;
            for (auto d : dependsOn[(size_t) i])
                ready = ready && (placed[(size_t) d] || d == i);
            if (! ready)
                continue;
            placed[(size_t) i] = true;
            order.push_back (i);
            progress = true;
        }
    }
    for (int i = 0; i < numTracks; ++i)
        if (! placed[(size_t) i])
            order.push_back (i);

    // The inverse of order: for the order 1, 2, 0 it holds 2, 0, 1, so track 0 is found at
    // position 2.
    std::vector<int> position ((size_t) numTracks);
    for (int k = 0; k < numTracks; ++k)
        position[(size_t) order[(size_t) k]] = k;

    for (int i = 0; i < numTracks; ++i)
    {
        auto& n = byIndex[(size_t) i];
        // Walks down the route and notes each group on the way, for isSilenced(). It reads
        // destinations as track indices, so it must come before they are converted below. The
        // length limit ends the walk if the routing is a cycle.
        for (auto* d = &n; d->destination == Destination::node && (int) n.soloChain.size() < numTracks;)
        {
            n.soloChain.push_back (position[(size_t) d->destinationNode]);
            d = &byIndex[(size_t) d->destinationNode];
        }
    }

    nodes.reserve ((size_t) numTracks);
    for (auto i : order)
    {
        auto& n = byIndex[(size_t) i];
        if (n.destination == Destination::node)
            n.destinationNode = position[(size_t) n.destinationNode];
        nodes.push_back (std::move (n));
    }

    releaseScratch = std::make_unique<MidiMessageArray>();
    if (previous != nullptr)
        for (auto& pn : previous->nodes)
        {
            // Looks for device outputs that the new plan no longer has, such as a track switched
            // from one device to another or deleted. Notes still sounding there would get no
            // note-off from the new nodes.
            if (pn.destination != Destination::midiDevice || pn.midiDevice.isEmpty())
                continue;
            bool stays = false;
            for (auto& n : nodes)
                stays = stays || (n.track == pn.track && n.destination == Destination::midiDevice && n.midiDevice == pn.midiDevice);
            if (! stays)
                departedOutputs.push_back ({ pn.midiDevice, &pn, {} });
        }

    // Works on nodes, so it has to follow the sorting. The starting gain is set without a ramp;
    // takeStateFrom() replaces it where the track was already in the old plan.
    const bool anySolo = anySoloed();
    for (auto& n : nodes)
    {
        n.audible.reset (sampleRate, muteRampSeconds);
        n.audible.setCurrentAndTargetValue (isSilenced (n, anySolo) ? 0.0f : 1.0f);
    }

    // Every bus number gets a buffer now, so a send never has to allocate on the audio thread.
    buses.resize ((size_t) AuxSendPlugin::maxBuses);
    for (auto& b : buses)
        b.setSize (2, maxBlockSize);
}

void RenderPlan::buildNode (Node& n, PluginList& list, AudioTrack* track, const RenderPlan* previous)
{
    n.track = track;
    // Two channels even for a mono track, as the second is needed once something makes it stereo.
    n.buffer.setSize (2, maxBlockSize);
    n.input.setSize (2, maxBlockSize);
    n.midi = std::make_unique<MidiMessageArray>();

    for (auto* p : list)
    {
        keepAlive.add (p);
        Slot s { p, SlotKind::plugin };
        // The bus number is fixed for the life of the plan and used as an index without a check,
        // so it must lie from 0 to maxBuses - 1.
        if (auto* send = dynamic_cast<AuxSendPlugin*> (p))
            s = { p, SlotKind::auxSend, send->getBusNumber() };
        else if (auto* ret = dynamic_cast<AuxReturnPlugin*> (p))
            s = { p, SlotKind::auxReturn, ret->getBusNumber() };
        n.slots.push_back (s);
        // These two lists let wakes() and isReachedLive() decide without going through every slot.
        if (s.kind == SlotKind::auxReturn)
            n.returnBuses.push_back (s.bus);
        else if (s.kind == SlotKind::plugin && p->producesAudioWhenNoAudioInput())
            n.generators.push_back (p);
    }

    if (track == nullptr)
        return;

    // A track runs in mono when it has wave clips and all of them are mono. Without wave clips it
    // starts in stereo.
    bool anyStereo = false, anyWave = false;
    auto& cache = edit.getEngine().getAudioFileCache();

    for (auto* c : track->getClips())
    {
        if (auto* wave = dynamic_cast<WaveAudioClip*> (c))
        {
            // A clip for which the cache has no source gets no player and stays silent.
            if (auto source = cache.getSource (wave->getSourceFile()))
            {
                n.waveClips.push_back (std::make_unique<WaveClipPlayer> (*wave, std::move (source), *clipScratch, sampleRate, maxBlockSize));
                anyWave = true;
                anyStereo = anyStereo || n.waveClips.back()->getNumChannels() > 1;
            }
        }
        else if (auto* midiClip = dynamic_cast<MidiClip*> (c))
        {
            // Looked for on the same track only. A clip moved here from another track starts with
            // a fresh player, and the old track treats its former player as an orphan.
            const MidiClipPlayer* before = nullptr;
            if (previous != nullptr)
                for (auto& pn : previous->nodes)
                    if (pn.track == track)
                        for (auto& mp : pn.midiClips)
                            if (mp->getClip() == midiClip)
                                before = mp.get();

            // Never below the capacity of the player it takes over from: with at most 100 notes
            // ever and an old capacity of 256, the result is 256 rather than 200.
            const int capacity = juce::jmax (2 * midiClip->getSequence().getMaxNotesEver(),
                                             before != nullptr ? before->getPassCapacity() : 0);
            n.midiClips.push_back (std::make_unique<MidiClipPlayer> (*midiClip, capacity));
            if (before != nullptr)
                midiHandover.emplace_back (n.midiClips.back().get(), before);
        }
    }

    // Collects old MIDI players whose clip has left this track. They belong to the previous plan
    // and are read once, in takeStateFrom(), to end their notes.
    if (previous != nullptr)
        for (auto& pn : previous->nodes)
            if (pn.track == track)
                for (auto& mp : pn.midiClips)
                {
                    bool kept = false;
                    for (auto& now : n.midiClips)
                        kept = kept || now->getClip() == mp->getClip();
                    if (! kept)
                        n.orphans.push_back (mp.get());
                }

    n.waveTimes.prepare ((int) n.waveClips.size());
    n.midiTimes.prepare ((int) n.midiClips.size());
    // As long as the clip lists, so that the audio thread can note any selection of clips without
    // growing them.
    n.waveSelected.assign (n.waveClips.size(), 0);
    n.midiInPass.assign (n.midiClips.size(), 0);
    refreshClipTimes (n);

    // Mono tracks stay mono up to the plugin that makes them stereo.
    n.sourceChannels = (anyWave && ! anyStereo) ? 1 : 2;

    // An offline render takes no live audio. MIDI inputs are left out because their notes arrive
    // through the track's readLiveMidi().
    if (! rendering)
    {
        for (auto* instance : edit.getEditInputDevices().getInstances())
            if (! instance->isMidi())
                if (auto* target = instance->getTargetFor (*track))
                    n.liveInputs.emplace_back (instance, target);
    }
}

std::vector<Plugin*> RenderPlan::getAllPlugins() const
{
    std::vector<Plugin*> result;
    for (auto* p : keepAlive)
        result.push_back (p);
    return result;
}

// Clips without a source are missing here, since they have no player.
std::vector<ClipReadAhead::Clip> RenderPlan::getWaveClips() const
{
    std::vector<ClipReadAhead::Clip> result;
    for (auto& n : nodes)
        for (auto& w : n.waveClips)
            result.push_back ({ &w->getClip(), w->getSource() });
    return result;
}

void RenderPlan::takeStateFrom (const RenderPlan& previous) noexcept ZENDREL_NONBLOCKING
{
    // The handover pairs, orphans and departed outputs point into the plan given to the
    // constructor, so state from a different plan cannot be taken.
    if (&previous != builtAfter)
        return;
    for (auto& [now, before] : midiHandover)
        now->takeStateFrom (*before);

    for (auto& n : nodes)
    {
        // Has to follow the handover above, which may have put a player in the middle of its pass.
        n.numMidiInPass = 0;
        for (size_t i = 0; i < n.midiClips.size(); ++i)
            if (n.midiClips[i]->isInPass())
                n.midiInPass[(size_t) n.numMidiInPass++] = (int) i;
    }

    master.awake = previous.master.awake;
    master.quietSamples = previous.master.quietSamples;
    for (auto& n : nodes)
        for (auto& pn : previous.nodes)
            if (pn.track == n.track)
            {
                // Copies a fade as it stands, so a mute that was halfway down goes on from there
                // instead of jumping.
                n.audible = pn.audible;
                n.held = pn.held;
                n.awake = pn.awake;
                n.quietSamples = pn.quietSamples;
                // Notes sent to a different device are not taken over here; the departed outputs
                // below release them.
                if (n.destination == Destination::midiDevice && pn.destination == Destination::midiDevice && n.midiDevice == pn.midiDevice)
                    n.sentToDevice = pn.sentToDevice;
            }

    for (auto& d : departedOutputs)
    {
        // Read now rather than at construction, because the old plan may have gone on playing and
        // sending notes in between.
        d.notes = d.previous->sentToDevice;
        departedPending = departedPending || d.notes.any;
    }

    for (auto& n : nodes)
        for (auto* orphan : n.orphans)
        {
            // Sounding channels count from 1, the array from 0. The notes are gathered here and
            // turned into note-offs by the node's next run.
            auto& offs = n.pendingNoteOffs[(size_t) (orphan->getSoundingChannel() - 1)];
            const auto& sounding = orphan->getSoundingNotes();
            for (size_t i = 0; i < sounding.size(); ++i)
                if (sounding[i])
                {
                    offs[i] = true;
                    n.hasPendingNoteOffs = true;
                }
        }
}

// Leaves the result in n.buffer, always with two channels. Returns whether any stage was audible,
// which is measured only on request; without measure the result is false.
bool RenderPlan::runNode (Node& n, int numSamples, double t0, bool playing, bool allNotesOff, bool silenced,
                          bool measure) noexcept ZENDREL_NONBLOCKING
{
    auto& midi = *n.midi;
    midi.clear();
    n.buffer.clear (0, numSamples);
    int channels = n.sourceChannels;

    if (n.track != nullptr)
    {
        // Goes in ahead of the clips, at time 0, to end what removed clips left sounding.
        if (n.hasPendingNoteOffs)
        {
            for (int ch = 0; ch < 16; ++ch)
                for (int note = 0; note < 128; ++note)
                    if (std::exchange (n.pendingNoteOffs[(size_t) ch][(size_t) note], false))
                        midi.addMidiMessage (juce::MidiMessage::noteOff (ch + 1, note), 0.0);
            n.hasPendingNoteOffs = false;
        }

        if (allNotesOff)
        {
            midi.isAllNotesOff = true;
            endMidiPasses (n);
        }

        if (playing)
        {
            playClips (n, channels, numSamples, t0);
        }
        else
        {
            // Clips played in the last block are reset when the transport stops, so they read
            // afresh on the next start. Clearing the list keeps this from being repeated each
            // block.
            for (int i = 0; i < n.numWaveSelected; ++i)
                n.waveClips[(size_t) n.waveSelected[(size_t) i]]->reset();
            n.numWaveSelected = 0;
            endMidiPasses (n);
        }

        n.track->readLiveMidi (midi);
        // Note-offs, clips and live input were added one after another; plugins and held notes
        // need them in order of time.
        midi.sortByTimestamp();
        n.held.follow (midi);

        for (auto& [instance, target] : n.liveInputs)
            instance->processLiveAudio (*target, n.buffer, channels, blockOffset, numSamples, t0, sampleRate, playing);
    }

    if (n.hasFeeders || n.track == nullptr)
    {
        if (channels == 1)
            n.buffer.copyFrom (1, 0, n.buffer, 0, 0, numSamples);
        channels = 2;
        // Without this flag the input buffer still holds an earlier block, as it is cleared only
        // when something feeds it.
        if (n.inputFed)
            for (int ch = 0; ch < 2; ++ch)
                n.buffer.addFrom (ch, 0, n.input, ch, 0, numSamples);
    }

    // Every stage counts: a track whose fader is down may still feed a send, or sound again
    // once the fader comes up.
    bool sounded = false;
    auto listen = [&]
    {
        sounded = sounded || (measure && isAudible (n.buffer, channels, numSamples));
    };
    listen();

    // Views with one and two channels over the node's buffer, without allocating.
    float* chans[2] = { n.buffer.getWritePointer (0), n.buffer.getWritePointer (1) };
    // Refers to the node's own first channel, so a plugin given this view changes n.buffer
    // directly. Its length is maxBlockSize, which numSamples must not exceed.
    juce::AudioBuffer<float> mono (chans, 1, maxBlockSize);
    auto makeStereo = [&]
    {
        if (channels == 1)
            n.buffer.copyFrom (1, 0, n.buffer, 0, 0, numSamples);
        channels = 2;
    };

    PluginRenderContext rc;
    // Node buffers start at sample 0 whatever the block's offset in the output; blockOffset
    // matters for live input, MIDI devices and the final copy.
    rc.bufferStartSample = 0;
    rc.bufferNumSamples = numSamples;
    rc.bufferForMidiMessages = &midi;
    rc.editTime = { t0, t0 + numSamples / sampleRate };
    rc.isPlaying = playing;
    rc.isRendering = rendering;

    for (auto& s : n.slots)
    {
        if (s.kind == SlotKind::auxSend)
        {
            auto* send = static_cast<AuxSendPlugin*> (s.plugin);
            // Must come before the send adds to the bus, since the first feeder in a block clears
            // what the last block left there.
            feedBus (s.bus, numSamples);
            send->addToBus (n.buffer, channels, buses[(size_t) s.bus], 0, numSamples, silenced);
            continue;
        }

        if (s.kind == SlotKind::auxReturn)
        {
            // The node turns stereo here even if nothing fed the bus, so its channel count does
            // not depend on the senders being awake.
            makeStereo();
            auto& bus = buses[(size_t) s.bus];
            if (busFed[(size_t) s.bus])
                for (int ch = 0; ch < 2; ++ch)
                    n.buffer.addFrom (ch, 0, bus, ch, 0, numSamples);
            listen();
            continue;
        }

        if (! s.plugin->isEnabled())
            continue;

        // A mono signal into a plugin with two outputs is copied to both sides before the call. A
        // stereo signal into one with a single output is processed in stereo, then goes on as the
        // left channel alone.
        const int outChannels = juce::jlimit (1, 2, s.plugin->getNumOutputChannelsGivenInputs (channels));
        if (outChannels > channels)
            makeStereo();
        rc.destBuffer = channels == 1 ? &mono : &n.buffer;
        s.plugin->applyToBuffer (rc);
        channels = juce::jmin (channels, outChannels);
        listen();
    }

    if (channels == 1)
        n.buffer.copyFrom (1, 0, n.buffer, 0, 0, numSamples);
    return sounded;
}

void RenderPlan::refreshClipTimes (Node& n) noexcept ZENDREL_NONBLOCKING
{
    // The version is read before the positions. If a clip moves while they are being read, the
    // version differs at the next block and they are read again.
    const auto version = n.track->getClipPositionsVersion();
    if (n.clipTimesRead && version == n.clipPositionsSeen)
        return;
    n.clipTimesRead = true;
    n.clipPositionsSeen = version;
    for (size_t i = 0; i < n.waveClips.size(); ++i)
        n.waveTimes.setSpan ((int) i, n.waveClips[i]->refreshPosition());
    n.waveTimes.sort();
    for (size_t i = 0; i < n.midiClips.size(); ++i)
        n.midiTimes.setSpan ((int) i, n.midiClips[i]->refreshPosition());
    n.midiTimes.sort();
}

// Plays only the clips near the block, in the track's order, exactly as playing every clip
// would: a clip away from the block adds nothing, and what its player would have done there
// is done here (a wave player left out reads afresh next time; a MIDI player in its pass is
// played until the pass ends, so a clip moved or muted away releases its notes).
void RenderPlan::playClips (Node& n, int channels, int numSamples, double t0) noexcept ZENDREL_NONBLOCKING
{
    refreshClipTimes (n);
    // For 512 samples at 48000 Hz from 1.0 s, the window runs from sample 47998 to 48514.
    const double from = t0 - clipMarginSamples / sampleRate;
    const double to = t0 + (numSamples + clipMarginSamples) / sampleRate;

    const auto wave = n.waveTimes.select (from, to, {});
    // Resets players that were in the last block's selection and are not in this one, so it must
    // run before that selection is overwritten below.
    ClipTimeIndex::forEachLeft ({ n.waveSelected.data(), (size_t) n.numWaveSelected }, wave,
                                [&n] (int clip) { n.waveClips[(size_t) clip]->reset(); });
    for (auto clip : wave)
        n.waveClips[(size_t) clip]->addTo (n.buffer, channels, numSamples, t0);
    std::copy (wave.begin(), wave.end(), n.waveSelected.begin());
    n.numWaveSelected = (int) wave.size();

    if (n.midiClips.empty())
        return;
    const auto bpm = tempo.getBpm();
    // Players in the middle of a pass are handed in as well, so they are played even when their
    // clip no longer lies near the block.
    const auto midi = n.midiTimes.select (from, to, { n.midiInPass.data(), (size_t) n.numMidiInPass });
    n.numMidiInPass = 0;
    for (auto clip : midi)
    {
        auto& player = *n.midiClips[(size_t) clip];
        player.render (*n.midi, numSamples, t0, sampleRate, bpm);
        if (player.isInPass())
            n.midiInPass[(size_t) n.numMidiInPass++] = clip;
    }
}

// Note-offs for what the players in their pass left sounding; the others have none.
void RenderPlan::endMidiPasses (Node& n) noexcept ZENDREL_NONBLOCKING
{
    for (int i = 0; i < n.numMidiInPass; ++i)
        n.midiClips[(size_t) n.midiInPass[(size_t) i]]->stopAll (*n.midi);
    n.numMidiInPass = 0;
}

// True when a node must run although the transport is stopped and nothing feeds it. A held key
// counts after its note-on has passed, because the instrument is still sounding.
bool RenderPlan::isReachedLive (const Node& n) const noexcept ZENDREL_NONBLOCKING
{
    for (auto* p : n.generators)
        if (p->isEnabled() && p->isPlayingOnItsOwn())
            return true;
    if (n.track == nullptr)
        return false;
    if (n.hasPendingNoteOffs || n.held.any() || n.track->hasLiveMidi())
        return true;
    for (auto& input : n.liveInputs)
    {
        const auto& device = input.first->getInputDevice();
        if (device.isEnabled() && device.isMonitoring())
            return true;
    }
    return false;
}

bool RenderPlan::wakes (Node& n, bool playing, bool allNotesOff) noexcept ZENDREL_NONBLOCKING
{
    // These reasons also restart the quiet count. The ones below merely let the node run, so an
    // awake node goes on counting towards sleep.
    if (playing || allNotesOff || isReachedLive (n))
    {
        n.awake = true;
        n.quietSamples = 0;
        return true;
    }
    if (n.awake || n.inputFed)
        return true;
    // Valid because the order puts senders before returns: a bus used in this block has been
    // marked by now.
    for (auto bus : n.returnBuses)
        if (busFed[(size_t) bus])
            return true;
    return false;
}

juce::int64 RenderPlan::getTailSamples (const Node& n) const noexcept ZENDREL_NONBLOCKING
{
    // The longest tail among the enabled plugins: 0.5 s and 1.5 s at 48000 Hz give 72000 samples.
    double tail = 0.0;
    for (auto& s : n.slots)
        if (s.kind == SlotKind::plugin && s.plugin->isEnabled() && ! s.plugin->noTail())
            tail = juce::jmax (tail, s.plugin->getTailLength());
    // A tail that never ends (or cannot be told) keeps the node running.
    const auto samples = tail * sampleRate;
    // The limit also keeps the conversion within the range of a 64-bit integer.
    return samples < 1.0e15 ? (juce::int64) std::ceil (samples) : std::numeric_limits<juce::int64>::max();
}

void RenderPlan::followQuiet (Node& n, bool sounded, bool playing, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    if (playing || sounded)
    {
        n.awake = true;
        n.quietSamples = 0;
        return;
    }
    // A sleeping node that was run because something fed it stays asleep unless it sounds.
    if (! n.awake)
        return;
    n.quietSamples += numSamples;
    // Both limits must be passed. At 48000 Hz in blocks of 512, a node without a tail sleeps after
    // 188 quiet blocks (96256 samples), one with a 3 s tail after 282 (144384 samples).
    if (n.quietSamples >= (juce::int64) (minimumQuietSeconds * sampleRate) && n.quietSamples > getTailSamples (n))
        n.awake = false;
}

void RenderPlan::feedBus (int bus, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    // Clears on the first use in a block only, so later senders add to what is there and unused
    // buses cost nothing.
    if (! std::exchange (busFed[(size_t) bus], true))
        buses[(size_t) bus].clear (0, numSamples);
}

bool RenderPlan::anySoloed() const noexcept
{
    // Solo on a track that only returns a bus does not count, so it does not silence the others.
    for (auto& n : nodes)
        if (n.track->isSolo() && (n.isSource || n.hasFeeders))
            return true;
    return false;
}

// Muted, or a source track that is not soloed while others are, unless a group it reaches is.
bool RenderPlan::isSilenced (const Node& n, bool anySolo) const noexcept
{
    if (n.track->isMuted())
        return true;
    if (! anySolo || ! n.isSource || n.track->isSolo())
        return false;
    // The chain covers the whole route, so a soloed group is found even when other groups lie
    // between it and the track.
    for (auto g : n.soloChain)
        if (nodes[(size_t) g].track->isSolo())
            return false;
    return true;
}

void RenderPlan::sumInto (Node& destination, Node& n, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    const bool smoothing = n.audible.isSmoothing();
    // A track that is fully faded out does not mark the destination as fed, so it cannot keep a
    // group or the master awake.
    if (! smoothing && n.audible.getCurrentValue() <= 0.0f)
        return;

    auto& dest = destination.input;
    if (! std::exchange (destination.inputFed, true))
        dest.clear (0, numSamples);

    // The gain only ever aims at 0 or 1, so a settled gain above 0 is 1 and plain adding is
    // enough.
    if (! smoothing)
    {
        for (int ch = 0; ch < 2; ++ch)
            dest.addFrom (ch, 0, n.buffer, ch, 0, numSamples);
        return;
    }

    auto* l = dest.getWritePointer (0);
    auto* r = dest.getWritePointer (1);
    const auto* inL = n.buffer.getReadPointer (0);
    const auto* inR = n.buffer.getReadPointer (1);
    for (int i = 0; i < numSamples; ++i)
    {
        // Taken once per sample for both sides. A full fade lasts 240 samples at 48000 Hz and may
        // run on over several blocks.
        const auto g = n.audible.getNextValue();
        l[i] += inL[i] * g;
        r[i] += inR[i] * g;
    }
}

// A silenced track sends nothing more, and releases at once what it had left sounding.
void RenderPlan::sendToDevice (Node& n, bool silenced, MidiOutputSink* sink) noexcept ZENDREL_NONBLOCKING
{
    if (sink == nullptr || n.midiDevice.isEmpty())
        return;

    if (silenced)
    {
        if (! n.sentToDevice.any)
            return;
        // The block's own MIDI gives way to the note-offs. Releasing clears the flag, so the next
        // silenced block returns early.
        n.midi->clear();
        n.sentToDevice.release (*n.midi);
    }
    else
    {
        n.sentToDevice.follow (*n.midi);
    }

    if (! n.midi->isEmpty())
        sink->sendBlock (n.midiDevice, *n.midi, blockOffset, sampleRate);
}

void RenderPlan::releaseDepartedOutputs (MidiOutputSink* sink) noexcept ZENDREL_NONBLOCKING
{
    // Cleared even without a sink, so the release is tried once, in the first block after the
    // change of plan.
    departedPending = false;
    if (sink == nullptr)
        return;
    for (auto& d : departedOutputs)
    {
        releaseScratch->clear();
        d.notes.release (*releaseScratch);
        if (! releaseScratch->isEmpty())
            sink->sendBlock (d.device, *releaseScratch, blockOffset, sampleRate);
    }
}

// Releases what devices still sound outside a block. It shares releaseScratch and blockOffset with
// process(), so the two must not run at the same time.
void RenderPlan::releaseMidiOutputs (MidiOutputSink& sink)
{
    blockOffset = 0;
    releaseDepartedOutputs (&sink);
    for (auto& n : nodes)
    {
        if (n.destination != Destination::midiDevice || n.midiDevice.isEmpty() || ! n.sentToDevice.any)
            continue;
        releaseScratch->clear();
        n.sentToDevice.release (*releaseScratch);
        sink.sendBlock (n.midiDevice, *releaseScratch, 0, sampleRate);
    }
}

// Returns whether any node ran. The output is written only when the master runs and is otherwise
// left as the caller prepared it.
bool RenderPlan::process (float* const* output, int numOutputChannels, int offset, int numSamples,
                          double t0, bool playing, bool allNotesOff, MidiOutputSink* midiSink) noexcept ZENDREL_NONBLOCKING
{
    blockOffset = offset;
    // The flags for buses and inputs hold for one block. Left set, they would let an earlier
    // block's samples sound again.
    busFed.fill (false);
    for (auto& n : nodes)
        n.inputFed = false;
    master.inputFed = false;

    // Done before the nodes send, so a late note-off cannot cut a note that another track starts
    // on the same device in this block.
    if (departedPending)
        releaseDepartedOutputs (midiSink);

    // Worked out once, so one block uses the same answer for every track.
    const bool anySolo = anySoloed();
    bool ranAny = false;

    for (auto& n : nodes)
    {
        const bool silenced = isSilenced (n, anySolo);
        if (! wakes (n, playing, allNotesOff))
        {
            // Nothing comes out of it: a mute or solo change lands without a ramp.
            n.audible.setCurrentAndTargetValue (silenced ? 0.0f : 1.0f);
            continue;
        }
        ranAny = true;
        followQuiet (n, runNode (n, numSamples, t0, playing, allNotesOff, silenced, ! playing), playing, numSamples);

        if (n.destination == Destination::midiDevice)
        {
            sendToDevice (n, silenced, midiSink);
            continue;
        }

        n.audible.setTargetValue (silenced ? 0.0f : 1.0f);
        // The destination comes later in nodes, so what is added here is used in the same block.
        sumInto (n.destination == Destination::node ? nodes[(size_t) n.destinationNode] : master, n, numSamples);
    }

    // Checked after the loop, when it is known whether a track or a bus has fed the master.
    if (! wakes (master, playing, allNotesOff))
        return ranAny;

    followQuiet (master, runNode (master, numSamples, t0, playing, allNotesOff, false, ! playing), playing, numSamples);
    // Overwrites the output instead of adding to it. With one output channel only the left side is
    // used; channels beyond the second are not touched.
    for (int ch = 0; ch < juce::jmin (2, numOutputChannels); ++ch)
        juce::FloatVectorOperations::copy (output[ch] + offset, master.buffer.getReadPointer (ch), numSamples);
    return true;
}

} // namespace engine
