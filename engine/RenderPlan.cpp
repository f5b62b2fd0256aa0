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
    // First sample index of a block starting at t0 whose time is at or after t.
    int sampleIndexAt (double t, double t0, double rate, int numSamples) noexcept
    {
        const auto i = std::ceil ((t - t0) * rate - 1.0e-6);
        return (int) juce::jlimit (0.0, (double) numSamples, i);
    }

    bool sameTime (double a, double b, double rate) noexcept
    {
        return std::abs (a - b) * rate < 0.5;
    }
}

//==============================================================================
WaveClipPlayer::WaveClipPlayer (WaveAudioClip& c, std::shared_ptr<MappedAudioSource> src, double rate, int maxBlockSize)
    : clip (&c), source (std::move (src)), outputRate (rate),
      numChannels (juce::jlimit (1, 2, source->getInfo().numChannels)),
      resampling (std::abs (source->getInfo().sampleRate - rate) > 1.0e-6)
{
    const int planarSize = juce::jmax (maxBlockSize, inputChunk);
    planar.setSize (numChannels, planarSize);
    intScratch.allocate ((size_t) (numChannels * planarSize), true);
    for (int ch = 0; ch < numChannels; ++ch)
        intChannels[ch] = intScratch.get() + ch * planarSize;

    if (resampling)
    {
        int error = 0;
        resampler = src_new (SRC_SINC_MEDIUM_QUALITY, numChannels, &error);
        interleavedIn.resize ((size_t) (inputChunk * numChannels));
        interleavedOut.resize ((size_t) (maxBlockSize * numChannels));
    }
}

WaveClipPlayer::~WaveClipPlayer()
{
    if (resampler != nullptr)
        src_delete (resampler);
}

void WaveClipPlayer::readSource (juce::int64 start, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    float* dest[2] = { planar.getWritePointer (0), planar.getWritePointer (numChannels - 1) };
    source->read (dest, numChannels, start, numSamples, intChannels);
}

void WaveClipPlayer::readDirect (int numSamples, double tStart) noexcept ZENDREL_NONBLOCKING
{
    const auto pos = clip->getPosition();
    const auto first = (juce::int64) std::llround ((tStart - pos.start + pos.offset) * source->getInfo().sampleRate);
    readSource (first, numSamples);
}

void WaveClipPlayer::readResampled (int numSamples, double tStart) noexcept ZENDREL_NONBLOCKING
{
    if (resampler == nullptr)
    {
        planar.clear();
        return;
    }

    const auto pos = clip->getPosition();
    // A jump, or the clip moved under the playhead: start reading afresh at the right place.
    if (needsSeek || ! sameTime (tStart, expectedNextTime, outputRate)
        || pos.start != expectedClipStart || pos.offset != expectedOffset)
    {
        expectedClipStart = pos.start;
        expectedOffset = pos.offset;
        src_reset (resampler);
        sourceReadPos = (juce::int64) std::llround ((tStart - pos.start + pos.offset) * source->getInfo().sampleRate);
        inputAvailable = 0;
        inputOffset = 0;
        needsSeek = false;
    }

    const auto ratio = outputRate / source->getInfo().sampleRate;
    int produced = 0;

    while (produced < numSamples)
    {
        if (inputAvailable == 0)
        {
            readSource (sourceReadPos, inputChunk);
            for (int i = 0; i < inputChunk; ++i)
                for (int ch = 0; ch < numChannels; ++ch)
                    interleavedIn[(size_t) (i * numChannels + ch)] = planar.getSample (ch, i);
            sourceReadPos += inputChunk;
            inputAvailable = inputChunk;
            inputOffset = 0;
        }

        SRC_DATA d {};
        d.data_in = interleavedIn.data() + inputOffset * numChannels;
        d.input_frames = inputAvailable;
        d.data_out = interleavedOut.data() + produced * numChannels;
        d.output_frames = numSamples - produced;
        d.src_ratio = ratio;
        d.end_of_input = 0;

        if (src_process (resampler, &d) != 0 || (d.input_frames_used == 0 && d.output_frames_gen == 0))
            break;

        inputOffset += (int) d.input_frames_used;
        inputAvailable -= (int) d.input_frames_used;
        produced += (int) d.output_frames_gen;
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* out = planar.getWritePointer (ch);
        for (int i = 0; i < produced; ++i)
            out[i] = interleavedOut[(size_t) (i * numChannels + ch)];
        for (int i = produced; i < numSamples; ++i)
            out[i] = 0.0f;
    }

    expectedNextTime = tStart + numSamples / outputRate;
}

void WaveClipPlayer::addTo (juce::AudioBuffer<float>& dest, int destChannels, int numSamples, double t0) noexcept ZENDREL_NONBLOCKING
{
    const auto pos = clip->getPosition();
    const int i0 = sampleIndexAt (pos.start, t0, outputRate, numSamples);
    const int i1 = sampleIndexAt (pos.end, t0, outputRate, numSamples);

    if (i1 <= i0 || clip->isMuted())
    {
        needsSeek = true;
        return;
    }

    const int n = i1 - i0;
    const double tStart = t0 + i0 / outputRate;

    if (resampling)
        readResampled (n, tStart);
    else
        readDirect (n, tStart);

    // Inside the fades the gain is constant; only the ramps need a gain per sample.
    const double tEnd = tStart + (n - 1) / outputRate;
    const bool inFade = tStart < pos.start + clip->getFadeIn() || tEnd > pos.end - clip->getFadeOut();

    for (int ch = 0; ch < destChannels; ++ch)
    {
        auto* out = dest.getWritePointer (ch, i0);
        const auto* in = planar.getReadPointer (juce::jmin (ch, numChannels - 1));
        if (! inFade)
        {
            juce::FloatVectorOperations::addWithMultiply (out, in, clip->getGainAt (tStart), n);
            continue;
        }
        for (int i = 0; i < n; ++i)
            out[i] += in[i] * clip->getGainAt (tStart + i / outputRate);
    }
}

//==============================================================================
MidiClipPlayer::MidiClipPlayer (MidiClip& c, int passCapacity) : clip (&c)
{
    for (auto& n : c.getSequence())
    {
        latest.push_back ({ n.startBeat, (juce::uint8) n.noteNumber, (juce::uint8) n.velocity, true });
        latest.push_back ({ n.startBeat + n.lengthBeats, (juce::uint8) n.noteNumber, 0, false });
    }
    // By time; at one time note-offs first, so that a repeated note restarts cleanly.
    std::sort (latest.begin(), latest.end(), [] (const Event& a, const Event& b)
    {
        if (a.beat != b.beat)
            return a.beat < b.beat;
        if (a.isNoteOn != b.isNoteOn)
            return ! a.isNoteOn;
        return a.note < b.note;
    });
    pass.resize ((size_t) juce::jmax ((int) latest.size(), passCapacity));
}

void MidiClipPlayer::takeStateFrom (const MidiClipPlayer& other) noexcept ZENDREL_NONBLOCKING
{
    if (other.numPass > (int) pass.size())
        return; // cannot happen: capacities follow the largest list; start afresh if it did
    std::copy (other.pass.begin(), other.pass.begin() + other.numPass, pass.begin());
    numPass = other.numPass;
    nextEvent = other.nextEvent;
    inPass = other.inPass;
    expectedNextTime = other.expectedNextTime;
    soundingChannel = other.soundingChannel;
    sounding = other.sounding;
}

void MidiClipPlayer::endPass (MidiMessageArray& dest, double timeInBlock) noexcept ZENDREL_NONBLOCKING
{
    for (int n = 0; n < 128; ++n)
        if (sounding[(size_t) n])
            dest.addMidiMessage (juce::MidiMessage::noteOff (soundingChannel, n), timeInBlock);
    sounding.fill (false);
    inPass = false;
}

void MidiClipPlayer::stopAll (MidiMessageArray& dest) noexcept ZENDREL_NONBLOCKING
{
    endPass (dest, 0.0);
}

void MidiClipPlayer::render (MidiMessageArray& dest, int numSamples, double t0, double rate, double bpm) noexcept ZENDREL_NONBLOCKING
{
    const auto pos = clip->getPosition();
    const double t1 = t0 + numSamples / rate;

    if (inPass && ! sameTime (t0, expectedNextTime, rate))
        endPass (dest, 0.0);
    expectedNextTime = t1;

    const bool overlaps = pos.start < t1 && t0 < pos.end && ! clip->isMuted();
    if (! overlaps)
    {
        if (inPass)
            endPass (dest, 0.0);
        return;
    }

    const double secondsPerBeat = 60.0 / bpm;
    auto eventTime = [&] (const Event& e) { return pos.start + e.beat * secondsPerBeat - pos.offset; };

    if (! inPass)
    {
        numPass = (int) latest.size();
        std::copy (latest.begin(), latest.end(), pass.begin());
        nextEvent = 0;
        // Entering mid-clip: what started before is skipped (its note-off finds nothing sounding).
        const double from = juce::jmax (t0, pos.start);
        while (nextEvent < numPass && eventTime (pass[(size_t) nextEvent]) < from - 0.5 / rate)
            ++nextEvent;
        soundingChannel = clip->getMidiChannel();
        inPass = true;
    }

    const double until = juce::jmin (t1, pos.end);
    for (; nextEvent < numPass; ++nextEvent)
    {
        const auto& e = pass[(size_t) nextEvent];
        const auto t = eventTime (e);
        const int index = sampleIndexAt (t, t0, rate, numSamples);
        if (t >= until - 0.5 / rate || index >= numSamples)
            break;
        const double ts = index / rate;

        if (e.isNoteOn)
        {
            if (sounding[e.note])
                dest.addMidiMessage (juce::MidiMessage::noteOff (soundingChannel, e.note), ts);
            dest.addMidiMessage (juce::MidiMessage::noteOn (soundingChannel, e.note, e.velocity), ts);
            sounding[e.note] = true;
        }
        else if (sounding[e.note])
        {
            dest.addMidiMessage (juce::MidiMessage::noteOff (soundingChannel, e.note), ts);
            sounding[e.note] = false;
        }
    }

    if (pos.end <= t1)
        endPass (dest, sampleIndexAt (pos.end, t0, rate, numSamples) / rate);
}

//==============================================================================
RenderPlan::RenderPlan (Edit& e, double rate, int blockSize, bool isRendering, const RenderPlan* previous)
    : edit (e), sampleRate (rate), maxBlockSize (blockSize), rendering (isRendering), builtAfter (previous)
{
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
                n.waveClips.push_back (std::make_unique<WaveClipPlayer> (*wave, std::move (source), sampleRate, maxBlockSize));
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
