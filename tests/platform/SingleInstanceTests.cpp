#include "platform/CommandLine.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace zendrel::platform
{
namespace
{
TEST (CommandLine, QuotedRunsStayWholeAndLoseOnePairOfQuotes)
{
    const auto tokens = splitCommandLine ("a  \"b c\"\t\"d\"e\r\nf\"g h\"");
    EXPECT_EQ (tokens, juce::StringArray ({ "a", "\"b c\"", "\"d\"e", "f\"g h\"" }));
    EXPECT_EQ (unquoteToken ("\"b c\""), "b c");
    EXPECT_EQ (unquoteToken ("\"d\"e"), "\"d\"e");
    EXPECT_EQ (unquoteToken ("\""), "\"");
}

TEST (CommandLine, ProjectDocumentExtensions)
{
    EXPECT_TRUE (hasProjectDocumentExtension ("a.zendrel"));
    EXPECT_TRUE (hasProjectDocumentExtension ("/x/OLD.JSON"));
    EXPECT_FALSE (hasProjectDocumentExtension ("zendrel"));
    EXPECT_FALSE (hasProjectDocumentExtension ("a.zendrel.bak"));
}

TEST (HandOver, RelativeProjectPathsBecomeAbsoluteAgainstTheSecondStartsFolder)
{
    const juce::File cwd (juce::String::fromUTF8 ("/home/léa/Musique"));
    const auto line = makeHandOverCommandLine ({ "--flag", "songs/Mon titre.zendrel", "/abs/b.json", "notes.txt" }, cwd);
    EXPECT_EQ (line, juce::String::fromUTF8 ("--flag \"/home/léa/Musique/songs/Mon titre.zendrel\" /abs/b.json notes.txt"));
}

//==============================================================================
// Two real processes: the probe program claims the instance in a private folder.
class TwoStarts : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::String startInFolder (juce::ChildProcess& process, const juce::File& workingDirectory, const juce::StringArray& arguments)
    {
        juce::StringArray command { "/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "probe",
                                    workingDirectory.getFullPathName(), ZENDREL_INSTANCE_PROBE, folder.getFullPathName() };
        command.addArray (arguments);
        return process.start (command) ? "" : "could not start the probe";
    }

    // Reads the first line the process prints.
    static juce::String firstLine (juce::ChildProcess& process)
    {
        juce::String text;
        char c = 0;
        while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
            text += juce::String::charToString ((juce::juce_wchar) (unsigned char) c);
        return text;
    }

    juce::File folder { juce::File::createTempFile ("zendrel-instance") };
};

TEST_F (TwoStarts, TheSecondHandsItsProjectToTheFirstAndEnds)
{
    const auto work = folder.getChildFile ("work dir");
    ASSERT_TRUE (work.createDirectory().wasOk());

    juce::ChildProcess first, second;
    ASSERT_EQ (startInFolder (first, folder, {}), "");
    ASSERT_EQ (firstLine (first), "primary");

    ASSERT_EQ (startInFolder (second, work, { "songs/b.zendrel" }), "");
    EXPECT_EQ (second.readAllProcessOutput().trim(), "handed over");
    EXPECT_EQ (second.getExitCode(), 0u);

    EXPECT_EQ (firstLine (first), "received \"" + work.getChildFile ("songs/b.zendrel").getFullPathName() + "\"");
    EXPECT_TRUE (first.waitForProcessToFinish (5000));
    EXPECT_EQ (first.getExitCode(), 0u);
}

TEST_F (TwoStarts, OnceTheFirstHasEndedTheNextStartRunsOnItsOwn)
{
    juce::ChildProcess first;
    ASSERT_EQ (startInFolder (first, folder, {}), "");
    ASSERT_EQ (firstLine (first), "primary");
    first.kill();
    first.waitForProcessToFinish (5000);

    // The killed process left its socket file; the lock it held went with it.
    juce::ChildProcess next, last;
    ASSERT_EQ (startInFolder (next, folder, {}), "");
    EXPECT_EQ (firstLine (next), "primary");
    ASSERT_EQ (startInFolder (last, folder, { "x.json" }), "");
    EXPECT_EQ (last.readAllProcessOutput().trim(), "handed over");
    EXPECT_TRUE (next.waitForProcessToFinish (5000));
}

// An instance killed a moment ago still holds its lock and its socket until the kernel has closed
// its files: a start that comes then waits for the lock and opens its own window. One that is
// alive and silent (hung) still ends the start.
class HolderThatStopsAnswering : public TwoStarts, public ::testing::WithParamInterface<bool>
{
};

TEST_P (HolderThatStopsAnswering, TheNextStartRunsOnceItIsGoneAndEndsOnlyWhileItLives)
{
    const bool killed = GetParam();
    juce::ChildProcess holder, next;
    ASSERT_EQ (startInFolder (holder, folder, { "--silent" }), "");
    ASSERT_EQ (firstLine (holder), "silent");

    ASSERT_EQ (startInFolder (next, folder, { "x.zendrel" }), "");
    ASSERT_EQ (firstLine (holder), "pending") << "the start knocks while the holder still holds everything";
    if (killed)
        holder.kill(); // not reaped until the test ends: the start meets the zombie

    EXPECT_EQ (firstLine (next), killed ? "primary" : "no answer");
    next.kill();
    holder.kill();
}

INSTANTIATE_TEST_SUITE_P (Holder, HolderThatStopsAnswering, ::testing::Bool(),
                          [] (const auto& info) { return std::string (info.param ? "Killed" : "AliveAndSilent"); });

TEST_F (TwoStarts, AStartNeverHandsItsProjectToAnInstanceThatIsQuitting)
{
    juce::ChildProcess quitting, next;
    ASSERT_EQ (startInFolder (quitting, folder, { "--quit" }), "");
    ASSERT_EQ (firstLine (quitting), "quitting");

    ASSERT_EQ (startInFolder (next, folder, { "x.zendrel" }), "");
    EXPECT_EQ (firstLine (next), "primary");
    EXPECT_TRUE (quitting.waitForProcessToFinish (5000));
    EXPECT_EQ (quitting.getExitCode(), 0u);
    next.kill();
}

//==============================================================================
// Children made with fork run only async-signal-safe calls.
TEST (ProcessState, TellsALiveProcessFromOneThatIsEndingOrGone)
{
    EXPECT_EQ (processState ((int) ::getpid()), ProcessState::running);
    EXPECT_EQ (processState ((int) ::getpid(), "1"), ProcessState::gone) << "the same id, another process";

    const pid_t child = ::fork();
    if (child == 0)
        for (;;)
            ::pause();
    ASSERT_GT (child, 0);

    ::kill (child, SIGSTOP);
    siginfo_t info {};
    ASSERT_EQ (::waitid (P_PID, (id_t) child, &info, WSTOPPED | WNOWAIT), 0);
    EXPECT_EQ (processState ((int) child), ProcessState::running) << "stopped is not ending";

    ::kill (child, SIGKILL);
    ASSERT_EQ (::waitid (P_PID, (id_t) child, &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ (processState ((int) child), ProcessState::ending) << "a zombie";

    ASSERT_EQ (::waitpid (child, nullptr, 0), child);
    EXPECT_EQ (processState ((int) child), ProcessState::gone);
}
} // namespace
} // namespace zendrel::platform
