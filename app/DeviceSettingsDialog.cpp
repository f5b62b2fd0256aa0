/*
 * Turns the title-bar button, Escape and the space bar into the two actions handed over by the
 * owner: closing is posted once to the message queue, while play or pause runs at once inside the
 * key handler.
 */
#include "app/DeviceSettingsDialog.h"

#include "language/InterfaceTranslation.h"

namespace zendrel
{
DeviceSettingsDialog::DeviceSettingsDialog (std::function<void()> closeAction, std::function<void()> spaceAction)
    : juce::DialogWindow ({}, juce::Colour (34, 38, 45), true, true, 1.0f),
      onClose (std::move (closeAction)),
      onSpace (std::move (spaceAction))
{
    refreshInterfaceTexts();
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (680, 520, 1200, 900);
}

DeviceSettingsDialog::~DeviceSettingsDialog() = default;

void DeviceSettingsDialog::refreshInterfaceTexts()
{
    setName (translateInterfaceText (juce::String::fromUTF8 ("Périphériques audio et MIDI")));
}

void DeviceSettingsDialog::closeButtonPressed()
{
    if (closing)
        return;
    closing = true;
    // The queued lambda holds its own copy of onClose, so it still works if the window has been
    // deleted before the message arrives.
    juce::MessageManager::callAsync ([close = onClose] {
        if (close)
            close();
    });
}

bool DeviceSettingsDialog::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! key.getModifiers().isCtrlDown())
    {
        // A copy: playback may close this window.
        if (auto toggle = onSpace)
            toggle();
        return true;
    }
    return juce::DialogWindow::keyPressed (key);
}

bool DeviceSettingsDialog::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}
} // namespace zendrel
