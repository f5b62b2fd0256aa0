#pragma once

// One interactive Zendrel per user: the first start holds a per-user lock and listens on a local
// socket; a later start sends it its command line and ends. JUCE 7's own hand-over broadcasts
// nothing on Linux, so this takes its place, before the framework starts.

#include <juce_core/juce_core.h>

#include <functional>

namespace zendrel::platform
{
// $XDG_RUNTIME_DIR/zendrel when the runtime folder exists, else ~/.cache/zendrel; mode 0700.
juce::File defaultInstanceFolder();

enum class InstanceClaim
{
    primary,    // this process runs the application
    handedOver, // the running instance took the command line
    noAnswer    // a live process holds the lock but never took the command line
};

// Takes the lock in the folder, or hands commandLine to the holder (waiting up to
// answerTimeoutMs for it to start listening). A holder that is ending (killed, crashed, or
// quitting) never takes a command line: the start waits for its lock instead. A primary listens
// until stopAcceptingHandOvers or releaseSingleInstance.
InstanceClaim claimSingleInstance (const juce::String& commandLine, const juce::File& folder = defaultInstanceFolder(),
                                   int answerTimeoutMs = 5000);

// Receives each handed-over command line on the listening thread; lines that arrived before a
// handler was set are delivered to it at once. An empty handler keeps lines waiting.
void setHandOverHandler (std::function<void (const juce::String& commandLine)> handler);

// The application is quitting: later starts wait for the lock rather than hand their command
// line to an instance that would drop it.
void stopAcceptingHandOvers();

// Stops listening, removes the socket and lets the lock go.
void releaseSingleInstance();

// What /proc says of a process: gone (or its id now names a process started at another time
// than startTime, when one is given), ending (a zombie, killed and not out yet, or writing its
// core), or running.
enum class ProcessState
{
    running,
    ending,
    gone
};
ProcessState processState (int pid, const juce::String& startTime = {});

// The command line a second start hands over: its arguments joined by spaces, those with spaces
// quoted, and every relative path to a project document made absolute against workingDirectory
// (the running instance has a working directory of its own).
juce::String makeHandOverCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory);
} // namespace zendrel::platform
