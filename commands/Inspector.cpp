// The inspector panel: a plain description of the selection, rebuilt from the model at every tick
// of the main timer while the panel is shown, and after the commands that change what it shows.

#include "app/MainComponent.h"
#include "commands/TeachingTexts.h"

namespace zendrel
{
void MainComponent::updateInspectorText()
{
    // A hidden panel keeps its last text.
    if (! inspectorVisible)
        return;

    const auto text = makeInspectorText (project, readTeachingSelection (arrangementView.get(), mixerView.get()),
                                         { [this] (const pedagogical::AudioTrack& track) { return isAudioInputAvailable (track); },
                                           [this] (const pedagogical::InstrumentTrack& track) { return isMidiInputAvailable (track); } });

    // Setting the same text again would drop the reader's highlighted text and scroll position.
    if (inspector.getText() != text)
        inspector.setText (text, juce::dontSendNotification);
}
} // namespace zendrel
