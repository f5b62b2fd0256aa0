#include "app/OwnedWindows.h"

#include "app/MainComponent.h"
#include "platform/WindowSystem.h"

namespace zendrel
{
juce::Component* findMainWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (window->isOnDesktop() && dynamic_cast<MainComponent*> (window->getContentComponent()) != nullptr)
                return window;
    return nullptr;
}

void showOverOwner (juce::TopLevelWindow& window, juce::Component* owner, const std::function<void()>& show)
{
    auto* ownerWindow = owner != nullptr ? owner->getTopLevelComponent() : nullptr;
    if (ownerWindow != nullptr && ownerWindow->getPeer() == nullptr)
        ownerWindow = nullptr;

    auto centre = [&window, ownerWindow] {
        if (ownerWindow != nullptr)
            window.centreAroundComponent (ownerWindow, window.getWidth(), window.getHeight());
        else
            window.centreWithSize (window.getWidth(), window.getHeight());
    };

    if (window.isOnDesktop())
        window.removeFromDesktop();
    window.setAlwaysOnTop (false);
    centre(); // the native window is made where it is to show
    window.addToDesktop();
    centre(); // putting a box on the desktop may lay it out again

    auto* peer = window.getPeer();
    if (peer == nullptr)
    {
        show();
        return;
    }

    // The framework moves a window back to its component's place when it first paints it, and by
    // then the component may hold a place the window manager has not confirmed yet: that first
    // paint happens now, before anything has moved.
    peer->repaint (window.getLocalBounds());
    peer->performAnyPendingRepaintsNow();

    const auto area = juce::Desktop::getInstance().getDisplays().logicalToPhysical (window.getScreenBounds());
    platform::WindowPlacement placement { area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          area.getWidth(), area.getHeight(), area.getWidth(), area.getHeight() };
    if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (&window); resizable != nullptr && resizable->isResizable())
    {
        if (auto* limits = resizable->getConstrainer())
        {
            placement.minimumWidth = limits->getMinimumWidth();
            placement.minimumHeight = limits->getMinimumHeight();
            placement.maximumWidth = limits->getMaximumWidth();
            placement.maximumHeight = limits->getMaximumHeight();
        }
    }
    // The framework buffers its requests on a connection of its own: a round trip there (asking
    // for the focus) puts them on the server before the placement, which must come last.
    peer->isFocused();

    // Owned first: the window manager may frame an owned window differently.
    if (ownerWindow != nullptr)
        platform::keepWindowAboveOwner (peer->getNativeHandle(), ownerWindow->getPeer()->getNativeHandle());
    platform::placeWindow (peer->getNativeHandle(), placement);

    show();
    // Until the window manager has placed it, the framework must not touch the window: the
    // events it handles next rewrite the size hints the window manager is reading.
    if (auto* shownPeer = window.getPeer())
    {
        shownPeer->isFocused(); // the map request on the server
        platform::waitUntilPlaced (shownPeer->getNativeHandle(), placement);
    }
}
} // namespace zendrel
