#pragma once

// JUCE 7 on X11 reads the display's events only when its connection's socket turns readable. A
// round trip made outside its event handler (the pointer or focus asked for by a timer, a
// window put on the screen) can pull events into Xlib's queue and leave the socket drained;
// those events then wait for the next X traffic, which a program at rest never gets, so a click
// or a window's close request goes unanswered.
//
// The watch sees every event as Xlib puts it into its queue, by whatever call reads it, and
// then, on the message thread, looks at the queue once: when events still wait there, it has the
// server send the connection an event of its own, whose arrival wakes the framework's handler,
// which reads the whole queue. Nothing runs while no event arrives. On the way the watch tells
// its owner that a key, a mouse button or a drag came from the window system.

#include <juce_events/juce_events.h>

#include <functional>

namespace zendrel
{
class QueuedWindowEventsWatch final
{
public:
    // onInput runs on the message thread after a key press, a mouse button or a drag arrived.
    explicit QueuedWindowEventsWatch (std::function<void()> onInput = {});
    ~QueuedWindowEventsWatch();

    // One look at the queue: true when events waited there and a wake-up was sent.
    bool wakeIfEventsWait();

private:
    void eventsArrived();

    unsigned long wakeWindow = 0, wakeAtom = 0;
    int arrivalFd = -1; // an eventfd written when Xlib queues an event
    std::function<void()> onInput;

    JUCE_DECLARE_NON_COPYABLE (QueuedWindowEventsWatch)
};
} // namespace zendrel
