#pragma once

// The non-modal window that holds the device settings. Closing goes through the message queue,
// so the window is never deleted inside its own button or key handler.

#include "app/LanguageSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zendrel
{
class DeviceSettingsDialog final : public juce::DialogWindow,
                                   public InterfaceTextsRefresher
{
public:
    // onClose deletes the window (it runs after the close button's handler has returned);
    // onSpace plays or pauses.
    DeviceSettingsDialog (std::function<void()> onClose, std::function<void()> onSpace);
    ~DeviceSettingsDialog() override;

    // The first press posts the close; later presses do nothing.
    void closeButtonPressed() override;
    // Space without Ctrl plays or pauses; every other key is the dialog's.
    bool keyPressed (const juce::KeyPress& key) override;
    // Escape presses the close button.
    bool escapeKeyPressed() override;

    bool isClosing() const noexcept { return closing; }

    // The title; the content refreshes its own texts.
    void refreshInterfaceTexts() override;

private:
    std::function<void()> onClose, onSpace;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSettingsDialog)
};
} // namespace zendrel
