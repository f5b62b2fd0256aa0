#include "platform/SingleInstance.h"

#include "platform/CommandLine.h"

#include <cerrno>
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

    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= (size_t) written;
        }
        return true;
    }

    // Reads until the peer closes its side, giving up after timeoutMs without data.
    bool readAll (int fd, std::string& into, int timeoutMs)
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

            const int client = ::accept (l.socketFd, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string text;
            if (readAll (client, text, 2000))
            {
                writeAll (client, &acknowledgement, 1);
                deliver (l, juce::String::fromUTF8 (text.data(), (int) text.size()));
            }
            ::close (client);
        }
    }

    bool sendTo (const juce::File& socketFile, const juce::String& commandLine)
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
            const auto text = commandLine.toStdString();
            if (writeAll (fd, text.data(), text.size()) && ::shutdown (fd, SHUT_WR) == 0)
            {
                std::string reply;
                answered = readAll (fd, reply, 5000) && reply.size() == 1 && reply[0] == acknowledgement;
            }
        }
        ::close (fd);
        return answered;
    }
} // namespace

juce::File defaultInstanceFolder()
{
    const juce::File runtime (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}));
    if (juce::File::isAbsolutePath (runtime.getFullPathName()) && runtime.isDirectory())
        return runtime.getChildFile ("zendrel");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache/zendrel");
}

InstanceClaim claimSingleInstance (const juce::String& commandLine, const juce::File& folder, int answerTimeoutMs)
{
    folder.createDirectory();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);

    const auto lockPath = folder.getChildFile ("instance.lock").getFullPathName();
    const auto socketFile = folder.getChildFile ("instance.socket");

    const int lockFd = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd >= 0 && ::flock (lockFd, LOCK_EX | LOCK_NB) == 0)
    {
        auto l = std::make_unique<Listener>();
        l->lockFd = lockFd;
        l->socketFile = socketFile;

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
        return InstanceClaim::primary;
    }
    if (lockFd >= 0)
        ::close (lockFd);

    // The holder may still be starting: keep trying until it listens.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, answerTimeoutMs);
    do
    {
        if (sendTo (socketFile, commandLine))
            return InstanceClaim::handedOver;
        juce::Thread::sleep (50);
    } while (juce::Time::getMillisecondCounter() < deadline);
    return InstanceClaim::noAnswer;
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

void releaseSingleInstance()
{
    auto l = std::move (listener());
    if (l == nullptr)
        return;
    if (l->thread.joinable())
    {
        writeAll (l->wakePipe[1], "x", 1);
        l->thread.join();
    }
    for (int fd : { l->socketFd, l->wakePipe[0], l->wakePipe[1] })
        if (fd >= 0)
            ::close (fd);
    ::unlink (l->socketFile.getFullPathName().toRawUTF8());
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
