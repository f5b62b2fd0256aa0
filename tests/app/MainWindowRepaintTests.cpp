// What the main window asks to repaint at each tick of its timer: nothing at rest; while playing
// or recording, only what moves. Each view still paints everything in its paint routine, so the
// pixels that partial repaints leave must be those of a whole repaint.

#include "TakeTestSupport.h"

#include "support/RepaintTestSupport.h"
#include "support/UiTestSupport.h"

namespace zendrel::test
{
namespace
{
const auto keys = "20:0";

class MainWindowRepaint : public TakeFixture
{
protected:
    // A clip that plays on "Voix", "Guitare" armed on the first input, "Clavier" armed on every
    // MIDI input with a MIDI clip at 2 s, a marker at 6 s, a group and an auxiliary; the mixer
    // shown unfolded under the arrangement (1400 x 900 at 90 px/s: 196 + 90 px per second).
    MainComponent& makeShownProject()
    {
        auto& m = *makeTakeMain();
        auto& voice = model().addAudioTrack (1, "Voix");
        model().appendAudioClip (voice, wav ("quarter.wav", 1, model().sampleRate, 20.0), 20.0);
        auto& guitar = model().addAudioTrack (1, "Guitare");
        guitar.inputName = monoInputs (1)[0];
        guitar.recordArmed = true;
        guitarId = guitar.id;
        auto& keyboard = model().addInstrumentTrack ("Clavier");
        keyboard.recordArmed = true;
        keyboardId = keyboard.id;
        model().addMidiNote (model().addMidiClip (keyboard, 4.0, 4.0, "Motif"), 60, 0.0, 1.0, 100);
        model().addMarker (6.0, "Refrain");
        model().addGroupTrack ("Groupe");
        model().addAuxTrack();
        m.syncEngineFromProject (false);

        window = std::make_unique<RepaintRecorder> (m, 1400, 900);
        for (int i = 0; i < 3; ++i) // the meter clients are made and the status line shows the device
            tick();
        // The waveform is read on the thumbnail cache's thread and repaints its clip when it is in.
        for (int i = 0; i < 500 && ! waveformsLoaded (m); ++i)
            enginetest::runMessageLoopFor (5);
        enginetest::runMessageLoopFor (5);
        window->paintWhole();
        return m;
    }

    static bool waveformsLoaded (MainComponent& m)
    {
        for (const auto& entry : m.getArrangementView()->thumbnails)
            if (! entry->thumbnail.isFullyLoaded())
                return false;
        return true;
    }

    juce::Rectangle<int> inWindow (juce::Component& c, juce::Rectangle<int> area) const { return window->getLocalArea (&c, area); }

    ::testing::AssertionResult paintsLikeAWholeRepaint() { return test::paintsLikeAWholeRepaint (*window); }

    juce::String guitarId, keyboardId;
    std::unique_ptr<RepaintRecorder> window;
};

//==============================================================================
TEST_F (MainWindowRepaint, AtRestTicksAskForNoRepaint)
{
    makeShownProject();

    for (int i = 0; i < 60; ++i)
        tick();

    EXPECT_TRUE (window->requested().isEmpty()) << describe (window->requested());
}

// The arrangement and the mixer mark a track whose input is switched off in the device settings
// (the input stays the same device object) at the next tick, and unmark it when it comes back.
TEST_F (MainWindowRepaint, AnInputSwitchedInTheDeviceSettingsIsMarkedAtTheNextTick)
{
    auto& m = makeShownProject();
    auto& keyboard = *model().findInstrumentTrack (keyboardId);
    keyboard.midiInputId = "midiin:Keys";
    keyboard.midiInputName = "Keys";
    m.syncEngineFromProject (true);
    tick();
    window->paintWhole();
    ASSERT_TRUE (m.isMidiInputAvailable (keyboard));

    m.showDeviceSettings();
    for (const bool enabled : { false, true })
    {
        m.setMidiInputEnabledFromSettings ("midiin:Keys", enabled);
        ASSERT_EQ (m.isMidiInputAvailable (keyboard), enabled);
        tick();
        EXPECT_TRUE (paintsLikeAWholeRepaint()) << (enabled ? "enabled again" : "disabled");
    }
    m.closeDeviceSettings (false);
}

TEST_F (MainWindowRepaint, APlayingTickAsksForThePlayheadsColumnsAndTheMetersThatMoved)
{
    auto& m = makeShownProject();
    auto& view = *m.getArrangementView();
    auto& mixer = *m.getMixerView();
    transport().play();
    takeSteps(); // no sound has been played yet
    window->paintRequested();

    const auto oldColumn = inWindow (view, view.getPlayheadColumn());
    tick (tickSeconds, constantInput);
    const auto newColumn = inWindow (view, view.getPlayheadColumn());
    ASSERT_NE (oldColumn, newColumn) << "the playhead moved by a few pixels";
    ASSERT_FALSE (oldColumn.isEmpty());

    const auto& region = window->requested();
    EXPECT_TRUE (region.containsRectangle (oldColumn)) << describe (region);
    EXPECT_TRUE (region.containsRectangle (newColumn)) << describe (region);

    // The playing clip's strip, the armed track's input and the master rose: their bars' columns
    // are asked for, not the scales and gaps between them, which the strips' faces paint.
    int risen = 0;
    for (const auto& meter : mixer.getShownMeters().meters)
    {
        if (meter.stripIndex > 1)
            continue;
        const auto columns = stereoMeterColumns (meter.area, meter.face.mono);
        for (const auto& column : columns)
            if (! column.isEmpty())
                EXPECT_TRUE (region.containsRectangle (inWindow (mixer, column))) << "strip " << meter.stripIndex << ": " << describe (region);
        const auto gap = meter.face.mono ? meter.area.withRight (columns[0].getX()) : meter.area.withLeft (columns[0].getRight()).withRight (columns[1].getX());
        EXPECT_FALSE (region.intersects (inWindow (mixer, gap))) << "strip " << meter.stripIndex << ": " << describe (region);
        ++risen;
    }
    EXPECT_EQ (risen, 3);

    EXPECT_FALSE (region.containsPoint (inWindow (view, { 100, 100, 1, 1 }).getPosition())) << "a track header stays";
    EXPECT_FALSE (region.containsPoint (inWindow (view, { 700, 100, 1, 1 }).getPosition())) << "a lane away from the playhead stays";
    EXPECT_LT (RepaintRecorder::areaOf (region), (juce::int64) window->getWidth() * window->getHeight() / 25) << describe (region);
}

TEST_F (MainWindowRepaint, PlayingStoppingAndSeekingLeaveThePixelsOfAWholeRepaint)
{
    auto& m = makeShownProject();
    EXPECT_TRUE (paintsLikeAWholeRepaint()) << "at rest";

    transport().play();
    for (int i = 0; i < 10; ++i)
    {
        tick (tickSeconds, constantInput);
        ASSERT_TRUE (paintsLikeAWholeRepaint()) << "playing, tick " << i;
    }

    // The MIDI dot lights and goes out; the input falls silent and the held peaks fall.
    MainComponentTestAccess::receiveMidiFrom (m, "unused-id", "Keys");
    for (int i = 0; i < 40; ++i)
    {
        tick();
        ASSERT_TRUE (paintsLikeAWholeRepaint()) << "silent input, tick " << i;
    }

    transport().stop (false, false);
    tick();
    EXPECT_TRUE (paintsLikeAWholeRepaint()) << "stopped";

    transport().setPosition (3.0);
    tick();
    EXPECT_TRUE (paintsLikeAWholeRepaint()) << "moved to 3 s";
}

TEST_F (MainWindowRepaint, AWaveformRepaintsItsClipWhenItHasBeenRead)
{
    auto& m = makeShownProject();
    auto& view = *m.getArrangementView();
    const auto media = wav ("long.wav", 2, model().sampleRate, 60.0);
    auto& clip = model().appendAudioClip (*model().findAudioTrack (guitarId), media, 10.0);
    view.repaint();
    view.addThumbnail (clip.id, media);
    window->paintRequested(); // before the cache's thread has read the file

    for (int i = 0; i < 500 && ! waveformsLoaded (m); ++i)
        enginetest::runMessageLoopFor (5);
    enginetest::runMessageLoopFor (5);
    ASSERT_TRUE (waveformsLoaded (m));
    EXPECT_TRUE (paintsLikeAWholeRepaint());
}

TEST_F (MainWindowRepaint, ThePointerRepaintsWhatItHighlightsAndLeavesTheRestAlone)
{
    auto& m = makeShownProject();
    auto& view = *m.getArrangementView();
    auto& mixer = *m.getMixerView();

    struct Place
    {
        juce::Component* over;
        juce::Point<float> at;
        const char* what;
    };
    const Place places[] = {
        { &view, { 60, 90 }, "the first header" },      { &view, { 150, 100 }, "its buttons" },
        { &view, { 100, 300 }, "the third header" },    { &view, { 500, 15 }, "the ruler" },
        { &view, { 745, 12 }, "the marker's flag" },    { &view, { 420, 310 }, "the MIDI clip" },
        { &view, { 900, 200 }, "an empty lane" },       { &mixer, { 20, 60 }, "a strip's mute button" },
        { &mixer, { 300, 200 }, "another strip" },      { &mixer, { 1100, 15 }, "the group's name" },
        { &mixer, { 1034, 100 }, "the gap before the buses" }, { &mixer, { 1330, 100 }, "the master" },
    };

    for (const auto& place : places)
    {
        MouseGesture (*place.over).move (place.at);
        ASSERT_TRUE (paintsLikeAWholeRepaint()) << place.what;
    }

    MouseGesture (mixer).exit ({ -5, -5 });
    EXPECT_TRUE (paintsLikeAWholeRepaint()) << "left the mixer";
    MouseGesture (view).move ({ 420, 310 });
    window->paintRequested();
    MouseGesture (view).exit ({ -5, -5 });
    EXPECT_TRUE (paintsLikeAWholeRepaint()) << "left the arrangement from the MIDI clip";
}

TEST_F (MainWindowRepaint, AMidiTakeThatTheViewFollowsLeavesThePixelsOfAWholeRepaint)
{
    auto& m = makeShownProject();
    ASSERT_TRUE (m.setTrackRecordArmed (guitarId, false, true));
    ASSERT_TRUE (paintsLikeAWholeRepaint()) << "disarmed";

    // Near the right edge, so that the view soon scrolls to follow the take.
    transport().setPosition (11.0);
    m.toggleRecording();
    ASSERT_NE (take(), nullptr);
    const auto viewStart = m.getArrangementView()->viewStartSeconds;

    for (int i = 0; i < 45; ++i)
    {
        if (i == 5)
            enginetest::sendFromPort (*midi, keys, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
        if (i == 20)
            enginetest::sendFromPort (*midi, keys, juce::MidiMessage::noteOff (1, 64));
        tick();
        ASSERT_TRUE (paintsLikeAWholeRepaint()) << "recording, tick " << i;
    }
    EXPECT_GT (m.getArrangementView()->viewStartSeconds, viewStart) << "the view followed the take";

    m.toggleRecording();
    tick();
    EXPECT_TRUE (paintsLikeAWholeRepaint()) << "finalising";
    ASSERT_TRUE (finishTake());
    EXPECT_TRUE (paintsLikeAWholeRepaint()) << "committed";
}
} // namespace
} // namespace zendrel::test
