#include "model/RecordId.h"

namespace pedagogical
{

juce::String createRecordId()
{
    // juce::Uuid sets the version and variant bits and prints plain lower-case hex.
    return juce::Uuid().toString();
}

} // namespace pedagogical
