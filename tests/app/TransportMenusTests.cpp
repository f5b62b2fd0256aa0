// The snap and count-in menus, what their choices change, and when playing and looping are possible.

#include "InterfaceLanguageFixture.h"

#include "app/TransportMenus.h"

namespace zendrel::test
{
namespace
{
// Compares whole menus by flattening them into one line of text, so that a change in order, id,
// wording or tick shows up in a single comparison. rowsOf() copies the items out of a menu and
// describe() joins them. The other tests feed tables of cases to functions that take a project
// model or plain numbers, with no window or engine. They cover what a menu choice changes, how the
// grid label reads, and when playing and looping are allowed.
struct MenuRow
{
    int id;              // 0 for headers and separators
    juce::String text;
    bool ticked;
    bool header, separator;
};

std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.itemID, item.text, item.isTicked, item.isSectionHeader, item.isSeparator });
        // Checked here for each menu the tests read: a disabled row must be a header or a
        // separator, never a choice.
        EXPECT_TRUE (item.isEnabled || item.isSectionHeader || item.isSeparator) << item.text;
    }
    return rows;
}

// A row becomes its id and text, with " *" when ticked; a header goes in brackets and a separator
// becomes "---". The 500 ms row reads "202 500 ms", and the switch while snap is on reads "100
// Activer le magnétisme *".
juce::String describe (const std::vector<MenuRow>& rows)
{
    juce::StringArray parts;
    for (auto& r : rows)
        parts.add (r.separator ? juce::String ("---") : r.header ? "[" + r.text + "]"
                                                                   : juce::String (r.id) + " " + r.text + (r.ticked ? " *" : ""));
    return parts.joinIntoString (" | ");
}

// The tests below expect French before they choose a language, so they rely on the fixture to
// start them in it.
struct TransportMenus : public InstalledLanguageFixture {};

TEST_F (TransportMenus, TheSnapMenuTicksTheChoiceInForceInEitherLanguage)
{
    pedagogical::ProjectModel model;
    model.snapEnabled = true;
    model.snapDivision = 8;
    EXPECT_EQ (describe (rowsOf (makeSnapMenu (model))),
               utf8 ("[Magnétisme] | 100 Activer le magnétisme * | --- | [Pas musical — session 4/4] | 1 Ronde — 1 mesure | "
                     "2 Blanche — 1/2 mesure | 4 Noire — 1/4 mesure | 8 Croche — 1/8 mesure * | "
                     "16 Double croche — 1/16 mesure | [Grille temporelle] | 201 100 ms | 202 500 ms | 203 1 seconde | "
                     "204 5 secondes"));

    // A time grid within a millisecond of 1 s: the grid is ticked, no division is.
    model.snapEnabled = false;
    model.timeGrid = true;
    // This is 0.4 ms away from item 203, close enough to tick it. snapDivision still holds 8, yet
    // row 8 loses its tick while the time grid is on.
    model.timeGridIntervalSeconds = 1.0004;
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    EXPECT_EQ (describe (rowsOf (makeSnapMenu (model))),
               utf8 ("[Snap] | 100 Enable snap | --- | [Musical step — 4/4 session] | 1 Whole note — 1 bar | "
                     "2 Half note — 1/2 bar | 4 Quarter note — 1/4 bar | 8 Eighth note — 1/8 bar | "
                     "16 Sixteenth note — 1/16 bar | [Time grid] | 201 100 ms | 202 500 ms | 203 1 second * | 204 5 seconds"));
}

// A document may hold any grid interval: its decimals follow the interface language.
TEST_F (TransportMenus, TheGridLabelWritesTheIntervalInTheInterfaceLanguage)
{
    // The division counts only when timeGrid is false. An interval under a second is written in
    // milliseconds, so 0.0125 reads "12.5 ms", while 1.5 stays in seconds.
    struct Case { bool timeGrid; double interval; int division; const char *french, *english; };
    const Case cases[] = {
        { true, 1.5, 4, "1,5 s", "1.5 s" },
        { true, 0.0125, 4, "12,5 ms", "12.5 ms" },
        { true, 0.5, 4, "500 ms", "500 ms" },
        { false, 1.0, 1, "1 mesure", "1 bar" },
        { false, 1.0, 8, "1/8", "1/8" },
    };
    for (const auto language : { InterfaceLanguage::French, InterfaceLanguage::English })
    {
        setActiveInterfaceLanguage (language);
        for (const auto& c : cases)
        {
            pedagogical::ProjectModel model;
            model.timeGrid = c.timeGrid;
            model.timeGridIntervalSeconds = c.interval;
            model.snapDivision = c.division;
            EXPECT_EQ (makeGridLabel (model), utf8 (language == InterfaceLanguage::French ? c.french : c.english)) << c.interval;
        }
    }
}

TEST_F (TransportMenus, TheCountInMenuTicksTheCurrentCount)
{
    EXPECT_EQ (describe (rowsOf (makeCountInMenu (2))),
               utf8 ("[Décompte avant enregistrement] | 10 Aucun | 11 1 mesure | 12 2 mesures *"));
    setActiveInterfaceLanguage (InterfaceLanguage::English);
    EXPECT_EQ (describe (rowsOf (makeCountInMenu (0))), "[Count-in before recording] | 10 None * | 11 1 bar | 12 2 bars");

    struct Case { int item, bars; };
    // A count of 0 is a real choice, "None", so items outside the menu need another value, -1.
    // Item 0 is what a popup menu returns when it is dismissed, and it must not be taken for
    // "None".
    for (auto c : { Case { 10, 0 }, Case { 11, 1 }, Case { 12, 2 }, Case { 0, -1 }, Case { 9, -1 }, Case { 13, -1 } })
        EXPECT_EQ (countInBarsForMenuItem (c.item), c.bars) << c.item;
}

TEST (SnapMenuChoice, ChangesOnlyWhatIsNotInForceAlready)
{
    struct Case
    {
        const char* name;
        bool timeGrid;
        int division;
        double interval;
        int item;
        bool changes;
        bool timeGridAfter;
        int divisionAfter;
        double intervalAfter;
    };
    // The return value says whether the model changed, which lets a caller skip the undo entry.
    // Choosing division 4 while it is in force returns false, but the same item under a time grid
    // returns true, because it switches the grid off.
    const Case cases[] = {
        { "the division in force", false, 4, 1.0, 4, false, false, 4, 1.0 },
        { "the division in force under a time grid", true, 4, 1.0, 4, true, false, 4, 1.0 },
        { "another division", false, 4, 1.0, 16, true, false, 16, 1.0 },
        { "a new grid", false, 4, 1.0, 202, true, true, 4, 0.5 },
        { "the grid in force", true, 4, 0.5, 202, false, true, 4, 0.5 },
        { "1 s while 1.0004 s is in force", true, 4, 1.0004, 203, false, true, 4, 1.0004 },
        { "the same interval while the grid is off", false, 4, 5.0, 204, true, true, 4, 5.0 },
        { "an item the menu does not have", false, 4, 1.0, 3, false, false, 4, 1.0 },
        { "dismissed", false, 4, 1.0, 0, false, false, 4, 1.0 },
    };

    for (auto& c : cases)
    {
        pedagogical::ProjectModel model;
        model.timeGrid = c.timeGrid;
        model.snapDivision = c.division;
        model.timeGridIntervalSeconds = c.interval;
        EXPECT_EQ (applySnapMenuChoice (model, c.item), c.changes) << c.name;
        EXPECT_EQ (model.timeGrid, c.timeGridAfter) << c.name;
        EXPECT_EQ (model.snapDivision, c.divisionAfter) << c.name;
        // A choice that counts as already in force leaves the stored number alone: 1.0004 stays
        // 1.0004 and is not rounded to the menu's 1 s.
        EXPECT_DOUBLE_EQ (model.timeGridIntervalSeconds, c.intervalAfter) << c.name;
    }

    // The switch always changes something.
    pedagogical::ProjectModel model;
    // The starting value is read and not assumed, so the check holds whichever way a new model
    // starts. Two switches bring it back.
    const bool before = model.snapEnabled;
    EXPECT_TRUE (applySnapMenuChoice (model, snapToggleItem));
    EXPECT_NE (model.snapEnabled, before);
    EXPECT_TRUE (applySnapMenuChoice (model, snapToggleItem));
    EXPECT_EQ (model.snapEnabled, before);
}

TEST (TransportRules, PlayingNeedsATrackOrTheMetronome)
{
    pedagogical::ProjectModel model;
    EXPECT_FALSE (hasSomethingToPlay (model));
    model.metronomeEnabled = true;
    EXPECT_TRUE (hasSomethingToPlay (model));
    model.metronomeEnabled = false;
    model.addInstrumentTrack ("I");
    EXPECT_TRUE (hasSomethingToPlay (model));
    // A fresh model drops the instrument track, so that the audio track alone has to make the
    // answer true.
    model = {};
    model.addAudioTrack (1, "A");
    EXPECT_TRUE (hasSomethingToPlay (model));
}

TEST (TransportRules, ALoopNeedsASelectionOfAtLeastTenMilliseconds)
{
    struct Case { double start, end; bool loops; double from, to; };
    // In doubles 2.01 - 2.0 comes out slightly below 0.01, so the case just over the limit uses
    // 2.0100001. Comparisons with NaN are false, and a selection with a NaN end must give no range
    // instead of slipping through a test.
    const Case cases[] = {
        { 1.0, 3.0, true, 1.0, 3.0 },
        { 3.0, 1.0, true, 1.0, 3.0 },
        { 0.0, 0.0, false, 0, 0 },
        { 2.0, 2.009, false, 0, 0 },
        { 2.0, 2.0100001, true, 2.0, 2.0100001 },
        { 0.0, std::nan (""), false, 0, 0 },
    };
    for (auto& c : cases)
    {
        const auto range = loopRangeForSelection (c.start, c.end);
        // The presence of a range is settled before its ends are read; a refused selection has
        // none to compare.
        ASSERT_EQ (range.has_value(), c.loops) << c.start << " " << c.end;
        if (range)
        {
            EXPECT_DOUBLE_EQ (range->start, c.from);
            EXPECT_DOUBLE_EQ (range->end, c.to);
        }
    }
}

} // namespace
} // namespace zendrel::test
