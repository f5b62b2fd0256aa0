// Switching the interface language from the menu while the program runs: saved at once, every
// text on screen in the new language, editor windows closed and the user told.

#include "ShellTestSupport.h"
#include "language/InterfaceTranslation.h"
#include "app/LanguageSwitch.h"
#include "app/ModelessEditorWindow.h"
#include "support/UiTestSupport.h"

namespace zendrel::test
{
namespace
{
// Holds copies, so the items can still be read after the menus they came from are gone.
struct ShownItem
{
    juce::String text;
    bool ticked = false;
};

// Walks the whole menu bar and keys what it finds by command number. An entry that opens a submenu
// is entered but not recorded, and entries numbered 0, such as separators, are left out. Should a
// number occur twice, the later entry replaces the earlier one.
std::map<int, ShownItem> menuItemsById (MainComponent& m)
{
    std::map<int, ShownItem> items;
    // The lambda calls itself for submenus, which needs a named std::function captured by
    // reference.
    std::function<void (const juce::PopupMenu&)> collect = [&] (const juce::PopupMenu& menu) {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            if (item.subMenu != nullptr)
                collect (*item.subMenu);
            else if (item.itemID != 0)
                items[item.itemID] = { item.text, item.isTicked };
        }
    };
    for (int index = 0; index < m.getMenuBarNames().size(); ++index)
        collect (m.getMenuForIndex (index, {}));
    return items;
}

// Gives the title of the first submenu in the first menu, which menuItemsById leaves out, or an
// empty text when there is none.
juce::String submenuName (MainComponent& m)
{
    // The iterator keeps a reference: the menu must outlive it.
    const auto menu = m.getMenuForIndex (0, {});
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr)
            return it.getItem().text;
    return {};
}

// Counts pixels that are not exactly equal, without tolerance, so both images must be painted at
// the same size for the count to mean anything.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

// A window that stays open across the switch and sets its texts again.
struct RetranslatedContent : juce::Component, InterfaceTextsRefresher
{
    // Looks the text up again from its French key. Translating the current title would fail after
    // the first switch, since English text is not the key.
    void refreshInterfaceTexts() override { title = translateInterfaceText ("Nouveau projet"); }
    juce::String title = translateInterfaceText ("Nouveau projet");
};

class LanguageSwitch : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Opens the very file that savedLanguage () reads back, inside this test's own home.
        openInterfaceSettings (settingsFile());
    }

    void TearDown() override
    {
        ShellFixture::TearDown();
        // Later tests choose a language without opening a file: they must not write into this
        // test's home, which is gone by then.
        openInterfaceSettings (juce::File());
        closeInterfaceSettings();
    }

    juce::File settingsFile() const { return home.folder.getChildFile ("Zendrel/Zendrel-interface.settings"); }

    juce::String savedLanguage() const
    {
        juce::PropertiesFile file (settingsFile(), makeInterfaceSettingsOptions());
        return file.getValue ("interfaceLanguage", "<none>");
    }

    // The same small project in every window painted here.
    MainComponent& makeMainWithTracks()
    {
        // The project is changed directly, so the sync has to come after the tracks are added. The
        // fixed size lets pictures of two separate windows be compared pixel by pixel.
        auto& m = makeMain();
        auto& project = MainComponentTestAccess::project (m);
        project.addAudioTrack (1, "Voix");
        project.addInstrumentTrack ("Clavier");
        m.syncEngineFromProject (false);
        m.setSize (1180, 760);
        return m;
    }

    juce::Image paintMain (MainComponent& m)
    {
        // The menu bar takes the new names when the message loop hands them over.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        return paintToImage (m);
    }
};

TEST_F (LanguageSwitch, EnglishFromTheMenuIsSavedAtOnceAndEveryMenuFollows)
{
    auto& m = makeMain();
    // Items 11 and 12 are French and English; the tick shows that French is in force at the start.
    auto items = menuItemsById (m);
    EXPECT_TRUE (items[11].ticked);
    EXPECT_FALSE (items[12].ticked);

    m.menuItemSelected (12, 0);

    EXPECT_EQ (preferredInterfaceLanguage(), InterfaceLanguage::English);
    EXPECT_EQ (savedLanguage(), "en") << "written before anything else happens";
    EXPECT_EQ (m.getMenuBarNames(), juce::StringArray ({ "Project", "Edit", "Track", "Clip", "Markers", "View", "Help" }));
    // The map holds copies from before the switch, so the menus have to be read again.
    items = menuItemsById (m);
    EXPECT_EQ (items[9].text, utf8Text ("Session settings…"));
    EXPECT_EQ (items[13].text, "Undo");
    EXPECT_EQ (items[11].text, "French");
    EXPECT_EQ (items[12].text, "English");
    EXPECT_FALSE (items[11].ticked);
    EXPECT_TRUE (items[12].ticked);
    EXPECT_EQ (submenuName (m), "Interface language");

    // The notice is already in the new language, so it must be made after the translations are
    // changed.
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].kind, RecordingDialogs::Kind::information);
    EXPECT_EQ (dialogs.shown[0].title, "Language updated");
    EXPECT_EQ (dialogs.shown[0].message, "Zendrel is now displayed in the selected language.");

    // And back: the notice in French, the file rewritten.
    m.menuItemSelected (11, 0);
    EXPECT_EQ (savedLanguage(), "fr");
    EXPECT_EQ (m.getMenuBarNames()[0], "Projet");
    ASSERT_EQ (dialogs.shown.size(), 2u);
    EXPECT_EQ (dialogs.shown[1].title, utf8Text ("Langue mise à jour"));
    EXPECT_EQ (dialogs.shown[1].message, utf8Text ("L’interface de Zendrel est maintenant affichée dans la langue choisie."));
}

// French is in force already, so its own menu item must stop before the notice and the save.
TEST_F (LanguageSwitch, ChoosingTheLanguageInForceDoesNothing)
{
    auto& m = makeMain();
    m.menuItemSelected (11, 0);
    EXPECT_TRUE (dialogs.shown.empty());
    EXPECT_FALSE (settingsFile().exists()) << "no choice was made, so nothing is written";
}

TEST_F (LanguageSwitch, ToolbarStatusAndInspectorFollowAtOnce)
{
    auto& m = makeMain();
    // The tempo is part of a composed label: going from 97,5 to 97.5 requires the label to be
    // built again from the number, not only its words looked up.
    MainComponentTestAccess::project (m).tempo = 97.5;
    m.syncEngineFromProject (false);
    EXPECT_EQ (MainComponentTestAccess::tempoLabel (m).getText(), utf8Text ("97,5 BPM  ·  4/4"));
    // The inspector is opened before the switch, so its text has to be refreshed while it is on
    // show.
    m.toggleInspector();
    m.switchInterfaceLanguage (InterfaceLanguage::English);

    EXPECT_TRUE (MainComponentTestAccess::inspector (m).getText().startsWith ("NO SELECTION"))
        << MainComponentTestAccess::inspector (m).getText();
    EXPECT_EQ (MainComponentTestAccess::inspectorButton (m).getButtonText(), "Inspector");
    EXPECT_EQ (MainComponentTestAccess::inspectorButton (m).getTooltip(),
               utf8Text ("Inspector — explains the selected track, clip or range (I)"));
    EXPECT_EQ (MainComponentTestAccess::toolbarButton (m, 5).getButtonText(), "Count-in 0");
    EXPECT_EQ (MainComponentTestAccess::statusLabel (m).getText(), "Project: 44.1 kHz  |  Recording: WAV 24-bit  |  No active audio interface");
    EXPECT_EQ (MainComponentTestAccess::tempoLabel (m).getText(), utf8Text ("97.5 BPM  ·  4/4"));
}

TEST_F (LanguageSwitch, MenusToolbarAndViewsRepaintInTheOtherLanguage)
{
    auto& m = makeMainWithTracks();
    const auto french = paintMain (m);
    m.switchInterfaceLanguage (InterfaceLanguage::English);
    const auto switched = paintMain (m);
    // Worked out while the first window still exists: main.reset () below destroys it and leaves m
    // dangling. The images keep their own pixels and stay valid.
    const auto layout = layoutMainWindow (m.getLocalBounds(), false, mixerHeightFor (m.getMixerMode(), false));

    // What a window built in English shows, pixel for pixel.
    main.reset();
    // Built after the switch, it starts in English because the chosen language outlives the first
    // window.
    auto& english = makeMainWithTracks();
    EXPECT_EQ (preferredInterfaceLanguage(), InterfaceLanguage::English);
    const auto reference = paintMain (english);
    EXPECT_EQ (differingPixels (switched, reference, switched.getBounds()), 0);

    // Equality with the reference would also hold if an area were French in both windows, so each
    // area must differ from the first picture too.
    for (auto [name, area] : { std::pair { "menu bar", layout.menuBar }, std::pair { "toolbar", layout.gridButton.getUnion (layout.statusLabel) },
                               std::pair { "arrangement", layout.arrangement }, std::pair { "mixer", layout.mixer } })
        EXPECT_GT (differingPixels (french, switched, area), 0) << name << " still shows French";
}

TEST_F (LanguageSwitch, EditorWindowsAreClosedAndOtherOpenWindowsRetranslated)
{
    auto& m = makeMain();
    auto* editor = new juce::Component();
    editor->setSize (300, 200);
    m.showModelessEditor ("aux:x", "Delay", editor, false);
    auto* groovebox = new ModelessEditorWindow ("groovebox:t", "Groovebox", new juce::Component(), false, {}, {}, {}, {});
    MainComponentTestAccess::grooveboxWindows (m).add (groovebox);
    // A SafePointer turns null when its component is deleted, so the checks after the switch prove
    // that the windows are destroyed and not just hidden.
    juce::Component::SafePointer<juce::Component> editorWindow (MainComponentTestAccess::editorWindows (m)[0].getComponent());
    juce::Component::SafePointer<juce::Component> grooveboxWindow (groovebox);
    ASSERT_NE (editorWindow, nullptr);

    // The main component is never handed this window, so the refresh has to reach its content by
    // another way. The window owns the content, which stays valid until the test ends.
    juce::DocumentWindow settingsWindow ("Devices", juce::Colours::black, 0, true);
    auto* content = new RetranslatedContent();
    settingsWindow.setContentOwned (content, false);
    EXPECT_EQ (content->title, "Nouveau projet");

    m.switchInterfaceLanguage (InterfaceLanguage::English);

    EXPECT_EQ (editorWindow, nullptr);
    EXPECT_EQ (grooveboxWindow, nullptr);
    EXPECT_EQ (content->title, "New project");
}
} // namespace
} // namespace zendrel::test
