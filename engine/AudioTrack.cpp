/*
 * Keeps a track's clips, output routing and queue of live MIDI. Changes to clips and routing
 * happen on the message thread and are reported to the edit through structureChanged, after the
 * track's own state is updated. Live messages take another path: injectLiveMidiMessage writes them
 * into a fixed ring under a lock shared by writers, and readLiveMidi empties it on the audio
 * thread without that lock.
 */
#include "AudioTrack.h"
#include "Edit.h"
#include "MessageThread.h"

namespace engine
{

AudioTrack::AudioTrack (Edit& e, int i) : edit (e), index (i), pluginList (e) {}

AudioTrack::~AudioTrack()
{
    // Clips are reference counted and can outlive the track, so the flag is cleared for whoever
    // still holds one.
    for (auto* c : clips)
        c->onTrack = false;
}

void AudioTrack::setName (const juce::String& newName)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    name = newName.substring (0, maxNameLength);
}

AuxSendPlugin* AudioTrack::getAuxSendPlugin (int busNumber) const noexcept
{
    for (auto* p : pluginList)
        if (auto* send = dynamic_cast<AuxSendPlugin*> (p))
            if (send->getBusNumber() == busNumber)
                return send;
    return nullptr;
}

void AudioTrack::setOutputToDefault()
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (outputKind == OutputKind::master)
        return;
    outputKind = OutputKind::master;
    outputTrack = nullptr;
    outputMidiDevice.clear();
    edit.structureChanged (true);
}

void AudioTrack::setOutputToTrack (AudioTrack& destination)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    // Routing to itself, to a track of another edit, or to the current destination changes
    // nothing.
    if (&destination == this || &destination.getEdit() != &edit
        || (outputKind == OutputKind::track && outputTrack == &destination))
        return;
    outputKind = OutputKind::track;
    outputTrack = &destination;
    outputMidiDevice.clear();
    edit.structureChanged (true);
}

void AudioTrack::setOutputToMidiDevice (const juce::String& deviceName)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (outputKind == OutputKind::midiDevice && outputMidiDevice == deviceName)
        return;
    outputKind = OutputKind::midiDevice;
    outputTrack = nullptr;
    outputMidiDevice = deviceName;
    edit.structureChanged (true);
}

WaveAudioClip* AudioTrack::insertWaveClip (const juce::String& clipName, const juce::File& file, ClipPosition pos, bool deleteExisting)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (! std::isfinite (pos.start) || ! std::isfinite (pos.end) || ! (pos.end > pos.start))
        return nullptr;

    // The header is checked before anything is removed, so an unreadable file leaves the existing
    // clips in place.
    auto info = edit.getEngine().getAudioFileCache().readInfo (file);
    if (! info.isValid())
        return nullptr;

    // Runs backwards because removeClip shifts the later clips down by one index.
    if (deleteExisting)
        for (int i = clips.size(); --i >= 0;)
            if (clips[i]->getPosition().getTimeRange().overlaps (pos.getTimeRange()))
                removeClip (clips[i].get());

    auto* clip = new WaveAudioClip (*this, clipName, pos, std::move (info));
    clips.add (clip);
    edit.structureChanged (false);
    return clip;
}

WaveAudioClip* AudioTrack::insertClipAfter (WaveAudioClip::Ptr newClip, const Clip* after)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (newClip == nullptr || &newClip->getTrack() != this)
        return nullptr;
    const auto at = clips.indexOf (after);
    // With after at index 2 the clip goes in at 3; when after is not on this track, -1 appends.
    clips.insert (at < 0 ? -1 : at + 1, newClip.get());
    edit.structureChanged (false);
    return newClip.get();
}

MidiClip* AudioTrack::insertMIDIClip (const juce::String& clipName, TimeRange range)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (! std::isfinite (range.start) || ! std::isfinite (range.end) || range.isEmpty())
        return nullptr;
    auto* clip = new MidiClip (*this, clipName, { range.start, range.end, 0.0 });
    clips.add (clip);
    edit.structureChanged (false);
    return clip;
}

bool AudioTrack::removeClip (Clip* clip)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    const auto i = clips.indexOf (clip);
    if (i < 0)
        return false;
    // Holds a reference across the removal, since the array may own the last one and the edit has
    // yet to be given the clip.
    Clip::Ptr keep (clip);
    clip->onTrack = false;
    clips.remove (i);
    edit.keepRemovedClip (keep);
    edit.structureChanged (true);
    return true;
}

void AudioTrack::injectLiveMidiMessage (const juce::MidiMessage& m, std::uint64_t sourceId)
{
    // Long messages would allocate when copied on the audio thread.
    if (m.getRawDataSize() > 3)
        return;

    const juce::SpinLock::ScopedLockType sl (liveMidiWriteLock);
    int s1, n1, s2, n2;
    liveMidiFifo.prepareToWrite (1, s1, n1, s2, n2);
    if (n1 + n2 == 0)
        return;
    // The one free slot can be reported in either span, so the span that has it is used.
    liveMidi[(size_t) (n1 > 0 ? s1 : s2)] = MidiMessageWithSource (m, sourceId);
    liveMidiFifo.finishedWrite (1);
}

void AudioTrack::readLiveMidi (MidiMessageArray& dest) noexcept ZENDREL_NONBLOCKING
{
    const auto ready = liveMidiFifo.getNumReady();
    if (ready == 0)
        return;
    int s1, n1, s2, n2;
    // The waiting messages may wrap round the ring: with 5 ready from slot 254 of 256, the spans
    // are 254 to 255 and 0 to 2.
    liveMidiFifo.prepareToRead (ready, s1, n1, s2, n2);
    for (int i = 0; i < n1; ++i)
        dest.addMidiMessage (liveMidi[(size_t) (s1 + i)], 0.0, liveMidi[(size_t) (s1 + i)].sourceId);
    for (int i = 0; i < n2; ++i)
        dest.addMidiMessage (liveMidi[(size_t) (s2 + i)], 0.0, liveMidi[(size_t) (s2 + i)].sourceId);
    // Slots are released after copying, as a writer may refill them at once.
    liveMidiFifo.finishedRead (n1 + n2);
}

} // namespace engine
