/*
 * Builds an auxiliary's insert editor on callbacks that read and write one in-memory record, so a
 * test can watch what the editor asks for and what ends up stored. A begin is counted and may save
 * the record for undo, a commit is logged and then merged field by field, and the optional poll
 * hands the current record back. The callbacks hold the host's address, so the host must stay in
 * place and outlive its editors. Two free helpers list the fields in which two records differ and
 * fetch a knob by ID.
 */
#pragma once

// A stand-in for the main window behind an auxiliary editor: the auxiliary's settings, with
// an undo stack, follow the rules of the real host: a begin pushes an undo entry while the
// auxiliary still carries the editor's effect; a commit writes only what differs between its
// two records, and only when both carry the auxiliary's effect.

#include "EffectEditorTestSupport.h"
#include "editors/AuxInsertEditorComponent.h"

#include <memory>
#include <optional>
#include <vector>

namespace zendrel::test
{

struct AuxCommit
{
    AuxEditorParameters before, after;
};

class AuxEditorTestHost
{
public:
    AuxEditorParameters aux;        // the auxiliary as the model holds it, in the editor's terms
    bool auxExists = true;
    std::vector<AuxEditorParameters> undoStack;

    int begins = 0;
    int polls = 0;
    // Holds the commits as the editor sent them, including those that apply then refuses.
    std::vector<AuxCommit> commits;

    explicit AuxEditorTestHost (int effect = 0) { aux.effect = effect; }

    std::unique_ptr<AuxInsertEditorComponent> makeEditor (bool polling = true)
    {
        // Copied into the lambdas, so a later change of aux.effect cuts this editor off: with 0 at
        // opening and 1 now, a begin saves nothing and a poll answers nullopt.
        const int effectAtOpening = aux.effect;
        return std::make_unique<AuxInsertEditorComponent> (
            aux,
            [this, effectAtOpening] {
                ++begins;
                if (auxExists && aux.effect == effectAtOpening)
                    undoStack.push_back (aux);
            },
            [this] (const AuxEditorParameters& before, const AuxEditorParameters& after) {
                commits.push_back ({ before, after });
                apply (before, after);
            },
            polling ? AuxInsertEditorComponent::GetParameters ([this, effectAtOpening] () -> std::optional<AuxEditorParameters> {
                ++polls;
                if (! auxExists || aux.effect != effectAtOpening)
                    return std::nullopt;
                return aux;
            })
                    : AuxInsertEditorComponent::GetParameters());
    }

    // Puts the whole last record back, effect and name included, without passing through apply or
    // the log; with nothing saved, aux stays as it is.
    void undo()
    {
        if (undoStack.empty())
            return;
        aux = undoStack.back();
        undoStack.pop_back();
    }

    // Leaves aux and undoStack alone, so changes made before the call can still be undone.
    void clearLog()
    {
        begins = polls = 0;
        commits.clear();
    }

private:
    // Compares after with before, not with aux, so a change made elsewhere survives: if feedback
    // goes from 30 to 40 while delayLengthMs is 300 in both records but 500 in aux, feedback
    // becomes 40 and the length stays 500. auxName and tempo are not written.
    void apply (const AuxEditorParameters& before, const AuxEditorParameters& after)
    {
        if (! auxExists || before.effect != aux.effect || after.effect != aux.effect)
            return;

        // b and a come by value, so decltype (a) is a plain type; a reference type would fail the
        // floating-point test and be compared exactly.
        const auto take = [] (auto& target, auto b, auto a) {
            if constexpr (std::is_floating_point_v<decltype (a)>)
            {
                if (std::abs (a - b) > 1.0e-9)
                    target = a;
            }
            else if (a != b)
            {
                target = a;
            }
        };
        take (aux.effectEnabled, before.effectEnabled, after.effectEnabled);
        if (aux.effect == 0)
        {
            take (aux.delaySynchronised, before.delaySynchronised, after.delaySynchronised);
            take (aux.delayNoteDivision, before.delayNoteDivision, after.delayNoteDivision);
            take (aux.delayLengthMs, before.delayLengthMs, after.delayLengthMs);
            take (aux.delayFeedbackPercent, before.delayFeedbackPercent, after.delayFeedbackPercent);
            take (aux.delayPingPong, before.delayPingPong, after.delayPingPong);
        }
        else if (aux.effect == 1)
        {
            take (aux.reverbFamily, before.reverbFamily, after.reverbFamily);
            take (aux.reverbPreDelayMs, before.reverbPreDelayMs, after.reverbPreDelayMs);
            take (aux.reverbDecaySeconds, before.reverbDecaySeconds, after.reverbDecaySeconds);
            take (aux.reverbRoomSize, before.reverbRoomSize, after.reverbRoomSize);
            take (aux.reverbDamping, before.reverbDamping, after.reverbDamping);
        }
        else
        {
            // An effect other than 0 or 1 ends up here.
            take (aux.chorusDepthMs, before.chorusDepthMs, after.chorusDepthMs);
            take (aux.chorusSpeedHz, before.chorusSpeedHz, after.chorusSpeedHz);
            take (aux.chorusWidth, before.chorusWidth, after.chorusWidth);
        }
    }
};

// The names of the fields that differ between two records.
inline juce::StringArray changedAuxFields (const AuxEditorParameters& a, const AuxEditorParameters& b)
{
    juce::StringArray names;
    const auto real = [&] (const char* name, double x, double y) {
        // Negating <= instead of testing > makes a NaN count as a difference, since comparisons
        // with NaN are false.
        if (! (std::abs (x - y) <= 1.0e-9))
            names.add (name);
    };
    const auto exact = [&] (const char* name, auto x, auto y) {
        if (x != y)
            names.add (name);
    };
    exact ("effect", a.effect, b.effect);
    exact ("auxName", a.auxName, b.auxName);
    real ("tempo", a.tempo, b.tempo);
    exact ("effectEnabled", a.effectEnabled, b.effectEnabled);
    exact ("delaySynchronised", a.delaySynchronised, b.delaySynchronised);
    exact ("delayNoteDivision", a.delayNoteDivision, b.delayNoteDivision);
    real ("delayLengthMs", a.delayLengthMs, b.delayLengthMs);
    real ("delayFeedbackPercent", a.delayFeedbackPercent, b.delayFeedbackPercent);
    exact ("delayPingPong", a.delayPingPong, b.delayPingPong);
    exact ("reverbFamily", a.reverbFamily, b.reverbFamily);
    real ("reverbPreDelayMs", a.reverbPreDelayMs, b.reverbPreDelayMs);
    real ("reverbDecaySeconds", a.reverbDecaySeconds, b.reverbDecaySeconds);
    real ("reverbRoomSize", a.reverbRoomSize, b.reverbRoomSize);
    real ("reverbDamping", a.reverbDamping, b.reverbDamping);
    real ("chorusDepthMs", a.chorusDepthMs, b.chorusDepthMs);
    real ("chorusSpeedHz", a.chorusSpeedHz, b.chorusSpeedHz);
    real ("chorusWidth", a.chorusWidth, b.chorusWidth);
    return names;
}

// Throws instead of returning null, so a wrong ID ends the test with an error and not a null
// dereference.
inline AuxInsertEditorComponent::KnobSlot& auxKnob (AuxInsertEditorComponent& editor, const char* id)
{
    auto* knob = editor.findKnob (id);
    if (knob == nullptr)
        throw std::runtime_error ("no such knob");
    return *knob;
}

} // namespace zendrel::test
