/*
 * Builds the two session forms, opens each in its own modal window and passes the chosen values
 * back to the main component. A form fills its controls from values given at construction, lays
 * itself out in fixed pixel rows, and on confirmation reads the controls and calls its callback.
 * Launching returns at once, so the values come back later through callbacks that hold a
 * SafePointer to the main component. Both forms share the combo and slider set-up, the mapping
 * between combo items and rates, and the closing of the window around them.
 */
#include "app/SessionDialogs.h"

#include "language/InterfaceTranslation.h"
#include "language/WrappedText.h"
#include "app/MainComponent.h"
#include "app/OwnedWindows.h"

namespace zendrel
{
namespace
{
    const juce::Colour dialogBackground { 0xff22262d };
    const juce::Colour labelText { 0xffe9edf2 };
    const juce::Colour noteText { 0xff9ca6b3 };

    // The ids 1 to 3 must stay in step with sampleRateForComboItem and comboItemForSampleRate,
    // which translate them both ways. Id 0 can't be used: the combo keeps it for "nothing
    // selected".
    void fillSampleRates (juce::ComboBox& box)
    {
        box.addItem (translateInterfaceText ("44,1 kHz"), 1);
        box.addItem ("48 kHz", 2);
        box.addItem ("96 kHz", 3);
    }

    // Each id is the bit depth itself, so getSelectedId() hands back 16, 24 or 32 with no mapping.
    void fillBitDepths (juce::ComboBox& box)
    {
        box.addItem (translateInterfaceText ("16 bits PCM"), 16);
        box.addItem (translateInterfaceText ("24 bits PCM"), 24);
        box.addItem (translateInterfaceText ("32 bits flottants"), 32);
    }

    // Call this before setValue: the slider fits a value to the range in force at that moment.
    // With this range, 97.6 becomes 98 and 30 becomes 40.
    void setUpTempoSlider (juce::Slider& slider)
    {
        slider.setRange (40.0, 240.0, 1.0);
        slider.setTextValueSuffix (" BPM");
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 76, 24);
        // A click on the track doesn't make the tempo jump there; the drag moves it from its
        // present value.
        slider.setSliderSnapsToMousePosition (false);
        slider.setDoubleClickReturnValue (true, 120.0);
        slider.setTooltip (translateInterfaceText ("Double-clic : tempo nominal (120 BPM)"));
    }

    void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
    {
        g.setColour (labelText);
        g.setFont (14.0f);
        g.drawText (text, area, juce::Justification::centredLeft, true);
    }

    // Launched without waiting, over the main window: the window owns the form and deletes itself
    // when it closes.
    void launchFormDialog (const juce::String& title, std::unique_ptr<juce::Component> form, juce::Component& owner)
    {
        // Read before release() empties the pointer. A new form sits at (0, 0), so its bottom
        // right corner is its width and height, 460 by 258 for the session settings.
        const auto formSize = form->getBounds().getBottomRight();
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = title;
        options.dialogBackgroundColour = dialogBackground;
        options.content.setOwned (form.release());
        options.useNativeTitleBar = true;
        options.resizable = false;
        options.escapeKeyTriggersCloseButton = true;

        // The dialog took the form's size with a title bar of its own, before it learnt it would
        // use the native one: the form's size again, now without it.
        auto* dialog = options.create();
        dialog->setContentComponentSize (formSize.x, formSize.y);
        // Entering the modal state is left to showOverOwner, so that the window is placed first,
        // at its final size. The last argument has the window deleted once it is dismissed.
        showOverOwner (*dialog, &owner, [dialog] { dialog->enterModalState (true, nullptr, true); });
    }
} // namespace

double sampleRateForComboItem (int itemId) noexcept
{
    // An id of 0, from a combo without a selection, also gives 44100.
    return itemId == 2 ? 48000.0 : itemId == 3 ? 96000.0 : 44100.0;
}

void closeEnclosingDialog (juce::Component& component)
{
    // A form that isn't inside a dialog window is left alone. The window is deleted later from the
    // message loop, not inside this call, so a button's onClick can still finish after calling it.
    if (auto* dialog = component.findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

int comboItemForSampleRate (double sampleRate) noexcept
{
    // The highest threshold is tested first, and rates between the listed ones take the item
    // below: 88200 shows as 48 kHz, 192000 as 96 kHz.
    return sampleRate >= 95999.0 ? 3 : sampleRate >= 47999.0 ? 2 : 1;
}

//==============================================================================
SessionSettingsComponent::SessionSettingsComponent (double sampleRate, double tempo, int bitDepth, ApplyCallback callback)
    : onApply (std::move (callback)), storedTempo (tempo), storedSampleRate (sampleRate),
      shownSampleRateItem (comboItemForSampleRate (sampleRate))
{
    fillSampleRates (sampleRateBox);
    sampleRateBox.setSelectedId (shownSampleRateItem, juce::dontSendNotification);
    setUpTempoSlider (tempoSlider);
    tempoSlider.setValue (tempo, juce::dontSendNotification);
    // Read back from the slider, not copied from the argument: a tempo of 97.6 is shown as 98, and
    // comparing 98 with 97.6 later would pass for a change by the user.
    shownTempo = tempoSlider.getValue();
    fillBitDepths (bitDepthBox);
    // A depth the combo does not offer leaves it without a selection (and hands back 0).
    bitDepthBox.setSelectedId (bitDepth, juce::dontSendNotification);

    applyButton.setButtonText (translateInterfaceText ("Appliquer"));
    applyButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    cancelButton.setButtonText (translateInterfaceText (dialogCancelButtonKey));
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));

    // Set only by the user's changes: the values above were shown without notification.
    sampleRateBox.onChange = [this] { sampleRateTouched = true; };
    tempoSlider.onValueChange = [this] { tempoTouched = true; };

    applyButton.onClick = [this] {
        // Without a callback the form simply closes.
        if (onApply && ! onApply (getSampleRateToApply(), getTempoToApply(), bitDepthBox.getSelectedId()))
            return;
        closeEnclosingDialog (*this);
    };
    cancelButton.onClick = [this] { closeEnclosingDialog (*this); };

    for (auto* child : { static_cast<juce::Component*> (&sampleRateBox), static_cast<juce::Component*> (&tempoSlider),
                         static_cast<juce::Component*> (&bitDepthBox), static_cast<juce::Component*> (&cancelButton),
                         static_cast<juce::Component*> (&applyButton) })
        addAndMakeVisible (child);

    // The size must be set here, as launchFormDialog measures the form before it has a window. It
    // also triggers resized(), which places the controls.
    setSize (460, 258);
}

double SessionSettingsComponent::getTempoToApply() const
{
    const auto shown = tempoSlider.getValue();
    // With a stored tempo of 97.6 shown as 98, an untouched slider gives back 97.6; moved to 99
    // and back to 98, it gives 98. The comparison also catches a value changed without
    // notification.
    return tempoTouched || shown != shownTempo ? shown : storedTempo;
}

double SessionSettingsComponent::getSampleRateToApply() const
{
    const auto item = sampleRateBox.getSelectedId();
    // A project at 88200 shows the 48 kHz item but keeps 88200 until the combo changes. Picking 96
    // kHz and then 48 kHz again gives 48000, since the touched flag stays set.
    return sampleRateTouched || item != shownSampleRateItem ? sampleRateForComboItem (item) : storedSampleRate;
}

// The label rows are fixed here and the controls beside them in resized(): move both together.
void SessionSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (dialogBackground);
    drawLabel (g, translateInterfaceText (juce::String::fromUTF8 ("Fréquence d'échantillonnage")), { 18, 16, 220, 24 });
    drawLabel (g, translateInterfaceText ("Tempo global"), { 18, 62, 130, 24 });
    drawLabel (g, translateInterfaceText (juce::String::fromUTF8 ("Résolution des enregistrements")), { 18, 108, 220, 24 });

    g.setColour (noteText);
    g.setFont (12.0f);
    g.drawFittedText (withWrappedTextSpaces (translateInterfaceText (juce::String::fromUTF8 (
                          "Le changement de tempo ne modifie ni la durée ni la vitesse des fichiers audio."))),
                      { 18, 158, getWidth() - 36, 42 }, juce::Justification::centredLeft, 2);
}

void SessionSettingsComponent::resized()
{
    // At a width of 460 the three controls and the apply button all end at 442, leaving an 18
    // pixel margin: 250 + (460 - 268) = 442.
    const int w = getWidth(), h = getHeight();
    sampleRateBox.setBounds (250, 14, w - 268, 28);
    tempoSlider.setBounds (150, 58, w - 168, 34);
    bitDepthBox.setBounds (250, 108, w - 268, 28);
    cancelButton.setBounds (w - 214, h - 44, 90, 28);
    applyButton.setBounds (w - 114, h - 44, 96, 28);
}

//==============================================================================
NewProjectComponent::NewProjectComponent (CreateCallback callback) : onCreate (std::move (callback))
{
    fillSampleRates (sampleRateBox);
    sampleRateBox.setSelectedId (1, juce::dontSendNotification);
    fillBitDepths (bitDepthBox);
    bitDepthBox.setSelectedId (24, juce::dontSendNotification);
    setUpTempoSlider (tempoSlider);
    tempoSlider.setValue (120.0, juce::dontSendNotification);

    createButton.setButtonText (translateInterfaceText (juce::String::fromUTF8 ("Créer la session")));
    createButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    cancelButton.setButtonText (translateInterfaceText (dialogCancelButtonKey));
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));

    // The form is closed in every case; the callback runs first, with the form still open.
    createButton.onClick = [this] {
        // The order here is rate, depth, tempo, while the settings form passes rate, tempo, depth.
        // Numbers convert silently, so a swap would still compile.
        if (onCreate)
            onCreate (sampleRateForComboItem (sampleRateBox.getSelectedId()), bitDepthBox.getSelectedId(), tempoSlider.getValue());
        closeEnclosingDialog (*this);
    };
    cancelButton.onClick = [this] { closeEnclosingDialog (*this); };

    for (auto* child : { static_cast<juce::Component*> (&sampleRateBox), static_cast<juce::Component*> (&bitDepthBox),
                         static_cast<juce::Component*> (&tempoSlider), static_cast<juce::Component*> (&createButton),
                         static_cast<juce::Component*> (&cancelButton) })
        addAndMakeVisible (child);

    setSize (460, 220);
}

void NewProjectComponent::paint (juce::Graphics& g)
{
    g.fillAll (dialogBackground);
    drawLabel (g, translateInterfaceText (juce::String::fromUTF8 ("Fréquence d'échantillonnage")), { 18, 18, 220, 26 });
    drawLabel (g, translateInterfaceText (juce::String::fromUTF8 ("Résolution des enregistrements")), { 18, 66, 220, 26 });
    drawLabel (g, translateInterfaceText ("Tempo global"), { 18, 114, 180, 26 });
}

void NewProjectComponent::resized()
{
    // Only the buttons follow the form's size; the controls have fixed bounds that end at 442 of
    // the 460 pixels.
    const int w = getWidth(), h = getHeight();
    sampleRateBox.setBounds (250, 18, 192, 28);
    bitDepthBox.setBounds (250, 66, 192, 28);
    tempoSlider.setBounds (240, 110, 202, 34);
    cancelButton.setBounds (w - 270, h - 50, 90, 32);
    createButton.setBounds (w - 170, h - 50, 150, 32);
}

//==============================================================================
void MainComponent::newProject()
{
    // The pointer turns null if the main component is deleted before the confirmation calls back.
    juce::Component::SafePointer<MainComponent> safeThis (this);
    confirmDiscardChanges ([safeThis] {
        if (safeThis != nullptr)
            safeThis->showNewProjectDialog();
    });
}

void MainComponent::showNewProjectDialog()
{
    // The form outlives this method, so its callback can't rely on a plain `this`.
    juce::Component::SafePointer<MainComponent> safeThis (this);
    auto form = std::make_unique<NewProjectComponent> ([safeThis] (double sampleRate, int bitDepth, double tempo) {
        if (safeThis != nullptr)
            safeThis->createNewProject (sampleRate, bitDepth, tempo);
    });

    launchFormDialog (translateInterfaceText ("Nouveau projet"), std::move (form), *this);
}

// The form gets copies of the project's values as they are when it opens; the project is reached
// again only through the callback.
void MainComponent::showSessionSettings()
{
    juce::Component::SafePointer<MainComponent> safeThis (this);
    launchFormDialog (translateInterfaceText (juce::String::fromUTF8 ("Réglages de session")),
                      std::make_unique<SessionSettingsComponent> (
                          project.sampleRate, project.tempo, project.recordingBitDepth,
                          [safeThis] (double sampleRate, double tempo, int bitDepth) {
                              // The null test must come first. With the main component gone the
                              // result is false, which the form treats as a refusal and stays
                              // open.
                              return safeThis != nullptr && safeThis->applySessionSettingsFromDialog (sampleRate, tempo, bitDepth);
                          }),
                      *this);
}
} // namespace zendrel
