/*
 * Turns presses, drags, double-clicks and pointer moves on the mixer into hook calls, tooltips and
 * cursors, without writing to the model. A press is located to a strip, hit-tested to a control,
 * and then either reported at once or stored as a drag mode with its target. mouseDrag works from
 * that stored state and compares each new value with the model before reporting it, and mouseUp
 * clears it. Value changes that belong to a gesture go through startGesture first, whose flag
 * mouseDown resets. Folding a strip sets a further flag that outlives the release, so that the
 * rest of a double-click does not act on the changed layout.
 */
#include "views/MixerView.h"

#include "language/InterfaceTranslation.h"
#include "model/LevelConversions.h"
#include "views/TrackRouting.h"

#include <cmath>

namespace zendrel
{

using namespace MixerMetrics;
using Kind = MixerStripLocation::Kind;

namespace
{
// Tolerance under which two levels or pans count as equal. Several drag events can yield the same
// value, for example when the mouse moves sideways on a fader, and this keeps them from starting a
// gesture or calling a hook.
constexpr double valueEpsilon = 1.0e-6;

bool differs (double a, double b) { return std::abs (a - b) > valueEpsilon; }

// Which insert a button stands for: the buttons follow the signal order.
bool buttonIsEqualiser (MixerControl c, bool compressorBeforeEq)
{
    // The comparison acts as an exclusive or. With the compressor second, the upper button gives
    // true != false, so it is the equaliser; with the compressor first it gives true != true, so
    // it is the compressor. Any control other than insertUpper is taken for the lower button, so
    // call this for the two insert buttons only.
    return (c == MixerControl::insertUpper) != compressorBeforeEq;
}

// Slot 0 is the delay send and every other value reads the reverb send, here and in the two
// helpers below. Nothing checks the slot, so callers must have ruled out -1 beforehand.
template <typename Track>
double sendLevel (const Track& t, int slot) { return slot == 0 ? t.delaySendDb : t.reverbSendDb; }
template <typename Track>
bool sendMuted (const Track& t, int slot) { return slot == 0 ? t.delaySendMuted : t.reverbSendMuted; }
template <typename Track>
bool sendPreFader (const Track& t, int slot) { return slot == 0 ? t.delaySendPreFader : t.reverbSendPreFader; }

// Gives nullptr for an index out of range, including the -1 that means no selection. The pointer
// leads into the model's vector, so it holds only until that vector changes and should not be kept
// between events.
const pedagogical::AudioTrack* audioTrackAt (const pedagogical::ProjectModel& m, int index)
{
    return juce::isPositiveAndBelow (index, (int) m.tracks.size()) ? &m.tracks[(size_t) index] : nullptr;
}

// The index counts instrument tracks alone. A caller that starts from a strip index has to
// subtract audioCount() first, because the instrument strips come after the audio strips.
const pedagogical::InstrumentTrack* instrumentTrackAt (const pedagogical::ProjectModel& m, int index)
{
    return juce::isPositiveAndBelow (index, (int) m.instrumentTracks.size()) ? &m.instrumentTracks[(size_t) index] : nullptr;
}

// The record at the index a drag stored, while it is still the one the drag started on: a model
// replaced or reordered under the drag leaves the drag without effect.
template <typename Record>
const Record* dragTarget (const std::vector<Record>& records, int index, const juce::String& id)
{
    // The range is tested first, so the id comparison cannot read past the end. The id then
    // catches a list that is still long enough but holds another record at this position, which
    // would otherwise receive the level meant for its neighbour.
    if (! juce::isPositiveAndBelow (index, (int) records.size()) || records[(size_t) index].id != id)
        return nullptr;
    return &records[(size_t) index];
}

juce::String meterTooltip()
{
    return translateInterfaceText (juce::String::fromUTF8 ("Peak meter dBFS · repères −18 / −6 / −3 / 0 · Clic : effacer la crête"));
}
} // namespace

//==============================================================================
void MixerView::notifyAudioTrackMixChanged (const pedagogical::AudioTrack& track, double volumeDb, double pan, bool muted, bool solo)
{
    // The mix hooks carry all four values together, so a caller that changes one must pass the
    // current model values for the other three.
    if (onAudioTrackMixChanged)
        onAudioTrackMixChanged (track.id, volumeDb, pan, muted, solo);
}

void MixerView::notifyInstrumentTrackMixChanged (const pedagogical::InstrumentTrack& track, double volumeDb, double pan, bool muted,
                                                 bool solo)
{
    if (onInstrumentTrackMixChanged)
        onInstrumentTrackMixChanged (track.id, volumeDb, pan, muted, solo);
}

void MixerView::notifyMasterLevel (double dB, bool muted)
{
    if (onMasterLevel)
        onMasterLevel (dB, muted);
}

// One undo entry per gesture: announced once, just before the first value it changes.
void MixerView::startGesture()
{
    // Later changes in the same gesture return here, so a long fader drag announces itself once.
    // Callers test their value hook before calling this, which avoids announcing a gesture that no
    // change follows.
    if (gestureStarted)
        return;

    // Set before the hook runs, so a nested call from inside the hook returns at once. Callers go
    // on using references into the model after this method returns, so they rely on the hook
    // leaving the records where they are.
    gestureStarted = true;

    if (onGestureStart)
        onGestureStart();
}

//==============================================================================
void MixerView::mouseDown (const juce::MouseEvent& e)
{
    // Each press starts from a clean state. Only the fader, pan and send level branches set a mode
    // again, so dragging from a button or a meter does nothing.
    dragMode = MixerDragMode::none;
    gestureStarted = false;

    const auto p = e.getPosition();
    // The bottom rows belong to the navigation bar and take no strip gesture. The jmax keeps the
    // height at zero when the view is shorter than the bar, which leaves an empty rectangle and
    // ignores the press.
    if (! juce::Rectangle<int> (0, 0, getWidth(), juce::jmax (0, getHeight() - navigationBarHeight)).contains (p))
        return;

    // Folding a strip moves its controls, so the second press of a double-click may land on
    // something other than the toggle. Presses with a click count above one are dropped while the
    // flag is set, and the next single press clears it and is handled normally.
    if (suppressNextDoubleClick)
    {
        if (e.getNumberOfClicks() > 1)
            return;
        suppressNextDoubleClick = false;
    }

    const auto cols = columns();
    const auto where = locate (p);

    // Outside the compact display, a right press over the scrolling tracks opens a menu and does
    // nothing else. The fixed strips are left to pressBusStrip, which does its own right-button
    // test.
    if (! compact && e.mods.isRightButtonDown() && p.x < cols.groupLeft (0) && cols.trackStripArea().contains (p))
    {
        if (where.kind != Kind::track)
            return;

        const auto shape = trackStripShape (where.index);
        const auto trackId = getTrackIdForStrip (where.index);
        // Sends can be hit only on an unfolded strip that is not external. In the other cases the
        // slot stays -1, which leads to the menu of the whole track.
        const int slot = shape.expanded && ! shape.external ? findSendSlotAt ({ where.u, p.y }, shape.instrument, shape.sendCount) : -1;

        // The slot decides which menu is meant, before the hook is tested. If a send was hit but
        // its hook is unset, nothing opens; the track menu does not step in.
        if (slot >= 0 && ! shape.instrument)
        {
            if (onAudioSendMenu)
                onAudioSendMenu (trackId, slot, this);
        }
        else if (slot >= 0)
        {
            if (onInstrumentSendMenu)
                onInstrumentSendMenu (trackId, slot, this);
        }
        else if (onTrackMenu)
        {
            onTrackMenu (trackId, this);
        }
        // Returning here keeps a right press from reaching pressTrackStrip, where it would change
        // the selection or start a drag.
        return;
    }

    switch (where.kind)
    {
        case Kind::master: pressMasterStrip (e, where.u); break;
        case Kind::aux:
        case Kind::group: pressBusStrip (e, where); break;
        case Kind::track: pressTrackStrip (e, where); break;
        case Kind::none: break;
    }
}

void MixerView::pressMasterStrip (const juce::MouseEvent& e, int u)
{
    const auto hit = hitTestMasterStrip (u, e.y, getHeight(), compact);

    switch (hit.control)
    {
        case MixerControl::meter:
            clearMasterPeak();
            break;

        case MixerControl::muteButton:
            // The hook is tested before startGesture, so a mixer without this hook announces no
            // gesture. The level is passed on unchanged because the hook takes level and mute
            // together.
            if (onMasterLevel)
            {
                startGesture();
                notifyMasterLevel (model.masterVolumeDb, ! model.masterMuted);
            }
            break;

        case MixerControl::masterEqualiser:
        case MixerControl::masterCompressor:
        {
            // The first press of a double-click has already switched or opened the insert. Acting
            // on the second would switch it back or open it again.
            if (e.getNumberOfClicks() > 1)
                break;

            const bool equaliser = hit.control == MixerControl::masterEqualiser;
            if (hit.powerArea)
            {
                if (onMasterInsertsEnabled)
                {
                    startGesture();
                    // Both switch states are sent and only the pressed one is inverted. With the
                    // equaliser on and the compressor off, pressing the equaliser's power area
                    // sends false, false.
                    onMasterInsertsEnabled (equaliser ? ! model.masterEqEnabled : model.masterEqEnabled,
                                            equaliser ? model.masterCompressorEnabled : ! model.masterCompressorEnabled);
                }
            }
            else if (onOpenMasterInsert)
            {
                onOpenMasterInsert (equaliser);
            }
            break;
        }

        case MixerControl::fader:
            // The press alone changes no level; the first drag event does. No target id is stored,
            // since there is a single master and its drag has no record to check.
            dragMode = MixerDragMode::masterLevel;
            break;

        default:
            break;
    }
}

void MixerView::pressBusStrip (const juce::MouseEvent& e, const MixerStripLocation& where)
{
    const int height = getHeight();
    const bool secondPress = e.getNumberOfClicks() > 1;

    if (where.kind == Kind::aux)
    {
        // The reference below needs a valid index, and a strip position alone does not prove that
        // the model holds a record there.
        if (! juce::isPositiveAndBelow (where.index, (int) model.auxTracks.size()))
            return;

        const auto& aux = model.auxTracks[(size_t) where.index];
        // Whether an effect is set takes part in the hit test, so the same point can mean
        // different controls on two auxiliary strips. The double-click and tooltip code pass the
        // same condition and must keep doing so.
        const auto hit = hitTestAuxStrip (where.u, e.y, height, compact, aux.effect != 0);

        // The right button opens the menu from anywhere on the strip, even over the fader. This is
        // decided before the switch, so such a press cannot start a drag or change the mute.
        if (e.mods.isRightButtonDown() || hit.control == MixerControl::menuButton)
        {
            if (onAuxMenu)
                onAuxMenu (aux.id, this);
            return;
        }

        switch (hit.control)
        {
            case MixerControl::effectRow:
                if (onChooseAuxEffect)
                    onChooseAuxEffect (aux.id);
                break;
            case MixerControl::effectButton:
                if (onOpenAuxEffect)
                    onOpenAuxEffect (aux.id);
                break;
            case MixerControl::meter:
                // Meter indices run through the tracks, then the groups, then the auxiliaries.
                // With 6 tracks and 2 groups, the auxiliary at index 1 has meter 6 + 2 + 1 = 9.
                // The order must match the one in which setMeterLevels receives the strips.
                clearStripPeak (trackCount() + (int) model.groupTracks.size() + where.index);
                break;
            case MixerControl::muteButton:
                if (onAuxLevel)
                {
                    startGesture();
                    onAuxLevel (aux.id, aux.volumeDb, ! aux.muted);
                }
                break;
            case MixerControl::fader:
                // Index and id are stored together because mouseDrag needs both: the index finds
                // the record and the id proves that it is still the same one.
                dragTargetId = aux.id;
                dragAuxIndex = where.index;
                dragMode = MixerDragMode::auxLevel;
                break;
            default:
                break;
        }
        return;
    }

    if (! juce::isPositiveAndBelow (where.index, (int) model.groupTracks.size()))
        return;

    const auto& group = model.groupTracks[(size_t) where.index];
    // Unfolding a group shows its inserts, so the hit test needs the fold state to tell which
    // control lies under the pointer.
    const auto hit = hitTestGroupStrip (where.u, e.y, height, compact, expandedStripIds.contains (group.id));

    if (e.mods.isRightButtonDown() || hit.control == MixerControl::menuButton)
    {
        if (onGroupMenu)
            onGroupMenu (group.id, this);
        return;
    }

    switch (hit.control)
    {
        case MixerControl::foldToggle:
            if (! secondPress)
            {
                // Set before the layout changes, so that whatever follows in this double-click is
                // ignored by both mouseDown and mouseDoubleClick.
                suppressNextDoubleClick = true;
                toggleStripExpanded (group.id);
            }
            break;
        case MixerControl::meter:
            // Groups follow directly after the tracks in the meter order, so with 6 tracks the
            // group at index 1 has meter 7.
            clearStripPeak (trackCount() + where.index);
            break;
        case MixerControl::muteButton:
            if (onGroupLevel)
            {
                startGesture();
                onGroupLevel (group.id, group.volumeDb, ! group.muted);
            }
            break;
        case MixerControl::insertUpper:
        case MixerControl::insertLower:
        {
            if (secondPress)
                break;

            // On a group the upper button is always the equaliser. There is no order flag to
            // consult here, unlike on the track strips, which go through buttonIsEqualiser.
            const bool equaliser = hit.control == MixerControl::insertUpper;
            if (hit.powerArea)
            {
                if (onGroupInsertsEnabled)
                {
                    startGesture();
                    onGroupInsertsEnabled (group.id, equaliser ? ! group.eqEnabled : group.eqEnabled,
                                           equaliser ? group.compressorEnabled : ! group.compressorEnabled);
                }
            }
            else if (onOpenGroupInsert)
            {
                onOpenGroupInsert (group.id, equaliser);
            }
            break;
        }
        case MixerControl::fader:
            dragTargetId = group.id;
            dragGroupIndex = where.index;
            dragMode = MixerDragMode::groupLevel;
            break;
        default:
            break;
    }
}

void MixerView::pressTrackStrip (const juce::MouseEvent& e, const MixerStripLocation& where)
{
    const auto shape = trackStripShape (where.index);
    const auto trackId = getTrackIdForStrip (where.index);
    const auto hit = hitTestTrackStrip (shape, where.u, e.y, getHeight(), compact);
    const bool secondPress = e.getNumberOfClicks() > 1;

    // The menu button and the meter are dealt with before the selection, so opening a menu or
    // clearing a peak leaves the selected tracks as they were.
    if (hit.control == MixerControl::menuButton)
    {
        if (onTrackMenu)
            onTrackMenu (trackId, this);
        return;
    }

    if (hit.control == MixerControl::meter)
    {
        // The strip index can be used directly, since the audio strips come first. For an
        // instrument strip it lies past the end of the audio tracks, so the pointer is null and
        // the strip's own peak is cleared below.
        const auto* audio = audioTrackAt (model, where.index);
        const bool live = audio != nullptr && (audio->recordArmed || audio->inputMonitoring);

        // An armed or monitored audio track has its input peak cleared, any other strip its output
        // peak. The size test covers the case where fewer input peaks are held than there are
        // audio tracks, and then falls back to the strip peak.
        if (live && where.index < (int) meters.inputs.peaks.size())
            clearInputPeak (where.index);
        else
            clearStripPeak (where.index);
        return;
    }

    // A true result means the click was used up by the selection, so the control under the pointer
    // must not react as well.
    if (handleStripSelectionClick (trackId, e.mods))
        return;

    // The press selected the strip, so its track is the focused one from here on.
    const auto* audio = shape.instrument ? nullptr : audioTrackAt (model, selectedAudioTrackIndex);
    const auto* instrument = shape.instrument ? instrumentTrackAt (model, selectedInstrumentTrackIndex) : nullptr;

    // At most one of the two pointers can be set, because the strip's shape decides which list is
    // searched. Past this test exactly one is, so every choice below may dereference the
    // instrument when audio is null.
    if (audio == nullptr && instrument == nullptr)
        return;

    const double volume = audio != nullptr ? audio->volumeDb : instrument->volumeDb;
    const double pan = audio != nullptr ? audio->pan : instrument->pan;
    const bool muted = audio != nullptr ? audio->muted : instrument->muted;
    const bool solo = audio != nullptr ? audio->solo : instrument->solo;
    const bool armed = audio != nullptr ? audio->recordArmed : instrument->recordArmed;
    const bool monitoring = audio != nullptr ? audio->inputMonitoring : instrument->inputMonitoring;
    const bool hasMixHook = audio != nullptr ? (bool) onAudioTrackMixChanged : (bool) onInstrumentTrackMixChanged;

    // Takes the full mix so that each button alters one value and passes the others through. The
    // order inside matters: hook test, then gesture, then report.
    auto reportMix = [&] (double newVolume, double newPan, bool newMuted, bool newSolo) {
        if (! hasMixHook)
            return;
        startGesture();
        if (audio != nullptr)
            notifyAudioTrackMixChanged (*audio, newVolume, newPan, newMuted, newSolo);
        else
            notifyInstrumentTrackMixChanged (*instrument, newVolume, newPan, newMuted, newSolo);
    };

    switch (hit.control)
    {
        case MixerControl::inputButton:
            if (audio != nullptr && onChooseAudioInput)
                onChooseAudioInput (trackId);
            else if (instrument != nullptr && onChooseMidiInput)
                onChooseMidiInput (trackId);
            return;

        case MixerControl::outputButton:
            // An external instrument track sends MIDI, so its output button opens the MIDI output
            // settings instead of the choice of an audio output.
            if (shape.external)
            {
                if (onEditMidiOutput)
                    onEditMidiOutput (trackId);
            }
            else if (onChooseOutput)
            {
                onChooseOutput (trackId);
            }
            return;

        case MixerControl::muteButton:
            // The new state is the inverse of the model's. A second press would read the state
            // that the first one produced and undo it, so a double-click counts as one press here
            // and on the solo, arm and monitoring buttons.
            if (! secondPress)
                reportMix (volume, pan, ! muted, solo);
            return;

        case MixerControl::soloButton:
            if (! secondPress)
                reportMix (volume, pan, muted, ! solo);
            return;

        case MixerControl::recordArmButton:
            // Arming, like monitoring below, goes straight to its hook without startGesture, so
            // neither is announced as a gesture.
            if (! secondPress && onRecordArmChanged)
                onRecordArmChanged (trackId, ! armed);
            return;

        case MixerControl::monitoringButton:
            if (! secondPress && onInputMonitoringChanged)
                onInputMonitoringChanged (trackId, ! monitoring);
            return;

        case MixerControl::instrumentChooser:
            if (onChooseInstrument)
                onChooseInstrument (trackId);
            return;

        case MixerControl::instrumentOpenButton:
            if (onOpenInstrument)
                onOpenInstrument (trackId);
            return;

        case MixerControl::foldToggle:
            if (! secondPress)
            {
                // As for the groups, the flag comes before the fold so that the second half of a
                // double-click cannot hit a control that has moved under the pointer.
                suppressNextDoubleClick = true;
                toggleStripExpanded (trackId);
            }
            return;

        case MixerControl::insertUpper:
        case MixerControl::insertLower:
        {
            if (secondPress)
                return;

            // The two insert buttons follow the track's processing order, so the button position
            // alone does not say which insert is meant. The order has to be read from the track
            // before the press can be interpreted.
            const bool beforeEq = audio != nullptr ? audio->compressorBeforeEq : instrument->compressorBeforeEq;
            const bool equaliser = buttonIsEqualiser (hit.control, beforeEq);
            const bool eq = audio != nullptr ? audio->eqEnabled : instrument->eqEnabled;
            const bool comp = audio != nullptr ? audio->compressorEnabled : instrument->compressorEnabled;
            // Audio and instrument hooks share the same signatures, so a reference to the right
            // one lets a single code path serve both kinds of track. The same approach is used for
            // the send hooks below.
            auto& switchHook = audio != nullptr ? onAudioInsertsEnabled : onInstrumentInsertsEnabled;
            auto& openHook = audio != nullptr ? onOpenAudioInsert : onOpenInstrumentInsert;

            if (hit.powerArea)
            {
                if (switchHook)
                {
                    startGesture();
                    switchHook (trackId, equaliser ? ! eq : eq, equaliser ? comp : ! comp);
                }
            }
            else if (openHook)
            {
                openHook (trackId, equaliser);
            }
            return;
        }

        case MixerControl::sendMute:
        case MixerControl::sendPrePost:
        {
            if (secondPress)
                return;

            const bool sendIsMuted = audio != nullptr ? sendMuted (*audio, hit.sendSlot) : sendMuted (*instrument, hit.sendSlot);
            const bool sendIsPre = audio != nullptr ? sendPreFader (*audio, hit.sendSlot) : sendPreFader (*instrument, hit.sendSlot);
            auto& optionsHook = audio != nullptr ? onAudioSendOptions : onInstrumentSendOptions;

            // Mute and pre-fader are sent together with only the pressed one inverted. On a send
            // that is muted and post-fader, pressing the mute reports false, false.
            if (optionsHook)
            {
                if (hit.control == MixerControl::sendMute)
                    optionsHook (trackId, hit.sendSlot, ! sendIsMuted, sendIsPre);
                else
                    optionsHook (trackId, hit.sendSlot, sendIsMuted, ! sendIsPre);
            }
            return;
        }

        // Send drags are relative, so the press records where the mouse is and clears any amount
        // left over. The level does not jump to the pressed point, as it does for a fader once the
        // drag begins.
        case MixerControl::sendLevel:
            dragTargetId = trackId;
            dragSendIndex = hit.sendSlot;
            lastDragX = e.x;
            pendingSendDeltaDb = 0.0;
            dragMode = audio != nullptr ? MixerDragMode::audioTrackSendLevel : MixerDragMode::instrumentTrackSendLevel;
            return;

        case MixerControl::pan:
            dragTargetId = trackId;
            dragMode = audio != nullptr ? MixerDragMode::audioTrackPan : MixerDragMode::instrumentTrackPan;
            dragStartX = e.x;
            // The pan at the press is kept because mouseDrag measures from it each time, rather
            // than adding steps to the current value.
            dragStartPan = pan;
            return;

        case MixerControl::fader:
            dragTargetId = trackId;
            dragMode = audio != nullptr ? MixerDragMode::audioTrackLevel : MixerDragMode::instrumentTrackLevel;
            return;

        default:
            return;
    }
}

//==============================================================================
void MixerView::mouseDrag (const juce::MouseEvent& e)
{
    const int height = getHeight();
    // All faders end at the same bottom and differ only in their top, which depends on the kind of
    // strip and on the compact display. The drag must use the same top as the fader on screen, or
    // the level would not match the pointer.
    const int bottom = FaderTops::bottom (height);

    // A fader the view leaves no travel reports nothing rather than a level it cannot show.
    auto faderLevel = [&] (int top, double& dB) {
        // On false, dB is left untouched. The conditions below therefore call this first and
        // compare dB afterwards; swapping the two would compare the initial 0.0 or a stale value.
        if (! faderHasTravel (top, bottom))
            return false;
        dB = faderYToDb (e.y, top, bottom);
        return true;
    };

    double dB = 0.0;

    switch (dragMode)
    {
        case MixerDragMode::masterLevel:
            // The level comes from the absolute pointer position, so it is compared with the model
            // rather than with the previous event. The mute is passed through unchanged.
            if (faderLevel (FaderTops::master (height, compact), dB) && differs (dB, model.masterVolumeDb) && onMasterLevel)
            {
                startGesture();
                notifyMasterLevel (dB, model.masterMuted);
            }
            break;

        case MixerDragMode::auxLevel:
            if (const auto* target = dragTarget (model.auxTracks, dragAuxIndex, dragTargetId))
            {
                const auto& aux = *target;
                if (faderLevel (FaderTops::bus (height, compact), dB) && differs (dB, aux.volumeDb) && onAuxLevel)
                {
                    startGesture();
                    onAuxLevel (aux.id, dB, aux.muted);
                }
            }
            break;

        case MixerDragMode::groupLevel:
            if (const auto* target = dragTarget (model.groupTracks, dragGroupIndex, dragTargetId))
            {
                const auto& group = *target;
                if (faderLevel (FaderTops::bus (height, compact), dB) && differs (dB, group.volumeDb) && onGroupLevel)
                {
                    startGesture();
                    onGroupLevel (group.id, dB, group.muted);
                }
            }
            break;

        case MixerDragMode::audioTrackLevel:
            // The selected index is read again at each event. If the selection moves to another
            // track during the drag, the stored id no longer matches and the drag has no effect.
            if (const auto* track = dragTarget (model.tracks, selectedAudioTrackIndex, dragTargetId))
            {
                if (faderLevel (FaderTops::audioTrack (height, compact), dB) && differs (dB, track->volumeDb) && onAudioTrackMixChanged)
                {
                    startGesture();
                    notifyAudioTrackMixChanged (*track, dB, track->pan, track->muted, track->solo);
                }
            }
            break;

        case MixerDragMode::instrumentTrackLevel:
            if (const auto* track = dragTarget (model.instrumentTracks, selectedInstrumentTrackIndex, dragTargetId))
            {
                if (faderLevel (FaderTops::instrumentTrack (height, compact), dB) && differs (dB, track->volumeDb)
                    && onInstrumentTrackMixChanged)
                {
                    startGesture();
                    notifyInstrumentTrackMixChanged (*track, dB, track->pan, track->muted, track->solo);
                }
            }
            break;

        case MixerDragMode::audioTrackPan:
        case MixerDragMode::instrumentTrackPan:
        {
            // One pixel is worth 0.01, or 0.002 with Shift, applied to the whole distance since
            // the press. Starting at 0.30 and moving 25 pixels to the right gives 0.55, or 0.35
            // with Shift. The result is held between full left and full right.
            double pan = juce::jlimit (-1.0, 1.0, dragStartPan + (e.x - dragStartX) * (e.mods.isShiftDown() ? 0.002 : 0.01));
            // A small catch zone makes the exact centre easy to reach: 0.015 becomes 0, while 0.03
            // is kept. It comes before the comparison with the model, so small moves around the
            // centre report nothing new.
            if (std::abs (pan) < 0.02)
                pan = 0.0;

            if (dragMode == MixerDragMode::audioTrackPan)
            {
                if (const auto* track = dragTarget (model.tracks, selectedAudioTrackIndex, dragTargetId);
                    track != nullptr && differs (pan, track->pan) && onAudioTrackMixChanged)
                {
                    startGesture();
                    notifyAudioTrackMixChanged (*track, track->volumeDb, pan, track->muted, track->solo);
                }
            }
            else if (const auto* track = dragTarget (model.instrumentTracks, selectedInstrumentTrackIndex, dragTargetId);
                     track != nullptr && differs (pan, track->pan) && onInstrumentTrackMixChanged)
            {
                startGesture();
                notifyInstrumentTrackMixChanged (*track, track->volumeDb, pan, track->muted, track->solo);
            }
            break;
        }

        case MixerDragMode::audioTrackSendLevel:
        case MixerDragMode::instrumentTrackSendLevel:
            dragSendLevel (e.x, e.mods.isShiftDown());
            break;

        case MixerDragMode::none:
            break;
    }
}

// Relative: the level moves with the mouse, slow movements add up, and pushing past either end
// builds no debt to pay back on the way back.
void MixerView::dragSendLevel (int x, bool fine)
{
    // The send exists only while its auxiliary does.
    if ((dragSendIndex != 0 && dragSendIndex != 1) || dragSendIndex >= (int) model.auxTracks.size())
        return;

    // The drag mode says which list to search, and only that one is. The other pointer stays null,
    // so after the test below exactly one track is set.
    const bool audio = dragMode == MixerDragMode::audioTrackSendLevel;
    const auto* audioTrack = audio ? dragTarget (model.tracks, selectedAudioTrackIndex, dragTargetId) : nullptr;
    const auto* instrumentTrack = audio ? nullptr : dragTarget (model.instrumentTracks, selectedInstrumentTrackIndex, dragTargetId);

    if (audioTrack == nullptr && instrumentTrack == nullptr)
        return;

    // Read from the model at each event, so every step builds on the level that the hook's owner
    // actually stored after the previous one.
    const double current = audioTrack != nullptr ? sendLevel (*audioTrack, dragSendIndex) : sendLevel (*instrumentTrack, dragSendIndex);

    // Each pixel adds 0.25 dB, or 0.05 dB with Shift. From -12 dB, 8 pixels to the right ask for
    // -10 dB, or for -11.6 dB with Shift. Only the distance since the last event counts, so
    // changing Shift during the drag affects just the movement that follows.
    pendingSendDeltaDb += (x - lastDragX) * (fine ? 0.05 : 0.25);
    lastDragX = x;

    const double target = current + pendingSendDeltaDb;
    const double newLevel = pedagogical::clampSendLevelDb (target);

    // Already at 0 dB or -60 dB and still pushing outwards, the surplus is thrown away. Otherwise
    // 40 pixels past the top would store 10 dB, and the mouse would have to come back as far
    // before the level moved. The figure -59.999999 is -60 with the same tolerance as
    // valueEpsilon.
    if ((current >= -valueEpsilon && target >= 0.0) || (current <= -59.999999 && target <= -60.0))
        pendingSendDeltaDb = 0.0;

    // Unless the test above cleared it, the pending amount survives this return. A movement too
    // small to change the level is thus added to the next one instead of being lost.
    if (! differs (newLevel, current))
        return;

    auto& hook = audio ? onAudioSendLevel : onInstrumentSendLevel;
    if (! hook)
        return;

    startGesture();
    hook (audioTrack != nullptr ? audioTrack->id : instrumentTrack->id, dragSendIndex, newLevel);
    // The amount now lies in the reported level, which the next event reads back as its starting
    // point. Keeping it would count the same movement twice.
    pendingSendDeltaDb = 0.0;
}

void MixerView::mouseUp (const juce::MouseEvent&)
{
    // Clearing the mode is enough to stop the drag, and the empty id keeps a later lookup from
    // matching the old target. suppressNextDoubleClick is left alone on purpose: it has to survive
    // this release to catch the second press.
    dragMode = MixerDragMode::none;
    dragTargetId = {};
    gestureStarted = false;
    dragSendIndex = -1;
    pendingSendDeltaDb = 0.0;
}

//==============================================================================
void MixerView::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The presses of the double-click have already gone through mouseDown and may have armed a
    // drag or opened a gesture. Resetting both makes the change below a gesture of its own.
    dragMode = MixerDragMode::none;
    gestureStarted = false;

    const auto p = e.getPosition();
    if (! juce::Rectangle<int> (0, 0, getWidth(), juce::jmax (0, getHeight() - navigationBarHeight)).contains (p))
        return;

    // The first press folded or unfolded a strip, so the control now under the pointer is not the
    // one that was aimed at. The flag stays set until a single press clears it.
    if (suppressNextDoubleClick && e.getNumberOfClicks() > 1)
        return;

    const auto where = locate (p);
    const int height = getHeight();

    switch (where.kind)
    {
        case Kind::master:
            // A double-click on a fader returns it to 0 dB. A fader already there is left out, so
            // no gesture is announced for a change that would have no effect.
            if (hitTestMasterStrip (where.u, p.y, height, compact).control == MixerControl::fader
                && differs (model.masterVolumeDb, 0.0) && onMasterLevel)
            {
                startGesture();
                notifyMasterLevel (0.0, model.masterMuted);
            }
            break;

        case Kind::aux:
            if (juce::isPositiveAndBelow (where.index, (int) model.auxTracks.size()))
            {
                const auto& aux = model.auxTracks[(size_t) where.index];
                // The hit test takes the same arguments as in pressBusStrip, so press and
                // double-click agree on what lies under the pointer. Here only the name and the
                // fader respond.
                const auto hit = hitTestAuxStrip (where.u, p.y, height, compact, aux.effect != 0);

                if (hit.control == MixerControl::name && onRenameAux)
                    onRenameAux (aux.id);
                else if (hit.control == MixerControl::fader && differs (aux.volumeDb, 0.0) && onAuxLevel)
                {
                    startGesture();
                    onAuxLevel (aux.id, 0.0, aux.muted);
                }
            }
            break;

        case Kind::group:
            if (juce::isPositiveAndBelow (where.index, (int) model.groupTracks.size()))
            {
                const auto& group = model.groupTracks[(size_t) where.index];
                const auto hit = hitTestGroupStrip (where.u, p.y, height, compact, expandedStripIds.contains (group.id));

                if (hit.control == MixerControl::name && onRenameGroup)
                    onRenameGroup (group.id);
                else if (hit.control == MixerControl::fader && differs (group.volumeDb, 0.0) && onGroupLevel)
                {
                    startGesture();
                    onGroupLevel (group.id, 0.0, group.muted);
                }
            }
            break;

        case Kind::track:
            doubleClickTrackStrip (where, p.y);
            break;

        case Kind::none:
            break;
    }
}

void MixerView::doubleClickTrackStrip (const MixerStripLocation& where, int y)
{
    const auto shape = trackStripShape (where.index);
    const auto* audio = shape.instrument ? nullptr : audioTrackAt (model, where.index);
    // The track is found from the strip itself, not from the selection as in pressTrackStrip. With
    // 4 audio tracks, strip 6 is instrument track 2.
    const auto* instrument = shape.instrument ? instrumentTrackAt (model, where.index - audioCount()) : nullptr;

    if (audio == nullptr && instrument == nullptr)
        return;

    const auto trackId = audio != nullptr ? audio->id : instrument->id;
    const auto hit = hitTestTrackStrip (shape, where.u, y, getHeight(), compact);

    // An external strip skips the sends, pan and fader altogether, which leaves renaming as the
    // only thing a double-click can do on it.
    if (! shape.external)
    {
        // These controls have already reacted to the press. Leaving here also keeps the
        // double-click from being taken for a rename.
        if (hit.control == MixerControl::instrumentChooser || hit.control == MixerControl::instrumentOpenButton
            || hit.control == MixerControl::foldToggle)
            return;

        // Any hit on a send ends here, but only its level reacts, by going to -60 dB, the bottom
        // of the send range. If it is already there, nothing is reported.
        if (hit.sendSlot >= 0)
        {
            const double level = audio != nullptr ? sendLevel (*audio, hit.sendSlot) : sendLevel (*instrument, hit.sendSlot);
            auto& hook = audio != nullptr ? onAudioSendLevel : onInstrumentSendLevel;

            if (hit.control == MixerControl::sendLevel && std::abs (level + 60.0) > valueEpsilon && hook)
            {
                startGesture();
                hook (trackId, hit.sendSlot, -60.0);
            }
            return;
        }

        const double volume = audio != nullptr ? audio->volumeDb : instrument->volumeDb;
        const double pan = audio != nullptr ? audio->pan : instrument->pan;
        const bool muted = audio != nullptr ? audio->muted : instrument->muted;
        const bool solo = audio != nullptr ? audio->solo : instrument->solo;
        const bool hasMixHook = audio != nullptr ? (bool) onAudioTrackMixChanged : (bool) onInstrumentTrackMixChanged;

        auto reportMix = [&] (double newVolume, double newPan) {
            if (! hasMixHook)
                return;
            startGesture();
            if (audio != nullptr)
                notifyAudioTrackMixChanged (*audio, newVolume, newPan, muted, solo);
            else
                notifyInstrumentTrackMixChanged (*instrument, newVolume, newPan, muted, solo);
        };

        if (hit.control == MixerControl::pan)
        {
            // A pan already at the centre, like a fader already at 0 dB below, reports nothing,
            // and so opens no gesture.
            if (std::abs (pan) > valueEpsilon)
                reportMix (volume, 0.0);
            return;
        }

        if (hit.control == MixerControl::fader)
        {
            if (std::abs (volume) > valueEpsilon)
                reportMix (0.0, pan);
            return;
        }
    }

    // The name is recognised by its position rather than by the hit test. It comes last so that
    // the controls handled above take precedence, and the limit of 114 keeps it clear of the menu
    // button, whose tooltip zone begins there.
    if (y >= 4 && y <= 32 && where.u < 114 && onRenameTrack)
        onRenameTrack (trackId);
}

//==============================================================================
void MixerView::mouseMove (const juce::MouseEvent& e)
{
    // The hover position must be updated first, since the tooltip is looked up from it.
    moveHoverTo (e.getPosition());
    const auto tip = tooltipAt (hoverPosition);
    setTooltip (tip.text);
    setMouseCursor (tip.cursor);
}

void MixerView::mouseExit (const juce::MouseEvent&)
{
    // This point lies outside every strip and is also the initial value, so hovered() gives false
    // for each control and the old highlight disappears with the repaint.
    moveHoverTo ({ -1000, -1000 });
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setTooltip ({});
}

// A highlight lies within the strip under the pointer: the strips it leaves and enters repaint.
void MixerView::moveHoverTo (juce::Point<int> position)
{
    // Gives the full-height rectangle of the strip at a point, or an empty one outside the strips,
    // for which repaint has nothing to do. It must match the painted layout, or part of a
    // highlight would stay behind.
    const auto stripAt = [this] (juce::Point<int> p) -> juce::Rectangle<int> {
        if (! getLocalBounds().contains (p))
            return {};
        const auto cols = columns();
        const auto where = locate (p);
        switch (where.kind)
        {
            // Track strips are placed from the scroll position. With strip 3 shown first, strip 5
            // begins two strip widths from the left edge.
            case MixerStripLocation::Kind::track: return { trackStripWidth * (where.index - firstVisibleStrip), 0, trackStripWidth, getHeight() };
            case MixerStripLocation::Kind::group: return { cols.groupLeft (where.index), 0, busStripWidth, getHeight() };
            case MixerStripLocation::Kind::aux: return { cols.auxLeft (where.index), 0, busStripWidth, getHeight() };
            case MixerStripLocation::Kind::master: return { cols.masterLeft(), 0, masterStripWidth, getHeight() };
            case MixerStripLocation::Kind::none: break;
        }
        return {};
    };

    // The old strip has to be worked out before hoverPosition is overwritten. When the pointer
    // stays within one strip, both rectangles are the same, and that strip is still repainted
    // because the highlight may have moved from one control to another.
    const auto left = stripAt (hoverPosition);
    hoverPosition = position;
    repaint (left);
    repaint (stripAt (position));
}

MixerView::Tip MixerView::tooltipAt (juce::Point<int> p) const
{
    using Cursor = juce::MouseCursor::StandardCursorType;
    const auto cols = columns();
    const int height = getHeight();
    auto tip = [] (const juce::String& text, Cursor cursor) { return Tip { text, cursor }; };

    const auto fixedText = translateInterfaceText (
        juce::String::fromUTF8 ("Les groupes, auxiliaires et le master restent fixes pendant le défilement des pistes."));

    // The navigation bar is tested before the strips, since it takes no strip gesture. Its left
    // part invites scrolling, while the part under the fixed strips explains why they do not move.
    if (p.y >= juce::jmax (0, height - navigationBarHeight))
    {
        if (p.x < cols.trackAreaWidth())
            return { translateInterfaceText ("Naviguer horizontalement parmi les pistes du mixeur"), juce::MouseCursor::PointingHandCursor };
        return { fixedText, juce::MouseCursor::NormalCursor };
    }

    const int fixedLeft = cols.groupLeft (0);
    // This is the gap between the scrolling tracks and the first fixed strip, where there is no
    // control to describe.
    if (p.x >= cols.trackAreaWidth() && p.x < fixedLeft)
        return { fixedText, juce::MouseCursor::NormalCursor };

    const auto where = locate (p);
    const auto hand = juce::MouseCursor::PointingHandCursor;
    const auto upDown = juce::MouseCursor::UpDownResizeCursor;

    switch (where.kind)
    {
        case Kind::master:
        {
            // The tooltips use the same hit tests as the presses, so a hint describes the control
            // that would react. A control added to one side needs its counterpart on the other.
            const auto hit = hitTestMasterStrip (where.u, p.y, height, compact);
            switch (hit.control)
            {
                case MixerControl::masterEqualiser:
                case MixerControl::masterCompressor:
                    return hit.powerArea ? tip (translateInterfaceText (juce::String::fromUTF8 ("Activer ou désactiver l’insert master")), hand)
                                         : tip (translateInterfaceText (juce::String::fromUTF8 ("Ouvrir les réglages de l’insert master")), hand);
                case MixerControl::meter: return { meterTooltip(), hand };
                case MixerControl::fader: return tip (translateInterfaceText (juce::String::fromUTF8 ("Glisser verticalement : niveau master · Double-clic : 0 dB")), upDown);
                default: return {};
            }
        }

        case Kind::aux:
        {
            if (! juce::isPositiveAndBelow (where.index, (int) model.auxTracks.size()))
                return {};

            const auto hit = hitTestAuxStrip (where.u, p.y, height, compact, model.auxTracks[(size_t) where.index].effect != 0);
            switch (hit.control)
            {
                case MixerControl::name: return tip (translateInterfaceText (juce::String::fromUTF8 ("Double-clic : renommer l’auxiliaire")), juce::MouseCursor::IBeamCursor);
                case MixerControl::menuButton: return tip (translateInterfaceText (juce::String::fromUTF8 ("Options de l’auxiliaire")), hand);
                case MixerControl::effectRow: return tip (translateInterfaceText ("Choisir le traitement de ce retour auxiliaire"), hand);
                case MixerControl::effectButton:
                    return tip (translateInterfaceText (juce::String::fromUTF8 ("Ouvrir les réglages de l’effet · retour maintenu à 100 % wet")), hand);
                case MixerControl::muteButton: return tip (translateInterfaceText (juce::String::fromUTF8 ("Muet — coupe cet auxiliaire")), hand);
                case MixerControl::meter: return { meterTooltip(), hand };
                case MixerControl::fader:
                    return tip (translateInterfaceText (juce::String::fromUTF8 ("Glisser verticalement : niveau auxiliaire · Double-clic : 0 dB")), upDown);
                default: return {};
            }
        }

        case Kind::group:
        {
            if (! juce::isPositiveAndBelow (where.index, (int) model.groupTracks.size()))
                return {};

            // The fold state serves twice: it selects the layout for the hit test, and it decides
            // whether the toggle offers to fold or to unfold.
            const bool expanded = expandedStripIds.contains (model.groupTracks[(size_t) where.index].id);
            const auto hit = hitTestGroupStrip (where.u, p.y, height, compact, expanded);
            switch (hit.control)
            {
                case MixerControl::name: return tip (translateInterfaceText ("Double-clic : renommer le groupe"), juce::MouseCursor::IBeamCursor);
                case MixerControl::menuButton: return tip (translateInterfaceText ("Options du groupe"), hand);
                case MixerControl::foldToggle:
                    return expanded ? tip (translateInterfaceText ("Replier les inserts du groupe"), hand) : tip (translateInterfaceText (juce::String::fromUTF8 ("Déployer les inserts du groupe")), hand);
                case MixerControl::muteButton: return tip (translateInterfaceText (juce::String::fromUTF8 ("Muet — coupe ce groupe")), hand);
                case MixerControl::insertUpper:
                case MixerControl::insertLower:
                    return hit.powerArea ? tip (translateInterfaceText (juce::String::fromUTF8 ("Activer ou désactiver l’insert du groupe")), hand)
                                         : tip (translateInterfaceText (juce::String::fromUTF8 ("Ouvrir les réglages de l’insert du groupe")), hand);
                case MixerControl::meter: return { meterTooltip(), hand };
                case MixerControl::fader: return tip (translateInterfaceText (juce::String::fromUTF8 ("Glisser verticalement : niveau groupe · Double-clic : 0 dB")), upDown);
                default: return {};
            }
        }

        case Kind::track: return trackStripTooltip (where, p.y);
        case Kind::none: break;
    }

    return {};
}

MixerView::Tip MixerView::trackStripTooltip (const MixerStripLocation& where, int y) const
{
    auto tip = [] (const juce::String& text, juce::MouseCursor::StandardCursorType cursor) { return Tip { text, cursor }; };
    const auto hand = juce::MouseCursor::PointingHandCursor;
    const auto leftRight = juce::MouseCursor::LeftRightResizeCursor;

    const auto shape = trackStripShape (where.index);
    const auto* audio = shape.instrument ? nullptr : audioTrackAt (model, where.index);
    const auto* instrument = shape.instrument ? instrumentTrackAt (model, where.index - audioCount()) : nullptr;

    if (audio == nullptr && instrument == nullptr)
        return {};

    const int u = where.u;

    // The menu button and the name are matched by position, ahead of the hit test. A point in this
    // row that fits neither range carries on to the hit test below.
    if (y >= 4 && y <= 30)
    {
        if (u >= 114 && u <= 134)
            return tip (translateInterfaceText ("Options de la piste"), hand);
        if (u >= -4 && u <= 113)
            return tip (translateInterfaceText ("Double-clic : renommer la piste"), juce::MouseCursor::IBeamCursor);
    }

    const auto hit = hitTestTrackStrip (shape, u, y, getHeight(), compact);
    const auto& name = audio != nullptr ? audio->name : instrument->name;

    switch (hit.control)
    {
        case MixerControl::inputButton:
        {
            if (audio != nullptr)
                return tip (translateInterfaceText (juce::String::fromUTF8 ("Choisir l’entrée audio")), hand);

            // Without the hook there is nothing to ask, so the input counts as available and the
            // warning is left out.
            const bool available = ! isMidiInputAvailable || isMidiInputAvailable (*instrument);
            // The device name is inserted as it is, between phrases that are translated
            // separately. An empty name stands for all inputs and gets its own translated phrase.
            auto text = translateInterfaceText (juce::String::fromUTF8 ("Choisir l’entrée MIDI · "))
                        + (instrument->midiInputName.isNotEmpty() ? instrument->midiInputName
                                                                  : translateInterfaceText (juce::String::fromUTF8 ("Toutes les entrées")));
            if (! available)
                text << translateInterfaceText (juce::String::fromUTF8 (" · INDISPONIBLE"));
            text << translateInterfaceText (juce::String::fromUTF8 (" · Le point rouge signale une activité MIDI"));
            return { text, hand };
        }

        case MixerControl::outputButton:
            if (audio != nullptr)
                return tip (translateInterfaceText ("Choisir la sortie de la piste"), hand);
            return shape.external ? tip (translateInterfaceText ("Choisir la sortie et le canal MIDI"), hand)
                                  : tip (translateInterfaceText ("Choisir la sortie audio de la piste instrument"), hand);

        case MixerControl::muteButton: return tip (translateInterfaceText (juce::String::fromUTF8 ("Muet — coupe cette piste")), hand);
        case MixerControl::soloButton: return tip (translateInterfaceText (juce::String::fromUTF8 ("Solo — écoute cette piste seule")), hand);
        case MixerControl::recordArmButton:
            return audio != nullptr ? tip (translateInterfaceText (juce::String::fromUTF8 ("Armer l’enregistrement audio")), hand)
                                    : tip (translateInterfaceText ("Armer la capture MIDI dans un nouveau clip"), hand);
        case MixerControl::monitoringButton:
            return audio != nullptr ? tip (translateInterfaceText (juce::String::fromUTF8 ("Monitoring audio — écouter l’entrée en direct")), hand)
                                    : tip (translateInterfaceText (juce::String::fromUTF8 ("Monitoring MIDI — écouter/jouer l’entrée en direct")), hand);

        case MixerControl::foldToggle:
        {
            // The sentence is built in pieces around the track name, so the translated texts stay
            // constant whatever the track is called.
            const auto prefix = shape.expanded ? translateInterfaceText (juce::String::fromUTF8 ("Replier les inserts et départs de « "))
                                               : translateInterfaceText (juce::String::fromUTF8 ("Déployer les inserts et départs de « "));
            return { prefix + name + translateInterfaceText (juce::String::fromUTF8 (" »")), hand };
        }

        case MixerControl::instrumentChooser:
            return tip (translateInterfaceText (juce::String::fromUTF8 ("Choisir l’instrument interne : synthétiseur, sampler ou groovebox")), hand);
        case MixerControl::instrumentOpenButton: return tip (translateInterfaceText (juce::String::fromUTF8 ("Ouvrir l’instrument")), hand);

        case MixerControl::insertUpper:
        case MixerControl::insertLower:
            if (instrument != nullptr)
                return hit.powerArea ? tip (translateInterfaceText (juce::String::fromUTF8 ("Activer ou désactiver l’insert de l’instrument")), hand)
                                     : tip (translateInterfaceText (juce::String::fromUTF8 ("Ouvrir les réglages de l’insert de l’instrument")), hand);
            return hit.powerArea ? tip (translateInterfaceText (juce::String::fromUTF8 ("Activer ou désactiver l’insert")), hand)
                                 : tip (translateInterfaceText (juce::String::fromUTF8 ("Ouvrir les réglages de l’insert")), hand);

        case MixerControl::sendLevel:
            return instrument != nullptr
                       ? tip (translateInterfaceText (juce::String::fromUTF8 ("Glisser horizontalement : niveau du départ instrument · Maj : précision · Double-clic : −∞ · Clic droit : options")),
                              leftRight)
                       : tip (translateInterfaceText (juce::String::fromUTF8 ("Glisser horizontalement : niveau du départ · Maj : précision · Double-clic : −∞ · Clic droit : options")),
                              leftRight);
        case MixerControl::sendMute: return tip (translateInterfaceText (juce::String::fromUTF8 ("Muet du départ — le niveau reste mémorisé")), hand);
        case MixerControl::sendPrePost: return tip (translateInterfaceText (juce::String::fromUTF8 ("Basculer entre pré-fader et post-fader")), hand);
        // The rest of a send's area does nothing on a left press, so it keeps the normal cursor
        // and only points to the right-click menu.
        case MixerControl::sendElsewhere: return tip (translateInterfaceText (juce::String::fromUTF8 ("Clic droit : options du départ")), juce::MouseCursor::NormalCursor);

        case MixerControl::pan:
            return tip (translateInterfaceText (juce::String::fromUTF8 ("Glisser horizontalement : panoramique · Maj : précision · Double-clic : centre")), leftRight);
        case MixerControl::meter: return { meterTooltip(), hand };
        case MixerControl::fader:
            return tip (translateInterfaceText (juce::String::fromUTF8 ("Glisser verticalement : niveau de piste · Double-clic : 0 dB")), juce::MouseCursor::UpDownResizeCursor);

        default:
            break;
    }

    // Reached only when the hit control had no tooltip of its own. The lower part of an external
    // strip then explains why no inserts are found there.
    if (shape.external && y >= 96)
        return tip (translateInterfaceText (juce::String::fromUTF8 ("Le signal audio reste dans le destinataire externe : aucun insert audio Zendrel ne s’applique ici.")),
                    juce::MouseCursor::NormalCursor);

    return {};
}

} // namespace zendrel
