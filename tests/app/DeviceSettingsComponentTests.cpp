// The device settings content: MIDI rows built from the drafts it is handed, what its toggles
// report and in which order, the list's height, and the Audio tab's framework selector shown in
// the interface language.

#include "app/DeviceSettingsComponent.h"

#include "ShellTestSupport.h"
#include "engine/DeviceTestSupport.h"
#include "support/UiTestSupport.h"

#include "language/InterfaceTranslation.h"

namespace zendrel::test
{
namespace
{
using Page = DeviceSettingsComponent::MidiPage;

// Turns callbacks into one ordered list of strings, so a test can compare both what was reported
// and in which order.
struct Reported
{
    std::vector<juce::String> calls; // "enabled id 1", "all id 0", "output id 1", "rescan", "close"

    // The lambdas capture this object, so it must outlive the component that receives them. Each
    // call builds a fresh set, but they append to the same list.
    DeviceSettingsComponent::Callbacks callbacks()
    {
        DeviceSettingsComponent::Callbacks c;
        c.onMidiInputEnabledChanged = [this] (const juce::String& id, bool on) { calls.push_back ("enabled " + id + (on ? " 1" : " 0")); };
        c.onMidiInputInAllInputsChanged = [this] (const juce::String& id, bool on) { calls.push_back ("all " + id + (on ? " 1" : " 0")); };
        c.onMidiOutputEnabledChanged = [this] (const juce::String& id, bool on) { calls.push_back ("output " + id + (on ? " 1" : " 0")); };
        c.onRescanRequested = [this] { calls.push_back ("rescan"); };
        c.onCloseRequested = [this] { calls.push_back ("close"); };
        return c;
    }
};

// Searches the component tree below root for an ID and returns the first match in visiting order.
// A component with the right ID but another type leaves the result null, so the search goes on;
// null at the end means that no component has both.
template <typename Type>
Type* findById (juce::Component& root, const juce::String& id)
{
    Type* found = nullptr;
    visitComponents (root, [&] (juce::Component& c) {
        if (found == nullptr && c.getComponentID() == id)
            found = dynamic_cast<Type*> (&c);
    });
    return found;
}

void click (juce::Button& button)
{
    // The click goes through mouse events at the button's centre rather than calling its handler,
    // so the button's own state change is exercised too.
    MouseGesture (button).click (button.getLocalBounds().getCentre().toFloat());
}

// Builds the content on a live engine's device manager and records its callbacks. The components
// are locals of the tests, so they are destroyed before the engine and the record they refer to.
class DeviceSettingsContent : public ShellFixture
{
protected:
    std::unique_ptr<DeviceSettingsComponent> make (std::vector<MidiInputDeviceDraft> inputs, std::vector<MidiOutputDeviceDraft> outputs)
    {
        return std::make_unique<DeviceSettingsComponent> (devices.devices().deviceManager, std::move (inputs), std::move (outputs),
                                                          reported.callbacks());
    }

    enginetest::LiveTestEngine devices;
    Reported reported;
};

//==============================================================================
TEST_F (DeviceSettingsContent, RowsShowTheDraftsAndADisabledInputIsOutsideTheAllInputsSource)
{
    // The drafts are irregular on purpose: a name with spaces around it, an empty name, a disabled
    // input that still claims to be in the all-inputs source, and an output without an identifier.
    auto c = make ({ { "midiin:Keys", " Keys ", true, true }, { "midiin:Pads", "", false, true } },
                   { { "midiout:Synth", "Synth Out", false }, { "", "Sans id", true } });
    auto& page = c->getMidiPage();

    EXPECT_FALSE (page.getInputs()[1].inAllInputs) << "the drafts' rule: a disabled input is in no source";
    ASSERT_EQ (page.content->inputRows.size(), 2u);
    ASSERT_EQ (page.content->outputRows.size(), 2u);
    EXPECT_FALSE (page.content->noInputLabel.isVisible());
    EXPECT_FALSE (page.content->noOutputLabel.isVisible());
    // Each row takes 59 pixels and the fixed parts 90, so two inputs and two outputs give 118 +
    // 118 + 90 = 326.
    EXPECT_EQ (page.content->getHeight(), 2 * 59 + 2 * 59 + 90);

    auto& keys = *page.content->inputRows[0];
    EXPECT_EQ (keys.nameLabel.getText(), "Keys") << "trimmed";
    EXPECT_EQ (keys.enabledToggle.getComponentID(), "midi-input-enabled-midiin:Keys");
    EXPECT_EQ (keys.allInputsToggle.getComponentID(), "midi-input-all-midiin:Keys");
    EXPECT_TRUE (keys.enabledToggle.getToggleState());
    EXPECT_TRUE (keys.allInputsToggle.getToggleState());
    EXPECT_TRUE (keys.allInputsToggle.isEnabled());
    EXPECT_EQ (keys.enabledToggle.getTooltip(), utf8Text ("Rendre l’entrée « Keys » disponible pour les pistes de cette session"));

    auto& pads = *page.content->inputRows[1];
    EXPECT_EQ (pads.nameLabel.getText(), utf8Text ("Entrée MIDI sans nom"));
    EXPECT_EQ (pads.enabledToggle.getComponentID(), "midi-input-enabled-midiin:Pads") << "the raw identifier";
    EXPECT_FALSE (pads.allInputsToggle.getToggleState());
    EXPECT_FALSE (pads.allInputsToggle.isEnabled()) << "greyed until the input is enabled";
    EXPECT_EQ (pads.allInputsToggle.getTooltip(), utf8Text ("Activez d’abord cette entrée MIDI"));

    auto& unnamed = *page.content->outputRows[1];
    EXPECT_EQ (unnamed.identifierLabel.getText(), "Identifiant indisponible");
    EXPECT_EQ (unnamed.nameLabel.getText(), "Sans id");
    EXPECT_EQ (page.content->outputRows[0]->enabledToggle.getComponentID(), "midi-output-enabled-midiout:Synth");
}

TEST_F (DeviceSettingsContent, TheListIsAsTallAsItsRowsAndSaysWhenNothingWasDetected)
{
    struct Case
    {
        size_t inputs, outputs;
        int height;
    };
    // A section without devices takes 42 pixels for its message in place of rows. With both empty
    // that is 42 + 42 + 90 = 174; with three inputs and no output it is 177 + 42 + 90 = 309.
    for (auto k : { Case { 0, 0, 174 }, Case { 0, 2, 42 + 2 * 59 + 90 }, Case { 3, 0, 3 * 59 + 132 }, Case { 1, 1, 59 + 59 + 90 } })
    {
        EXPECT_EQ (midiDeviceListHeight (k.inputs, k.outputs), k.height);

        std::vector<MidiInputDeviceDraft> inputs (k.inputs, MidiInputDeviceDraft { "in", "In", true, false });
        std::vector<MidiOutputDeviceDraft> outputs (k.outputs, MidiOutputDeviceDraft { "out", "Out", true });
        // The component starts empty and receives its devices afterwards, so this also checks that
        // replacing the drafts rebuilds the rows, the messages and the height.
        auto c = make ({}, {});
        c->setMidiDevices (inputs, outputs);
        auto& content = *c->getMidiPage().content;
        EXPECT_EQ (content.getHeight(), k.height) << k.inputs << " inputs, " << k.outputs << " outputs";
        EXPECT_EQ (content.noInputLabel.isVisible(), k.inputs == 0);
        EXPECT_EQ (content.noOutputLabel.isVisible(), k.outputs == 0);
        EXPECT_GE (content.getWidth(), 500);
        if (k.inputs > 0)
        {
            // The first row starts at 4 + 28 = 32. Three rows end at 32 + 177 - 5 = 204, because
            // no gap is counted after the last one.
            EXPECT_EQ (content.inputRows.back()->getBottom(), 4 + 28 + 59 * (int) k.inputs - 5) << "rows of 54 with gaps of 5";
        }
    }
}

// A click on a row's toggle reports in the order the engine needs: an input leaves the
// all-inputs source before it is disabled, and is enabled before it joins it.
TEST_F (DeviceSettingsContent, TogglesReportEachChangeInOrder)
{
    struct Case
    {
        const char* name;
        MidiInputDeviceDraft input;
        bool allInputsToggle; // else the "Actif" toggle
        std::vector<juce::String> expected;
        bool enabledAfter, inAllAfter;
    };
    // Enabling an input does not put it back into the all-inputs source; that takes a second
    // click. Joining the source from a disabled input has no entry here, since its toggle is
    // greyed and a click cannot reach it.
    const Case cases[] = {
        { "disable an input of the source", { "k", "K", true, true }, false, { "all k 0", "enabled k 0" }, false, false },
        { "disable an input outside it", { "k", "K", true, false }, false, { "enabled k 0" }, false, false },
        { "enable an input", { "k", "K", false, false }, false, { "enabled k 1" }, true, false },
        { "join the source", { "k", "K", true, false }, true, { "all k 1" }, true, true },
        { "leave the source", { "k", "K", true, true }, true, { "all k 0" }, true, false },
    };

    for (auto& k : cases)
    {
        // The record belongs to the fixture and is shared by the cases, so the previous case's
        // calls have to go first.
        reported.calls.clear();
        auto c = make ({ k.input }, {});
        c->setSize (760, 620);
        // This reference is used again after the click, so the test relies on a click updating the
        // row in place rather than building a new one.
        auto& row = *c->getMidiPage().content->inputRows[0];
        click (k.allInputsToggle ? row.allInputsToggle : row.enabledToggle);

        EXPECT_EQ (reported.calls, k.expected) << k.name;
        EXPECT_EQ (c->getMidiPage().getInputs()[0].enabled, k.enabledAfter) << k.name;
        EXPECT_EQ (c->getMidiPage().getInputs()[0].inAllInputs, k.inAllAfter) << k.name;
        EXPECT_EQ (row.allInputsToggle.getToggleState(), k.inAllAfter) << k.name << ": the row shows the draft";
        EXPECT_EQ (row.allInputsToggle.isEnabled(), k.enabledAfter) << k.name;
    }

    // Reached by program only: the all-inputs toggle of a disabled input enables it first.
    reported.calls.clear();
    auto c = make ({ { "p", "P", false, false } }, { { "o", "O", true } });
    auto& page = c->getMidiPage();
    // The input starts disabled, so this single call must report two changes, the enabling first.
    page.inputAllInputsClicked (0, true);
    // There is one input, at index 0, so index 5 is out of range and neither of these two calls
    // may report anything.
    page.inputAllInputsClicked (5, true);
    page.inputEnabledClicked (5, false);
    page.outputEnabledClicked (0, true); // already enabled: nothing to report
    page.outputEnabledClicked (0, false);
    // Five calls leave three reports: two from the first call, none from the out-of-range pair or
    // the repeated enable, and one from disabling the output.
    EXPECT_EQ (reported.calls, (std::vector<juce::String> { "enabled p 1", "all p 1", "output o 0" }));
}

TEST_F (DeviceSettingsContent, RescanAndCloseButtonsReportAndKeepTheKeyboardFocusAway)
{
    auto c = make ({}, {});
    c->setSize (760, 620);
    // JUCE's tabbed component keeps only the current tab's page among its children, so the rescan
    // button cannot be found by a tree search until the MIDI tab is selected.
    c->getTabs().setCurrentTabIndex (1);
    auto* rescan = findById<juce::TextButton> (*c, "device-rescan");
    auto* close = findById<juce::TextButton> (*c, "device-settings-close");
    ASSERT_NE (rescan, nullptr);
    ASSERT_NE (close, nullptr);
    click (*rescan);
    click (*close);
    EXPECT_EQ (reported.calls, (std::vector<juce::String> { "rescan", "close" }));
    EXPECT_FALSE (close->getMouseClickGrabsKeyboardFocus()) << "Space stays with the window (play and pause)";
    // In a window of 760 by 620 this puts the button at x = 644 and y = 573, measured from the
    // right and bottom edges.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (760 - 12 - 104, 620 - 10 - 42 + 5, 104, 32));

    auto empty = DeviceSettingsComponent::Callbacks {};
    DeviceSettingsComponent silent (devices.devices().deviceManager, { { "k", "K", true, false } }, {}, empty);
    // Calling an empty std::function would throw, so this passes only if the component tests a
    // callback before using it. The draft must change all the same.
    silent.getMidiPage().inputEnabledClicked (0, false); // empty callbacks are not called
    EXPECT_FALSE (silent.getMidiPage().getInputs()[0].enabled);
    // The window's own controls (the tab bar and the audio selector are the framework's).
    EXPECT_TRUE (controlsWithoutTooltip (c->getMidiPage()).empty()) << controlsWithoutTooltip (c->getMidiPage())[0];
    EXPECT_TRUE (close->getTooltip().isNotEmpty());
}

//==============================================================================
// The framework's selector speaks the interface language: French through the French table,
// English as it is; the window's own texts follow the English table.
TEST_F (DeviceSettingsContent, IsShownInFrenchAndInEnglish)
{
    // One language with the texts expected from the framework's selector and from the window's own
    // two buttons.
    struct Case
    {
        InterfaceLanguage language;
        juce::StringArray selectorTexts;
        juce::String closeText, rescanText;
    };
    const Case cases[] = {
        { InterfaceLanguage::French, { utf8Text ("Périphérique :"), utf8Text ("Fréquence d’échantillonnage :"), "Taille du tampon audio :" },
          "Fermer", "Actualiser" },
        { InterfaceLanguage::English, { "Device:", "Sample rate:", "Audio buffer size:" }, "Close", "Refresh" },
    };

    for (auto& k : cases)
    {
        // The language is set before the component is built, so its texts are created in that
        // language and not changed afterwards.
        setActiveInterfaceLanguage (k.language);
        auto c = make ({ { "midiin:Keys", "Keys", true, true } }, { { "midiout:Synth", "Synth Out", true } });
        c->setSize (760, 620);

        const auto selectorTexts = shownTexts (*c->getAudioPage().selector);
        for (auto& text : k.selectorTexts)
            EXPECT_TRUE (selectorTexts.contains (text)) << text << " in " << selectorTexts.joinIntoString (" | ");

        // The buffer sizes the framework writes itself: "256 samples (5.3 ms)" in English, with the
        // interface's decimal separator in French.
        const auto bufferSizes = k.language == InterfaceLanguage::French ? utf8Text (" échantillons (") : juce::String (" samples (");
        // The loop checks only texts that match, so without this count it would pass when no
        // buffer size was found at all.
        int sizes = 0;
        for (auto& text : selectorTexts)
            if (text.contains (bufferSizes))
            {
                ++sizes;
                EXPECT_TRUE (text.endsWith (" ms)")) << text;
                // A comma can come only from the decimal separator here: 5,3 in French against 5.3
                // in English.
                EXPECT_EQ (text.containsChar (','), k.language == InterfaceLanguage::French) << text;
            }
        EXPECT_GT (sizes, 0) << selectorTexts.joinIntoString (" | ");
        if (k.language == InterfaceLanguage::French)
        {
            EXPECT_FALSE (selectorTexts.joinIntoString ("|").contains ("samples")) << selectorTexts.joinIntoString (" | ");

            // The framework writes its boxes again after a device change: still in French.
            juce::ComboBox* sizesBox = nullptr;
            // The box is found by the text it shows, and the pointer is kept so that the same box
            // can be read again after the framework has rewritten it.
            visitComponents (*c->getAudioPage().selector, [&] (juce::Component& component) {
                if (auto* box = dynamic_cast<juce::ComboBox*> (&component); box != nullptr && box->getText().contains (bufferSizes))
                    sizesBox = box;
            });
            ASSERT_NE (sizesBox, nullptr);
            // The device manager's change message, then the messages it leads to.
            devices.devices().deviceManager.sendChangeMessage();
            // Each round posts a marker and runs the loop until the marker has been handled, by
            // which time the messages queued before it have been delivered. The first round covers
            // the change message, the second the messages posted while it was handled.
            for (int round = 0; round < 2; ++round)
            {
                // The flag is shared with the callback because the wait below can give up first; a
                // late callback then still writes to live memory.
                auto done = std::make_shared<bool> (false);
                juce::MessageManager::callAsync ([done] { *done = true; });
                // The wait ends after at most 500 turns of 10 ms, about 5 seconds, so a marker
                // that never arrives cannot hang the test.
                for (int i = 0; i < 500 && ! *done; ++i)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            }
            EXPECT_TRUE (sizesBox->getText().contains (bufferSizes)) << sizesBox->getText();
        }
        EXPECT_EQ (c->getCloseButton().getButtonText(), k.closeText);
        EXPECT_EQ (c->getMidiPage().rescanButton.getButtonText(), k.rescanText);

        if (k.language == InterfaceLanguage::English)
        {
            // The translation looks up French source texts, so a text that comes back unchanged
            // has no pending translation, while a leftover French one would come back different.
            for (auto& text : shownTexts (*c))
                EXPECT_EQ (translateInterfaceText (text), text) << "still French: " << text;
        }

        // Painted: the header's title, the MIDI tab's row card.
        c->getTabs().setCurrentTabIndex (1);
        const auto image = paintToImage (*c);
        auto& row = *c->getMidiPage().content->inputRows[0];
        // The image covers the whole component, so the point is converted from the row's
        // coordinates. It lies 2 pixels below the row's top edge, at half its width.
        const auto inRow = c->getLocalPoint (&row, juce::Point<int> (row.getWidth() / 2, 2));
        EXPECT_EQ (image.getPixelAt (inRow.x, inRow.y).withAlpha (1.0f), juce::Colour (35, 39, 45)) << "row card";
        EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (22, 24, 28)) << "background";
        // Column 0 is the left edge, and a height of 300 out of 620 keeps the sample well away
        // from the corners.
        EXPECT_EQ (image.getPixelAt (0, 300), juce::Colour (73, 80, 90)) << "outline";
        // The area is 288 by 27 pixels, 7776 in total. More than 100 bright ones are enough to
        // show text without depending on the exact shapes of the font.
        int bright = 0;
        for (int x = 12; x < 300; ++x)
            for (int y = 10; y < 37; ++y)
                bright += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
        EXPECT_GT (bright, 100) << "the title is drawn";
    }
}
} // namespace
} // namespace zendrel::test
