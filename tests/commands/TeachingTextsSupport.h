#pragma once

// Checks shared by the teaching text tests.

#include "language/InterfaceLanguage.h"
#include "language/InterfaceTranslation.h"
#include "commands/TeachingTexts.h"

#include <gtest/gtest.h>

namespace zendrel::test
{
inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// An English text that still holds a French piece: accented letters, French quotation marks, or
// a French word of the teaching texts. Names in the tests' projects are plain ASCII, so anything
// found came from an untranslated piece.
inline void expectNoFrenchLeft (const juce::String& english)
{
    const auto frenchLetters = utf8 ("éèêëàâùûôîïçœÉÈÊÀÂÇ«»");
    for (int i = 0; i < frenchLetters.length(); ++i)
        EXPECT_FALSE (english.containsChar (frenchLetters[i]))
            << "French letter " << juce::String::charToString (frenchLetters[i]) << " in: " << english;

    static const juce::StringArray frenchWords { "ACTIF", "INACTIF", "temps", "canal", "Nom", "Piste", "PISTE", "Fin", "Sortie",
                                                 "SORTIE", "OUI", "NON", "RACINE", "VOIX", "PAS", "Chemins", "Aucun", "Aucune",
                                                 "Trajet", "vers", "loi", "les", "une", "et", "ou", "dans", "du", "est",
                                                 "Ce", "Cette", "inconnue", "visibles" };
    juce::StringArray words;
    juce::String current;
    for (auto c : english)
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            current << juce::String::charToString (c);
        else if (current.isNotEmpty())
        {
            words.add (current);
            current.clear();
        }
    }
    if (current.isNotEmpty())
        words.add (current);

    for (auto& word : words)
        EXPECT_FALSE (frenchWords.contains (word)) << "French word " << word << " in: " << english;
}
} // namespace zendrel::test
