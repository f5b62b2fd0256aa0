// The engine edit as a projection of the model: every discrete change throws the current edit
// away and builds a fresh one (buildEditFromProject); the main component puts back what lives
// outside the model: the playhead, the inputs armed and monitored through the devices, the
// views, the missing-media report and the modified state.

#include "app/MainComponent.h"

#include "commands/TrackCommandRules.h"
#include "language/InterfaceTranslation.h"
#include "model/SourceSampleRates.h"

namespace zendrel
{
namespace
{
    // Clip selection, junction and anchor point at engine clips of the old edit; the track
    // selection and the time range stay.
    void dropClipSelection (ArrangementView& view)
    {
        view.clearThumbnails();
        view.selectedClipId.clear();
        view.selectedClipIds.clear();
        view.clipAnchorId.clear();
        view.junctionLeftClipId.clear();
        view.junctionRightClipId.clear();
        view.updateSelectionDescription();
        view.repaint();
    }
} // namespace

void MainComponent::syncEngineFromProject (bool keepPosition)
{
    clearTakeState();
    pruneStandaloneGrooveboxTrackIds (standaloneGrooveboxTrackIds, project);

    double position = 0.0;
    if (edit != nullptr)
    {
        if (keepPosition)
            position = edit->getTransport().getPosition();
        edit->getTransport().stop (false, false);
    }

    // The meter clients and clip lookups point into the edit that is about to go.
    trackMeterClients.clear();
    inputMeterClients.clear();
    masterMeterClient.reset();
    masterMeterSource = nullptr;
    audioClipsById.clear();
    midiClipsById.clear();

    if (arrangementView != nullptr)
        dropClipSelection (*arrangementView);

    auto built = buildEditFromProject (engine, project, mediaFolderForProject (projectFile), standaloneGrooveboxTrackIds);
    mediaFolderWritable = built.mediaFolderWritable;
    edit = std::move (built.edit); // the previous edit is deleted here, after the new one exists
    audioClipsById = std::move (built.audioClipsById);
    midiClipsById = std::move (built.midiClipsById);

    if (arrangementView != nullptr)
        for (auto& [clipId, clip] : audioClipsById)
            arrangementView->addThumbnail (clipId, clip->getSourceFile());

    // Arming and monitoring come back only where the input can still be opened.
    for (auto& id : built.armedTrackIds)
        setTrackRecordArmed (id, true, false);
    for (auto& id : built.monitoredTrackIds)
        setTrackInputMonitoring (id, true, false);

    auto& transport = edit->getTransport();
    transport.setPosition (position > 0.0 ? position : 0.0);
    if (! standaloneGrooveboxTrackIds.isEmpty())
        transport.ensureContextAllocated();

    tempoLabel.setText (makeTempoLabelText (project.tempo, project.numerator, project.denominator), juce::dontSendNotification);

    updateStatusLabel();
    resized();
    if (arrangementView != nullptr)
        arrangementView->repaint();
    if (mixerView != nullptr)
        mixerView->repaint();
    updateTransportButtons();
    updateDirtyState();

    if (missingMediaReporter.isReportDue (built.missingMedia))
        showTranslatedAlert (juce::String::fromUTF8 ("Médias manquants"), makeMissingMediaReportText (built.missingMedia));
}

bool MainComponent::importAudioFileToTrack (const juce::File& file, double timeSeconds, bool pushUndo,
                                            const juce::String& targetTrackId)
{
    const auto info = engine.getAudioFileCache().readInfo (file);
    if (! isUsableImportMedia (info))
    {
        showTranslatedAlert ("Format non pris en charge", juce::String::fromUTF8 ("Utilisez un fichier WAV ou AIFF mono ou stéréo valide."));
        return false;
    }
    if (! pedagogical::convertibleSourceRates (project.sampleRate).contains (info.sampleRate))
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Fréquence non prise en charge"),
                             makeUnsupportedSampleRateMessage (file, info.sampleRate, project.sampleRate));
        return false;
    }

    const double start = juce::jmax (0.0, timeSeconds);
    const double duration = (double) info.lengthInSamples / info.sampleRate;
    const int channels = info.numChannels == 1 ? 1 : 2;

    juce::String notice;
    juce::String keptTarget;
    if (const auto* target = targetTrackId.isNotEmpty() ? project.findAudioTrack (targetTrackId) : nullptr)
    {
        const bool overlaps = std::any_of (target->clips.begin(), target->clips.end(), [&] (const pedagogical::AudioClip& clip) {
            return start < clip.startSeconds + clip.durationSeconds - 0.001 && start + duration > clip.startSeconds + 0.001;
        });

        if (target->channels != channels)
            notice = channels == 1 ? juce::String::fromUTF8 ("Le média est mono et la piste visée est stéréo. Une piste mono a été créée ; aucune conversion n’a été effectuée.")
                                   : juce::String::fromUTF8 ("Le média est stéréo et la piste visée est mono. Une piste stéréo a été créée ; aucune conversion n’a été effectuée.");
        else if (overlaps)
            notice = juce::String::fromUTF8 ("La piste visée est compatible mais déjà occupée à cet endroit. Une nouvelle piste du même format a été créée pour éviter tout chevauchement.");
        else
            keptTarget = targetTrackId;
    }

    if (pushUndo)
        pushCurrentModelToUndo();

    if (edit != nullptr)
        edit->getTransport().stop (false, false);

    auto* track = keptTarget.isNotEmpty() ? project.findAudioTrack (keptTarget) : nullptr;
    if (track == nullptr)
    {
        const auto name = file.getFileNameWithoutExtension();
        track = targetTrackId.isEmpty() ? &project.addAudioTrack (channels, name)
                                        : &project.insertAudioTrackAfter (targetTrackId, channels, name);
        assignDefaultAudioInput (*track);
    }

    auto& clip = project.appendAudioClip (*track, file, duration);
    clip.sourceSampleRate = info.sampleRate;
    clip.startSeconds = start;
    clip.startBeats = start * project.tempo / 60.0;

    syncEngineFromProject (true);

    if (notice.isNotEmpty())
        showTranslatedAlert (juce::String::fromUTF8 ("Piste appropriée créée"), notice);
    return true;
}
} // namespace zendrel
