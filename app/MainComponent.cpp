#include "app/MainComponent.h"

#include "language/InterfaceTranslation.h"
#include "engine/InputDevices.h"
#include "platform/Folders.h"
#include "plugins/AuxEffectRegistration.h"
#include "plugins/GrooveboxRegistration.h"
#include "plugins/PedagogicalSamplerPlugin.h"
#include "plugins/PedagogicalSamplerRegistration.h"
#include "plugins/StandardCompressorPlugin.h"
#include "plugins/StandardEqualiserPlugin.h"
#include "plugins/StandardInsertRegistration.h"

namespace zendrel
{
//==============================================================================
void ZendrelUIBehaviour::runTaskWithProgressBar (engine::ThreadPoolJobWithProgress& job)
{
    while (! job.runNextSlice())
    {
    }
}

std::unique_ptr<MeterClientHandle> createMeterClientHandle (engine::LevelMeasurer* measurer)
{
    auto handle = std::make_unique<MeterClientHandle>();
    handle->source = measurer;
    if (measurer != nullptr)
        handle->registered = measurer->addClient (handle->client);
    return handle;
}

namespace
{
    template <typename PluginType>
    PluginType* findFirstPlugin (engine::PluginList& plugins)
    {
        return plugins.findFirst<PluginType>();
    }
} // namespace

pedagogical::StandardEqualiserPlugin* findStandardEqualiserPlugin (engine::PluginList& plugins)
{
    return findFirstPlugin<pedagogical::StandardEqualiserPlugin> (plugins);
}

pedagogical::StandardCompressorPlugin* findStandardCompressorPlugin (engine::PluginList& plugins)
{
    return findFirstPlugin<pedagogical::StandardCompressorPlugin> (plugins);
}

pedagogical::PedagogicalSamplerPlugin* findPedagogicalSamplerPlugin (engine::PluginList& plugins)
{
    return findFirstPlugin<pedagogical::PedagogicalSamplerPlugin> (plugins);
}

//==============================================================================
void MainComponent::openSystemAudioDevices (engine::Engine& audioEngine)
{
    auto& devices = audioEngine.getDeviceManager();
    devices.initialise (2, 2);

    // Without a saved choice, a running JACK server wins over ALSA: on a machine where JACK runs
    // it usually holds the sound card, and ALSA's default device would fail or bypass it.
    auto& juceDevices = devices.deviceManager;
    if (juceDevices.getCurrentAudioDeviceType() != "JACK"
        && audioEngine.getPropertyStorage().getCustomProperty ("audioDeviceSettings").toString().isEmpty())
    {
        for (auto* type : juceDevices.getAvailableDeviceTypes())
        {
            if (type->getTypeName() != "JACK")
                continue;
            type->scanForDevices();
            if (! type->getDeviceNames (false).isEmpty())
            {
                juceDevices.setCurrentAudioDeviceType ("JACK", true);
                devices.dispatchPendingUpdates();
            }
        }
    }
}

//==============================================================================
MainComponent::MainComponent (bool offerRecovery, DeviceSetup deviceSetup)
    : engine ("Zendrel", std::make_unique<ZendrelUIBehaviour>())
{
    // The devices are opened before any edit exists: an edit takes the enabled inputs it finds.
    if (deviceSetup)
        deviceSetup (engine);

    setWantsKeyboardFocus (true);

    // The MIDI handler takes weak references to this component on MIDI threads; making the
    // shared reference now means those threads only ever read it.
    juce::Component::SafePointer<MainComponent> { this };

    pedagogical::registerStandardInsertPlugins (engine);
    pedagogical::registerAuxEffectPlugins (engine);
    pedagogical::registerGrooveboxPlugin (engine);
    pedagogical::registerPedagogicalSamplerPlugin (engine);

    // An older installation left "recuperation.json": it stays where it is and stays in use
    // until a clean exit deletes it.
    const auto recoveryDirectory = platform::recoveryFolder();
    recoveryDirectory.createDirectory();
    recoveryFile = recoveryDirectory.getChildFile ("recuperation.zendrel");
    if (! recoveryFile.existsAsFile() && recoveryDirectory.getChildFile ("recuperation.json").existsAsFile())
        recoveryFile = recoveryDirectory.getChildFile ("recuperation.json");

    formatManager.registerBasicFormats();

    edit = engine::createEmptyEdit (engine, juce::File());

    loadMidiLearnMappings();

    engine.getDeviceManager().addMidiInputListener (*this);

    wireControllerLink();
    if (controller.connect (isControllerMidiInputEnabled()))
        controllerMode.store (controller.getMode(), std::memory_order_release);

    arrangementView = std::make_unique<ArrangementView> (project, formatManager, thumbnailCache);
    mixerView = std::make_unique<MixerView> (project);

    setUpToolbarLooks();

    for (auto* child : getKeyListenedChildren())
    {
        addAndMakeVisible (child);
        child->addKeyListener (this);
    }

    wireToolbarButtons();
    wireArrangementHooks();
    wireMixerHooks();

    // A button whose command has not arrived yet stays disabled rather than toggling for nothing.
    for (auto* button : { static_cast<juce::Button*> (&playButton), static_cast<juce::Button*> (&stopButton),
                          static_cast<juce::Button*> (&recordButton), static_cast<juce::Button*> (&clickButton),
                          static_cast<juce::Button*> (&gridButton), static_cast<juce::Button*> (&countInButton),
                          static_cast<juce::Button*> (&inspectorButton) })
        button->setEnabled (button->onClick != nullptr);

    tempoLabel.setText (juce::String::fromUTF8 ("120 BPM  \xc2\xb7  4/4"), juce::dontSendNotification);
    statusLabel.addMouseListener (this, false);
    updateStatusLabel();
    clockLabel.setText ("00:00.000", juce::dontSendNotification);
    for (auto* label : { &tempoLabel, &statusLabel, &clockLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colour (0xffe9edf2));
        label->setJustificationType (juce::Justification::centred);
    }

    inspector.setMultiLine (true, true);
    inspector.setReadOnly (true);
    inspector.setScrollbarsShown (true);
    inspector.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff20242c));
    inspector.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe9edf2));
    inspector.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff424a55));
    inspector.setVisible (false);

    refreshInterfaceTexts();
    updateStatusLabel();

    // The grid and count-in texts the buttons start with, in the interface language; the transport
    // state rewrites them from the project's settings.
    gridButton.setButtonText (translateInterfaceText ("Grille ") + "1/4");
    countInButton.setButtonText (translateInterfaceText (juce::String::fromUTF8 ("Décompte ")) + "0");

    // A new session starts without unsaved changes.
    rememberSavedProjectState();

    setSize (1180, 760);
    startTimerHz (30);

    updateTransportButtons();
    if (offerRecovery)
        offerCrashRecovery();
}

MainComponent::~MainComponent()
{
    // Once both return no MIDI thread is inside this component's handler.
    controller.shutdown();
    engine.getDeviceManager().removeMidiInputListener (*this);

    if (deviceSettingsWindow != nullptr)
    {
        if (deviceSettingsWindow->isCurrentlyModal (false))
            deviceSettingsWindow->exitModalState (0);
        deviceSettingsWindow.reset();
    }

    closeModelessEditorWindows();
    closeGrooveboxWindows();

    statusLabel.removeMouseListener (this);
    for (auto* child : getKeyListenedChildren())
        child->removeKeyListener (this);

    menuBar.setModel (nullptr);

    if (edit != nullptr)
        edit->getTransport().stop (false, false, true);

    // A clean exit leaves no recovery file (unsaved changes were confirmed before quitting),
    // unless it is one of an earlier run that the user has not answered for.
    deleteRecoveryFile();
}

juce::Array<juce::Component*> MainComponent::getKeyListenedChildren()
{
    return { &menuBar, &playButton, &stopButton, &recordButton, &clickButton, &gridButton, &countInButton,
             &inspectorButton, &tempoLabel, &statusLabel, &clockLabel, &inspector, arrangementView.get(), mixerView.get() };
}

juce::String MainComponent::currentProjectJson() const
{
    return juce::JSON::toString (project.toJson(), false, 15);
}
} // namespace zendrel
