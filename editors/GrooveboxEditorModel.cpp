/*
 * Converts groovebox values to texts, colours and rectangles and reads typed texts back, keeping
 * no changing state here: the knob pickup record belongs to the caller. The variant list of a
 * voice also sets the range the sanitiser clamps its variant to. Volumes and controller values
 * share one linear map, 66 dB over 127 steps, which the pickup uses in both directions. The layout
 * cuts the bounds strip by strip, and each cut takes from what the previous one left, so the order
 * of the cuts decides where things land.
 */
#include "editors/GrooveboxEditorModel.h"

#include "language/InterfaceLanguage.h"
#include "language/InterfaceTranslation.h"

#include <cmath>

namespace zendrel
{
namespace
{
constexpr double minimumTempo = 40.0, maximumTempo = 240.0, defaultTempo = 120.0;
constexpr double minimumVolumeDb = -60.0, maximumVolumeDb = 6.0;
constexpr double tolerance = 1.0e-9;

// Shared by the two parsers: units and spaces drop out, and a decimal comma becomes the point that
// getDoubleValue reads, so "-6,5 dB" gives "-6.5".
juce::String keepOnly (const juce::String& text, const char* allowed)
{
    return text.retainCharacters (allowed).replaceCharacter (',', '.');
}
} // namespace

int roundHalfToEven (double value)
{
    // floor goes towards minus infinity, so the fraction lies in 0..1 for negative values too:
    // -2.5 gives below = -3 and fraction = 0.5.
    const auto below = std::floor (value);
    const auto fraction = value - below;
    if (fraction > 0.5)
        return (int) below + 1;
    if (fraction < 0.5)
        return (int) below;
    // Exactly half: 2.5 has an even floor and stays at 2, 3.5 goes up to 4, and -2.5 has the odd
    // floor -3 and becomes -2.
    return std::fmod (below, 2.0) == 0.0 ? (int) below : (int) below + 1;
}

juce::String getGrooveboxVoiceLabel (int voice)
{
    switch (voice)
    {
        case 0: return "KICK";
        case 1: return "SNARE";
        case 2: return juce::String::fromUTF8 ("HH FERMÉ");
        case 3: return "HH OUVERT";
        case 4: return "CLAP";
        default: return "PERC";
    }
}

juce::StringArray getGrooveboxVariantNames (int voice)
{
    // Accented names go through fromUTF8 because juce::String's plain char constructor expects
    // ASCII.
    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    switch (voice)
    {
        case 0: return { "Ronde", "Impact", utf8 ("Saturée") };
        case 1: return { utf8 ("Sèche"), utf8 ("Épaisse"), utf8 ("Électro") };
        case 2: return { "Sombre", "Nette", utf8 ("Métallique") };
        case 3: return { utf8 ("Feutrée"), "Longue", "Brillante" };
        case 4: return { utf8 ("Serré"), "Large" };
        default: return { "Tom", "Cowbell", "Clave" };
    }
}

juce::Colour getGrooveboxVoiceColour (int voice)
{
    static const juce::uint32 colours[] { 0xffff9f43, 0xffff6b6b, 0xffffd166, 0xff67c7e8, 0xffb28add, 0xff6fd0ad };
    // The clamp keeps an index outside 0..5 from reading past the table; it gets the first or last
    // colour.
    return juce::Colour (colours[juce::jlimit (0, 5, voice)]);
}

juce::String getGrooveboxLevelName (int level)
{
    switch (level)
    {
        case 1: return "faible";
        case 2: return "moyenne";
        case 3: return "forte";
        default: return juce::String::fromUTF8 ("désactivée");
    }
}

juce::Colour grooveboxLevelColour (juce::Colour voiceColour, int level)
{
    static const float alphas[] { 0.38f, 0.68f, 0.96f };
    if (level <= 0)
        return juce::Colour (0xff343a44);
    return voiceColour.withAlpha (alphas[juce::jlimit (1, 3, level) - 1]);
}

//==============================================================================
pedagogical::GrooveboxState sanitiseGrooveboxState (pedagogical::GrooveboxState state)
{
    // The finite test must come before the clamp: NaN compares false with both limits, so jlimit
    // would let it through.
    if (! std::isfinite (state.standaloneTempo))
        state.standaloneTempo = defaultTempo;
    state.standaloneTempo = juce::jlimit (minimumTempo, maximumTempo, state.standaloneTempo);

    for (size_t v = 0; v < state.voices.size(); ++v)
    {
        auto& voice = state.voices[v];
        for (auto& level : voice.steps)
            level = juce::jlimit (0, pedagogical::GrooveboxState::maximumStepLevel, level);

        if (! std::isfinite (voice.volumeDb))
            voice.volumeDb = 0.0;
        voice.volumeDb = juce::jlimit (minimumVolumeDb, maximumVolumeDb, voice.volumeDb);

        // The upper limit differs by voice: the clap has two sounds, so its variant 2 becomes 1,
        // while the other voices keep 2.
        const int variantCount = getGrooveboxVariantNames ((int) v).size();
        voice.variant = juce::jlimit (0, variantCount - 1, voice.variant);
    }

    return state;
}

bool grooveboxStatesEqual (const pedagogical::GrooveboxState& a, const pedagogical::GrooveboxState& b)
{
    if (a.syncMode != b.syncMode || std::abs (a.standaloneTempo - b.standaloneTempo) > tolerance)
        return false;

    for (size_t v = 0; v < a.voices.size(); ++v)
    {
        const auto& x = a.voices[v];
        const auto& y = b.voices[v];
        if (x.steps != y.steps || x.variant != y.variant || std::abs (x.volumeDb - y.volumeDb) > tolerance)
            return false;
    }

    return true;
}

juce::String formatGrooveVolume (double volumeDb)
{
    // The threshold sits just above the -60 floor, so a tiny rounding error at the floor still
    // shows as infinity.
    if (volumeDb <= -59.99)
        return translateInterfaceText (juce::String::fromUTF8 ("−∞ dB"));

    return (volumeDb > 0.0 ? "+" : "") + formatLocalisedNumber (volumeDb, 1) + " " + translateInterfaceText ("dB");
}

double parseGrooveVolume (const juce::String& text)
{
    // Tested before the filter, which would strip the word or the symbol and leave a text that
    // reads as 0 dB.
    if (text.containsIgnoreCase ("inf") || text.containsChar (juce::juce_wchar (0x221e)))
        return minimumVolumeDb;
    return keepOnly (text, "0123456789.,+-").getDoubleValue();
}

juce::String formatGrooveTempo (double bpm)
{
    return juce::String (juce::roundToInt (bpm)) + " " + translateInterfaceText ("BPM");
}

double parseGrooveTempo (const juce::String& text)
{
    // Signs are not kept, so "-120" reads as 120; a text without digits gives 0. No range is
    // applied here.
    return keepOnly (text, "0123456789.,").getDoubleValue();
}

int grooveboxLevelFromVelocity (int velocity)
{
    // In whole velocities, up to 43 is level 1, 44 to 85 is level 2 and 86 upwards is level 3.
    const auto v = (double) velocity / 127.0;
    return v < 0.34 ? 1 : v < 0.67 ? 2 : 3;
}

//==============================================================================
double grooveboxVolumeFromControllerValue (int value)
{
    return (double) value / 127.0 * 66.0 + minimumVolumeDb;
}

int grooveboxControllerValueForVolume (double volumeDb)
{
    // 0 dB gives 60 * 127 / 66 = 115.45, so 115. The result is not clamped: a volume outside
    // -60..+6 gives a value outside 0..127.
    return roundHalfToEven ((volumeDb - minimumVolumeDb) * 127.0 / 66.0);
}

std::optional<double> applyGrooveboxKnobPickup (GrooveboxKnobPickup& pickup, double currentVolumeDb, int controllerValue)
{
    // Worked example at 0 dB, where the target is 115: a knob first seen at 20 sets nothing, nor
    // does a move to 60; a jump to 120 passes 115, picks up and returns 2.36 dB.
    const int target = grooveboxControllerValueForVolume (currentVolumeDb);

    // The volume moved by other means since the knob last set it: the knob must catch it again.
    if (pickup.pickedUp && pickup.lastSetVolumeDb.has_value() && std::abs (*pickup.lastSetVolumeDb - currentVolumeDb) > 0.11)
    {
        // The margin of 0.11 dB tolerates a volume rounded to a tenth but is well under one
        // controller step, about 0.52 dB. Forgetting the last value stops an old position from
        // counting as one end of a crossing.
        pickup.pickedUp = false;
        pickup.lastControllerValue = -1;
    }

    // A fast turn can skip the target between two messages, so the whole span is tested, in either
    // direction. The first message has no previous value and can only pick up by being close.
    const bool crossed = pickup.lastControllerValue >= 0
                         && target >= juce::jmin (pickup.lastControllerValue, controllerValue)
                         && target <= juce::jmax (pickup.lastControllerValue, controllerValue);
    // Stored after the crossing test and even when nothing is returned, so the next message
    // measures its span from here.
    pickup.lastControllerValue = controllerValue;

    if (! pickup.pickedUp)
    {
        if (std::abs (controllerValue - target) > 2 && ! crossed)
            return std::nullopt;
        pickup.pickedUp = true;
    }

    const auto volume = grooveboxVolumeFromControllerValue (controllerValue);
    pickup.lastSetVolumeDb = volume;
    return volume;
}

//==============================================================================
GrooveboxLayout computeGrooveboxLayout (juce::Rectangle<int> bounds)
{
    GrooveboxLayout layout;
    // Margins stop at half the size, so tiny bounds shrink to nothing instead of going negative.
    auto area = bounds.reduced (juce::jmin (18, bounds.getWidth() / 2), juce::jmin (18, bounds.getHeight() / 2));

    layout.header = area.removeFromTop (40);
    area.removeFromTop (4);
    layout.transportPanel = area.removeFromTop (62);
    area.removeFromTop (8);
    layout.columnHeaders = area.removeFromTop (27);
    layout.legend = area.removeFromBottom (31);
    area.removeFromBottom (4);

    auto transport = layout.transportPanel.reduced (juce::jmin (12, layout.transportPanel.getWidth() / 2),
                                                     juce::jmin (10, layout.transportPanel.getHeight() / 2));
    layout.syncCombo = transport.removeFromLeft (180);
    transport.removeFromLeft (18);
    layout.tempoSlider = transport.removeFromLeft (310);
    transport.removeFromLeft (18);
    layout.transportButton = transport.removeFromLeft (132);

    // The 20 covers the five 4-pixel gaps between six rows. At 1020 by 548 the area left is 984 by
    // 336: rows are 52 high, the steps take 632 and each cell is 79 wide.
    const int rowHeight = juce::jmax (42, (area.getHeight() - 20) / 6);
    const int stepsWidth = juce::jmax (320, area.getWidth() - 352);
    const int cellWidth = stepsWidth / 8;
    layout.rowHeight = rowHeight;

    for (size_t v = 0; v < layout.rows.size(); ++v)
    {
        auto& r = layout.rows[v];
        r.row = area.removeFromTop (juce::jmin (rowHeight, area.getHeight()));
        const int top = r.row.getY();

        auto inner = r.row.withTrimmedLeft (8).withTrimmedRight (8);
        r.label = inner.removeFromLeft (104);
        inner.removeFromLeft (8);
        const auto variant = inner.removeFromLeft (132);
        r.variant = { variant.getX(), top + 4, variant.getWidth(), juce::jmax (0, rowHeight - 8) };
        inner.removeFromLeft (8);

        for (int j = 0; j < 8; ++j)
        {
            // The last cell takes the remainder of the division: 637 pixels make seven cells of 79
            // and one of 84.
            const auto cell = inner.removeFromLeft (j < 7 ? cellWidth : stepsWidth - 7 * cellWidth);
            r.steps[(size_t) j] = { cell.getX() + 3, top + 9, juce::jmax (0, cell.getWidth() - 6), juce::jmax (0, rowHeight - 18) };
            const juce::Rectangle<int> paintedCell (cell.getX(), top + 4, cell.getWidth(), juce::jmax (0, rowHeight - 8));
            layout.stepCells = layout.stepCells.isEmpty() ? paintedCell : layout.stepCells.getUnion (paintedCell);
        }

        inner.removeFromLeft (8);
        // The knob takes what is left, up to 84 pixels; at the default editor width that is 76.
        const auto knob = inner.removeFromLeft (juce::jmin (84, inner.getWidth()));
        r.volume = { knob.getX(), top + 2, knob.getWidth(), juce::jmax (0, rowHeight - 4) };

        area.removeFromTop (4);
    }

    return layout;
}

} // namespace zendrel
