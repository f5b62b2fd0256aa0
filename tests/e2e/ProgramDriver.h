#pragma once

// Runs the real program as a person does, on the current X display: started with a command line
// in a working folder, found by its window, driven with xdotool, looked at with ImageMagick's
// import and xprop, and stopped with signals. Each run gets a private home folder, so settings,
// the recovery file and the single-instance socket belong to the test alone.

#include "language/InterfaceLanguage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zendrel::e2e
{
// A command's output (stdout and stderr together) and exit code.
struct CommandResult
{
    int exitCode = -1;
    juce::String output;
};

inline CommandResult runCommand (const juce::StringArray& command, int timeoutMs = 10000)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return {};
    CommandResult result;
    result.output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (timeoutMs))
        process.kill();
    result.exitCode = (int) process.getExitCode();
    return result;
}

inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs, int stepMs = 50)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (stepMs);
    }
}

// The title the window manager reads.
inline juce::String windowTitle (const juce::String& window)
{
    const auto text = runCommand ({ "env", "LC_ALL=C.UTF-8", "xprop", "-id", window, "WM_NAME" }).output;
    return juce::String::fromUTF8 (text.toRawUTF8()).fromFirstOccurrenceOf ("= \"", false, false).upToLastOccurrenceOf ("\"", false, false);
}

// The private folders of one user of the program.
class UserFolders
{
public:
    explicit UserFolders (const juce::File& root) : home (root)
    {
        home.deleteRecursively();
        home.getChildFile ("run").createDirectory();
        home.getChildFile ("Desktop").createDirectory();
    }

    juce::File recoveryFile() const { return home.getChildFile (".config/VIZ idurorirezu/recuperation.zendrel"); }
    juce::File settingsFile() const { return home.getChildFile (".config/Zendrel/Zendrel-interface.settings"); }

    void chooseEnglish() const
    {
        juce::PropertiesFile settings (settingsFile(), makeInterfaceSettingsOptions());
        settings.setValue ("interfaceLanguage", "en");
        settings.saveIfNeeded();
    }

    std::vector<std::string> environment() const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);
            const auto name = entry.upToFirstOccurrenceOf ("=", false, false);
            if (name != "HOME" && ! name.startsWith ("XDG_") && name != "LANG" && ! name.startsWith ("LC_"))
                env.push_back (*e);
        }
        env.push_back ("HOME=" + home.getFullPathName().toStdString());
        env.push_back ("XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName().toStdString());
        env.push_back ("XDG_DATA_HOME=" + home.getChildFile (".local/share").getFullPathName().toStdString());
        env.push_back ("XDG_RUNTIME_DIR=" + home.getChildFile ("run").getFullPathName().toStdString());
        env.push_back ("LANG=C.UTF-8");
        return env;
    }

    juce::File home;
};

// One start of the program.
class ProgramRun
{
public:
    ProgramRun (const juce::File& program, const UserFolders& user, const juce::File& workingFolder,
                const juce::StringArray& arguments, const juce::File& log)
    {
        std::vector<std::string> args { program.getFullPathName().toStdString() };
        for (auto& a : arguments)
            args.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        auto env = user.environment();
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        // posix_spawn cannot change folder before Debian 12's glibc 2.36 addchdir_np, which it has.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addchdir_np (&actions, workingFolder.getFullPathName().toRawUTF8());
        posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        startedAt = juce::Time::getMillisecondCounterHiRes();
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~ProgramRun()
    {
        if (isRunning())
        {
            ::kill (pid, SIGKILL);
            waitForExit (5000);
        }
    }

    bool started() const { return pid > 0; }
    pid_t getPid() const { return pid; }
    double getStartTimeMs() const { return startedAt; }

    bool isRunning()
    {
        if (pid <= 0 || exited)
            return false;
        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            exited = true;
            exitStatus = status;
            return false;
        }
        return true;
    }

    // True when the process ended within the time.
    bool waitForExit (int timeoutMs)
    {
        return waitUntil ([this] { return ! isRunning(); }, timeoutMs);
    }

    // The exit code, or -signal when a signal ended the process.
    int exitCode() const
    {
        if (WIFSIGNALED (exitStatus))
            return -WTERMSIG (exitStatus);
        return WEXITSTATUS (exitStatus);
    }

    void sendSignal (int sig) { ::kill (pid, sig); }

    // The visible windows of this process, as xdotool finds them.
    juce::StringArray visibleWindows() const
    {
        auto windows = juce::StringArray::fromLines (
            runCommand ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (pid), "--name", "." }).output.trim());
        windows.removeEmptyStrings();
        return windows;
    }

    // The visible window of this process whose title passes the test, if any. Look it up again
    // before each use: the framework may replace a window by a new one.
    juce::String findWindow (const std::function<bool (const juce::String& title)>& isWanted) const
    {
        for (auto& window : visibleWindows())
            if (isWanted (windowTitle (window)))
                return window;
        return {};
    }

    juce::String findWindowTitled (const juce::String& title) const
    {
        return findWindow ([&title] (const juce::String& t) { return t == title; });
    }

    juce::String mainWindow() const
    {
        return findWindow ([] (const juce::String& t) { return t == "Zendrel" || t.startsWith (juce::String::fromUTF8 ("Zendrel — ")); });
    }

    juce::String waitForMainWindow (int timeoutMs)
    {
        juce::String window;
        waitUntil ([&] { return (window = mainWindow()).isNotEmpty(); }, timeoutMs);
        return window;
    }

private:
    pid_t pid = -1;
    bool exited = false;
    int exitStatus = 0;
    double startedAt = 0;
};


// The window's place on the screen, as xdotool reports it.
inline juce::Rectangle<int> windowBounds (const juce::String& window)
{
    juce::StringPairArray values;
    for (auto& line : juce::StringArray::fromLines (runCommand ({ "xdotool", "getwindowgeometry", "--shell", window }).output))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
    return { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(), values["HEIGHT"].getIntValue() };
}

// The window as it shows on the screen. The whole screen is taken and cut: "import -window <id>"
// raises the window and waits for a visibility change while it holds the server, which a window
// already in front never sends, and the program then waits on the server for ever.
inline juce::Image screenshot (const juce::String& window, const juce::File& png)
{
    png.getParentDirectory().createDirectory();
    const auto screen = png.getSiblingFile (png.getFileNameWithoutExtension() + "-screen.png");
    runCommand ({ "import", "-silent", "-window", "root", screen.getFullPathName() });
    const auto whole = juce::ImageFileFormat::loadFrom (screen);
    screen.deleteFile();
    const auto area = windowBounds (window).getIntersection (whole.getBounds());
    if (! whole.isValid() || area.isEmpty())
        return {};

    const auto image = whole.getClippedImage (area).createCopy();
    png.deleteFile();
    juce::FileOutputStream out (png);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return image;
}

inline void pressKeys (const juce::String& window, const juce::String& keys)
{
    runCommand ({ "xdotool", "windowfocus", "--sync", window });
    runCommand ({ "xdotool", "key", "--clearmodifiers", keys });
}

inline void clickAt (const juce::String& window, int x, int y)
{
    runCommand ({ "xdotool", "mousemove", "--window", window, juce::String (x), juce::String (y), "click", "1" });
}
} // namespace zendrel::e2e
