/*
 * Two tests share `findTranslatedLiterals`, which takes source text and returns the literals
 * passed to the translating calls, each with its text, its line counted from 1 and whether it is
 * read as UTF-8. The first feeds it a small invented source and pins what is picked up and in
 * which order. The second feeds it the program's own folders and looks each literal up in the
 * English table.
 */
#include "InterfaceLanguageFixture.h"
#include "InterfaceTextScan.h"

namespace zendrel::test
{
namespace
{
TEST (InterfaceTextScan, FindsWholeLiteralArgumentsOnly)
{
    // A literal counts when it is a whole argument, also inside a UTF-8 wrapper or split into
    // adjacent pieces. Joined to a name with +, nested in another call, in a declaration or behind
    // a longer function name, it is passed over.
    const auto source = utf8 (
        "label.setText (translateInterfaceText (juce::String::fromUTF8 (\"Projet\")), juce::dontSendNotification);\n"
        "show (translateComposite (\"Texte « inconnu »\"));\n"
        "a = translateInterfaceText (\"Préfixe \" + name);\n"
        "b = translateInterfaceText (juce::CharPointer_UTF8 (\"Ligne\\n\"\n"
        "                                                  \"suite\"));\n"
        "c = translateInterfaceText (u8\"Aide\");\n"
        "juce::String translateInterfaceText (const juce::String& frenchText);\n"
        "d = mytranslateComposite (\"Pas un appel\");\n"
        "showTranslatedAlert (\"Titre\", juce::String::fromUTF8 (\"Message, « avec » virgule\"));\n"
        "showTranslatedAlert (title, f (\"imbriqué\", 2), \"Dernier\");\n");

    const auto found = findTranslatedLiterals (source);

    ASSERT_EQ (found.size(), 7u);
    EXPECT_EQ (found[0].text, "Projet");
    EXPECT_EQ (found[0].line, 1);
    EXPECT_EQ (found[1].text, "Ligne\nsuite");
    EXPECT_EQ (found[1].line, 4);
    EXPECT_EQ (found[2].text, "Aide");
    EXPECT_EQ (found[3].text, utf8 ("Texte « inconnu »"));
    EXPECT_EQ (found[3].line, 2);
    EXPECT_EQ (found[4].text, "Titre");
    EXPECT_EQ (found[4].line, 9);
    EXPECT_EQ (found[5].text, utf8 ("Message, « avec » virgule"));
    EXPECT_EQ (found[6].text, "Dernier");
    EXPECT_EQ (found[6].line, 10);
}

// Every French literal of the interface code must have an English entry, so that English mode
// never shows French. Runs over whatever the folders hold as the interface grows.
TEST (InterfaceTextScan, EveryTranslatedLiteralOfTheCodeHasAnEnglishEntry)
{
    const juce::File root (ZENDREL_SOURCE_DIR);
    // With a wrong root no file would be found and the loop would pass without checking a literal.
    ASSERT_TRUE (root.getChildFile ("app").isDirectory());

    // The keys are searched directly, as a translation call hands back the text itself when the
    // entry is missing. The false keeps the keys case-sensitive.
    const juce::LocalisedStrings english (interfaceTableText (InterfaceLanguage::English), false);
    const auto& mappings = english.getMappings();
    int literals = 0;

    for (const auto* folder : { "app", "language", "views", "commands", "editors", "model" })
    {
        for (const auto& file : root.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
        {
            for (const auto& literal : findTranslatedLiterals (file.loadFileAsString()))
            {
                ++literals;
                EXPECT_TRUE (mappings.containsKey (literal.text))
                    << file.getRelativePathFrom (root) << ":" << literal.line << " has no English entry for \""
                    << literal.text << "\"";
                // A plain literal with accents reaches juce::String as Latin-1: shown garbled and
                // never found in the table.
                EXPECT_TRUE (literal.readAsUtf8)
                    << file.getRelativePathFrom (root) << ":" << literal.line << " passes \"" << literal.text
                    << "\" without reading it as UTF-8";
            }
        }
    }

    RecordProperty ("translatedLiterals", literals);
}

} // namespace
} // namespace zendrel::test
