#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zendrel
{

// The colours every painter of the arrangement and the mixer shares.
namespace ViewPalette
{
inline const juce::Colour background { 0xff22262d };
inline const juce::Colour raisedPanel { 0xff303640 };
inline const juce::Colour text { 0xffe9edf2 };
inline const juce::Colour stripBody { 0xff2c313a };
inline const juce::Colour darkText { 0xff171a1f };      // on coloured fills
inline const juce::Colour deepPanel { 0xff1d2229 };
inline const juce::Colour muteBlue { 0xff5b8def };
inline const juce::Colour accentGreen { 0xff63b3a4 };   // master, audio, meters
inline const juce::Colour secondaryText { 0xff9ca6b3 };
} // namespace ViewPalette

//==============================================================================
// Built-in vector icons, drawn on a 24 × 24 grid.

namespace IconType
{
enum : int
{
    play = 0,
    pause,
    stop,
    record,
    metronome,
    monoTrack,
    stereoTrack,
    midiNote,
    instrument,
    audioWaveform,
    groupBus,
    auxBus,
    chevronRight,
    chevronDown,
    more,
    settings,
    power,
    count
};
} // namespace IconType

struct IconShape
{
    juce::Path path;   // on the 24-px grid
    bool filled = false;
};

// Any number outside the icon set gives an empty, unfilled shape.
IconShape makeIconShape (int iconType);

// The icon's grid centred in the area and scaled to its smaller side; strokes are 1.7 grid units.
void drawIcon (juce::Graphics& g, int iconType, juce::Rectangle<float> area, juce::Colour colour, float opacity);

// The toolbar and menu picture of an icon in a colour (scaled where it is shown).
std::unique_ptr<juce::Drawable> createIconDrawable (int iconType, juce::Colour colour);

// The button's normal image and its toggled-on image; the other images stay empty.
void setToggleIcons (juce::DrawableButton& button, int offIcon, juce::Colour offColour, int onIcon, juce::Colour onColour);

//==============================================================================
// Fader, knob and pan.

// The recoloured fader cap, 12.5 px wide and 28 px tall, centred on the point.
void drawFaderCap (juce::Graphics& g, int centreX, int centreY, juce::Colour colour);

// The fader's level text, right-aligned up to just left of the cap.
void drawFaderValueText (juce::Graphics& g, int left, int capCentreX, int capCentreY, const juce::String& text,
                         float fontHeight);

// The knob the views and editors share, turned over the editors' angle range.
void drawSharedKnob (juce::Graphics& g, juce::Rectangle<float> area, double position, juce::Colour colour, float opacity);

// "C" near the centre, else "L 50" or "R 100".
juce::String formatPanText (double pan);

void drawPanControl (juce::Graphics& g, juce::Rectangle<int> area, double pan, juce::Colour colour, bool highlighted);

//==============================================================================
// Small controls of a channel strip. Those given a mouse position are hovered while their
// rectangle contains it.

void drawLabelButton (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour accent,
                      bool hovered);
// Draws in the font already set on the graphics context.
void drawTogglePill (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool on,
                     juce::Colour accent, bool enabled);
void drawStripIconButton (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, bool hovered);
// An empty title shows the default fold caption.
void drawSectionToggle (juce::Graphics& g, juce::Rectangle<int> area, bool expanded, juce::Colour accent,
                        juce::Point<int> mouse, const juce::String& title);
void drawDropdownField (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour accent,
                        juce::Point<int> mouse);
void drawInsertSlot (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& name, bool enabled,
                     juce::Colour accent, juce::Point<int> mouse);
void drawSendSlot (juce::Graphics& g, juce::Rectangle<int> area, int sendIndex, const juce::String& auxName,
                   double levelDb, bool muted, bool preFader, juce::Colour accent, juce::Point<int> mouse);

//==============================================================================
// "MONO" for one channel, "STÉRÉO" otherwise.
juce::String channelLayoutLabel (int channels);

// WAV or AIFF by its extension, in any case; existence is not tested.
bool isSupportedAudioFile (const juce::File& file);

} // namespace zendrel
