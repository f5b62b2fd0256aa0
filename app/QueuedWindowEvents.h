#pragma once

// JUCE 7 on X11 reads the display's events only when its connection's socket turns readable. A
// round trip made outside its event handler (the pointer or focus asked for by a timer, a
// window put on the screen) can pull events into Xlib's queue and leave the socket drained;
// those events then wait for the next X traffic, which a program at rest never gets, so a click
// or a window's close request goes unanswered. The watch looks at the queue (no I/O) a few times
// a second and, when events wait there, has the server send the connection an event of its own:
// the socket wakes the framework's handler, which reads the whole queue.

#include <juce_events/juce_events.h>

#include <memory>

namespace zendrel
{
class QueuedWindowEventsWatch final : private juce::Timer
{
public:
    QueuedWindowEventsWatch();
    ~QueuedWindowEventsWatch() override;

    // One look at the queue, as the timer takes it: true when events waited there and a wake-up
    // was sent.
    bool wakeIfEventsWait();

private:
    void timerCallback() override { wakeIfEventsWait(); }

    unsigned long wakeWindow = 0, wakeAtom = 0;
};
} // namespace zendrel
