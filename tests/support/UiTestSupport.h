#pragma once

// Drives components as a person would: real juce::MouseEvents and juce::KeyPresses sent to a
// component without a native window, and painting into an image whose pixels a test reads.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zendrel::test
{
// One pointer gesture on one component. Positions are in the component's own coordinates.
class MouseGesture
{
public:
    explicit MouseGesture (juce::Component& target, juce::ModifierKeys heldKeys = {})
        : component (target), modifiers (heldKeys)
    {
    }

    MouseGesture& withModifiers (juce::ModifierKeys heldKeys)
    {
        modifiers = heldKeys;
        return *this;
    }

    void move (juce::Point<float> position) { component.mouseMove (makeEvent (position, modifiers, 0, false)); }

    void exit (juce::Point<float> position) { component.mouseExit (makeEvent (position, modifiers, 0, false)); }

    void down (juce::Point<float> position, int clicks = 1)
    {
        downPosition = position;
        downTime = juce::Time::getCurrentTime();
        dragged = false;
        component.mouseDown (makeEvent (position, pressedModifiers(), clicks, false));
    }

    void drag (juce::Point<float> position)
    {
        dragged = dragged || position.getDistanceFrom (downPosition) > 2.0f;
        component.mouseDrag (makeEvent (position, pressedModifiers(), 1, dragged));
    }

    void up (juce::Point<float> position, int clicks = 1)
    {
        component.mouseUp (makeEvent (position, modifiers, clicks, dragged));
    }

    // Press, drag through the given number of evenly spaced steps, release.
    void dragFromTo (juce::Point<float> from, juce::Point<float> to, int steps = 4)
    {
        down (from);
        for (int i = 1; i <= steps; ++i)
            drag (from + (to - from) * ((float) i / (float) steps));
        up (to);
    }

    void click (juce::Point<float> position)
    {
        down (position);
        up (position);
    }

    void doubleClick (juce::Point<float> position)
    {
        click (position);
        down (position, 2);
        component.mouseDoubleClick (makeEvent (position, pressedModifiers(), 2, false));
        up (position, 2);
    }

    void wheel (juce::Point<float> position, float deltaX, float deltaY)
    {
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        component.mouseWheelMove (makeEvent (position, modifiers, 0, false), details);
    }

    juce::MouseEvent makeEvent (juce::Point<float> position, juce::ModifierKeys mods, int clicks, bool wasDragged) const
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, juce::Time::getCurrentTime(), downPosition, downTime,
                                 clicks, wasDragged);
    }

private:
    juce::ModifierKeys pressedModifiers() const
    {
        return modifiers.isAnyMouseButtonDown() ? modifiers : modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    }

    juce::Component& component;
    juce::ModifierKeys modifiers;
    juce::Point<float> downPosition;
    juce::Time downTime;
    bool dragged = false;
};

inline juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

// Sends a key press to the component (its keyPressed answer is returned).
inline bool pressKey (juce::Component& target, int keyCode, juce::ModifierKeys modifiers = {}, juce::juce_wchar character = 0)
{
    return target.keyPressed (juce::KeyPress (keyCode, modifiers, character));
}

inline bool pressCharacter (juce::Component& target, juce::juce_wchar character, juce::ModifierKeys modifiers = {})
{
    return pressKey (target, (int) character, modifiers, character);
}

// Paints the component and its children into an ARGB image of its size, at the given scale.
// The pop-up menu on the screen, if any: its items are chosen with the keyboard as a user would.
inline juce::Component* findOpenMenu()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && juce::String (typeid (*c).name()).contains ("MenuWindow"))
            return c;
    return nullptr;
}

// Moves down to the given item (1 = first) of the open menu and presses Return.
inline void chooseMenuItem (juce::Component& menu, int itemNumber)
{
    for (int i = 0; i < itemNumber; ++i)
        menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}

inline juce::Image paintToImage (juce::Component& component, float scale = 1.0f)
{
    const auto bounds = component.getLocalBounds();
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) bounds.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) bounds.getHeight() * scale)), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

// Walks a component tree depth first.
template <typename Visitor>
void visitComponents (juce::Component& root, Visitor&& visit)
{
    visit (root);
    for (auto* child : root.getChildren())
        visitComponents (*child, visit);
}

// Every text the tree shows: labels, button texts, tooltips, tab names and combo-box items.
inline juce::StringArray shownTexts (juce::Component& root)
{
    juce::StringArray texts;
    visitComponents (root, [&texts] (juce::Component& c) {
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            texts.add (label->getText());
        if (auto* button = dynamic_cast<juce::Button*> (&c))
            texts.add (button->getButtonText());
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c))
            texts.add (client->getTooltip());
        if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&c))
            texts.addArray (tabs->getTabNames());
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            for (int i = 0; i < box->getNumItems(); ++i)
                texts.add (box->getItemText (i));
    });
    texts.removeEmptyStrings();
    return texts;
}

// The interactive controls under root without a tooltip, named by their component names.
inline std::vector<juce::String> controlsWithoutTooltip (juce::Component& root)
{
    std::vector<juce::String> missing;
    visitComponents (root, [&missing, &root] (juce::Component& c) {
        const bool interactive = dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::Slider*> (&c) != nullptr
                                 || dynamic_cast<juce::ComboBox*> (&c) != nullptr
                                 || (dynamic_cast<juce::TextEditor*> (&c) != nullptr && ! static_cast<juce::TextEditor&> (c).isReadOnly());
        if (! interactive || (&c != &root && ! c.isVisible()))
            return;
        auto* client = dynamic_cast<juce::TooltipClient*> (&c);
        if (client == nullptr || client->getTooltip().isEmpty())
            missing.push_back (c.getName().isNotEmpty() ? c.getName() : juce::String (typeid (c).name()));
    });
    return missing;
}
} // namespace zendrel::test
