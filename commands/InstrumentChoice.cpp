// The instrument of an instrument track: the menu that chooses it, the change of instrument with
// one undo entry and a rebuild, and the sampler's sample chosen from a file.
//
// The menu and the chooser answer later: their results apply the take guard again and look the
// track up again. An external track has no built-in instrument and is left alone throughout.

#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"

#include <limits>

namespace zendrel
{
namespace
{
    // Built at the first call and shared afterwards. The menu, its answer and the change itself
    // all give the take guard this same wording.
    const juce::String& changeInstrumentAction()
    {
        static const auto text = juce::String::fromUTF8 ("changer l’instrument de la piste");
        return text;
    }

    const juce::String& changeSampleAction()
    {
        static const auto text = juce::String::fromUTF8 ("changer l’échantillon du sampler");
        return text;
    }

    // Accepts null, so the result of a track lookup can be passed straight in. A true result
    // therefore also means the pointer can be used.
    bool hasBuiltInInstrument (const pedagogical::InstrumentTrack* track)
    {
        return track != nullptr && track->instrument != pedagogical::externalInstrumentType;
    }

    // Tells "no file given" from a real path. It says nothing about whether the file exists.
    bool hasPath (const juce::File& file)
    {
        return file.getFullPathName().isNotEmpty();
    }
} // namespace

//==============================================================================
void MainComponent::chooseInstrumentType (const juce::String& trackId)
{
    if (refuseDuringTake (changeInstrumentAction()))
        return;

    const auto* track = project.findInstrumentTrack (trackId);
    if (! hasBuiltInInstrument (track))
        return;

    // A reference into the project, good only while the menu is being built. The callback receives
    // the track id and not this track.
    const auto& type = track->instrument;
    juce::PopupMenu menu;
    menu.addSectionHeader (translateInterfaceText ("Instrument interne"));
    // The item ids are the cases of handleInstrumentTypeMenuResult and do not follow the display
    // order: a sampler track shows 1, 2, 4, 6, 3. A new item needs an unused id other than 0,
    // which means the menu was dismissed.
    menu.addItem (1, translateInterfaceText (juce::String::fromUTF8 ("Synthétiseur (Zevi/Dud)")), true,
                  type == pedagogical::synthInstrumentType);
    menu.addItem (2, "Sampler", true, type == pedagogical::samplerInstrumentType);
    menu.addItem (4, "Groovebox", true, type == pedagogical::grooveboxInstrumentType);
    menu.addSeparator();
    menu.addItem (6, translateInterfaceText (juce::String::fromUTF8 ("Ouvrir l’instrument…")));
    if (type == pedagogical::samplerInstrumentType)
        menu.addItem (3, translateInterfaceText (juce::String::fromUTF8 ("Changer l’échantillon…")));
    if (type == pedagogical::grooveboxInstrumentType)
        menu.addItem (5, translateInterfaceText (juce::String::fromUTF8 ("Ouvrir la groovebox…")));

    // The menu may outlive this component, hence the weak pointer and the copied id.
    interfaceDialogs().showMenu (menu, juce::PopupMenu::Options().withMousePosition(),
                                 [safe = juce::Component::SafePointer<MainComponent> (this), trackId] (int itemId) {
                                     if (safe != nullptr)
                                         safe->handleInstrumentTypeMenuResult (trackId, itemId);
                                 });
}

void MainComponent::handleInstrumentTypeMenuResult (const juce::String& trackId, int itemId)
{
    if (itemId == 0 || refuseDuringTake (changeInstrumentAction()))
        return;

    const auto* track = project.findInstrumentTrack (trackId);
    if (! hasBuiltInInstrument (track))
        return;

    const auto type = track->instrument;
    switch (itemId)
    {
        case 1:
            // Choosing the instrument already in place does nothing, so it costs neither a rebuild
            // nor an undo entry.
            if (type != pedagogical::synthInstrumentType)
                changeTrackInstrument (trackId, pedagogical::synthInstrumentType, {});
            break;
        case 2:
            // Without a sample it can play, the sampler starts from the chooser.
            if (type == pedagogical::samplerInstrumentType)
                break;
            // The empty file makes changeTrackInstrument fall back on the track's own sample, the
            // one just tested here.
            if (isUsableSamplerSample (track->samplerSource))
                changeTrackInstrument (trackId, pedagogical::samplerInstrumentType, {});
            else
                chooseSamplerSource (trackId);
            break;
        case 3:
            // Tested again because the track may have changed instrument while the menu was open.
            // The groovebox item below does the same.
            if (type == pedagogical::samplerInstrumentType)
                chooseSamplerSource (trackId);
            break;
        case 4:
            if (type != pedagogical::grooveboxInstrumentType)
                changeTrackInstrument (trackId, pedagogical::grooveboxInstrumentType, {});
            break;
        case 5:
            if (type == pedagogical::grooveboxInstrumentType)
                showGrooveboxEditor (trackId);
            break;
        case 6:
            // Also serves a groovebox track, since showInstrumentEditor passes it on to the
            // groovebox editor.
            showInstrumentEditor (trackId);
            break;
        default:
            break;
    }
}

//==============================================================================
void MainComponent::changeTrackInstrument (const juce::String& trackId, const juce::String& type, const juce::File& samplerSource)
{
    // Reached from both the menu and the file chooser, so the guard and the track checks are made
    // here whatever the caller has already done.
    if (refuseDuringTake (changeInstrumentAction()))
        return;

    const auto* track = project.findInstrumentTrack (trackId);
    if (! hasBuiltInInstrument (track))
        return;

    const bool toSampler = type == pedagogical::samplerInstrumentType;
    // A sampler change without a file keeps the track's sample, and one with a file takes that
    // file. For the other instruments the source plays no part and the model receives an empty
    // file.
    const auto source = toSampler && ! hasPath (samplerSource) ? track->samplerSource : samplerSource;
    // Checked before the edit, so a refused file leaves the project, the open windows and the
    // playback as they were.
    if (toSampler && ! isUsableSamplerSample (source))
    {
        showTranslatedAlert (juce::String::fromUTF8 ("Échantillon incompatible"),
                             juce::String::fromUTF8 ("Choisissez un fichier WAV, AIF ou AIFF mono ou stéréo, non vide et doté d’une fréquence valide."));
        return;
    }

    // A copy, because it is still needed after the edit below, when the track pointer may no
    // longer be valid.
    const auto oldType = track->instrument;
    // A sampler given the sample it already has stops here; a sampler given another file goes on,
    // although its type stays the same.
    if (type == oldType && (! toSampler || source == track->samplerSource))
        return;

    // Read before the edit, because the rebuild can stop or replace the transport and the answer
    // would be lost.
    const bool wasPlaying = edit != nullptr && edit->getTransport().isPlaying();
    // The model's own result decides. When the edit fails, no window is closed and playback is not
    // restarted.
    if (! applyProjectEdit ({}, {}, [&] (pedagogical::ProjectModel& model, juce::String&) {
            return model.setInstrumentType (trackId, type, toSampler ? source : juce::File());
        }))
        return;

    // An editor of the old instrument edits what the track no longer plays. A new sample keeps
    // the sampler's editor open: it shows the new sample at its next poll.
    if (type != oldType)
    {
        // Must be the same id that showInstrumentEditor gives its window, or the old editor would
        // stay open.
        closeModelessEditorWindowWithId ("instrument:" + trackId);
        closeGrooveboxWindowForTrack (trackId);
    }
    // Done only once the edit has succeeded and the track has really left the groovebox; a refused
    // change keeps the track in the list.
    if (oldType == pedagogical::grooveboxInstrumentType && type != oldType)
        standaloneGrooveboxTrackIds.removeString (trackId);

    // The edit is tested again because the rebuild may have replaced it since wasPlaying was read.
    if (wasPlaying && edit != nullptr)
    {
        edit->getTransport().play();
        updateTransportButtons();
    }
}

// What the sampler itself loads: a WAV or AIFF file of one or two channels, a valid rate, and a
// length it can hold in memory.
bool MainComponent::isUsableSamplerSample (const juce::File& file)
{
    // The cheap tests come first, so that no reader is opened for an empty path, a missing file or
    // another extension.
    if (! hasPath (file) || ! file.existsAsFile() || ! file.hasFileExtension ("wav;aif;aiff"))
        return false;

    // The format manager hands over ownership of the reader, and gives null when no registered
    // format can read the content, whatever the extension says.
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    // An infinite rate would pass the test against zero, hence isfinite. The length limit is
    // 2147483647 samples per channel, about 12.4 hours at 48000 Hz.
    return reader != nullptr && (reader->numChannels == 1 || reader->numChannels == 2) && std::isfinite (reader->sampleRate)
           && reader->sampleRate > 0.0 && reader->lengthInSamples > 0
           && reader->lengthInSamples <= (juce::int64) std::numeric_limits<int>::max();
}

//==============================================================================
void MainComponent::chooseSamplerSource (const juce::String& trackId)
{
    if (refuseDuringTake (changeSampleAction()))
        return;

    const auto* track = project.findInstrumentTrack (trackId);
    if (! hasBuiltInInstrument (track))
        return;

    // Opens beside the current sample when its folder still exists, even if the file itself is
    // gone, and otherwise in the user's music folder.
    const auto folder = hasPath (track->samplerSource) && track->samplerSource.getParentDirectory().isDirectory()
                            ? track->samplerSource.getParentDirectory()
                            : juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::openFile;
    request.title = translateInterfaceText (juce::String::fromUTF8 ("Choisir l’échantillon du sampler"));
    request.initialFileOrFolder = folder;
    // The same three extensions as in isUsableSamplerSample; keep them in step. This filter only
    // guides the dialog, and the chosen file is still checked before the change.
    request.patterns = "*.wav;*.aif;*.aiff";

    interfaceDialogs().chooseFile (fileChooser, request,
                                   [safe = juce::Component::SafePointer<MainComponent> (this), trackId] (const juce::File& chosen) {
                                       if (safe != nullptr)
                                           safe->setSamplerSourceFromChooser (trackId, chosen);
                                   });
}

// On a synthesiser or groovebox track this also turns the track into a sampler, which is how the
// menu's Sampler item ends when the track has no usable sample.
void MainComponent::setSamplerSourceFromChooser (const juce::String& trackId, const juce::File& chosen)
{
    // An empty path means that no file was chosen, and it must stop here: changeTrackInstrument
    // would read it as a request to use the track's present sample.
    if (! hasPath (chosen) || refuseDuringTake (changeSampleAction()))
        return;

    // An unusable file is refused there with its box.
    changeTrackInstrument (trackId, pedagogical::samplerInstrumentType, chosen);
}
} // namespace zendrel
