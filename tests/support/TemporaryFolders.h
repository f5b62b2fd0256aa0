#pragma once

// Folders of the tests in the temporary folder, which every user of the machine shares.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrel::test
{
// A folder of the test's own: mkdtemp picks a name no one has taken and makes it readable by its
// owner alone, so another user's run can neither hold it nor see into it. Removed with
// everything in it.
class PrivateTemporaryFolder
{
public:
    explicit PrivateTemporaryFolder (const juce::String& prefix = "zendrel-test")
    {
        auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (path.data()) != nullptr)
            folder = juce::File (juce::String::fromUTF8 (path.c_str()));
    }

    ~PrivateTemporaryFolder()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    PrivateTemporaryFolder (const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator= (const PrivateTemporaryFolder&) = delete;

    // None (juce::File()) when the folder could not be made.
    juce::File folder;
};

// A stand-in for the shared temporary folder, with /tmp's rights (anyone adds, only owners
// remove), that is the process's temporary folder (TMPDIR) while it lives.
class SharedTemporaryFolder
{
public:
    SharedTemporaryFolder()
        : previous (std::getenv ("TMPDIR") != nullptr ? std::optional<std::string> (std::getenv ("TMPDIR")) : std::nullopt)
    {
        ::chmod (shared.folder.getFullPathName().toRawUTF8(), 01777);
        ::setenv ("TMPDIR", shared.folder.getFullPathName().toRawUTF8(), 1);
    }

    ~SharedTemporaryFolder()
    {
        if (previous.has_value())
            ::setenv ("TMPDIR", previous->c_str(), 1);
        else
            ::unsetenv ("TMPDIR");
    }

    // Makes the child folder `name` as another user of the machine (nobody), readable by that
    // user alone; false when this process cannot act as another user (it must run as root).
    bool makeAsAnotherUser (const juce::String& name) const
    {
        const auto command = "runuser -u nobody -- mkdir -m 0700 '" + folder().getChildFile (name).getFullPathName() + "' 2>/dev/null";
        return ::geteuid() == 0 && std::system (command.toRawUTF8()) == 0;
    }

    juce::File folder() const { return shared.folder; }

private:
    const std::optional<std::string> previous;
    PrivateTemporaryFolder shared { "zendrel-shared-temporary" };
};
} // namespace zendrel::test
