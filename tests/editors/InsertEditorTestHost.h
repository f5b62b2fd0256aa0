/*
 * Lets a test drive an insert editor and read back what the editor did. The editor starts from the
 * host's fields and afterwards reaches them only through five callbacks: begin, commit, switch,
 * telemetry and poll. A commit is logged as sent and then merged into the strip, which the next
 * poll returns, so edits travel in a full circle. The callbacks hold a pointer to the host, so the
 * host must outlive the editor and stay at the same address. The field table lets tests go through
 * the numeric settings by name and report which ones an edit changed.
 */
#pragma once

// A stand-in for the main window behind an insert editor: the strip's parameters and its
// switch live here, a commit is merged into them as the real host merges it, every callback
// is recorded, and the strip's plugin meters are whatever the test sets.

#include "EffectEditorTestSupport.h"
#include "editors/InsertEditorComponent.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zendrel::test
{

using InsertParameters = pedagogical::StandardInsertParameters;
using ControlId = InsertEditorComponent::ControlId;

// The member pointer is typed to double, so only numeric settings fit in the table and the two
// switches have to be handled separately.
struct NamedInsertField
{
    const char* name;
    double InsertParameters::* field;
};

inline const std::vector<NamedInsertField>& insertNumberFields()
{
    // The table is built once, on first use. A new numeric setting has to be added here, or
    // changes to it will not be reported by changedInsertFields.
    static const std::vector<NamedInsertField> fields {
        { "eqLowGainDb", &InsertParameters::eqLowGainDb },
        { "eqMidGainDb", &InsertParameters::eqMidGainDb },
        { "eqMidFrequencyHz", &InsertParameters::eqMidFrequencyHz },
        { "eqMidQ", &InsertParameters::eqMidQ },
        { "eqHighGainDb", &InsertParameters::eqHighGainDb },
        { "compressorThresholdDb", &InsertParameters::compressorThresholdDb },
        { "compressorRatio", &InsertParameters::compressorRatio },
        { "compressorAttackMs", &InsertParameters::compressorAttackMs },
        { "compressorReleaseMs", &InsertParameters::compressorReleaseMs },
        { "eqLowFrequencyHz", &InsertParameters::eqLowFrequencyHz },
        { "eqHighMidGainDb", &InsertParameters::eqHighMidGainDb },
        { "eqHighMidFrequencyHz", &InsertParameters::eqHighMidFrequencyHz },
        { "eqHighMidQ", &InsertParameters::eqHighMidQ },
        { "eqHighFrequencyHz", &InsertParameters::eqHighFrequencyHz },
        { "eqHighPassFrequencyHz", &InsertParameters::eqHighPassFrequencyHz },
        { "eqLowPassFrequencyHz", &InsertParameters::eqLowPassFrequencyHz },
        { "eqInputGainDb", &InsertParameters::eqInputGainDb },
        { "eqOutputGainDb", &InsertParameters::eqOutputGainDb },
        { "compressorInputGainDb", &InsertParameters::compressorInputGainDb },
        { "compressorOutputGainDb", &InsertParameters::compressorOutputGainDb },
    };
    return fields;
}

// The names of the fields that differ between two records, in declaration order.
inline juce::StringArray changedInsertFields (const InsertParameters& before, const InsertParameters& after)
{
    juce::StringArray names;
    // Differences up to 1e-9 count as equal, so rounding in a conversion is not reported as an
    // edit.
    for (const auto& f : insertNumberFields())
        if (std::abs (before.*f.field - after.*f.field) > 1.0e-9)
            names.add (f.name);
    // The switches are compared after the numbers, so their names come last in the list.
    if (before.eqHighPassEnabled != after.eqHighPassEnabled)
        names.add ("eqHighPassEnabled");
    if (before.eqLowPassEnabled != after.eqLowPassEnabled)
        names.add ("eqLowPassEnabled");
    return names;
}

struct InsertCommit
{
    // Both records are kept as the editor sent them, before the merge into the strip.
    InsertParameters before, after;
};

class InsertEditorTestHost
{
public:
    InsertParameters strip;            // what the host's model holds
    bool stripExists = true;
    bool insertEnabled = true;
    InsertEditorTelemetry telemetry;   // what the plugin's meters read

    int begins = 0;
    // Each poll counts, including those answered while the strip is missing.
    int polls = 0;
    std::vector<InsertCommit> commits;
    std::vector<std::pair<bool, bool>> switches;
    std::vector<juce::String> events;  // "begin", "commit", "switch" in order

    std::unique_ptr<InsertEditorComponent> makeEditor (bool equaliser, double sampleRate = 48000.0)
    {
        // The equaliser flag chooses the page and is also captured by the commit callback, so the
        // merge knows which half of the record was edited.
        return std::make_unique<InsertEditorComponent> (
            equaliser, strip, insertEnabled,
            [this] {
                ++begins;
                events.push_back ("begin");
            },
            [this, equaliser] (const InsertParameters& before, const InsertParameters& after) {
                commits.push_back ({ before, after });
                events.push_back ("commit");
                // The edit is merged into the present strip and does not replace it, so the strip
                // may have changed since the editor took its before record.
                strip = mergeInsertEdit (strip, before, after, equaliser);
            },
            [this] (bool before, bool after) {
                switches.push_back ({ before, after });
                events.push_back ("switch");
                insertEnabled = after;
            },
            [this] { return telemetry; },
            [this] () -> std::optional<InsertParameters> {
                ++polls;
                if (! stripExists)
                    return std::nullopt;
                // The strip goes back by value, and an empty optional is how the editor learns
                // that the strip is gone.
                return strip;
            },
            sampleRate);
    }

    void clearLog()
    {
        // Only the records are cleared. The strip, its switch and the telemetry keep their values,
        // so a test can go on from the state it has reached.
        begins = polls = 0;
        commits.clear();
        switches.clear();
        events.clear();
    }
};

inline InsertEditorComponent::KnobSlot& knobOf (InsertEditorComponent& editor, ControlId id)
{
    auto* knob = editor.findKnob (id);
    // Throwing ends the test with a readable reason, where a null pointer could not be returned as
    // a reference.
    if (knob == nullptr)
        throw std::runtime_error ("no such knob");
    return *knob;
}

} // namespace zendrel::test
