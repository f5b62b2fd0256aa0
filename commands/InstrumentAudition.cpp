// Auditioning an instrument track's synthesiser or sampler from the piano roll and the instrument
// editor: the note is played as live MIDI into the track's engine track, whether or not the
// transport runs; nothing goes to a MIDI output device.
//
// Every request gets a serial, recorded per (track, note). A note-on that had to wait for a new
// playback context is delivered 35 ms later, and dropped then if a later request for the same
// note (its note-off, typically) or for the whole track has overtaken it: no note hangs.

#include "app/MainComponent.h"

#include "engine/AudioTrack.h"
#include "engine/TransportControl.h"

#include <algorithm>

namespace zendrel
{
namespace
{
    constexpr int contextWarmUpMs = 35;
    constexpr int auditionChannel = 1;
    constexpr juce::uint8 auditionVelocity = 102; // 0.8 of 127
} // namespace

void MainComponent::sendInstrumentAuditionMidi (const juce::String& trackId, int noteNumber, bool on)
{
    if (edit == nullptr)
        return;
    TimerPace::wakeAll(); // the note moves the meters and the editor's output monitor

    const auto serial = ++auditionSerialCounter;
    const std::pair<juce::String, int> key { trackId, noteNumber };
    auditionNoteSerials[key] = serial;
    if (noteNumber < 0)
        for (auto& [entryKey, entrySerial] : auditionNoteSerials)
            if (entryKey.first == trackId)
                entrySerial = serial;

    auto& transport = edit->getTransport();
    const bool contextExisted = transport.isPlayContextActive();
    transport.ensureContextAllocated (false);

    InstrumentAuditionEvent event { juce::Component::SafePointer<MainComponent> (this), trackId, noteNumber, on, key, serial };
    if (on && ! contextExisted)
        juce::Timer::callAfterDelay (contextWarmUpMs, [event] { deliverInstrumentAuditionMidi (event); });
    else
        deliverInstrumentAuditionMidi (event);
}

void MainComponent::deliverInstrumentAuditionMidi (const InstrumentAuditionEvent& event)
{
    auto* self = event.component.getComponent();
    if (self == nullptr || self->edit == nullptr)
        return;

    if (event.noteNumber > 127 || (event.on && event.noteNumber < 0))
        return;
    if (event.noteNumber >= 0)
    {
        const auto found = self->auditionNoteSerials.find (event.key);
        if (found == self->auditionNoteSerials.end() || found->second != event.serial)
            return;
    }

    const auto& instrumentTracks = self->project.instrumentTracks;
    const auto position = std::find_if (instrumentTracks.begin(), instrumentTracks.end(),
                                         [&event] (const auto& track) { return track.id == event.trackId; });
    if (position == instrumentTracks.end()
        || (position->instrument != pedagogical::synthInstrumentType && position->instrument != pedagogical::samplerInstrumentType))
        return;

    // The rebuild creates the audio tracks first, then the instrument tracks.
    const auto engineTracks = engine::getAudioTracks (*self->edit);
    auto* engineTrack = engineTracks[(int) (self->project.tracks.size() + (size_t) std::distance (instrumentTracks.begin(), position))];
    if (engineTrack == nullptr)
        return;

    juce::MidiMessage message;
    if (event.on)
        message = juce::MidiMessage::noteOn (auditionChannel, event.noteNumber, auditionVelocity);
    else if (event.noteNumber >= 0)
        message = juce::MidiMessage::noteOff (auditionChannel, event.noteNumber, (juce::uint8) 0);
    else
        message = juce::MidiMessage::allSoundOff (auditionChannel);

    engineTrack->injectLiveMidiMessage (message, 0);
}
} // namespace zendrel
