#include "RenderPlan.h"
#include "Edit.h"
#include "EditPlaybackContext.h"
#include <algorithm>
#include <cmath>
#include <utility>

namespace engine
{

RenderPlan::RenderPlan (Edit& e, double rate, int blockSize, bool isRendering, const RenderPlan* previous)
    : edit (e), sampleRate (rate), maxBlockSize (blockSize), rendering (isRendering), builtAfter (previous)
{
    clipScratch = std::make_unique<ClipScratch> (maxBlockSize);
    const int numTracks = edit.getNumAudioTracks();
    std::vector<Node> byIndex ((size_t) numTracks);

    for (int i = 0; i < numTracks; ++i)
        buildNode (byIndex[(size_t) i], edit.getAudioTrack (i)->getPluginList(), edit.getAudioTrack (i), previous);
    buildNode (master, edit.getMasterPluginList(), nullptr, previous);
    master.destination = -1;

    // Destinations and dependencies: a group after the tracks feeding it, an aux return after
    // every track sending to its bus.
    std::vector<std::vector<int>> dependsOn ((size_t) numTracks);
    std::vector<std::vector<int>> sendersOfBus ((size_t) AuxSendPlugin::maxBuses);

    for (int i = 0; i < numTracks; ++i)
    {
        auto& n = byIndex[(size_t) i];
        auto* t = n.track;
        if (t->getOutputKind() == AudioTrack::OutputKind::midiDevice)
        {
            n.destination = -2;
            n.midiDevice = t->getOutputMidiDeviceName();
        }
        else if (t->getOutputKind() == AudioTrack::OutputKind::track && t->getOutputTrack() != nullptr
                 && t->getOutputTrack()->getOutputKind() != AudioTrack::OutputKind::midiDevice)
            n.destination = t->getOutputTrack()->getIndex();
        else
            n.destination = -1;

        for (auto& s : n.slots)
            if (s.kind == SlotKind::auxSend)
                sendersOfBus[(size_t) static_cast<AuxSendPlugin*> (s.plugin)->getBusNumber()].push_back (i);
    }

    for (int i = 0; i < numTracks; ++i)
    {
        auto& n = byIndex[(size_t) i];
        if (n.destination >= 0)
        {
            dependsOn[(size_t) n.destination].push_back (i);
            byIndex[(size_t) n.destination].hasFeeders = true;
            byIndex[(size_t) n.destination].isSource = false;
        }
        for (auto& s : n.slots)
            if (s.kind == SlotKind::auxReturn)
            {
                n.isSource = false;
                for (auto sender : sendersOfBus[(size_t) static_cast<AuxReturnPlugin*> (s.plugin)->getBusNumber()])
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

    std::vector<int> position ((size_t) numTracks);
    for (int k = 0; k < numTracks; ++k)
        position[(size_t) order[(size_t) k]] = k;

    for (int i = 0; i < numTracks; ++i)
    {
        auto& n = byIndex[(size_t) i];
        for (int d = n.destination, guard = 0; d >= 0 && guard < numTracks; d = byIndex[(size_t) d].destination, ++guard)
            n.soloChain.push_back (position[(size_t) d]);
    }

    nodes.reserve ((size_t) numTracks);
    for (auto i : order)
    {
        auto& n = byIndex[(size_t) i];
        if (n.destination >= 0)
            n.destination = position[(size_t) n.destination];
        nodes.push_back (std::move (n));
    }

    buses.resize ((size_t) AuxSendPlugin::maxBuses);
    for (auto& b : buses)
        b.setSize (2, maxBlockSize);
}

void RenderPlan::buildNode (Node& n, PluginList& list, AudioTrack* track, const RenderPlan* previous)
{
    n.track = track;
    n.buffer.setSize (2, maxBlockSize);
    n.input.setSize (2, maxBlockSize);
    n.midi = std::make_unique<MidiMessageArray>();

    for (auto* p : list)
    {
        keepAlive.add (p);
        Slot s { p, SlotKind::plugin };
        if (dynamic_cast<AuxSendPlugin*> (p) != nullptr)
            s.kind = SlotKind::auxSend;
        else if (dynamic_cast<AuxReturnPlugin*> (p) != nullptr)
            s.kind = SlotKind::auxReturn;
        n.slots.push_back (s);
    }

    if (track == nullptr)
        return;

    bool anyStereo = false, anyWave = false;
    auto& cache = edit.getEngine().getAudioFileCache();

    for (auto* c : track->getClips())
    {
        if (auto* wave = dynamic_cast<WaveAudioClip*> (c))
        {
            if (auto source = cache.getSource (wave->getSourceFile()))
            {
                n.waveClips.push_back (std::make_unique<WaveClipPlayer> (*wave, std::move (source), *clipScratch, sampleRate, maxBlockSize));
                anyWave = true;
                anyStereo = anyStereo || n.waveClips.back()->getNumChannels() > 1;
            }
        }
        else if (auto* midiClip = dynamic_cast<MidiClip*> (c))
        {
            const MidiClipPlayer* before = nullptr;
            if (previous != nullptr)
                for (auto& pn : previous->nodes)
                    if (pn.track == track)
                        for (auto& mp : pn.midiClips)
                            if (mp->getClip() == midiClip)
                                before = mp.get();

            const int capacity = juce::jmax (2 * midiClip->getSequence().getMaxNotesEver(),
                                             before != nullptr ? before->getPassCapacity() : 0);
            n.midiClips.push_back (std::make_unique<MidiClipPlayer> (*midiClip, capacity));
            if (before != nullptr)
                midiHandover.emplace_back (n.midiClips.back().get(), before);
        }
    }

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

    // Mono tracks stay mono up to the plugin that makes them stereo.
    n.sourceChannels = (anyWave && ! anyStereo) ? 1 : 2;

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

void RenderPlan::takeStateFrom (const RenderPlan& previous) noexcept ZENDREL_NONBLOCKING
{
    if (&previous != builtAfter)
        return;
    for (auto& [now, before] : midiHandover)
        now->takeStateFrom (*before);

    for (auto& n : nodes)
        for (auto* orphan : n.orphans)
        {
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

void RenderPlan::runNode (Node& n, int numSamples, double t0, bool playing, bool allNotesOff, bool silenced) noexcept ZENDREL_NONBLOCKING
{
    auto& midi = *n.midi;
    midi.clear();
    n.buffer.clear (0, numSamples);
    int channels = n.sourceChannels;

    if (n.track != nullptr)
    {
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
            for (auto& mp : n.midiClips)
                mp->stopAll (midi);
        }

        if (playing)
        {
            for (auto& wp : n.waveClips)
                wp->addTo (n.buffer, channels, numSamples, t0);
            const auto bpm = edit.getTempoSequence().getBpm();
            for (auto& mp : n.midiClips)
                mp->render (midi, numSamples, t0, sampleRate, bpm);
        }
        else
        {
            for (auto& wp : n.waveClips)
                wp->reset();
            for (auto& mp : n.midiClips)
                mp->stopAll (midi);
        }

        n.track->readLiveMidi (midi);
        midi.sortByTimestamp();

        for (auto& [instance, target] : n.liveInputs)
            instance->processLiveAudio (*target, n.buffer, channels, blockOffset, numSamples, t0, sampleRate, playing);
    }

    if (n.hasFeeders || n.track == nullptr)
    {
        if (channels == 1)
            n.buffer.copyFrom (1, 0, n.buffer, 0, 0, numSamples);
        channels = 2;
        for (int ch = 0; ch < 2; ++ch)
            n.buffer.addFrom (ch, 0, n.input, ch, 0, numSamples);
    }

    // Views with one and two channels over the node's buffer, without allocating.
    float* chans[2] = { n.buffer.getWritePointer (0), n.buffer.getWritePointer (1) };
    juce::AudioBuffer<float> mono (chans, 1, maxBlockSize);
    auto makeStereo = [&]
    {
        if (channels == 1)
            n.buffer.copyFrom (1, 0, n.buffer, 0, 0, numSamples);
        channels = 2;
    };

    PluginRenderContext rc;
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
            send->addToBus (n.buffer, channels, buses[(size_t) send->getBusNumber()], 0, numSamples, silenced);
            continue;
        }

        if (s.kind == SlotKind::auxReturn)
        {
            makeStereo();
            auto& bus = buses[(size_t) static_cast<AuxReturnPlugin*> (s.plugin)->getBusNumber()];
            for (int ch = 0; ch < 2; ++ch)
                n.buffer.addFrom (ch, 0, bus, ch, 0, numSamples);
            continue;
        }

        if (! s.plugin->isEnabled())
            continue;

        const int outChannels = juce::jlimit (1, 2, s.plugin->getNumOutputChannelsGivenInputs (channels));
        if (outChannels > channels)
            makeStereo();
        rc.destBuffer = channels == 1 ? &mono : &n.buffer;
        s.plugin->applyToBuffer (rc);
        channels = juce::jmin (channels, outChannels);
    }

    if (channels == 1)
        n.buffer.copyFrom (1, 0, n.buffer, 0, 0, numSamples);
}

void RenderPlan::process (float* const* output, int numOutputChannels, int offset, int numSamples,
                          double t0, bool playing, bool allNotesOff, MidiOutputSink* midiSink) noexcept ZENDREL_NONBLOCKING
{
    blockOffset = offset;
    for (auto& b : buses)
        b.clear (0, numSamples);
    for (auto& n : nodes)
        n.input.clear (0, numSamples);
    master.input.clear (0, numSamples);

    bool anySolo = false;
    for (auto& n : nodes)
        anySolo = anySolo || (n.track->isSolo() && (n.isSource || n.hasFeeders));

    for (auto& n : nodes)
    {
        bool silenced = n.track->isMuted();
        if (anySolo && n.isSource && ! n.track->isSolo())
        {
            bool groupSoloed = false;
            for (auto g : n.soloChain)
                groupSoloed = groupSoloed || nodes[(size_t) g].track->isSolo();
            silenced = silenced || ! groupSoloed;
        }

        runNode (n, numSamples, t0, playing, allNotesOff, silenced);

        if (silenced)
            continue;
        if (n.destination == -2)
        {
            if (midiSink != nullptr && n.midiDevice.isNotEmpty() && ! n.midi->isEmpty())
                midiSink->sendBlock (n.midiDevice, *n.midi, t0, sampleRate);
            continue;
        }
        auto& dest = n.destination >= 0 ? nodes[(size_t) n.destination].input : master.input;
        for (int ch = 0; ch < 2; ++ch)
            dest.addFrom (ch, 0, n.buffer, ch, 0, numSamples);
    }

    runNode (master, numSamples, t0, playing, allNotesOff, false);

    for (int ch = 0; ch < juce::jmin (2, numOutputChannels); ++ch)
        juce::FloatVectorOperations::copy (output[ch] + offset, master.buffer.getReadPointer (ch), numSamples);
}

} // namespace engine
