/*
 * Calls its clients in turn on one thread, which sleeps until the earliest due time. listLock
 * guards the entries and is released while a client runs, so adding or waking one need not wait
 * for that call. callbackLock is held throughout the call; where both are needed it is taken
 * first, and reversing that order could deadlock.
 */
#include "QuietTimeSliceThread.h"
#include <algorithm>

namespace engine
{

namespace
{
    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
}

QuietTimeSliceThread::~QuietTimeSliceThread()
{
    // stopThread also wakes the thread, so even a wait without limit ends and run sees the exit
    // flag.
    stopThread (2000);
}

void QuietTimeSliceThread::addTimeSliceClient (juce::TimeSliceClient* client, int delayBeforeStartingMs)
{
    if (client == nullptr)
        return;
    {
        const juce::ScopedLock sl (listLock);
        const auto due = nowMs() + juce::jmax (0, delayBeforeStartingMs);
        for (auto& e : clients)
            if (e.client == client)
            {
                e.dueMs = due;
                notify();
                return;
            }
        clients.push_back ({ client, due });
    }
    notify();
}

void QuietTimeSliceThread::removeTimeSliceClient (juce::TimeSliceClient* client)
{
    // Waits for a call under way to return, so no other thread is still inside the client
    // afterwards. The lock is re-entrant, so a client may remove itself from its own slice.
    const juce::ScopedLock cl (callbackLock);
    const juce::ScopedLock sl (listLock);
    clients.erase (std::remove_if (clients.begin(), clients.end(), [client] (const Entry& e) { return e.client == client; }),
                   clients.end());
}

void QuietTimeSliceThread::moveToFrontOfQueue (juce::TimeSliceClient* client)
{
    {
        const juce::ScopedLock sl (listLock);
        // Without this flag the delay returned by the current call would overwrite the wake-up.
        if (client == clientBeingCalled)
            wokenDuringCall = true;
        for (auto& e : clients)
            if (e.client == client)
                e.dueMs = 0.0;
    }
    notify();
}

int QuietTimeSliceThread::getNumClients() const
{
    const juce::ScopedLock sl (listLock);
    return (int) clients.size();
}

void QuietTimeSliceThread::run()
{
    while (! threadShouldExit())
    {
        auto soonest = std::numeric_limits<double>::infinity();
        {
            const juce::ScopedLock sl (listLock);
            for (auto& e : clients)
                soonest = std::min (soonest, e.dueMs);
        }

        const auto now = nowMs();
        // With no clients soonest is infinite and the wait has no limit. Rounding up turns 0.4 ms
        // into 1, where truncation would give 0 and spin.
        if (soonest > now)
        {
            // Woken early by notify() whenever a client is added or moved to the front.
            wait (std::isinf (soonest) ? -1 : (int) std::ceil (soonest - now));
            continue;
        }

        const juce::ScopedLock cl (callbackLock);
        juce::TimeSliceClient* client = nullptr;
        {
            const juce::ScopedLock sl (listLock);
            // The longest overdue first: clients that keep asking to be called at once take turns.
            auto due = std::min_element (clients.begin(), clients.end(), [] (const Entry& a, const Entry& b) { return a.dueMs < b.dueMs; });
            // Checked again because listLock was released in between and the client may have been
            // removed.
            if (due == clients.end() || due->dueMs > now)
                continue;
            client = clientBeingCalled = due->client;
            wokenDuringCall = false;
        }

        const int next = client->useTimeSlice();

        const juce::ScopedLock sl (listLock);
        clientBeingCalled = nullptr;
        // The entry is looked up anew, since the list may have changed during the call.
        for (auto& e : clients)
        {
            if (e.client != client)
                continue;
            // Marked here and erased after the loop, because erasing inside it would invalidate
            // its iterators. A negative result removes the client even if it was woken meanwhile.
            if (next < 0)
                e.client = nullptr;
            else if (wokenDuringCall)
                e.dueMs = 0.0;
            else
                e.dueMs = next == untilWoken ? std::numeric_limits<double>::infinity() : nowMs() + next;
        }
        clients.erase (std::remove_if (clients.begin(), clients.end(), [] (const Entry& e) { return e.client == nullptr; }),
                       clients.end());
    }
}

} // namespace engine
