/*
 * Pins how texts, composed messages, key names and numbers come out in French and in English.
 * Tests first install a language, which is state shared by the whole process, and the translating
 * and formatting calls then read it without being told the language. Plain texts are looked up
 * whole, while composed messages may also be matched by their fixed wording, with the names inside
 * carried over. Most tests run a table of cases, so a new rule is usually a new row.
 */
#include "InterfaceLanguageFixture.h"

#include "language/InterfaceTranslation.h"

namespace zendrel::test
{
namespace
{
// Both texts are raw UTF-8 bytes and must go through utf8 () before they are compared. A row whose
// two texts are equal states that the message has no translation and comes back as it went in.
struct CompositeCase
{
    const char* french;
    const char* english;
};

// English translations of messages built from fixed wording and names or paths.
const CompositeCase compositeCases[] = {
    // The first pair whose prefix and suffix both fit wins: this one starts like pairs 1 to 12.
    { "La piste « Basse » pointe vers une sortie ou un groupe introuvable.",
      "The track “Basse” points to a missing output or group." },
    { "La piste « Basse » est déjà occupée à cet endroit.",
      "The track “Basse” is already occupied at this position." },
    { "La piste instrument « Lead » pointe vers une sortie ou un groupe introuvable.",
      "Instrument track “Lead” points to a missing output or group." },
    { "La piste instrument « Pad » ne possède pas un état de sampler valide.",
      "Instrument track “Pad” does not contain a valid sampler state." },
    { "Une note du clip MIDI « Riff » possède un identifiant mal typé.",
      "A note in MIDI clip “Riff” has an identifier of the wrong type." },
    // A name that contains the wording of the frame is kept as it is.
    { "Le clip « Le clip « x » » possède un état d’activation mal typé.",
      "Clip “Le clip « x »” has an enabled state with the wrong type." },
    { "Média source introuvable : /home/user/Musique/prise 1.wav",
      "Source media not found: /home/user/Musique/prise 1.wav" },
    { "/tmp/projet.zendrel ne peut pas être lu.", "/tmp/projet.zendrel could not be read." },
    { "/tmp/projet.zendrel ne peut pas être écrit.", "/tmp/projet.zendrel could not be written." },
    { "À ce tempo, les clips « Intro » et « Refrain » se chevaucheraient. Écartez-les avant de changer le tempo.",
      "At this tempo, clips “Intro” and “Refrain” would overlap. Move them apart before changing the tempo." },
    { "Les clips « A » et « B » se chevauchent sur la piste « Voix »." ,
      "Clips “A” and “B” overlap on track “Voix”." },
    { "Les boutons R et IN ont été désactivés sur : Basse, Voix. Leur entrée mémorisée reste affichée, mais elle n’est plus active sur cet ordinateur.",
      "The R and IN buttons were turned off on: Basse, Voix. Their remembered input is still shown, but it is no longer active on this computer." },
    { "Le monitoring du moteur audio est commun à cette entrée ; choisissez une autre entrée ou désactivez IN sur « Lead », « Pad ».",
      "The audio engine shares monitoring for this input; choose another input or turn off IN on “Lead”, “Pad”." },
    { "Le monitoring du moteur audio est commun à cette entrée ; choisissez une autre entrée ou laissez IN désactivé sur « Lead ». Cette entrée cible déjà « Pad », « Basse ».",
      "The audio engine shares monitoring for this input; choose another input or leave IN off on “Lead”. This input already targets “Pad”, “Basse”." },
    // Whole messages with entries of their own.
    { "Action indisponible pendant la prise", "Action unavailable during the take" },
    { "Arrêtez l’enregistrement et attendez l’apparition du clip avant de sauvegarder le projet.",
      "Stop recording and wait for the clip to appear before saving the project." },
    { "Arrêtez l’enregistrement et attendez l’apparition du clip avant de charger un fichier MIDI.",
      "Stop recording and wait for the clip to appear before loading a MIDI file." },
    { "Langue mise à jour", "Language updated" },
    // Left in French: a separator found twice, prefix and suffix that overlap, no frame at all.
    { "À ce tempo, les clips « A » et « B » et « C » se chevaucheraient. Écartez-les avant de changer le tempo.",
      "À ce tempo, les clips « A » et « B » et « C » se chevaucheraient. Écartez-les avant de changer le tempo." },
    { "La piste « » est déjà occupée à cet endroit.", "La piste « » est déjà occupée à cet endroit." },
    { "Message sans entrée « X ».", "Message sans entrée « X »." },
    { "", "" },
};

using CompositeTranslationTests = InstalledLanguageFixture;

// The path row shows the way through: "Média source introuvable : " is the fixed prefix and
// becomes "Source media not found: ", and the rest, "/home/user/Musique/prise 1.wav", is copied
// untouched. With two names, as in the overlapping clips, the wording between them has to be found
// as well.
TEST_F (CompositeTranslationTests, EnglishTranslatesFixedWordingAndKeepsNames)
{
    installInterfaceTranslations (InterfaceLanguage::English);

    for (const auto& c : compositeCases)
    {
        // The loop goes on after a failed row, so the trace is what tells which message failed.
        SCOPED_TRACE (c.french);
        EXPECT_EQ (translateComposite (utf8 (c.french)), utf8 (c.english));
    }
}

// The same rows with only their French side: the expected value is the input, so taking a message
// apart and putting it together again must not alter a space or a quote.
TEST_F (CompositeTranslationTests, FrenchReturnsEveryMessageUnchanged)
{
    installInterfaceTranslations (InterfaceLanguage::French);

    for (const auto& c : compositeCases)
    {
        SCOPED_TRACE (c.french);
        EXPECT_EQ (translateComposite (utf8 (c.french)), utf8 (c.french));
    }
}

TEST_F (CompositeTranslationTests, AMessageWithItsOwnEntryIsNotSplit)
{
    installInterfaceTranslations (InterfaceLanguage::English);
    const auto message = utf8 ("Média source introuvable : /a.wav");
    // The table is the English text with one more line in its "key" = "value" form. JUCE takes
    // ownership of the new object and deletes the mappings it replaces, so nothing is freed here.
    // The interface language itself stays English.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        interfaceTableText (InterfaceLanguage::English) + "\"" + message + "\" = \"Whole entry\"\n", false));

    // Both messages fit the same prefix. /a.wav has an entry for the whole text, which is tried
    // before the prefix; /b.wav has none and falls back to it.
    EXPECT_EQ (translateComposite (message), "Whole entry");
    EXPECT_EQ (translateComposite (utf8 ("Média source introuvable : /b.wav")), "Source media not found: /b.wav");
}

// A text that is not found comes back unchanged, so each failed lookup here expects its own input.
// The trailing space belongs to the key: "Entrée MIDI : " is found and "Entrée MIDI :" is not.
// Straight and curly apostrophes both find the entry, but a small first letter does not. Line
// breaks inside a key must match too.
TEST_F (CompositeTranslationTests, TextLookupIsExactAndWholeText)
{
    installInterfaceTranslations (InterfaceLanguage::English);

    EXPECT_EQ (translateInterfaceText (utf8 ("Entrée MIDI : ")), "MIDI input: ");
    EXPECT_EQ (translateInterfaceText (utf8 ("Entrée MIDI :")), utf8 ("Entrée MIDI :"));
    EXPECT_EQ (translateInterfaceText (utf8 ("Langue de l’interface")), "Interface language");
    EXPECT_EQ (translateInterfaceText (utf8 ("Langue de l'interface")), "Interface language");
    EXPECT_EQ (translateInterfaceText (utf8 ("langue de l’interface")), utf8 ("langue de l’interface"));
    EXPECT_EQ (translateInterfaceText (utf8 ("CLIP AUDIO\n\nNom : ")), "AUDIO CLIP\n\nName: ");
    EXPECT_EQ (translateInterfaceText (""), "");
    // A composite is never split by the plain lookup.
    EXPECT_EQ (translateInterfaceText (utf8 ("Média source introuvable : /a.wav")),
               utf8 ("Média source introuvable : /a.wav"));
}

// French has one word for both, and one key can give only one English text. The cancel button
// therefore has a key of its own, which needs a translation in French as well, or the user would
// read the key itself.
TEST_F (CompositeTranslationTests, UndoCommandAndCancelButtonTranslateApart)
{
    installInterfaceTranslations (InterfaceLanguage::English);
    EXPECT_EQ (translateInterfaceText ("Annuler"), "Undo");
    EXPECT_EQ (translateInterfaceText (dialogCancelButtonKey), "Cancel");

    installInterfaceTranslations (InterfaceLanguage::French);
    EXPECT_EQ (translateInterfaceText ("Annuler"), "Annuler");
    EXPECT_EQ (translateInterfaceText (dialogCancelButtonKey), "Annuler");
}

TEST_F (CompositeTranslationTests, AnUnknownLanguageValueBehavesAsFrench)
{
    // 7 stands for a value outside the two languages, as a cast can produce.
    installInterfaceTranslations (static_cast<InterfaceLanguage> (7));

    EXPECT_EQ (activeInterfaceLanguage(), InterfaceLanguage::French);
    EXPECT_EQ (formatLocalisedNumber (0.5, 1), "0,5");
    // French mode has translations of its own: this text starts out in English and must still be
    // found after the fallback.
    EXPECT_EQ (translateInterfaceText ("Sample rate:"), utf8 ("Fréquence d’échantillonnage :"));
}

TEST_F (CompositeTranslationTests, CreditsNameOnlyTheLibraryInUse)
{
    installInterfaceTranslations (InterfaceLanguage::English);
    EXPECT_EQ (translateInterfaceText ("Utilise JUCE"), "Uses JUCE");
}

// One row serves both languages. The expected texts are plain ASCII, so they are compared without
// utf8 (). The two number tests share the type, but the same value may be expected in different
// forms, such as "120,00" in one and "120" in the other.
struct NumberCase
{
    double value;
    int decimals;
    const char* french;
    const char* english;
};

TEST_F (CompositeTranslationTests, NumbersUseTheLanguagesSeparatorAndRoundHalvesAwayFromZero)
{
    // The halves tell the rounding rule apart: rounding to even would give 2 for 2.5 and 0 for
    // 0.5, where 3 and 1 are expected. -0.4 must lose its sign along with its digits, a negative
    // count of decimals works like zero (1234.5 gives 1235), and ten million shows neither an
    // exponent nor grouped thousands.
    const NumberCase cases[] = {
        { 120.0, 2, "120,00", "120.00" },
        { 0.5, 1, "0,5", "0.5" },
        { 44.1, 1, "44,1", "44.1" },
        { -3.25, 2, "-3,25", "-3.25" },
        { 2.5, 0, "3", "3" },
        { -2.5, 0, "-3", "-3" },
        { 0.5, 0, "1", "1" },
        { 3.0, 0, "3", "3" },
        { -0.4, 0, "0", "0" },
        { 1234.5, -1, "1235", "1235" },
        { 1.0e7, 3, "10000000,000", "10000000.000" },
    };

    for (const auto language : { InterfaceLanguage::French, InterfaceLanguage::English })
    {
        installInterfaceTranslations (language);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.value) + " with " + juce::String (c.decimals) + " decimals");
            const auto* expected = language == InterfaceLanguage::French ? c.french : c.english;
            EXPECT_EQ (formatLocalisedNumber (c.value, c.decimals), expected);
        }
    }
}

// Menu shortcuts as JUCE describes them: French names the keys in French, English keeps JUCE's.
TEST_F (CompositeTranslationTests, KeyDescriptionsNameTheKeysInTheInterfaceLanguage)
{
    struct Case { const char *framework, *french; };
    // In "ctrl + +" the last plus is the key and not a separator, so splitting at each plus would
    // lose it. A single letter has no other name and stays. In English the framework's text is
    // expected back as it is, small letters included.
    const Case cases[] = {
        { "ctrl + shift + S", "Ctrl + Maj + S" },
        { "ctrl + alt + A", "Ctrl + Alt + A" },
        { "backspace", "Retour arrière" },
        { "spacebar", "Espace" },
        { "ctrl + +", "Ctrl + +" },
        { "I", "I" },
    };
    for (const auto language : { InterfaceLanguage::French, InterfaceLanguage::English })
    {
        installInterfaceTranslations (language);
        for (const auto& c : cases)
            EXPECT_EQ (translateKeyDescription (c.framework), language == InterfaceLanguage::French ? utf8 (c.french) : juce::String (c.framework));
    }
}

TEST_F (CompositeTranslationTests, ShortNumbersDropTheirTrailingZeros)
{
    // Rounding comes first and trimming after: 90.0001 becomes 90,00 and then 90, without a
    // separator left at the end, while 12.5 with three decimals goes from 12,500 to 12,5. Zeros
    // before the separator must stay, or 100 would shrink to 1. -0.001 rounds to zero and shows no
    // sign.
    const NumberCase cases[] = {
        { 120.0, 2, "120", "120" },
        { 90.0001, 2, "90", "90" },
        { 97.5, 2, "97,5", "97.5" },
        { 123.456, 2, "123,46", "123.46" },
        { 100.0, 0, "100", "100" },
        { -0.001, 2, "0", "0" },
        { 12.5, 3, "12,5", "12.5" },
    };

    for (const auto language : { InterfaceLanguage::French, InterfaceLanguage::English })
    {
        installInterfaceTranslations (language);
        for (const auto& c : cases)
            EXPECT_EQ (formatLocalisedShortNumber (c.value, c.decimals), language == InterfaceLanguage::French ? c.french : c.english)
                << c.value;
    }
}

} // namespace
} // namespace zendrel::test
