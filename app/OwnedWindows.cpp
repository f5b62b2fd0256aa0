#include "app/OwnedWindows.h"

#include "app/MainComponent.h"
#include "platform/WindowSystem.h"

#include <algorithm>
#include <vector>

namespace zendrel
{
namespace
{
    // The framework decides which of two overlapping windows a pointer event belongs to by an
    // order of its own, and puts a window on top of that order whenever it is clicked or raised,
    // while the window manager keeps the owned windows above it. Without this, once the main
    // window is clicked, the pointer over an editor window counts as over the main window below
    // it: the editor's controls show no hover and no tooltip until the editor is clicked.
    class OwnedWindowOrder final : private juce::ComponentListener
    {
    public:
        static OwnedWindowOrder& instance()
        {
            static OwnedWindowOrder order;
            return order;
        }

        void add (juce::Component& owned, juce::Component& owner)
        {
            prune();
            if (! std::any_of (links.begin(), links.end(), [&owner] (const Link& l) { return l.owner == &owner; }))
                owner.addComponentListener (this);
            if (! isOwnedBy (&owned, owner))
                links.push_back ({ &owned, &owner });
        }

    private:
        struct Link
        {
            juce::Component::SafePointer<juce::Component> owned, owner;
        };

        void prune()
        {
            links.erase (std::remove_if (links.begin(), links.end(), [] (const Link& l) { return l.owned == nullptr || l.owner == nullptr; }),
                         links.end());
        }

        bool isOwnedBy (juce::Component* window, juce::Component& owner) const
        {
            return std::any_of (links.begin(), links.end(), [&] (const Link& l) { return l.owned == window && l.owner == &owner; });
        }

        void componentBroughtToFront (juce::Component& owner) override
        {
            // A window lifted here may have the framework bring the modal windows to the front,
            // which comes back here for their owners: the outer call finishes the order.
            if (reordering)
                return;
            const juce::ScopedValueSetter<bool> busy (reordering, true);
            prune();
            // Bottom first, so that the owned windows keep their order among themselves. The
            // peer's notice moves a window up the framework's order and asks nothing of the
            // window manager (a raise there would take the focus).
            auto& desktop = juce::Desktop::getInstance();
            juce::Array<juce::Component::SafePointer<juce::Component>> windows;
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                windows.add (desktop.getComponent (i));
            for (auto& window : windows)
                if (window != nullptr && window->isVisible() && isOwnedBy (window, owner))
                    if (auto* peer = window->getPeer())
                        peer->handleBroughtToFront();
        }

        void componentBeingDeleted (juce::Component& owner) override
        {
            owner.removeComponentListener (this);
            links.erase (std::remove_if (links.begin(), links.end(), [&owner] (const Link& l) { return l.owner == &owner; }), links.end());
        }

        std::vector<Link> links;
        bool reordering = false;
    };
} // namespace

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
    {
        platform::keepWindowAboveOwner (peer->getNativeHandle(), ownerWindow->getPeer()->getNativeHandle());
        OwnedWindowOrder::instance().add (window, *ownerWindow);
    }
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
