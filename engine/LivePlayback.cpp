// The transport's side of live playback and recording: the device plays the transport's
// playback context, and record() drives the edit's input devices.
#include "DeviceManager.h"
#include "Edit.h"
#include "EditPlaybackContext.h"
#include "InputDeviceInstance.h"
#include "TransportControl.h"
#include "MessageThread.h"

namespace engine
{

void TransportControl::useDeviceFormat()
{
    auto& dm = edit.getEngine().getDeviceManager();
    const auto rate = dm.getSampleRate();
    const auto block = dm.getBlockSize();
    // Without a running device that reports a usable format, the transport keeps the rate and
    // block size it had.
    if (dm.isDeviceRunning() && rate > 0.0 && block > 0)
    {
        sampleRate = rate;
        blockSize = block;
    }
}

InputDeviceInstance* EditPlaybackContext::getInputFor (InputDevice* device) const
{
    return device != nullptr ? edit.getEditInputDevices().getInputFor (*device) : nullptr;
}

void EditPlaybackContext::addMidiInputDeviceInstance (MidiInputDevice& device)
{
    edit.getEditInputDevices().getInputFor (device);
}

void TransportControl::record (bool justSendMMC, bool allowRecordingIfNoInputsArmed)
{
    ENGINE_ASSERT_MESSAGE_THREAD;
    if (justSendMMC || isRecording() || edit.isRendering())
        return;

    auto& inputs = edit.getEditInputDevices();
    if (! inputs.isAnyArmed() && ! allowRecordingIfNoInputsArmed)
        return;

    ensureContextAllocated();
    dispatchPendingUpdates();
    if (context == nullptr)
        return;

    const auto punchIn = getPosition();
    // The count-in mode is multiplied as a number of bars: punch-in at 10 s, mode 2 and 2 s bars
    // start playback at 6 s.
    const auto start = punchIn - edit.getCountInMode() * edit.getTempoSequence().getBarLengthSeconds();

    // Stored before playback starts, because the live driver compares edit times with it to sound
    // the count-in click.
    recordPunchIn.store (punchIn);
    // A failure here leaves the position and play state untouched.
    if (! inputs.startRecording (punchIn))
        return;
    recording.store (true);

    // The count-in may start before 0: positions below 0 are allowed here only.
    state.position.store (start);
    state.unloopedPosition.store (start);
    state.requestedPosition.store (start);
    // Set after the positions, so that playback begins at the count-in and not at the old place.
    state.playing.store (true);
    context->positionChanged();
}

void TransportControl::stopRecording (bool discard)
{
    // Swapping the flag lets one call finish the take; a repeated stop, or one with nothing
    // recording, does nothing.
    if (! recording.exchange (false))
        return;
    edit.getEditInputDevices().stopRecording (getPosition(), discard);
}

} // namespace engine
