/*
 * Drives a multitrack arrangement view with simulated mouse gestures and direct calls, then
 * compares its selection, recorded callbacks, accessibility texts and painted pixels with expected
 * values. SetUp builds three rows of clips and makes the view over them; the helpers turn a clip
 * id into a click and flatten the selection into a string. Callback reports gather in the
 * fixture's calls list, which tests clear before a step whose exact reports matter. The overlay
 * tests paint the same view with and without a drag or a take and compare single pixels. Many
 * steps build on the selection left by the step before, so their order counts.
 */
#include "ArrangementFixture.h"

namespace zendrel::test
{
namespace
{

// JUCE's modifier flags are plain integers, so they fit the int fields of the step tables below,
// where 0 stands for no key held.
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;

// Row 0: A with a1 [0.5, 1), a2 [2, 2.5), a3 [4, 4.5); row 1: B with b1 [0.5, 1);
// row 2: instrument I with m1 at 1 beat and m2 at 5 beats (one beat each).
class ArrangementSelection : public ArrangementFixture
{
protected:
    void SetUp() override
    {
        // Audio clips take a start and a length in seconds: a2 at 2.0 with 0.5 ends at 2.5, which
        // leaves a gap before a3 at 4.0 for clicks on empty space.
        model.tracks.push_back (audioTrack ("A", 1, { audioClip ("a1", 0.5, 0.5), audioClip ("a2", 2.0, 0.5), audioClip ("a3", 4.0, 0.5) }));
        model.tracks.push_back (audioTrack ("B", 1, { audioClip ("b1", 0.5, 0.5) }));
        model.instrumentTracks.push_back (instrumentTrack ("I", { midiClip ("m1", 1.0, 1.0), midiClip ("m2", 5.0, 1.0) }));
        // The pixel positions in the overlay tests hold for this size and these three rows;
        // changing either means working them out again.
        makeView (1000, 600);
    }

    // Searches the audio tracks first, then the single instrument track. An id found in neither
    // gives the point (0, 0), not an error, so pass only ids created in SetUp.
    juce::Point<float> centreOf (const juce::String& clipId) const
    {
        // Seconds per beat, needed because MIDI clips are placed in beats while at() is given
        // seconds. The middle of m2 is 5 + 0.5 = 5.5 beats, so 2.75 s. It must agree with the
        // tempo the view draws with.
        const auto spb = 0.5;
        for (int row = 0; row < (int) model.tracks.size(); ++row)
            for (const auto& clip : model.tracks[(size_t) row].clips)
                if (clip.id == clipId)
                    return at (clip.startSeconds + clip.durationSeconds * 0.5, row);
        for (const auto& clip : model.instrumentTracks[0].clips)
            if (clip.id == clipId)
                return at ((clip.startBeats + clip.lengthBeats * 0.5) * spb, 2);
        return {};
    }

    // Clicks the middle of the clip, away from its edges. The right button is added to the
    // modifiers already given, so the two can be combined.
    void click (const char* clipId, int modifiers = 0, bool right = false)
    {
        auto mods = juce::ModifierKeys (modifiers);
        if (right)
            mods = mods.withFlags (juce::ModifierKeys::rightButtonModifier);
        MouseGesture (*view, mods).click (centreOf (clipId));
    }

    // Joins ids, primary clip and anchor with single spaces, so one comparison covers all three.
    // An empty primary or anchor still leaves its space: "[]  a1" has no primary but an anchor,
    // and "[]  " has neither.
    std::string selection() const
    {
        return fmt (view->selectedClipIds) + " " + view->selectedClipId.toStdString() + " " + view->clipAnchorId.toStdString();
    }
};

TEST_F (ArrangementSelection, ClipClicksWithShiftAndCtrl)
{
    struct Step
    {
        const char* clip;
        int modifiers;
    };
    struct Case
    {
        std::vector<Step> clicks;
        const char* expected; // ids, primary, anchor
    };
    // Each row replays its clicks from an empty selection. Shift extends only within one track,
    // whereas Ctrl mixes tracks and clip kinds, as the last row shows by adding a1 to m1 and then
    // taking m1 out.
    const Case cases[] = {
        { { { "a1", 0 } }, "[a1] a1 a1" },
        { { { "a1", 0 }, { "a3", shift } }, "[a1,a2,a3] a3 a1" },          // the anchor stays
        { { { "a3", 0 }, { "a1", shift } }, "[a1,a2,a3] a1 a3" },
        { { { "a1", 0 }, { "b1", shift } }, "[b1] b1 b1" },                 // another track: a plain click
        { { { "a1", 0 }, { "a3", ctrl } }, "[a1,a3] a3 a3" },
        { { { "a1", 0 }, { "a1", ctrl } }, "[]  a1" },                      // emptied, the anchor left in place
        { { { "a1", ctrl }, { "a2", ctrl }, { "a2", 0 } }, "[a1,a2] a2 a2" }, // a selected clip keeps the group
        { { { "a1", 0 }, { "a2", 0 } }, "[a2] a2 a2" },
        { { { "m1", 0 }, { "m2", shift } }, "[m1,m2] m2 m1" },
        { { { "a1", 0 }, { "m2", shift } }, "[m2] m2 m2" },
        { { { "m1", 0 }, { "a1", ctrl }, { "m1", ctrl } }, "[a1] a1 a1" },
    };

    for (const auto& c : cases)
    {
        // The rows share one view. Without this reset, the second row would leave a1, a2 and a3
        // selected, and the plain click on a3 that opens the third would keep that group instead
        // of starting afresh.
        view->clearClipSelection();
        for (const auto& step : c.clicks)
            click (step.clip, step.modifiers);
        EXPECT_EQ (selection(), c.expected) << "case ending " << c.clicks.back().clip;
    }
}

TEST_F (ArrangementSelection, EmptyPlacesAndContextMenus)
{
    click ("a1");
    click ("a2", ctrl);
    // 3.2 s lies between the end of a2 at 2.5 and the start of a3 at 4.0, so the click meets no
    // clip.
    MouseGesture (*view, juce::ModifierKeys (ctrl)).click (at (3.2, 0)); // Ctrl keeps the clips
    EXPECT_EQ (selection(), "[a1,a2] a2 a2");

    // Drops the reports of the clicks above, so that the list compared below holds only those of
    // the right presses.
    calls.clear();
    click ("a1", 0, true); // a right press on a selected clip keeps the group for the menu
    EXPECT_EQ (selection(), "[a1,a2] a1 a1");
    click ("a3", 0, true);
    EXPECT_EQ (selection(), "[a3] a3 a3");
    click ("m2", 0, true);
    EXPECT_EQ (selection(), "[m2] m2 m2");
    EXPECT_EQ (calls, (std::vector<std::string> { "onAudioClipMenu a1", "onAudioClipMenu a3", "onTracksSelected [I] I", "onMidiClipMenu m2" }));

    // The same gap without Ctrl clears the ids, the primary clip and the anchor together.
    MouseGesture (*view).click (at (3.2, 0));
    EXPECT_EQ (selection(), "[]  ");

    // Operations of the main window.
    view->setSelectedClips ({ "gone", "a2", "m1", "a2" }, "gone");
    // The unknown id is dropped and the repeated a2 kept once. The requested primary does not
    // exist either, so a2, the first id kept, becomes both primary and anchor.
    EXPECT_EQ (selection(), "[a2,m1] a2 a2");
    // Selecting a clip from code also moves the track selection to the track that holds it.
    view->selectClip ("m2");
    EXPECT_EQ (view->selectedTrackId, "I");
    EXPECT_EQ (selection(), "[m2] m2 m2");
    // An empty id is the way to clear the clip selection through this call.
    view->selectClip ("");
    EXPECT_EQ (selection(), "[]  ");
}

TEST_F (ArrangementSelection, TrackHeaderClicksAndTheirReports)
{
    // Presses 20 pixels below the top of the row, at an x inside the track header and left of the
    // timeline.
    const auto clickName = [this] (int row, int modifiers) {
        MouseGesture (*view, juce::ModifierKeys (modifiers)).click ({ 60.0f, (float) view->rowTop (row) + 20.0f });
    };

    struct Step
    {
        int row, modifiers;
        const char* report;
        const char* selection; // ids and focus
    };
    const Step steps[] = {
        { 0, 0, "onTracksSelected [A] A", "[A] A" },
        { 1, ctrl, "onTracksSelected [A,B] B", "[A,B] B" },
        { 2, shift, "onTracksSelected [B,I] I", "[B,I] I" }, // from the anchor B, which then moves to I
        { 0, shift, "onTracksSelected [A,B,I] A", "[A,B,I] A" },
        { 1, 0, "onTracksSelected [A,B,I] B", "[A,B,I] B" },  // a selected track keeps the selection
        { 1, ctrl, "onTracksSelected [A,I] A", "[A,I] A" },
    };

    for (const auto& step : steps)
    {
        calls.clear();
        clickName (step.row, step.modifiers);
        EXPECT_EQ (calls, std::vector<std::string> { step.report }) << step.report;
        EXPECT_EQ (fmt (view->selectedTrackIds) + " " + view->selectedTrackId.toStdString(), step.selection);
    }

    // Shift with an anchor that no longer exists: unchanged, still reported.
    view->trackAnchorId = "gone";
    calls.clear();
    clickName (1, shift);
    EXPECT_EQ (calls, std::vector<std::string> { "onTracksSelected [A,I] A" });

    // Without the plural hook, the focused track alone is reported.
    view->onTracksSelected = nullptr;
    calls.clear();
    clickName (1, 0);
    EXPECT_EQ (calls, std::vector<std::string> { "onTrackSelected B" });
}

TEST_F (ArrangementSelection, APressInTheTimelineSelectsItsTrackOnce)
{
    view->selectTrack ("A");
    // The comparisons below expect exact lists of calls, so seeking is switched off to leave the
    // track reports alone.
    view->seekOnTrackClick = false;
    calls.clear();

    // At 6.0 s row 0 is empty, since a3 ends at 4.5. A is already selected, so the press must
    // report nothing.
    MouseGesture (*view).click (at (6.0, 0));
    EXPECT_TRUE (calls.empty());

    MouseGesture (*view).click (at (6.0, 1));
    EXPECT_EQ (calls, std::vector<std::string> { "onTracksSelected [B] B" });

    // A press on a clip selects its track too; a press on a header clears the clips.
    click ("a1", ctrl);
    // Ctrl acts on the clips only: the track selection goes from [B] to [A], not to both.
    EXPECT_EQ (view->selectedTrackIds, juce::StringArray ("A"));
    MouseGesture (*view).click ({ 60.0f, (float) view->rowTop (1) + 20.0f });
    EXPECT_TRUE (view->selectedClipIds.isEmpty());

    view->setSelectedTracks ({ "I", "gone", "I", "B" }, "gone");
    EXPECT_EQ (fmt (view->selectedTrackIds) + " " + view->selectedTrackId.toStdString(), "[I,B] I");
    // An unknown id does not leave the old selection in place; it empties it.
    view->selectTrack ("gone");
    EXPECT_TRUE (view->selectedTrackIds.isEmpty());
}

TEST_F (ArrangementSelection, AccessibleTextsInBothLanguages)
{
    // Changes a2 directly in the model; the selection call that follows must count it as inactive
    // when it builds the description.
    model.tracks[0].clips[1].enabled = false;
    view->setSelectedClips ({ "a1", "a2" }, "a1");
    EXPECT_TRUE (view->getDescription().endsWith (utf8 (" 2 clips sélectionnés, dont 1 inactif.")));
    view->setSelectedClips ({ "a2" }, "a2");
    EXPECT_TRUE (view->getDescription().endsWith (utf8 (" 1 clip sélectionné, dont 1 inactif.")));
    view->clearClipSelection();
    EXPECT_EQ (view->getDescription(),
               utf8 ("Sélectionnez un ou plusieurs clips ; le menu Clip, le clic droit ou la touche 0 permet de les "
                     "désactiver ou de les réactiver. Aucun clip sélectionné."));
    EXPECT_EQ (view->getTitle(), "Arrangement multipiste");
    EXPECT_EQ (view->tracksDownButton.getHelpText(), "Afficher les pistes suivantes");

    // The language is switched while the view exists, so its texts are refreshed explicitly before
    // they are read.
    useEnglish();
    view->updateAccessibilityTexts();
    view->setSelectedClips ({ "a1", "a3" }, "a1");
    EXPECT_EQ (view->getTitle(), "Multitrack arrangement");
    // Both a1 and a3 are enabled, and the count of inactive clips is still spoken when it is zero.
    EXPECT_EQ (view->getDescription(),
               "Select one or more clips; the Clip menu, a right-click or the 0 key disables or enables them. 2 clips "
               "selected, of which 0 inactive.");
    EXPECT_EQ (view->timeBackButton.getTitle(), "Earlier");
    EXPECT_EQ (view->timeScrollBar.getTitle(), "Arrangement time navigation");
    EXPECT_EQ (view->trackScrollBar.getDescription(),
               juce::String::fromUTF8 ("Tracks shown: 1–3 / 3. Drag to move through the tracks without changing their selection."));
}

TEST_F (ArrangementSelection, TheAccessibilityPressTogglesTheSelectedClips)
{
    const auto handler = view->createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::group);
    EXPECT_EQ (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getTextInterface(), nullptr);

    // No clip is selected at this point, so the press must call the hook whatever the selection.
    calls.clear();
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (calls, std::vector<std::string> { "onToggleClipsEnabled" });

    view->onToggleClipsEnabled = nullptr;
    handler->getActions().invoke (juce::AccessibilityActionType::press); // unset: nothing happens
}

//==============================================================================

// Overlays are checked against the same view painted without them, so that whatever the
// rows and lanes below look like, an opaque mark shows its own colour and a translucent one
// the blend of its colour over what was there.
juce::Colour blend (juce::Colour below, juce::Colour colour, float alpha)
{
    return below.overlaidWith (colour.withAlpha (alpha));
}

// Compares red, green and blue separately and ignores alpha. The tolerance absorbs rounding in
// blending, and the message gives the position with both colours.
void expectColour (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 3)
{
    const auto c = image.getPixelAt (x, y);
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    EXPECT_TRUE (near (c.getRed(), expected.getRed()) && near (c.getGreen(), expected.getGreen())
                 && near (c.getBlue(), expected.getBlue()))
        << "at " << x << "," << y << ": " << c.toDisplayString (false) << " instead of " << expected.toDisplayString (false);
}

using ArrangementOverlays = ArrangementSelection;

TEST_F (ArrangementOverlays, FileDropTargetAndNewTrackPreview)
{
    // Painted before any drag state is set, as the reference for the pixels outside the marks.
    const auto plain = paintToImage (*view);
    const juce::Colour teal (0xff63b3a4), orange (0xffffb35c);

    view->fileDragActive = true;
    view->setFileDropHint ("A", true, "Piste compatible : le clip sera placé ici", false, "MONO");
    auto image = paintToImage (*view);
    const auto panel = [&] (int x, int y) { return blend (plain.getPixelAt (x, y), juce::Colour (0xcc171a1f), 1.0f); };
    expectColour (image, 600, 100, blend (panel (600, 100), teal, 0.42f));
    expectColour (image, 600, 200, panel (600, 200));

    view->setFileDropHint ("A", false, "Emplacement occupé : une nouvelle piste sera créée", true, "MONO");
    image = paintToImage (*view);
    // The refused target in orange; the preview row under A filled and outlined in orange.
    expectColour (image, 600, 100, blend (panel (600, 100), orange, 0.42f));
    // Two neighbouring pixels check that the left outline of the preview row is at least two
    // pixels wide; x = 600 then samples its fill, at 85/255, or one third, opacity.
    expectColour (image, 197, 200, orange);
    expectColour (image, 198, 200, orange);
    expectColour (image, 600, 200, blend (panel (600, 200), juce::Colour (0xff4f5968), 85.0f / 255.0f));

    // The hint set above stays in place, so this flag alone must be enough to hide the overlay.
    view->fileDragActive = false;
    expectColour (paintToImage (*view), 600, 100, plain.getPixelAt (600, 100));
}

TEST_F (ArrangementOverlays, RecordingLanesAndBanner)
{
    const auto plain = paintToImage (*view);
    const juce::Colour red (0xffe15b64), orange (0xffffa552);

    TakeState take;
    take.phase = 2;
    take.startSeconds = 1.0;
    take.positionSeconds = 3.0;
    take.limitSeconds = 5.0;
    TakeTrack track;
    track.trackId = "B";
    track.recordStartSeconds = 1.0;
    track.capturing = true;
    take.tracks.push_back (track);
    // The view reads the take through this pointer, so the later edits to take show in the next
    // paint without another call. The take must outlive those paints.
    view->takeState = &take;

    // B's live region ends in a red recording head at the x of 3 s; the limit is dashed at 5 s.
    auto image = paintToImage (*view);
    // With 3 s at x = 464 and 5 s at 646, one second is about 91 pixels. That puts 2 s near 373
    // and 1 s near 282, which explains the samples at 374 and 286 below.
    expectColour (image, 464, 200, red);
    expectColour (image, 646, 300, blend (plain.getPixelAt (646, 300), orange, 0.85f));
    expectColour (image, 646, 295, plain.getPixelAt (646, 295)); // a gap between two dashes

    take.phase = 3;
    // The position still says 3 s, so finding the head near 2 s shows that this phase uses the end
    // time instead.
    take.endSeconds = 2.0; // frozen at the final end, in orange
    expectColour (paintToImage (*view), 374, 200, orange);

    take.phase = 2;
    // push_back copied the local track, so edits must go through take.tracks to be seen.
    take.tracks[0].capturing = false; // the engine has not opened the input yet: an orange marker
    expectColour (paintToImage (*view), 286, 240, orange);

    take.phase = 1; // count-in: a red marker
    expectColour (paintToImage (*view), 286, 240, red);

    take.tracks[0].trackId = "I"; // an audio take track never draws on an instrument row
    expectColour (paintToImage (*view), 286, 240, plain.getPixelAt (286, 240));
    expectColour (paintToImage (*view), 286, 350, plain.getPixelAt (286, 350));

    take.limitSeconds = arrangement::unlimited; // no dashed line
    expectColour (paintToImage (*view), 646, 300, plain.getPixelAt (646, 300));

    // The take stays attached, so the phase alone must keep the banner away.
    take.phase = 0;
    view->takeState = &take;
    image = paintToImage (*view);
    expectColour (image, 800, 10, plain.getPixelAt (800, 10)); // no banner
}

TEST_F (ArrangementOverlays, RecordingTextsInBothLanguages)
{
    struct Case
    {
        bool finalising, midi;
        int width;
        double seconds;
        int notes;
        const char* french;
        const char* english;
    };
    // Widths 69 and 70 pin the limit below which only the short label fits; at 140 the time is
    // added. Seconds are rounded to one decimal, 1.26 giving 1.3, with a comma in French. While
    // finalising, the width is ignored: even 30 gives the full text.
    const Case cases[] = {
        { false, false, 69, 3.0, 0, "REC", "REC" },
        { false, false, 70, 3.0, 0, "ENREGISTREMENT AUDIO", "AUDIO RECORDING" },
        { false, false, 140, 2.04, 0, "ENREGISTREMENT AUDIO · 2,0 s", "AUDIO RECORDING · 2.0 s" },
        { false, true, 200, 1.26, 1, "ENREGISTREMENT MIDI · 1,3 s · 1 NOTE", "MIDI RECORDING · 1.3 s · 1 NOTE" },
        { false, true, 200, 1.0, 3, "ENREGISTREMENT MIDI · 1,0 s · 3 NOTES", "MIDI RECORDING · 1.0 s · 3 NOTES" },
        { true, false, 30, 1.0, 0, "FINALISATION DE LA PRISE…", "FINALISING TAKE…" },
    };

    // French must come first: it is the language in force at the start, and nothing in the loop
    // switches back from English.
    for (const auto* language : { "fr", "en" })
    {
        if (juce::String (language) == "en")
            useEnglish();

        for (const auto& c : cases)
        {
            const auto expected = utf8 (juce::String (language) == "en" ? c.english : c.french);
            EXPECT_EQ (makeRecordingStatusText (c.finalising, c.midi, c.width, c.seconds, c.notes), expected);
        }
    }

    // Returns to French, in which the banner texts below are expected.
    closeInterfaceSettings();
    // The count-in shows beats rounded up: 1.1 / 0.5 = 2.2 gives 3. A time already below zero
    // still shows 1, never 0 or less.
    EXPECT_EQ (makeRecordingBannerText (1, 1.1, 0.5, 1), utf8 ("DÉCOMPTE · 3"));
    EXPECT_EQ (makeRecordingBannerText (1, -0.2, 0.5, 1), utf8 ("DÉCOMPTE · 1"));
    EXPECT_EQ (makeRecordingBannerText (2, 0.0, 0.5, 1), utf8 ("● REC · 1 PISTE"));
    EXPECT_EQ (makeRecordingBannerText (2, 0.0, 0.5, 2), utf8 ("● REC · 2 PISTES"));
    EXPECT_EQ (makeRecordingBannerText (3, 0.0, 0.5, 2), utf8 ("FINALISATION DES CLIPS…"));
}

} // namespace
} // namespace zendrel::test
