// The session settings and new-project forms: what they show for a project, what their buttons
// hand back and when they close.

#include "ShellTestSupport.h"
#include "language/InterfaceTranslation.h"
#include "app/SessionDialogs.h"
#include "support/UiTestSupport.h"

#include <optional>

namespace zendrel::test
{
namespace
{
// Both forms report into this one shape, although their callbacks order the arguments differently:
// the settings form gives rate, tempo, depth and the new-project form rate, depth, tempo. A lambda
// that fills it must follow the field order here.
struct Applied
{
    double sampleRate;
    double tempo;
    int bitDepth;
};

// The form inside a modal dialog window, as the main window shows it.
template <typename Form>
struct FormInDialog
{
    template <typename... Args>
    explicit FormInDialog (Args&&... args) : form (std::forward<Args> (args)...)
    {
        // The form is a member of this struct, so the window must not delete it; true makes the
        // window take the form's size.
        window.setContentNonOwned (&form, true);
        // Returns at once instead of running a modal loop, so the test goes on and presses the
        // buttons itself. False leaves the keyboard focus where it is.
        window.enterModalState (false);
    }

    // A test may end with the dialog still open, so the modal state is ended here if need be, and
    // the form is detached while both objects still exist.
    ~FormInDialog()
    {
        if (window.isCurrentlyModal (false))
            window.exitModalState (0);
        window.clearContentComponent();
    }

    // Open means still modal, since the window object itself lives on after closing. False counts
    // a place anywhere on the modal stack, not only the front one.
    bool isOpen() const { return window.isCurrentlyModal (false); }

    // Declared before the window, so it is built first and destroyed last; the window holds only a
    // plain pointer to it.
    Form form;
    juce::DialogWindow window { "Form", juce::Colours::black, true, true };
};

class SessionForms : public ::testing::Test
{
protected:
    // Set again before each test because the language is global and one test below leaves it on
    // English.
    void SetUp() override { setActiveInterfaceLanguage (InterfaceLanguage::French); }
    // Runs after the test body, when the forms a test holds as locals are already gone.
    void TearDown() override { closeInterfaceSettings(); }
};

//==============================================================================
struct ShownRateCase
{
    // The item ids follow the rate list: 1 is 44.1 kHz, 2 is 48 kHz and 3 is 96 kHz.
    double projectRate;
    int selectedItem;
};

class SessionFormShowsTheRate : public SessionForms, public ::testing::WithParamInterface<ShownRateCase>
{
};

TEST_P (SessionFormShowsTheRate, NearestItemAtOrBelow)
{
    // The empty callback is enough, and no dialog is needed, because this test reads the box
    // without pressing a button.
    SessionSettingsComponent form (GetParam().projectRate, 120.0, 24, {});
    EXPECT_EQ (form.sampleRateBox.getSelectedId(), GetParam().selectedItem);
}

INSTANTIATE_TEST_SUITE_P (Rates, SessionFormShowsTheRate,
                          ::testing::Values (ShownRateCase { 22050.0, 1 }, ShownRateCase { 44100.0, 1 }, ShownRateCase { 47998.9, 1 },
                                             ShownRateCase { 47999.0, 2 }, ShownRateCase { 88200.0, 2 }, ShownRateCase { 95999.0, 3 },
                                             ShownRateCase { 192000.0, 3 }));

//==============================================================================
// "Appliquer" after the user's changes: the values handed to the callback.
struct ApplyCase
{
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters and
    // digits, without spaces.
    const char* name;
    double projectRate;
    double projectTempo;
    int projectBitDepth;
    std::vector<int> chosenRateItems;        // picked one after the other
    std::vector<double> tempoMoves;          // the slider's positions one after the other
    bool doubleClickTempo;
    int chosenBitDepth;       // 0: left as shown
    Applied expected;
};

class SessionFormApply : public SessionForms, public ::testing::WithParamInterface<ApplyCase>
{
};

TEST_P (SessionFormApply, HandsBackTheChosenValues)
{
    const auto& c = GetParam();
    std::vector<Applied> calls;
    FormInDialog<SessionSettingsComponent> dialog (c.projectRate, c.projectTempo, c.projectBitDepth,
                                                   [&calls] (double rate, double tempo, int depth) {
                                                       calls.push_back ({ rate, tempo, depth });
                                                       // True accepts the values, which is what lets the
                                                       // form close.
                                                       return true;
                                                   });
    auto& form = dialog.form;
    // As the user's gestures deliver them: each change is reported before the next.
    for (int item : c.chosenRateItems)
        form.sampleRateBox.setSelectedId (item, juce::sendNotificationSync);
    for (double tempo : c.tempoMoves)
        form.tempoSlider.setValue (tempo, juce::sendNotificationSync);
    // Goes through mouse events instead of setValue, so the slider's own reaction is tested: from
    // 90 it must return to 120.
    if (c.doubleClickTempo)
        MouseGesture (form.tempoSlider).doubleClick ({ 20.0f, 17.0f });
    // The default notification is asynchronous and no message is dispatched before the click
    // below, so 16 or 32 comes back only if the form reads the box when applying.
    if (c.chosenBitDepth != 0)
        form.bitDepthBox.setSelectedId (c.chosenBitDepth);

    // Calls the handler directly, so the callback and the closing are done when this line returns.
    form.applyButton.onClick();

    // Stops the test here on a wrong count, because the lines below index the first call.
    ASSERT_EQ (calls.size(), 1u);
    // Compared exactly, without a tolerance: a stored 97.6 or 88200 must come back unchanged, not
    // rounded through the control.
    EXPECT_EQ (calls[0].sampleRate, c.expected.sampleRate);
    EXPECT_EQ (calls[0].tempo, c.expected.tempo);
    EXPECT_EQ (calls[0].bitDepth, c.expected.bitDepth);
    EXPECT_FALSE (dialog.isOpen());
}

// Some rows need two moves because setting a control to what it already shows is no change and
// sends nothing. With 97.6 shown as 98, the slider goes to 110 and back, giving 98; with 88200
// shown as item 2, item 1 is picked first, giving 48000. A depth of 20 matches no item, so the box
// has id 0 and 0 is handed back.
INSTANTIATE_TEST_SUITE_P (
    Table, SessionFormApply,
    ::testing::Values (
        ApplyCase { "Unchanged", 44100.0, 120.0, 24, {}, {}, false, 0, { 44100.0, 120.0, 24 } },
        ApplyCase { "FortyEightKilohertzAndSixteenBits", 44100.0, 120.0, 24, { 2 }, {}, false, 16, { 48000.0, 120.0, 16 } },
        ApplyCase { "NinetySixKilohertz", 44100.0, 120.0, 32, { 3 }, {}, false, 0, { 96000.0, 120.0, 32 } },
        // Shown as 98, handed back as stored until the slider moves.
        ApplyCase { "FractionalTempoUntouched", 44100.0, 97.6, 24, {}, {}, false, 32, { 44100.0, 97.6, 32 } },
        ApplyCase { "FractionalTempoMoved", 44100.0, 97.6, 24, {}, { 130.0 }, false, 0, { 44100.0, 130.0, 24 } },
        ApplyCase { "FractionalTempoMovedAwayAndBack", 44100.0, 97.6, 24, {}, { 110.0, 98.0 }, false, 0, { 44100.0, 98.0, 24 } },
        ApplyCase { "TempoAboveTheRangeIsLimited", 44100.0, 120.0, 24, {}, { 300.0 }, false, 0, { 44100.0, 240.0, 24 } },
        ApplyCase { "DoubleClickGivesTheNominalTempo", 44100.0, 90.0, 24, {}, {}, true, 0, { 44100.0, 120.0, 24 } },
        ApplyCase { "UnknownBitDepthHandsBackZero", 44100.0, 120.0, 20, {}, {}, false, 0, { 44100.0, 120.0, 0 } },
        // Shown as 48 kHz, handed back as stored until the user picks a rate.
        ApplyCase { "RateOffTheListUntouched", 88200.0, 120.0, 24, {}, {}, false, 16, { 88200.0, 120.0, 16 } },
        ApplyCase { "RateOffTheListChanged", 88200.0, 120.0, 24, { 1 }, {}, false, 0, { 44100.0, 120.0, 24 } },
        ApplyCase { "RateOffTheListPickedAsShown", 88200.0, 120.0, 24, { 1, 2 }, {}, false, 0, { 48000.0, 120.0, 24 } }),
    [] (const ::testing::TestParamInfo<ApplyCase>& info) { return std::string (info.param.name); });

TEST_F (SessionForms, SessionFormStaysOpenWhileItsValuesAreRefused)
{
    // Captured by reference, so the same open dialog is refused first and accepted later.
    bool accept = false;
    int calls = 0;
    FormInDialog<SessionSettingsComponent> dialog (44100.0, 120.0, 24, [&] (double, double, int) {
        ++calls;
        return accept;
    });
    dialog.form.tempoSlider.setValue (150.0);

    dialog.form.applyButton.onClick();
    EXPECT_TRUE (dialog.isOpen());
    EXPECT_EQ (dialog.form.tempoSlider.getValue(), 150.0) << "the user's values stay for correcting";

    accept = true;
    dialog.form.applyButton.onClick();
    EXPECT_FALSE (dialog.isOpen());
    EXPECT_EQ (calls, 2);
}

TEST_F (SessionForms, CancelClosesWithoutAnyCallback)
{
    int calls = 0;
    // Takes any arguments, so it fits both forms' callbacks. The result matters only to the
    // settings form; the new-project callback returns nothing. Copies share the one counter
    // through the reference.
    auto count = [&calls] (auto...) {
        ++calls;
        return true;
    };

    FormInDialog<SessionSettingsComponent> session (44100.0, 120.0, 24, count);
    session.form.cancelButton.onClick();
    EXPECT_FALSE (session.isOpen());

    FormInDialog<NewProjectComponent> created (count);
    created.form.cancelButton.onClick();
    EXPECT_FALSE (created.isOpen());
    EXPECT_EQ (calls, 0);

    // The buttons answer the keys too.
    EXPECT_TRUE (session.form.applyButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (session.form.cancelButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (created.form.createButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (created.form.cancelButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (SessionForms, NewProjectFormHandsBackItsDefaultsAndClosesInEveryCase)
{
    std::vector<Applied> calls;
    // Depth comes before tempo here, so the values are swapped into the order of Applied.
    FormInDialog<NewProjectComponent> dialog ([&calls] (double rate, int depth, double tempo) { calls.push_back ({ rate, tempo, depth }); });
    dialog.form.createButton.onClick();

    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].sampleRate, 44100.0);
    EXPECT_EQ (calls[0].bitDepth, 24);
    EXPECT_EQ (calls[0].tempo, 120.0);
    EXPECT_FALSE (dialog.isOpen());

    // Calling an empty std::function would throw, so the form has to check it and still close.
    FormInDialog<NewProjectComponent> withoutCallback (NewProjectComponent::CreateCallback {});
    withoutCallback.form.createButton.onClick();
    EXPECT_FALSE (withoutCallback.isOpen());
}

// Every label row is drawn in the installed language: a row that paints the same in French and
// in English was not translated.
TEST_F (SessionForms, EveryTextFollowsTheInterfaceLanguage)
{
    // Builds a fresh form after each language change and paints it. It returns both images and the
    // live English form for the text checks, and leaves English active. The second painting is
    // finished before the tuple takes over the pointer.
    auto paintBoth = [] (auto makeForm) {
        setActiveInterfaceLanguage (InterfaceLanguage::French);
        auto french = makeForm();
        const auto frenchImage = paintToImage (*french);
        setActiveInterfaceLanguage (InterfaceLanguage::English);
        auto english = makeForm();
        return std::tuple { frenchImage, paintToImage (*english), std::move (english) };
    };
    // One differing pixel is enough. Pixels outside an image read as transparent in both, so a row
    // placed beyond the form counts as untranslated and fails instead of passing unnoticed.
    auto rowsDiffer = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> row) {
        for (int y = row.getY(); y < row.getBottom(); ++y)
            for (int x = row.getX(); x < row.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };

    auto [frenchSession, englishSession, session] = paintBoth ([] { return std::make_unique<SessionSettingsComponent> (44100.0, 120.0, 32, nullptr); });
    // Given as x, y, width, height in the form's own coordinates; they must be moved along with
    // the labels when the layout changes.
    for (auto row : { juce::Rectangle<int> (18, 16, 220, 24), { 18, 62, 130, 24 }, { 18, 108, 220, 24 }, { 18, 158, 424, 42 } })
        EXPECT_TRUE (rowsDiffer (frenchSession, englishSession, row)) << row.toString();
    // The texts are read from the English form, while English is still the active language.
    EXPECT_EQ (session->applyButton.getButtonText(), "Apply");
    EXPECT_EQ (session->cancelButton.getButtonText(), "Cancel");
    EXPECT_EQ (session->sampleRateBox.getText(), "44.1 kHz");
    EXPECT_EQ (session->bitDepthBox.getText(), "32-bit float");
    EXPECT_EQ (session->tempoSlider.getTooltip(), "Double-click: nominal tempo (120 BPM)");

    auto [frenchNew, englishNew, created] = paintBoth ([] { return std::make_unique<NewProjectComponent> (nullptr); });
    for (auto row : { juce::Rectangle<int> (18, 18, 220, 26), { 18, 66, 220, 26 }, { 18, 114, 180, 26 } })
        EXPECT_TRUE (rowsDiffer (frenchNew, englishNew, row)) << row.toString();
    EXPECT_EQ (created->createButton.getButtonText(), "Create session");
}
} // namespace
} // namespace zendrel::test
