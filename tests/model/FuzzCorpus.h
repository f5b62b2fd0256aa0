#pragma once

#include <juce_core/juce_core.h>
#include <string>
#include <utility>
#include <vector>

namespace fuzzcorpus
{

// A seed corpus under fuzz/corpus/, found from the sources or from the working directory.
inline juce::File folder (const char* corpusName)
{
    const auto relative = juce::String ("fuzz/corpus/") + corpusName;
    const auto besideSources = juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory()
                                   .getChildFile (relative);
    if (besideSources.isDirectory())
        return besideSources;

    return juce::File::getCurrentWorkingDirectory().getChildFile (relative);
}

// Every seed, by file name, in name order.
inline std::vector<std::pair<juce::String, std::string>> seeds (const char* corpusName)
{
    std::vector<std::pair<juce::String, std::string>> result;
    auto files = folder (corpusName).findChildFiles (juce::File::findFiles, false);
    files.sort();

    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        result.emplace_back (file.getFileName(), std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
    }

    return result;
}

} // namespace fuzzcorpus
