/*
 * Lays out the main window and gives its toolbar its colours, icons and texts. layoutMainWindow
 * only computes rectangles; resized feeds it the inspector flag and the mixer's height, then hands
 * the results to the components. Since mixerMode and inspectorVisible shape the layout, code that
 * changes either has to call resized afterwards, as toggleInspector does. The texts are set apart
 * from the looks, so they can be set again by themselves when the language changes.
 */
#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "views/DrawingPrimitives.h"

namespace zendrel
{
namespace
{
    // Also used as the dark icon and text colour on the light accent background of a button that
    // is on.
    const juce::Colour windowBackground { 0xff171a1f };
    const juce::Colour mainText { 0xffe9edf2 };
    const juce::Colour buttonBackground { 0xff303841 };
    const juce::Colour accentBackground { 0xff63b3a4 };
    const juce::Colour recordBackground { 0xffb8414b };
    const juce::Colour countInBackground { 0xff7189c7 };
} // namespace

//==============================================================================
int mixerHeightFor (int mode, bool anyStripUnfolded)
{
    // Modes 0, 1 and 2 are the menu's "Masqué", "Compact" and "Développé". Unfolded strips count
    // in the last one alone: compact stays at 200 whatever is unfolded.
    if (mode == 0)
        return 0;
    if (mode == 1)
        return 200;
    return anyStripUnfolded ? 380 : 270;
}

// Each removeFrom call cuts a piece off what is left, so the order of the calls is the layout.
// With 1280 x 800, the inspector shown and a mixer of 270, the two bars leave 720 in height; the
// inspector takes 238 + 2 from the left, the mixer the bottom 270 of the remaining 1040, and the
// arrangement gets 1040 x 450.
MainWindowLayout layoutMainWindow (juce::Rectangle<int> bounds, bool inspectorVisible, int mixerHeight)
{
    MainWindowLayout layout;
    auto area = bounds;
    layout.menuBar = area.removeFromTop (28);

    auto row = area.removeFromTop (52).reduced (8, 7);
    // Takes a width from the left of the row, then drops the gap after it. JUCE limits a cut to
    // what is left, so in a narrow window the last items shrink to nothing instead of overlapping.
    auto take = [&row] (int width, int gap) {
        auto r = row.removeFromLeft (width);
        row.removeFromLeft (gap);
        return r;
    };
    layout.playButton = take (44, 4);
    layout.stopButton = take (44, 4);
    layout.recordButton = take (44, 4);
    layout.clickButton = take (44, 4);
    layout.gridButton = take (110, 4);
    layout.countInButton = take (94, 4);
    layout.inspectorButton = take (86, 12);
    layout.clockLabel = take (100, 0);
    layout.tempoLabel = take (160, 0);
    // The widths and gaps before it add up to 762, plus 16 of margins: a window 1280 wide leaves
    // 502 for the status, and one of 778 or less leaves none.
    layout.statusLabel = row;

    if (inspectorVisible)
    {
        // Cut before the mixer, so the inspector runs the full height beside it and the mixer
        // spans only the width to its right.
        layout.inspector = area.removeFromLeft (238).reduced (6);
        area.removeFromLeft (2);
    }

    if (mixerHeight > 0)
        layout.mixer = area.removeFromBottom (mixerHeight);

    layout.arrangement = area;
    return layout;
}

namespace
{
    // A strip's inserts-and-sends section can unfold for audio tracks, built-in instruments and groups.
    bool anyStripUnfolded (const pedagogical::ProjectModel& project, const juce::StringArray& unfoldedIds)
    {
        for (auto& track : project.tracks)
            if (unfoldedIds.contains (track.id))
                return true;
        // External instruments are skipped because they have no such section: their id in the list
        // must not make the mixer taller.
        for (auto& track : project.instrumentTracks)
            if (track.instrument != pedagogical::externalInstrumentType && unfoldedIds.contains (track.id))
                return true;
        for (auto& group : project.groupTracks)
            if (unfoldedIds.contains (group.id))
                return true;
        return false;
    }
} // namespace

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (windowBackground);
}

// Called on a change of size, but also directly when the mixer mode or the inspector changes.
// Without a mixer, or with it hidden, the height stays 0 and the arrangement takes the space.
void MainComponent::resized()
{
    int mixerHeight = 0;
    if (mixerView != nullptr)
    {
        mixerView->setVisible (mixerMode != 0);
        if (mixerMode != 0)
        {
            // Set before the calls below, so that they run with the new mode in place.
            mixerView->compact = mixerMode == 1;
            mixerView->layoutNavigationBar();
            mixerView->updateNavigation();
            mixerView->repaint();
            mixerHeight = mixerHeightFor (mixerMode, anyStripUnfolded (project, mixerView->expandedStripIds));
        }
    }

    const auto layout = layoutMainWindow (getLocalBounds(), inspectorVisible, mixerHeight);
    menuBar.setBounds (layout.menuBar);
    playButton.setBounds (layout.playButton);
    stopButton.setBounds (layout.stopButton);
    recordButton.setBounds (layout.recordButton);
    clickButton.setBounds (layout.clickButton);
    gridButton.setBounds (layout.gridButton);
    countInButton.setBounds (layout.countInButton);
    inspectorButton.setBounds (layout.inspectorButton);
    clockLabel.setBounds (layout.clockLabel);
    tempoLabel.setBounds (layout.tempoLabel);
    statusLabel.setBounds (layout.statusLabel);
    // A hidden inspector has an empty rectangle in the layout, so its old bounds are left alone;
    // the mixer is treated likewise.
    if (inspectorVisible)
        inspector.setBounds (layout.inspector);
    if (mixerView != nullptr && mixerMode != 0)
        mixerView->setBounds (layout.mixer);
    if (arrangementView != nullptr)
        arrangementView->setBounds (layout.arrangement);
}

//==============================================================================
void MainComponent::setUpToolbarLooks()
{
    // The framework paints an icon button's background from the text-button colours: both sets are
    // given, so that an icon for the on state never lands on the off background.
    const auto setBackgrounds = [] (juce::DrawableButton& button, juce::Colour on) {
        button.setEdgeIndent (9);
        button.setColour (juce::DrawableButton::backgroundColourId, buttonBackground);
        button.setColour (juce::DrawableButton::backgroundOnColourId, on);
        button.setColour (juce::TextButton::buttonColourId, buttonBackground);
        button.setColour (juce::TextButton::buttonOnColourId, on);
    };
    setBackgrounds (playButton, accentBackground);
    setBackgrounds (clickButton, accentBackground);
    setBackgrounds (stopButton, buttonBackground);
    setBackgrounds (recordButton, recordBackground);

    // Icon colours go with the backgrounds above: dark over the accent, white over the recording
    // red. Stop has the same background in both states, hence the same icon and colour twice.
    setToggleIcons (playButton, 0, mainText, 1, windowBackground);
    setToggleIcons (stopButton, 2, mainText, 2, mainText);
    setToggleIcons (recordButton, 3, juce::Colour (0xffe15b64), 3, juce::Colours::white);
    setToggleIcons (clickButton, 4, mainText, 4, windowBackground);

    // JUCE flips these buttons' state on the click itself, before their click handlers run. Stop
    // is a plain push button with no state to keep.
    playButton.setClickingTogglesState (true);
    recordButton.setClickingTogglesState (true);
    clickButton.setClickingTogglesState (true);
    stopButton.setClickingTogglesState (false);

    // The text buttons show their state as the icon buttons do: the snap, a count-in, the panel.
    for (auto* button : { &gridButton, &countInButton, &inspectorButton })
    {
        button->setColour (juce::TextButton::buttonColourId, buttonBackground);
        button->setColour (juce::TextButton::buttonOnColourId, accentBackground);
        button->setColour (juce::TextButton::textColourOffId, mainText);
        button->setColour (juce::TextButton::textColourOnId, windowBackground);
    }
    // Has to follow the loop, which gives this button the accent colour like the other two.
    countInButton.setColour (juce::TextButton::buttonOnColourId, countInBackground);
}

// Can be called again at any time, as it replaces every text it sets. The grid and count-in
// buttons get just a tooltip here, not their button text.
void MainComponent::refreshInterfaceTexts()
{
    playButton.setButtonText (translateInterfaceText (juce::String::fromUTF8 ("Lecture / Pause")));
    stopButton.setButtonText (translateInterfaceText (juce::String::fromUTF8 ("Arrêt")));
    recordButton.setButtonText (translateInterfaceText (juce::String::fromUTF8 ("Enregistrer")));
    clickButton.setButtonText (translateInterfaceText (juce::String::fromUTF8 ("Clic")));
    inspectorButton.setButtonText (translateInterfaceText (juce::String::fromUTF8 ("Inspecteur")));

    playButton.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Lecture / Pause — lance ou suspend le transport (Espace)")));
    stopButton.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Arrêt — stoppe le transport et replace la tête au début")));
    recordButton.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Enregistrement — capture les pistes audio et MIDI armées avec leur bouton R")));
    clickButton.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Clic — métronome global, accentué au premier temps du 4/4")));
    gridButton.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Grille et magnétisme — division musicale ou temporelle")));
    countInButton.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Décompte — 0, 1 ou 2 mesures avant le début effectif de la prise")));
    inspectorButton.setTooltip (translateInterfaceText (juce::String::fromUTF8 ("Inspecteur — explique la piste, le clip ou la plage sélectionnée (I)")));

    if (arrangementView != nullptr)
        arrangementView->updateAccessibilityTexts();
}

void MainComponent::toggleInspector()
{
    // Flipped first, because the calls below work from the new value: resized gives the inspector
    // its bounds or returns its 240 pixels to the arrangement, and menuItemsChanged refreshes the
    // tick of item 32.
    inspectorVisible = ! inspectorVisible;
    inspector.setVisible (inspectorVisible);
    // No notification, so that setting the state from here does not set off the button's own
    // handlers.
    inspectorButton.setToggleState (inspectorVisible, juce::dontSendNotification);
    updateInspectorText();
    resized();
    menuItemsChanged();
}

void MainComponent::mouseDown (const juce::MouseEvent& event)
{
    // The event's component is the one that was clicked, which may be a child this component
    // listens to; clicks elsewhere are ignored.
    if (event.eventComponent != &statusLabel)
        return;
    const auto deviceRate = engine.getDeviceManager().getSampleRate();
    // A rate of 0 means no running device, hence nothing to compare. Differences up to 1 Hz are
    // tolerated: a device at 48000 with a project at 44100 gets the explanation.
    if (deviceRate > 0.0 && std::abs (deviceRate - project.sampleRate) > 1.0)
        explainSampleRateMismatch();
}
} // namespace zendrel
