// The file choosers as a person meets them where the system has no dialog of its own: they open
// on a folder that exists, and the several-files chooser (audio import) takes a typed path or
// several, or a click selection, as the one-file choosers take a typed path.

#include "app/InterfaceDialogs.h"
#include "app/TypedPathFileChooser.h"
#include "platform/WindowSystem.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace zendrel::test
{
namespace
{
struct ScratchFolder
{
    juce::File root = juce::File::createTempFile ("zendrel-chooser");

    ScratchFolder() { root.createDirectory(); }
    ~ScratchFolder() { root.deleteRecursively(); }

    juce::File file (const juce::String& path) const
    {
        auto f = root.getChildFile (path);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("RIFF");
        return f;
    }
};

TEST (FileChooserStartingPoint, AMissingPlaceGivesWayToItsNearestExistingFolder)
{
    ScratchFolder scratch;
    const auto song = scratch.file ("Chansons/chanson.wav");
    const auto music = scratch.root.getChildFile ("Music"); // as on a machine without ~/Music

    EXPECT_EQ (chooserStartingPoint (scratch.root, false), scratch.root);
    EXPECT_EQ (chooserStartingPoint (song, false), song);
    EXPECT_EQ (chooserStartingPoint (music, false), scratch.root) << "no \"Music\" in the file box";
    EXPECT_EQ (chooserStartingPoint (music.getChildFile ("a/b"), false), scratch.root);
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
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the system's own file dialog is used here";
        a = scratch.file ("Sons/a.wav");
        b = scratch.file ("Sons/b.wav");
        c = scratch.file ("Sons/c.wav");
        elsewhere = scratch.file ("Ailleurs/loin.wav");
    }

    void TearDown() override
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            waitFor ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        }
    }

    static bool waitFor (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 500 && ! condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return condition();
    }

    // Returns once every message posted so far (a key's command, a click's answer) has run.
    static void processPostedMessages()
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        waitFor ([done] { return *done; });
    }

    juce::Component& openChooser()
    {
        FileChooserRequest request { FileChooserRequest::Mode::openFile, "Importer un fichier audio", scratch.root.getChildFile ("Sons"),
                                     "*.wav;*.aif;*.aiff" };
        interfaceDialogs().chooseFiles (holder, request, [this] (const juce::Array<juce::File>& files) { answer = files; });
        auto* modal = juce::Component::getCurrentlyModalComponent();
        EXPECT_NE (modal, nullptr);
        return *modal;
    }

    template <typename Type>
    static Type* find (juce::Component& root, const std::function<bool (Type&)>& matches = [] (Type&) { return true; })
    {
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
        pressKey (box, 'a', juce::ModifierKeys::commandModifier);   // select what is there
        for (auto character : text)
            pressCharacter (box, character);
        processPostedMessages();
    }

    static void clickOpen (juce::Component& chooser)
    {
        auto* open = find<juce::TextButton> (chooser, [] (juce::TextButton& b) { return b.getButtonText() == TRANS ("Open"); });
        ASSERT_NE (open, nullptr);
        MouseGesture (*open).click (open->getLocalBounds().getCentre().toFloat());
    }

    ScratchFolder scratch;
    juce::File a, b, c, elsewhere;
    std::unique_ptr<juce::FileChooser> holder;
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
    const Case cases[] = {
        { "b.wav", true, { b } },
        { elsewhere.getFullPathName(), false, { elsewhere } },
        { "a.wav, " + elsewhere.getFullPathName(), true, { a, elsewhere } },
        { "\"c.wav\" \"a.wav\"", false, { c, a } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.typed);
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
        EXPECT_TRUE (waitFor ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    }
}

TEST_F (SeveralFilesChooser, SeveralFilesPickedInTheListOpenTogetherAndAMissingNameOpensNothing)
{
    auto& chooser = openChooser();
    auto* list = find<juce::ListBox> (chooser);
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (waitFor ([list] { return list->getModel() != nullptr && list->getModel()->getNumRows() == 3; }));

    // A typed name of no file leaves the chooser open.
    auto* box = find<juce::TextEditor> (chooser);
    type (*box, "absent.wav");
    pressKey (*box, juce::KeyPress::returnKey);
    clickOpen (chooser);
    processPostedMessages();
    EXPECT_FALSE (answer.has_value());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), &chooser);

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
    ASSERT_TRUE (waitFor ([this] { return answer.has_value(); }));
    EXPECT_TRUE (answer->isEmpty());
}
} // namespace
} // namespace zendrel::test
