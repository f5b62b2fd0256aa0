// Every wired toolbar button, view hook and controller callback reaches its operation: each case
// fires the callback as the view or the button does and checks what the real operation changed,
// so that a swapped argument or a hook wired to the wrong operation shows.

#include "app/LiveShellSupport.h"
#include "app/ModelessEditorWindow.h"
#include "editors/PianoRollComponent.h"

namespace zendrel::test
{
namespace
{
// Builds a live main window over a prepared project, fires one callback by hand and looks for the
// effect in the model, the engine, the dialogs or the other view. The table holds a fire and an
// expect function for each hook, and one parameterised test runs each pair on a fresh window.
// Dialogs are recorded, and the cases read menus and prompts back and answer them through
// answers(). The last test leaves the hooks and follows a message from the controller to a MIDI
// port.
class HookWiring : public LiveShellFixture
{
public:
    using LiveShellFixture::boxes;
    using LiveShellFixture::model;

    HookWiring()
    {
        // Set in the constructor, so the ports are there before makeRig creates the window. The
        // controller's port stands second, which lets the last test tell it from a plain first
        // choice.
        midi->outputs = enginetest::ports ({ { "Synth externe", "30:0" }, { "Minilab3 MIDI", "32:0" } });
    }

    // Twelve audio tracks (the first on "In 1", the second on an input that does not exist, the
    // third holding two touching clips over a 4 s file), an instrument track on "Keys" with a
    // MIDI clip, one on a port that has gone, an external MIDI track, an auxiliary, a group and
    // a marker.
    MainComponent& makeRig()
    {
        // arrangement() and mixer() go through the main window, so this call has to come before a
        // case uses them.
        auto& m = makeLiveMain();
        // With snapping on, times such as 0.25 or 0.125 could be pulled to the grid and the exact
        // comparisons would fail.
        model().snapEnabled = false;
        for (int i = 0; i < 12; ++i)
        {
            // The reference serves only until the next track is added; the id is what the cases
            // keep.
            auto& track = model().addAudioTrack (1, "Piste " + juce::String (i + 1));
            track.inputName = i == 1 ? "In 9" : "In 1";
            trackIds.add (track.id);
        }
        auto& keys = model().addInstrumentTrack ("Clavier");
        // With the id empty, only the name is left to find the port by.
        keys.midiInputId = {};
        keys.midiInputName = "Keys";
        keysTrackId = keys.id;
        // Starts at beat 0 and lasts 4 beats; the MIDI trim cases count from these numbers.
        midiClipId = model().addMidiClip (keys, 0.0, 4.0, "Motif").id;
        auto& gone = model().addInstrumentTrack ("Ancien clavier");
        gone.midiInputId = {};
        gone.midiInputName = "Gone";
        goneTrackId = gone.id;
        auto& external = model().addInstrumentTrack ("Expandeur");
        // The only track of this type in the rig, and so the only one whose MIDI output can be
        // edited.
        external.instrument = pedagogical::externalInstrumentType;
        externalTrackId = external.id;
        auxId = model().addAuxTrack()->id;
        groupId = model().addGroupTrack ("Cordes")->id;
        markerId = model().addMarker (2.0, "Refrain").id;

        const auto media = wav ("dc.wav", 1, 48000.0, 4.0);
        // Left covers 0 to 1 s and right 1 to 2 s. Each uses 1 s of a 4 s file, which leaves sound
        // beyond the joint for the junction and crossfade cases.
        auto& left = model().appendAudioClip (model().tracks[2], media, 4.0);
        left.durationSeconds = 1.0;
        clipId = left.id;
        auto& right = model().appendAudioClip (model().tracks[2], media, 4.0);
        right.startSeconds = 1.0;
        // The same place in beats: 1 s is 2 beats at 120 BPM. Both fields are written because the
        // clip is edited directly here.
        right.startBeats = 2.0;
        right.durationSeconds = 1.0;
        // Right continues the file where left stops, so the sound runs on across the joint.
        right.sourceOffsetSeconds = 1.0;
        rightClipId = right.id;

        // The tracks and clips were written straight into the model, so the engine is brought up
        // to date once, at the end. None of this adds an undo entry, which is why the cases can
        // count entries from zero.
        m.syncEngineFromProject (false);
        // The scrolling cases need a window in which the last of the twelve audio tracks does not
        // fit.
        m.setSize (1180, 760);
        return m;
    }

    // Searches the audio tracks on each call, because a clip may have changed track or gone. Null
    // means that no audio track holds it. The pointer should not be kept across a change to the
    // model.
    const pedagogical::AudioClip* audioClip (const juce::String& id)
    {
        for (auto& track : model().tracks)
            for (auto& clip : track.clips)
                if (clip.id == id)
                    return &clip;
        return nullptr;
    }

    std::vector<RecordingDialogs::Shown> shown (RecordingDialogs::Kind kind) const { return dialogs.shownOfKind (kind); }

    ArrangementView& arrangement() { return *main->getArrangementView(); }
    MixerView& mixer() { return *main->getMixerView(); }
    size_t undoDepth() { return MainComponentTestAccess::undoDepth (*main); }

    juce::StringArray trackIds;
    juce::String keysTrackId, goneTrackId, externalTrackId, auxId, groupId, markerId, midiClipId;
    juce::String clipId, rightClipId; // touching, on the third track
    // Lets the table lambdas and the free functions, which are not members, read and answer the
    // recorded dialogs.
    RecordingDialogs& answers() { return dialogs; }
};

// One hook: fire calls it on the prepared window and expect then checks the effect. Some fire
// functions hold checks of their own, where a state in between matters.
struct HookCase
{
    const char* name;
    // Receives the fixture and the window as arguments, since the table exists before either of
    // them.
    std::function<void (HookWiring&, MainComponent&)> fire;
    std::function<void (HookWiring&, MainComponent&)> expect;
};

// GoogleTest finds this function by the argument's type and prints the name of a failing case, not
// the bytes of the object.
void PrintTo (const HookCase& c, std::ostream* os)
{
    *os << c.name;
}

class EveryHook : public HookWiring, public ::testing::WithParamInterface<HookCase>
{
};

// The window is built again for each case, so no case sees what another one changed.
TEST_P (EveryHook, ReachesItsOperation)
{
    auto& m = makeRig();
    GetParam().fire (*this, m);
    GetParam().expect (*this, m);
}

juce::Button& toolbar (MainComponent& m, int index)
{
    return MainComponentTestAccess::toolbarButton (m, index);
}

void click (juce::Button& button)
{
    // An ASSERT in a helper ends only the helper, so after a failure here the expect part of the
    // case still runs.
    ASSERT_TRUE (button.isEnabled());
    ASSERT_TRUE (button.onClick != nullptr);
    // Calls the handler directly, so its effect is there on return; juce's triggerClick would post
    // the click for later.
    button.onClick();
}

void expectOneBox (HookWiring& f, const juce::String& title, const juce::String& message)
{
    const auto shown = f.boxes();
    // The count is asserted before the first box is read, so a missing box is reported and an
    // empty list is not indexed.
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, title);
    EXPECT_EQ (shown[0].message, message);
}

const pedagogical::AudioTrack& audioTrack (HookWiring& f, int index)
{
    // Looked up by id on each call. The result is dereferenced at once, so the index must name a
    // track that still exists.
    return *f.model().findAudioTrack (f.trackIds[index]);
}

// Arming and monitoring from a gesture make one undo entry each; from a rebuild they would not.
void expectArmedWithOneEntry (HookWiring& f, MainComponent&)
{
    EXPECT_TRUE (audioTrack (f, 0).recordArmed);
    EXPECT_EQ (f.undoDepth(), 1u);
}

void expectMonitoringWithOneEntry (HookWiring& f, MainComponent&)
{
    EXPECT_TRUE (audioTrack (f, 0).inputMonitoring);
    EXPECT_EQ (f.undoDepth(), 1u);
}

void expectGestureEntry (HookWiring& f, MainComponent& m)
{
    // The start of a gesture already files the undo entry, before anything has moved, and keeps a
    // snapshot of the project. Twelve is the number of audio tracks in the rig.
    EXPECT_EQ (f.undoDepth(), 1u);
    ASSERT_TRUE (MainComponentTestAccess::gestureSnapshot (m).has_value());
    EXPECT_EQ (MainComponentTestAccess::gestureSnapshot (m)->tracks.size(), 12u);
}

// The available-input hooks answer as the operation does, for a present and an absent input.
template <typename View>
void expectInputAvailability (View& view, HookWiring& f)
{
    // Calling an unset std::function throws, so the presence of both hooks is asserted before they
    // are used.
    ASSERT_TRUE (view.isAudioInputAvailable != nullptr && view.isMidiInputAvailable != nullptr);
    // Each kind has a present and an absent input: In 1 and Keys exist, In 9 and Gone do not.
    EXPECT_TRUE (view.isAudioInputAvailable (audioTrack (f, 0)));
    EXPECT_FALSE (view.isAudioInputAvailable (audioTrack (f, 1)));
    EXPECT_TRUE (view.isMidiInputAvailable (*f.model().findInstrumentTrack (f.keysTrackId)));
    EXPECT_FALSE (view.isMidiInputAvailable (*f.model().findInstrumentTrack (f.goneTrackId)));
}

// A template, because audio and instrument tracks are different types that share these four field
// names.
template <typename Track>
void expectMix (const Track& track, double volumeDb, double pan, bool muted, bool solo)
{
    EXPECT_DOUBLE_EQ (track.volumeDb, volumeDb);
    EXPECT_DOUBLE_EQ (track.pan, pan);
    EXPECT_EQ (track.muted, muted);
    EXPECT_EQ (track.solo, solo);
}

// A prompt with that title whose first field starts from the text given: the id reached its record.
void expectPrompt (HookWiring& f, const juce::String& title, const juce::String& initialText)
{
    const auto prompts = f.shown (RecordingDialogs::Kind::prompt);
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_EQ (prompts[0].title, title);
    // The next line reads the first field, so there must be one.
    ASSERT_FALSE (prompts[0].fields.empty());
    EXPECT_EQ (prompts[0].fields[0].initialText, initialText);
}

void expectMenuOn (HookWiring& f, juce::Component& anchor)
{
    const auto menus = f.shown (RecordingDialogs::Kind::menu);
    ASSERT_EQ (menus.size(), 1u);
    // Compares addresses: the menu must be attached to the very component that was passed to the
    // hook.
    EXPECT_EQ (menus[0].menuTarget, &anchor);
}

// The first item that can be chosen.
int firstEnabledItem (const juce::PopupMenu& menu)
{
    // Id 0 belongs to entries such as separators and headings, which cannot be chosen. It is also
    // the result when nothing qualifies, and the value juce gives for a menu closed without a
    // choice.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isEnabled && it.getItem().itemID != 0)
            return it.getItem().itemID;
    return 0;
}

// Neighbouring arguments of one type are given different values, for instance true beside false or
// 0.1 beside 0.2, so exchanging them in the wiring changes the result. A new case should keep to
// this.
const HookCase hookCases[] = {
    // Toolbar.
    { "play", [] (HookWiring&, MainComponent& m) { click (toolbar (m, 0)); },
      [] (HookWiring&, MainComponent& m) { EXPECT_TRUE (m.getEdit()->getTransport().isPlaying()); } },
    { "stop",
      [] (HookWiring&, MainComponent& m) {
          // Stop is fired while playing and away from 0, so both of its effects can be seen:
          // playback ends and the position returns to the start.
          m.getEdit()->getTransport().setPosition (3.0);
          m.getEdit()->getTransport().play();
          click (toolbar (m, 1));
      },
      [] (HookWiring&, MainComponent& m) {
          EXPECT_FALSE (m.getEdit()->getTransport().isPlaying());
          EXPECT_EQ (m.getEdit()->getTransport().getPosition(), 0.0);
      } },
    { "click", [] (HookWiring&, MainComponent& m) { click (toolbar (m, 3)); },
      [] (HookWiring& f, MainComponent& m) {
          // The model's flag and the engine's flag are separate, and the button must change both,
          // in a single undo entry.
          EXPECT_TRUE (f.model().metronomeEnabled);
          EXPECT_TRUE (m.getEdit()->clickTrackEnabled.load());
          EXPECT_EQ (f.undoDepth(), 1u);
      } },
    { "snap_menu", [] (HookWiring&, MainComponent& m) { click (toolbar (m, 4)); },
      [] (HookWiring& f, MainComponent& m) { expectMenuOn (f, toolbar (m, 4)); } },
    { "count_in_menu", [] (HookWiring&, MainComponent& m) { click (toolbar (m, 5)); },
      [] (HookWiring& f, MainComponent& m) { expectMenuOn (f, toolbar (m, 5)); } },
    { "inspector", [] (HookWiring&, MainComponent& m) { click (MainComponentTestAccess::inspectorButton (m)); },
      [] (HookWiring&, MainComponent& m) {
          // Three things must agree: the window's state, the panel's visibility and the button's
          // lit state.
          EXPECT_TRUE (m.isInspectorShown());
          EXPECT_TRUE (MainComponentTestAccess::inspector (m).isVisible());
          EXPECT_TRUE (MainComponentTestAccess::inspectorButton (m).getToggleState());
      } },

    // Arrangement.
    { "arrangement_seek", [] (HookWiring& f, MainComponent&) { f.arrangement().onSeek (2.5); },
      [] (HookWiring&, MainComponent& m) { EXPECT_DOUBLE_EQ (m.getEdit()->getTransport().getPosition(), 2.5); } },
    { "arrangement_move_refused",
      [] (HookWiring& f, MainComponent&) { f.arrangement().onMoveRefused (utf8Text ("Le clip ne peut pas commencer avant 0.")); },
      [] (HookWiring& f, MainComponent&) { expectOneBox (f, utf8Text ("Déplacement refusé"), utf8Text ("Le clip ne peut pas commencer avant 0.")); } },
    { "arrangement_gesture_start", [] (HookWiring& f, MainComponent&) { f.arrangement().onGestureStart(); }, expectGestureEntry },
    { "arrangement_undo_then_redo",
      [] (HookWiring& f, MainComponent& m) {
          // Toggling the metronome gives the undo and redo calls something to work on.
          m.toggleMetronome();
          f.arrangement().onUndoRedo (false);
          // Checked here in the middle, since the redo on the next line would hide an undo that
          // did nothing.
          EXPECT_FALSE (f.model().metronomeEnabled);
          f.arrangement().onUndoRedo (true);
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_TRUE (f.model().metronomeEnabled); } },
    { "arrangement_track_selected",
      [] (HookWiring& f, MainComponent&) {
          // Two tracks are selected in the mixer beforehand, so the result shows that the
          // selection is replaced and not extended.
          f.mixer().selectedTrackIds = { f.trackIds[0], f.trackIds[1] };
          f.arrangement().onTrackSelected (f.trackIds[3]);
      },
      [] (HookWiring& f, MainComponent&) {
          EXPECT_EQ (f.mixer().selectedTrackIds, juce::StringArray (f.trackIds[3]));
          EXPECT_EQ (f.mixer().getSelectedTrackId(), f.trackIds[3]);
      } },
    { "arrangement_no_track_selected",
      [] (HookWiring& f, MainComponent&) {
          // Something must be selected first, or an empty list afterwards would prove nothing.
          f.mixer().selectedTrackIds = { f.trackIds[0] };
          f.arrangement().onTrackSelected ({});
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_TRUE (f.mixer().selectedTrackIds.isEmpty()); } },
    { "arrangement_tracks_selected",
      [] (HookWiring& f, MainComponent&) {
          // The second argument names the track in focus. The mixer has to take it from there, as
          // the list alone does not say which of the two it is.
          f.arrangement().onTracksSelected ({ f.trackIds[2], f.trackIds[4] }, f.trackIds[4]);
      },
      [] (HookWiring& f, MainComponent&) {
          EXPECT_EQ (f.mixer().selectedTrackIds, juce::StringArray (f.trackIds[2], f.trackIds[4]));
          EXPECT_EQ (f.mixer().getSelectedTrackId(), f.trackIds[4]);
      } },
    { "arrangement_record_arm", [] (HookWiring& f, MainComponent&) { f.arrangement().onRecordArmChanged (f.trackIds[0], true); },
      expectArmedWithOneEntry },
    { "arrangement_input_monitoring",
      [] (HookWiring& f, MainComponent&) { f.arrangement().onInputMonitoringChanged (f.trackIds[0], true); },
      expectMonitoringWithOneEntry },
    { "arrangement_input_availability", [] (HookWiring&, MainComponent&) {},
      [] (HookWiring& f, MainComponent&) { expectInputAvailability (f.arrangement(), f); } },
    { "arrangement_edit_locked", [] (HookWiring& f, MainComponent&) { f.arrangement().onEditLocked(); },
      [] (HookWiring& f, MainComponent&) {
          // The hook by itself brings up the box; no take is running in this case.
          expectOneBox (f, utf8Text ("Arrangement verrouillé"),
                        utf8Text ("Arrêtez l’enregistrement avant de déplacer la tête, éditer ou importer des clips."));
      } },

    // Arrangement: clip drags, previews and commands.
    { "arrangement_audio_clip_trim_preview",
      [] (HookWiring& f, MainComponent&) { f.arrangement().onAudioClipTrimPreview (f.clipId, 0.25, 0.5, 0.125); },
      [] (HookWiring& f, MainComponent&) {
          // The three numbers arrive as start, length and offset into the file, in that order.
          const auto* clip = f.audioClip (f.clipId);
          EXPECT_DOUBLE_EQ (clip->startSeconds, 0.25);
          EXPECT_DOUBLE_EQ (clip->durationSeconds, 0.5);
          EXPECT_DOUBLE_EQ (clip->sourceOffsetSeconds, 0.125);
      } },
    { "arrangement_move_audio_clip",
      [] (HookWiring& f, MainComponent&) { EXPECT_TRUE (f.arrangement().onMoveAudioClip (f.clipId, f.trackIds[3], 2.0)); },
      [] (HookWiring& f, MainComponent&) {
          // The fourth track held no clips, so the single clip found there is the moved one, and
          // it has kept its id.
          ASSERT_EQ (f.model().tracks[3].clips.size(), 1u);
          EXPECT_EQ (f.model().tracks[3].clips[0].id, f.clipId);
          EXPECT_DOUBLE_EQ (f.model().tracks[3].clips[0].startSeconds, 2.0);
      } },
    { "arrangement_move_clips",
      [] (HookWiring& f, MainComponent&) {
          // Receives the reason when a move is refused, and is printed if the call returns false.
          juce::String error;
          EXPECT_TRUE (f.arrangement().onMoveClips ({ f.clipId, f.rightClipId }, 0.5, true, error)) << error;
      },
      [] (HookWiring& f, MainComponent&) {
          // The 0.5 is a distance, not a position: the clips go from 0 and 1 to 0.5 and 1.5, keep
          // their spacing and make one undo entry between them.
          EXPECT_DOUBLE_EQ (f.audioClip (f.clipId)->startSeconds, 0.5);
          EXPECT_DOUBLE_EQ (f.audioClip (f.rightClipId)->startSeconds, 1.5);
          EXPECT_EQ (f.undoDepth(), 1u);
      } },
    { "arrangement_trim_audio_clips",
      [] (HookWiring& f, MainComponent&) {
          // The flag after the ids picks the start edge. Moved by 0.25 s, it goes from 1 to 1.25,
          // and since the end stays at 2 the clip keeps 0.75 s.
          juce::String error;
          EXPECT_TRUE (f.arrangement().onTrimAudioClips ({ f.rightClipId }, true, 0.25, true, error)) << error;
      },
      [] (HookWiring& f, MainComponent&) {
          const auto* clip = f.audioClip (f.rightClipId);
          EXPECT_DOUBLE_EQ (clip->startSeconds, 1.25) << "trimmed from its start";
          EXPECT_DOUBLE_EQ (clip->durationSeconds, 0.75);
          EXPECT_EQ (f.undoDepth(), 1u);
      } },
    { "arrangement_junction_move_preview",
      [] (HookWiring& f, MainComponent&) { f.arrangement().onJunctionMovePreview (f.clipId, f.rightClipId, 1.5); },
      [] (HookWiring& f, MainComponent&) {
          // 1.5 is the new position of the joint. Left grows to 1.5 s; right starts later while
          // its end stays at 2, so 0.5 s of it remains.
          EXPECT_DOUBLE_EQ (f.audioClip (f.clipId)->durationSeconds, 1.5);
          EXPECT_DOUBLE_EQ (f.audioClip (f.rightClipId)->startSeconds, 1.5);
          EXPECT_DOUBLE_EQ (f.audioClip (f.rightClipId)->durationSeconds, 0.5);
      } },
    { "arrangement_clip_fades_preview",
      [] (HookWiring& f, MainComponent&) { f.arrangement().onClipFadesPreview (f.clipId, 0.1, 0.2); },
      [] (HookWiring& f, MainComponent&) {
          EXPECT_DOUBLE_EQ (f.audioClip (f.clipId)->fadeInSeconds, 0.1);
          EXPECT_DOUBLE_EQ (f.audioClip (f.clipId)->fadeOutSeconds, 0.2);
      } },
    { "arrangement_clip_gain_preview", [] (HookWiring& f, MainComponent&) { f.arrangement().onClipGainPreview (f.clipId, -6.0); },
      [] (HookWiring& f, MainComponent&) { EXPECT_DOUBLE_EQ (f.audioClip (f.clipId)->gainDb, -6.0); } },
    { "arrangement_crossfade_duration_preview",
      [] (HookWiring& f, MainComponent&) {
          // The preview alters a crossfade that exists, so one of 0.2 s is first made in the
          // model.
          ASSERT_TRUE (f.model().toggleCrossfade (f.clipId, f.rightClipId, 0.2));
          f.arrangement().onCrossfadeDurationPreview (f.clipId, f.rightClipId, 0.4);
      },
      [] (HookWiring& f, MainComponent&) {
          // Still one crossfade: its length has changed and no second one was added.
          ASSERT_EQ (f.model().tracks[2].crossfades.size(), 1u);
          EXPECT_DOUBLE_EQ (f.model().tracks[2].crossfades[0].durationSeconds, 0.4);
      } },
    { "arrangement_split",
      [] (HookWiring& f, MainComponent& m) {
          // Splitting takes the clip from the selection and the place from the transport. 0.5 s is
          // the middle of a clip that runs from 0 to 1, so the two clips on the track become
          // three.
          f.arrangement().selectClip (f.clipId);
          m.getEdit()->getTransport().setPosition (0.5);
          f.arrangement().onSplit();
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_EQ (f.model().tracks[2].clips.size(), 3u); } },
    { "arrangement_duplicate", [] (HookWiring& f, MainComponent&) { f.arrangement().onDuplicate (false); },
      [] (HookWiring& f, MainComponent&) { expectOneBox (f, utf8Text ("Aucun clip sélectionné"), utf8Text ("Sélectionnez le clip à dupliquer.")); } },
    { "arrangement_repeat", [] (HookWiring& f, MainComponent&) { f.arrangement().onDuplicate (true); },
      [] (HookWiring& f, MainComponent&) { expectOneBox (f, utf8Text ("Aucun clip sélectionné"), utf8Text ("Sélectionnez le clip à répéter.")); } },
    { "arrangement_delete_clips",
      [] (HookWiring& f, MainComponent&) {
          // The hook takes no id and works on the selection, so the clip is selected first.
          f.arrangement().selectClip (f.clipId);
          f.arrangement().onDeleteClips();
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_EQ (f.audioClip (f.clipId), nullptr); } },
    { "arrangement_toggle_clips_enabled",
      [] (HookWiring& f, MainComponent&) {
          f.arrangement().selectClip (f.clipId);
          f.arrangement().onToggleClipsEnabled();
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_FALSE (f.audioClip (f.clipId)->enabled); } },
    { "arrangement_audio_clip_menu", [] (HookWiring& f, MainComponent&) { f.arrangement().onAudioClipMenu (f.clipId, &f.arrangement()); },
      [] (HookWiring& f, MainComponent&) { expectMenuOn (f, f.arrangement()); } },
    { "arrangement_midi_clip_menu", [] (HookWiring& f, MainComponent&) { f.arrangement().onMidiClipMenu (f.midiClipId, &f.arrangement()); },
      [] (HookWiring& f, MainComponent&) { expectMenuOn (f, f.arrangement()); } },
    { "arrangement_trim_midi_clip", [] (HookWiring& f, MainComponent&) { EXPECT_TRUE (f.arrangement().onTrimMidiClip (f.midiClipId, 1.0, 2.0)); },
      [] (HookWiring& f, MainComponent&) {
          // Start and length are given in beats, unlike the audio trims above, which are in
          // seconds.
          EXPECT_DOUBLE_EQ (f.model().findMidiClip (f.midiClipId)->startBeats, 1.0);
          EXPECT_DOUBLE_EQ (f.model().findMidiClip (f.midiClipId)->lengthBeats, 2.0);
      } },
    { "arrangement_trim_midi_clips",
      [] (HookWiring& f, MainComponent&) {
          // False picks the end edge, and -1.0 is a change in beats, not a length: 4 beats become
          // 3 and the start stays at 0.
          juce::String error;
          EXPECT_TRUE (f.arrangement().onTrimMidiClips ({ f.midiClipId }, false, -1.0, true, error)) << error;
      },
      [] (HookWiring& f, MainComponent&) {
          EXPECT_DOUBLE_EQ (f.model().findMidiClip (f.midiClipId)->startBeats, 0.0) << "trimmed at its end";
          EXPECT_DOUBLE_EQ (f.model().findMidiClip (f.midiClipId)->lengthBeats, 3.0);
      } },
    { "arrangement_move_midi_clip",
      [] (HookWiring& f, MainComponent&) {
          // The receiving track's input port is absent, which must not keep it from taking a clip.
          juce::String error;
          EXPECT_TRUE (f.arrangement().onMoveMidiClip (f.midiClipId, f.goneTrackId, 8.0, error)) << error;
      },
      [] (HookWiring& f, MainComponent&) {
          const auto& clips = f.model().findInstrumentTrack (f.goneTrackId)->clips;
          ASSERT_EQ (clips.size(), 1u);
          EXPECT_DOUBLE_EQ (clips[0].startBeats, 8.0);
          // The selection follows the clip, so the mixer points to the receiving track.
          EXPECT_EQ (f.mixer().getSelectedTrackId(), f.goneTrackId);
      } },
    { "arrangement_marker_menu",
      [] (HookWiring& f, MainComponent&) {
          f.arrangement().onMarkerMenu (f.markerId, &f.arrangement());
          // Checked inside fire, because the menu must be there before its first item can be read
          // and chosen.
          expectMenuOn (f, f.arrangement());
          f.answers().chooseMenuItem (firstEnabledItem (f.shown (RecordingDialogs::Kind::menu)[0].menu));
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_TRUE (f.model().markers.empty()) << "its one item deletes that marker"; } },

    // Arrangement: tracks, markers and MIDI clips.
    { "arrangement_rename_track", [] (HookWiring& f, MainComponent&) { f.arrangement().onRenameTrack (f.trackIds[4]); },
      [] (HookWiring& f, MainComponent&) { expectPrompt (f, "Renommer la piste", "Piste 5"); } },
    { "arrangement_track_menu", [] (HookWiring& f, MainComponent&) { f.arrangement().onTrackMenu (f.trackIds[4], &f.arrangement()); },
      [] (HookWiring& f, MainComponent&) { expectMenuOn (f, f.arrangement()); } },
    { "arrangement_add_marker",
      [] (HookWiring& f, MainComponent&) {
          // The hook asks for a name, so the marker is added through the answered prompt. The name
          // travels under the key markerName.
          f.arrangement().onAddMarker (3.5);
          PromptAnswer answer;
          answer.accepted = true;
          answer.values.set ("markerName", "Pont");
          f.answers().answerPrompt (answer);
      },
      [] (HookWiring& f, MainComponent&) {
          // One of the two is the rig's own marker at 2.0. The new one is later in time and is
          // expected last.
          ASSERT_EQ (f.model().markers.size(), 2u);
          EXPECT_DOUBLE_EQ (f.model().markers.back().timeSeconds, 3.5);
          EXPECT_EQ (f.model().markers.back().name, "Pont");
      } },
    { "arrangement_create_midi_clip", [] (HookWiring& f, MainComponent&) { f.arrangement().onCreateMidiClip (f.keysTrackId, 8.0); },
      [] (HookWiring& f, MainComponent&) {
          // The rig's clip ends at beat 4, so beat 8 is free. The new clip is expected behind it
          // in the list.
          const auto& clips = f.model().findInstrumentTrack (f.keysTrackId)->clips;
          ASSERT_EQ (clips.size(), 2u);
          EXPECT_DOUBLE_EQ (clips.back().startBeats, 8.0);
      } },
    { "arrangement_open_midi_editor", [] (HookWiring& f, MainComponent&) { f.arrangement().onOpenMidiEditor (f.midiClipId); },
      [] (HookWiring& f, MainComponent& m) {
          // Editor windows are found by a key made of a prefix and an id. The two casts check the
          // type of the window and of its content, and either gives null on a mismatch.
          auto* window = dynamic_cast<ModelessEditorWindow*> (
              findEditorWindow (MainComponentTestAccess::editorWindows (m), "midi:" + f.midiClipId));
          ASSERT_NE (window, nullptr);
          auto* editor = dynamic_cast<PianoRollComponent*> (window->getEditor());
          ASSERT_NE (editor, nullptr);
          // A piano roll alone would not be enough: it must hold the clip whose id was passed.
          EXPECT_EQ (editor->getClipCopy().id, f.midiClipId);
          EXPECT_EQ (f.undoDepth(), 0u) << "opening changes nothing";
      } },
    { "arrangement_edit_midi_output_of_a_synthesiser", [] (HookWiring& f, MainComponent&) { f.arrangement().onEditMidiOutput (f.keysTrackId); },
      [] (HookWiring& f, MainComponent&) { EXPECT_TRUE (f.shown (RecordingDialogs::Kind::prompt).empty()) << "only an external track has one"; } },
    { "arrangement_edit_midi_output", [] (HookWiring& f, MainComponent&) { f.arrangement().onEditMidiOutput (f.externalTrackId); },
      [] (HookWiring& f, MainComponent&) {
          // Exactly one prompt for the external track, where the case before expects none for a
          // track with a synthesiser.
          const auto prompts = f.shown (RecordingDialogs::Kind::prompt);
          ASSERT_EQ (prompts.size(), 1u);
          EXPECT_EQ (prompts[0].title, "Sortie MIDI externe");
      } },

    // Arrangement: the instrument's choice and its editor.
    { "arrangement_choose_instrument",
      [] (HookWiring& f, MainComponent&) {
          // The hook puts up a menu, and the instrument follows from the item picked. Item 4 leads
          // to the groovebox type, so a change to the numbering of that menu breaks this case and
          // the mixer's.
          f.arrangement().onChooseInstrument (f.keysTrackId);
          f.answers().chooseMenuItem (4);
      },
      [] (HookWiring& f, MainComponent&) {
          EXPECT_EQ (f.model().findInstrumentTrack (f.keysTrackId)->instrument, pedagogical::grooveboxInstrumentType);
      } },
    { "arrangement_open_instrument", [] (HookWiring& f, MainComponent&) { f.arrangement().onOpenInstrument (f.keysTrackId); },
      [] (HookWiring& f, MainComponent& m) {
          // The key is made with the track's id, as the editor belongs to the track and not to a
          // clip.
          EXPECT_NE (findEditorWindow (MainComponentTestAccess::editorWindows (m), "instrument:" + f.keysTrackId), nullptr);
      } },

    // Arrangement: a header's fader, pan, mute and solo.
    { "arrangement_audio_track_mix", [] (HookWiring& f, MainComponent&) { f.arrangement().onAudioTrackMixChanged (f.trackIds[4], -6.0, 0.25, true, false); },
      [] (HookWiring& f, MainComponent&) { expectMix (audioTrack (f, 4), -6.0, 0.25, true, false); } },
    { "arrangement_instrument_track_mix",
      [] (HookWiring& f, MainComponent&) { f.arrangement().onInstrumentTrackMixChanged (f.keysTrackId, -3.0, -0.5, false, true); },
      [] (HookWiring& f, MainComponent&) { expectMix (*f.model().findInstrumentTrack (f.keysTrackId), -3.0, -0.5, false, true); } },

    // Mixer.
    { "mixer_record_arm", [] (HookWiring& f, MainComponent&) { f.mixer().onRecordArmChanged (f.trackIds[0], true); },
      expectArmedWithOneEntry },
    { "mixer_input_monitoring", [] (HookWiring& f, MainComponent&) { f.mixer().onInputMonitoringChanged (f.trackIds[0], true); },
      expectMonitoringWithOneEntry },
    { "mixer_track_selected",
      [] (HookWiring& f, MainComponent&) {
          // A clip is selected first, because choosing a track in the mixer must clear the clip
          // selection.
          f.arrangement().selectClip (f.clipId);
          f.mixer().onTrackSelected (f.trackIds[11]);
      },
      [] (HookWiring& f, MainComponent&) {
          // The mixer's choice has to reach the arrangement, the reverse of the
          // arrangement_track_selected case.
          auto& view = f.arrangement();
          EXPECT_TRUE (view.selectedClipIds.isEmpty());
          EXPECT_EQ (view.selectedTrackId, f.trackIds[11]);
          EXPECT_GT (view.firstVisibleRow, 0) << "the last track is scrolled into view";
      } },
    { "mixer_tracks_selected",
      [] (HookWiring& f, MainComponent&) {
          f.arrangement().selectClip (f.clipId);
          f.mixer().onTracksSelected ({ f.trackIds[10], f.trackIds[11] }, f.trackIds[11]);
      },
      [] (HookWiring& f, MainComponent&) {
          auto& view = f.arrangement();
          EXPECT_TRUE (view.selectedClipIds.isEmpty());
          // The ids are compared along with their order.
          EXPECT_EQ (view.selectedTrackIds, juce::StringArray (f.trackIds[10], f.trackIds[11]));
          EXPECT_GT (view.firstVisibleRow, 0);
      } },
    { "mixer_tracks_selected_without_focus",
      [] (HookWiring& f, MainComponent&) {
          // The same two tracks, but with no track in focus. The view scrolls to the focus and not
          // to the list, so it must stay on the first row.
          f.mixer().onTracksSelected ({ f.trackIds[10], f.trackIds[11] }, {});
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_EQ (f.arrangement().firstVisibleRow, 0) << "nothing to scroll to"; } },
    { "mixer_gesture_start", [] (HookWiring& f, MainComponent&) { f.mixer().onGestureStart(); }, expectGestureEntry },
    { "mixer_layout_changed",
      [] (HookWiring& f, MainComponent&) {
          // The starting height is checked too, since 380 shows growth only when measured against
          // 270.
          EXPECT_EQ (f.mixer().getHeight(), 270);
          // The strip is marked as unfolded before the hook is fired, because the new height
          // depends on it.
          f.mixer().expandedStripIds.add (f.trackIds[0]);
          f.mixer().onLayoutChanged();
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_EQ (f.mixer().getHeight(), 380) << "an unfolded strip grows the mixer"; } },
    { "mixer_input_availability", [] (HookWiring&, MainComponent&) {},
      [] (HookWiring& f, MainComponent&) { expectInputAvailability (f.mixer(), f); } },
    { "mixer_edit_midi_output", [] (HookWiring& f, MainComponent&) { f.mixer().onEditMidiOutput (f.externalTrackId); },
      [] (HookWiring& f, MainComponent&) {
          // The same single prompt is expected as from the arrangement's hook for this track.
          const auto prompts = f.shown (RecordingDialogs::Kind::prompt);
          ASSERT_EQ (prompts.size(), 1u);
          EXPECT_EQ (prompts[0].title, "Sortie MIDI externe");
      } },
    { "mixer_rename_track", [] (HookWiring& f, MainComponent&) { f.mixer().onRenameTrack (f.keysTrackId); },
      [] (HookWiring& f, MainComponent&) { expectPrompt (f, "Renommer la piste", "Clavier"); } },
    { "mixer_rename_group", [] (HookWiring& f, MainComponent&) { f.mixer().onRenameGroup (f.groupId); },
      [] (HookWiring& f, MainComponent&) { expectPrompt (f, "Renommer le groupe", "Cordes"); } },
    { "mixer_rename_aux", [] (HookWiring& f, MainComponent&) { f.mixer().onRenameAux (f.auxId); },
      [] (HookWiring& f, MainComponent&) {
          // The auxiliary was added without giving a name, so the expected text is read from the
          // model.
          expectPrompt (f, utf8Text ("Renommer l’auxiliaire"), f.model().auxTracks[0].name);
      } },
    { "mixer_track_menu", [] (HookWiring& f, MainComponent&) { f.mixer().onTrackMenu (f.trackIds[4], &f.mixer()); },
      [] (HookWiring& f, MainComponent&) { expectMenuOn (f, f.mixer()); } },
    { "mixer_choose_audio_input",
      [] (HookWiring& f, MainComponent&) {
          // This track starts on In 9, which does not exist, so ending on In 2 shows that a choice
          // can replace an absent input.
          f.mixer().onChooseAudioInput (f.trackIds[1]);
          const auto menus = f.shown (RecordingDialogs::Kind::menu);
          ASSERT_EQ (menus.size(), 1u);
          // The item is found by its text, so the case does not depend on how the inputs are
          // numbered. If no text matches, nothing is chosen and the expect part fails.
          for (juce::PopupMenu::MenuItemIterator it (menus[0].menu); it.next();)
              if (it.getItem().text == "In 2")
                  f.answers().chooseMenuItem (it.getItem().itemID);
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_EQ (audioTrack (f, 1).inputName, "In 2"); } },
    { "mixer_choose_midi_input",
      [] (HookWiring& f, MainComponent&) {
          // This track starts on a port that has gone, and another one must still be selectable.
          f.mixer().onChooseMidiInput (f.goneTrackId);
          const auto menus = f.shown (RecordingDialogs::Kind::menu);
          ASSERT_EQ (menus.size(), 1u);
          // Again by text, since the numbering of the ports is not what is tested.
          for (juce::PopupMenu::MenuItemIterator it (menus[0].menu); it.next();)
              if (it.getItem().text == "Pads")
                  f.answers().chooseMenuItem (it.getItem().itemID);
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_EQ (f.model().findInstrumentTrack (f.goneTrackId)->midiInputName, "Pads"); } },
    { "mixer_audio_track_mix", [] (HookWiring& f, MainComponent&) { f.mixer().onAudioTrackMixChanged (f.trackIds[4], -6.0, 0.25, false, true); },
      [] (HookWiring& f, MainComponent&) { expectMix (audioTrack (f, 4), -6.0, 0.25, false, true); } },
    { "mixer_instrument_track_mix", [] (HookWiring& f, MainComponent&) { f.mixer().onInstrumentTrackMixChanged (f.keysTrackId, -3.0, -0.5, true, false); },
      [] (HookWiring& f, MainComponent&) { expectMix (*f.model().findInstrumentTrack (f.keysTrackId), -3.0, -0.5, true, false); } },
    { "mixer_audio_inserts", [] (HookWiring& f, MainComponent&) { f.mixer().onAudioInsertsEnabled (f.trackIds[4], false, true); },
      [] (HookWiring& f, MainComponent&) {
          // The first flag goes to the equaliser and the second to the compressor.
          EXPECT_FALSE (audioTrack (f, 4).eqEnabled);
          EXPECT_TRUE (audioTrack (f, 4).compressorEnabled);
      } },
    { "mixer_instrument_inserts", [] (HookWiring& f, MainComponent&) { f.mixer().onInstrumentInsertsEnabled (f.keysTrackId, true, false); },
      [] (HookWiring& f, MainComponent&) {
          EXPECT_TRUE (f.model().findInstrumentTrack (f.keysTrackId)->eqEnabled);
          EXPECT_FALSE (f.model().findInstrumentTrack (f.keysTrackId)->compressorEnabled);
      } },
    { "mixer_group_inserts", [] (HookWiring& f, MainComponent&) { f.mixer().onGroupInsertsEnabled (f.groupId, true, false); },
      [] (HookWiring& f, MainComponent&) {
          // The rig has a single group, so the first entry is the one that groupId names.
          EXPECT_TRUE (f.model().groupTracks[0].eqEnabled);
          EXPECT_FALSE (f.model().groupTracks[0].compressorEnabled);
      } },
    { "mixer_master_inserts", [] (HookWiring& f, MainComponent&) { f.mixer().onMasterInsertsEnabled (false, true); },
      [] (HookWiring& f, MainComponent&) {
          // The master is unique and needs no id, so the hook takes nothing but the two flags.
          EXPECT_FALSE (f.model().masterEqEnabled);
          EXPECT_TRUE (f.model().masterCompressorEnabled);
      } },
    { "mixer_audio_send_level", [] (HookWiring& f, MainComponent&) { f.mixer().onAudioSendLevel (f.trackIds[4], 0, -9.0); },
      [] (HookWiring& f, MainComponent&) { EXPECT_DOUBLE_EQ (audioTrack (f, 4).delaySendDb, -9.0); } },
    { "mixer_instrument_send_level", [] (HookWiring& f, MainComponent&) { f.mixer().onInstrumentSendLevel (f.keysTrackId, 0, -12.0); },
      [] (HookWiring& f, MainComponent&) { EXPECT_DOUBLE_EQ (f.model().findInstrumentTrack (f.keysTrackId)->delaySendDb, -12.0); } },
    { "mixer_audio_send_options", [] (HookWiring& f, MainComponent&) { f.mixer().onAudioSendOptions (f.trackIds[4], 0, false, true); },
      [] (HookWiring& f, MainComponent&) {
          // Muting comes first and pre-fader second. The instrument case below uses the reverse
          // pair, so each flag is expected both on and off.
          EXPECT_FALSE (audioTrack (f, 4).delaySendMuted);
          EXPECT_TRUE (audioTrack (f, 4).delaySendPreFader);
      } },
    { "mixer_instrument_send_options", [] (HookWiring& f, MainComponent&) { f.mixer().onInstrumentSendOptions (f.keysTrackId, 0, true, false); },
      [] (HookWiring& f, MainComponent&) {
          EXPECT_TRUE (f.model().findInstrumentTrack (f.keysTrackId)->delaySendMuted);
          EXPECT_FALSE (f.model().findInstrumentTrack (f.keysTrackId)->delaySendPreFader);
      } },
    { "mixer_audio_send_menu", [] (HookWiring& f, MainComponent&) { f.mixer().onAudioSendMenu (f.trackIds[4], 0, &f.mixer()); },
      [] (HookWiring& f, MainComponent&) { expectMenuOn (f, f.mixer()); } },
    { "mixer_instrument_send_menu", [] (HookWiring& f, MainComponent&) { f.mixer().onInstrumentSendMenu (f.keysTrackId, 0, &f.mixer()); },
      [] (HookWiring& f, MainComponent&) { expectMenuOn (f, f.mixer()); } },
    { "mixer_master_level", [] (HookWiring& f, MainComponent&) { f.mixer().onMasterLevel (-4.5, true); },
      [] (HookWiring& f, MainComponent&) {
          // Level and mute travel in one call, and both must arrive.
          EXPECT_DOUBLE_EQ (f.model().masterVolumeDb, -4.5);
          EXPECT_TRUE (f.model().masterMuted);
      } },
    { "mixer_aux_level", [] (HookWiring& f, MainComponent&) { f.mixer().onAuxLevel (f.auxId, -7.0, true); },
      [] (HookWiring& f, MainComponent&) {
          // The rig has a single auxiliary, the one that auxId names.
          EXPECT_DOUBLE_EQ (f.model().auxTracks[0].volumeDb, -7.0);
          EXPECT_TRUE (f.model().auxTracks[0].muted);
      } },
    { "mixer_group_level", [] (HookWiring& f, MainComponent&) { f.mixer().onGroupLevel (f.groupId, -2.0, true); },
      [] (HookWiring& f, MainComponent&) {
          EXPECT_DOUBLE_EQ (f.model().groupTracks[0].volumeDb, -2.0);
          EXPECT_TRUE (f.model().groupTracks[0].muted);
      } },
    { "mixer_aux_menu", [] (HookWiring& f, MainComponent&) { f.mixer().onAuxMenu (f.auxId, &f.mixer()); },
      [] (HookWiring& f, MainComponent&) { expectMenuOn (f, f.mixer()); } },
    { "mixer_group_menu", [] (HookWiring& f, MainComponent&) { f.mixer().onGroupMenu (f.groupId, &f.mixer()); },
      [] (HookWiring& f, MainComponent&) { expectMenuOn (f, f.mixer()); } },
    { "mixer_choose_aux_effect",
      [] (HookWiring& f, MainComponent&) {
          f.mixer().onChooseAuxEffect (f.auxId);
          const auto menus = f.shown (RecordingDialogs::Kind::menu);
          ASSERT_EQ (menus.size(), 1u);
          int other = 0; // an effect the auxiliary does not have yet
          // Takes the first item that is enabled, has an id and is not ticked, as the ticked one
          // would leave the effect as it was. Later matches are passed over because other is no
          // longer 0.
          for (juce::PopupMenu::MenuItemIterator it (menus[0].menu); it.next();)
              if (other == 0 && it.getItem().isEnabled && it.getItem().itemID != 0 && ! it.getItem().isTicked)
                  other = it.getItem().itemID;
          f.answers().chooseMenuItem (other);
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_NE (f.model().auxTracks[0].effect, pedagogical::toInt (pedagogical::AuxEffect::none)); } },
    { "mixer_choose_instrument",
      [] (HookWiring& f, MainComponent&) {
          // The same item number as in the arrangement's case, on another track.
          f.mixer().onChooseInstrument (f.goneTrackId);
          f.answers().chooseMenuItem (4);
      },
      [] (HookWiring& f, MainComponent&) {
          EXPECT_EQ (f.model().findInstrumentTrack (f.goneTrackId)->instrument, pedagogical::grooveboxInstrumentType);
      } },
    { "mixer_open_instrument", [] (HookWiring& f, MainComponent&) { f.mixer().onOpenInstrument (f.goneTrackId); },
      [] (HookWiring& f, MainComponent& m) {
          EXPECT_NE (findEditorWindow (MainComponentTestAccess::editorWindows (m), "instrument:" + f.goneTrackId), nullptr);
      } },
    { "mixer_choose_output",
      [] (HookWiring& f, MainComponent&) {
          // The item is recognised by the group's name anywhere in its text, so words around the
          // name do no harm. The track then stores the group's id as its output, not the name.
          f.mixer().onChooseOutput (f.trackIds[4]);
          const auto menus = f.shown (RecordingDialogs::Kind::menu);
          ASSERT_EQ (menus.size(), 1u);
          for (juce::PopupMenu::MenuItemIterator it (menus[0].menu); it.next();)
              if (it.getItem().text.contains ("Cordes"))
                  f.answers().chooseMenuItem (it.getItem().itemID);
      },
      [] (HookWiring& f, MainComponent&) { EXPECT_EQ (audioTrack (f, 4).output, f.groupId); } },
};

// The case name becomes part of the test's name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (Table, EveryHook, ::testing::ValuesIn (hookCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (HookWiring, TheControllerSendsThroughTheFirstEnabledControllerOutput)
{
    auto& m = makeRig();
    auto& controller = MainComponentTestAccess::controller (m);
    const auto message = juce::MidiMessage::controllerEvent (1, 7, 100);

    // Without a port of its own (the link ended) it sends through the engine's outputs.
    controller.shutdown();
    // If the controller still had a port of its own, the send below would not go through the
    // engine's outputs and the test would miss its subject.
    ASSERT_TRUE (controller.getOutputIdentifier().isEmpty());
    {
        // The list of sent messages is shared, so it is touched under its lock. The block ends
        // before the send, so this thread does not hold the lock while a port may add to the list.
        // Clearing removes whatever was sent while the window started or the link ended.
        std::lock_guard<std::mutex> lock (midi->lock);
        midi->sent.clear();
    }
    EXPECT_TRUE (controller.sendMessage (message));
    {
        std::lock_guard<std::mutex> lock (midi->lock);
        // One message exactly: it must not go to both outputs, and the lines below read the first
        // entry.
        ASSERT_EQ (midi->sent.size(), 1u);
        // This port is listed second, so it was not picked for its place in the list.
        EXPECT_EQ (midi->sent[0].port, "Minilab3 MIDI");
        EXPECT_TRUE (midi->sent[0].message.isController());
    }

    auto& devices = m.getEngine().getDeviceManager();
    // Only the controller's output is turned off. The message must not be sent to the other one
    // instead.
    devices.findMidiOutputDeviceByName ("Minilab3 MIDI")->setEnabled (false);
    EXPECT_FALSE (controller.sendMessage (message)) << "a disabled controller output sends nothing";
    std::lock_guard<std::mutex> lock (midi->lock);
    // Still the one message from before, so the refusal is real and not just a returned value.
    EXPECT_EQ (midi->sent.size(), 1u);
}
} // namespace
} // namespace zendrel::test
