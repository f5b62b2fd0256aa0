// One undo takes every structural track command back: the model is the one before, and the
// rebuilt edit sounds as it did, including after deleting a track whose editors were open.

#include "TrackCommandsSupport.h"

namespace zendrel::test
{
namespace
{
// Track ids carry the prepared project from makeProject to a table entry's command, which names
// its target by id. The test then runs one path for every entry: copy the model, render it, run
// the command, check that it changed something, undo, and compare with the copy and the first
// render.
struct Ids
{
    juce::String audio, sampler;
};

struct UndoCase
{
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::function<void (MainComponent&, const Ids&, const juce::File& folder)> command;
    // False only skips the sound check after the command; it does not assert that the sound stayed
    // the same.
    bool audible; // the command changes what the project sounds like
};

class TrackUndo : public TrackCommandsFixture, public ::testing::WithParamInterface<UndoCase>
{
protected:
    // A constant on an audio track for the first second, and a sampler playing a 440 Hz sine on
    // note 60 for the first half second.
    Ids makeProject()
    {
        auto& m = makeLiveMain();
        Ids ids;
        // The setup edits the model directly rather than through the component's commands, as the
        // test expects an undo depth of exactly 1 once its command has run.
        ids.audio = model().addAudioTrack (1, "Voix").id;
        auto& clip = model().appendAudioClip (*model().findAudioTrack (ids.audio), wav ("constante.wav", 1), 1.0);
        clip.sourceSampleRate = 48000.0;

        ids.sampler = model().addInstrumentTrack ("Echantillons").id;
        const auto sine = enginetest::writeWav (home.folder.getChildFile ("sinus.wav"), 1, 48000.0, 48000,
                                                [] (int, int i) { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / 48000.0); });
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE (model().setInstrumentType (ids.sampler, pedagogical::samplerInstrumentType, sine));
        auto& notes = model().addMidiClip (*model().findInstrumentTrack (ids.sampler), 0.0, 2.0, "Notes");
        model().addMidiNote (notes, 60, 0.0, 1.0, 100);

        // These steps follow the last model edit: the engine has to receive the finished project,
        // and the remembered state has to match it for hasUnsavedChanges() to be false again after
        // the undo.
        m.syncEngineFromProject (false);
        m.rememberSavedProjectState();
        dialogs.shown.clear();
        return ids;
    }
};

TEST_P (TrackUndo, OneUndoRestoresTheModelAndTheSound)
{
    const auto& c = GetParam();
    const auto ids = makeProject();
    auto& m = *main;
    // A full copy, since auto drops the reference; the command and the undo leave it untouched.
    const auto before = model();
    const auto original = renderEdit (1.0);
    // Guards against a silent project, where the comparison after the undo would pass without
    // proving anything.
    ASSERT_GT (peak (original), 0.2f);
    auto editor = openStandInWindow (MainComponentTestAccess::editorWindows (m));
    auto groovebox = openStandInWindow (MainComponentTestAccess::grooveboxWindows (m));

    c.command (m, ids, home.folder);

    // Fatal, because one undo can restore the project only if the command made exactly one step.
    ASSERT_EQ (undoDepth(), 1u);
    // A command that did nothing would pass the checks after the undo, so it has to show a change
    // first.
    EXPECT_FALSE (pedagogical::haveSameDocumentText (model(), before));
    if (c.audible)
    {
        // The bound is far above the 1.0e-6 allowed after the undo, so a rounding difference
        // cannot count as an audible change.
        EXPECT_GT (largestDifference (renderEdit (1.0), original), 0.05f);
    }

    m.undo();
    EXPECT_EQ (undoDepth(), 0u);
    EXPECT_TRUE (pedagogical::haveSameDocumentText (model(), before));
    EXPECT_FALSE (m.hasUnsavedChanges());
    EXPECT_LT (largestDifference (renderEdit (1.0), original), 1.0e-6f);

    // getComponent() gives null for a window that the command already closed, and deleting null
    // does nothing.
    delete editor.getComponent();
    delete groovebox.getComponent();
}

// Cases marked audible must alter the first second, the only part rendered. For example, moving
// the sampler's root from 60 to 48 plays note 60 twelve semitones higher, so the sine goes from
// 440 to 880 Hz.
INSTANTIATE_TEST_SUITE_P (
    Table, TrackUndo,
    ::testing::Values (
        UndoCase { "add_mono_track", [] (auto& m, auto&, auto&) { m.addAudioTrack (1); }, false },
        UndoCase { "add_instrument_track", [] (auto& m, auto&, auto&) { m.addInstrumentTrack(); }, false },
        UndoCase { "add_external_track", [] (auto& m, auto&, auto&) { m.addExternalMidiTrack(); }, false },
        UndoCase { "add_auxiliary", [] (auto& m, auto&, auto&) { m.addAuxTrack(); }, false },
        UndoCase { "add_group", [] (auto& m, auto&, auto&) { m.addGroupTrack(); }, false },
        UndoCase { "delete_audio_track_with_editors_open", [] (auto& m, auto& ids, auto&) { m.deleteTrack (ids.audio); }, true },
        UndoCase { "delete_sampler_track_with_editors_open", [] (auto& m, auto& ids, auto&) { m.deleteTrack (ids.sampler); }, true },
        UndoCase { "import_audio",
                   [] (auto& m, auto&, auto& folder) {
                       m.importAudioFromChooser ({ enginetest::writeDc (folder.getChildFile ("plus.wav"), 2, 44100.0, 1.0, 0.5f) });
                   },
                   true },
        UndoCase { "import_midi",
                   [] (auto& m, auto&, auto& folder) {
                       juce::MidiFile file;
                       // With 480 ticks per quarter note, the 960 ticks below last two quarter
                       // notes, starting at zero and so inside the rendered second.
                       file.setTicksPerQuarterNote (480);
                       auto track = miditest::namedTrack ("Basse");
                       miditest::addNote (track, 1, 45, 120, 0.0, 960.0);
                       // addTrack copies the sequence, so the note has to be in it beforehand.
                       file.addTrack (track);
                       m.importMidiFromChooser (miditest::writeMidiFile (folder.getChildFile ("basse.mid"), file));
                   },
                   true },
        UndoCase { "new_midi_clip", [] (auto& m, auto& ids, auto&) { m.createMidiClip (ids.sampler, 4.0); }, false },
        UndoCase { "insert_order", [] (auto& m, auto& ids, auto&) { m.handleTrackContextMenuResult (ids.audio, 7); }, false },
        UndoCase { "rename_track", [] (auto& m, auto& ids, auto&) { m.renameTrackFromEditor (ids.audio, 1, "Chant"); }, false },
        UndoCase { "instrument_change", [] (auto& m, auto& ids, auto&) { m.changeTrackInstrument (ids.sampler, pedagogical::synthInstrumentType, {}); },
                   true },
        UndoCase { "sampler_sample_change",
                   [] (auto& m, auto& ids, auto& folder) {
                       m.setSamplerSourceFromChooser (ids.sampler, enginetest::writeDc (folder.getChildFile ("autre.wav"), 1, 48000.0, 1.0, 0.5f));
                   },
                   true },
        UndoCase { "sampler_root_note", [] (auto& m, auto& ids, auto&) { m.setSamplerRootNoteFromEditor (ids.sampler, 1, "48"); }, true },
        UndoCase { "audio_input", [] (auto& m, auto& ids, auto&) { m.handleAudioInputMenuResult (ids.audio, 101, { "In 1", "In 2" }); },
                   false }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace zendrel::test
