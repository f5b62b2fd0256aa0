/*
 * Builds the snap and count-in menus from the project model and turns a chosen item id back into a
 * setting. The ids link the two halves: a menu is built with ids that the matching function
 * decodes, so both must change together. Small helpers give the grid's label, say whether there is
 * anything to play and turn a selection into a loop range. Nothing here touches the transport or
 * the undo history, which are left to the caller.
 */
#include "app/TransportMenus.h"

#include "language/InterfaceTranslation.h"

#include <algorithm>
#include <cmath>

namespace zendrel
{
namespace
{
    // The literals hold accented letters and dashes, which juce::String's plain char constructor
    // would not read as UTF-8.
    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    constexpr double gridTolerance = 0.001;

    // Intervals are compared with a 1 ms slack, since a stored double may not be bit-equal to the
    // offered one: 0.5004 still ticks the 500 ms item.
    bool isGridInForce (const pedagogical::ProjectModel& model, double interval) noexcept
    {
        return model.timeGrid && std::abs (model.timeGridIntervalSeconds - interval) < gridTolerance;
    }
}

juce::PopupMenu makeSnapMenu (const pedagogical::ProjectModel& model)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (translateInterfaceText (utf8 ("Magnétisme")));
    menu.addItem (snapToggleItem, translateInterfaceText (utf8 ("Activer le magnétisme")), true, model.snapEnabled);
    menu.addSeparator();

    menu.addSectionHeader (translateInterfaceText (utf8 ("Pas musical — session 4/4")));
    // Matched to snapDivisions by index: an added or reordered division needs the same change
    // here.
    const char* divisionTexts[] = { "Ronde — 1 mesure", "Blanche — 1/2 mesure", "Noire — 1/4 mesure", "Croche — 1/8 mesure",
                                    "Double croche — 1/16 mesure" };
    // A division is its own item id, so applySnapMenuChoice() can store the id as it is.
    for (size_t i = 0; i < snapDivisions.size(); ++i)
        menu.addItem (snapDivisions[i], translateInterfaceText (utf8 (divisionTexts[i])), true,
                      ! model.timeGrid && model.snapDivision == snapDivisions[i]);

    menu.addSectionHeader (translateInterfaceText (utf8 ("Grille temporelle")));
    // Milliseconds read the same in every language.
    const juce::String gridTexts[] = { "100 ms", "500 ms", translateInterfaceText (utf8 ("1 seconde")),
                                       translateInterfaceText (utf8 ("5 secondes")) };
    for (size_t i = 0; i < snapGridIntervals.size(); ++i)
        menu.addItem (firstTimeGridItem + (int) i, gridTexts[i], true, isGridInForce (model, snapGridIntervals[i]));

    return menu;
}

juce::PopupMenu makeCountInMenu (int countInBars)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (translateInterfaceText (utf8 ("Décompte avant enregistrement")));
    menu.addItem (firstCountInItem, translateInterfaceText (utf8 ("Aucun")), true, countInBars == 0);
    menu.addItem (firstCountInItem + 1, translateInterfaceText (utf8 ("1 mesure")), true, countInBars == 1);
    menu.addItem (firstCountInItem + 2, translateInterfaceText (utf8 ("2 mesures")), true, countInBars == 2);
    return menu;
}

// Returns true only when the model was changed; handleSnapMenuResult() relies on this to decide
// whether to add an undo step.
bool applySnapMenuChoice (pedagogical::ProjectModel& model, int itemId, const std::array<double, 4>& intervals)
{
    if (itemId == snapToggleItem)
    {
        model.snapEnabled = ! model.snapEnabled;
        return true;
    }

    // Undoes the menu's numbering: firstTimeGridItem + 2 gives index 2, the third interval. Ids
    // below the first grid item come out negative and fall through to the divisions.
    const int grid = itemId - firstTimeGridItem;
    if (grid >= 0 && grid < (int) intervals.size())
    {
        if (isGridInForce (model, intervals[(size_t) grid]))
            return false;
        // The musical division is left in place but is no longer ticked while the time grid is on.
        model.timeGrid = true;
        model.timeGridIntervalSeconds = intervals[(size_t) grid];
        return true;
    }

    // Only the offered divisions: any other value would make the project unreadable.
    if (std::find (snapDivisions.begin(), snapDivisions.end(), itemId) == snapDivisions.end())
        return false;

    if (! model.timeGrid && model.snapDivision == itemId)
        return false;
    model.timeGrid = false;
    model.snapDivision = itemId;
    return true;
}

int countInBarsForMenuItem (int itemId) noexcept
{
    return (itemId >= firstCountInItem && itemId <= firstCountInItem + 2) ? itemId - firstCountInItem : -1;
}

juce::String makeGridLabel (const pedagogical::ProjectModel& model)
{
    if (model.timeGrid)
    {
        // Below one second the label is in milliseconds: 0.5 is shown as 500 ms, while 5 stays in
        // seconds.
        const double interval = model.timeGridIntervalSeconds;
        return interval < 1.0 ? formatLocalisedShortNumber (interval * 1000.0, 3) + " ms"
                              : formatLocalisedShortNumber (interval, 3) + " s";
    }
    return model.snapDivision == 1 ? translateInterfaceText ("1 mesure") : "1/" + juce::String (model.snapDivision);
}

bool hasSomethingToPlay (const pedagogical::ProjectModel& model) noexcept
{
    return ! model.tracks.empty() || ! model.instrumentTracks.empty() || model.metronomeEnabled;
}

std::optional<engine::TimeRange> loopRangeForSelection (double start, double end) noexcept
{
    // A selection may be dragged either way: 7 to 3 becomes 3 to 7. The test is written as a
    // negation so that a NaN bound also yields nothing.
    if (! (std::abs (end - start) >= 0.01))
        return std::nullopt;
    return engine::TimeRange { std::min (start, end), std::max (start, end) };
}

} // namespace zendrel
