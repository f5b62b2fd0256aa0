// A small program for the single-instance tests: "probe <folder> [arguments...]" claims the
// instance in the folder. The first prints "primary" and then each command line handed to it
// ("received <line>"), ending after the first one or after ten seconds; a later one prints
// "handed over" once the first took its command line.

#include "platform/SingleInstance.h"

#include <atomic>
#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    juce::StringArray arguments;
    for (int i = 2; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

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
