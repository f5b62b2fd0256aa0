// The route of one track's signal, from its input through clips, instrument and inserts to the
// master, with the parallel routes of its sends: one box, built at the moment of the command.
// Explaining changes nothing, so it stays available during a take.

#include "app/MainComponent.h"
#include "commands/TeachingTexts.h"

namespace zendrel
{
void MainComponent::showSignalPath()
{
    const auto box = makeSignalPathBox (project, readTeachingSelection (arrangementView.get(), mixerView.get()),
                                        [this] (const pedagogical::InstrumentTrack& track) { return isMidiInputAvailable (track); });
    showTranslatedAlert (box.title, box.message);
}
} // namespace zendrel
