#pragma once

#include <juce_events/juce_events.h>

namespace engine
{

// True on the message thread, or where no message manager exists (a tool or benchmark that
// never made one runs everything on its one thread).
inline bool isMessageThreadOrNone() noexcept
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}

} // namespace engine

// Marks an engine call that only the message thread may make.
#define ENGINE_ASSERT_MESSAGE_THREAD jassert (::engine::isMessageThreadOrNone())
