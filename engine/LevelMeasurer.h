#pragma once

#include "MidiMessageArray.h"
#include "Realtime.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>

namespace engine
{

// A level in decibels with the time (milliseconds counter) it was taken.
struct DbTimePair
{
    juce::uint32 time = 0;
    float dB = -100.0f;
    operator float() const noexcept { return dB; }
};

// Peak levels of a signal, read by any number of clients. The audio thread raises an atomic
// maximum in every client slot; each client takes and clears its own slot on the message thread.
class LevelMeasurer
{
public:
    static constexpr int maxChannels = 8;
    static constexpr int maxClients = 16;
    static constexpr float floorDb = -100.0f;

    LevelMeasurer() = default;
    ~LevelMeasurer();

    class Client
    {
    public:
        Client() = default;
        ~Client();

        // dB with a floor of -100; 0 dB for a full-scale peak.
        DbTimePair getAndClearAudioLevel (int channel);
        DbTimePair getAndClearMidiLevel();
        int getNumChannelsUsed() const noexcept;
        bool isAttached() const noexcept { return measurer != nullptr; }

    private:
        friend class LevelMeasurer;
        juce::WeakReference<LevelMeasurer> measurer;
        int slot = -1;

        JUCE_DECLARE_NON_COPYABLE (Client)
    };

    // Message thread. Returns false when every slot is taken.
    bool addClient (Client&);
    void removeClient (Client&);

    // Audio thread.
    void processBuffer (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept ZENDREL_NONBLOCKING;
    void processMidi (const MidiMessageArray& midi) noexcept ZENDREL_NONBLOCKING;
    void clear() noexcept;

    int getNumChannelsUsed() const noexcept { return numChannelsUsed.load (std::memory_order_relaxed); }

private:
    struct Slot
    {
        std::atomic<bool> inUse { false };
        std::array<std::atomic<float>, maxChannels> peaks {};
        std::atomic<float> midiPeak { 0.0f };
    };

    std::array<Slot, maxClients> slots;
    std::atomic<int> numChannelsUsed { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (LevelMeasurer)
    JUCE_DECLARE_NON_COPYABLE (LevelMeasurer)
};

} // namespace engine
