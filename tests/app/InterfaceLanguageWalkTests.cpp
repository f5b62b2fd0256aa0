// Every chooser and dialog shown once in each language. In English no text may still be French;
// in French none of JUCE's own English texts may show: the file chooser, the boxes' buttons, the
// text fields' menu.

#include "InterfaceLanguageFixture.h"
#include "ShellTestSupport.h"
#include "app/InterfaceDialogs.h"
#include "language/InterfaceTranslation.h"
#include "support/DesktopChooserPath.h"
#include "support/UiTestSupport.h"

#include <optional>

namespace zendrel::test
{
namespace
{
// The keys of a table whose value differs: a text equal to one of them is shown untranslated.
juce::StringArray untranslatedKeys (InterfaceLanguage table)
{
    const juce::LocalisedStrings strings (interfaceTableText (table), false);
    juce::StringArray keys;
    for (auto& key : strings.getMappings().getAllKeys())
        if (strings.translate (key) != key)
            keys.add (key);
    return keys;
}

// Every text a window shows: its name, labels, buttons, tooltips, tabs, list entries, fields.
void collectTexts (juce::Component& root, juce::StringArray& into)
{
    into.addArray (shownTexts (root));
    visitComponents (root, [&into] (juce::Component& c) {
        if (auto* window = dynamic_cast<juce::TopLevelWindow*> (&c))
            into.add (window->getName());
        if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
            into.add (editor->getText());
        if (auto* slider = dynamic_cast<juce::Slider*> (&c))
            into.add (slider->getTextFromValue (slider->getValue()));
    });
}

void collectMenu (const juce::PopupMenu& menu, juce::StringArray& into)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        into.add (item.text);
        into.add (item.shortcutKeyDescription);
        if (item.subMenu != nullptr)
            collectMenu (*item.subMenu, into);
    }
}

// Each text, and each line of it, against the keys.
juce::StringArray textsAmong (const juce::StringArray& texts, const juce::StringArray& keys)
{
    juce::StringArray found;
    for (auto& text : texts)
    {
        auto pieces = juce::StringArray::fromLines (text);
        pieces.add (text);
        for (auto& piece : pieces)
            if (piece.isNotEmpty() && keys.contains (piece))
                found.addIfNotAlreadyThere (piece);
    }
    return found;
}

// Returns once every message posted so far has run.
void processPostedMessages()
{
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    for (int i = 0; i < 500 && ! *done; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// Closes the modal windows as Escape would; their owners delete them.
void dismissModalWindows()
{
    while (auto* modal = juce::Component::getCurrentlyModalComponent())
    {
        modal->exitModalState (0);
        processPostedMessages();
    }
}

juce::File writeWav (const juce::File& file, double rate)
{
    juce::AudioBuffer<float> samples (1, 100);
    samples.clear();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 1, 16, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    return file;
}

//==============================================================================
class EnglishWalk : public ShellFixture
{
protected:
    void TearDown() override
    {
        dismissModalWindows();
        ShellFixture::TearDown();
    }
};

// Menus, choosers, boxes, prompts and the windows the main window opens, in English.
TEST_F (EnglishWalk, EveryChooserAndDialogReadsInEnglish)
{
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    auto& m = makeMain();
    auto& project = MainComponentTestAccess::project (m);
    // A voice recorded at 48 kHz, a synthesiser with a clip of its own (named by the program) and
    // one note, so that both exports reach their choosers; and a file the project cannot resample.
    m.importAudioFromChooser ({ writeWav (home.folder.getChildFile ("Voice.wav"), 48000.0),
                                writeWav (home.folder.getChildFile ("grave.wav"), 100.0) });
    ASSERT_EQ (project.tracks.size(), 1u);
    const auto audioId = project.tracks[0].id;
    const auto synthId = project.addInstrumentTrack ("Keys").id;
    m.syncEngineFromProject (false);
    m.createMidiClip (synthId, -1.0);
    ASSERT_EQ (project.instrumentTracks[0].clips.size(), 1u);
    project.addMidiNote (project.instrumentTracks[0].clips[0], 60, 0.0, 1.0, 100);

    // Every chooser: import audio and MIDI, open (past the unsaved-changes question), save as,
    // MIDI export, and the mix export's format menu and its chooser.
    dialogs.questionAnswer = QuestionAnswer::accepted;
    for (int item : { 1, 2, 4, 6, 7, 8 })
        m.menuItemSelected (item, 0);
    dialogs.chooseMenuItem (24);
    // The boxes, prompts and menus the main window opens itself.
    m.showTrackNameEditor (audioId);
    m.showMarkerEditor (1.0);
    m.showGlossary();
    m.showSignalPath();
    m.showTrackContextMenu (synthId, nullptr);
    // The windows: session settings, new project, devices, about.
    m.showSessionSettings();
    m.showNewProjectDialog();
    m.showDeviceSettings();
    m.showAboutBox();

    juce::StringArray texts;
    int choosers = 0;
    for (auto& shown : dialogs.shown)
    {
        texts.addArray ({ shown.title, shown.message });
        texts.addArray (shown.buttons);
        for (auto& field : shown.fields)
        {
            texts.addArray ({ field.label, field.initialText });
            texts.addArray (field.choices);
        }
        collectMenu (shown.menu, texts);
        choosers += shown.kind == RecordingDialogs::Kind::fileChooser ? 1 : 0;
    }
    EXPECT_EQ (choosers, 6) << [this] {
        juce::StringArray titles;
        for (auto& shown : dialogs.shown)
            titles.add (shown.title + " / " + shown.message);
        return titles.joinIntoString (" | ");
    }();
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        collectTexts (*juce::Desktop::getInstance().getComponent (i), texts);
    for (auto& clip : project.instrumentTracks[0].clips)
        texts.add (clip.name);
    EXPECT_TRUE (texts.contains ("16-bit PCM")) << "the session form was walked";

    const auto left = textsAmong (texts, untranslatedKeys (InterfaceLanguage::English));
    EXPECT_TRUE (left.isEmpty()) << "still French: " << left.joinIntoString (" | ");
}

// In French every number with decimals has a comma: the toolbar's tempo and grid, the status
// line, the inspector, the boxes and prompts, the session form. (The clock is a time code.)
TEST_F (EnglishWalk, FrenchNumbersUseTheDecimalComma)
{
    auto& m = makeMain();
    auto& project = MainComponentTestAccess::project (m);
    project.tempo = 60.0e6 / 666666.0; // a MIDI file's 90.00009 BPM
    project.timeGrid = true;
    project.timeGridIntervalSeconds = 1.5;
    project.snapEnabled = true;
    m.syncEngineFromProject (false);
    m.updateTransportButtons();
    m.toggleInspector();
    m.showMarkerEditor (1.25);
    m.showSessionSettings();

    juce::StringArray texts { MainComponentTestAccess::tempoLabel (m).getText(), MainComponentTestAccess::toolbarButton (m, 4).getButtonText(),
                              MainComponentTestAccess::statusLabel (m).getText(), MainComponentTestAccess::inspector (m).getText() };
    for (auto& shown : dialogs.shown)
        texts.addArray ({ shown.title, shown.message });
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        collectTexts (*juce::Desktop::getInstance().getComponent (i), texts);

    EXPECT_EQ (texts[0], utf8 ("90 BPM  ·  4/4"));
    EXPECT_TRUE (texts[1].contains ("1,5 s")) << texts[1];
    for (auto& text : texts)
        for (int i = 1; i + 1 < text.length(); ++i)
            EXPECT_FALSE (text[i] == '.' && juce::CharacterFunctions::isDigit (text[i - 1]) && juce::CharacterFunctions::isDigit (text[i + 1]))
                << "a decimal point in French: " << text;
}

//==============================================================================
// JUCE's own dialogs, as the application opens them, with the French table installed; the
// choosers as the program shows them without a desktop chooser.
class FrenchWalk : public InstalledLanguageFixture
{
protected:
    const ScopedPathWithoutDesktopChoosers path;

    void SetUp() override
    {
        platform::createWindowManagerAtoms();
        setActiveInterfaceLanguage (InterfaceLanguage::French);
    }

    void TearDown() override
    {
        dismissModalWindows();
        scratch.deleteRecursively();
        InstalledLanguageFixture::TearDown();
    }

    // The texts of the window in front, then the window closed.
    juce::StringArray textsOfModalWindow()
    {
        juce::StringArray texts;
        auto* modal = juce::Component::getCurrentlyModalComponent();
        EXPECT_NE (modal, nullptr);
        if (modal != nullptr)
            collectTexts (*modal, texts);
        dismissModalWindows();
        return texts;
    }

    juce::File scratch = [] {
        auto folder = juce::File::createTempFile ("zendrel-walk");
        folder.createDirectory();
        folder.getChildFile ("chanson.wav").replaceWithText ("RIFF");
        return folder;
    }();
    std::unique_ptr<juce::FileChooser> holder;
};

TEST_F (FrenchWalk, NoEnglishWordOfJucesShows)
{
    juce::StringArray texts;
    const auto missing = scratch.getChildFile ("Musique-absente");

    interfaceDialogs().chooseFile (holder, { FileChooserRequest::Mode::openFile, utf8 ("Importer un fichier MIDI"), missing, "*.mid" },
                                   [] (const juce::File&) {});
    texts.addArray (textsOfModalWindow());
    interfaceDialogs().chooseFile (holder, { FileChooserRequest::Mode::saveFile, utf8 ("Exporter le projet MIDI"), missing.getChildFile ("Zendrel.mid"), "*.mid" },
                                   [] (const juce::File&) {});
    texts.addArray (textsOfModalWindow());
    interfaceDialogs().chooseFiles (holder, { FileChooserRequest::Mode::openFile, utf8 ("Importer un fichier audio"), missing, "*.wav" },
                                    [] (const juce::Array<juce::File>&) {});
    texts.addArray (textsOfModalWindow());
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, utf8 ("Export terminé"), "mix.wav");
    texts.addArray (textsOfModalWindow());

    // A text field's own menu.
    struct Field : juce::TextEditor
    {
        using juce::TextEditor::addPopupMenuItems;
    } field;
    field.setText ("Voix");
    juce::PopupMenu menu;
    field.addPopupMenuItems (menu, nullptr);
    collectMenu (menu, texts);

    for (auto* expected : { "fichier :", "Ouvrir", "Annuler", "Enregistrer", "OK", "Copier", "Dossier personnel" })
        EXPECT_TRUE (texts.contains (utf8 (expected))) << expected << " in " << texts.joinIntoString (" | ");
    EXPECT_FALSE (texts.contains ("Musique-absente")) << "a missing starting folder is not offered as a file";

    const auto english = textsAmong (texts, untranslatedKeys (InterfaceLanguage::French));
    EXPECT_TRUE (english.isEmpty()) << "English in French: " << english.joinIntoString (" | ");
}
} // namespace
} // namespace zendrel::test
