// The file choosers as a person meets them where the desktop has no chooser of its own: they open
// on a folder that exists; the several-files chooser (audio import) takes a typed path or
// several, or a click selection; and every chooser of the program is the same window, with a
// title bar and its labels whole, that one Return answers with a typed path and Escape closes.

#include "ShellTestSupport.h"
#include "app/TypedPathFileChooser.h"
#include "support/DesktopChooserPath.h"
#include "support/DesktopTestSupport.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace zendrel::test
{
namespace
{
// Opens JUCE's own file chooser and answers it as a user would, with keys, clicks and list
// selections. Two plain tests first check how a starting folder is picked and how typed text is
// split into paths. The fixtures then open real chooser windows, whose answers arrive through the
// message queue, so the tests run the dispatch loop after an action and before they look at its
// result. The last part runs one table of commands through the same checks, each case telling how
// to open the chooser, what to type and how to recognise success.
struct ScratchFolder
{
    // createTempFile() only picks an unused name and creates nothing on disk; the constructor then
    // makes a folder of that name.
    juce::File root = juce::File::createTempFile ("zendrel-chooser");

    ScratchFolder() { root.createDirectory(); }
    ~ScratchFolder() { root.deleteRecursively(); }

    juce::File file (const juce::String& path) const
    {
        auto f = root.getChildFile (path);
        f.getParentDirectory().createDirectory();
        // Four bytes are not a playable sound, but the tests that use this file look only at names
        // and at whether it exists.
        f.replaceWithText ("RIFF");
        return f;
    }
};

TEST (FileChooserStartingPoint, AMissingPlaceGivesWayToItsNearestExistingFolder)
{
    ScratchFolder scratch;
    const auto song = scratch.file ("Chansons/chanson.wav");
    // Deliberately not created, so that the paths through it have to climb to the scratch folder.
    const auto music = scratch.root.getChildFile ("Music"); // as on a machine without ~/Music

    EXPECT_EQ (chooserStartingPoint (scratch.root, false), scratch.root);
    EXPECT_EQ (chooserStartingPoint (song, false), song);
    EXPECT_EQ (chooserStartingPoint (music, false), scratch.root) << "no \"Music\" in the file box";
    // Three missing levels, b, a and Music, are climbed before a folder that exists is found.
    EXPECT_EQ (chooserStartingPoint (music.getChildFile ("a/b"), false), scratch.root);
    // When saving, the missing folder is replaced but the name is kept: Music/Zendrel.mid becomes
    // Zendrel.mid in the scratch folder. When opening, a missing name is dropped with its folder.
    EXPECT_EQ (chooserStartingPoint (music.getChildFile ("Zendrel.mid"), true), scratch.root.getChildFile ("Zendrel.mid"))
        << "a file to save keeps its name";
    EXPECT_EQ (chooserStartingPoint (song.getSiblingFile ("nouveau.mid"), true), song.getSiblingFile ("nouveau.mid"));
    EXPECT_EQ (chooserStartingPoint ({}, false), juce::File());
}

TEST (FileBoxText, NamesOnePathOrSeveral)
{
    ScratchFolder scratch;
    const auto a = scratch.file ("a.wav"), b = scratch.file ("b.wav"), comma = scratch.file ("x, y.wav");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case
    {
        const char* text;
        juce::Array<juce::File> files;
    };
    // The whole text is tried as one file before it is split, which is how "x, y.wav" stays one
    // name despite its comma. Relative names are taken from the given folder, while absolute paths
    // and "~" are not. A name with no file, such as absent.wav, still gives a path, so it is up to
    // the caller to check that it exists.
    const Case cases[] = {
        { "a.wav", { a } },
        { "  a.wav  ", { a } },
        { "a.wav, b.wav", { a, b } },
        { "a.wav;b.wav", { a, b } },
        { "\"a.wav\" \"b.wav\"", { a, b } },
        { "x, y.wav", { comma } },                    // the whole text names a file
        { "/autre/son.wav", { juce::File ("/autre/son.wav") } },
        { "~/son.wav", { home.getChildFile ("son.wav") } },
        { "absent.wav, b.wav", { scratch.root.getChildFile ("absent.wav"), b } },
        { "   ", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (filesNamedInFileBox (scratch.root, c.text), c.files) << c.text;
}

//==============================================================================
// The real chooser of the application, driven with keys and clicks.
class SeveralFilesChooser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::createWindowManagerAtoms();
        // The chooser opens on Sons, which holds three files. The fourth sits in another folder,
        // to be reached only by a typed path.
        a = scratch.file ("Sons/a.wav");
        b = scratch.file ("Sons/b.wav");
        c = scratch.file ("Sons/c.wav");
        elsewhere = scratch.file ("Ailleurs/loin.wav");
    }

    void TearDown() override
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            // exitModalState() delivers its result later, through the message queue, so the loop
            // has to dispatch before it looks for a modal component again.
            modal->exitModalState (0);
            waitFor ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        }
    }

    static bool waitFor (const std::function<bool()>& condition)
    {
        // Up to 500 turns of 10 ms, about five seconds in all. The condition is read before each
        // turn and once more at the end, so one that is already true costs no wait.
        for (int i = 0; i < 500 && ! condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return condition();
    }

    // Returns once every message posted so far (a key's command, a click's answer) has run.
    static void processPostedMessages()
    {
        // Messages run in the order they were posted, so once this mark is set the earlier ones
        // have run. The flag is shared with the lambda so that it outlives this function if the
        // wait gives up first.
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        waitFor ([done] { return *done; });
    }

    juce::Component& openChooser()
    {
        FileChooserRequest request { FileChooserRequest::Mode::openFile, "Importer un fichier audio", scratch.root.getChildFile ("Sons"),
                                     "*.wav;*.aif;*.aiff" };
        // The chooser is kept in holder, a member, because it must live on after this function
        // returns, until the answer comes back.
        interfaceDialogs().chooseFiles (holder, request, [this] (const juce::Array<juce::File>& files) { answer = files; });
        auto* modal = juce::Component::getCurrentlyModalComponent();
        EXPECT_NE (modal, nullptr);
        return *modal;
    }

    template <typename Type>
    static Type* find (juce::Component& root, const std::function<bool (Type&)>& matches = [] (Type&) { return true; })
    {
        // The visit goes on after a match, but only the first match is kept.
        Type* found = nullptr;
        visitComponents (root, [&] (juce::Component& component) {
            if (auto* typed = dynamic_cast<Type*> (&component); typed != nullptr && found == nullptr && matches (*typed))
                found = typed;
        });
        return found;
    }

    // Typed as a person does: the box tells its listeners of the change before anything else.
    static void type (juce::TextEditor& box, const juce::String& text)
    {
        // Selecting the present text makes the first typed character replace it, so a name already
        // in the box does not end up in front of the new one.
        pressKey (box, 'a', juce::ModifierKeys::commandModifier);   // select what is there
        for (auto character : text)
            pressCharacter (box, character);
        processPostedMessages();
    }

    static void clickOpen (juce::Component& chooser)
    {
        // Looked up by its translated text, so the button is found whichever language is active.
        auto* open = find<juce::TextButton> (chooser, [] (juce::TextButton& b) { return b.getButtonText() == TRANS ("Open"); });
        ASSERT_NE (open, nullptr);
        MouseGesture (*open).click (open->getLocalBounds().getCentre().toFloat());
    }

    // Declared first, so it is destroyed after the other members and the changed path covers the
    // whole life of the chooser.
    const ScopedPathWithoutDesktopChoosers path;
    ScratchFolder scratch;
    juce::File a, b, c, elsewhere;
    std::unique_ptr<juce::FileChooser> holder;
    // Empty means no answer yet; an empty array inside it means the chooser was answered with no
    // file. Cancelling is told apart from still waiting in this way.
    std::optional<juce::Array<juce::File>> answer;
};

TEST_F (SeveralFilesChooser, ATypedNameOrPathOpensWithReturnOrTheOpenButton)
{
    struct Case
    {
        juce::String typed;
        bool withReturn;
        juce::Array<juce::File> files;
    };
    // The cases mix names from the open folder with full paths, and Return with the Open button.
    // The order typed is the order answered: "c.wav" before "a.wav" gives c, then a.
    const Case cases[] = {
        { "b.wav", true, { b } },
        { elsewhere.getFullPathName(), false, { elsewhere } },
        { "a.wav, " + elsewhere.getFullPathName(), true, { a, elsewhere } },
        { "\"c.wav\" \"a.wav\"", false, { c, a } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.typed);
        // Without this, the answer of the case before would end the wait below at once.
        answer.reset();
        auto& chooser = openChooser();
        auto* box = find<juce::TextEditor> (chooser);
        ASSERT_NE (box, nullptr);
        EXPECT_FALSE (box->isReadOnly());

        type (*box, k.typed);
        EXPECT_EQ (box->getText(), k.typed);
        if (k.withReturn)
            pressKey (*box, juce::KeyPress::returnKey);
        else
            clickOpen (chooser);

        ASSERT_TRUE (waitFor ([this] { return answer.has_value(); }));
        EXPECT_EQ (*answer, k.files);
        // The old window has to be gone before the next case, because openChooser() takes
        // whichever component is modal as the new chooser.
        EXPECT_TRUE (waitFor ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    }
}

TEST_F (SeveralFilesChooser, SeveralFilesPickedInTheListOpenTogetherAndAMissingNameOpensNothing)
{
    auto& chooser = openChooser();
    auto* list = find<juce::ListBox> (chooser);
    ASSERT_NE (list, nullptr);
    // The folder is scanned in the background, so the rows come some time after the window. Three
    // rows are a, b and c.
    ASSERT_TRUE (waitFor ([list] { return list->getModel() != nullptr && list->getModel()->getNumRows() == 3; }));

    // A typed name of no file leaves the chooser open.
    auto* box = find<juce::TextEditor> (chooser);
    type (*box, "absent.wav");
    pressKey (*box, juce::KeyPress::returnKey);
    clickOpen (chooser);
    // An unwanted answer would come through the queue, so the queue is run first; otherwise
    // finding no answer would prove nothing.
    processPostedMessages();
    EXPECT_FALSE (answer.has_value());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), &chooser);

    // Rows 0 and 1 are a.wav and b.wav. Selecting them overwrites the typed absent.wav with a
    // comma-separated list, one of the forms that the file box text can be split from.
    list->selectRangeOfRows (0, 1);
    EXPECT_EQ (box->getText(), "a.wav, b.wav");
    clickOpen (chooser);
    ASSERT_TRUE (waitFor ([this] { return answer.has_value(); }));
    EXPECT_EQ (*answer, (juce::Array<juce::File> { a, b }));
}

TEST_F (SeveralFilesChooser, CancelAnswersNoFile)
{
    auto& chooser = openChooser();
    auto* cancel = find<juce::TextButton> (chooser, [] (juce::TextButton& button) { return button.getButtonText() == TRANS ("Cancel"); });
    ASSERT_NE (cancel, nullptr);
    MouseGesture (*cancel).click (cancel->getLocalBounds().getCentre().toFloat());
    // Cancelling still calls back, with an empty array; a caller waiting for its answer is not
    // left hanging.
    ASSERT_TRUE (waitFor ([this] { return answer.has_value(); }));
    EXPECT_TRUE (answer->isEmpty());
}

//==============================================================================
// Every chooser of the program, opened by its command with no desktop chooser installed, and
// answered with keys sent as the window hands them on: to the control with the focus, then to
// its parents.
class ProgramChooser : public ::testing::Test
{
public:
    void SetUp() override
    {
        platform::createWindowManagerAtoms();
        // Set before the main component is built, so that the interface is created with French
        // texts.
        setActiveInterfaceLanguage (InterfaceLanguage::French);
        main = std::make_unique<MainComponent> (false, openNoDevices);
    }

    void TearDown() override
    {
        // Windows go before the main component, since the answer to an open chooser may still call
        // into it. The language is put back afterwards because a test may have ended in English.
        closeModalWindows();
        main.reset();
        setActiveInterfaceLanguage (InterfaceLanguage::French);
        closeInterfaceSettings();
    }

    // Each one gone, after its answer: a chooser left open would hold the next test's.
    static void closeModalWindows()
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            // A SafePointer turns null when its component is deleted. Waiting for that, and not
            // just for the end of the modal state, makes sure the window itself has gone.
            const juce::Component::SafePointer<juce::Component> watch (modal);
            modal->exitModalState (0);
            dispatchUntil ([&watch] { return watch == nullptr; });
        }
    }

    // Reachable from outside the class, like the rest of the fixture, because the lambdas in the
    // case table work through it.
    pedagogical::ProjectModel& project() { return MainComponentTestAccess::project (*main); }

    juce::File folder (const juce::String& name) const
    {
        const auto f = home.folder.getChildFile (name);
        f.createDirectory();
        return f;
    }

    // A mono sine of a tenth of a second.
    juce::File wav (const juce::String& path) const
    {
        const auto file = home.folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        // 4410 samples at 44100 Hz make a tenth of a second. Unlike the scratch files above, this
        // one must be real audio, since the import and sampler commands read it.
        juce::AudioBuffer<float> sine (1, 4410);
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) i / 44100.0f));
        // The writer takes over the output stream. Both are closed when the function returns, so
        // the caller gets a finished file.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (sine, 0, sine.getNumSamples());
        return file;
    }

    // One note on one track.
    juce::File midi (const juce::String& path) const
    {
        const auto file = home.folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        juce::MidiMessageSequence notes;
        // The note runs from tick 0 to tick 480, and at 480 ticks per quarter note it lasts one
        // quarter note.
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        notes.addEvent (juce::MidiMessage::noteOff (1, 60), 480);
        juce::MidiFile song;
        song.setTicksPerQuarterNote (480);
        song.addTrack (notes);
        juce::FileOutputStream out (file);
        song.writeTo (out);
        return file;
    }

    // The chooser's window once it is on the screen, or null.
    juce::TopLevelWindow* openChooser (const std::function<void (ProgramChooser&)>& command)
    {
        command (*this);
        // A command may show its window only after some messages have run, so this waits for it.
        // If no modal top-level window appears, the cast below gives null and the caller's
        // assertion reports it.
        dispatchUntil ([] { return dynamic_cast<juce::TopLevelWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr; });
        return dynamic_cast<juce::TopLevelWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    static juce::TextEditor* nameBox (juce::Component& window)
    {
        // The search starts inside the file browser, so a text editor elsewhere in the window is
        // not mistaken for the name box.
        auto* browser = findIn<juce::FileBrowserComponent> (window);
        return browser != nullptr ? findIn<juce::TextEditor> (*browser) : nullptr;
    }

    template <typename Type>
    static Type* findIn (juce::Component& root)
    {
        Type* found = nullptr;
        visitComponents (root, [&found] (juce::Component& c) {
            if (found == nullptr)
                found = dynamic_cast<Type*> (&c);
        });
        return found;
    }

    static void sendKey (juce::Component& window, const juce::KeyPress& key)
    {
        // A component has a peer only once it is on the desktop. Keys go in through the peer, so
        // they follow the same focus rules as keys from the keyboard.
        ASSERT_NE (window.getPeer(), nullptr);
        window.getPeer()->handleKeyPress (key);
    }

    // Clicked into, everything selected, typed over.
    static void type (juce::Component& window, juce::TextEditor& box, const juce::String& text)
    {
        // The peer hands keys to whichever component has the focus, so the box needs it before the
        // first key is sent.
        box.grabKeyboardFocus();
        sendKey (window, juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        for (auto character : text)
            sendKey (window, juce::KeyPress ((int) character, {}, character));
    }

    ScopedPathWithoutDesktopChoosers path;
    ScopedTemporaryHome home;
    std::unique_ptr<MainComponent> main;
};

// One row of the table. A test runs pathToType first, then command, then asks done whether the
// typed file had its effect on the project or the disk. done must be false until an answer is
// given, because the Escape test expects exactly that after closing the chooser.
struct ChooserCase
{
    const char* name;
    std::function<void (ProgramChooser&)> command;
    std::function<juce::File (ProgramChooser&)> pathToType; // made before the chooser opens
    std::function<bool (ProgramChooser&, const juce::File& typed)> done;
};

class EachProgramChooser : public ProgramChooser,
                           public ::testing::WithParamInterface<ChooserCase>
{
};

TEST_P (EachProgramChooser, OneReturnTakesAFullPathTypedInItsNameBox)
{
    // This may also prepare the project, as the MIDI export case does by adding a clip, so it has
    // to come before the command runs.
    const auto typed = GetParam().pathToType (*this);
    auto* window = openChooser (GetParam().command);
    ASSERT_NE (window, nullptr) << "no chooser window";
    auto* box = nameBox (*window);
    ASSERT_NE (box, nullptr);

    // The window deletes itself when it closes, so it is watched through a SafePointer; the raw
    // pointer would dangle.
    const juce::Component::SafePointer<juce::Component> watch (window);
    type (*window, *box, typed.getFullPathName());
    sendKey (*window, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (dispatchUntil ([&watch] { return watch == nullptr; })) << "the chooser is still open";
    // Waited for separately: the window can be gone before the command has finished importing,
    // opening or saving.
    EXPECT_TRUE (dispatchUntil ([&] { return GetParam().done (*this, typed); })) << "the command did not get the typed file";
}

// In French and in English: the labels need more room in French ("fichier :").
TEST_P (EachProgramChooser, HasATitleBarItsLabelsWholeAndClosesOnEscapeFromItsNameBox)
{
    // The path is not typed in this test, but making it prepares what the command needs, and done
    // compares against it at the end.
    const auto typed = GetParam().pathToType (*this);
    for (const auto language : { InterfaceLanguage::French, InterfaceLanguage::English })
    {
        SCOPED_TRACE (language == InterfaceLanguage::French ? "French" : "English");
        // The language changes before the window opens, since its labels are written when it is
        // built.
        setActiveInterfaceLanguage (language);
        auto* window = openChooser (GetParam().command);
        ASSERT_NE (window, nullptr) << "no chooser window";
        EXPECT_TRUE (window->isUsingNativeTitleBar()) << "no title bar to move it by";

        visitComponents (*window, [] (juce::Component& c) {
            // A combo box's own label shows a value (the folder's path), not a label.
            if (auto* label = dynamic_cast<juce::Label*> (&c);
                label != nullptr && label->isVisible() && dynamic_cast<juce::ComboBox*> (label->getParentComponent()) == nullptr)
            {
                auto& look = label->getLookAndFeel();
                // The room needed is the width of the text in the label's own font plus the left
                // and right borders: a text 60 wide with borders of 5 needs a label at least 70
                // wide.
                const auto needed = look.getLabelFont (*label).getStringWidthFloat (label->getText())
                                    + (float) look.getLabelBorderSize (*label).getLeftAndRight();
                EXPECT_GE ((float) label->getWidth(), needed) << "\"" << label->getText() << "\" is cut";
            }
        });

        auto* box = nameBox (*window);
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (box->hasKeyboardFocus (false)) << "the chooser opens ready for a typed name";
        box->grabKeyboardFocus();
        const juce::Component::SafePointer<juce::Component> watch (window);
        sendKey (*window, juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (dispatchUntil ([&watch] { return watch == nullptr; })) << "Escape left the chooser open";
        // If Escape failed, the window is closed here anyway, so that the English round does not
        // start with the French chooser still modal.
        if (watch != nullptr)
            closeModalWindows();
        EXPECT_FALSE (GetParam().done (*this, typed)) << "a closed chooser answered a file";
    }
}

INSTANTIATE_TEST_SUITE_P (
    Table, EachProgramChooser,
    ::testing::Values (
        ChooserCase {
            "audio_import", [] (ProgramChooser& t) { t.main->importAudioFile(); }, [] (ProgramChooser& t) { return t.wav ("Ailleurs/voix.wav"); },
            [] (ProgramChooser& t, const juce::File&) { return t.project().tracks.size() == 1; } },
        ChooserCase {
            "midi_import", [] (ProgramChooser& t) { t.main->importMidiFile(); }, [] (ProgramChooser& t) { return t.midi ("Ailleurs/motif.mid"); },
            [] (ProgramChooser& t, const juce::File&) { return t.project().instrumentTracks.size() == 1; } },
        ChooserCase {
            "sampler_sample",
            [] (ProgramChooser& t) {
                // The Escape test runs this command twice on one project, once per language, so a
                // track is added only when there is none.
                if (t.project().instrumentTracks.empty())
                    t.main->addInstrumentTrack();
                t.main->chooseSamplerSource (t.project().instrumentTracks.front().id);
            },
            [] (ProgramChooser& t) { return t.wav ("Ailleurs/piano.wav"); },
            [] (ProgramChooser& t, const juce::File& typed) {
                // The list is checked first because front() on an empty vector is undefined. The
                // path itself is then compared, not merely that some sample was set.
                return ! t.project().instrumentTracks.empty() && t.project().instrumentTracks.front().samplerSource == typed;
            } },
        ChooserCase {
            "project_open",
            [] (ProgramChooser& t) { t.main->openProject(); },
            [] (ProgramChooser& t) {
                pedagogical::ProjectModel song;
                // The tempo marks this project: finding 97 in the main component shows that the
                // file was loaded. It has to differ from the tempo of a new project, or the Escape
                // test would take the file for opened.
                song.tempo = 97.0;
                const auto file = t.folder ("Ailleurs").getChildFile ("chanson.zendrel");
                juce::String error;
                EXPECT_TRUE (song.saveToFile (file, error, false)) << error;
                return file;
            },
            [] (ProgramChooser& t, const juce::File&) { return t.project().tempo == 97.0; } },
        ChooserCase {
            "project_save_as", [] (ProgramChooser& t) { t.main->saveProjectAs(); },
            [] (ProgramChooser& t) { return t.folder ("Ailleurs").getChildFile ("nouveau.zendrel"); },
            [] (ProgramChooser&, const juce::File& typed) { return typed.existsAsFile(); } },
        ChooserCase {
            "midi_export", [] (ProgramChooser& t) { t.main->exportMidiFile(); },
            [] (ProgramChooser& t) {
                // A track with one clip and one note gives the export something to write. The
                // target file is only named here and not created, so its existence afterwards
                // comes from the export.
                auto& synth = t.project().addInstrumentTrack ("Synthé");
                t.project().addMidiClip (synth, 0.0, 4.0, "Motif").notes.push_back ({ "n1", 60, 0.0, 1.0, 100 });
                return t.folder ("Ailleurs").getChildFile ("export.mid");
            },
            [] (ProgramChooser&, const juce::File& typed) { return typed.existsAsFile(); } }),
    [] (const auto& info) { return std::string (info.param.name); });

// A save onto an existing file asks first, over the chooser: Escape there goes back to the chooser.
TEST_F (ProgramChooser, ASaveOntoAnExistingFileAsksBeforeReplacingIt)
{
    const auto existing = folder ("Projets").getChildFile ("ancien.zendrel");
    // The content is no project, just a mark: as long as the file still reads "ancien", nothing
    // has been saved over it.
    existing.replaceWithText ("ancien");
    auto* window = openChooser ([] (ProgramChooser& t) { t.main->saveProjectAs(); });
    ASSERT_NE (window, nullptr);
    auto* box = nameBox (*window);
    ASSERT_NE (box, nullptr);
    type (*window, *box, existing.getFullPathName());

    // Return in the chooser brings up the question, and the given key answers it. The chooser has
    // to be modal with its name box focused when this is called, or the Return would not reach it.
    const auto askAndAnswer = [&] (const juce::KeyPress& answer) {
        sendKey (*window, juce::KeyPress (juce::KeyPress::returnKey));
        juce::AlertWindow* question = nullptr;
        // The question is assigned inside the condition, so the pointer is set by the same check
        // that ends the wait.
        ASSERT_TRUE (dispatchUntil ([&] { return (question = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; }));
        EXPECT_EQ (question->getName(), utf8Text ("Le fichier existe déjà"));
        const juce::Component::SafePointer<juce::Component> watch (question);
        sendKey (*question, answer);
        ASSERT_TRUE (dispatchUntil ([&watch] { return watch == nullptr; }));
    };

    askAndAnswer (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), window) << "back to the chooser";
    // The second round relies on this: its Return goes to the focused box, which still holds the
    // path typed at the start.
    EXPECT_TRUE (box->hasKeyboardFocus (false)) << "back to the name";
    EXPECT_EQ (existing.loadFileAsString(), "ancien");

    const juce::Component::SafePointer<juce::Component> chooser (window);
    askAndAnswer (juce::KeyPress (juce::KeyPress::returnKey)); // "Remplacer"
    EXPECT_TRUE (dispatchUntil ([&chooser] { return chooser == nullptr; }));
    // Closing the chooser and writing the project are separate steps, so the test waits for the
    // file's content to change.
    EXPECT_TRUE (dispatchUntil ([&] { return existing.loadFileAsString() != "ancien"; })) << "the project was not saved over it";
}

// Saving in a new folder: New Folder makes it in the folder shown.
TEST_F (ProgramChooser, NewFolderMakesAFolderWhereTheSaveChooserIs)
{
    auto* window = openChooser ([] (ProgramChooser& t) { t.main->saveProjectAs(); });
    ASSERT_NE (window, nullptr);
    auto* browser = findIn<juce::FileBrowserComponent> (*window);
    ASSERT_NE (browser, nullptr);
    // Read before the click, so that the new folder is looked for in the place the chooser showed
    // when the button was pressed.
    const auto where = browser->getRoot();

    juce::TextButton* newFolder = nullptr;
    visitComponents (*window, [&newFolder] (juce::Component& c) {
        if (auto* button = dynamic_cast<juce::TextButton*> (&c); button != nullptr && button->getButtonText() == "Nouveau dossier")
            newFolder = button;
    });
    ASSERT_NE (newFolder, nullptr);
    // The button has to be on the screen, since the click below is aimed at its centre.
    ASSERT_TRUE (newFolder->isShowing());
    MouseGesture (*newFolder).click (newFolder->getLocalBounds().getCentre().toFloat());

    juce::AlertWindow* prompt = nullptr;
    ASSERT_TRUE (dispatchUntil ([&] { return (prompt = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; }));
    // Searched in the prompt alone; the chooser behind it has a name box of its own.
    auto* name = findIn<juce::TextEditor> (*prompt);
    ASSERT_NE (name, nullptr);
    type (*prompt, *name, "Chansons");
    sendKey (*prompt, juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (dispatchUntil ([&] { return where.getChildFile ("Chansons").isDirectory(); }));
    // Only the prompt closes. The chooser is modal again, ready for a file name.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), window) << "the chooser stays for the save";
}
} // namespace
} // namespace zendrel::test
