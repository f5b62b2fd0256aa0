/*
 * Checks how a track's MIDI input is resolved from its stored id and name, and how send levels and
 * aux names turn into text. The routing tests run tables of id and name pairs through the
 * functions, first for single tracks, then for pairs of tracks. The send test relies on French as
 * the active language, except in one block that switches to English.
 */
#include "PixelTestSupport.h"

#include "views/TrackRouting.h"

using namespace zendrel;
using namespace zendrel::test;

namespace
{
// Only the id and name are set; the other fields keep their defaults, so the results depend on
// these two alone.
pedagogical::InstrumentTrack trackListeningTo (const juce::String& inputId, const juce::String& inputName)
{
    pedagogical::InstrumentTrack track;
    track.midiInputId = inputId;
    track.midiInputName = inputName;
    return track;
}
} // namespace

TEST (MidiInputRouting, AllInputsAndEffectiveInputs)
{
    struct Case
    {
        const char* id;
        const char* name;
        bool all;
        const char* effectiveId;
        const char* effectiveName;
    };
    // An id of all_midi_in wins over whatever name is stored, and with an empty id the name
    // decides: empty or exactly "All MIDI Ins" means all inputs. Such tracks get the standard id
    // and name, while others get their own values back, even when one is empty. Both comparisons
    // respect case, as the lower-case name and the upper-case id show.
    const Case cases[] = {
        { "", "", true, "all_midi_in", "All MIDI Ins" },
        { "", "All MIDI Ins", true, "all_midi_in", "All MIDI Ins" },
        { "all_midi_in", "USB Keys", true, "all_midi_in", "All MIDI Ins" },
        { "", "USB Keys", false, "", "USB Keys" },
        { "", "all midi ins", false, "", "all midi ins" },
        { "midiin:Keys", "Keys", false, "midiin:Keys", "Keys" },
        { "ALL_MIDI_IN", "", false, "ALL_MIDI_IN", "" },
    };

    for (const auto& c : cases)
    {
        const auto track = trackListeningTo (c.id, c.name);
        EXPECT_EQ (usesAllMidiInputs (track), c.all) << c.id << " / " << c.name;
        EXPECT_EQ (effectiveMidiInputId (track), c.effectiveId) << c.id << " / " << c.name;
        EXPECT_EQ (effectiveMidiInputName (track), c.effectiveName) << c.id << " / " << c.name;
    }
}

TEST (MidiInputRouting, TracksShareAnInputByIdOrElseByName)
{
    struct Case
    {
        const char *idA, *nameA, *idB, *nameB;
        bool shared;
    };
    // The use of all inputs is settled first, so the name "x" in the first row does not matter.
    // Equal ids are enough even when the names differ, and names must match in case.
    const Case cases[] = {
        { "", "", "all_midi_in", "x", true },                 // both use all inputs
        { "", "USB Keys", "", "USB Keys", true },             // names when ids are empty
        { "", "USB Keys", "midiin:USB Keys", "USB Keys", true }, // one id empty: names decide
        { "midiin:A", "Same", "midiin:B", "Same", false },    // both ids set: ids decide
        { "midiin:A", "One", "midiin:A", "Other", true },
        { "", "USB Keys", "", "usb keys", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (instrumentTracksShareMidiInput (trackListeningTo (c.idA, c.nameA), trackListeningTo (c.idB, c.nameB)), c.shared)
            << c.idA << "/" << c.nameA << " vs " << c.idB << "/" << c.nameB;
}



//==============================================================================
TEST (SendLevels, FormatAndLabels)
{
    // Written as UTF-8 bytes so that the expected text does not depend on the encoding of the
    // source file.
    const auto minusInfinity = utf8 ("\xe2\x88\x92\xe2\x88\x9e");
    // The limit is inclusive: -59.9 and anything lower is shown as minus infinity.
    EXPECT_EQ (formatSendLevel (-59.9), minusInfinity);
    EXPECT_EQ (formatSendLevel (-75.0), minusInfinity);
    EXPECT_EQ (formatSendLevel (-6.0), "-6,0 dB");
    {
        // The inner block ends the English setting before the French labels below are checked.
        ScopedLanguage english (InterfaceLanguage::English);
        EXPECT_EQ (formatSendLevel (-6.0), "-6.0 dB");
        // The limit applies to the value before rounding: -59.89 is just above it, so it is
        // printed as a number even though it rounds to -59.9.
        EXPECT_EQ (formatSendLevel (-59.89), "-59.9 dB");
    }

    // Mute takes precedence over the level, which at -6 would otherwise count as active.
    EXPECT_EQ (sendStateLabel (-6.0, true), "MUTE");
    // Silence starts at the same inclusive limit as the minus infinity text; -59.8 in the next
    // check is already above it.
    EXPECT_EQ (sendStateLabel (-59.9, false), "SILENCE");
    EXPECT_EQ (sendStateLabel (-59.8, false), "ACTIF");

    std::vector<pedagogical::AuxTrack> auxes (1);
    auxes[0].name = utf8 ("Réverb");
    EXPECT_EQ (auxSendLabel (auxes, 0), utf8 ("AUX 1 \xe2\x80\x94 Réverb"));
    // Indexes count from zero and labels from one. With a single aux in the list, indexes 1 and -1
    // have no name to look up, so only the number appears, down to "AUX 0".
    EXPECT_EQ (auxSendLabel (auxes, 1), "AUX 2");
    EXPECT_EQ (auxSendLabel (auxes, -1), "AUX 0");
    // A name equal to the numbered label is not repeated after it, which avoids "AUX 1" appearing
    // twice.
    auxes[0].name = "AUX 1";
    EXPECT_EQ (auxSendLabel (auxes, 0), "AUX 1");
    auxes[0].name = {};
    EXPECT_EQ (auxSendLabel (auxes, 0), "AUX 1");
}


