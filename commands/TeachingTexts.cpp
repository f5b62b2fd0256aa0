/*
 * Builds the translated texts of the inspector and of the signal path, selection and glossary
 * boxes. readTeachingSelection gathers what the two views have selected; the make functions then
 * look those ids up in the model, so an id that is no longer there falls through to the next kind
 * of selection and finally to a message for no selection. The local helpers find groups and clips,
 * format single values and compose the routes. The model is taken by const reference and nothing
 * is kept between calls, so each text describes the model as it is passed in.
 */
#include "commands/TeachingTexts.h"

#include "language/InterfaceTranslation.h"
#include "views/ArrangementView.h"
#include "views/MixerView.h"
#include "views/TrackRouting.h"

#include <cmath>

namespace zendrel
{
namespace
{
    using pedagogical::AudioClip;
    using pedagogical::AudioTrack;
    using pedagogical::InstrumentTrack;
    using pedagogical::MidiClip;
    using pedagogical::ProjectModel;

    // Only two send slots exist, whatever the auxiliary list holds.
    constexpr int sendSlots = 2;

    juce::String seconds (double value)
    {
        return formatLocalisedNumber (value, 3) + " s";
    }

    juce::String decibels (double value)
    {
        return formatLocalisedNumber (value, 1) + " dB";
    }

    juce::String beats (double value)
    {
        return formatLocalisedNumber (value, 3) + translateInterfaceText (juce::String::fromUTF8 (" temps"));
    }

    juce::String activeOrInactive (bool active)
    {
        return active ? translateInterfaceText (juce::String::fromUTF8 ("ACTIF")) : translateInterfaceText (juce::String::fromUTF8 ("INACTIF"));
    }

    // Used for inserts: one that is switched off is shown as bypassed, since the signal still
    // passes through its place in the chain. Tracks and clips use activeOrInactive instead.
    juce::String activeOrBypass (bool active)
    {
        return active ? translateInterfaceText (juce::String::fromUTF8 ("ACTIF")) : translateInterfaceText (juce::String::fromUTF8 ("BYPASS"));
    }

    juce::String faderPosition (bool preFader)
    {
        return preFader ? translateInterfaceText (juce::String::fromUTF8 ("PRÉ-FADER")) : translateInterfaceText (juce::String::fromUTF8 ("POST-FADER"));
    }

    // The result points into the model's own list, so it is valid only while that list is
    // unchanged. A null result is an ordinary answer here: callers read it as an output that goes
    // straight to the master.
    const pedagogical::GroupTrack* findGroup (const ProjectModel& model, const juce::String& id)
    {
        for (auto& group : model.groupTracks)
            if (group.id == id)
                return &group;
        return nullptr;
    }

    // A clip together with the track that holds it. findAudioClip sets both pointers or neither,
    // so testing one of them is enough before using the other. They point into the model and must
    // not outlive it.
    struct AudioClipPlace
    {
        const AudioTrack* track = nullptr;
        const AudioClip* clip = nullptr;
    };

    AudioClipPlace findAudioClip (const ProjectModel& model, const juce::String& clipId)
    {
        // An empty id means that nothing is selected, so the search is skipped. Without this test,
        // a clip whose own id was empty would be taken for the selection.
        if (clipId.isNotEmpty())
            for (auto& track : model.tracks)
                for (auto& clip : track.clips)
                    if (clip.id == clipId)
                        return { &track, &clip };
        return {};
    }

    // The same pairing for MIDI clips: both pointers are set or both are null, and they point into
    // the model that was searched.
    struct MidiClipPlace
    {
        const InstrumentTrack* track = nullptr;
        const MidiClip* clip = nullptr;
    };

    // Searches the instrument tracks only. Callers try findAudioClip first, so an id present in
    // both kinds would be treated as an audio clip.
    MidiClipPlace findMidiClip (const ProjectModel& model, const juce::String& clipId)
    {
        if (clipId.isNotEmpty())
            for (auto& track : model.instrumentTracks)
                for (auto& clip : track.clips)
                    if (clip.id == clipId)
                        return { &track, &clip };
        return {};
    }

    // The values of one send slot under common names, so that the text builders need not know
    // which track fields they come from.
    struct Send
    {
        double levelDb = -60.0;
        bool muted = false;
        bool preFader = false;
    };

    // Audio and instrument tracks carry the same two send slots.
    template <typename Track>
    Send sendOf (const Track& track, int slot)
    {
        // Slot 0 is the delay set of fields and any other number the reverb set. The loops that
        // call this stop at sendLineCount, so they pass 0 or 1 only.
        if (slot == 0)
            return { track.delaySendDb, track.delaySendMuted, track.delaySendPreFader };
        return { track.reverbSendDb, track.reverbSendMuted, track.reverbSendPreFader };
    }

    int sendLineCount (const ProjectModel& model)
    {
        // A line needs both a slot on the track and an auxiliary to receive it. No auxiliary gives
        // 0 lines, one gives 1, and three still give 2 because the tracks have no third slot.
        return juce::jmin ((int) model.auxTracks.size(), sendSlots);
    }

    // Each line begins with its own line break, so the result can be appended straight after the
    // pan line. Without auxiliaries it is empty and leaves no trace in the inspector.
    template <typename Track>
    juce::String inspectorSendLines (const ProjectModel& model, const Track& track)
    {
        juce::String text;
        for (int i = 0; i < sendLineCount (model); ++i)
        {
            const auto send = sendOf (track, i);
            text << translateInterfaceText (juce::String::fromUTF8 ("\nDépart vers ")) << auxSendLabel (model.auxTracks, i) << translateInterfaceText (" : ")
                 << formatSendLevel (send.levelDb) << juce::String::fromUTF8 (" · ")
                 << translateInterfaceText (sendStateLabel (send.levelDb, send.muted)) << juce::String::fromUTF8 (" · ")
                 << faderPosition (send.preFader);
        }
        return text;
    }

    // An output that matches no group id reads as MASTER, which covers both a track sent straight
    // to the master and an id whose group is gone. Unlike pathDestination, it names the next
    // destination only.
    juce::String inspectorOutput (const ProjectModel& model, const juce::String& output)
    {
        if (const auto* group = findGroup (model, output))
            return group->name;
        return "MASTER";
    }

    // The pan law is fixed text, not a value read from the track. If the law used by the engine
    // changes, this sentence must be changed by hand.
    juce::String panLine (double pan)
    {
        return translateInterfaceText (juce::String::fromUTF8 ("\nPan : ")) + formatLocalisedNumber (pan, 2)
             + translateInterfaceText (juce::String::fromUTF8 (" · loi −3 dB au centre"));
    }

    // Monitoring or arming asked for on an input that is missing is only a request.
    juce::String requestedState (bool requested, bool inputAvailable)
    {
        // The request is tested before the input, so a function that is off reads INACTIF even
        // when its input is missing. The unavailable wording appears only when the user has asked
        // for something that cannot take effect.
        if (! requested)
            return translateInterfaceText (juce::String::fromUTF8 ("INACTIF"));
        return inputAvailable ? translateInterfaceText (juce::String::fromUTF8 ("ACTIF"))
                              : translateInterfaceText (juce::String::fromUTF8 ("DEMANDÉ — entrée indisponible"));
    }

    //==========================================================================
    // Signal path pieces

    juce::String pathDestination (const ProjectModel& model, const juce::String& output)
    {
        // The route is shown to its end, so a group is followed by the master. A track sent to a
        // group named Drums gives "Drums → MASTER", while an output without a matching group gives
        // "MASTER" alone.
        if (const auto* group = findGroup (model, output))
            return group->name + juce::String::fromUTF8 (" → MASTER");
        return "MASTER";
    }

    // Both inserts are listed even when bypassed; only their order and state vary. With the
    // compressor first, EQ on and compressor off, the French result is "COMP [BYPASS] → EQ
    // [ACTIF]".
    juce::String insertChain (bool compressorBeforeEq, bool eqEnabled, bool compressorEnabled)
    {
        const auto eq = "EQ [" + activeOrBypass (eqEnabled) + "]";
        const auto compressor = "COMP [" + activeOrBypass (compressorEnabled) + "]";
        return compressorBeforeEq ? compressor + juce::String::fromUTF8 (" → ") + eq
                                  : eq + juce::String::fromUTF8 (" → ") + compressor;
    }

    // The model keeps the effect as an int, so the enumeration values are converted to serve as
    // case labels. A number that matches none of the three is described as having no insert, which
    // also covers an effect added to the enumeration but not here.
    juce::String auxEffectName (int effect)
    {
        switch (effect)
        {
            case pedagogical::toInt (pedagogical::AuxEffect::delay): return "Delay";
            case pedagogical::toInt (pedagogical::AuxEffect::reverb): return translateInterfaceText (juce::String::fromUTF8 ("Réverbération"));
            case pedagogical::toInt (pedagogical::AuxEffect::chorus): return "Chorus";
            default: return translateInterfaceText (juce::String::fromUTF8 ("Aucun insert"));
        }
    }

    // One line per auxiliary; an audio track's lines also name the auxiliary's effect.
    template <typename Track>
    juce::String parallelPaths (const ProjectModel& model, const Track& track, bool withEffect)
    {
        // Returning early also leaves out the heading, which would otherwise stand above an empty
        // list.
        if (model.auxTracks.empty())
            return {};

        auto text = translateInterfaceText (juce::String::fromUTF8 ("\n\nChemins parallèles :"));
        for (int i = 0; i < sendLineCount (model); ++i)
        {
            const auto send = sendOf (track, i);
            // The index is within bounds because sendLineCount never exceeds the number of
            // auxiliaries.
            const auto& aux = model.auxTracks[(size_t) i];
            // The slot is numbered from 1 for the reader. A muted first send before the fader to
            // an auxiliary named Echo gives "S1 [level · MUTE · PRÉ-FADER] → Echo", then the
            // effect if wanted, then the master. The mute mark appears only when set.
            text << "\nS" << juce::String (i + 1) << " [" << formatSendLevel (send.levelDb)
                 << (send.muted ? juce::String::fromUTF8 (" · MUTE") : juce::String())
                 << juce::String::fromUTF8 (" · ") << faderPosition (send.preFader) << juce::String::fromUTF8 ("] → ") << aux.name;
            if (withEffect)
                text << " / " << auxEffectName (aux.effect);
            text << juce::String::fromUTF8 (" → MASTER");
        }
        return text;
    }

    // Opens the route of every instrument track, external ones included. Arming and monitoring are
    // shown as stored, even when the input is unavailable; the missing input is reported once,
    // beside its name.
    juce::String midiInputPart (const InstrumentTrack& track, bool midiInputAvailable)
    {
        auto text = translateInterfaceText (juce::String::fromUTF8 ("ENTRÉE MIDI ["));
        // An empty input name stands for all MIDI inputs, not for a missing assignment. The
        // availability mark that may follow therefore applies to either case.
        text << (track.midiInputName.isNotEmpty() ? track.midiInputName : translateInterfaceText (juce::String::fromUTF8 ("Toutes les entrées")));
        if (! midiInputAvailable)
            text << translateInterfaceText (juce::String::fromUTF8 (" · INDISPONIBLE"));
        text << "]\n" << translateInterfaceText (juce::String::fromUTF8 ("R [")) << activeOrInactive (track.recordArmed)
             << translateInterfaceText (juce::String::fromUTF8 ("] → capture vers un nouveau clip · IN ["))
             << activeOrInactive (track.inputMonitoring) << translateInterfaceText (juce::String::fromUTF8 ("] → trajet MIDI en direct"));
        return text;
    }

    // Composes the route from left to right: input, clips, inserts, fader and pan, then the
    // destination, with the sends below as parallel routes. One channel is called mono and any
    // other count stereo.
    TeachingBox audioTrackPath (const ProjectModel& model, const AudioTrack& track)
    {
        auto message = (track.channels == 1 ? juce::String ("MONO") : translateInterfaceText (juce::String::fromUTF8 ("STÉRÉO")))
                     + juce::String::fromUTF8 (" — ") + track.name;
        message << translateInterfaceText (juce::String::fromUTF8 ("\n\nENTRÉE → CLIPS → "))
                << insertChain (track.compressorBeforeEq, track.eqEnabled, track.compressorEnabled)
                << translateInterfaceText (juce::String::fromUTF8 (" → FADER / PAN → ")) << pathDestination (model, track.output)
                << parallelPaths (model, track, true);
        return { translateInterfaceText (juce::String::fromUTF8 ("Trajet du signal — ")) + track.name, message };
    }

    TeachingBox instrumentTrackPath (const ProjectModel& model, const InstrumentTrack& track, bool midiInputAvailable)
    {
        auto message = midiInputPart (track, midiInputAvailable);
        message << translateInterfaceText (juce::String::fromUTF8 ("\n\nCLIPS MIDI + ENTRÉE MONITORÉE → "));

        // An external instrument leaves as MIDI and gives no audio in this strip. The function
        // therefore returns inside this block, before the inserts, fader, destination and sends,
        // which would describe a signal that does not exist.
        if (track.instrument == pedagogical::externalInstrumentType)
        {
            // Three cases are kept apart: no output chosen, an output that is present, and a
            // chosen output that is absent. The last one still names the expected device, so that
            // the user knows what to reconnect. The channel is shown only when the output is
            // present.
            if (track.midiOutputName.isEmpty())
                message << translateInterfaceText (juce::String::fromUTF8 ("SORTIE NON ASSIGNÉE"));
            else if (track.midiOutputAvailable)
                message << track.midiOutputName << translateInterfaceText (juce::String::fromUTF8 (" · canal ")) << juce::String (track.midiChannel);
            else
                message << translateInterfaceText (juce::String::fromUTF8 ("SORTIE NON ASSIGNÉE (périphérique attendu : ")) << track.midiOutputName << ")";
            message << translateInterfaceText (juce::String::fromUTF8 ("\n\nAucun signal audio n’est produit dans cette tranche."));
            return { translateInterfaceText (juce::String::fromUTF8 ("Trajet MIDI — ")) + track.name, message };
        }

        // The synthesiser is the fallback, not a test: an internal instrument type added to the
        // model would be described as FOUR OSC until it gets its own branch here.
        if (track.instrument == pedagogical::samplerInstrumentType)
            message << "SAMPLER [" << track.samplerSource.getFileName() << translateInterfaceText (juce::String::fromUTF8 (" · RACINE "))
                    << juce::String (track.samplerRootNote) << "]";
        else if (track.instrument == pedagogical::grooveboxInstrumentType)
            message << translateInterfaceText (juce::String::fromUTF8 ("GROOVEBOX [6 VOIX · 8 PAS]"));
        else
            message << translateInterfaceText (juce::String::fromUTF8 ("SYNTHÉ [FOUR OSC]"));

        // From here on the route is that of an audio track, as the instrument has turned the
        // events into stereo audio. The last argument leaves the effect names out of the send
        // lines, which is the one difference in that part.
        message << translateInterfaceText (juce::String::fromUTF8 (" → AUDIO STÉRÉO → "))
                << insertChain (track.compressorBeforeEq, track.eqEnabled, track.compressorEnabled)
                << translateInterfaceText (juce::String::fromUTF8 (" → FADER / PAN → ")) << pathDestination (model, track.output)
                << parallelPaths (model, track, false);
        return { translateInterfaceText (juce::String::fromUTF8 ("Trajet du signal — ")) + track.name, message };
    }
} // namespace

//==============================================================================
TeachingSelection readTeachingSelection (const ArrangementView* arrangement, const MixerView* mixer)
{
    // Either view may be null; its part of the selection then keeps the default values. Clip and
    // time range come from the arrangement and the track id from the mixer, so all three can be
    // set at once. The functions that use the result decide which one wins.
    TeachingSelection selection;
    if (arrangement != nullptr)
    {
        selection.clipId = arrangement->selectedClipId;
        selection.rangeStartSeconds = arrangement->rangeStartSeconds;
        selection.rangeEndSeconds = arrangement->rangeEndSeconds;
    }
    if (mixer != nullptr)
        selection.mixerTrackId = mixer->getSelectedTrackId();
    return selection;
}

bool timeSelectionCounts (const TeachingSelection& selection)
{
    // The difference is signed and must reach 10 ms. A range from 2.000 to 2.005 s is 0.005 s long
    // and does not count, and neither does one whose end lies before its start, since its length
    // is negative.
    return selection.rangeEndSeconds - selection.rangeStartSeconds >= 0.01;
}

//==============================================================================
juce::String makeAudioClipInspectorText (const ProjectModel& model, const AudioTrack& track, const AudioClip& clip)
{
    auto text = translateInterfaceText (juce::String::fromUTF8 ("CLIP AUDIO\n\nNom : ")) + clip.name;
    text << translateInterfaceText (juce::String::fromUTF8 ("\nPiste : ")) << track.name
         << translateInterfaceText (juce::String::fromUTF8 ("\nÉtat : ")) << activeOrInactive (clip.enabled)
         << translateInterfaceText (juce::String::fromUTF8 ("\nMédia source : ")) << clip.source.getFileName()
         << translateInterfaceText (juce::String::fromUTF8 ("\nFormat : "))
         << (track.channels == 1 ? translateInterfaceText ("mono") : translateInterfaceText (juce::String::fromUTF8 ("stéréo")))
         << translateInterfaceText (juce::String::fromUTF8 ("\nDébut : ")) << seconds (clip.startSeconds) << juce::String::fromUTF8 (" · ")
         << beats (clip.startBeats)
         << translateInterfaceText (juce::String::fromUTF8 ("\nDurée : ")) << seconds (clip.durationSeconds)
         << translateInterfaceText (juce::String::fromUTF8 ("\nDurée du média : ")) << seconds (clip.sourceDurationSeconds)
         << translateInterfaceText (juce::String::fromUTF8 ("\nDécalage source : ")) << seconds (clip.sourceOffsetSeconds)
         << translateInterfaceText (juce::String::fromUTF8 ("\nFréquence média : "));

    // Clips recorded before the rate was stored have none.
    if (clip.sourceSampleRate <= 0.0)
        text << translateInterfaceText (juce::String::fromUTF8 ("inconnue (ancien manifeste)"));
    else
    {
        text << formatLocalisedNumber (clip.sourceSampleRate / 1000.0, 1) << " kHz";
        // A gap of up to 1 Hz is not reported, so rounding in a stored rate raises no remark. A
        // 44100 Hz file in a 48000 Hz session differs by 3900 Hz and gets the note.
        if (std::abs (clip.sourceSampleRate - model.sampleRate) > 1.0)
            text << translateInterfaceText (juce::String::fromUTF8 (" — différente de la session, lecture adaptée sans modifier le fichier"));
    }

    text << translateInterfaceText (juce::String::fromUTF8 ("\nGain : ")) << decibels (clip.gainDb)
         << translateInterfaceText (juce::String::fromUTF8 ("\nFade entrée : ")) << seconds (clip.fadeInSeconds)
         << translateInterfaceText (juce::String::fromUTF8 ("\nFade sortie : ")) << seconds (clip.fadeOutSeconds)
         << translateInterfaceText (juce::String::fromUTF8 ("\nRépétition : "));

    if (clip.repeatSourceId.isEmpty())
        text << translateInterfaceText ("NON");
    else
    {
        // The source is searched for in all audio tracks, as it need not be on the same track as
        // this clip. It may also have been deleted since: the clip still counts as a repetition,
        // and only the name is replaced by a notice.
        const auto source = findAudioClip (model, clip.repeatSourceId);
        text << translateInterfaceText (juce::String::fromUTF8 ("OUI — source : "))
             << (source.clip != nullptr ? source.clip->name : translateInterfaceText ("source introuvable"));
    }
    return text;
}

juce::String makeMidiClipInspectorText (const InstrumentTrack& track, const MidiClip& clip)
{
    // The clip shows a window onto its MIDI source, so some stored notes can lie outside it. The
    // text gives both numbers: the notes visible in the window and the total stored, which lets
    // the user see that a trimmed clip still holds the others.
    int visibleNotes = 0;
    for (auto& note : clip.notes)
        if (pedagogical::getVisibleNoteRange (clip, note).visible)
            ++visibleNotes;

    auto text = translateInterfaceText (juce::String::fromUTF8 ("CLIP MIDI\n\nNom : ")) + clip.name;
    text << translateInterfaceText (juce::String::fromUTF8 ("\nPiste : ")) << track.name
         << translateInterfaceText (juce::String::fromUTF8 ("\nÉtat : ")) << activeOrInactive (clip.enabled)
         << translateInterfaceText (juce::String::fromUTF8 ("\nDébut : ")) << beats (clip.startBeats)
         << translateInterfaceText (juce::String::fromUTF8 ("\nDurée : ")) << beats (clip.lengthBeats)
         << translateInterfaceText (juce::String::fromUTF8 ("\nDécalage dans la source MIDI : ")) << beats (clip.sourceOffsetBeats)
         << translateInterfaceText (juce::String::fromUTF8 ("\nLongueur de la source MIDI : ")) << beats (clip.sourceLengthBeats)
         << translateInterfaceText (juce::String::fromUTF8 ("\nNotes visibles : ")) << juce::String (visibleNotes)
         << translateInterfaceText (juce::String::fromUTF8 (" · notes source : ")) << juce::String ((int) clip.notes.size());
    return text;
}

juce::String makeTimeSelectionInspectorText (double startSeconds, double endSeconds)
{
    // The bounds are sorted here, so the text reads correctly for either order of arguments. From
    // 5 s and 3 s it gives a start of 3, an end of 5 and a duration of 2, never a negative one.
    const auto start = juce::jmin (startSeconds, endSeconds);
    const auto end = juce::jmax (startSeconds, endSeconds);
    auto text = translateInterfaceText (juce::String::fromUTF8 ("SÉLECTION TEMPORELLE\n\nDébut : ")) + seconds (start);
    text << translateInterfaceText (juce::String::fromUTF8 ("\nFin : ")) << seconds (end)
         << translateInterfaceText (juce::String::fromUTF8 ("\nDurée : ")) << seconds (end - start);
    return text;
}

juce::String makeAudioTrackInspectorText (const ProjectModel& model, const AudioTrack& track, bool inputAvailable)
{
    auto text = translateInterfaceText (juce::String::fromUTF8 ("PISTE AUDIO\n\nNom : ")) + track.name;
    text << translateInterfaceText (juce::String::fromUTF8 ("\nFormat : "))
         << (track.channels == 1 ? translateInterfaceText ("mono") : translateInterfaceText (juce::String::fromUTF8 ("stéréo")))
         << translateInterfaceText (juce::String::fromUTF8 ("\nEntrée : "));

    // Without an assigned input the availability is not mentioned, since there is no device to be
    // missing. With one, its name stays visible and the notice is added after it.
    if (track.inputName.isEmpty())
        text << translateInterfaceText (juce::String::fromUTF8 ("non assignée"));
    else
        text << track.inputName
             << (inputAvailable ? juce::String() : translateInterfaceText (juce::String::fromUTF8 (" — INDISPONIBLE dans le format attendu")));

    // Arming is shown as stored, while monitoring goes through requestedState. On a missing input,
    // a track with both switched on therefore reads ACTIF for arming and as a mere request for
    // monitoring.
    text << translateInterfaceText (juce::String::fromUTF8 ("\nArmement : ")) << activeOrInactive (track.recordArmed)
         << translateInterfaceText (juce::String::fromUTF8 ("\nMonitoring : ")) << requestedState (track.inputMonitoring, inputAvailable)
         << translateInterfaceText (juce::String::fromUTF8 ("\nSortie : ")) << inspectorOutput (model, track.output)
         << translateInterfaceText (juce::String::fromUTF8 ("\nVolume : ")) << decibels (track.volumeDb)
         << panLine (track.pan)
         << inspectorSendLines (model, track);
    return text;
}

// Common lines come first, then either the MIDI destination of an external instrument or the whole
// audio part. Arming and monitoring both depend here on the MIDI input being available.
juce::String makeInstrumentTrackInspectorText (const ProjectModel& model, const InstrumentTrack& track, bool midiInputAvailable)
{
    const bool external = track.instrument == pedagogical::externalInstrumentType;

    auto text = external ? translateInterfaceText (juce::String::fromUTF8 ("PISTE MIDI EXTERNE"))
                         : translateInterfaceText (juce::String::fromUTF8 ("PISTE INSTRUMENT"));
    text << translateInterfaceText (juce::String::fromUTF8 ("\n\nNom : ")) << track.name
         << translateInterfaceText (juce::String::fromUTF8 ("\nEntrée MIDI : "))
         << (track.midiInputName.isNotEmpty() ? track.midiInputName : translateInterfaceText (juce::String::fromUTF8 ("Toutes les entrées")));

    // The wording depends on what is missing. With a named input, that device is unavailable; with
    // an empty name, which stands for all inputs, there is no device at all.
    if (! midiInputAvailable)
        text << (track.midiInputName.isNotEmpty() ? translateInterfaceText (juce::String::fromUTF8 (" — INDISPONIBLE"))
                                                  : translateInterfaceText (juce::String::fromUTF8 (" — AUCUN PÉRIPHÉRIQUE DISPONIBLE")));

    text << translateInterfaceText (juce::String::fromUTF8 ("\nArmement MIDI : ")) << requestedState (track.recordArmed, midiInputAvailable)
         << translateInterfaceText (juce::String::fromUTF8 ("\nMonitoring MIDI : ")) << requestedState (track.inputMonitoring, midiInputAvailable);

    // This branch returns by itself, so an external track gets no instrument, insert, volume, pan
    // or send lines. Its three output cases match those of instrumentTrackPath and should be kept
    // in step with them.
    if (external)
    {
        text << translateInterfaceText (juce::String::fromUTF8 ("\nDestination MIDI : "));
        if (track.midiOutputName.isEmpty())
            text << translateInterfaceText (juce::String::fromUTF8 ("non assignée"));
        else if (track.midiOutputAvailable)
            text << track.midiOutputName << translateInterfaceText (juce::String::fromUTF8 (" · canal ")) << juce::String (track.midiChannel);
        else
            text << translateInterfaceText (juce::String::fromUTF8 ("non assignée — périphérique attendu : ")) << track.midiOutputName;
        return text;
    }

    text << translateInterfaceText (juce::String::fromUTF8 ("\nInstrument : "));
    // The same choice as in instrumentTrackPath, with other wording: a type that is neither
    // sampler nor groovebox is shown as the synthesiser. A new instrument type needs a branch in
    // both places.
    if (track.instrument == pedagogical::samplerInstrumentType)
        text << translateInterfaceText (juce::String::fromUTF8 ("Sampler — ")) << track.samplerSource.getFileName()
             << translateInterfaceText (juce::String::fromUTF8 (" · note racine ")) << juce::String (track.samplerRootNote);
    else if (track.instrument == pedagogical::grooveboxInstrumentType)
        text << translateInterfaceText (juce::String::fromUTF8 ("Groovebox — 6 voix · 8 pas"));
    else
        text << translateInterfaceText (juce::String::fromUTF8 ("Synthétiseur — Zevi/Dud"));

    text << translateInterfaceText (juce::String::fromUTF8 ("\nSortie audio : ")) << inspectorOutput (model, track.output)
         << translateInterfaceText (juce::String::fromUTF8 ("\nOrdre inserts : "))
         << (track.compressorBeforeEq ? translateInterfaceText (juce::String::fromUTF8 ("Compresseur → EQ"))
                                      : translateInterfaceText (juce::String::fromUTF8 ("EQ → Compresseur")))
         << translateInterfaceText (juce::String::fromUTF8 ("\nEQ : ")) << activeOrBypass (track.eqEnabled)
         << translateInterfaceText (juce::String::fromUTF8 ("\nCompresseur : ")) << activeOrBypass (track.compressorEnabled)
         << translateInterfaceText (juce::String::fromUTF8 ("\nVolume : ")) << decibels (track.volumeDb)
         << panLine (track.pan)
         << inspectorSendLines (model, track);
    return text;
}

// Only one thing is described, and the order of the tests sets the priority: audio clip, MIDI
// clip, time range, then mixer track. A selected clip therefore hides a range, and a range hides
// the track chosen in the mixer.
juce::String makeInspectorText (const ProjectModel& model, const TeachingSelection& selection, const InputAvailability& availability)
{
    if (const auto audio = findAudioClip (model, selection.clipId); audio.clip != nullptr)
        return makeAudioClipInspectorText (model, *audio.track, *audio.clip);

    if (const auto midi = findMidiClip (model, selection.clipId); midi.clip != nullptr)
        return makeMidiClipInspectorText (*midi.track, *midi.clip);

    // Reached when no clip id is set or when the id matches no clip in the model. A range that is
    // too short is ignored too, and the mixer track gets its turn.
    if (timeSelectionCounts (selection))
        return makeTimeSelectionInspectorText (selection.rangeStartSeconds, selection.rangeEndSeconds);

    if (selection.mixerTrackId.isNotEmpty())
    {
        // An availability function that was not supplied counts as an unavailable input. The null
        // test must stay on the left, because calling an empty std::function throws.
        if (const auto* track = model.findAudioTrack (selection.mixerTrackId))
            return makeAudioTrackInspectorText (model, *track, availability.audio != nullptr && availability.audio (*track));
        if (const auto* track = model.findInstrumentTrack (selection.mixerTrackId))
            return makeInstrumentTrackInspectorText (model, *track, availability.midi != nullptr && availability.midi (*track));
    }

    // Also reached when the mixer still holds the id of a track that neither list contains.
    return translateInterfaceText (juce::String::fromUTF8 ("AUCUNE SÉLECTION\n\nSélectionnez une piste, un clip ou une plage temporelle."));
}

//==============================================================================
TeachingBox makeSignalPathBox (const ProjectModel& model, const TeachingSelection& selection,
                               const std::function<bool (const InstrumentTrack&)>& midiInputAvailable)
{
    // Both ways of reaching an instrument track, by its clip or by the mixer, go through this, so
    // the availability test is written once. It captures by reference and must be used only within
    // this call.
    auto pathOf = [&] (const InstrumentTrack& track) {
        return instrumentTrackPath (model, track, midiInputAvailable != nullptr && midiInputAvailable (track));
    };

    // A clip counts here only for the track it lies on: the route is that of the whole track, so
    // two clips on one track give the same box.
    if (const auto audio = findAudioClip (model, selection.clipId); audio.track != nullptr)
        return audioTrackPath (model, *audio.track);
    if (const auto midi = findMidiClip (model, selection.clipId); midi.track != nullptr)
        return pathOf (*midi.track);

    // The time range is not consulted, because it belongs to no track. With a range and a mixer
    // track both selected, the inspector describes the range while this box shows the route of the
    // track.
    if (selection.mixerTrackId.isNotEmpty())
    {
        if (const auto* track = model.findAudioTrack (selection.mixerTrackId))
            return audioTrackPath (model, *track);
        if (const auto* track = model.findInstrumentTrack (selection.mixerTrackId))
            return pathOf (*track);
    }

    return { translateInterfaceText (juce::String::fromUTF8 ("Aucune piste sélectionnée")),
             translateInterfaceText (juce::String::fromUTF8 ("Sélectionnez un clip dans la piste dont vous souhaitez examiner le trajet.")) };
}

// Follows the same priority as makeInspectorText, so both speak of the same object for the same
// selection. A change of order in one should be made in the other.
TeachingBox makeSelectionExplanation (const ProjectModel& model, const TeachingSelection& selection)
{
    // The file name is inserted between two sentences translated separately. The fixed parts can
    // then be found in the translation table whatever the file is called.
    if (const auto audio = findAudioClip (model, selection.clipId); audio.clip != nullptr)
        return { translateInterfaceText (juce::String::fromUTF8 ("Comprendre — clip audio")),
                 translateInterfaceText (juce::String::fromUTF8 ("Ce clip est une occurrence non destructive de « ")) + audio.clip->source.getFileName()
                     + translateInterfaceText (juce::String::fromUTF8 (" ». Le déplacer, le trimmer, changer son gain ou ses fades ne modifie pas ce fichier source.")) };

    // Only the presence of the clip matters: the text is general and covers internal instruments
    // and external MIDI outputs alike, so neither clip nor track is read.
    if (findMidiClip (model, selection.clipId).clip != nullptr)
        return { translateInterfaceText (juce::String::fromUTF8 ("Comprendre — clip MIDI")),
                 translateInterfaceText (juce::String::fromUTF8 ("Ce clip contient des événements (hauteur, début, durée et vélocité), pas du son. La piste les dirige vers un synthétiseur, un sampler ou une sortie MIDI externe.")) };

    if (timeSelectionCounts (selection))
        return { translateInterfaceText (juce::String::fromUTF8 ("Comprendre — sélection temporelle")),
                 translateInterfaceText (juce::String::fromUTF8 ("Cette plage désigne une portion du temps, indépendamment des clips. Elle peut notamment limiter l’export.")) };

    if (selection.mixerTrackId.isNotEmpty())
    {
        if (const auto* track = model.findAudioTrack (selection.mixerTrackId))
            return { translateInterfaceText (juce::String::fromUTF8 ("Comprendre — piste audio")),
                     translateInterfaceText (juce::String::fromUTF8 ("La piste « ")) + track->name
                         + translateInterfaceText (juce::String::fromUTF8 (" » reçoit un signal matériel, organise ses clips, applique ses inserts et envoie sa sortie vers un groupe ou le master.")) };

        // Instrument and external tracks share this text, which explains that the destination
        // decides between sound and outgoing MIDI. The track itself is therefore not needed, only
        // the fact that it exists.
        if (model.findInstrumentTrack (selection.mixerTrackId) != nullptr)
            return { translateInterfaceText (juce::String::fromUTF8 ("Comprendre — piste MIDI/instrument")),
                     translateInterfaceText (juce::String::fromUTF8 ("Cette piste organise des clips MIDI. Sa destination détermine si les événements deviennent du son dans un instrument interne ou quittent le logiciel en MIDI.")) };
    }

    return { translateInterfaceText (juce::String::fromUTF8 ("Aucune sélection")),
             translateInterfaceText (juce::String::fromUTF8 ("Sélectionnez un clip, une plage temporelle ou une tranche de piste, puis relancez cette commande.")) };
}

TeachingBox makeGlossaryBox()
{
    // Pairs of term and definition, shown in this order. The texts are later joined and translated
    // as a whole, so changing, adding or moving a single pair changes the text that is looked up,
    // and the translation entry has to follow.
    static const char* const entries[][2] = {
        { "PISTE", "canal qui organise, traite et route un signal." },
        { "CLIP", "occurrence non destructive d’un média dans le temps. Aussi appelé region, event ou item." },
        { "MÉDIA SOURCE", "fichier conservé sur disque ; plusieurs clips peuvent le référencer." },
        { "INSERT", "traitement placé en série dans le trajet du signal ; aussi appelé effet ou plugin slot." },
        { "SEND / DÉPART", "copie parallèle envoyée vers un bus, avec son propre niveau." },
        { "AUXILIAIRE", "retour stéréo d’un send ; aussi appelé aux, return ou FX channel." },
        { "GROUPE", "destination série commune à plusieurs pistes ; aussi appelé subgroup ou group bus." },
        { "ARMEMENT", "autorisation d’enregistrer sur une piste ; aussi appelé record enable ou record arm." },
        { "MONITORING", "écoute de l’entrée, indépendante de l’armement." },
        { "MONO / STÉRÉO", "un canal, ou deux canaux gauche/droite ; ce format appartient à la piste et à sa source." },
        { "FADER / PANORAMIQUE", "niveau de sortie de la piste et répartition vers le bus stéréo." },
        { "PRÉ / POST-FADER", "point où un send prélève le signal avant ou après le fader." },
        { "MIDI", "événements de notes et de contrôle, sans signal audio par eux-mêmes." },
        { "INSTRUMENT", "destination qui transforme les événements MIDI en audio ; synthétiseur, sampler ou groovebox." },
        { "MASTER", "somme interne finale du projet avant la sortie matérielle." },
    };

    juce::StringArray lines;
    // Each row is unpacked into its two strings, which hold accented characters and so must be
    // read as UTF-8. The dash joins term and definition; the blank line between entries is added
    // when the lines are joined.
    for (auto& [term, definition] : entries)
        lines.add (juce::String::fromUTF8 (term) + juce::String::fromUTF8 (" — ") + juce::String::fromUTF8 (definition));

    // The whole glossary is one entry of the translation table.
    return { translateInterfaceText (juce::String::fromUTF8 ("Glossaire MAO")), translateInterfaceText (lines.joinIntoString ("\n\n")) };
}

} // namespace zendrel
