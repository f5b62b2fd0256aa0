/*
 * Checks the main window from its start to its teardown: the first display, the recovery file it
 * settles on, the undo history, the notion of unsaved changes and the windows it closes as it
 * goes. Each test builds a component with makeMain and reads or sets its inner state through
 * MainComponentTestAccess. Tests about teardown destroy it themselves with main.reset(), so that
 * files and windows can be looked at afterwards; whatever they need from the component has to be
 * taken before that call.
 */
#include "ShellTestSupport.h"

namespace zendrel::test
{
namespace
{
class MainComponentLifecycle : public ShellFixture
{
};

TEST_F (MainComponentLifecycle, AFreshStartHasNoUnsavedChangesAndTheDefaultDisplay)
{
    auto& m = makeMain (true);
    EXPECT_FALSE (m.hasUnsavedChanges());
    EXPECT_EQ (m.getMixerMode(), 2);
    EXPECT_TRUE (m.getMixerView()->isVisible());
    EXPECT_FALSE (m.isInspectorShown());
    EXPECT_FALSE (MainComponentTestAccess::inspector (m).isVisible());
    EXPECT_TRUE (MainComponentTestAccess::clickInTracksMovesPlayhead (m));
    EXPECT_EQ (m.getWidth(), 1180);
    EXPECT_EQ (m.getHeight(), 760);
    EXPECT_TRUE (dialogs.shown.empty());
    ASSERT_NE (m.getEdit(), nullptr);

    // The saved state is the default model.
    ASSERT_TRUE (MainComponentTestAccess::savedProject (m).has_value());
    EXPECT_TRUE (pedagogical::haveSameDocumentText (*MainComponentTestAccess::savedProject (m), pedagogical::ProjectModel()));
}

TEST_F (MainComponentLifecycle, WithoutADeviceTheStatusLineSaysSo)
{
    auto& m = makeMain();
    EXPECT_EQ (MainComponentTestAccess::statusLabel (m).getText(),
               utf8Text ("Projet : 44,1 kHz  |  Enregistrement : WAV 24 bits  |  Aucune interface audio active"));
}

// One row: the recovery files on the disk before the start, and the name the component has to
// settle on.
struct RecoveryFileCase
{
    bool zendrelExists;
    bool jsonExists;
    const char* used;
};

class RecoveryFileChoice : public ShellFixture, public ::testing::WithParamInterface<RecoveryFileCase>
{
};

TEST_P (RecoveryFileChoice, TheOlderJsonFileIsUsedOnlyWhenItIsTheOnlyOne)
{
    const auto folder = recoveryFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    if (GetParam().zendrelExists)
    {
        ASSERT_TRUE (folder.getChildFile ("recuperation.zendrel").replaceWithText ("{}"));
    }
    if (GetParam().jsonExists)
    {
        ASSERT_TRUE (folder.getChildFile ("recuperation.json").replaceWithText ("{}"));
    }

    // Built only now, with the files already in place, so that the choice can depend on them.
    auto& m = makeMain();
    EXPECT_EQ (m.getRecoveryFile(), folder.getChildFile (GetParam().used));

    // A clean exit deletes the file in use and leaves the other where it is.
    main.reset();
    EXPECT_FALSE (folder.getChildFile (GetParam().used).exists());
    EXPECT_FALSE (folder.getChildFile ("recuperation.zendrel").exists());
    // The older file survives in the third row alone, where both existed and the newer one was in
    // use. In the second row it was itself the file in use.
    EXPECT_EQ (folder.getChildFile ("recuperation.json").exists(),
               GetParam().jsonExists && juce::String (GetParam().used) != "recuperation.json");
}

INSTANTIATE_TEST_SUITE_P (Table, RecoveryFileChoice,
                          ::testing::Values (RecoveryFileCase { false, false, "recuperation.zendrel" },
                                             RecoveryFileCase { false, true, "recuperation.json" },
                                             RecoveryFileCase { true, true, "recuperation.zendrel" }));

TEST_F (MainComponentLifecycle, TeardownClosesEveryEditorAndSettingsWindowItStillKnows)
{
    // An editor that presses the main window's keys as it goes, as a focused editor may.
    struct Editor : juce::Component
    {
        explicit Editor (MainComponent& m) : owner (&m) { setSize (300, 200); }
        ~Editor() override
        {
            // The pointer turns null once the main component is gone, so the key is sent only
            // while there is still an object to receive it, even one in the middle of its
            // teardown.
            if (owner != nullptr)
                owner->keyPressed (juce::KeyPress ('i'));
        }
        juce::Component::SafePointer<MainComponent> owner;
    };

    auto& m = makeMain();
    m.showModelessEditor ("instrument:a", "A", new Editor (m), true);
    m.showModelessEditor ("aux:b", "B", new Editor (m), false);
    auto* groovebox = new juce::DocumentWindow ("groovebox:c", juce::Colours::black, 0);
    MainComponentTestAccess::grooveboxWindows (m).add (groovebox);

    // The device settings, left open.
    m.showDeviceSettings();
    juce::Component::SafePointer<juce::Component> deviceSettingsWindow (MainComponentTestAccess::deviceSettingsWindow (m));
    ASSERT_NE (deviceSettingsWindow.getComponent(), nullptr);

    // Safe pointers taken before the teardown: each turns null when its window is deleted, which
    // is what the end of the test looks at.
    juce::Array<juce::Component::SafePointer<juce::Component>> windows (MainComponentTestAccess::editorWindows (m));
    ASSERT_EQ (windows.size(), 2);
    // Leaves the component with an entry whose window no longer exists; teardown must pass over it
    // rather than delete it twice.
    delete windows[1].getComponent(); // closed by its own button before the end
    windows.add (groovebox);
    windows.add (deviceSettingsWindow);

    main.reset();
    for (auto& w : windows)
        EXPECT_EQ (w.getComponent(), nullptr);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (MainComponentLifecycle, UndoSnapshotsAreCappedAtAHundredOldestFirstOut)
{
    auto& m = makeMain();
    for (int i = 0; i < 101; ++i)
    {
        // The tempos run from 60 to 160 over 101 pushes. With room for 100 snapshots the first, at
        // 60, is dropped, and 61 becomes the oldest.
        MainComponentTestAccess::project (m).tempo = 60.0 + i;
        MainComponentTestAccess::pushUndo (m);
    }
    EXPECT_TRUE (m.hasUnsavedChanges());
    EXPECT_EQ (MainComponentTestAccess::undoDepth (m), 100u);
    EXPECT_EQ (MainComponentTestAccess::oldestUndoTempo (m), 61.0);
}

TEST_F (MainComponentLifecycle, BackToTheSavedTextMeansNoUnsavedChangesAndNoRecoveryFile)
{
    auto& m = makeMain();
    // Written by hand, so that its later disappearance can be seen.
    ASSERT_TRUE (m.getRecoveryFile().replaceWithText ("{}"));
    MainComponentTestAccess::project (m).tempo = 90.0;
    m.updateDirtyState();
    EXPECT_TRUE (m.hasUnsavedChanges());
    EXPECT_TRUE (m.getRecoveryFile().exists());

    // Back to the saved tempo by a second edit, not by an undo: what counts is equality with the
    // saved text, not whether anything was touched.
    MainComponentTestAccess::project (m).tempo = 120.0;
    m.updateDirtyState();
    EXPECT_FALSE (m.hasUnsavedChanges());
    EXPECT_FALSE (m.getRecoveryFile().exists());
}

} // namespace
} // namespace zendrel::test
