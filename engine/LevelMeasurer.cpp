/*
 * Carries peak levels from the audio thread to clients through a fixed array of slots holding
 * atomics. Processing raises a maximum in each slot in use, and a client's read swaps its own
 * slot's value for zero, so one client's reading never disturbs another's. Claiming or freeing a
 * slot goes through its atomic flag, so neither side takes a lock.
 */
#include "LevelMeasurer.h"
#include "Realtime.h"

namespace engine
{

namespace
{
    float gainToDbFloored (float gain) noexcept
    {
        // A gain of 0.5 gives about -6 dB; 0 gives -100.
        return juce::jmax (LevelMeasurer::floorDb, juce::Decibels::gainToDecibels (gain, LevelMeasurer::floorDb));
    }
}

LevelMeasurer::~LevelMeasurer()
{
    // Turns the clients' weak references null, so a client outliving the measurer reads the floor
    // and skips removeClient.
    masterReference.clear();
}

LevelMeasurer::Client::~Client()
{
    if (auto* m = measurer.get())
        m->removeClient (*this);
}

DbTimePair LevelMeasurer::Client::getAndClearAudioLevel (int channel)
{
    DbTimePair result { juce::Time::getMillisecondCounter(), floorDb };
    auto* m = measurer.get();
    if (m == nullptr || slot < 0 || channel < 0 || channel >= maxChannels)
        return result;
    // Reading and zeroing in one step keeps a peak that arrives in between from being lost.
    result.dB = gainToDbFloored (m->slots[(size_t) slot].peaks[(size_t) channel].exchange (0.0f, std::memory_order_relaxed));
    return result;
}

DbTimePair LevelMeasurer::Client::getAndClearMidiLevel()
{
    DbTimePair result { juce::Time::getMillisecondCounter(), floorDb };
    auto* m = measurer.get();
    if (m == nullptr || slot < 0)
        return result;
    result.dB = gainToDbFloored (m->slots[(size_t) slot].midiPeak.exchange (0.0f, std::memory_order_relaxed));
    return result;
}

int LevelMeasurer::Client::getNumChannelsUsed() const noexcept
{
    auto* m = measurer.get();
    return m != nullptr ? m->getNumChannelsUsed() : 0;
}

bool LevelMeasurer::addClient (Client& c)
{
    if (c.measurer.get() == this)
        return true;
    // A client holds one slot at a time, so it leaves its old measurer even if this one turns out
    // full.
    if (auto* previous = c.measurer.get())
        previous->removeClient (c);

    for (int i = 0; i < maxClients; ++i)
    {
        auto& s = slots[(size_t) i];
        if (s.inUse.load())
            continue;
        // Cleared before the flag goes up, so peaks left by the slot's previous client are not
        // reported to this one.
        for (auto& p : s.peaks)
            p.store (0.0f, std::memory_order_relaxed);
        s.midiPeak.store (0.0f, std::memory_order_relaxed);
        s.inUse.store (true);
        c.measurer = this;
        c.slot = i;
        return true;
    }
    return false;
}

void LevelMeasurer::removeClient (Client& c)
{
    if (c.measurer.get() != this)
        return;
    if (c.slot >= 0)
        slots[(size_t) c.slot].inUse.store (false);
    c.measurer = nullptr;
    c.slot = -1;
}

void LevelMeasurer::processBuffer (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept ZENDREL_NONBLOCKING
{
    // Channels past the eighth are not measured.
    const int channels = juce::jmin (buffer.getNumChannels(), maxChannels);
    numChannelsUsed.store (channels, std::memory_order_relaxed);

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto peak = buffer.getMagnitude (ch, startSample, numSamples);
        for (auto& s : slots)
            if (s.inUse.load (std::memory_order_relaxed))
                raiseAtomicMaximum (s.peaks[(size_t) ch], peak);
    }
}

void LevelMeasurer::processMidi (const MidiMessageArray& midi) noexcept ZENDREL_NONBLOCKING
{
    float peak = 0.0f;
    // Velocity is treated as a gain: 64 of 127 reads as about -6 dB.
    for (auto& m : midi)
        if (m.isNoteOn())
            peak = juce::jmax (peak, m.getFloatVelocity());
    if (peak <= 0.0f)
        return;
    for (auto& s : slots)
        if (s.inUse.load (std::memory_order_relaxed))
            raiseAtomicMaximum (s.midiPeak, peak);
}

void LevelMeasurer::clear() noexcept
{
    for (auto& s : slots)
    {
        for (auto& p : s.peaks)
            p.store (0.0f, std::memory_order_relaxed);
        s.midiPeak.store (0.0f, std::memory_order_relaxed);
    }
}

} // namespace engine
