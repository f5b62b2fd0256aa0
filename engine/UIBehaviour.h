#pragma once

#include <juce_core/juce_core.h>

namespace engine
{

// A long task that reports its progress (rendering, for example).
class ThreadPoolJobWithProgress
{
public:
    virtual ~ThreadPoolJobWithProgress() = default;
    virtual juce::String getJobName() const = 0;
    // Runs one slice of the job; returns true when the job is finished.
    virtual bool runNextSlice() = 0;
    virtual float getCurrentTaskProgress() = 0;
};

// Hooks through which the engine asks the application for user-interface services.
class UIBehaviour
{
public:
    virtual ~UIBehaviour() = default;

    // By default the job runs to completion on the calling thread, without a progress window.
    virtual void runTaskWithProgressBar (ThreadPoolJobWithProgress& job)
    {
        while (! job.runNextSlice()) {}
    }
};

} // namespace engine
