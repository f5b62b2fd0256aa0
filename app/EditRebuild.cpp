/*
 * Builds a complete engine edit from the project model and reports what could not be played.
 * buildEditFromProject drives the work: it sets the tempo, takes the arming out of the model,
 * creates the engine tracks, fills them, and only then connects outputs, crossfades and the
 * master. The helpers share one EditRebuildResult, which gathers the edit, the clip handles by
 * identifier, the armed and monitored track identifiers and the lines about unusable media. The
 * model is not read-only here: arming flags, the availability of external MIDI outputs and the
 * master level are written back. The remaining functions prepare folders, labels and the
 * missing-media report.
 */
#include "app/EditRebuild.h"

#include "app/InstrumentSettings.h"
#include "language/InterfaceTranslation.h"

#include <engine/FourOscPlugin.h>
#include <plugins/GrooveboxPlugin.h>
#include <plugins/PedagogicalSamplerPlugin.h>

#include <cmath>


namespace zendrel
{
namespace
{
    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    // Empty lines and repeats are dropped, so two clips of one track with the same name and the
    // same missing file give a single line in the report.
    void addLine (juce::StringArray& lines, const juce::String& line)
    {
        if (line.isNotEmpty())
            lines.addIfNotAlreadyThere (line);
    }

    // Step one of every build: the arm and monitor flags leave the model while the tracks are
    // built, and come back through the devices afterwards.
    void takeArmingOutOfModel (pedagogical::ProjectModel& model, EditRebuildResult& result)
    {
        // A generic lambda, because audio and instrument tracks are separate types with the same
        // two flags. The identifiers go into the result before the flags are cleared; a caller
        // that ignores those lists loses the arming.
        auto take = [&result] (auto& track)
        {
            if (track.inputMonitoring)
                result.monitoredTrackIds.add (track.id);
            if (track.recordArmed)
                result.armedTrackIds.add (track.id);
            track.inputMonitoring = false;
            track.recordArmed = false;
        };

        for (auto& track : model.tracks)
            take (track);
        for (auto& track : model.instrumentTracks)
            take (track);
    }

    void addAudioClips (engine::Engine& engine, engine::AudioTrack& engineTrack, const pedagogical::AudioTrack& track,
                        EditRebuildResult& result)
    {
        // A clip that cannot be played is reported and skipped, but stays in the model. It then
        // has no entry in audioClipsById, so code that looks up engine clips has to cope with a
        // missing identifier.
        for (auto& clip : track.clips)
        {
            const auto info = engine.getAudioFileCache().readInfo (clip.source);
            auto problem = describeUnusableClipMedia (track.name, clip.name, clip.source, info, track.channels);
            if (problem.isNotEmpty())
            {
                addLine (result.missingMedia, problem);
                continue;
            }

            // The range is start, end and offset into the source: a clip at 4 s lasting 2.5 s with
            // an offset of 1 s gives 4, 6.5 and 1.
            auto* engineClip = engineTrack.insertWaveClip (clip.name, clip.source,
                                                           { clip.startSeconds, clip.startSeconds + clip.durationSeconds,
                                                             clip.sourceOffsetSeconds });
            if (engineClip == nullptr)
            {
                addLine (result.missingMedia, track.name + utf8 (" — ") + clip.name
                                                  + translateInterfaceText (utf8 (" — le moteur ne peut pas ouvrir le média")));
                continue;
            }

            engineClip->setFadeInType (engine::WaveAudioClip::linearFade);
            engineClip->setFadeOutType (engine::WaveAudioClip::linearFade);
            engineClip->setFadeIn (clip.fadeInSeconds);
            engineClip->setFadeOut (clip.fadeOutSeconds);
            engineClip->setGainDB ((float) clip.gainDb);
            engineClip->setMuted (! clip.enabled);
            // These handles point to clips owned by the edit, so they are valid no longer than the
            // edit in the same result. The crossfade step looks clips up here.
            result.audioClipsById.emplace_back (clip.id, engineClip);
        }
    }

    void buildAudioTrack (engine::Engine& engine, engine::AudioTrack& engineTrack, const pedagogical::AudioTrack& track,
                          EditRebuildResult& result)
    {
        engineTrack.setName (track.name);
        // The inserts are put in place first, because the next two calls work on the plugins found
        // in the track's list.
        ensureStandardInsertPlugins (engineTrack, track.compressorBeforeEq);
        applyInsertParameters (engineTrack.getPluginList(), track.inserts);
        setStandardInsertsEnabled (engineTrack.getPluginList(), track.eqEnabled, track.compressorEnabled);
        applyTrackMix (engineTrack, track.volumeDb, track.pan, track.muted, track.solo);
        addAudioClips (engine, engineTrack, track, result);
    }

    // The first output that the engine can reach by name and that the track names, by
    // identifier first, else by name.
    void routeToExternalOutput (engine::Engine& engine, engine::AudioTrack& engineTrack, pedagogical::InstrumentTrack& track)
    {
        auto& devices = engine.getDeviceManager();

        for (int i = 0; i < devices.getNumMidiOutDevices(); ++i)
        {
            auto* device = devices.getMidiOutDevice (i);
            if (device == nullptr || ! isMidiOutputReachableByName (devices, *device))
                continue;

            // The name counts only when the track has no identifier; an identifier that matches no
            // reachable device is not retried by name. With neither set, the first reachable
            // output is taken.
            const bool named = track.midiOutputId.isNotEmpty() ? device->getDeviceID() == track.midiOutputId
                             : track.midiOutputName.isEmpty() || device->getName() == track.midiOutputName;
            if (named)
            {
                // The engine is given the name even after a match by identifier, which is why
                // devices not reachable by name were skipped above.
                engineTrack.setOutputToMidiDevice (device->getName());
                track.midiOutputAvailable = true;
                return;
            }
        }

        // No match clears the MIDI output and marks the track in the model; its remembered
        // identifier and name are left alone for a later rebuild.
        engineTrack.setOutputToMidiDevice ({});
        track.midiOutputAvailable = false;
    }

    // Any type other than sampler and groovebox gets the four-oscillator synth; external
    // instruments do not come here. If the plugin cannot be created, the casts give null, the
    // setup is skipped and a null pointer is returned, which buildInstrumentTrack allows for when
    // it places the inserts.
    engine::Plugin::Ptr createInstrument (engine::Edit& edit, const pedagogical::InstrumentTrack& track,
                                          const juce::StringArray& standaloneIds, EditRebuildResult& result)
    {
        if (track.instrument == pedagogical::samplerInstrumentType)
        {
            auto plugin = edit.getPluginCache().createNewPlugin (pedagogical::identities::pedagogicalSampler.typeId);
            if (auto* sampler = dynamic_cast<pedagogical::PedagogicalSamplerPlugin*> (plugin.get()))
            {
                // Loaded before the plugin joins a track: a sample is never swapped under the audio thread.
                if (track.samplerSource.existsAsFile())
                {
                    juce::String error;
                    if (! sampler->loadSample (track.samplerSource, error))
                        addLine (result.missingMedia, track.name + translateInterfaceText (utf8 (" — sampler : "))
                                                          + translateInterfaceText (error));
                }
                else
                {
                    addLine (result.missingMedia, track.name + translateInterfaceText (utf8 (" — échantillon introuvable : "))
                                                      + track.samplerSource.getFullPathName());
                }
                // Applied even when the sample is missing or fails to load, so the sampler still
                // carries the track's settings.
                sampler->setParameters (makeSamplerPluginParameters (track));
            }
            return plugin;
        }

        if (track.instrument == pedagogical::grooveboxInstrumentType)
        {
            auto plugin = edit.getPluginCache().createNewPlugin (pedagogical::identities::groovebox.typeId);
            if (auto* groovebox = dynamic_cast<pedagogical::GrooveboxPlugin*> (plugin.get()))
            {
                groovebox->setParameters (makeGrooveboxPluginParameters (track.groovebox, standaloneIds.contains (track.id)));
                // The tempo is read from the edit, not the model, so the edit's tempo must have
                // been set before the instruments are built.
                groovebox->setProjectTempo (edit.getTempoSequence().getBpm());
                groovebox->setProjectPlaying (false);
            }
            return plugin;
        }

        auto plugin = edit.getPluginCache().createNewPlugin (engine::FourOscPlugin::xmlTypeName);
        if (auto* synth = dynamic_cast<engine::FourOscPlugin*> (plugin.get()))
            applySynthSettingsToFourOsc (*synth, track.synth);
        return plugin;
    }

    void addMidiClips (engine::Edit& edit, engine::AudioTrack& engineTrack, const pedagogical::InstrumentTrack& track,
                       EditRebuildResult& result)
    {
        const auto& tempo = edit.getTempoSequence();

        for (auto& clip : track.clips)
        {
            // The model stores beats and the engine wants seconds. At 120 BPM a clip at beat 4
            // with a length of 8 runs from 2 s to 6 s. The smaller value is passed as the start,
            // so a negative length still gives an ordered range.
            const double a = tempo.toSeconds (clip.startBeats);
            const double b = tempo.toSeconds (clip.startBeats + clip.lengthBeats);
            auto* engineClip = engineTrack.insertMIDIClip (clip.name, { std::min (a, b), std::max (a, b) });
            if (engineClip == nullptr)
                continue;

            engineClip->setMidiChannel (track.midiChannel);
            engineClip->setMuted (! clip.enabled);

            fillMidiClipNotes (*engineClip, clip);

            // Reached only for clips the engine accepted; unlike audio clips, a refused MIDI clip
            // adds no line to the report.
            result.midiClipsById.emplace_back (clip.id, engineClip);
        }
    }

    void buildInstrumentTrack (engine::Engine& engine, engine::Edit& edit, engine::AudioTrack& engineTrack,
                               pedagogical::InstrumentTrack& track, const juce::StringArray& standaloneIds,
                               EditRebuildResult& result)
    {
        engineTrack.setName (track.name);

        // An external instrument plays on a MIDI device, so its track gets neither an instrument
        // plugin nor the compressor and equaliser.
        if (track.instrument == pedagogical::externalInstrumentType)
        {
            routeToExternalOutput (engine, engineTrack, track);
        }
        else
        {
            auto& list = engineTrack.getPluginList();
            auto instrument = createInstrument (edit, track, standaloneIds, result);
            list.insertPlugin (instrument, 0);

            auto compressor = edit.getPluginCache().createNewPlugin (pedagogical::identities::standardCompressor.typeId);
            auto equaliser = edit.getPluginCache().createNewPlugin (pedagogical::identities::standardEqualiser.typeId);
            if (compressor != nullptr)
                compressor->setEnabled (track.compressorEnabled);
            if (equaliser != nullptr)
                equaliser->setEnabled (track.eqEnabled);

            // Right after the instrument; at the top when the instrument could not be made, so
            // that the inserts never land behind the fader.
            const int first = list.indexOf (instrument.get()) + 1;
            // With the instrument at index 0, first is 1 and the two inserts take 1 and 2. If it
            // is not in the list, indexOf gives -1 and they take 0 and 1. The track's flag decides
            // which of the two comes first.
            list.insertPlugin (track.compressorBeforeEq ? compressor : equaliser, first);
            list.insertPlugin (track.compressorBeforeEq ? equaliser : compressor, first + 1);
            applyInsertParameters (list, track.inserts);
        }

        applyTrackMix (engineTrack, track.volumeDb, track.pan, track.muted, track.solo);
        addMidiClips (edit, engineTrack, track, result);
    }

    // Groups use a fixed insert order, hence the false, and have a level and a mute but no pan or
    // solo to apply.
    void buildGroup (engine::AudioTrack& engineTrack, const pedagogical::GroupTrack& group)
    {
        engineTrack.setName (group.name);
        ensureStandardInsertPlugins (engineTrack, false);
        applyInsertParameters (engineTrack.getPluginList(), group.inserts);
        setStandardInsertsEnabled (engineTrack.getPluginList(), group.eqEnabled, group.compressorEnabled);
        applyBusLevel (engineTrack, group.volumeDb, group.muted);
    }

    void routeToOutput (engine::Edit& edit, engine::AudioTrack& engineTrack, const juce::String& output,
                        const pedagogical::ProjectModel& model, const EngineTrackLayout& layout)
    {
        // The default output is set first and replaced only when a group has the wanted
        // identifier, so an empty or outdated output falls back to the default.
        engineTrack.setOutputToDefault();
        for (size_t g = 0; g < model.groupTracks.size(); ++g)
            if (model.groupTracks[g].id == output)
                if (auto* group = edit.getAudioTrack (layout.group ((int) g)))
                    engineTrack.setOutputToTrack (*group);
    }

    // A failure here does not stop the build; it only ends up in mediaFolderWritable. Write access
    // is checked for an existing folder as well as for one just created.
    bool prepareMediaFolder (const juce::File& folder)
    {
        if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
            return false;
        return folder.isDirectory() && folder.hasWriteAccess();
    }
}

// A project that has never been saved has an empty file and uses the shared folder for untitled
// recordings. A saved one uses the Media folder beside its file: Songs/Demo/demo.x gives
// Songs/Demo/Media.
juce::File mediaFolderForProject (const juce::File& projectFile)
{
    return projectFile == juce::File() ? untitledRecordingsFolder()
                                       : projectFile.getParentDirectory().getChildFile ("Media");
}

int countInModeForBars (int countInBars) noexcept
{
    // One and two bars pass through unchanged; any other count, such as 3 or -1, switches the
    // count-in off.
    return (countInBars == 1 || countInBars == 2) ? countInBars : 0;
}

juce::String makeTempoLabelText (double tempo, int numerator, int denominator)
{
    // Two decimals at most, as the MIDI import reports a file's tempo.
    return formatLocalisedShortNumber (tempo, 2) + utf8 (" BPM  ·  ") + juce::String (numerator) + "/" + juce::String (denominator);
}

void pruneStandaloneGrooveboxTrackIds (juce::StringArray& ids, const pedagogical::ProjectModel& model)
{
    // Runs backwards so that a removal moves only entries already visited: removing index 1 of
    // three shifts the last one down, and the loop goes on with index 0.
    for (int i = ids.size(); --i >= 0;)
    {
        const auto* track = model.findInstrumentTrack (ids[i]);
        // An identifier stays only while its track exists, is still a groovebox and does not
        // follow the project's tempo mode.
        const bool keep = track != nullptr && track->instrument == pedagogical::grooveboxInstrumentType
                       && track->groovebox.syncMode != pedagogical::toInt (pedagogical::GrooveboxSyncMode::project);
        if (! keep)
            ids.remove (i);
    }
}

EditRebuildResult buildEditFromProject (engine::Engine& engine, pedagogical::ProjectModel& model, const juce::File& mediaFolder,
                                        const juce::StringArray& standaloneGrooveboxTrackIds)
{
    // Lives until the function returns, so it spans the header reads made for the clips further
    // down.
    engine::AudioFileCache::ScopedVersionSnapshot fileVersions (engine.getAudioFileCache());
    EditRebuildResult result;
    result.mediaFolderWritable = prepareMediaFolder (mediaFolder);
    result.edit = engine::createEmptyEdit (engine, mediaFolder.getChildFile (sessionEditFileName));
    auto& edit = *result.edit;

    // The tempo comes before any track is built, because MIDI clip positions and the groovebox
    // tempo are derived from it.
    edit.getTempoSequence().setBpm (model.tempo);
    edit.clickTrackEnabled = model.metronomeEnabled;
    edit.clickTrackEmphasiseBars = true;
    edit.clickTrackRecordingOnly = false;
    edit.setCountInMode (countInModeForBars (model.countInBars));

    takeArmingOutOfModel (model, result);

    const auto layout = makeEngineTrackLayout (model);
    // The layout gives each model track, instrument track and group its engine index. The engine
    // tracks must exist before the loops below, which dereference getAudioTrack without a check.
    edit.ensureNumberOfAudioTracks (layout.total());

    for (size_t i = 0; i < model.tracks.size(); ++i)
        buildAudioTrack (engine, *edit.getAudioTrack (layout.audioTrack ((int) i)), model.tracks[i], result);

    for (size_t i = 0; i < model.instrumentTracks.size(); ++i)
        buildInstrumentTrack (engine, edit, *edit.getAudioTrack (layout.instrumentTrack ((int) i)), model.instrumentTracks[i],
                              standaloneGrooveboxTrackIds, result);

    for (size_t g = 0; g < model.groupTracks.size(); ++g)
        buildGroup (*edit.getAudioTrack (layout.group ((int) g)), model.groupTracks[g]);

    // Outputs are connected in a second pass, once the tracks and groups have been built.
    for (size_t i = 0; i < model.tracks.size(); ++i)
        routeToOutput (edit, *edit.getAudioTrack (layout.audioTrack ((int) i)), model.tracks[i].output, model, layout);
    for (size_t i = 0; i < model.instrumentTracks.size(); ++i)
        if (model.instrumentTracks[i].instrument != pedagogical::externalInstrumentType)
            routeToOutput (edit, *edit.getAudioTrack (layout.instrumentTrack ((int) i)), model.instrumentTracks[i].output,
                           model, layout);

    syncBusRoutingToEngine (edit, model);

    // Both clips of a junction have to be in audioClipsById, so this waits until the audio tracks
    // have been filled.
    for (auto& track : model.tracks)
        for (auto& crossfade : track.crossfades)
            syncJunctionToEngine (model, result.audioClipsById, crossfade.leftClipId, crossfade.rightClipId);

    applyMasterInserts (edit, model);
    // The engine receives the level returned by the model, not the one passed in, so both work
    // with the same value.
    const auto masterLevel = model.setMasterLevel (model.masterVolumeDb, model.masterMuted);
    applyMasterLevel (edit, masterLevel, model.masterMuted);

    return result;
}

// Media -------------------------------------------------------------------------------------------

bool isUsableImportMedia (const engine::AudioFileInfo& info) noexcept
{
    // Accepts mono or stereo with at least one sample and a finite, positive rate; a NaN or
    // infinite rate is refused.
    return (info.numChannels == 1 || info.numChannels == 2) && info.lengthInSamples >= 1 && std::isfinite (info.sampleRate)
        && info.sampleRate > 0.0;
}

// An empty string means the clip can be used. Otherwise the text is a finished report line that
// starts with the track and clip names.
juce::String describeUnusableClipMedia (const juce::String& trackName, const juce::String& clipName, const juce::File& source,
                                        const engine::AudioFileInfo& info, int trackChannels)
{
    const auto prefix = trackName + utf8 (" — ") + clipName;
    const auto path = source.getFullPathName();

    // The file system is asked only when the header could not be read: a rebuild runs at every
    // step of a drag, with one check per clip.
    if (info.numChannels <= 0 || info.lengthInSamples < 1 || ! (info.sampleRate > 0.0))
    {
        if (! source.existsAsFile())
            return prefix + translateInterfaceText (utf8 (" — introuvable : ")) + path;
        return prefix + translateInterfaceText (utf8 (" — média illisible, vide ou sans fréquence valide : ")) + path;
    }

    // Any channel count other than 2 is treated as mono. A six-channel file on a stereo track is
    // refused as well, and the line then names 6 channels.
    const int wanted = trackChannels == 2 ? 2 : 1;
    if (info.numChannels != wanted)
    {
        const auto media = info.numChannels == 1 ? translateInterfaceText ("mono")
                                                 : juce::String (info.numChannels) + translateInterfaceText (utf8 (" canaux"));
        const auto track = wanted == 1 ? translateInterfaceText (utf8 (", piste mono ; aucune conversion automatique"))
                                       : translateInterfaceText (utf8 (", piste stéréo ; aucune conversion automatique"));
        return prefix + translateInterfaceText (utf8 (" — format incompatible : média ")) + media + track;
    }

    return {};
}

juce::String makeMissingMediaReportText (const juce::StringArray& lines)
{
    // The first bullet is written separately and the others come from the separator, so lines A
    // and B become two bulleted rows with none left over at the end.
    return translateInterfaceText (utf8 ("Ces éléments restent dans le projet mais ne peuvent pas être lus :"))
         + "\n\n" + utf8 ("• ") + lines.joinIntoString (utf8 ("\n• ")) + "\n\n"
         + translateInterfaceText (utf8 ("Replacez les fichiers dans le dossier Media du projet puis rouvrez la session."));
}

bool MissingMediaReporter::isReportDue (const juce::StringArray& lines)
{
    bool due = false;
    // Due when at least one line was not in the previous list. After A and B, a list with only A
    // is not due; if B then returns it is due again, because the memory holds just the latest
    // list. An empty list is never due and clears that memory.
    for (auto& line : lines)
        due = due || ! lastLines.contains (line);

    lastLines = lines;
    return due;
}

} // namespace zendrel
