/*
 * Starts Xvfb, points DISPLAY at it, connects to it and runs openbox there, then answers questions
 * about windows from what the server and the window manager publish. Each step of the constructor
 * depends on the one before; a failing step records its reason and returns, so the destructor
 * still runs and undoes what was begun. The queries share that one connection and give an empty
 * answer or do nothing without it. Child processes are started and ended through two helpers that
 * treat a pid of -1 as no process.
 */
#include "WindowManagerDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zendrel::e2e
{
namespace
{
    // A window may go between the question and the answer; that must not end the test.
    int ignoreErrors (Display*, XErrorEvent*) { return 0; }

    Display* asDisplay (void* d) { return static_cast<Display*> (d); }

    int spawn (const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment)
    {
        // posix_spawnp takes pointers to writable characters, hence the copies. Both string
        // vectors must be complete before their pointers are collected below, since a growing
        // vector moves its strings.
        std::vector<std::string> args (arguments), env;
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back (*e);
        env.insert (env.end(), extraEnvironment.begin(), extraEnvironment.end());

        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // Output goes to /dev/null first, then descriptor 2 is made a copy of 1, so the order
        // matters. Other descriptors stay inherited, which is how Xvfb gets the write end of its
        // pipe.
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        pid_t pid = -1;
        if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        return pid;
    }

    // Asks with SIGTERM and polls for about 2 s (100 x 20 ms) before SIGKILL. Either way waitpid
    // collects the child, so no zombie stays behind.
    void stop (int pid)
    {
        // kill() reads 0 and negative pids as groups of processes, and -1 as every process it may
        // signal.
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        for (int i = 0; i < 100; ++i)
        {
            if (::waitpid (pid, nullptr, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }

    // Reads at most 4096 window ids; a property that is absent or not of type WINDOW gives an
    // empty list.
    std::vector<unsigned long> windowListProperty (Display* display, Window window, const char* name)
    {
        std::vector<unsigned long> result;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 4096, False, XA_WINDOW, &type, &format, &count,
                                &remaining, &data)
                == Success
            && data != nullptr)
        {
            // Xlib delivers format 32 items as longs, 8 bytes each on 64-bit Linux, so a cast to a
            // 32-bit type would misread them.
            if (format == 32)
                for (unsigned long i = 0; i < count; ++i)
                    result.push_back (reinterpret_cast<unsigned long*> (data)[i]);
            XFree (data);
        }
        return result;
    }
} // namespace

WindowManagerDesktop::WindowManagerDesktop (int width, int height)
{
    if (const char* d = std::getenv ("DISPLAY"))
        previousDisplay = d;

    // The server writes its display number into the pipe once it listens.
    int numberPipe[2];
    if (pipe (numberPipe) != 0)
    {
        failure = "no pipe";
        return;
    }
    serverPid = spawn ({ "Xvfb", "-displayfd", std::to_string (numberPipe[1]), "-nolisten", "tcp", "-screen", "0",
                         std::to_string (width) + "x" + std::to_string (height) + "x24" },
                       {});
    // With this copy closed, an Xvfb that exits early leaves the pipe without a writer: the read
    // below then returns 0 at once instead of poll waiting out its 10 s.
    close (numberPipe[1]);
    std::string number;
    pollfd reading { numberPipe[0], POLLIN, 0 };
    while (serverPid > 0 && poll (&reading, 1, 10000) > 0)
    {
        char c = 0;
        if (read (numberPipe[0], &c, 1) != 1 || c == '\n')
            break;
        // Collected up to the newline: "99\n" gives "99", and DISPLAY becomes ":99".
        number += c;
    }
    close (numberPipe[0]);
    if (number.empty())
    {
        failure = "Xvfb did not start";
        return;
    }

    // Must come before XOpenDisplay (nullptr) and the start of openbox, which both take the
    // display from the environment.
    setenv ("DISPLAY", (":" + number).c_str(), 1);
    XSetErrorHandler (ignoreErrors);
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        failure = "cannot open the virtual display";
        return;
    }

    // Openbox with its own home, so that nothing of the user's configuration applies.
    char homeTemplate[] = "/tmp/zendrel-openbox-XXXXXX";
    if (mkdtemp (homeTemplate) != nullptr)
        windowManagerHome = homeTemplate;
    windowManagerPid = spawn ({ "openbox" }, { "HOME=" + windowManagerHome, "XDG_CONFIG_HOME=" + windowManagerHome });
    if (windowManagerPid <= 0)
    {
        failure = "openbox did not start (the setup installs it)";
        return;
    }

    // Ready once it announces itself on the root window, as every EWMH window manager does.
    auto* d = asDisplay (display);
    // Waits about 10 s at most (500 x 20 ms), and less when openbox exits early.
    for (int i = 0; i < 500 && ! windowManagerRuns; ++i)
    {
        windowManagerRuns = ! windowListProperty (d, DefaultRootWindow (d), "_NET_SUPPORTING_WM_CHECK").empty();
        if (! windowManagerRuns)
        {
            if (::waitpid (windowManagerPid, nullptr, WNOHANG) == windowManagerPid)
            {
                // waitpid has already collected this child, and its pid may be given to another
                // process; -1 keeps the destructor from signalling it.
                windowManagerPid = -1;
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }
    if (! windowManagerRuns)
        failure = "openbox did not take the display";
}

WindowManagerDesktop::~WindowManagerDesktop()
{
    stop (windowManagerPid);
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
    // The server goes last: Xlib ends the whole process when a connection it is using breaks, so
    // ours is closed first.
    stop (serverPid);
    if (! windowManagerHome.empty())
        std::system (("rm -rf '" + windowManagerHome + "'").c_str());
    if (previousDisplay.empty())
        unsetenv ("DISPLAY");
    else
        setenv ("DISPLAY", previousDisplay.c_str(), 1);
}

std::optional<ScreenArea> WindowManagerDesktop::clientArea (unsigned long window)
{
    auto* d = asDisplay (display);
    XWindowAttributes attributes {};
    if (d == nullptr || XGetWindowAttributes (d, (Window) window, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;
    // The attributes' own x and y are relative to the parent, which is the window manager's frame
    // once it has wrapped the window. Translating the corner (0, 0) to the root window gives the
    // place on the screen.
    int x = 0, y = 0;
    Window child = 0;
    if (! XTranslateCoordinates (d, (Window) window, DefaultRootWindow (d), 0, 0, &x, &y, &child))
        return std::nullopt;
    return ScreenArea { x, y, attributes.width, attributes.height };
}

std::vector<unsigned long> WindowManagerDesktop::stackingOrder()
{
    auto* d = asDisplay (display);
    return d != nullptr ? windowListProperty (d, DefaultRootWindow (d), "_NET_CLIENT_LIST_STACKING") : std::vector<unsigned long> {};
}

bool WindowManagerDesktop::isStackedAbove (unsigned long upper, unsigned long lower)
{
    const auto order = stackingOrder();
    // An index of -1 means the window is not in the list, and the answer is then false. With the
    // order { A, B, C }, C is above A because 2 > 0.
    int upperIndex = -1, lowerIndex = -1;
    for (int i = 0; i < (int) order.size(); ++i)
    {
        if (order[(size_t) i] == upper)
            upperIndex = i;
        if (order[(size_t) i] == lower)
            lowerIndex = i;
    }
    return upperIndex >= 0 && lowerIndex >= 0 && upperIndex > lowerIndex;
}

unsigned long WindowManagerDesktop::ownerOf (unsigned long window)
{
    Window owner = 0;
    if (display == nullptr || ! XGetTransientForHint (asDisplay (display), (Window) window, &owner))
        return 0;
    return owner;
}

void WindowManagerDesktop::requestClose (unsigned long window)
{
    auto* d = asDisplay (display);
    if (d == nullptr)
        return;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent (d, (Window) window, False, NoEventMask, &event);
    // Flushes the request and waits until the server has handled it; the program may still take
    // its time to close the window.
    XSync (d, False);
}
} // namespace zendrel::e2e
