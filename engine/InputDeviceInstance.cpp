#include "InputDeviceInstance.h"
#include "DeviceManager.h"
#include "Edit.h"
#include <cmath>
#include <algorithm>
#include <map>
#include <utility>
#include "MessageThread.h"

namespace engine
{

void LiveMidiBuffer::add (const juce::MidiMessage& m)
{
    const juce::ScopedLock sl (lock);
    queued.push_back (m);
}

void LiveMidiBuffer::readAll (std::vector<juce::MidiMessage>& dest)
{
    const juce::ScopedLock sl (lock);
    dest.insert (dest.end(), queued.begin(), queued.end());
    queued.clear();
}

int LiveMidiBuffer::getNumQueued() const
{
    const juce::ScopedLock sl (lock);
    return (int) queued.size();
}

juce::File makeRecordingFile (const juce::File& folder, const juce::String& trackName)
{
    auto base = juce::File::createLegalFileName (trackName.trim());
    if (base.isEmpty())
        base = "Track";
    return folder.getNonexistentChildFile (base + " Take", ".wav", false);
}

//==============================================================================
InputDeviceInstance::InputDeviceInstance (Edit& e, std::shared_ptr<InputDevice> d)
    : edit (e), transport (e.getTransport()), owner (*d), device (std::move (d)), liveMidi (std::make_shared<LiveMidiBuffer>())
{
    if (auto* midi = dynamic_cast<MidiInputDevice*> (device.get()))
        midi->addInstance (this);
}

// Destroyed only where no callback can be inside the graph that reaches it any more.
InputDeviceInstance::~InputDeviceInstance()
{
    disconnect();
}

void InputDeviceInstance::disconnect()
{
    if (auto* midi = dynamic_cast<MidiInputDevice*> (device.get()))
        midi->removeInstance (this);

    auto& writerThread = owner.getDeviceManager().getWriterThread();
    for (auto& t : targets)
    {
        t.writer.store (nullptr);
        if (t.ownedWriter != nullptr)
        {
            writerThread.removeTimeSliceClient (t.ownedWriter.get());
            t.ownedWriter->onComplete = nullptr;
        }
    }
}

InputDeviceInstance::Target* InputDeviceInstance::find (const AudioTrack& track) const noexcept
{
    for (auto& t : targets)
        if (t.track == &track)
            return const_cast<Target*> (&t);
    return nullptr;
}

InputDeviceInstance::Target* InputDeviceInstance::getTargetFor (const AudioTrack& track) noexcept
{
    return find (track);
}

juce::Result InputDeviceInstance::setTarget (AudioTrack& track, bool moveToTrack)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (&track.getEdit() != &edit)
        return juce::Result::fail ("The track belongs to another edit.");
    if (! owner.isEnabled())
        return juce::Result::fail ("The input \"" + owner.getName() + "\" is disabled.");
    if (isRecordingActive())
        return juce::Result::fail ("The input \"" + owner.getName() + "\" is recording.");

    if (moveToTrack)
        for (auto* other : getTargetTracks())
            if (other != &track)
                removeTarget (*other);

    if (find (track) != nullptr)
        return juce::Result::ok();

    for (auto& t : targets)
    {
        if (t.track != nullptr)
            continue;
        {
            const juce::ScopedLock sl (midiLock);
            t.armed = false;
            t.track = &track;
        }
        edit.structureChanged (false);
        return juce::Result::ok();
    }
    return juce::Result::fail ("The input \"" + owner.getName() + "\" already feeds too many tracks.");
}

juce::Result InputDeviceInstance::removeTarget (AudioTrack& track)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    auto* t = find (track);
    if (t == nullptr)
        return juce::Result::fail ("The track is not a target of this input.");
    if (t->active.load() || t->ownedWriter != nullptr)
        return juce::Result::fail ("The input \"" + owner.getName() + "\" is recording onto this track.");
    {
        const juce::ScopedLock sl (midiLock);
        t->armed = false;
        t->track = nullptr;
    }
    // At once: the render plan must let go of the target before it is used again.
    edit.structureChanged (true);
    return juce::Result::ok();
}

bool InputDeviceInstance::isOnTargetTrack (const AudioTrack& track, int) const
{
    return find (track) != nullptr;
}

juce::Array<AudioTrack*> InputDeviceInstance::getTargetTracks() const
{
    juce::Array<AudioTrack*> result;
    for (auto& t : targets)
        if (t.track != nullptr)
            result.add (t.track);
    return result;
}

void InputDeviceInstance::setRecordingEnabled (const AudioTrack& track, bool enabled)
{
    if (auto* t = find (track))
        t->armed = enabled;
}

bool InputDeviceInstance::isRecordingEnabled (const AudioTrack& track) const
{
    auto* t = find (track);
    return t != nullptr && t->armed.load();
}

bool InputDeviceInstance::isArmed() const
{
    for (auto& t : targets)
        if (t.track != nullptr && t.armed.load())
            return true;
    return false;
}

bool InputDeviceInstance::isRecording (const AudioTrack& track) const
{
    auto* t = find (track);
    auto& transport = edit.getTransport();
    return t != nullptr && t->active.load() && transport.isRecording()
        && (t->capturing.load() || transport.getPosition() >= t->punchIn - 1.0e-9);
}

bool InputDeviceInstance::isRecordingActive (const AudioTrack& track) const
{
    auto* t = find (track);
    return t != nullptr && (t->active.load() || t->ownedWriter != nullptr);
}

bool InputDeviceInstance::isRecordingActive() const
{
    for (auto& t : targets)
        if (t.track != nullptr && (t.active.load() || t.ownedWriter != nullptr))
            return true;
    return false;
}

double InputDeviceInstance::getPunchInTime (const AudioTrack& track) const
{
    auto* t = find (track);
    if (t == nullptr || ! (t->active.load() || t->ownedWriter != nullptr))
        return std::numeric_limits<double>::quiet_NaN();
    return t->punchIn;
}

juce::File InputDeviceInstance::getRecordingFile (const AudioTrack& track) const
{
    auto* t = find (track);
    return t != nullptr && t->ownedWriter != nullptr ? t->ownedWriter->getFile() : juce::File();
}

//==============================================================================
void InputDeviceInstance::processLiveAudio (Target& target, juce::AudioBuffer<float>& buffer, int channels, int inputOffset,
                                            int numSamples, double t0, double sampleRate, bool playing) noexcept ZENDREL_NONBLOCKING
{
    auto& wave = static_cast<WaveInputDevice&> (owner);
    const auto& in = owner.getDeviceManager().getLiveDriver().getLiveInput();
    const int first = wave.getFirstChannel();
    const int numIn = wave.getNumChannels();

    if (! wave.isEnabled() || in.channels == nullptr || first + numIn > in.numChannels || inputOffset + numSamples > in.numSamples)
        return;

    const float* src[2] = { in.channels[first] + inputOffset, in.channels[first + numIn - 1] + inputOffset };

    if (wave.isMonitoring())
    {
        if (channels == 1 && numIn == 2)
        {
            buffer.addFrom (0, 0, src[0], numSamples, 0.5f);
            buffer.addFrom (0, 0, src[1], numSamples, 0.5f);
        }
        else
        {
            for (int ch = 0; ch < channels; ++ch)
                buffer.addFrom (ch, 0, src[juce::jmin (ch, numIn - 1)], numSamples);
        }
    }

    if (auto* w = target.writer.load(); w != nullptr && playing)
    {
        // What arrives now was played against what the player heard a round trip ago: the
        // sample at the punch-in is the one that much later.
        const double roundTrip = (in.inputLatency + in.outputLatency) / sampleRate;
        const auto i0 = (int) juce::jlimit (0.0, (double) numSamples, std::ceil ((target.punchIn + roundTrip - t0) * sampleRate - 1.0e-6));
        if (i0 < numSamples)
        {
            w->push (src, numIn, i0, numSamples - i0);
            target.capturing.store (true);
        }
    }
}

void InputDeviceInstance::handleIncomingMidi (const juce::MidiMessage& m)
{
    const juce::ScopedLock sl (midiLock);
    const auto sourceId = (std::uint64_t) owner.getDeviceID().hashCode64();

    if (owner.isMonitoring() && m.getRawDataSize() <= 8)
        for (auto& t : targets)
            if (t.track != nullptr)
                t.track->injectLiveMidiMessage (m, sourceId);

    if (! midiRecording.load())
        return;

    const auto time = owner.getDeviceManager().getLiveDriver().getLiveEditTime (transport);
    bool captured = false;
    for (auto& t : targets)
    {
        if (t.track == nullptr || ! t.active.load() || time < t.punchIn - 1.0e-9)
            continue;
        auto copy = m;
        copy.setTimeStamp (time);
        t.midiTake.push_back (copy);
        t.capturing.store (true);
        captured = true;
    }
    if (captured)
    {
        auto copy = m;
        copy.setTimeStamp (time);
        liveMidi->add (copy);
    }
}

//==============================================================================
juce::Result InputDeviceInstance::prepareRecording (double punchIn, double sampleRate)
{
    auto& dm = owner.getDeviceManager();

    for (auto& t : targets)
    {
        if (t.track == nullptr || ! t.armed.load())
            continue;

        t.punchIn = punchIn;
        t.discard = false;

        if (isMidi())
        {
            const juce::ScopedLock sl (midiLock);
            t.midiTake.clear();
            continue;
        }

        if (edit.getEditFile() == juce::File())
            return juce::Result::fail ("The edit has no folder to record into.");

        auto& wave = static_cast<WaveInputDevice&> (owner);
        const auto file = makeRecordingFile (edit.getEditFile().getParentDirectory(), t.track->getName());
        auto listener = dm.getRecordingThumbnailManager().createFor (file);
        auto writer = RecordingWriter::create (file, sampleRate, wave.getNumChannels(), wave.getBitDepth(), listener);
        if (writer == nullptr)
        {
            dm.getRecordingThumbnailManager().release (file);
            return juce::Result::fail ("Cannot create the recording file " + file.getFullPathName());
        }
        auto* inputs = &edit.getEditInputDevices();
        writer->onComplete = [inputs] { inputs->recordingCompleted(); };
        t.ownedWriter = std::move (writer);
    }
    return juce::Result::ok();
}

void InputDeviceInstance::abandonPreparedRecording()
{
    for (auto& t : targets)
        if (t.ownedWriter != nullptr && ! t.active.load())
        {
            const auto file = t.ownedWriter->getFile();
            t.ownedWriter.reset();
            file.deleteFile();
            owner.getDeviceManager().getRecordingThumbnailManager().release (file);
        }
}

void InputDeviceInstance::startPreparedRecording()
{
    auto& writerThread = owner.getDeviceManager().getWriterThread();
    for (auto& t : targets)
    {
        if (t.track == nullptr || ! t.armed.load())
            continue;
        t.capturing = false;
        t.active = true;
        if (t.ownedWriter != nullptr)
        {
            writerThread.addTimeSliceClient (t.ownedWriter.get());
            t.writer.store (t.ownedWriter.get());
        }
    }
    if (isMidi())
        midiRecording = true;
}

void InputDeviceInstance::stopRecording (double stopTime, bool discard)
{
    midiRecording = false;
    for (auto& t : targets)
        t.writer.store (nullptr);

    auto& dm = owner.getDeviceManager();
    for (auto& t : targets)
    {
        if (! t.active.load())
            continue;
        t.stopTime = stopTime;
        t.discard = discard;

        if (isMidi())
        {
            if (! discard)
                makeMidiClip (t);
            const juce::ScopedLock sl (midiLock);
            t.midiTake.clear();
            t.active = false;
            t.capturing = false;
        }
        else if (auto* writer = t.ownedWriter.get())
        {
            // The file is closed after the last block a callback under way may still push.
            dm.getLiveDriver().afterAudioPass ([&t, writer, &dm]
            {
                if (t.ownedWriter.get() != writer)
                    return;
                writer->finish();
                dm.getWriterThread().notify();
            });
        }
        t.active = false;
    }
}

bool InputDeviceInstance::finishCompletedRecordings()
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    bool stillWriting = false;
    auto& dm = owner.getDeviceManager();

    for (auto& t : targets)
    {
        if (t.ownedWriter == nullptr || t.active.load())
            continue;
        if (! t.ownedWriter->isComplete())
        {
            stillWriting = true;
            continue;
        }

        dm.getWriterThread().removeTimeSliceClient (t.ownedWriter.get());
        const auto file = t.ownedWriter->getFile();
        if (const auto report = t.ownedWriter->getReport(); report.samplesLost > 0 || report.writeFailed)
            edit.getEditInputDevices().addRecordingReport (report);
        const auto length = (double) t.ownedWriter->getNumSamplesWritten() / t.ownedWriter->getSampleRate();
        t.ownedWriter.reset();
        t.capturing = false;

        WaveAudioClip* clip = nullptr;
        if (! t.discard && length > 0.0 && t.track != nullptr)
            clip = t.track->insertWaveClip (file.getFileNameWithoutExtension(), file, { t.punchIn, t.punchIn + length, 0.0 });
        if (clip == nullptr)
            file.deleteFile();
        dm.getRecordingThumbnailManager().release (file);
    }
    return stillWriting;
}

void InputDeviceInstance::makeMidiClip (Target& t)
{
    std::vector<juce::MidiMessage> messages;
    {
        const juce::ScopedLock sl (midiLock);
        messages = t.midiTake;
    }
    if (t.track == nullptr || ! (t.stopTime > t.punchIn))
        return;

    // By time, keeping the arrival order of messages with the same time.
    std::vector<size_t> order (messages.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort (order.begin(), order.end(), [&] (size_t a, size_t b)
    {
        const auto ta = messages[a].getTimeStamp(), tb = messages[b].getTimeStamp();
        return ta != tb ? ta < tb : a < b;
    });

    struct Played { int note, channel, velocity; double start, end; };
    std::vector<Played> notes;
    std::map<std::pair<int, int>, size_t> sounding;
    auto close = [&] (int channel, int note, double time)
    {
        auto i = sounding.find ({ channel, note });
        if (i == sounding.end())
            return;
        notes[i->second].end = juce::jmax (time, notes[i->second].start);
        sounding.erase (i);
    };

    for (auto index : order)
    {
        const auto& m = messages[index];
        const auto time = juce::jmin (m.getTimeStamp(), t.stopTime);
        if (m.isNoteOn())
        {
            close (m.getChannel(), m.getNoteNumber(), time);
            sounding[{ m.getChannel(), m.getNoteNumber() }] = notes.size();
            notes.push_back ({ m.getNoteNumber(), m.getChannel(), (int) m.getVelocity(), time, t.stopTime });
        }
        else if (m.isNoteOff())
        {
            close (m.getChannel(), m.getNoteNumber(), time);
        }
        else if (m.isAllNotesOff() || m.isAllSoundOff())
        {
            for (int n = 0; n < 128; ++n)
                close (m.getChannel(), n, time);
        }
    }

    if (notes.empty())
        return;

    auto& tempo = edit.getTempoSequence();
    auto* clip = t.track->insertMIDIClip (t.track->getName() + " Take", { t.punchIn, t.stopTime });
    if (clip == nullptr)
        return;
    clip->setMidiChannel (notes.front().channel);
    for (auto& n : notes)
        clip->getSequence().addNote (n.note, tempo.toBeats (n.start - t.punchIn), juce::jmax (1.0e-6, tempo.toBeats (n.end - n.start)),
                                     juce::jlimit (1, 127, n.velocity), 0);
}

//==============================================================================
EditInputDevices::EditInputDevices (Edit& e)
    : edit (e), liveDriver (std::make_unique<LiveContextDriver> (e.getEngine().getDeviceManager().getLiveDriver(), e.getTransport()))
{
}

EditInputDevices::~EditInputDevices()
{
    disconnect();
    instances.clear();
}

void EditInputDevices::disconnect()
{
    cancelPendingUpdate();
    for (auto& i : instances)
        i->disconnect();
}

void EditInputDevices::sync()
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    auto& dm = edit.getEngine().getDeviceManager();
    std::vector<std::shared_ptr<InputDevice>> wanted;
    for (int i = 0; i < dm.getNumWaveInDevices(); ++i)
        wanted.push_back (dm.getSharedWaveInDevice (i));
    for (auto& m : dm.getMidiInDevices())
        wanted.push_back (m);

    for (auto i = instances.begin(); i != instances.end();)
    {
        bool keep = (*i)->isRecordingActive();
        for (auto& d : wanted)
            keep = keep || (d.get() == &(*i)->owner && d->isEnabled());
        if (keep)
        {
            ++i;
            continue;
        }
        for (auto* track : (*i)->getTargetTracks())
            (*i)->removeTarget (*track);
        // A callback under way may still be using it through the graph it was in.
        (*i)->disconnect();
        std::shared_ptr<InputDeviceInstance> gone (std::move (*i));
        i = instances.erase (i);
        dm.getLiveDriver().afterAudioPass ([gone] {});
    }

    for (auto& d : wanted)
    {
        if (! d->isEnabled())
            continue;
        bool present = false;
        for (auto& i : instances)
            present = present || &i->owner == d.get();
        if (! present)
            instances.push_back (std::make_unique<InputDeviceInstance> (edit, d));
    }
}

juce::Array<InputDeviceInstance*> EditInputDevices::getAllInputDevices()
{
    sync();
    return getInstances();
}

juce::Array<InputDeviceInstance*> EditInputDevices::getInstances() const
{
    juce::Array<InputDeviceInstance*> result;
    for (auto& i : instances)
        result.add (i.get());
    return result;
}

InputDeviceInstance* EditInputDevices::getInputFor (const InputDevice& device)
{
    sync();
    for (auto& i : instances)
        if (&i->owner == &device)
            return i.get();
    return nullptr;
}

bool EditInputDevices::isAnyArmed() const
{
    for (auto& i : instances)
        if (i->isArmed() && i->owner.isEnabled())
            return true;
    return false;
}

bool EditInputDevices::isAnyRecordingActive() const
{
    for (auto& i : instances)
        if (i->isRecordingActive())
            return true;
    return false;
}

bool EditInputDevices::startRecording (double punchIn)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    const auto rate = edit.getTransport().getPlaybackSampleRate();
    for (auto& i : instances)
    {
        if (! i->isArmed() || ! i->owner.isEnabled())
            continue;
        if (i->prepareRecording (punchIn, rate).failed())
        {
            for (auto& j : instances)
                j->abandonPreparedRecording();
            return false;
        }
    }
    for (auto& i : instances)
        if (i->isArmed() && i->owner.isEnabled())
            i->startPreparedRecording();
    return true;
}

void EditInputDevices::stopRecording (double stopTime, bool discard)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    for (auto& i : instances)
        i->stopRecording (stopTime, discard);
    triggerAsyncUpdate();
}

std::vector<RecordingReport> EditInputDevices::takeRecordingReports()
{
    return std::exchange (reports, {});
}

void EditInputDevices::handleAsyncUpdate()
{
    for (auto& i : instances)
        i->finishCompletedRecordings();
}

} // namespace engine
