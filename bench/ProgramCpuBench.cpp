// The built program measured from outside, as a learner's laptop sees it: started on a private
// X display (Xvfb) with a private JACK server (dummy driver, 48 kHz, 256-sample periods) as its
// audio device and a private home folder, then every thread of the process read from
// /proc/PID/task/*/stat (user + system time) over 15 s at rest and 10 s playing.
//
// BM_EmptyProjectAtRest: a start without a document. BM_ReferenceProjectAtRest and
// BM_ReferenceProjectPlaying: the 64-track reference document (ReferenceDocument.h) named on the
// command line, at rest, then played with Space. Each prints the whole process's share of one
// core, then each thread's share and its wake-ups per second (context switches, from
// /proc/PID/task/TID/status). The thread whose id is the process's is the message thread; JACK's
// process thread, which runs the audio callback, wakes once per period (187.5 times a second). Goals for the whole process: below 1 % empty at rest, below 2 %
// for the reference at rest, below 10 % playing.
//
// The environment variable ZENDREL_PROGRAM names another build of the program to measure;
// ZENDREL_PERF_FOLDER names a folder where `perf record --call-graph dwarf` also records each case (its numbers
// then count perf's own cost too).

#include <juce_audio_formats/juce_audio_formats.h>

#include "ReferenceDocument.h"
#include "tests/e2e/ProgramDriver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <poll.h>

namespace
{
using zendrel::e2e::runCommand;

//==============================================================================
// CPU time and wake-ups of a process and of each of its threads, read from /proc.

double clockTicksToSeconds (long long ticks)
{
    static const auto perSecond = (double) ::sysconf (_SC_CLK_TCK);
    return (double) ticks / perSecond;
}

std::string readWholeFile (const std::string& path)
{
    std::string text;
    if (auto* file = std::fopen (path.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), file)) > 0;)
            text.append (buffer, n);
        std::fclose (file);
    }
    return text;
}

// utime + stime of a stat file, in clock ticks; the name field may hold spaces and brackets.
long long cpuTicksOfStat (const std::string& stat)
{
    const auto end = stat.rfind (')');
    if (end == std::string::npos)
        return 0;
    std::vector<std::string> fields;
    size_t at = end + 2;
    while (at < stat.size() && fields.size() < 13)
    {
        const auto next = stat.find (' ', at);
        fields.push_back (stat.substr (at, next - at));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    if (fields.size() < 13)
        return 0;
    return std::atoll (fields[11].c_str()) + std::atoll (fields[12].c_str());
}

long long contextSwitchesOfStatus (const std::string& status)
{
    long long total = 0;
    for (const char* key : { "voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:" })
        if (const auto at = status.find (key); at != std::string::npos)
            total += std::atoll (status.c_str() + at + std::strlen (key));
    return total;
}

struct ThreadSample
{
    std::string name;
    long long cpuTicks = 0;
    long long switches = 0;
};

struct ProcessSample
{
    std::chrono::steady_clock::time_point at;
    long long processCpuTicks = 0; // counts threads that have ended too
    std::map<int, ThreadSample> threads;
};

ProcessSample sampleProcess (pid_t pid)
{
    ProcessSample sample;
    sample.at = std::chrono::steady_clock::now();
    const auto base = "/proc/" + std::to_string (pid);
    sample.processCpuTicks = cpuTicksOfStat (readWholeFile (base + "/stat"));

    if (auto* tasks = ::opendir ((base + "/task").c_str()))
    {
        while (auto* entry = ::readdir (tasks))
        {
            const int tid = std::atoi (entry->d_name);
            if (tid <= 0)
                continue;
            const auto task = base + "/task/" + entry->d_name;
            ThreadSample thread;
            thread.name = readWholeFile (task + "/comm");
            while (! thread.name.empty() && thread.name.back() == '\n')
                thread.name.pop_back();
            thread.cpuTicks = cpuTicksOfStat (readWholeFile (task + "/stat"));
            thread.switches = contextSwitchesOfStatus (readWholeFile (task + "/status"));
            sample.threads[tid] = thread;
        }
        ::closedir (tasks);
    }
    return sample;
}

struct ThreadShare
{
    int tid = 0;
    std::string name;
    double percentOfACore = 0.0;
    double wakeUpsPerSecond = 0.0;
};

struct Measurement
{
    double seconds = 0.0;
    double percentOfACore = 0.0;
    std::vector<ThreadShare> threads; // the busiest first
};

Measurement measureProcess (pid_t pid, double seconds)
{
    const auto before = sampleProcess (pid);
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    const auto after = sampleProcess (pid);

    Measurement m;
    m.seconds = std::chrono::duration<double> (after.at - before.at).count();
    m.percentOfACore = 100.0 * clockTicksToSeconds (after.processCpuTicks - before.processCpuTicks) / m.seconds;
    for (const auto& [tid, thread] : after.threads)
    {
        const auto earlier = before.threads.find (tid);
        const auto ticks = thread.cpuTicks - (earlier != before.threads.end() ? earlier->second.cpuTicks : 0);
        const auto switches = thread.switches - (earlier != before.threads.end() ? earlier->second.switches : 0);
        m.threads.push_back ({ tid, thread.name, 100.0 * clockTicksToSeconds (ticks) / m.seconds, (double) switches / m.seconds });
    }
    std::sort (m.threads.begin(), m.threads.end(), [] (const ThreadShare& a, const ThreadShare& b) {
        return a.percentOfACore != b.percentOfACore ? a.percentOfACore > b.percentOfACore : a.wakeUpsPerSecond > b.wakeUpsPerSecond;
    });
    return m;
}

void print (const char* title, pid_t pid, const Measurement& m)
{
    std::printf ("\n%s: whole process %.2f %% of a core over %.1f s\n", title, m.percentOfACore, m.seconds);
    std::printf ("  %8s  %-16s %8s %12s\n", "tid", "thread", "% core", "wake-ups/s");
    for (const auto& t : m.threads)
        std::printf ("  %8d  %-16s %8.2f %12.1f%s\n", t.tid, t.name.c_str(), t.percentOfACore, t.wakeUpsPerSecond,
                     t.tid == pid ? "  (message thread)" : "");
    std::fflush (stdout);
}

void report (benchmark::State& state, const char* title, pid_t pid, const Measurement& m)
{
    print (title, pid, m);
    state.counters["processPercentOfACore"] = m.percentOfACore;
    for (const auto& t : m.threads)
        if (t.percentOfACore >= 0.05)
            state.counters["thread " + (t.tid == pid ? std::string ("message") : t.name)] += t.percentOfACore;
}

//==============================================================================
// Processes the bench starts and ends itself.

class Spawned
{
public:
    Spawned (const std::vector<std::string>& command, const juce::File& log)
    {
        std::vector<char*> argv;
        auto args = command;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~Spawned()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid (pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            if (::waitpid (pid, &status, WNOHANG) == 0)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
            }
        }
    }

    bool started() const { return pid > 0; }

private:
    pid_t pid = -1;
};

// One case measured, and recorded by perf too when ZENDREL_PERF_FOLDER names a folder.
Measurement measureCase (pid_t pid, double seconds, const char* name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZENDREL_PERF_FOLDER", {});
    std::unique_ptr<Spawned> perf;
    if (folder.isNotEmpty())
        perf = std::make_unique<Spawned> (
            std::vector<std::string> { "perf", "record", "--call-graph", "dwarf", "-F", "999", "-o", juce::File (folder).getChildFile (juce::String (name) + ".data").getFullPathName().toStdString(),
                                       "-p", std::to_string (pid), "--", "sleep", std::to_string (seconds) },
            juce::File (folder).getChildFile (juce::String (name) + ".log"));
    auto m = measureProcess (pid, seconds);
    std::this_thread::sleep_for (std::chrono::milliseconds (perf != nullptr ? 1500 : 0)); // perf writes its file
    return m;
}

bool isInstalled (const char* tool)
{
    return runCommand ({ "sh", "-c", juce::String ("command -v ") + tool }).exitCode == 0;
}

// A private display and a private JACK server, set in this process's environment so that the
// program and the xdotool calls find them.
class Machine
{
public:
    Machine()
    {
        for (auto* tool : { "Xvfb", "jackd", "jack_wait", "xdotool" })
            if (! isInstalled (tool))
            {
                problem = juce::String (tool) + " is not installed (scripts/install-deps.sh installs it)";
                return;
            }

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zendrel-program-cpu", {}, false);
        folder.createDirectory();

        // Xvfb picks a free display and writes its number into the pipe.
        int numberPipe[2] = { -1, -1 };
        if (::pipe (numberPipe) != 0)
        {
            problem = "no pipe for the display number";
            return;
        }
        display = std::make_unique<Spawned> (
            std::vector<std::string> { "Xvfb", "-displayfd", std::to_string (numberPipe[1]), "-nolisten", "tcp", "-screen", "0", "1920x1080x24" },
            folder.getChildFile ("xvfb.log"));
        ::close (numberPipe[1]);
        std::string number;
        pollfd readable { numberPipe[0], POLLIN, 0 };
        char c = 0;
        while (::poll (&readable, 1, 10000) > 0 && ::read (numberPipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close (numberPipe[0]);
        if (number.empty())
        {
            problem = "the private X display did not start";
            return;
        }
        ::setenv ("DISPLAY", (":" + number).c_str(), 1);

        const auto server = "zendrel-bench-" + std::to_string (::getpid());
        ::setenv ("JACK_DEFAULT_SERVER", server.c_str(), 1);
        ::setenv ("JACK_NO_START_SERVER", "1", 1);
        ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        jack = std::make_unique<Spawned> (
            std::vector<std::string> { "jackd", "-n", server, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256" },
            folder.getChildFile ("jackd.log"));

        if (runCommand ({ "jack_wait", "-s", server, "-w", "-t", "10" }, 15000).exitCode != 0)
            problem = "the private JACK server did not start (see " + folder.getChildFile ("jackd.log").getFullPathName() + ")";
    }

    ~Machine()
    {
        jack.reset();
        display.reset();
        folder.deleteRecursively();
    }

    juce::File referenceDocument()
    {
        if (! reference.existsAsFile())
            reference = referencedocument::writeReferenceDocument (folder.getChildFile ("Reference"));
        return reference;
    }

    juce::String problem;
    juce::File folder;

private:
    std::unique_ptr<Spawned> display, jack;
    juce::File reference;
};

Machine& machine()
{
    static Machine m;
    return m;
}

juce::File programToMeasure()
{
    const auto named = juce::SystemStats::getEnvironmentVariable ("ZENDREL_PROGRAM", {});
    return named.isNotEmpty() ? juce::File (named) : juce::File (ZENDREL_PROGRAM);
}

// One start of the program with a home folder of its own.
struct ProgramOnMachine
{
    ProgramOnMachine (Machine& on, const juce::StringArray& arguments, const juce::String& name)
        : user (on.folder.getChildFile ("home-" + name)),
          log (on.folder.getChildFile (name + ".log")),
          run (programToMeasure(), user, user.home, arguments, log)
    {
        window = run.waitForMainWindow (60000);
    }

    ~ProgramOnMachine()
    {
        run.sendSignal (SIGTERM);
        run.waitForExit (10000);
    }

    // Opening a document reads its media and draws its waveforms: waits until a second passes
    // with the process below a tenth of a core (at most a minute), then two seconds more.
    void settle()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (std::chrono::steady_clock::now() < end && measureProcess (run.getPid(), 1.0).percentOfACore > 10.0)
        {
        }
        std::this_thread::sleep_for (std::chrono::seconds (2));
    }

    zendrel::e2e::UserFolders user;
    juce::File log;
    zendrel::e2e::ProgramRun run;
    juce::String window;
};

bool ready (benchmark::State& state, ProgramOnMachine* program = nullptr)
{
    if (machine().problem.isNotEmpty())
    {
        state.SkipWithError (machine().problem.toRawUTF8());
        return false;
    }
    if (program != nullptr && program->window.isEmpty())
    {
        state.SkipWithError (("the program showed no window; see " + program->log.getFullPathName()).toRawUTF8());
        return false;
    }
    return true;
}

//==============================================================================
void BM_EmptyProjectAtRest (benchmark::State& state)
{
    if (! ready (state))
        return;
    ProgramOnMachine program (machine(), {}, "empty");
    if (! ready (state, &program))
        return;
    program.settle();

    for (auto _ : state)
        report (state, "Empty project at rest", program.run.getPid(), measureCase (program.run.getPid(), 15.0, "empty-at-rest"));
}
BENCHMARK (BM_EmptyProjectAtRest)->Iterations (1)->Unit (benchmark::kSecond);

// The reference document stays open from the first of its cases to the second.
std::unique_ptr<ProgramOnMachine>& referenceProgram()
{
    auto& on = machine(); // made first, so that it outlives the program
    static std::unique_ptr<ProgramOnMachine> program;
    if (program == nullptr && on.problem.isEmpty())
    {
        program = std::make_unique<ProgramOnMachine> (on, juce::StringArray { on.referenceDocument().getFullPathName() }, "reference");
        program->settle();
    }
    return program;
}

void BM_ReferenceProjectAtRest (benchmark::State& state)
{
    if (! ready (state) || ! ready (state, referenceProgram().get()))
        return;
    for (auto _ : state)
        report (state, "Reference project at rest", referenceProgram()->run.getPid(),
                measureCase (referenceProgram()->run.getPid(), 15.0, "reference-at-rest"));
}
BENCHMARK (BM_ReferenceProjectAtRest)->Iterations (1)->Unit (benchmark::kSecond);

void BM_ReferenceProjectPlaying (benchmark::State& state)
{
    if (! ready (state) || ! ready (state, referenceProgram().get()))
        return;
    auto& program = *referenceProgram();
    zendrel::e2e::pressKeys (program.window, "space");
    std::this_thread::sleep_for (std::chrono::seconds (1));

    for (auto _ : state)
        report (state, "Reference project playing", program.run.getPid(), measureCase (program.run.getPid(), 10.0, "reference-playing"));

    zendrel::e2e::pressKeys (program.window, "space");
    referenceProgram().reset();
}
BENCHMARK (BM_ReferenceProjectPlaying)->Iterations (1)->Unit (benchmark::kSecond);
} // namespace
