// How the MIDI import report lies in its information box: the box balances the lengths of its
// last lines, and the report's label lines must come out whole, never with a number or a unit
// alone on a line.

#include "commands/TrackCommandRules.h"
#include "language/InterfaceLanguage.h"
#include "language/InterfaceTranslation.h"
#include "views/InterfaceLookAndFeel.h"

#include <gtest/gtest.h>

namespace zendrel
{
namespace
{
// Keeps the text of every line the box lays out.
class LineRecorder final : public InterfaceLookAndFeel
{
public:
    // The box lays out its title, a blank line and its message as one text.
    explicit LineRecorder (juce::String boxText) : text (std::move (boxText)) {}

    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& area,
                       juce::TextLayout& layout) override
    {
        lines.clear();
        for (int i = 0; i < layout.getNumLines(); ++i)
        {
            const auto range = layout.getLine (i).stringRange;
            lines.add (text.substring (range.getStart(), range.getEnd()).trim());
        }
        InterfaceLookAndFeel::drawAlertBox (g, window, area, layout);
    }

    const juce::String text;
    juce::StringArray lines;
};

juce::StringArray linesOfTheBox (const juce::String& title, const juce::String& message)
{
    LineRecorder look (title + "\n\n" + message);
    juce::AlertWindow window (title, message, juce::MessageBoxIconType::InfoIcon);
    window.setLookAndFeel (&look);
    window.addButton ("OK", 1);
    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    juce::Graphics g (image);
    window.paintEntireComponent (g, true);
    window.setLookAndFeel (nullptr);
    return look.lines;
}

struct ReportCase
{
    const char* name;
    InterfaceLanguage language;
    int groovebox;
    double tempo;
    bool severalTempos;
};

class ImportReportBox : public ::testing::TestWithParam<ReportCase>
{
protected:
    void TearDown() override { setActiveInterfaceLanguage (InterfaceLanguage::French); }
};

TEST_P (ImportReportBox, LabelLinesComeOutWhole)
{
    const auto& c = GetParam();
    setActiveInterfaceLanguage (c.language);

    pedagogical::MidiFileImportReport report;
    report.tracksCreated = 2;
    report.notesImported = 1510;
    report.grooveboxTracks = c.groovebox;
    report.tempoAdopted = true;
    report.fileTempo = c.tempo;
    report.severalTempos = c.severalTempos;

    const auto message = translateComposite (makeMidiImportSummary (report));
    const auto laidOut = linesOfTheBox (translateComposite (juce::String::fromUTF8 ("Import MIDI terminé")), message);

    // Every line of a label and its value (the sentences may wrap) is one line of the box.
    for (const auto& line : juce::StringArray::fromLines (message))
    {
        if (line.isEmpty() || line.endsWithChar ('.'))
            continue;
        EXPECT_TRUE (laidOut.contains (line)) << line << "\nlaid out as:\n" << laidOut.joinIntoString ("\n");
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ImportReportBox,
                          ::testing::Values (ReportCase { "french", InterfaceLanguage::French, 0, 80.0, false },
                                             ReportCase { "french_with_more_lines", InterfaceLanguage::French, 1, 123.45, true },
                                             ReportCase { "english", InterfaceLanguage::English, 0, 80.0, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace zendrel
