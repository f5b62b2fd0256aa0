#include "platform/CrashRecord.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zendrel::platform
{
namespace
{
TEST (CrashRecord, LocalTimeOfTheRecordName)
{
    char text[16];
    formatCrashTime (0, 0, text);
    EXPECT_STREQ (text, "19700101-000000");
    formatCrashTime (951782400 + 3 * 3600 + 4 * 60 + 5, 0, text); // 2000-02-29 03:04:05 UTC
    EXPECT_STREQ (text, "20000229-030405");
    formatCrashTime (1704067199, 3600, text); // 2023-12-31 23:59:59 UTC, one hour east
    EXPECT_STREQ (text, "20240101-005959");
    formatCrashTime (0, -3600, text);
    EXPECT_STREQ (text, "19691231-230000");
}

class CrashInChild : public ::testing::Test
{
protected:
    void TearDown() override { home.deleteRecursively(); }

    // Runs a child that installs the handler for the folder and then crashes; returns its wait status.
    int crashChild (const juce::File& recordFolder, void (*crash)())
    {
        const auto pid = ::fork();
        if (pid == 0)
        {
            const rlimit noCore { 0, 0 }; // no core file in the tests' working folder
            ::setrlimit (RLIMIT_CORE, &noCore);
            installCrashRecordHandler (recordFolder);
            crash();
            ::_exit (0);
        }
        childPid = pid;
        int status = 0;
        ::waitpid (pid, &status, 0);
        return status;
    }

    juce::File home { juce::File::createTempFile ("zendrel-crash") };
    pid_t childPid = 0;
};

void nullWrite()
{
    // The pointer itself is volatile: a null the compiler can see would be undefined behaviour it
    // may drop or turn into another signal.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

TEST_F (CrashInChild, ASegmentationFaultLeavesOneRecordAndStillEndsTheProcessBySignal)
{
    const auto folder = home.getChildFile ("Desktop").getChildFile ("Zendrel-Crash-Dumps");
    ASSERT_TRUE (home.getChildFile ("Desktop").createDirectory().wasOk());

    const int status = crashChild (folder, nullWrite);
    ASSERT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGSEGV);

    const auto records = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (records.size(), 1);
    const auto name = records[0].getFileName();
    const auto digits = [] (int n) { return juce::String::repeatedString ("?", n); };
    EXPECT_TRUE (name.matchesWildcard ("Zendrel-" + digits (8) + "-" + digits (6) + "-" + juce::String (childPid) + ".dmp", false)) << name;

    const auto text = records[0].loadFileAsString();
    EXPECT_TRUE (text.contains ("signal: 11 SIGSEGV"));
    EXPECT_TRUE (text.contains ("address: 0x0000000000000000"));
    EXPECT_TRUE (text.contains ("backtrace:"));
    EXPECT_TRUE (text.contains ("memory map:"));
    EXPECT_TRUE (text.contains ("[stack]")); // a line of /proc/self/maps
}

TEST_F (CrashInChild, AnAbortIsRecordedToo)
{
    const auto folder = home.getChildFile ("Desktop").getChildFile ("Zendrel-Crash-Dumps");
    ASSERT_TRUE (home.getChildFile ("Desktop").createDirectory().wasOk());
    const int status = crashChild (folder, [] { std::abort(); });
    ASSERT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGABRT);
    ASSERT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false)[0].loadFileAsString().contains ("SIGABRT"));
}

TEST_F (CrashInChild, WithoutADesktopFolderNoRecordIsWritten)
{
    const auto folder = home.getChildFile ("Desktop").getChildFile ("Zendrel-Crash-Dumps");
    const int status = crashChild (folder, nullWrite);
    ASSERT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGSEGV);
    EXPECT_FALSE (home.getChildFile ("Desktop").exists());
}
} // namespace
} // namespace zendrel::platform
