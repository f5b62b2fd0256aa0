// The session settings form's answer and the writing of the project's sample rate, tempo and
// recording bit depth. Applying is all or nothing: the tempo is tried first, because it moves
// every audio clip in seconds and can make two of them overlap.

#include "language/InterfaceTranslation.h"
#include "app/MainComponent.h"
#include "commands/SessionSettingsRules.h"

namespace zendrel
{
bool MainComponent::applySessionSettingsFromDialog (double sampleRate, double tempo, int bitDepth)
{
    if (refuseDuringTake ("modifier la session"))
        return false;

    if (sampleRatesMatch (sampleRate, project.sampleRate) && ! tempoMoves (project.tempo, tempo)
        && bitDepth == project.recordingBitDepth)
        return true;

    juce::String message;
    if (! tempoFitsProject (project, tempo, message))
    {
        showTranslatedAlert ("Tempo incompatible", message);
        return false;
    }

    requestProjectSampleRate (sampleRate, tempo, bitDepth);
    return true;
}

void MainComponent::applySessionSettings (double sampleRate, double tempo, int bitDepth)
{
    project.sampleRate = sampleRate;
    if (bitDepth == 16 || bitDepth == 24 || bitDepth == 32)
        project.recordingBitDepth = bitDepth;

    bool rebuilt = false;
    const auto oldTempo = project.tempo;
    // The project's own tempo is not set again: that would work every clip's seconds out anew
    // from its beats.
    if (tempo != oldTempo)
    {
        juce::String message;
        if (! project.setTempo (tempo, message))
        {
            if (message.isNotEmpty())
                showTranslatedAlert ("Tempo incompatible", message);
        }
        else if (edit != nullptr && tempoMoves (oldTempo, project.tempo))
        {
            syncEngineFromProject (true);
            rebuilt = true;
        }
    }

    tempoLabel.setText (makeTempoLabelText (project.tempo, project.numerator, project.denominator), juce::dontSendNotification);
    updateStatusLabel();
    if (arrangementView != nullptr)
        arrangementView->repaint();

    // The rebuild compares the project with its saved state; without one this does.
    if (! rebuilt)
        updateDirtyState();
}
} // namespace zendrel
