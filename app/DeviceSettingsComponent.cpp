/*
 * Builds the settings panel for audio and MIDI devices, with one tab for each. The audio tab wraps
 * JUCE's device selector, which works on the device manager directly, while the MIDI tab edits its
 * own draft lists and reports changes through callbacks. A click in a MIDI row goes to the page
 * with the row's index; the page updates the draft, refreshes the row and then calls back. New
 * device lists rebuild the rows. A language change rewrites texts in place, except that the audio
 * selector is built again.
 */
#include "app/DeviceSettingsComponent.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
namespace
{
    const juce::Colour componentBackground { 22, 24, 28 };
    const juce::Colour outlineColour { 73, 80, 90 };
    const juce::Colour pageBackground { 28, 31, 36 };
    const juce::Colour mainText { 235, 238, 242 };
    const juce::Colour secondaryText { 166, 174, 185 };
    const juce::Colour headingText { 68, 154, 229 };
    const juce::Colour rowCard { 35, 39, 45 };

    constexpr int maximumChannels = 256;

    juce::String tr (const char* frenchText)
    {
        // The French text itself is handed over for translation; it is decoded as UTF-8 first
        // because of its accents.
        return translateInterfaceText (juce::String::fromUTF8 (frenchText));
    }

    DeviceSettingsComponent::AudioChannelConfiguration clamped (DeviceSettingsComponent::AudioChannelConfiguration c)
    {
        // Each minimum is limited first and then serves as the lower bound of its maximum, so the
        // range given to jlimit is never inverted. A minimum of 4 with a maximum of 2 becomes 4
        // and 4; 300 with 500 becomes 256 and 256.
        c.minAudioInputChannels = juce::jlimit (0, maximumChannels, c.minAudioInputChannels);
        c.maxAudioInputChannels = juce::jlimit (c.minAudioInputChannels, maximumChannels, c.maxAudioInputChannels);
        c.minAudioOutputChannels = juce::jlimit (0, maximumChannels, c.minAudioOutputChannels);
        c.maxAudioOutputChannels = juce::jlimit (c.minAudioOutputChannels, maximumChannels, c.maxAudioOutputChannels);
        return c;
    }

    // A disabled input cannot belong to the all-inputs source.
    std::vector<MidiInputDeviceDraft> withDraftRule (std::vector<MidiInputDeviceDraft> inputs)
    {
        // This repairs lists that come from outside, at construction and in setDevices; the click
        // handlers keep the same rule themselves.
        for (auto& input : inputs)
            if (! input.enabled)
                input.inAllInputs = false;
        return inputs;
    }

    // Space must stay with the window (play and pause): a click leaves the keyboard focus where it was.
    void keepFocusOnClick (juce::Button& button)
    {
        button.setMouseClickGrabsKeyboardFocus (false);
    }

    void paintRowCard (juce::Graphics& g, juce::Rectangle<int> bounds)
    {
        // The half-pixel inset keeps the one-pixel outline, which is centred on its path, inside
        // the bounds: in a row 54 high the path runs from 0.5 to 53.5 and the stroke covers 0 to
        // 54.
        const auto card = bounds.toFloat().reduced (0.5f);
        g.setColour (rowCard);
        g.fillRoundedRectangle (card, 5.0f);
        g.setColour (outlineColour.withAlpha (0.75f));
        g.drawRoundedRectangle (card, 5.0f, 1.0f);
    }

    // The Audio and MIDI tabs, in their order; a tab is only added with a name.
    juce::StringArray tabNames()
    {
        return { tr ("Audio"), tr ("MIDI") };
    }

    juce::String displayName (const juce::String& name, const char* unnamed)
    {
        // A name made only of spaces counts as missing. The fallback is passed in French and
        // translated here, so callers must not translate it first.
        const auto trimmed = name.trim();
        return trimmed.isNotEmpty() ? trimmed : tr (unnamed);
    }

    juce::String displayIdentifier (const juce::String& identifier)
    {
        const auto trimmed = identifier.trim();
        return trimmed.isNotEmpty() ? trimmed : tr ("Identifiant indisponible");
    }

    // The name on the left (its top 25 pixels), the identifier below it.
    juce::Rectangle<int> layOutRowLabels (juce::Rectangle<int> area, float leftShare, juce::Label& name, juce::Label& identifier)
    {
        // The identifier gets the height left under the name, and the caller gets back the part to
        // the right for its toggles.
        auto left = area.removeFromLeft (juce::roundToInt ((float) area.getWidth() * leftShare));
        name.setBounds (left.removeFromTop (25));
        identifier.setBounds (left);
        return area;
    }
} // namespace

int midiDeviceListHeight (size_t inputRows, size_t outputRows) noexcept
{
    // This must agree with Content::resized. A row takes 59 pixels, 54 plus a gap of 5. The 90
    // covers the headings, the space between the sections and the margins, which use 79 of it; the
    // 132 without outputs is the same 90 plus 42 for the message. Two inputs and one output give
    // 118 + 149 = 267.
    return (inputRows == 0 ? 42 : 59 * (int) inputRows) + (outputRows == 0 ? 132 : 59 * (int) outputRows + 90);
}

juce::String localisedBufferSizeText (const juce::String& frameworkText)
{
    // JUCE writes String (samples) + " samples (" + String (milliseconds, 1) + " ms)".
    const auto open = frameworkText.indexOf (" samples (");
    // For "512 samples (10.7 ms)", open is 3, samples is "512" and milliseconds is "10.7". Without
    // the marker open is -1 and samples is empty; the test below then rejects the text.
    const auto samples = frameworkText.substring (0, open);
    const auto milliseconds = frameworkText.fromFirstOccurrenceOf (" samples (", false, false).upToLastOccurrenceOf (" ms)", false, false);
    // A combo box text of another kind, such as a sample rate or a device name, comes back
    // unchanged, and the caller takes an equal text to mean there is nothing to do. The open test
    // is needed because containsOnly also accepts an empty string.
    if (open <= 0 || ! frameworkText.endsWith (" ms)") || ! samples.containsOnly ("0123456789") || ! milliseconds.containsOnly ("0123456789."))
        return frameworkText;

    return samples + TRANS (" samples (") + formatLocalisedNumber (milliseconds.getDoubleValue(), 1) + " ms)";
}

void styleDeviceSettingsLabel (juce::Label& label, const juce::String& text, float fontHeight, juce::Colour textColour,
                               juce::Justification justification, bool bold)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (fontHeight, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (justification);
}

//==============================================================================
DeviceSettingsComponent::AudioPage::AudioPage (juce::AudioDeviceManager& devices, const AudioChannelConfiguration& c)
    : audioDevices (devices), configuration (c)
{
    addAndMakeVisible (explanation);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    addAndMakeVisible (viewport);
    // The selector must exist before applyInterfaceTexts, which sets its title and description.
    buildSelector();
    applyInterfaceTexts();
    audioDevices.addChangeListener (this);
}

DeviceSettingsComponent::AudioPage::~AudioPage()
{
    // The device manager keeps a plain pointer to its listener, so the page must remove itself
    // before it goes.
    audioDevices.removeChangeListener (this);
}

void DeviceSettingsComponent::AudioPage::refreshInterfaceTexts()
{
    // The selector takes its labels when it is built, so a new language needs a new selector. The
    // texts follow because the title and description set on the old selector went with it.
    buildSelector();
    applyInterfaceTexts();
}

// The selector reads the device, its channels, rate and buffer from the device manager when it is
// built, and fills its boxes without notification: building it changes no setting.
void DeviceSettingsComponent::AudioPage::buildSelector()
{
    // The scroll position is saved first, since replacing the viewed component would lose it. The
    // old selector is then detached, so that the viewport no longer points to it when the
    // assignment below destroys it.
    const auto scrolled = viewport.getViewPosition();
    viewport.setViewedComponent (nullptr, false);

    const auto& c = configuration;
    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (audioDevices, c.minAudioInputChannels, c.maxAudioInputChannels,
                                                                     c.minAudioOutputChannels, c.maxAudioOutputChannels, false, false,
                                                                     c.showChannelsAsStereoPairs, c.hideAdvancedOptionsWithButton);
    selector->setItemHeight (24);
    selector->setComponentID ("audio-device-selector");

    // The false leaves ownership with the selector pointer; the viewport must not delete the
    // component as well.
    viewport.setViewedComponent (selector.get(), false);
    // The new selector needs its size before the position is restored, because the viewport limits
    // the position to the extent of its content.
    resized();
    viewport.setViewPosition (scrolled);
    localiseSelectorTexts();
}

// The selector's own labels pass through the installed table, but it writes the buffer sizes
// itself. After a device change this runs once every change listener, the selector among them,
// has run.
void DeviceSettingsComponent::AudioPage::localiseSelectorTexts()
{
    // A std::function is used so that the lambda can call itself through the captured reference.
    // The recursion is needed because the selector's combo boxes may sit inside nested panels.
    std::function<void (juce::Component&)> visit = [&visit] (juce::Component& component) {
        if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
        {
            const auto selected = box->getSelectedId();
            bool changed = false;
            // Every combo box is tried, and only items in the buffer size format come back
            // changed. Item ids stay as they are, so the selector still recognises its choices.
            for (int i = 0; i < box->getNumItems(); ++i)
                if (const auto text = box->getItemText (i), localised = localisedBufferSizeText (text); localised != text)
                {
                    box->changeItemText (box->getItemId (i), localised);
                    changed = true;
                }
            // The shown text follows its item.
            if (changed && selected != 0)
                box->setSelectedId (selected, juce::dontSendNotification);
        }
        for (auto* child : component.getChildren())
            visit (*child);
    };
    visit (*selector);
}

void DeviceSettingsComponent::AudioPage::applyInterfaceTexts()
{
    styleDeviceSettingsLabel (explanation,
                              tr ("Choisissez le système audio, le périphérique, ses canaux, la fréquence d’échantillonnage et la taille de tampon. "
                                  "Les changements sont appliqués au moteur audio de cette machine."),
                              13.0f, secondaryText, juce::Justification::topLeft);
    explanation.setTitle (tr ("Explication des réglages audio"));
    selector->setTitle (tr ("Sélection du périphérique audio"));
    selector->setDescription (tr ("Réglages du pilote, des entrées et des sorties audio de cette machine"));
    viewport.setTitle (tr ("Réglages audio défilants"));
}

void DeviceSettingsComponent::AudioPage::paint (juce::Graphics& g)
{
    g.fillAll (pageBackground);
}

void DeviceSettingsComponent::AudioPage::resized()
{
    auto area = getLocalBounds().reduced (14, 10);
    explanation.setBounds (area.removeFromTop (54));
    area.removeFromTop (4);
    viewport.setBounds (area);
    // Room is left for the vertical scroll bar, and the width does not go below 520: a viewport
    // 400 wide still gets a selector of 520. A selector already taller than 360 keeps its height.
    selector->setSize (juce::jmax (viewport.getWidth() - viewport.getScrollBarThickness() - 2, 520),
                       juce::jmax (selector->getHeight(), 360));
}

//==============================================================================
DeviceSettingsComponent::MidiPage::DeviceRow::DeviceRow (MidiPage& owner, size_t rowIndex) : page (owner), index (rowIndex)
{
    for (auto* label : { &nameLabel, &identifierLabel })
        addAndMakeVisible (label);
    keepFocusOnClick (enabledToggle);
    enabledToggle.setColour (juce::ToggleButton::textColourId, mainText);
    addAndMakeVisible (enabledToggle);
}

void DeviceSettingsComponent::MidiPage::DeviceRow::showDevice (const juce::String& name, const juce::String& identifier,
                                                               const juce::String& nameTitle, const juce::String& enabledId,
                                                               const juce::String& enabledTitle, const juce::String& enabledTooltip,
                                                               bool enabled)
{
    styleDeviceSettingsLabel (nameLabel, name, 14.0f, mainText, juce::Justification::centredLeft, true);
    nameLabel.setTitle (nameTitle);
    styleDeviceSettingsLabel (identifierLabel, identifier, 10.5f, secondaryText, juce::Justification::centredLeft);
    identifierLabel.setTitle (tr ("Identifiant : ") + identifier);

    enabledToggle.setButtonText (tr ("Actif"));
    enabledToggle.setComponentID (enabledId);
    enabledToggle.setTitle (enabledTitle);
    // No notification is sent because refresh also runs inside the click handlers, and a click
    // message from here would call onClick again.
    enabledToggle.setToggleState (enabled, juce::dontSendNotification);
    enabledToggle.setTooltip (enabledTooltip);
}

void DeviceSettingsComponent::MidiPage::DeviceRow::paint (juce::Graphics& g)
{
    paintRowCard (g, getLocalBounds());
}

//==============================================================================
DeviceSettingsComponent::MidiPage::InputRow::InputRow (MidiPage& owner, size_t rowIndex) : DeviceRow (owner, rowIndex)
{
    keepFocusOnClick (allInputsToggle);
    allInputsToggle.setColour (juce::ToggleButton::textColourId, mainText);
    addAndMakeVisible (allInputsToggle);

    // A toggle button has already changed its state when onClick runs, so the page receives the
    // new state, not the one before the click.
    enabledToggle.onClick = [this] { page.inputEnabledClicked (index, enabledToggle.getToggleState()); };
    allInputsToggle.onClick = [this] { page.inputAllInputsClicked (index, allInputsToggle.getToggleState()); };
    refresh();
}

void DeviceSettingsComponent::MidiPage::InputRow::refresh()
{
    // The row knows its device only by position in the page's list. If the list has no such
    // position, the row keeps what it shows.
    if (index >= page.inputs.size())
        return;
    const auto& draft = page.inputs[index];
    const auto name = displayName (draft.name, "Entrée MIDI sans nom");

    // The component ID uses the raw identifier, not the displayed one, so it does not change with
    // the language when the identifier is empty.
    showDevice (name, displayIdentifier (draft.identifier), tr ("Entrée MIDI : ") + name, "midi-input-enabled-" + draft.identifier,
                tr ("Activer l’entrée MIDI"), tr ("Rendre l’entrée « ") + name + tr (" » disponible pour les pistes de cette session"),
                draft.enabled);

    allInputsToggle.setButtonText (tr ("Dans « Toutes les entrées »"));
    allInputsToggle.setComponentID ("midi-input-all-" + draft.identifier);
    allInputsToggle.setTitle (tr ("Inclure dans Toutes les entrées"));
    // Membership is shown only for an enabled input, in line with the draft rule. For a disabled
    // one the toggle is greyed out and its tooltip says what to do first.
    allInputsToggle.setToggleState (draft.enabled && draft.inAllInputs, juce::dontSendNotification);
    allInputsToggle.setEnabled (draft.enabled);
    allInputsToggle.setTooltip (draft.enabled ? tr ("Ajouter « ") + name + tr (" » à la source globale « Toutes les entrées »")
                                              : tr ("Activez d’abord cette entrée MIDI"));
}

void DeviceSettingsComponent::MidiPage::InputRow::resized()
{
    // At the minimum content width of 500 the row is 484 wide and its inner area 464 by 46. The
    // labels take 241 of that width, the first toggle 78 and the second the remaining 145.
    auto toggles = layOutRowLabels (getLocalBounds().reduced (10, 4), 0.52f, nameLabel, identifierLabel);
    enabledToggle.setBounds (toggles.removeFromLeft (juce::roundToInt ((float) toggles.getWidth() * 0.35f)));
    allInputsToggle.setBounds (toggles);
}

//==============================================================================
DeviceSettingsComponent::MidiPage::OutputRow::OutputRow (MidiPage& owner, size_t rowIndex) : DeviceRow (owner, rowIndex)
{
    enabledToggle.onClick = [this] { page.outputEnabledClicked (index, enabledToggle.getToggleState()); };
    refresh();
}

void DeviceSettingsComponent::MidiPage::OutputRow::refresh()
{
    if (index >= page.outputs.size())
        return;
    const auto& draft = page.outputs[index];
    const auto name = displayName (draft.name, "Sortie MIDI sans nom");

    showDevice (name, displayIdentifier (draft.identifier), tr ("Sortie MIDI : ") + name, "midi-output-enabled-" + draft.identifier,
                tr ("Activer la sortie MIDI"),
                tr ("Rendre la sortie « ") + name + tr (" » disponible comme destination des pistes MIDI externes"), draft.enabled);
}

void DeviceSettingsComponent::MidiPage::OutputRow::resized()
{
    // With a single toggle the labels can take a larger share: 325 of 464 pixels at the minimum
    // width, leaving 139 for the toggle.
    enabledToggle.setBounds (layOutRowLabels (getLocalBounds().reduced (10, 4), 0.7f, nameLabel, identifierLabel));
}

//==============================================================================
DeviceSettingsComponent::MidiPage::Content::Content (MidiPage& owner) : page (owner)
{
    // The labels are added hidden. The headings are shown at once, while rebuild decides about the
    // two messages from the number of rows.
    for (auto* label : { &inputsHeading, &noInputLabel, &outputsHeading, &noOutputLabel })
        addChildComponent (label);
    inputsHeading.setVisible (true);
    outputsHeading.setVisible (true);
    applyInterfaceTexts();
}

void DeviceSettingsComponent::MidiPage::Content::applyInterfaceTexts()
{
    styleDeviceSettingsLabel (inputsHeading, tr ("ENTRÉES MIDI"), 12.0f, headingText, juce::Justification::centredLeft, true);
    inputsHeading.setTitle (tr ("Liste des entrées MIDI"));
    styleDeviceSettingsLabel (noInputLabel, tr ("Aucune entrée MIDI détectée sur cette machine."), 13.0f, secondaryText,
                              juce::Justification::centredLeft);
    styleDeviceSettingsLabel (outputsHeading, tr ("SORTIES MIDI"), 12.0f, headingText, juce::Justification::centredLeft, true);
    outputsHeading.setTitle (tr ("Liste des sorties MIDI"));
    styleDeviceSettingsLabel (noOutputLabel, tr ("Aucune sortie MIDI détectée sur cette machine."), 13.0f, secondaryText,
                              juce::Justification::centredLeft);
}

void DeviceSettingsComponent::MidiPage::Content::rebuild()
{
    // The earlier rows are destroyed here, so a pointer to a row must not be kept across a
    // rebuild. Each new row takes its index from the page's lists, which must already hold the new
    // devices.
    inputRows.clear();
    outputRows.clear();
    for (size_t i = 0; i < page.inputs.size(); ++i)
        addAndMakeVisible (*inputRows.emplace_back (std::make_unique<InputRow> (page, i)));
    for (size_t i = 0; i < page.outputs.size(); ++i)
        addAndMakeVisible (*outputRows.emplace_back (std::make_unique<OutputRow> (page, i)));

    noInputLabel.setVisible (inputRows.empty());
    noOutputLabel.setVisible (outputRows.empty());
    setSize (getWidth(), midiDeviceListHeight (inputRows.size(), outputRows.size()));
    // setSize calls resized only when the size changes. Replacing two inputs by two others gives
    // the same height, and without this call the new rows would have no bounds.
    resized();
}

void DeviceSettingsComponent::MidiPage::Content::resized()
{
    auto area = getLocalBounds().reduced (8, 4);

    // The area is captured by reference, so the second section starts where the first one ended.
    // With two inputs the heading is at 4, the rows are at 32 and 91, the area resumes at 150, and
    // after the gap of 15 the outputs heading is at 165. The rows parameter is generic because
    // input and output rows are different types.
    auto layOutSection = [&area] (juce::Label& heading, juce::Label& nothingLabel, auto& rows) {
        heading.setBounds (area.removeFromTop (28));
        if (rows.empty())
        {
            nothingLabel.setBounds (area.removeFromTop (38).withTrimmedLeft (10).withTrimmedRight (10));
            return;
        }
        for (auto& row : rows)
        {
            row->setBounds (area.removeFromTop (54));
            area.removeFromTop (5);
        }
    };

    layOutSection (inputsHeading, noInputLabel, inputRows);
    area.removeFromTop (15);
    layOutSection (outputsHeading, noOutputLabel, outputRows);
}

//==============================================================================
DeviceSettingsComponent::MidiPage::MidiPage (std::vector<MidiInputDeviceDraft> inputDrafts,
                                             std::vector<MidiOutputDeviceDraft> outputDrafts, Callbacks pageCallbacks)
    : inputs (withDraftRule (std::move (inputDrafts))), outputs (std::move (outputDrafts)), callbacks (std::move (pageCallbacks))
{
    addAndMakeVisible (explanation);

    rescanButton.setComponentID ("device-rescan");
    keepFocusOnClick (rescanButton);
    rescanButton.onClick = [this] {
        // A callback may be left empty, and calling an empty std::function throws.
        if (callbacks.onRescanRequested)
            callbacks.onRescanRequested();
    };
    addAndMakeVisible (rescanButton);

    content = std::make_unique<Content> (*this);
    viewport.setViewedComponent (content.get(), false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    addAndMakeVisible (viewport);

    applyInterfaceTexts();
    // The rows come last because they read the drafts and attach to the content. The content has
    // no width yet; it receives one in layOutContent once the page itself is given bounds.
    content->rebuild();
}

DeviceSettingsComponent::MidiPage::~MidiPage()
{
    // The content belongs to the page, so the viewport lets go of it before the members are
    // destroyed, in whatever order that happens.
    viewport.setViewedComponent (nullptr, false);
}

void DeviceSettingsComponent::MidiPage::setDevices (std::vector<MidiInputDeviceDraft> inputDrafts,
                                                    std::vector<MidiOutputDeviceDraft> outputDrafts)
{
    // The new lists replace the drafts without any callback, and they must be in place before
    // rebuild reads them.
    inputs = withDraftRule (std::move (inputDrafts));
    outputs = std::move (outputDrafts);
    content->rebuild();
    resized();
}

void DeviceSettingsComponent::MidiPage::refreshInterfaceTexts()
{
    applyInterfaceTexts();
    content->applyInterfaceTexts();
    // A row's refresh writes its texts and shows its draft, which has not changed.
    for (auto& row : content->inputRows)
        row->refresh();
    for (auto& row : content->outputRows)
        row->refresh();
}

void DeviceSettingsComponent::MidiPage::applyInterfaceTexts()
{
    styleDeviceSettingsLabel (explanation,
                              tr ("« Actif » rend un périphérique disponible dans la session. Pour une entrée, la seconde case décide "
                                  "si elle appartient aussi à la source globale « Toutes les entrées »."),
                              13.0f, secondaryText, juce::Justification::topLeft);
    explanation.setTitle (tr ("Explication des périphériques MIDI de la session"));

    rescanButton.setButtonText (tr ("Actualiser"));
    rescanButton.setTitle (tr ("Actualiser les périphériques MIDI"));
    rescanButton.setTooltip (tr ("Relancer la détection des entrées et sorties MIDI connectées"));

    viewport.setTitle (tr ("Liste défilante des périphériques MIDI"));
}

void DeviceSettingsComponent::MidiPage::paint (juce::Graphics& g)
{
    g.fillAll (pageBackground);
}

void DeviceSettingsComponent::MidiPage::resized()
{
    auto area = getLocalBounds().reduced (14, 10);
    auto header = area.removeFromTop (58);
    // The button takes the right 116 pixels of the header. From a full header of 58 it gets a
    // height of 34, with 12 above and below; jmax keeps the height from going negative when the
    // page is too low for a full header. The explanation ends 12 pixels before the button.
    auto button = header.withLeft (header.getRight() - 116).withTrimmedTop (12).withHeight (juce::jmax (0, header.getHeight() - 24));
    rescanButton.setBounds (button);
    explanation.setBounds (header.withRight (button.getX() - 12));
    area.removeFromTop (4);
    viewport.setBounds (area);
    layOutContent();
}

void DeviceSettingsComponent::MidiPage::layOutContent()
{
    // The height comes from the same function as in rebuild, so both agree on it; only the width
    // depends on the viewport.
    content->setSize (juce::jmax (viewport.getWidth() - viewport.getScrollBarThickness() - 2, 500),
                      midiDeviceListHeight (content->inputRows.size(), content->outputRows.size()));
}

void DeviceSettingsComponent::MidiPage::inputEnabledClicked (size_t index, bool state)
{
    if (index >= inputs.size())
        return;
    auto& draft = inputs[index];
    // An unchanged state is not reported. The exception is a disabled draft still marked as part
    // of all inputs: it goes on, so that the mark is cleared.
    if (state == draft.enabled && (state || ! draft.inAllInputs))
        return;

    const auto identifier = draft.identifier;
    const bool wasInAllInputs = draft.inAllInputs;
    // The draft and its row are brought up to date before the callbacks run, so a callback that
    // replaces the lists has the last word. The draft reference must not be used after that point.
    draft.enabled = state;
    if (! state)
        draft.inAllInputs = false;
    if (index < content->inputRows.size())
        content->inputRows[index]->refresh();

    // The copies keep the calls valid whatever the callbacks do to this page.
    const auto localCallbacks = callbacks;
    // Leaving all inputs is reported before the disabling, so the receiver is not told of a
    // disabled input that still belongs there. Turning off an input with both marks gives two
    // calls, (identifier, false) here and then below; turning one on gives only the second.
    if (! state && wasInAllInputs && localCallbacks.onMidiInputInAllInputsChanged)
        localCallbacks.onMidiInputInAllInputsChanged (identifier, false);
    if (localCallbacks.onMidiInputEnabledChanged)
        localCallbacks.onMidiInputEnabledChanged (identifier, state);
}

void DeviceSettingsComponent::MidiPage::inputAllInputsClicked (size_t index, bool state)
{
    if (index >= inputs.size())
        return;
    auto& draft = inputs[index];
    const auto identifier = draft.identifier;
    const auto localCallbacks = callbacks;

    // Asking for membership of a disabled input enables it too. The reports come in the opposite
    // order to a disabling: enabled first, then the membership, so the input is available before
    // it joins.
    if (state && ! draft.enabled)
    {
        draft.enabled = true;
        draft.inAllInputs = true;
        if (index < content->inputRows.size())
            content->inputRows[index]->refresh();
        if (localCallbacks.onMidiInputEnabledChanged)
            localCallbacks.onMidiInputEnabledChanged (identifier, true);
        if (localCallbacks.onMidiInputInAllInputsChanged)
            localCallbacks.onMidiInputInAllInputsChanged (identifier, true);
        return;
    }

    // A repeated state ends here without a refresh or a report.
    if (state == draft.inAllInputs)
        return;
    draft.inAllInputs = state;
    if (index < content->inputRows.size())
        content->inputRows[index]->refresh();
    if (localCallbacks.onMidiInputInAllInputsChanged)
        localCallbacks.onMidiInputInAllInputsChanged (identifier, state);
}

void DeviceSettingsComponent::MidiPage::outputEnabledClicked (size_t index, bool state)
{
    if (index >= outputs.size() || state == outputs[index].enabled)
        return;
    outputs[index].enabled = state;
    // The identifier is copied because the callback may replace the output list; the callback is
    // copied below for the same kind of reason.
    const auto identifier = outputs[index].identifier;
    if (index < content->outputRows.size())
        content->outputRows[index]->refresh();
    if (const auto report = callbacks.onMidiOutputEnabledChanged)
        report (identifier, state);
}

//==============================================================================
DeviceSettingsComponent::DeviceSettingsComponent (juce::AudioDeviceManager& audioDevices, std::vector<MidiInputDeviceDraft> inputs,
                                                  std::vector<MidiOutputDeviceDraft> outputs, Callbacks componentCallbacks,
                                                  AudioChannelConfiguration configuration)
    : callbacks (std::move (componentCallbacks))
{
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (subtitleLabel);

    // The pages are created before the tabs that show them. The MIDI page receives its own copy of
    // the callbacks, while this component uses its copy for the close button.
    audioPage = std::make_unique<AudioPage> (audioDevices, clamped (configuration));
    midiPage = std::make_unique<MidiPage> (std::move (inputs), std::move (outputs), callbacks);

    tabs.setComponentID ("device-settings-tabs");
    tabs.setOutline (0);
    const auto names = tabNames();
    // The false tells the tabs not to delete the page, which the unique_ptr owns.
    tabs.addTab (names[0], pageBackground, audioPage.get(), false);
    tabs.addTab (names[1], pageBackground, midiPage.get(), false);
    addAndMakeVisible (tabs);

    closeButton.setComponentID ("device-settings-close");
    keepFocusOnClick (closeButton);
    closeButton.onClick = [this] {
        // The local copy keeps the function alive even if the call destroys this component along
        // with its callbacks.
        if (const auto close = callbacks.onCloseRequested)
            close();
    };
    addAndMakeVisible (closeButton);

    applyInterfaceTexts();
    // The size is set last because it calls resized, which lays out the children created above.
    setSize (760, 620);
}

DeviceSettingsComponent::DeviceSettingsComponent (juce::AudioDeviceManager& audioDevices, std::vector<MidiInputDeviceDraft> inputs,
                                                  std::vector<MidiOutputDeviceDraft> outputs, Callbacks componentCallbacks)
    : DeviceSettingsComponent (audioDevices, std::move (inputs), std::move (outputs), std::move (componentCallbacks),
                               AudioChannelConfiguration {})
{
}

DeviceSettingsComponent::~DeviceSettingsComponent()
{
    // The tabs do not own the pages: they leave before the pages go.
    tabs.clearTabs();
}

void DeviceSettingsComponent::setMidiDevices (std::vector<MidiInputDeviceDraft> inputs, std::vector<MidiOutputDeviceDraft> outputs)
{
    midiPage->setDevices (std::move (inputs), std::move (outputs));
}

void DeviceSettingsComponent::refreshInterfaceTexts()
{
    applyInterfaceTexts();
    audioPage->refreshInterfaceTexts();
    midiPage->refreshInterfaceTexts();
}

// The pages write their own texts.
void DeviceSettingsComponent::applyInterfaceTexts()
{
    setName (tr ("Réglages des périphériques"));
    setTitle (tr ("Périphériques audio et MIDI"));
    setDescription (tr ("Choix locaux des périphériques audio et MIDI disponibles dans la session"));

    styleDeviceSettingsLabel (titleLabel, tr ("Périphériques audio et MIDI"), 20.0f, mainText, juce::Justification::centredLeft, true);
    titleLabel.setTitle (tr ("Périphériques audio et MIDI"));
    styleDeviceSettingsLabel (subtitleLabel, tr ("Réglages locaux à cet ordinateur : ils ne modifient pas le contenu portable du projet."),
                              12.5f, secondaryText, juce::Justification::centredLeft);
    subtitleLabel.setTitle (tr ("Portée locale des réglages matériels"));

    tabs.setTitle (tr ("Catégories de périphériques"));
    // Names are matched to tabs by position, so tabNames must keep the order of the addTab calls
    // in the constructor.
    const auto names = tabNames();
    for (int i = 0; i < names.size(); ++i)
        tabs.setTabName (i, names[i]);

    closeButton.setButtonText (tr ("Fermer"));
    closeButton.setTitle (tr ("Fermer les réglages de périphériques"));
    closeButton.setTooltip (tr ("Fermer cette fenêtre de réglages"));
}

void DeviceSettingsComponent::setDeviceControlsEnabled (bool enabled)
{
    // Disabling a page also disables the controls inside it. The tab bar and the close button are
    // left out, so the user can still look at both pages and leave.
    audioPage->setEnabled (enabled);
    midiPage->setEnabled (enabled);
}

bool DeviceSettingsComponent::areDeviceControlsEnabled() const
{
    // A component counts as enabled only if its parents are too, so this is also false while a
    // parent of this panel is disabled.
    return audioPage->isEnabled() && midiPage->isEnabled();
}

void DeviceSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (componentBackground);
    g.setColour (outlineColour);
    g.drawRect (getLocalBounds(), 1);
}

void DeviceSettingsComponent::resized()
{
    // The header and the footer are cut off first and the tabs get what is left, so extra height
    // goes to the pages. At 760 by 620 the inner area is 736 by 600; after 52 and 6 at the top and
    // 42 and 6 at the bottom, the tabs keep 494. The close button is 104 wide and 32 high.
    auto area = getLocalBounds().reduced (12, 10);
    auto header = area.removeFromTop (52);
    titleLabel.setBounds (header.removeFromTop (27));
    subtitleLabel.setBounds (header);
    area.removeFromTop (6);
    auto footer = area.removeFromBottom (42);
    area.removeFromBottom (6);
    tabs.setBounds (area);
    closeButton.setBounds (footer.removeFromRight (104).reduced (0, 5));
}
} // namespace zendrel
