/*
 * Runs the real main component in tests without audio or MIDI hardware and away from the user's
 * own files. The fixture first redirects the home folder, then builds the component on request
 * with device backends that offer nothing, and destroys it before the environment is restored.
 * Between those points a test reads and changes the component's inner state through static
 * accessors, and can advance its timer by hand. Redirection has to come first because the
 * environment is process-wide and shared by everything built later.
 */
#pragma once

// A main component on no real device, with its per-user files in a private home folder.

#include "app/MainComponent.h"
#include "platform/WindowSystem.h"
#include "support/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zendrel
{
// Reaches the state a test sets up or checks without a public operation for it.
struct MainComponentTestAccess
{
    static void setTakeInProgress (MainComponent& m, bool busy) { m.takeInProgress = busy; }
    static void setTakeFinalisationCountdown (MainComponent& m, int ticks) { m.takeFinalisationCountdown = ticks; }
    static void setPendingMidiLearnTarget (MainComponent& m, const juce::String& target) { m.pendingMidiLearnTarget = target; }
    static const juce::String& pendingMidiLearnTarget (const MainComponent& m) { return m.pendingMidiLearnTarget; }
    static void setModified (MainComponent& m, bool modified) { m.modified = modified; }
    // Pushes a copy of the current project, so later edits to the project leave the snapshot as it
    // was.
    static void pushUndo (MainComponent& m) { m.pushUndoSnapshot (pedagogical::ProjectModel (m.project)); }
    static size_t undoDepth (const MainComponent& m) { return m.undoStack.size(); }
    // The front is the oldest entry; the stack must not be empty, so push or check undoDepth
    // first.
    static double oldestUndoTempo (const MainComponent& m) { return m.undoStack.front().tempo; }
    static pedagogical::ProjectModel& project (MainComponent& m) { return m.project; }
    // A safe pointer turns null when its window is deleted, so entries can outnumber the windows
    // that still exist; test each before use.
    static juce::Array<juce::Component::SafePointer<juce::Component>>& editorWindows (MainComponent& m) { return m.editorWindows; }
    static juce::Array<juce::Component::SafePointer<juce::Component>>& grooveboxWindows (MainComponent& m) { return m.grooveboxWindows; }
    static juce::StringArray& standaloneGrooveboxTrackIds (MainComponent& m) { return m.standaloneGrooveboxTrackIds; }
    static juce::Label& statusLabel (MainComponent& m) { return m.statusLabel; }
    static juce::TextEditor& inspector (MainComponent& m) { return m.inspector; }
    static juce::TextButton& inspectorButton (MainComponent& m) { return m.inspectorButton; }
    static bool clickInTracksMovesPlayhead (const MainComponent& m) { return m.clickInTracksMovesPlayhead; }
    // Holds no value when no saved state is recorded, so check it before reading the model.
    static const std::optional<pedagogical::ProjectModel>& savedProject (const MainComponent& m) { return m.savedProject; }
    static size_t redoDepth (const MainComponent& m) { return m.redoStack.size(); }
    static juce::int64 auditionRequests (const MainComponent& m) { return m.auditionSerialCounter; }
    static const std::optional<pedagogical::ProjectModel>& gestureSnapshot (const MainComponent& m) { return m.gestureSnapshot; }
    // Calls the timer handler directly, so the ticks run one after the other on the calling thread
    // and no real time passes. Zero ticks do nothing.
    static void tick (MainComponent& m, int ticks) { for (int i = 0; i < ticks; ++i) m.timerCallback(); }
    static juce::Button& toolbarButton (MainComponent& m, int index)
    {
        // The index follows this order: 0 play, 1 stop, 2 record, 3 click, 4 grid, 5 count-in. It
        // must lie from 0 to 5, and a new button belongs at the end so that existing indices keep
        // their meaning.
        juce::Button* buttons[] = { &m.playButton, &m.stopButton, &m.recordButton, &m.clickButton, &m.gridButton, &m.countInButton };
        return *buttons[index];
    }
    static juce::Label& tempoLabel (MainComponent& m) { return m.tempoLabel; }
    static std::vector<std::pair<juce::String, engine::WaveAudioClip*>>& audioClips (MainComponent& m) { return m.audioClipsById; }
    static std::vector<std::pair<juce::String, engine::MidiClip*>>& midiClips (MainComponent& m) { return m.midiClipsById; }
    // Gives the same array as standaloneGrooveboxTrackIds, so a change through one shows in the
    // other.
    static juce::StringArray& standaloneGrooveboxes (MainComponent& m) { return m.standaloneGrooveboxTrackIds; }

    // Hook wiring, the timer and the meter clients.
    static MiniLab3Controller& controller (MainComponent& m) { return m.controller; }
    static juce::Label& clockLabel (MainComponent& m) { return m.clockLabel; }
    static void setTakeAutoStopTime (MainComponent& m, double seconds) { m.takeAutoStopTime = seconds; }
    static double takeAutoStopTime (const MainComponent& m) { return m.takeAutoStopTime; }
    // Both counts are set in one call, so a test cannot leave one of them at an earlier value.
    static void setTakeClipCounts (MainComponent& m, juce::uint32 expected, juce::int32 created)
    {
        m.expectedTakeAudioClips = expected;
        m.createdTakeAudioClips = created;
    }
    static bool takeInProgress (const MainComponent& m) { return m.takeInProgress; }
    static int takeFinalisationCountdown (const MainComponent& m) { return m.takeFinalisationCountdown; }
    static size_t trackMeterClientCount (const MainComponent& m) { return m.trackMeterClients.size(); }
    // Returns a copy of the keys in the container's order, which stays valid when clients are
    // added or removed later.
    static juce::StringArray inputMeterClientKeys (const MainComponent& m)
    {
        juce::StringArray keys;
        for (auto& entry : m.inputMeterClients)
            keys.add (entry.first);
        return keys;
    }
    static bool hasMasterMeterClient (const MainComponent& m) { return m.masterMeterClient != nullptr; }
    // Takes ownership; a window held before is deleted by the assignment, and a null pointer just
    // clears it.
    static void setDeviceSettingsWindow (MainComponent& m, std::unique_ptr<juce::Component> window) { m.deviceSettingsWindow = std::move (window); }
    static juce::Component* deviceSettingsWindow (MainComponent& m) { return m.deviceSettingsWindow.get(); }
    // Leaves only the traces of a received message: the hashes of the device's id and name, and
    // the activity count. The count goes up last, so a reader that notices the change finds both
    // hashes in place.
    static void receiveMidiFrom (MainComponent& m, const juce::String& deviceId, const juce::String& deviceName)
    {
        m.lastMidiDeviceIdHash = deviceId.hashCode();
        m.lastMidiDeviceNameHash = deviceName.hashCode();
        ++m.midiActivityCounter;
    }
    static void setLastDeviceSampleRate (MainComponent& m, double rate) { m.lastDeviceSampleRate = rate; }
    static double lastDeviceSampleRate (const MainComponent& m) { return m.lastDeviceSampleRate; }

    // MIDI input, MIDI learn and the controller.
    static juce::int64 midiActivity (const MainComponent& m) { return m.midiActivityCounter.load(); }
    static int controllerMode (const MainComponent& m) { return m.controllerMode.load(); }
    static bool controllerButtonHeld (const MainComponent& m) { return m.controllerButtonHeld.load(); }
    static juce::int32 lastMidiDeviceIdHash (const MainComponent& m) { return m.lastMidiDeviceIdHash.load(); }
    static const std::map<juce::String, MainComponent::MidiLearnMapping>& midiLearnMappings (const MainComponent& m) { return m.midiLearnMappings; }
    // Lets a test begin at a chosen count and then use tick, instead of running the timer all the
    // way there.
    static void setControllerSearchTicks (MainComponent& m, int ticks) { m.controllerReconnectTicks = ticks; }
    static void setAutosaveTicks (MainComponent& m, int ticks) { m.autosaveTicks = ticks; }
};

namespace test
{
// HOME and the XDG folders point into a temporary folder for the fixture's lifetime, so that
// settings, the recovery file and desktop files never touch the user's own.
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
    {
        // createTempFile only picks an unused name, so the folder still has to be created.
        folder = juce::File::createTempFile ("zendrel-home");
        folder.createDirectory();
        // The old values are read before the first change and copied into strings, because a
        // pointer from getenv may go stale after setenv. A variable that is not set is kept as
        // nullopt, apart from one set to an empty text.
        for (auto* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" })
            saved.push_back ({ name, std::getenv (name) != nullptr ? std::optional<std::string> (std::getenv (name)) : std::nullopt });
        set ("HOME", folder);
        // Only the path is set here and below; the subfolders are not created.
        set ("XDG_CONFIG_HOME", folder.getChildFile (".config"));
        set ("XDG_DATA_HOME", folder.getChildFile (".local/share"));
        set ("XDG_RUNTIME_DIR", folder.getChildFile ("run"));
    }

    ~ScopedTemporaryHome()
    {
        for (auto& [name, value] : saved)
        {
            // An empty old value is written back as empty; only a variable that did not exist
            // before is removed.
            if (value.has_value())
                ::setenv (name.c_str(), value->c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }
        folder.deleteRecursively();
    }

    juce::File folder;

private:
    // setenv copies the text, so the temporary path string may end with this statement; 1 replaces
    // an existing value.
    static void set (const char* name, const juce::File& f) { ::setenv (name, f.getFullPathName().toRawUTF8(), 1); }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// No audio device type and no MIDI port: the program runs as on a machine without devices.
struct NoAudioBackend : engine::AudioBackend
{
    void createDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override {}
};

struct NoMidiBackend : engine::MidiBackend
{
    juce::Array<engine::MidiPortInfo> getInputs() override { return {}; }
    juce::Array<engine::MidiPortInfo> getOutputs() override { return {}; }
    void setInputOpen (const juce::String&, bool) override {}
    // A null port, in keeping with the empty output list: there is no id to open.
    std::unique_ptr<engine::MidiOutputPort> openOutput (const juce::String&) override { return {}; }
};

// Handed to the main component's constructor as its device setup. The backends must be in place
// before initialise, which would otherwise look for devices through whatever was set before. Two
// inputs and two outputs are asked for, though none exist.
inline void openNoDevices (engine::Engine& e)
{
    e.setDeviceBackends (std::make_unique<NoAudioBackend>(), std::make_unique<NoMidiBackend>());
    e.getDeviceManager().initialise (2, 2);
}

class ShellFixture : public ::testing::Test
{
protected:
    // French with its table installed, as the program starts without a saved choice.
    void SetUp() override
    {
        platform::createWindowManagerAtoms();
        setActiveInterfaceLanguage (InterfaceLanguage::French);
    }

    void TearDown() override
    {
        // Destroyed first, while the temporary home and the dialogs still exist; harmless when the
        // test built no main component.
        main.reset();
        closeInterfaceSettings();
    }

    // Builds a new main component on each call. The new one is finished before the old one is
    // deleted, so both exist for a moment, and references from an earlier call are invalid
    // afterwards.
    MainComponent& makeMain (bool offerRecovery = false)
    {
        main = std::make_unique<MainComponent> (offerRecovery, openNoDevices);
        return *main;
    }

    // Lies below the folder that XDG_CONFIG_HOME points to. It only names the path and creates
    // nothing.
    juce::File recoveryFolder() const { return home.folder.getChildFile (".config/VIZ idurorirezu"); }

    // Must stay the first member: the environment is then redirected before the others are built
    // and restored after they are gone.
    ScopedTemporaryHome home;
    RecordingDialogs dialogs;
    std::unique_ptr<MainComponent> main;
};

// The plain juce::String constructor expects ASCII, so literals with accented letters have to go
// through here.
inline juce::String utf8Text (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace test
} // namespace zendrel
