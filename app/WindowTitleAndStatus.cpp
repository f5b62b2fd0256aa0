/*
 * Words the window title, the status line and the sample rate alert. Free functions build the
 * title and status texts from plain values, and the MainComponent methods fetch those values from
 * the project and the audio device and show the result. sampleRatesDiffer is the shared test, so
 * that the status text, its colours and hasSampleRateMismatch() agree on what a mismatch is.
 */
#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
namespace
{
    const juce::Colour normalText { 0xffe9edf2 };
    const juce::Colour warningText { 0xffffc857 };
} // namespace

bool sampleRatesDiffer (double projectSampleRate, double deviceSampleRate)
{
    // A rate of zero or less means no active device and is no mismatch. The margin of 1 Hz absorbs
    // small deviations: 44100 against 44100.5 passes, 44100 against 48000 does not.
    return deviceSampleRate > 0.0 && std::abs (deviceSampleRate - projectSampleRate) > 1.0;
}

juce::String makeWindowTitle (const juce::File& projectFile, bool modified)
{
    // An empty file stands for a project without a file yet. A modified "Song" gives "Zendrel —
    // Song *".
    const auto name = projectFile == juce::File() ? translateInterfaceText ("Sans titre") : projectFile.getFileNameWithoutExtension();
    return juce::String::fromUTF8 ("Zendrel — ") + name + (modified ? " *" : "");
}

juce::String makeStatusText (double projectSampleRate, int bitDepth, double deviceSampleRate)
{
    // Rates are shown in kHz with one decimal, so 44100 becomes 44.1 in the number format of the
    // language.
    auto text = translateInterfaceText ("Projet : ") + formatLocalisedNumber (projectSampleRate / 1000.0, 1)
                + translateInterfaceText (" kHz  |  Enregistrement : WAV ") + juce::String (bitDepth)
                + translateInterfaceText (" bits");
    // Matching rates add nothing. A missing device is not a mismatch, so it needs the branch of
    // its own below.
    if (sampleRatesDiffer (projectSampleRate, deviceSampleRate))
        text << translateInterfaceText ("  |  Interface : ") << formatLocalisedNumber (deviceSampleRate / 1000.0, 1)
             << translateInterfaceText (juce::String::fromUTF8 (" kHz ⚠"));
    else if (deviceSampleRate <= 0.0)
        text << translateInterfaceText ("  |  Aucune interface audio active");
    return text;
}

//==============================================================================
void MainComponent::updateWindowTitle()
{
    // Without a window around the component, as during its construction, nothing happens.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName (makeWindowTitle (projectFile, modified));
}

bool MainComponent::hasSampleRateMismatch()
{
    return sampleRatesDiffer (project.sampleRate, engine.getDeviceManager().getSampleRate());
}

void MainComponent::updateStatusLabel()
{
    // Read once, so that the text, the colours and the stored rate all describe the same moment.
    const auto deviceRate = engine.getDeviceManager().getSampleRate();
    lastDeviceSampleRate = deviceRate;
    const bool mismatch = sampleRatesDiffer (project.sampleRate, deviceRate);

    statusLabel.setText (makeStatusText (project.sampleRate, project.recordingBitDepth, deviceRate), juce::dontSendNotification);
    // Both states set each property, so a mismatch that ends leaves no colour, cursor or tooltip
    // behind.
    statusLabel.setColour (juce::Label::textColourId, mismatch ? warningText : normalText);
    // The warning colour again, with an alpha of 0x1f (31 of 255) for the fill and 0xaa (170) for
    // the outline.
    statusLabel.setColour (juce::Label::backgroundColourId, mismatch ? juce::Colour (0x1fffc857) : juce::Colours::transparentBlack);
    statusLabel.setColour (juce::Label::outlineColourId, mismatch ? juce::Colour (0xaaffc857) : juce::Colours::transparentBlack);
    statusLabel.setMouseCursor (mismatch ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    statusLabel.setTooltip (mismatch ? translateInterfaceText (juce::String::fromUTF8 ("Fréquences incompatibles — cliquez pour comprendre"))
                                     : translateInterfaceText (juce::String::fromUTF8 ("Fréquence d'échantillonnage et résolution des enregistrements")));
}

void MainComponent::explainSampleRateMismatch()
{
    const auto deviceRate = engine.getDeviceManager().getSampleRate();
    // The pieces are translated one by one because the numbers between them vary.
    const auto text = translateInterfaceText (juce::String::fromUTF8 ("Le projet est réglé sur ")) + formatLocalisedNumber (project.sampleRate / 1000.0, 1)
                      + translateInterfaceText (juce::String::fromUTF8 (" kHz, mais l’interface audio fonctionne à "))
                      + formatLocalisedNumber (deviceRate / 1000.0, 1)
                      + translateInterfaceText (juce::String::fromUTF8 (
                          " kHz. L’enregistrement est bloqué pour éviter un fichier dont la fréquence contredirait la session. "
                          "Réglez l’interface à la fréquence du projet ou créez une session correspondante."));
    showTranslatedAlert (juce::String::fromUTF8 ("Fréquences incompatibles"), text);
}
} // namespace zendrel
