#include "ModelBuilders.h"
#include "ModelInvariants.h"
#include "model/FrenchText.h"

#include <gtest/gtest.h>
#include <limits>

using namespace modeltest;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
}

TEST (AudioTracks, DefaultNamesCountTheAudioTracks)
{
    ProjectModel model;
    EXPECT_EQ (model.addAudioTrack (1, "").name, "Audio 1");
    EXPECT_EQ (model.addAudioTrack (2, "  Voix  ").name, "  Voix  ");   // kept as given
    // Blank names could not be read back, so they get the default like empty ones.
    EXPECT_EQ (model.addAudioTrack (1, "   ").name, "Audio 3");
    EXPECT_EQ (model.tracks[1].channels, 2);
    EXPECT_EQ (model.tracks[0].id.length(), 32);
    EXPECT_NE (model.tracks[0].id, model.tracks[1].id);
    EXPECT_TRUE (holdsInvariants (model));
}

TEST (AudioTracks, InsertAfterPlacesTheTrackOrAppendsIt)
{
    ProjectModel model;
    addTrack (model, "a");
    addTrack (model, "b");

    auto& inserted = model.insertAudioTrackAfter ("a", 2, "");
    EXPECT_EQ (inserted.name, "Audio 3");
    ASSERT_EQ (model.tracks.size(), 3u);
    EXPECT_EQ (model.tracks[1].name, "Audio 3");
    EXPECT_EQ (model.tracks[2].id, "b");

    model.insertAudioTrackAfter ("missing", 1, "Fin");
    EXPECT_EQ (model.tracks.back().name, "Fin");
    EXPECT_NE (model.findAudioTrack ("b"), nullptr);
    EXPECT_EQ (model.findAudioTrack ("B"), nullptr);
}

TEST (AudioTracks, AppendedClipShowsTheWholeFileAndTakesItsName)
{
    struct Case { const char* path; const char* name; };
    const Case cases[] = {
        { "/media/Guitare solo.wav", "Guitare solo" },
        { "/media/.wav", ".wav" },            // nothing left without the extension: the full name
        { "", "Clip" },
    };

    for (const auto& c : cases)
    {
        ProjectModel model;
        auto& track = addTrack (model, "t");
        const juce::File file = juce::String (c.path).isEmpty() ? juce::File() : juce::File (c.path);
        auto& clip = model.appendAudioClip (track, file, 2.5);
        EXPECT_EQ (clip.name, c.name) << c.path;
        EXPECT_EQ (clip.durationSeconds, 2.5);
        EXPECT_EQ (clip.sourceDurationSeconds, 2.5);
        EXPECT_EQ (clip.startSeconds, 0.0);
        EXPECT_EQ (clip.id.length(), 32);
        EXPECT_TRUE (clip.enabled);
    }
}

//==============================================================================
TEST (SplitAudioClip, RefusesWithinAMillisecondOfEitherEdge)
{
    const double times[] = { 1.0, 1.0005, 1.001, 4.999, 5.0 - 0.0005, 5.0, 0.5, 6.0, notANumber };

    for (auto time : times)
    {
        ProjectModel model;
        auto& track = addTrack (model, "t");
        addClip (model, track, "c", 1.0, 4.0, 0.0, 10.0);
        const auto before = modelFingerprint (model);
        EXPECT_TRUE (model.splitAudioClip ("c", time).isEmpty()) << time;
        EXPECT_EQ (modelFingerprint (model), before) << time;
    }

    ProjectModel model;
    auto& track = addTrack (model, "t");
    addClip (model, track, "c", 1.0, 4.0, 0.0, 10.0);
    EXPECT_FALSE (model.splitAudioClip ("c", 1.0011).isEmpty());
    EXPECT_TRUE (model.splitAudioClip ("missing", 2.0).isEmpty());
}

TEST (SplitAudioClip, PartsShareTheWindowAndDropTheInnerFades)
{
    ProjectModel model;
    model.tempo = 90.0;
    auto& track = addTrack (model, "t");
    auto& clip = addClip (model, track, "c", 2.0, 4.0, 0.5, 10.0);
    clip.fadeInSeconds = 0.2;
    clip.fadeOutSeconds = 0.3;
    clip.gainDb = -3.0;
    clip.repeatSourceId = "";

    const auto rightId = model.splitAudioClip ("c", 3.0);
    ASSERT_EQ (track.clips.size(), 2u);
    const auto& left = track.clips[0];
    const auto& right = track.clips[1];

    EXPECT_EQ (left.id, "c");
    EXPECT_EQ (left.durationSeconds, 1.0);
    EXPECT_EQ (left.fadeInSeconds, 0.2);
    EXPECT_EQ (left.fadeOutSeconds, 0.0);

    EXPECT_EQ (right.id, rightId);
    EXPECT_EQ (right.name, "c");
    EXPECT_EQ (right.startSeconds, 3.0);
    EXPECT_DOUBLE_EQ (right.startBeats, 4.5);
    EXPECT_EQ (right.durationSeconds, 3.0);
    EXPECT_EQ (right.sourceOffsetSeconds, 1.5);
    EXPECT_EQ (right.fadeInSeconds, 0.0);
    EXPECT_EQ (right.fadeOutSeconds, 0.3);
    EXPECT_EQ (right.gainDb, -3.0);
    EXPECT_TRUE (holdsInvariants (model));
}

TEST (SplitAudioClip, FadesLongerThanTheirPartAreShortened)
{
    ProjectModel model;
    auto& track = addTrack (model, "t");
    auto& clip = addClip (model, track, "c", 0.0, 4.0);
    clip.fadeInSeconds = 2.0;
    clip.fadeOutSeconds = 2.0;

    model.splitAudioClip ("c", 1.0);
    EXPECT_EQ (track.clips[0].fadeInSeconds, 1.0);
    EXPECT_EQ (track.clips[1].fadeOutSeconds, 2.0);

    model.splitAudioClip (track.clips[1].id, 3.5);
    EXPECT_EQ (track.clips[2].fadeOutSeconds, 0.5);
    EXPECT_TRUE (holdsInvariants (model));
}

TEST (SplitAudioClip, ACrossfadeFollowsTheRightPartOfItsLeftClip)
{
    ProjectModel model;
    auto& track = addTrack (model, "t");
    addClip (model, track, "L", 0.0, 2.0, 0.0, 5.0);
    addClip (model, track, "R", 2.0, 2.0, 1.0, 5.0);
    ASSERT_TRUE (model.toggleCrossfade ("L", "R", 0.5));

    const auto rightPart = model.splitAudioClip ("L", 1.0);
    ASSERT_EQ (track.crossfades.size(), 1u);
    EXPECT_EQ (track.crossfades[0].leftClipId, rightPart);
    EXPECT_EQ (track.crossfades[0].rightClipId, "R");
    EXPECT_EQ (track.crossfades[0].durationSeconds, 0.5);
    EXPECT_NE (model.findJunctionTrack (rightPart, "R"), nullptr);

    // Splitting the right clip keeps the junction with its left part.
    model.splitAudioClip ("R", 3.0);
    EXPECT_EQ (track.crossfades.size(), 1u);
    EXPECT_TRUE (holdsInvariants (model));
}

//==============================================================================
TEST (DuplicateAudioClip, CopyAndRepeatNaming)
{
    ProjectModel model;
    auto& track = addTrack (model, "t");
    auto& first = addClip (model, track, "first", 0.0, 1.0);
    first.gainDb = -6.0;
    first.fadeInSeconds = 0.1;

    juce::String message;
    const auto repeatId = model.duplicateAudioClip ("first", true, message);
    const auto* repeat = audioClip (model, repeatId);
    ASSERT_NE (repeat, nullptr);
    EXPECT_EQ (repeat->repeatSourceId, "first");
    EXPECT_EQ (repeat->name, "first");
    EXPECT_EQ (repeat->startSeconds, 1.0);
    EXPECT_EQ (repeat->startBeats, 2.0);
    EXPECT_EQ (repeat->gainDb, -6.0);

    // A repeat of a repeat points to the first clip.
    const auto secondId = model.duplicateAudioClip (repeatId, true, message);
    EXPECT_EQ (audioClip (model, secondId)->repeatSourceId, "first");

    const auto copyId = model.duplicateAudioClip (secondId, false, message);
    EXPECT_TRUE (audioClip (model, copyId)->repeatSourceId.isEmpty());
    EXPECT_EQ (audioClip (model, copyId)->name, "first copie");
    EXPECT_EQ (audioClip (model, copyId)->startSeconds, 3.0);
    EXPECT_TRUE (message.isEmpty());
    EXPECT_TRUE (holdsInvariants (model));
}

TEST (DuplicateAudioClip, NeedsAGapAsLongAsTheClip)
{
    struct Case { double nextStart; bool accepted; };
    const Case cases[] = { { 2.0, true }, { 1.9999995, true }, { 1.999, false }, { 1.5, false } };

    for (const auto& c : cases)
    {
        ProjectModel model;
        auto& track = addTrack (model, "t");
        addClip (model, track, "a", 0.0, 1.0);
        addClip (model, track, "b", c.nextStart, 1.0);
        const auto before = modelFingerprint (model);

        juce::String message;
        const auto id = model.duplicateAudioClip ("a", false, message);
        EXPECT_EQ (id.isNotEmpty(), c.accepted) << c.nextStart;

        if (c.accepted)
        {
            EXPECT_EQ (track.clips[1].id, id);
        }
        else
        {
            EXPECT_EQ (message, frenchText (u8"L'espace suivant le clip est occupé. Déplacez le clip ou libérez une zone avant de recommencer."));
            EXPECT_EQ (modelFingerprint (model), before);
        }
        EXPECT_TRUE (holdsInvariants (model));
    }

    ProjectModel model;
    juce::String message;
    EXPECT_TRUE (model.duplicateAudioClip ("missing", false, message).isEmpty());
    EXPECT_EQ (message, frenchText (u8"Le clip sélectionné n'existe plus."));
}

//==============================================================================
TEST (PasteAudioClip, RefusalsComeInOrder)
{
    AudioClip clipboard;
    clipboard.id = "original";
    clipboard.name = "Prise";
    clipboard.durationSeconds = 2.0;
    clipboard.sourceDurationSeconds = 2.0;

    AudioClip noLength = clipboard;
    noLength.durationSeconds = 0.0;
    AudioClip huge = clipboard;
    huge.durationSeconds = std::numeric_limits<double>::max();

    struct Case { const char* name; AudioClip clip; int channels; const char* track; double start; const char8_t* message; };
    const Case cases[] = {
        // An invalid position wins over a missing track.
        { "negative start", clipboard, 1, "missing", -1.0, u8"Le presse-papiers contient un clip audio ou une position invalide." },
        { "NaN start", clipboard, 1, "mono", notANumber, u8"Le presse-papiers contient un clip audio ou une position invalide." },
        { "no length", noLength, 1, "mono", 0.0, u8"Le presse-papiers contient un clip audio ou une position invalide." },
        // A missing track wins over a channel mismatch.
        { "no track", clipboard, 2, "missing", 0.0, u8"Sélectionnez explicitement une piste audio avant de coller." },
        { "mono on stereo", clipboard, 1, "stereo", 0.0, u8"Le presse-papiers contient un clip mono : sélectionnez une piste audio mono." },
        { "stereo on mono", clipboard, 2, "mono", 0.0, u8"Le presse-papiers contient un clip stéréo : sélectionnez une piste audio stéréo." },
        { "other layout", clipboard, 6, "mono", 0.0, u8"Le presse-papiers contient un clip stéréo : sélectionnez une piste audio stéréo." },
        { "infinite end", huge, 1, "mono", std::numeric_limits<double>::max(), u8"La position de fin calculée pour le collage n’est pas valide." },
        { "occupied", clipboard, 1, "mono", 4.0, u8"La piste « Voix » est déjà occupée à la tête de lecture. Déplacez la tête ou choisissez une zone libre." },
    };

    for (const auto& c : cases)
    {
        ProjectModel model;
        auto& mono = addTrack (model, "mono", 1);
        mono.name = "Voix";
        addTrack (model, "stereo", 2);
        addClip (model, mono, "busy", 5.0, 1.0);
        const auto before = modelFingerprint (model);

        juce::String message = "stale";
        EXPECT_TRUE (model.pasteAudioClip (c.clip, c.channels, c.track, c.start, message).isEmpty()) << c.name;
        EXPECT_EQ (message, frenchText (c.message)) << c.name;
        EXPECT_EQ (modelFingerprint (model), before) << c.name;
    }
}

TEST (PasteAudioClip, PastesACopyInOrder)
{
    ProjectModel model;
    auto& track = addTrack (model, "t", 2);
    addClip (model, track, "a", 0.0, 1.0);
    addClip (model, track, "b", 5.0, 1.0);

    AudioClip clipboard = track.clips[0];
    clipboard.repeatSourceId = "b";
    clipboard.fadeOutSeconds = 0.25;

    juce::String message = "stale";
    const auto id = model.pasteAudioClip (clipboard, 2, "t", 3.0, message);
    EXPECT_TRUE (message.isEmpty());
    ASSERT_EQ (track.clips.size(), 3u);
    EXPECT_EQ (track.clips[1].id, id);
    EXPECT_EQ (track.clips[1].name, "a copie");
    EXPECT_EQ (track.clips[1].startBeats, 6.0);
    EXPECT_TRUE (track.clips[1].repeatSourceId.isEmpty());
    EXPECT_EQ (track.clips[1].fadeOutSeconds, 0.25);
    // Touching its neighbours is allowed.
    EXPECT_TRUE (model.pasteAudioClip (clipboard, 2, "t", 4.0, message).isNotEmpty());
    EXPECT_TRUE (holdsInvariants (model));
}

TEST (PasteAudioClip, ATinyClipInAJunctionGapDropsTheCrossfade)
{
    ProjectModel model;
    auto& track = addTrack (model, "t");
    addClip (model, track, "L", 0.0, 2.0, 0.0, 5.0);
    addClip (model, track, "R", 2.0015, 2.0, 1.0, 5.0);
    ASSERT_TRUE (model.toggleCrossfade ("L", "R", 0.5));

    AudioClip sliver;
    sliver.name = "sliver";
    sliver.durationSeconds = 0.001;
    sliver.sourceDurationSeconds = 0.001;

    juce::String message;
    EXPECT_TRUE (model.pasteAudioClip (sliver, 1, "t", 2.0003, message).isNotEmpty());
    EXPECT_TRUE (track.crossfades.empty());
    EXPECT_TRUE (holdsInvariants (model));
}

//==============================================================================
TEST (RemoveAudioClip, UnlinksRepeatsAndDropsItsCrossfades)
{
    ProjectModel model;
    auto& one = addTrack (model, "one");
    auto& two = addTrack (model, "two");
    addClip (model, one, "L", 0.0, 2.0, 0.0, 5.0);
    addClip (model, one, "R", 2.0, 2.0, 1.0, 5.0);
    addClip (model, one, "S", 4.0, 2.0, 1.0, 5.0);
    auto& repeat = addClip (model, two, "rep", 0.0, 2.0);
    repeat.repeatSourceId = "R";
    ASSERT_TRUE (model.toggleCrossfade ("L", "R", 0.5));
    ASSERT_TRUE (model.toggleCrossfade ("R", "S", 0.5));

    EXPECT_TRUE (model.removeAudioClip ("R"));
    EXPECT_EQ (one.clips.size(), 2u);
    EXPECT_TRUE (one.crossfades.empty());
    EXPECT_TRUE (two.clips[0].repeatSourceId.isEmpty());
    EXPECT_FALSE (model.removeAudioClip ("R"));
    EXPECT_TRUE (holdsInvariants (model));
}

TEST (ClipFlags, EnabledNeedsExactlyOneClip)
{
    ProjectModel model;
    auto& track = addTrack (model, "t");
    addClip (model, track, "a", 0.0, 1.0);
    addClip (model, track, "shared", 2.0, 1.0);
    auto& instrument = addInstrumentTrack (model, "i");
    addMidiClip (instrument, "m", 0.0, 4.0);
    addMidiClip (instrument, "shared", 8.0, 4.0);

    EXPECT_FALSE (model.setClipEnabled ("", false));
    EXPECT_FALSE (model.setClipEnabled ("shared", false));
    EXPECT_TRUE (track.clips[1].enabled && instrument.clips[1].enabled);
    EXPECT_FALSE (model.setClipEnabled ("a", true));
    EXPECT_TRUE (model.setClipEnabled ("a", false));
    EXPECT_FALSE (track.clips[0].enabled);
    EXPECT_TRUE (model.setClipEnabled ("m", false));
    EXPECT_FALSE (instrument.clips[0].enabled);
    EXPECT_FALSE (model.setClipEnabled ("missing", false));
}

TEST (ClipFlags, GainIsClampedAndReportsChangesOnly)
{
    ProjectModel model;
    auto& track = addTrack (model, "t");
    addClip (model, track, "a", 0.0, 1.0);

    struct Step { double asked; bool changed; double stored; };
    const Step steps[] = { { 20.0, true, 12.0 }, { 20.0, false, 12.0 }, { 12.0000005, false, 12.0 },
                           { -30.0, true, -24.0 }, { -6.5, true, -6.5 }, { -6.5000001, false, -6.5 },
                           { notANumber, false, -6.5 }, { infinity, true, 12.0 } };

    for (const auto& step : steps)
    {
        EXPECT_EQ (model.setAudioClipGain ("a", step.asked), step.changed) << step.asked;
        EXPECT_EQ (track.clips[0].gainDb, step.stored) << step.asked;
    }

    EXPECT_FALSE (model.setAudioClipGain ("missing", 0.0));
}
