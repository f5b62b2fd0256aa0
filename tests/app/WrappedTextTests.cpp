// Wrapped text breaks as French typography wants: no line starts with ":", ";", "!", "?" or "»"
// (nor ends with "«"), and a paragraph never leaves its last word alone on its line. Every text of
// both translation tables goes through the layouts the interface shows it with: the tooltip, the
// box, and the framework's fitted text (hints, notes and labels) at the sizes they are drawn.

#include "app/InterfaceDialogs.h"
#include "app/InterfaceTooltipWindow.h"
#include "language/InterfaceLanguage.h"
#include "language/WrappedText.h"
#include "platform/WindowSystem.h"
#include "support/DesktopTestSupport.h"
#include "views/InterfaceLookAndFeel.h"

#include <gtest/gtest.h>

namespace zendrel
{
namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

constexpr juce::juce_wchar noBreakSpace = 0x00a0;

bool isSpace (juce::juce_wchar c)
{
    return c == ' ' || c == noBreakSpace || c == '\n' || c == '\r' || c == '\t';
}

// Words as a reader counts them: runs between spaces that hold a letter or a digit.
int countWords (const juce::String& line)
{
    int words = 0;
    bool inWord = false, hasLetter = false;
    for (auto p = line.getCharPointer();; )
    {
        const auto c = p.getAndAdvance();
        if (c == 0 || isSpace (c))
        {
            words += inWord && hasLetter ? 1 : 0;
            inWord = hasLetter = false;
            if (c == 0)
                break;
            continue;
        }
        inWord = true;
        hasLetter = hasLetter || juce::CharacterFunctions::isLetterOrDigit (c);
    }
    return words;
}

juce::String trimmedOfSpaces (const juce::String& s)
{
    int start = 0, end = s.length();
    while (start < end && isSpace (s[start]))
        ++start;
    while (end > start && isSpace (s[end - 1]))
        --end;
    return s.substring (start, end);
}

struct ShownLine
{
    juce::String text;
    bool endsParagraph = false;
};

struct Shown
{
    std::vector<ShownLine> lines;
    bool whole = true;
};

// What a reader finds wrong in the lines a layout made of one text. The last words are judged
// only when the whole text shows.
juce::StringArray breakFaults (const std::vector<ShownLine>& lines, bool wholeTextShown = true)
{
    juce::StringArray faults;
    int linesInParagraph = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto line = trimmedOfSpaces (lines[i].text);
        ++linesInParagraph;
        if (i > 0 && juce::String (":;!?").containsChar (line[0]))
            faults.add ("a line starts with a mark: \"" + line + "\"");
        if (i > 0 && line[0] == 0x00bb)
            faults.add ("a line starts with a closing guillemet: \"" + line + "\"");
        if (i + 1 < lines.size() && line.getLastCharacter() == 0x00ab)
            faults.add ("a line ends with an opening guillemet: \"" + line + "\"");
        if (lines[i].endsParagraph || i + 1 == lines.size())
        {
            if (wholeTextShown && linesInParagraph > 1 && countWords (line) < 2)
                faults.add ("a word alone on the last line: \"" + line + "\"");
            linesInParagraph = 0;
        }
    }
    return faults;
}

std::vector<ShownLine> linesOf (const juce::TextLayout& layout, const juce::String& laidOutText, int from = 0)
{
    std::vector<ShownLine> lines;
    for (auto& line : layout)
    {
        if (line.stringRange.getStart() < from)
            continue;
        const auto text = laidOutText.substring (line.stringRange.getStart(), line.stringRange.getEnd());
        if (trimmedOfSpaces (text).isEmpty())
        {
            if (! lines.empty())
                lines.back().endsParagraph = true;
            continue;
        }
        lines.push_back ({ text, text.containsChar ('\n') });
    }
    return lines;
}

//==============================================================================
// Every text of both tables, French and English. The pieces that the code joins with names are
// walked with a name where the code puts one: beside their guillemets.
juce::String withNamesBesideGuillemets (juce::String text)
{
    text = trimmedOfSpaces (text);
    if (text[0] == 0x00bb)
        text = "Micro " + text;
    if (text.getLastCharacter() == 0x00ab)
        text << " Micro";
    return text;
}

juce::StringArray tableTexts()
{
    juce::StringArray texts;
    for (auto language : { InterfaceLanguage::English, InterfaceLanguage::French })
    {
        juce::LocalisedStrings table (interfaceTableText (language), false);
        const auto& mappings = table.getMappings();
        for (auto& text : mappings.getAllKeys())
            texts.addIfNotAlreadyThere (withNamesBesideGuillemets (text));
        for (auto& text : mappings.getAllValues())
            texts.addIfNotAlreadyThere (withNamesBesideGuillemets (text));
    }
    texts.removeEmptyStrings();
    return texts;
}

// Tooltips the code puts together from pieces and names, as the views and editors build them.
const char* const assembledTips[] = {
    "Clip audio « Prise de voix du refrain » · ACTIF · Glisser : déplacer · Alt : sans magnétisme · Clic droit : options",
    "Clip MIDI « Motif » · INACTIF — silencieux · Glisser : déplacer · Alt : sans magnétisme · Double-clic : piano roll · Clic droit : options",
    "Fréquence de coupure du filtre — Maj : réglage fin · Double-clic : 12,0 kHz",
    "Résonance du filtre — Maj : réglage fin · Double-clic : 0,15",
    "Gain LF — Maj : réglage fin · Double-clic : 0,0 dB",
    "Repère « Refrain » · Clic : placer la tête · Clic droit : supprimer",
};

juce::StringArray allTexts()
{
    auto texts = tableTexts();
    for (auto* tip : assembledTips)
        texts.add (utf8 (tip));
    return texts;
}

// Collects the faults of every text, named, so that one failure lists them all.
template <typename LayOut>
void expectNoBreakFaults (const juce::StringArray& texts, LayOut&& layOut)
{
    juce::StringArray all;
    for (auto& text : texts)
    {
        const Shown shown = layOut (text);
        for (auto& fault : breakFaults (shown.lines, shown.whole))
            all.add ("\"" + text + "\": " + fault);
    }
    EXPECT_TRUE (all.isEmpty()) << all.size() << " texts break badly:\n" << all.joinIntoString ("\n");
}

//==============================================================================
TEST (WrappedText, TooltipsOfBothTablesBreakWell)
{
    expectNoBreakFaults (allTexts(), [] (const juce::String& text) {
        return Shown { linesOf (layoutTooltipText (text, juce::Colours::white), withWrappedTextSpaces (text)) };
    });
}

// The box lays out its title and text together, at a width of its own choosing; the look hands
// that layout to its painting.
class BoxLayoutProbe final : public InterfaceLookAndFeel
{
public:
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>&, juce::TextLayout& layout) override { laidOut = layout; }

    juce::TextLayout laidOut;
};

// The lines of the box's text, below its title.
std::vector<ShownLine> boxLines (juce::AlertWindow& box, BoxLayoutProbe& probe, const juce::String& shownMessage)
{
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (image);
    box.paintEntireComponent (g, false);
    return linesOf (probe.laidOut, box.getName() + "\n\n" + shownMessage, box.getName().length() + 2);
}

TEST (WrappedText, BoxesOfBothTablesBreakWell)
{
    BoxLayoutProbe probe;
    const auto title = utf8 ("Ouverture impossible");

    // A box is at least 350 px wide, and keeps 80 px for its icon and 40 for its margins: a text
    // narrower than what is left never wraps (each box is a window, so these are skipped).
    juce::StringArray texts;
    const auto font = probe.getAlertWindowMessageFont();
    for (auto& text : allTexts())
        if (text.containsAnyOf ("\r\n") || font.getStringWidthFloat (text) > 230.0f)
            texts.add (text);
    ASSERT_GT (texts.size(), 300);

    // The boxes take the look they are made with.
    juce::LookAndFeel::setDefaultLookAndFeel (&probe);
    expectNoBreakFaults (texts, [&] (const juce::String& text) {
        const auto shown = withWrappedTextSpaces (text);
        juce::AlertWindow box (title, shown, juce::MessageBoxIconType::InfoIcon);
        return Shown { boxLines (box, probe, shown) };
    });
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// Where the framework fits a text into a rectangle over a few lines: the piano roll's hint at the
// editor's narrowest (10 px, 320 x 30, two lines), the session form's note (12 px, two lines), the
// MIDI page's explanation in the device window (a label: 13 px, four lines) and the about box's
// description (a label that is never squeezed).
struct FittedPlace
{
    const char* name;
    float fontHeight;
    int width, height, lines;
    float minimumHorizontalScale;
};

const FittedPlace fittedPlaces[] = {
    { "hint", 10.0f, 320, 30, 2, 1.0f },
    { "note", 12.0f, 424, 42, 2, 0.0f },
    { "label", 13.0f, 568, 56, 4, 0.0f },
    { "description", 14.0f, 332, 52, 3, 1.0f },
};

class FittedText : public ::testing::TestWithParam<FittedPlace>
{
};

Shown fittedLines (const juce::String& shown, const FittedPlace& place)
{
    juce::GlyphArrangement arrangement;
    arrangement.addFittedText (juce::Font (place.fontHeight), shown, 0.0f, 0.0f, (float) place.width, (float) place.height,
                               juce::Justification::centredLeft, place.lines, place.minimumHorizontalScale);

    std::vector<ShownLine> lines;
    float baseline = -1.0f;
    int shownCharacters = 0;
    for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
    {
        const auto& glyph = arrangement.getGlyph (i);
        if (lines.empty() || std::abs (glyph.getBaselineY() - baseline) > 0.5f)
        {
            lines.push_back ({});
            baseline = glyph.getBaselineY();
        }
        lines.back().text += juce::String::charToString (glyph.getCharacter());
        shownCharacters += isSpace (glyph.getCharacter()) ? 0 : 1;
    }

    // Cut short with an ellipsis, the text shows only in part.
    int characters = 0;
    for (auto p = shown.getCharPointer(); ! p.isEmpty();)
        characters += isSpace (p.getAndAdvance()) ? 0 : 1;
    return { lines, shownCharacters == characters };
}

TEST_P (FittedText, TextsOfBothTablesBreakWell)
{
    juce::StringArray texts;
    for (auto& text : allTexts())
        if (! text.containsAnyOf ("\r\n"))
            texts.add (text);
    expectNoBreakFaults (texts, [] (const juce::String& text) { return fittedLines (withWrappedTextSpaces (text), GetParam()); });
}

INSTANTIATE_TEST_SUITE_P (Places, FittedText, ::testing::ValuesIn (fittedPlaces),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The program's own box, as a damaged file gives it: "8)." alone on its last line before.
TEST (WrappedText, TheBoxOfAnIncompatibleProjectKeepsItsLastWords)
{
    platform::createWindowManagerAtoms();
    const auto title = utf8 ("Ouverture impossible");
    const auto message = utf8 ("Ce fichier n’est pas un projet compatible (version 1, 2, 3, 4, 5, 6, 7 ou 8).");
    interfaceDialogs().showInformation (title, message);

    juce::AlertWindow* box = nullptr;
    ASSERT_TRUE (test::dispatchUntil ([&box] { return (box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; }));
    BoxLayoutProbe probe;
    box->setLookAndFeel (&probe);
    const auto lines = boxLines (*box, probe, withWrappedTextSpaces (message));
    box->setLookAndFeel (nullptr);
    box->exitModalState (0);
    ASSERT_TRUE (test::dispatchUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));

    ASSERT_GE (lines.size(), 2u) << "a text of one line shows nothing here";
    const auto faults = breakFaults (lines);
    EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
    EXPECT_TRUE (trimmedOfSpaces (lines.back().text).endsWith (utf8 ("ou\u00a08)."))) << lines.back().text;
}

//==============================================================================
// The spaces that must not break, and only those.
struct SpacesCase
{
    const char* text;
    const char* shown; // "_" stands for a no-break space
};

const SpacesCase spacesCases[] = {
    { "Glisser : déplacer · Alt : sans magnétisme", "Glisser_: déplacer · Alt_: sans_magnétisme" },
    { "Quoi ? Non ; oui ! Voilà", "Quoi_? Non_; oui_!_Voilà" },
    { "Le clip « Motif » est là", "Le clip «_Motif_» est_là" },
    { "Shift: precision · Double-click: −∞", "Shift: precision · Double-click:_−∞" },
    { "Première ligne courte\nseconde  ligne", "Première ligne_courte\nseconde__ligne" },
    { "Média source introuvable : /home/eleve/Musique/Projets/Prise.wav", "Média source introuvable_: /home/eleve/Musique/Projets/Prise.wav" },
    { "Seul", "Seul" },
    { " : ", "_: " },
};

TEST (WrappedText, OnlyTheSpacesBesideMarksAndBeforeTheLastWordStopBreaking)
{
    for (auto& c : spacesCases)
        EXPECT_EQ (withWrappedTextSpaces (utf8 (c.text)), utf8 (c.shown).replaceCharacter ('_', noBreakSpace)) << c.text;
}
} // namespace
} // namespace zendrel
