// A save that stops inside its writing, for the tests of interrupted saves: run as
// "probe <document> <target> <keep backup: 0 or 1> <path text>", it reads the document and saves it
// over the target; at its first write into a file whose path contains the text, it writes one byte
// to descriptor 3 and waits there to be killed. A test kills it at that moment, not after a delay.

#include "model/ProjectModel.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
const char* stopPath = nullptr;

bool writesUnderStopPath (int descriptor)
{
    char link[64];
    char path[PATH_MAX];
    std::snprintf (link, sizeof (link), "/proc/self/fd/%d", descriptor);
    const auto length = readlink (link, path, sizeof (path) - 1);

    if (length <= 0)
        return false;

    path[length] = 0;
    return std::strstr (path, stopPath) != nullptr;
}
} // namespace

// Stands for the C library's write() in this program: the model's file writing calls it.
extern "C" ssize_t write (int descriptor, const void* data, size_t numBytes)
{
    const auto written = (ssize_t) syscall (SYS_write, descriptor, data, numBytes);

    if (written > 0 && descriptor > 3 && stopPath != nullptr && writesUnderStopPath (descriptor))
    {
        const char inside = 'w';
        syscall (SYS_write, 3, &inside, 1);

        for (;;)
            pause();
    }

    return written;
}

int main (int argc, char* argv[])
{
    if (argc != 5)
        return 2;

    pedagogical::ProjectModel model;
    juce::String error;

    if (! model.loadFromFile (juce::File (juce::String::fromUTF8 (argv[1])), error))
        return 3;

    stopPath = argv[4];
    return model.saveToFile (juce::File (juce::String::fromUTF8 (argv[2])), error, argv[3][0] == '1') ? 0 : 1;
}
