// The program's entry point: settles the single-instance rule before the framework starts, then
// runs the application.

#include "app/ZendrelApplication.h"
#include "platform/SingleInstance.h"
#include "platform/WindowSystem.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <langinfo.h>

int main (int argc, char* argv[])
{
    // Window titles reach the window manager through Xlib in the C locale's character set, which
    // would drop every character outside Latin-1 ("Zendrel — …"). Numbers keep the C locale.
    // Without a UTF-8 character set in the environment (a bare "C" locale), C.UTF-8 stands in.
    if (std::setlocale (LC_CTYPE, "") == nullptr || std::strcmp (nl_langinfo (CODESET), "UTF-8") != 0)
        std::setlocale (LC_CTYPE, "C.UTF-8");

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (! zendrel::isHeadlessRenderStart (arguments))
    {
        const auto claim = zendrel::platform::claimSingleInstance (
            zendrel::platform::makeHandOverCommandLine (arguments, juce::File::getCurrentWorkingDirectory()));
        if (claim == zendrel::platform::InstanceClaim::handedOver)
            return 0;
        if (claim == zendrel::platform::InstanceClaim::noAnswer)
        {
            std::fputs ("Zendrel is already running but does not answer; this start ends here.\n", stderr);
            return 1;
        }
    }

    zendrel::platform::createWindowManagerAtoms();

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new zendrel::ZendrelApplication(); };
    const int result = juce::JUCEApplicationBase::main (argc, (const char**) argv);
    zendrel::platform::releaseSingleInstance();
    return result;
}
