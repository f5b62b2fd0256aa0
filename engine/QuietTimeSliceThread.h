#pragma once

#include <juce_core/juce_core.h>
#include <limits>
#include <vector>

namespace engine
{

// Calls its clients in turn, each when it asked to be called again, like juce::TimeSliceThread,
// but sleeps for as long as no client has anything to do: juce's looks every 500 ms even with
// no client at all. A client's useTimeSlice returns the milliseconds until its next call,
// a value below 0 to leave the list, or untilWoken to be called again only after
// moveToFrontOfQueue.
class QuietTimeSliceThread : public juce::Thread
{
public:
    static constexpr int untilWoken = std::numeric_limits<int>::max();

    explicit QuietTimeSliceThread (const juce::String& threadName) : juce::Thread (threadName) {}
    ~QuietTimeSliceThread() override;

    void addTimeSliceClient (juce::TimeSliceClient*, int delayBeforeStartingMs = 0);
    // Returns once the client is not being called (at once from inside its own call).
    void removeTimeSliceClient (juce::TimeSliceClient*);
    // The client is called as soon as the thread can.
    void moveToFrontOfQueue (juce::TimeSliceClient*);
    int getNumClients() const;

private:
    struct Entry
    {
        juce::TimeSliceClient* client = nullptr;
        double dueMs = 0.0;
    };

    juce::CriticalSection callbackLock;
    mutable juce::CriticalSection listLock;
    std::vector<Entry> clients;
    juce::TimeSliceClient* clientBeingCalled = nullptr;
    bool wokenDuringCall = false;

    void run() override;

    JUCE_DECLARE_NON_COPYABLE (QuietTimeSliceThread)
};

} // namespace engine
