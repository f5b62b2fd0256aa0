// The editors' polling timers: an editor with nothing changing asks for no repaint; when its
// playhead or its meters move, it asks for them alone and leaves the pixels of a whole repaint.

#include "InsertEditorTestHost.h"
#include "InstrumentEditorTestHost.h"
#include "PianoRollTestHost.h"

#include "support/RepaintTestSupport.h"

namespace zendrel::test
{
namespace
{
TEST (PianoRollRepaint, AStillPlayheadAsksForNothingAndAMovingOneForItsTwoColumns)
{
    PianoRollTestHost host ({ { "n1", 60, 0.0, 1.0 }, { "n2", 64, 1.5, 0.5 } });
    host.playhead = 0.5;
    auto editor = host.makeEditor();
    RepaintRecorder window (*editor, editor->getWidth(), editor->getHeight());

    for (int i = 0; i < 30; ++i)
        editor->timerCallback();
    EXPECT_TRUE (window.requested().isEmpty()) << describe (window.requested());

    host.playhead = 2.25;
    editor->timerCallback();
    ASSERT_EQ (window.requested().getNumRectangles(), 2) << describe (window.requested());
    for (const auto& column : window.requested())
        EXPECT_EQ (column.getWidth(), 13) << "the line and its head";
    EXPECT_TRUE (paintsLikeAWholeRepaint (window));

    host.playhead = 2.25 + 1.0e-4; // the same pixel
    editor->timerCallback();
    EXPECT_TRUE (window.requested().isEmpty()) << describe (window.requested());
}

TEST (InsertEditorRepaint, SilentMetersAskForNothingAndAMovingMeterForItselfAlone)
{
    InsertEditorTestHost host;
    host.telemetry.pluginFound = host.telemetry.pluginEnabled = true;
    host.telemetry.inputChannels = host.telemetry.outputChannels = 2;
    auto editor = host.makeEditor (false);
    RepaintRecorder window (*editor, editor->getWidth(), editor->getHeight());

    for (int i = 0; i < 30; ++i)
    {
        ++host.telemetry.counter; // the plugin keeps publishing silence
        editor->timerCallback();
    }
    EXPECT_TRUE (window.requested().isEmpty()) << describe (window.requested());

    host.telemetry.inputPeakLeftDb = host.telemetry.inputPeakRightDb = -12.0f;
    ++host.telemetry.counter;
    editor->timerCallback();
    EXPECT_EQ (window.requested().getBounds(), editor->getInputMeterArea()) << describe (window.requested());
    EXPECT_TRUE (paintsLikeAWholeRepaint (window));

    // The reading falls back to silence: the input meter falls, tick by tick, and nothing else moves.
    host.telemetry.inputPeakLeftDb = host.telemetry.inputPeakRightDb = -100.0f;
    for (int i = 0; i < 5; ++i)
    {
        ++host.telemetry.counter;
        editor->timerCallback();
        EXPECT_EQ (window.requested().getBounds(), editor->getInputMeterArea()) << describe (window.requested());
        EXPECT_TRUE (paintsLikeAWholeRepaint (window));
    }

    host.strip.compressorRatio = 8.0; // changed elsewhere: the curves follow
    editor->timerCallback();
    EXPECT_EQ (window.requested().getBounds(), editor->getLocalBounds());
}

TEST (InstrumentEditorRepaint, ASilentOutputAsksForNothingAndASoundForItsMonitor)
{
    InstrumentTestHost host;
    auto editor = host.makeEditor();
    editor->setSize (1120, 720);
    RepaintRecorder window (*editor, editor->getWidth(), editor->getHeight());

    for (int i = 0; i < 30; ++i)
        editor->timerCallback();
    EXPECT_TRUE (window.requested().isEmpty()) << describe (window.requested());

    // The output monitor's rectangle, 3 px wider on every side.
    const juce::Rectangle<int> monitor (1120 - 250 - 3, 8 - 3, 232 + 6, 42 + 6);
    host.telemetry.peakLeftDb = host.telemetry.peakRightDb = -12.0;
    for (int i = 0; i < 3; ++i)
    {
        editor->timerCallback();
        EXPECT_EQ (window.requested().getBounds(), monitor) << "the scope scrolls while it sounds";
        window.paintRequested();
    }

    host.telemetry.peakLeftDb = host.telemetry.peakRightDb = -60.0;
    editor->timerCallback();
    window.paintRequested();
    for (int i = 0; i < 10; ++i)
        editor->timerCallback();
    EXPECT_TRUE (window.requested().isEmpty()) << describe (window.requested());
}
} // namespace
} // namespace zendrel::test
