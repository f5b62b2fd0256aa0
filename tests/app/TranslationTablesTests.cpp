#include "InterfaceLanguageFixture.h"

#include "InterfaceTextScan.h"
#include "language/InterfaceTranslation.h"

#include <ZendrelBinaryData.h>

#include <set>

namespace zendrel::test
{
namespace
{
struct TableShape
{
    InterfaceLanguage language;
    const char* languageLine;
    const char* countries;
    int minimumEntryLines;
};

// The English table holds at least the interface's 1,170 entries (it grows with the code that
// translates more texts); the French table at least JUCE's 25 device-selector texts and the
// dialog Cancel button.
const TableShape tableShapes[] = {
    { InterfaceLanguage::English, "language: English", "gb us ca au nz ie", 1170 },
    { InterfaceLanguage::French, "language: French", "fr be ch ca lu mc", 26 },
};

juce::StringArray lines (const juce::String& text)
{
    return juce::StringArray::fromLines (text);
}

bool isEntryLine (const juce::String& line)
{
    return line.trimStart().startsWithChar ('"');
}

// The key of an entry line: the first quoted string, with its escapes resolved.
juce::String entryKey (const juce::String& line)
{
    const auto trimmed = line.trimStart();
    juce::String key;
    for (int i = 1; i < trimmed.length(); ++i)
    {
        const auto c = trimmed[i];
        if (c == '"')
            break;
        if (c == '\\' && i + 1 < trimmed.length())
        {
            const auto next = trimmed[++i];
            key += next == 'n' ? juce::juce_wchar ('\n') : next == 't' ? juce::juce_wchar ('\t') : next;
            continue;
        }
        key += c;
    }
    return key;
}

TEST (TranslationTables, LoadThroughJucesLoaderWithTheExpectedCounts)
{
    for (const auto& shape : tableShapes)
    {
        SCOPED_TRACE (shape.languageLine);
        const auto text = interfaceTableText (shape.language);
        const auto all = lines (text);

        EXPECT_EQ (all[0], shape.languageLine);
        EXPECT_EQ (all[1], juce::String ("countries: ") + shape.countries);
        EXPECT_TRUE (all[2].isEmpty());

        // Every entry line must survive JUCE's loader: a malformed line is dropped silently.
        std::set<juce::String> keys;
        int entries = 0;
        for (const auto& line : all)
        {
            if (! isEntryLine (line))
                continue;
            ++entries;
            keys.insert (entryKey (line));
        }
        EXPECT_GE (entries, shape.minimumEntryLines);

        const juce::LocalisedStrings loaded (text, false);
        EXPECT_EQ (loaded.getMappings().size(), (int) keys.size());
        EXPECT_EQ (loaded.getCountryCodes().joinIntoString (" "), shape.countries);
    }
}

TEST (TranslationTables, AreUtf8WithLineFeedsOnly)
{
    const std::pair<const char*, int> tables[] = {
        { ZendrelBinaryData::english_txt, ZendrelBinaryData::english_txtSize },
        { ZendrelBinaryData::french_txt, ZendrelBinaryData::french_txtSize },
    };

    for (const auto& [data, size] : tables)
    {
        ASSERT_GT (size, 3);
        const auto* bytes = reinterpret_cast<const unsigned char*> (data);
        EXPECT_FALSE (bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf) << "byte-order mark";
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (data, size));
        EXPECT_EQ (data[size - 1], '\n');
        EXPECT_EQ (std::string (data, (size_t) size).find ('\r'), std::string::npos);
    }
}

juce::String leadingFrame (const juce::String& s)
{
    int i = 0;
    while (i < s.length() && (s[i] == ' ' || s[i] == '\n'))
        ++i;
    return s.substring (0, i);
}

juce::String trailingFrame (const juce::String& s)
{
    int i = s.length();
    while (i > 0 && (s[i - 1] == ' ' || s[i - 1] == '\n'))
        --i;
    return s.substring (i);
}

// Pieces are joined with names and numbers: an English value that loses a framing space or
// line break glues words together. Guillemets with spaces become English quotes without them.
TEST (TranslationTables, EnglishValuesKeepTheFramingOfTheirKeys)
{
    const juce::LocalisedStrings english (interfaceTableText (InterfaceLanguage::English), false);
    const auto& mappings = english.getMappings();
    const auto openingGuillemet = utf8 ("« ");
    const auto closingGuillemet = utf8 (" »");

    for (int i = 0; i < mappings.size(); ++i)
    {
        const auto key = mappings.getAllKeys()[i];
        const auto value = mappings.getAllValues()[i];
        SCOPED_TRACE (key);

        // "16" + " bits" reads "16-bit" in English, and the French space before a colon goes.
        if (! key.startsWith (closingGuillemet) && key != " bits" && ! key.startsWith (" :"))
        {
            EXPECT_EQ (leadingFrame (value), leadingFrame (key));
        }
        if (! key.endsWith (openingGuillemet))
        {
            EXPECT_EQ (trailingFrame (value), trailingFrame (key));
        }
        EXPECT_EQ (value.retainCharacters ("\n").length(), key.retainCharacters ("\n").length());
        EXPECT_FALSE (value.containsAnyOf (utf8 ("«»"))) << "French guillemets in English: " << value;
    }
}

TEST (TranslationTables, EveryFixedPartOfACompositeHasAnEnglishEntry)
{
    const juce::LocalisedStrings english (interfaceTableText (InterfaceLanguage::English), false);
    const auto& mappings = english.getMappings();
    juce::StringArray pieces { utf8 (" », « ") }; // the joiner inside name lists

    for (const auto& frame : compositeFrames())
        pieces.addArray (frame.pieces);

    for (const auto& piece : pieces)
    {
        if (piece.isNotEmpty())
        {
            EXPECT_TRUE (mappings.containsKey (piece)) << piece;
        }
    }
}

// The arguments of TRANS (...) in a JUCE source file.
juce::StringArray jucesTranslatedTexts (const juce::String& source)
{
    juce::StringArray texts;
    for (int at = source.indexOf ("TRANS"); at >= 0; at = source.indexOf (at + 5, "TRANS"))
    {
        int i = at + 5;
        while (source[i] == ' ')
            ++i;
        if (source[i] != '(')
            continue;
        for (++i; source[i] == ' ';)
            ++i;
        if (source[i] != '"')
            continue;
        juce::String text;
        for (++i; i < source.length() && source[i] != '"'; ++i)
            text += source[i] == '\\' ? source[++i] : source[i];
        texts.addIfNotAlreadyThere (text);
    }
    return texts;
}

// What of JUCE the interface shows: the file chooser and its boxes, the alert windows, text
// fields and lists, and the audio device selector. Each text JUCE translates there reads in French.
TEST (TranslationTables, FrenchTableHoldsEveryTextJuceTranslatesInWhatTheInterfaceShows)
{
    const juce::File modules (ZENDREL_JUCE_MODULES_DIR);
    const juce::LocalisedStrings french (interfaceTableText (InterfaceLanguage::French), false);
    int texts = 0;

    for (const auto* path : { "juce_gui_basics/filebrowser/juce_FileBrowserComponent.cpp", "juce_gui_basics/filebrowser/juce_FileChooserDialogBox.cpp",
                              "juce_gui_basics/windows/juce_AlertWindow.cpp", "juce_gui_basics/widgets/juce_TextEditor.cpp",
                              "juce_gui_basics/widgets/juce_ComboBox.cpp", "juce_audio_utils/gui/juce_AudioDeviceSelectorComponent.cpp" })
    {
        const auto file = modules.getChildFile (path);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        for (const auto& text : jucesTranslatedTexts (file.loadFileAsString()))
        {
            ++texts;
            EXPECT_TRUE (french.getMappings().containsKey (text)) << path << ": \"" << text << "\" has no French entry";
        }
    }
    EXPECT_GT (texts, 50);
}

// The French table is JUCE's: a key the code translates too would turn French into French.
TEST (TranslationTables, NoTextOfTheCodeIsAKeyOfTheFrenchTable)
{
    const juce::LocalisedStrings french (interfaceTableText (InterfaceLanguage::French), false);
    const juce::File root (ZENDREL_SOURCE_DIR);

    for (const auto* folder : { "app", "language", "views", "commands", "editors", "model" })
        for (const auto& file : root.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
            for (const auto& literal : findTranslatedLiterals (file.loadFileAsString()))
                EXPECT_FALSE (french.getMappings().containsKey (literal.text))
                    << file.getRelativePathFrom (root) << ":" << literal.line << " \"" << literal.text << "\"";
}

TEST (TranslationTables, FrenchTableTranslatesJucesDeviceTexts)
{
    const juce::LocalisedStrings french (interfaceTableText (InterfaceLanguage::French), false);

    EXPECT_EQ (french.translate ("Sample rate:"), utf8 ("Fréquence d’échantillonnage :"));
    EXPECT_EQ (french.translate ("OK"), "OK");
    EXPECT_EQ (french.translate (utf8 ("Projet")), utf8 ("Projet"));
    EXPECT_EQ (french.translate ("sample rate:"), "sample rate:"); // keys are case-sensitive
}

} // namespace
} // namespace zendrel::test
