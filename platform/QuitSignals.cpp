/*
 * Turns SIGINT and SIGTERM into a call of one stored callback on JUCE's message thread. The signal
 * handler writes a byte into a pipe, and a reader thread blocked on the other end posts the call;
 * an 's' byte makes that thread return instead. Routing sets up callback, pipe and thread before
 * it installs the handler, and stopping restores the default dispositions before it takes them
 * down.
 */
#include "platform/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace zendrel::platform
{
namespace
{
    // The handler only writes one byte into a pipe; a thread turns it into a message-thread call.
    int signalPipe[2] { -1, -1 };
    std::thread reader;
    std::function<void()> quitRequest;

    void onSignal (int)
    {
        // write may change errno, and the interrupted code may be about to test its own value.
        const int savedErrno = errno;
        const char byte = 'q';
        if (::write (signalPipe[1], &byte, 1) < 0)
        {
        }
        errno = savedErrno;
    }

    void readSignals()
    {
        for (;;)
        {
            char byte = 0;
            const auto count = ::read (signalPipe[0], &byte, 1);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0 || byte != 'q')
                return;
            // quitRequest is looked up when the posted call runs, so one still queued after
            // stopRoutingQuitSignals has cleared it does nothing.
            juce::MessageManager::callAsync ([] {
                if (quitRequest)
                    quitRequest();
            });
        }
    }

    void setDisposition (void (*handler) (int))
    {
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = SA_RESTART;
        sigemptyset (&action.sa_mask);
        ::sigaction (SIGINT, &action, nullptr);
        ::sigaction (SIGTERM, &action, nullptr);
    }
} // namespace

void routeQuitSignals (std::function<void()> onQuitRequest)
{
    stopRoutingQuitSignals();
    quitRequest = std::move (onQuitRequest);
    if (::pipe2 (signalPipe, O_CLOEXEC) != 0)
        return;
    reader = std::thread (readSignals);
    setDisposition (onSignal);
}

void stopRoutingQuitSignals()
{
    if (signalPipe[1] < 0)
        return;
    setDisposition (SIG_DFL);
    const char stop = 's';
    if (::write (signalPipe[1], &stop, 1) < 0)
    {
    }
    if (reader.joinable())
        reader.join();
    ::close (signalPipe[0]);
    ::close (signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
    quitRequest = nullptr;
}
} // namespace zendrel::platform
