#include "platform/SingleInstance.h"

#include "platform/CommandLine.h"
#include "platform/Folders.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zendrel::platform
{
namespace
{
    constexpr char acknowledgement = 'k';
    constexpr const char* quittingMark = "quitting";

    // How long a start keeps waiting, past its answer time, for the lock of an instance that is
    // ending: a killed process lets its files go only once every thread has left the kernel.
    constexpr int endingHolderWaitMs = 60000;

    struct Listener
    {
        int lockFd = -1;
        int socketFd = -1;
        int wakePipe[2] { -1, -1 };
        juce::File socketFile;
        std::thread thread;

        std::mutex lock;
        std::function<void (const juce::String&)> handler;
        std::vector<juce::String> waiting;
    };

    std::unique_ptr<Listener>& listener()
    {
        static std::unique_ptr<Listener> instance;
        return instance;
    }

    bool makeSocketAddress (const juce::File& socketFile, sockaddr_un& address)
    {
        const auto path = socketFile.getFullPathName().toStdString();
        if (path.size() >= sizeof (address.sun_path))
            return false;
        std::memset (&address, 0, sizeof (address));
        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        return true;
    }

    // A peer that went away fails the call instead of raising SIGPIPE, which would end the
    // process without a word.
    bool sendAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::send (fd, data, size, MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= (size_t) written;
        }
        return true;
    }

    // Reads until the peer closes its side, or until `enough` bytes came (0: no such limit);
    // gives up after timeoutMs without data.
    bool readAll (int fd, std::string& into, int timeoutMs, size_t enough = 0)
    {
        char buffer[4096];
        for (;;)
        {
            pollfd p { fd, POLLIN, 0 };
            const int ready = ::poll (&p, 1, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            const auto count = ::read (fd, buffer, sizeof (buffer));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return false;
            if (count == 0)
                return true;
            into.append (buffer, (size_t) count);
            if (enough > 0 && into.size() >= enough)
                return true;
            if (into.size() > 1024 * 1024)
                return false;
        }
    }

    void deliver (Listener& l, const juce::String& commandLine)
    {
        std::function<void (const juce::String&)> handler;
        {
            std::lock_guard<std::mutex> guard (l.lock);
            if (! l.handler)
            {
                l.waiting.push_back (commandLine);
                return;
            }
            handler = l.handler;
        }
        handler (commandLine);
    }

    void listen (Listener& l)
    {
        for (;;)
        {
            pollfd fds[2] { { l.socketFd, POLLIN, 0 }, { l.wakePipe[0], POLLIN, 0 } };
            if (::poll (fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            if ((fds[0].revents & POLLIN) == 0)
                continue;

            // Close-on-exec: a program started meanwhile must not hold the connection open.
            const int client = ::accept4 (l.socketFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string text;
            if (readAll (client, text, 2000) && sendAll (client, &acknowledgement, 1))
                deliver (l, juce::String::fromUTF8 (text.data(), (int) text.size()));
            ::close (client);
        }
    }

    bool sendTo (const juce::File& socketFile, const juce::String& commandLine, int replyTimeoutMs)
    {
        sockaddr_un address;
        if (! makeSocketAddress (socketFile, address))
            return false;
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;

        bool answered = false;
        if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
        {
            // A dying instance may still hold the socket: the connection waits in its queue and is
            // reset when the kernel closes the socket, which ends the wait early.
            const auto text = commandLine.toStdString();
            if (sendAll (fd, text.data(), text.size()) && ::shutdown (fd, SHUT_WR) == 0)
            {
                std::string reply;
                answered = readAll (fd, reply, replyTimeoutMs, 1) && reply.size() == 1 && reply[0] == acknowledgement;
            }
        }
        ::close (fd);
        return answered;
    }

    juce::String readProcFile (const juce::String& path)
    {
        return juce::File (path).loadFileAsString();
    }

    // The start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat), which
    // tells it apart from a later process given the same id; empty when there is no such process.
    juce::String processStartTime (int pid)
    {
        const auto stat = readProcFile ("/proc/" + juce::String (pid) + "/stat");
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        return fields.size() > 19 ? fields[19] : juce::String();
    }

    void writeHolderRecord (int lockFd, bool quitting)
    {
        const auto pid = (int) ::getpid();
        auto text = juce::String (pid) + " " + processStartTime (pid);
        if (quitting)
            text << " " << quittingMark;
        const auto bytes = (text + "\n").toStdString();
        if (::ftruncate (lockFd, 0) == 0)
            juce::ignoreUnused (::pwrite (lockFd, bytes.data(), bytes.size(), 0));
    }

    // The holder wrote who it is into the lock file; an empty or unreadable record (a holder that
    // has only just taken the lock) counts as a live one.
    bool isHolderEnding (const juce::File& lockFile)
    {
        const auto fields = juce::StringArray::fromTokens (lockFile.loadFileAsString(), " \n", {});
        if (fields.size() < 2 || fields[0].getIntValue() <= 0)
            return false;
        if (fields.contains (quittingMark))
            return true;
        return processState (fields[0].getIntValue(), fields[1]) != ProcessState::running;
    }

    int takeLock (const juce::File& lockFile)
    {
        const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        if (fd >= 0)
            ::close (fd);
        return -1;
    }

    void becomePrimary (int lockFd, const juce::File& socketFile)
    {
        auto l = std::make_unique<Listener>();
        l->lockFd = lockFd;
        l->socketFile = socketFile;
        writeHolderRecord (lockFd, false);

        // Holding the lock makes any socket file left by a crashed instance stale.
        ::unlink (socketFile.getFullPathName().toRawUTF8());
        sockaddr_un address;
        l->socketFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool listening = l->socketFd >= 0 && makeSocketAddress (socketFile, address)
                               && ::bind (l->socketFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
                               && ::listen (l->socketFd, 8) == 0 && ::pipe2 (l->wakePipe, O_CLOEXEC) == 0;
        if (listening)
            l->thread = std::thread ([raw = l.get()] { listen (*raw); });
        listener() = std::move (l);
    }

    // Ends the listening thread and closes the socket; the lock stays held.
    void stopListening (Listener& l)
    {
        if (l.thread.joinable())
        {
            juce::ignoreUnused (::write (l.wakePipe[1], "x", 1));
            l.thread.join();
        }
        for (int* fd : { &l.socketFd, &l.wakePipe[0], &l.wakePipe[1] })
            if (*fd >= 0)
                ::close (std::exchange (*fd, -1));
        ::unlink (l.socketFile.getFullPathName().toRawUTF8());
    }
} // namespace

juce::File defaultInstanceFolder()
{
    const juce::File runtime (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}));
    if (juce::File::isAbsolutePath (runtime.getFullPathName()) && runtime.isDirectory())
        return runtime.getChildFile ("zendrel");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache/zendrel");
}

ProcessState processState (int pid, const juce::String& startTime)
{
    const auto started = processStartTime (pid);
    if (started.isEmpty() || (startTime.isNotEmpty() && started != startTime))
        return ProcessState::gone;

    const auto state = readProcFile ("/proc/" + juce::String (pid) + "/stat").fromLastOccurrenceOf (")", false, false).trimStart();
    if (state.startsWithChar ('Z') || state.startsWithChar ('X') || state.startsWithChar ('x'))
        return ProcessState::ending;

    // Killed but not out yet (SIGKILL pending for the process or a thread), or writing its core.
    constexpr juce::uint64 killBit = (juce::uint64) 1 << (SIGKILL - 1);
    for (auto line : juce::StringArray::fromLines (readProcFile ("/proc/" + juce::String (pid) + "/status")))
    {
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
        if ((line.startsWith ("ShdPnd:") || line.startsWith ("SigPnd:")) && ((juce::uint64) value.getHexValue64() & killBit) != 0)
            return ProcessState::ending;
        if (line.startsWith ("CoreDumping:") && value == "1")
            return ProcessState::ending;
    }
    return ProcessState::running;
}

InstanceClaim claimSingleInstance (const juce::String& commandLine, const juce::File& folder, int answerTimeoutMs)
{
    createPrivateFolder (folder);

    const auto lockFile = folder.getChildFile ("instance.lock");
    const auto socketFile = folder.getChildFile ("instance.socket");

    // The holder may still be starting (not listening yet) or ending (its lock not yet let go by
    // the kernel): the lock is tried again at every round, until a live holder takes the command
    // line or stays silent past the answer time.
    const auto startedAt = juce::Time::getMillisecondCounter();
    const auto answerDeadline = startedAt + (juce::uint32) juce::jmax (0, answerTimeoutMs);
    const auto endingDeadline = startedAt + (juce::uint32) juce::jmax (answerTimeoutMs, endingHolderWaitMs);
    for (;;)
    {
        if (const int lockFd = takeLock (lockFile); lockFd >= 0)
        {
            becomePrimary (lockFd, socketFile);
            return InstanceClaim::primary;
        }

        const auto now = juce::Time::getMillisecondCounter();
        const int replyTimeoutMs = juce::jmax (250, (int) (answerDeadline - juce::jmin (now, answerDeadline)));
        if (sendTo (socketFile, commandLine, replyTimeoutMs))
            return InstanceClaim::handedOver;

        const auto after = juce::Time::getMillisecondCounter();
        if (after >= endingDeadline || (after >= answerDeadline && ! isHolderEnding (lockFile)))
            return InstanceClaim::noAnswer;
        juce::Thread::sleep (20);
    }
}

void setHandOverHandler (std::function<void (const juce::String&)> handler)
{
    auto* l = listener().get();
    if (l == nullptr)
        return;
    std::vector<juce::String> waiting;
    {
        std::lock_guard<std::mutex> guard (l->lock);
        l->handler = handler;
        if (handler)
            waiting.swap (l->waiting);
    }
    for (auto& commandLine : waiting)
        handler (commandLine);
}

void stopAcceptingHandOvers()
{
    auto* l = listener().get();
    if (l == nullptr)
        return;
    stopListening (*l);
    writeHolderRecord (l->lockFd, true);
}

void releaseSingleInstance()
{
    auto l = std::move (listener());
    if (l == nullptr)
        return;
    stopListening (*l);
    ::close (l->lockFd);
}

juce::String makeHandOverCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    juce::StringArray parts;
    for (auto argument : arguments)
    {
        if (hasProjectDocumentExtension (argument) && ! juce::File::isAbsolutePath (argument))
            argument = workingDirectory.getChildFile (argument).getFullPathName();
        if (argument.containsAnyOf (" \t") && ! argument.isQuotedString())
            argument = argument.quoted();
        parts.add (argument);
    }
    return parts.joinIntoString (" ");
}
} // namespace zendrel::platform
