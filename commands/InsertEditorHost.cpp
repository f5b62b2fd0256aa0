// The insert editor's window and its five callbacks. The editor edits one insert of one strip;
// the strip is looked up again at every call, so a strip deleted or turned external meanwhile
// is simply not found. Each open editor keeps the model of its gesture's start in a snapshot of
// its own and makes it one undo entry at the first commit or switch that changes the model: a
// gesture that changes nothing leaves no entry. Commits never rebuild the edit.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "editors/InsertEditorComponent.h"

#include <plugins/StandardCompressorPlugin.h>
#include <plugins/StandardEqualiserPlugin.h>

namespace zendrel
{
namespace
{
    using Target = MainComponent::StandardInsertTarget;
    using Snapshot = std::shared_ptr<std::optional<pedagogical::ProjectModel>>;

    struct InsertSwitches
    {
        bool equaliser = false;
        bool compressor = false;
    };

    // The strip's two enable flags, or nothing when the target names no strip with inserts.
    std::optional<InsertSwitches> insertSwitchesOf (const pedagogical::ProjectModel& project, const Target& target)
    {
        switch (target.kind)
        {
            case 0:
                if (const auto* track = project.findAudioTrack (target.id))
                    return InsertSwitches { track->eqEnabled, track->compressorEnabled };
                return std::nullopt;
            case 1:
                if (const auto* track = project.findInstrumentTrack (target.id);
                    track != nullptr && track->instrument != pedagogical::externalInstrumentType)
                    return InsertSwitches { track->eqEnabled, track->compressorEnabled };
                return std::nullopt;
            case 2:
                for (const auto& group : project.groupTracks)
                    if (group.id == target.id)
                        return InsertSwitches { group.eqEnabled, group.compressorEnabled };
                return std::nullopt;
            case 3:
                return InsertSwitches { project.masterEqEnabled, project.masterCompressorEnabled };
            default:
                return std::nullopt;
        }
    }

    juce::String stripNameOf (const pedagogical::ProjectModel& project, const Target& target)
    {
        if (target.kind == 3)
            return "MASTER";
        if (const auto* track = project.findAudioTrack (target.id); track != nullptr && target.kind == 0)
            return track->name;
        if (const auto* track = project.findInstrumentTrack (target.id); track != nullptr && target.kind == 1)
            return track->name;
        for (const auto& group : project.groupTracks)
            if (group.id == target.id && target.kind == 2)
                return group.name;
        return {};
    }

    // The editor draws its responses at the rate the strip is heard at.
    double responseSampleRate (engine::Engine& engine, const pedagogical::ProjectModel& project)
    {
        const double deviceRate = engine.getDeviceManager().getSampleRate();
        return deviceRate >= 1000.0 ? deviceRate : project.sampleRate;
    }

    // The gesture's undo entry, once: later commits of the same gesture find the snapshot empty.
    void pushGestureSnapshot (MainComponent& main, const Snapshot& snapshot)
    {
        if (! snapshot->has_value())
            return;
        main.pushUndoSnapshot (std::move (**snapshot));
        snapshot->reset();
    }

    juce::String insertEditorWindowId (const Target& target, bool equaliser)
    {
        return "insert:" + juce::String (target.kind) + ":" + target.id + (equaliser ? ":eq" : ":comp");
    }
} // namespace

void MainComponent::showInsertEditor (StandardInsertTarget target, bool equaliser)
{
    const auto* parameters = findInsertParameters (target);
    if (parameters == nullptr)
    {
        // Only an existing external track is said to be MIDI only; a strip that is gone opens nothing.
        if (target.kind == 1 && project.findInstrumentTrack (target.id) != nullptr)
            showTranslatedAlert ("Insert audio indisponible",
                                 juce::String::fromUTF8 ("Cette piste envoie uniquement du MIDI. Son signal audio et ses "
                                                         "traitements appartiennent au destinataire externe."));
        return;
    }

    const auto windowId = insertEditorWindowId (target, equaliser);
    if (bringModelessEditorToFront (windowId))
        return;

    const auto switches = insertSwitchesOf (project, target);
    const bool enabled = ! switches.has_value() || (equaliser ? switches->equaliser : switches->compressor);

    const juce::Component::SafePointer<MainComponent> safe (this);
    const auto snapshot = std::make_shared<std::optional<pedagogical::ProjectModel>>();

    auto begin = [safe, snapshot] {
        if (safe != nullptr)
            *snapshot = safe->getProject();
    };

    auto commit = [safe, snapshot, target, equaliser] (const pedagogical::StandardInsertParameters& before,
                                                       const pedagogical::StandardInsertParameters& after) {
        if (safe == nullptr)
            return;
        const auto* current = safe->findInsertParameters (target);
        if (current == nullptr)
            return;

        // Only this editor's changed fields: a change made meanwhile in the strip's other editor stays.
        if (! safe->setStandardInsertParameters (target, mergeInsertEdit (*current, before, after, equaliser)))
            return;

        safe->updateInspectorText();
        pushGestureSnapshot (*safe, snapshot);
    };

    auto setEnabled = [safe, snapshot, target, equaliser] (bool before, bool after) {
        if (safe == nullptr || before == after)
            return;
        auto switches = insertSwitchesOf (safe->getProject(), target);
        if (! switches.has_value())
            return;

        auto& mine = equaliser ? switches->equaliser : switches->compressor;
        const bool changes = mine != after;
        mine = after;

        // The engine follows even when the model already holds the flag.
        switch (target.kind)
        {
            case 0: safe->setAudioTrackInsertsEnabled (target.id, switches->equaliser, switches->compressor); break;
            case 1: safe->setInstrumentTrackInsertsEnabled (target.id, switches->equaliser, switches->compressor); break;
            case 2: safe->setGroupInsertsEnabled (target.id, switches->equaliser, switches->compressor); break;
            case 3: safe->setMasterInsertsEnabled (switches->equaliser, switches->compressor); break;
            default: return;
        }

        safe->updateInspectorText();
        if (changes)
            pushGestureSnapshot (*safe, snapshot);
    };

    auto telemetry = [safe, target, equaliser]() -> InsertEditorTelemetry {
        if (safe == nullptr)
            return {};
        auto* plugins = safe->findInsertPluginList (target);
        if (plugins == nullptr)
            return {};

        const auto* track = target.kind == 0 ? safe->getProject().findAudioTrack (target.id) : nullptr;
        const int channels = track != nullptr && track->channels == 1 ? 1 : 2;
        const auto read = [channels] (const auto* plugin) -> InsertEditorTelemetry {
            if (plugin == nullptr)
                return {};
            // A bypassed insert publishes nothing worth showing.
            if (! plugin->isEnabled())
            {
                InsertEditorTelemetry bypassed;
                bypassed.pluginFound = true;
                return bypassed;
            }
            return makeInsertEditorTelemetry (plugin->getTelemetry(), channels);
        };
        return equaliser ? read (findStandardEqualiserPlugin (*plugins)) : read (findStandardCompressorPlugin (*plugins));
    };

    auto currentParameters = [safe, target]() -> std::optional<pedagogical::StandardInsertParameters> {
        if (safe == nullptr)
            return std::nullopt;
        if (const auto* current = safe->findInsertParameters (target))
            return *current;
        return std::nullopt;
    };

    auto* editor = new InsertEditorComponent (equaliser, *parameters, enabled, std::move (begin), std::move (commit),
                                              std::move (setEnabled), std::move (telemetry), std::move (currentParameters),
                                              responseSampleRate (engine, project));

    const auto title = translateInterfaceText (juce::String::fromUTF8 (equaliser ? "EQ — " : "Compresseur — "))
                     + stripNameOf (project, target);
    showModelessEditor (windowId, title, editor, false);
}
} // namespace zendrel
