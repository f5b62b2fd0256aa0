// Each editor's timer runs while something it shows moves (a playhead, a step, a meter, the
// scope, settings changed elsewhere), stops once all is still, and runs again at once when woken.

#include "AuxEditorTestHost.h"
#include "GrooveboxEditorTestHost.h"
#include "InsertEditorTestHost.h"
#include "InstrumentEditorTestHost.h"
#include "PianoRollTestHost.h"

namespace zendrel::test
{
namespace
{
// An editor with its host, ticked by hand: with something moving on each tick, or nothing.
struct PacedEditor
{
    std::shared_ptr<void> host;
    std::unique_ptr<juce::Component> editor;
    juce::Timer* timer = nullptr; // some editors keep their timer base private
    std::function<void (bool moving)> tick;
};

template <typename Host, typename Editor>
PacedEditor pacedEditor (std::shared_ptr<Host> host, std::unique_ptr<Editor> editor, std::function<void (Host&, bool)> change)
{
    auto* e = editor.get();
    PacedEditor paced;
    paced.timer = (juce::Timer*) e;
    paced.tick = [h = host.get(), e, change] (bool moving) {
        change (*h, moving);
        e->timerCallback();
    };
    paced.host = std::move (host);
    paced.editor = std::move (editor);
    return paced;
}

struct EditorCase
{
    const char* name;
    std::function<PacedEditor()> make;
};

const EditorCase editorCases[] = {
    { "piano roll: the playhead",
      [] {
          auto host = std::make_shared<PianoRollTestHost> (std::vector<TestNote> { { "n1", 60, 0.0, 1.0 } });
          host->playhead = 0.5;
          auto editor = host->makeEditor();
          return pacedEditor<PianoRollTestHost> (host, std::move (editor), [] (PianoRollTestHost& h, bool moving) {
              if (moving)
                  h.playhead += 0.01;
          });
      } },
    { "instrument: the output monitor",
      [] {
          auto host = std::make_shared<InstrumentTestHost>();
          auto editor = host->makeEditor();
          return pacedEditor<InstrumentTestHost> (host, std::move (editor), [] (InstrumentTestHost& h, bool moving) {
              h.telemetry.peakLeftDb = h.telemetry.peakRightDb = moving ? -12.0 : -100.0;
          });
      } },
    { "groovebox: the playing step",
      [] {
          auto host = std::make_shared<GrooveboxTestHost>();
          auto editor = host->makeEditor();
          return pacedEditor<GrooveboxTestHost> (host, std::move (editor), [] (GrooveboxTestHost& h, bool moving) {
              if (moving)
                  h.currentStep = (h.currentStep + 1) % 8;
          });
      } },
    { "insert: the meters",
      [] {
          auto host = std::make_shared<InsertEditorTestHost>();
          host->telemetry.pluginFound = host->telemetry.pluginEnabled = true;
          host->telemetry.inputChannels = host->telemetry.outputChannels = 2;
          auto editor = host->makeEditor (false);
          return pacedEditor<InsertEditorTestHost> (host, std::move (editor), [] (InsertEditorTestHost& h, bool moving) {
              // A level that keeps changing; silence lets the meters fall to rest.
              const auto level = ! moving ? -100.0f : h.telemetry.inputPeakLeftDb == -12.0f ? -6.0f : -12.0f;
              h.telemetry.inputPeakLeftDb = h.telemetry.inputPeakRightDb = level;
              ++h.telemetry.counter;
          });
      } },
    { "auxiliary: settings changed elsewhere",
      [] {
          auto host = std::make_shared<AuxEditorTestHost>();
          auto editor = host->makeEditor();
          return pacedEditor<AuxEditorTestHost> (host, std::move (editor), [] (AuxEditorTestHost& h, bool moving) {
              if (moving)
                  h.aux.delayFeedbackPercent = std::fmod (h.aux.delayFeedbackPercent + 1.0, 90.0);
          });
      } },
};

TEST (EditorTimerPace, RunsWhileItsDisplayMovesStopsAtRestAndWakesAtOnce)
{
    for (const auto& c : editorCases)
    {
        SCOPED_TRACE (c.name);
        auto paced = c.make();
        ASSERT_TRUE (paced.timer->isTimerRunning()) << "it opens ticking";

        for (int i = 0; i < 3 * TimerPace::graceTicks; ++i)
            paced.tick (true);
        EXPECT_TRUE (paced.timer->isTimerRunning()) << "it runs while its display moves";

        int quietTicks = 0;
        while (paced.timer->isTimerRunning() && quietTicks < 500)
        {
            paced.tick (false);
            ++quietTicks;
        }
        EXPECT_FALSE (paced.timer->isTimerRunning()) << "it stops once all is still";

        TimerPace::wakeAll(); // a key, a click, the transport, a MIDI message, a change of the project
        EXPECT_TRUE (paced.timer->isTimerRunning()) << "it runs again at once";
    }
}
} // namespace
} // namespace zendrel::test
