// Audio files dragged from the desktop onto the main window: a hint in the arrangement while
// they hover, an import on drop. The import itself is importAudioFileToTrack's; a drop of several
// files is one undo entry.

#include "app/FileDrop.h"
#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "views/DrawingPrimitives.h"

namespace zendrel
{
namespace
{
    // The French literals hold UTF-8 bytes beyond ASCII, which juce::String's plain const char*
    // constructor does not accept, so accented text goes through here.
    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    // The same 1 ms that importAudioFileToTrack takes off both ends of a clip. Change the two
    // together, or the hint will promise a place that the import refuses.
    constexpr double overlapToleranceSeconds = 0.001;
} // namespace

// The tests run in the import's order: no track, then channel count, then occupancy, so the hint
// names the reason the import would act on.
FileDropHint makeFileDropHint (const pedagogical::AudioTrack* track, int fileChannels, double fileSeconds, double dropSeconds)
{
    FileDropHint hint;
    hint.formatLabel = channelLayoutLabel (fileChannels);

    if (track == nullptr)
    {
        hint.message = utf8 ("Zone vide : une piste adaptée sera créée");
        hint.createsNewTrack = true;
        return hint;
    }

    // Set before the tests, so a refused drop still names the track under the cursor.
    hint.trackId = track->id;
    if (track->channels != fileChannels)
    {
        hint.accepted = false;
        hint.message = utf8 ("Format incompatible : une piste appropriée sera créée");
        hint.createsNewTrack = true;
        return hint;
    }

    // With a clip from 2.0 s to 5.0 s, a 3 s file dropped at 4.5 s overlaps (4.5 < 4.999 and 7.5 >
    // 2.001), while one dropped at 4.9995 s fails the first comparison and fits.
    const bool occupied = std::any_of (track->clips.begin(), track->clips.end(), [&] (const pedagogical::AudioClip& clip) {
        return dropSeconds < clip.startSeconds + clip.durationSeconds - overlapToleranceSeconds
               && dropSeconds + fileSeconds > clip.startSeconds + overlapToleranceSeconds;
    });

    hint.accepted = ! occupied;
    hint.createsNewTrack = occupied;
    hint.message = occupied ? utf8 ("Emplacement occupé : une nouvelle piste sera créée")
                            : utf8 ("Piste compatible : le clip sera placé ici");
    return hint;
}

juce::String makeIgnoredFilesText (int ignoredCount)
{
    // The number stays outside the translated text, so the translation meets just two fixed
    // sentences, both starting with a space.
    return juce::String (ignoredCount)
           + translateInterfaceText (utf8 (ignoredCount == 1 ? " fichier n’est pas un WAV, AIF ou AIFF reconnu."
                                                             : " fichiers ne sont pas des WAV, AIF ou AIFF reconnus."));
}

//==============================================================================
bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (isTakeBusy())
        return false;

    // One usable file is enough to accept the drag; filesDropped sorts out and counts the others.
    for (auto& path : files)
    {
        const juce::File file (path);
        if (file.existsAsFile() && isSupportedAudioFile (file))
            return true;
    }
    return false;
}

void MainComponent::fileDragEnter (const juce::StringArray& files, int, int)
{
    if (arrangementView == nullptr)
        return;

    arrangementView->fileDragActive = isInterestedInFileDrag (files);
    // Clears the hint left by an earlier drag; the view's current accepted flag is handed back in
    // unchanged.
    if (! arrangementView->fileDragActive)
        arrangementView->setFileDropHint ({}, arrangementView->fileDropAccepted, {}, false, {});
    arrangementView->repaint();
}

void MainComponent::fileDragMove (const juce::StringArray& files, int x, int y)
{
    if (arrangementView == nullptr || ! isInterestedInFileDrag (files))
        return;

    // The hint describes the first supported file, since a drop aims at the hovered track with one
    // file and gives the others tracks of their own.
    juce::File first;
    for (auto& path : files)
        if (isSupportedAudioFile (juce::File (path)))
        {
            first = juce::File (path);
            break;
        }
    if (first == juce::File())
        return;

    // Channel count and length come from the file's header through a reader. When it cannot be
    // opened, or is neither mono nor stereo, the previous hint stays on screen.
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (first));
    if (reader == nullptr || (reader->numChannels != 1 && reader->numChannels != 2))
        return;

    // The drag position is relative to the main component, so the view's own origin is subtracted
    // before asking it for a track or a time.
    const auto trackId = arrangementView->getAudioTrackIdAtY (y - arrangementView->getY());
    const pedagogical::AudioTrack* track = nullptr;
    double dropSeconds = 0.0;
    double fileSeconds = 0.0;
    if (trackId.isNotEmpty())
    {
        track = project.findAudioTrack (trackId);
        if (track == nullptr)
            return;
        dropSeconds = arrangementView->getSnappedTimeAtX (x - arrangementView->getX());
        // A zero sample rate gives a length of 0 instead of a division by zero.
        fileSeconds = reader->sampleRate > 0.0 ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
    }

    const auto hint = makeFileDropHint (track, (int) reader->numChannels, fileSeconds, dropSeconds);
    arrangementView->setFileDropHint (hint.trackId, hint.accepted, hint.message, hint.createsNewTrack, hint.formatLabel);
}

void MainComponent::fileDragExit (const juce::StringArray&)
{
    if (arrangementView == nullptr)
        return;

    arrangementView->fileDragActive = false;
    arrangementView->setFileDropHint ({}, arrangementView->fileDropAccepted, {}, false, {});
}

void MainComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (isTakeBusy())
    {
        // Takes the hover hint down before the alert appears.
        fileDragExit (files);
        showTranslatedAlert ("Import indisponible",
                             utf8 ("Arrêtez l’enregistrement et attendez l’apparition du clip avant de déposer des médias."));
        return;
    }

    juce::String trackId;
    double dropSeconds = 0.0;
    if (arrangementView != nullptr)
    {
        trackId = arrangementView->getAudioTrackIdAtY (y - arrangementView->getY());
        fileDragExit (files);
        dropSeconds = arrangementView->getSnappedTimeAtX (x - arrangementView->getX());
    }

    // Only the first imported file pushes an undo entry and aims at the track under the cursor.
    int imported = 0, ignored = 0;
    for (auto& path : files)
    {
        const juce::File file (path);
        // An import that returns false has not yet pushed undo or touched the model, so the next
        // file inherits both the undo entry and the target. With three files of which the first is
        // refused, the second goes to the hovered track, the third to a new track at the same
        // time, and ignored ends at 1.
        const bool placed = file.existsAsFile() && isSupportedAudioFile (file)
                            && importAudioFileToTrack (file, dropSeconds, imported == 0, imported == 0 ? trackId : juce::String());
        ++(placed ? imported : ignored);
    }

    // Files refused inside the import count as ignored too. When nothing was imported, this single
    // alert replaces the count.
    if (imported == 0)
        showTranslatedAlert ("Import impossible", utf8 ("Déposez un ou plusieurs fichiers WAV, AIF ou AIFF."));
    else if (ignored > 0)
        showTranslatedAlert (utf8 ("Fichiers ignorés"), makeIgnoredFilesText (ignored));
}
} // namespace zendrel
