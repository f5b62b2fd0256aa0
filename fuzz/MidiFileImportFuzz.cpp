// libFuzzer target for the Standard MIDI file import (built with clang and ZENDREL_FUZZ=ON).

#include "fuzz/MidiFileImportFuzzEntry.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto broken = zendrelfuzz::checkMidiFileImportInput (data, size);

    if (broken.isNotEmpty())
    {
        std::fprintf (stderr, "%s\n", broken.toRawUTF8());
        std::abort();
    }

    return 0;
}
