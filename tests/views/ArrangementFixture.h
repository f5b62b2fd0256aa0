/*
 * Builds small projects by hand, puts a real ArrangementView on top of them and turns what the
 * view reports through its hooks into strings a test can compare. The free helpers fill clips and
 * tracks with predictable names; a test adds them to the model and calls makeView, which creates
 * the view over that model and installs the hooks. From then on an input event enters the view,
 * leaves it as a hook call and is appended to calls. Hooks with an editing branch also change the
 * model while applyEdits is set, and model snapshots gather in undoStack.
 */
#pragma once

#include "language/InterfaceLanguage.h"
#include "support/UiTestSupport.h"
#include "views/ArrangementView.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace zendrel::test
{

// Needed for literals with accents or typographic quotes: the plain juce::String constructor
// expects ASCII, so such text must be decoded as UTF-8 explicitly.
inline juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// Numbers in recorded hook calls: six decimals at most, trailing zeros dropped.
inline std::string fmt (double value)
{
    // Example: 2.5 becomes "2.500000" and then "2.5"; 5 becomes "5.000000", then "5.", then "5".
    std::ostringstream out;
    // Values that would print as zero are replaced by 0.0 first, because a tiny negative such as
    // -1e-9 would otherwise come out as "-0".
    out << std::fixed << std::setprecision (6) << (std::abs (value) < 5.0e-7 ? 0.0 : value);
    auto text = out.str();
    // Fixed notation with six decimals puts a point into every finite number, so this loop stops
    // there at the latest and cannot eat the zeros of a whole number such as 100.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// Ids keep the order in which the view passed them, so expected strings depend on that order; an
// empty list gives "[]".
inline std::string fmt (const juce::StringArray& ids) { return "[" + ids.joinIntoString (",").toStdString() + "]"; }

// The default source of 100 s is much longer than a typical test clip, which leaves material after
// the clip's end for trims and crossfades. Pass a small sourceOffset or sourceDuration to test the
// limits.
inline pedagogical::AudioClip audioClip (const char* id, double start, double duration, double sourceOffset = 0.0,
                                         double sourceDuration = 100.0)
{
    pedagogical::AudioClip clip;
    clip.id = id;
    clip.name = juce::String ("clip ") + id;
    clip.startSeconds = start;
    // Two beats per second is 120 BPM. At another model tempo the two start positions would no
    // longer describe the same moment.
    clip.startBeats = start * 2.0;
    clip.durationSeconds = duration;
    clip.sourceOffsetSeconds = sourceOffset;
    clip.sourceDurationSeconds = sourceDuration;
    return clip;
}

// Channels is 1 for mono or 2 for stereo in these tests. The clips are taken by value and moved
// in, so the caller's vector is unaffected unless it is moved too.
inline pedagogical::AudioTrack audioTrack (const char* id, int channels, std::vector<pedagogical::AudioClip> clips = {})
{
    pedagogical::AudioTrack track;
    track.id = id;
    track.name = juce::String ("Piste ") + id;
    track.channels = channels;
    track.clips = std::move (clips);
    return track;
}

inline pedagogical::MidiClip midiClip (const char* id, double startBeats, double lengthBeats)
{
    pedagogical::MidiClip clip;
    clip.id = id;
    clip.name = juce::String ("midi ") + id;
    clip.startBeats = startBeats;
    clip.lengthBeats = lengthBeats;
    // The source is exactly as long as the clip, so the clip starts out untrimmed, with no hidden
    // notes beyond its end.
    clip.sourceLengthBeats = lengthBeats;
    return clip;
}

// The instrument string decides which header controls the view offers: the gesture tests pass
// "external" to get a MIDI output box instead of the instrument chooser.
inline pedagogical::InstrumentTrack instrumentTrack (const char* id, std::vector<pedagogical::MidiClip> clips = {},
                                                     const char* instrument = "synth")
{
    pedagogical::InstrumentTrack track;
    track.id = id;
    track.name = juce::String ("Instrument ") + id;
    track.instrument = instrument;
    track.clips = std::move (clips);
    return track;
}

// One view over a model that the test owns, every hook recorded in call order. With
// applyEdits, the hooks also change the model through its real operations and keep an undo
// stack the way the main window's edit road does, so that a test sees what a drag leaves.
class ArrangementFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The view refers to the model and its hooks write into calls, so it goes first, while all
        // of these still exist and before the interface settings are closed.
        view.reset();
        // Undoes a language installed by useEnglish, so that the next test starts with the French
        // texts again.
        closeInterfaceSettings();
    }

    // Creates a fresh view, so anything set on an earlier one (selection, zoom, replaced hooks) is
    // lost. Call it before touching view, which is null until then.
    void makeView (int width = 1000, int height = 600)
    {
        view = std::make_unique<ArrangementView> (model, formats, thumbnailCache);
        view->setSize (width, height);
        // The hooks are installed after setSize, so whatever the first layout might report is not
        // recorded.
        recordHooks();
    }

    void useEnglish() { installInterfaceTranslations (InterfaceLanguage::English); }

    // View coordinates of a time in a row. The default dy of 56 is the vertical middle of a clip
    // body, which spans 16 to 96 px below the row's top. The position follows the current zoom and
    // scroll, so compute it again after changing either.
    juce::Point<float> at (double seconds, int row, int dy = 56) const
    {
        return { (float) view->xOf (seconds), (float) (view->rowTop (row) + dy) };
    }

    void note (std::string text) { calls.push_back (std::move (text)); }

    // Searches audio tracks only and gives null for an unknown id. The pointer leads into the
    // model's vectors, so adding or removing tracks or clips can invalidate it.
    pedagogical::AudioClip* audio (const juce::String& id)
    {
        for (auto& track : model.tracks)
            for (auto& clip : track.clips)
                if (clip.id == id)
                    return &clip;
        return nullptr;
    }

    // Stores a full copy of the model, so later edits cannot alter an earlier snapshot.
    void pushUndo (const pedagogical::ProjectModel& before) { undoStack.push_back (before); }

    // Requires an existing view. The lambdas capture this, which holds because the fixture owns
    // the view. Each one records its call before it tries an edit, so refused edits appear in
    // calls as well.
    void recordHooks()
    {
        auto& v = *view;
        v.onSeek = [this] (double t) { note ("onSeek " + fmt (t)); };
        v.onAudioClipTrimPreview = [this] (const juce::String& id, double start, double duration, double offset) {
            note ("onAudioClipTrimPreview " + id.toStdString() + " " + fmt (start) + " " + fmt (duration) + " " + fmt (offset));
            // With applyEdits off, or with an id that no audio clip has, the preview is only
            // recorded. No snapshot is taken here: onGestureStart has already stored the state
            // before the drag.
            if (auto* clip = applyEdits ? audio (id) : nullptr)
            {
                clip->startSeconds = start;
                clip->durationSeconds = duration;
                clip->sourceOffsetSeconds = offset;
            }
        };
        v.onMoveAudioClip = [this] (const juce::String& id, const juce::String& track, double start) {
            note ("onMoveAudioClip " + id.toStdString() + " " + track.toStdString() + " " + fmt (start));
            juce::String error;
            // The && skips the model call when applyEdits is off, and the view is then told that
            // the move failed. The error text is dropped because this hook has no way to return
            // it.
            return applyEdits && model.moveAudioClip (id, track, start, error);
        };
        v.onMoveClips = [this] (const juce::StringArray& ids, double delta, bool recordUndo, juce::String& error) {
            note ("onMoveClips " + fmt (ids) + " " + fmt (delta) + (recordUndo ? " undo" : " -"));
            if (! applyEdits)
                return false;
            // The copy must be taken before the edit, since the model is changed in place. It is
            // stored only if the edit succeeds and the caller wants an undo step, so a refused
            // move leaves undoStack as it was.
            const auto before = model;
            // Audio moves in seconds and MIDI in beats, so the same delta is given in both units:
            // 0.5 s at 120 BPM is 0.5 * 120 / 60 = 1 beat.
            const bool ok = model.moveClipsBy (ids, delta, delta * model.tempo / 60.0, error);
            if (ok && recordUndo)
                pushUndo (before);
            return ok;
        };
        v.onTrimAudioClips = [this] (const juce::StringArray& ids, bool fromStart, double delta, bool recordUndo, juce::String& error) {
            note ("onTrimAudioClips " + fmt (ids) + (fromStart ? " start " : " end ") + fmt (delta) + (recordUndo ? " undo" : " -"));
            if (! applyEdits)
                return false;
            const auto before = model;
            const bool ok = model.trimAudioClips (ids, fromStart, delta, error);
            if (ok && recordUndo)
                pushUndo (before);
            return ok;
        };
        v.onMoveRefused = [this] (const juce::String& message) { note ("onMoveRefused " + message.toStdString()); };
        // This hook and the fade, gain and crossfade previews below only record, even with
        // applyEdits. The model keeps its values, so a test can repeat such gestures from the same
        // starting point.
        v.onJunctionMovePreview = [this] (const juce::String& l, const juce::String& r, double t) {
            note ("onJunctionMovePreview " + l.toStdString() + " " + r.toStdString() + " " + fmt (t));
        };
        v.onClipFadesPreview = [this] (const juce::String& id, double in, double out) {
            note ("onClipFadesPreview " + id.toStdString() + " " + fmt (in) + " " + fmt (out));
        };
        v.onClipGainPreview = [this] (const juce::String& id, double gain) {
            note ("onClipGainPreview " + id.toStdString() + " " + fmt (gain));
        };
        v.onCrossfadeDurationPreview = [this] (const juce::String& l, const juce::String& r, double d) {
            note ("onCrossfadeDurationPreview " + l.toStdString() + " " + r.toStdString() + " " + fmt (d));
        };
        v.onSplit = [this] { note ("onSplit"); };
        v.onDuplicate = [this] (bool repeat) { note (repeat ? "onDuplicate repeat" : "onDuplicate copy"); };
        v.onDeleteClips = [this] { note ("onDeleteClips"); };
        v.onToggleClipsEnabled = [this] { note ("onToggleClipsEnabled"); };
        v.onGestureStart = [this] {
            note ("onGestureStart");
            // Taken before the first preview changes the model, so all the previews of one drag
            // come back in a single undo step.
            if (applyEdits)
                pushUndo (model);
        };
        v.onUndoRedo = [this] (bool redo) { note (redo ? "onUndoRedo redo" : "onUndoRedo undo"); };
        v.onRenameTrack = [this] (const juce::String& id) { note ("onRenameTrack " + id.toStdString()); };
        v.onTrackMenu = [this] (const juce::String& id, juce::Component*) { note ("onTrackMenu " + id.toStdString()); };
        v.onAddMarker = [this] (double t) { note ("onAddMarker " + fmt (t)); };
        v.onMarkerMenu = [this] (const juce::String& id, juce::Component*) { note ("onMarkerMenu " + id.toStdString()); };
        v.onOpenMidiEditor = [this] (const juce::String& id) { note ("onOpenMidiEditor " + id.toStdString()); };
        v.onCreateMidiClip = [this] (const juce::String& id, double beats) { note ("onCreateMidiClip " + id.toStdString() + " " + fmt (beats)); };
        v.onAudioClipMenu = [this] (const juce::String& id, juce::Component*) { note ("onAudioClipMenu " + id.toStdString()); };
        v.onMidiClipMenu = [this] (const juce::String& id, juce::Component*) { note ("onMidiClipMenu " + id.toStdString()); };
        // Unlike onTrimMidiClips, this hook has no recordUndo flag, so every successful trim adds
        // a snapshot. The same holds for onMoveMidiClip.
        v.onTrimMidiClip = [this] (const juce::String& id, double start, double length) {
            note ("onTrimMidiClip " + id.toStdString() + " " + fmt (start) + " " + fmt (length));
            if (! applyEdits)
                return false;
            const auto before = model;
            juce::String error;
            const bool ok = model.trimMidiClip (id, start, length, error);
            if (ok)
                pushUndo (before);
            return ok;
        };
        v.onTrimMidiClips = [this] (const juce::StringArray& ids, bool fromStart, double delta, bool recordUndo, juce::String& error) {
            note ("onTrimMidiClips " + fmt (ids) + (fromStart ? " start " : " end ") + fmt (delta) + (recordUndo ? " undo" : " -"));
            if (! applyEdits)
                return false;
            const auto before = model;
            const bool ok = model.trimMidiClips (ids, fromStart, delta, error);
            if (ok && recordUndo)
                pushUndo (before);
            return ok;
        };
        v.onMoveMidiClip = [this] (const juce::String& id, const juce::String& track, double start, juce::String& error) {
            note ("onMoveMidiClip " + id.toStdString() + " " + track.toStdString() + " " + fmt (start));
            if (! applyEdits)
                return false;
            const auto before = model;
            const bool ok = model.moveMidiClip (id, track, start, error);
            if (ok)
                pushUndo (before);
            return ok;
        };
        v.onTrackSelected = [this] (const juce::String& id) { note ("onTrackSelected " + id.toStdString()); };
        v.onTracksSelected = [this] (const juce::StringArray& ids, const juce::String& focus) {
            note ("onTracksSelected " + fmt (ids) + " " + focus.toStdString());
        };
        // The two last characters are the mute and solo states: "M-" is muted only, "-S" is solo
        // only and "--" is neither. The model's levels and switches are left unchanged here.
        v.onAudioTrackMixChanged = [this] (const juce::String& id, double volume, double pan, bool muted, bool solo) {
            note ("onAudioTrackMixChanged " + id.toStdString() + " " + fmt (volume) + " " + fmt (pan) + (muted ? " M" : " -")
                  + (solo ? "S" : "-"));
        };
        v.onInstrumentTrackMixChanged = [this] (const juce::String& id, double volume, double pan, bool muted, bool solo) {
            note ("onInstrumentTrackMixChanged " + id.toStdString() + " " + fmt (volume) + " " + fmt (pan) + (muted ? " M" : " -")
                  + (solo ? "S" : "-"));
        };
        v.onRecordArmChanged = [this] (const juce::String& id, bool armed) {
            note ("onRecordArmChanged " + id.toStdString() + (armed ? " on" : " off"));
        };
        v.onInputMonitoringChanged = [this] (const juce::String& id, bool on) {
            note ("onInputMonitoringChanged " + id.toStdString() + (on ? " on" : " off"));
        };
        v.onEditMidiOutput = [this] (const juce::String& id) { note ("onEditMidiOutput " + id.toStdString()); };
        v.onChooseInstrument = [this] (const juce::String& id) { note ("onChooseInstrument " + id.toStdString()); };
        v.onOpenInstrument = [this] (const juce::String& id) { note ("onOpenInstrument " + id.toStdString()); };
        v.onEditLocked = [this] { note ("onEditLocked"); };
    }

    // Declared before the view, so it outlives the view even if TearDown did not run. Tests may
    // change it directly between gestures.
    pedagogical::ProjectModel model;
    juce::AudioFormatManager formats;
    // Holds at most four thumbnails, which is enough for the few clips of a test.
    juce::AudioThumbnailCache thumbnailCache { 4 };
    std::unique_ptr<ArrangementView> view;
    std::vector<std::string> calls;
    std::vector<pedagogical::ProjectModel> undoStack;
    // Set it to false to check what the view does when edits are refused: the hooks that return a
    // result then return false and the model stays unchanged.
    bool applyEdits = true;
};

} // namespace zendrel::test
