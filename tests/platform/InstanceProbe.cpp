// A small program for the single-instance tests: "probe <folder> [arguments...]" claims the
// instance in the folder. The first prints "primary" and then each command line handed to it
// ("received <line>"), ending after the first one or after ten seconds; a later one prints
// "handed over" once the first took its command line.
//
// Two other holders stand for an instance that is ending:
// "probe <folder> --silent" holds the lock and the socket the way an instance killed a moment ago
// still does (nobody accepts, nobody answers): it prints "silent", then "pending" once a start's
// connection waits, and waits to be killed;
// "probe <folder> --quit" is an instance that has begun to quit: it prints "quitting" and lets
// the lock go once a later start has come for it twice.

#include "platform/SingleInstance.h"

#include <atomic>
#include <cstdio>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
int holdSilently (const juce::File& folder)
{
    folder.createDirectory();
    const int lockFd = ::open (folder.getChildFile ("instance.lock").getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
    if (lockFd < 0 || ::flock (lockFd, LOCK_EX | LOCK_NB) != 0)
        return 4;

    const auto path = folder.getChildFile ("instance.socket").getFullPathName();
    ::unlink (path.toRawUTF8());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf (address.sun_path, sizeof (address.sun_path), "%s", path.toRawUTF8());
    const int socketFd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    if (socketFd < 0 || ::bind (socketFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (socketFd, 8) != 0)
        return 5;

    std::printf ("silent\n");
    std::fflush (stdout);
    pollfd p { socketFd, POLLIN, 0 };
    if (::poll (&p, 1, -1) == 1)
    {
        std::printf ("pending\n");
        std::fflush (stdout);
    }
    for (;;)
        ::pause();
}

int quitWhenAskedTwice (const juce::File& folder)
{
    if (zendrel::platform::claimSingleInstance ({}, folder, 3000) != zendrel::platform::InstanceClaim::primary)
        return 4;
    const int watch = ::inotify_init1 (IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch (watch, folder.getChildFile ("instance.lock").getFullPathName().toRawUTF8(), IN_OPEN) < 0)
        return 5;
    zendrel::platform::stopAcceptingHandOvers();
    std::printf ("quitting\n");
    std::fflush (stdout);

    for (int opens = 0; opens < 2;)
    {
        alignas (inotify_event) char buffer[4096];
        const auto count = ::read (watch, buffer, sizeof (buffer));
        if (count <= 0)
            return 6;
        for (char* e = buffer; e < buffer + count; e += sizeof (inotify_event) + reinterpret_cast<inotify_event*> (e)->len)
            ++opens;
    }
    zendrel::platform::releaseSingleInstance();
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    juce::StringArray arguments;
    for (int i = 2; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments[0] == "--silent")
        return holdSilently (folder);
    if (arguments[0] == "--quit")
        return quitWhenAskedTwice (folder);

    const auto line = zendrel::platform::makeHandOverCommandLine (arguments, juce::File::getCurrentWorkingDirectory());
    switch (zendrel::platform::claimSingleInstance (line, folder, 3000))
    {
        case zendrel::platform::InstanceClaim::handedOver:
            std::printf ("handed over\n");
            return 0;
        case zendrel::platform::InstanceClaim::noAnswer:
            std::printf ("no answer\n");
            return 1;
        case zendrel::platform::InstanceClaim::primary:
            break;
    }

    std::printf ("primary\n");
    std::fflush (stdout);
    std::atomic<bool> received { false };
    zendrel::platform::setHandOverHandler ([&received] (const juce::String& commandLine) {
        std::printf ("received %s\n", commandLine.toRawUTF8());
        std::fflush (stdout);
        received = true;
    });
    for (int i = 0; i < 1000 && ! received; ++i)
        juce::Thread::sleep (10);
    zendrel::platform::releaseSingleInstance();
    return received ? 0 : 3;
}
