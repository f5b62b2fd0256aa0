#pragma once

// A window that shows a component the way the Linux window does, but into an image: its peer
// keeps the region that repaint requests ask for, and painting it renders that region, and only
// that, over the pixels already there. A test or a bench reads what was asked for, and compares
// the pixels that partial repaints left with those of a whole repaint.

#include <juce_gui_basics/juce_gui_basics.h>

namespace zendrel::test
{
class RepaintRecorder : public juce::Component
{
public:
    RepaintRecorder (juce::Component& content, int width, int height)
    {
        setOpaque (true);
        setBounds (0, 0, width, height);
        addAndMakeVisible (content);
        content.setBounds (getLocalBounds());
        addToDesktop (0);
        setVisible (true);
        screen = juce::Image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        paintWhole();
    }

    ~RepaintRecorder() override
    {
        removeFromDesktop();
        removeAllChildren();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    /** What was asked for since the last paint. */
    const juce::RectangleList<int>& requested() const { return peer().pending; }

    /** Paints the requested region over the current pixels, as the window would at its next
        frame, and forgets it. Returns the region painted. */
    juce::RectangleList<int> paintRequested()
    {
        auto region = peer().pending;
        peer().pending.clear();
        paintRegion (region);
        return region;
    }

    /** Paints everything afresh and forgets any request. */
    void paintWhole()
    {
        peer().pending.clear();
        paintRegion (juce::RectangleList<int> (getLocalBounds()));
    }

    /** A copy of everything painted afresh, leaving the screen as it is. */
    juce::Image paintedAfresh()
    {
        auto image = juce::Image (juce::Image::RGB, getWidth(), getHeight(), true, juce::SoftwareImageType());
        auto context = getLookAndFeel().createGraphicsContext (image, {}, juce::RectangleList<int> (getLocalBounds()));
        peer().handlePaint (*context);
        return image;
    }

    const juce::Image& getScreen() const { return screen; }

    struct Differences
    {
        int pixels = 0;
        juce::Rectangle<int> bounds;
        int largest = 0;   // the largest difference of one channel
    };

    /** Paints what was asked for, then compares the screen with a whole repaint. Channels that
        differ by `tolerance` or less count as equal: the software renderer blends the last column
        of a translucent shape cut by the clip a level or two differently. */
    Differences paintRequestedAndCompare (int tolerance = 3)
    {
        paintRequested();
        const auto whole = paintedAfresh();
        Differences d;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto a = screen.getPixelAt (x, y), b = whole.getPixelAt (x, y);
                const auto difference = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                                    std::abs (a.getBlue() - b.getBlue()));
                if (difference <= tolerance)
                    continue;
                d.largest = juce::jmax (d.largest, difference);
                d.bounds = d.pixels++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : d.bounds.getUnion ({ x, y, 1, 1 });
            }
        return d;
    }

    /** The number of pixels covered by a region. */
    static juce::int64 areaOf (const juce::RectangleList<int>& region)
    {
        juce::RectangleList<int> merged (region);
        merged.consolidate();
        juce::int64 area = 0;
        for (const auto& r : merged)
            area += (juce::int64) r.getWidth() * r.getHeight();
        return area;
    }

private:
    class Peer : public juce::ComponentPeer
    {
    public:
        Peer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags), bounds (c.getBounds()) {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        using juce::ComponentPeer::globalToLocal;
        using juce::ComponentPeer::localToGlobal;
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void repaint (const juce::Rectangle<int>& area) override
        {
            if (const auto visible = area.getIntersection (bounds.withZeroOrigin()); ! visible.isEmpty())
                pending.add (visible);
        }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

        juce::Rectangle<int> bounds;
        juce::RectangleList<int> pending;
    };

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new Peer (*this, styleFlags); }

    Peer& peer() const { return *static_cast<Peer*> (getPeer()); }

    // As the Linux window paints: the region cleared, then everything painted clipped to it.
    void paintRegion (const juce::RectangleList<int>& region)
    {
        if (region.isEmpty())
            return;

        for (const auto& r : region)
            screen.clear (r);

        auto context = getLookAndFeel().createGraphicsContext (screen, {}, region);
        peer().handlePaint (*context);
    }

    juce::Image screen;
};
} // namespace zendrel::test
