/*
 * Turns typed text, a track's clips, a transport position or the device list into plain values and
 * translated texts, keeping no state of its own between calls. Placing a MIDI clip takes two
 * steps: midiClipStartAtPosition converts seconds into a start in beats, and findRoomForMidiClip
 * accepts or refuses such a start and gives the length. For external outputs,
 * listMidiOutputChoices builds the entries and picks the track's one, while midiOutputChoiceLabel
 * words an entry from its reachable flag and a name count of the kind countMidiOutputsNamed
 * returns. The remaining functions assemble message texts from separately translated pieces.
 */
#include "commands/TrackCommandRules.h"

#include "app/EditRebuildAppliers.h"
#include "language/InterfaceTranslation.h"
#include "editors/PianoRollGeometry.h"
#include "engine/DeviceManager.h"
#include "model/SourceSampleRates.h"

#include <cmath>
#include <limits>

namespace zendrel
{
namespace
{
    constexpr double defaultMidiClipBeats = 4.0;
    constexpr double smallestMidiClipBeats = 0.25;
    // In beats. Starts that differ by less than this count as equal, so rounding in the
    // seconds-to-beats conversion does not make a clip placed right at another's end look like an
    // overlap.
    constexpr double positionTolerance = 1.0e-6;
} // namespace

std::optional<int> readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    if (! p.isDigit())
        return std::nullopt;

    juce::int64 value = 0;
    // The running value saturates at one above the int maximum, so a long digit string cannot
    // overflow the 64-bit product. The extra one keeps the int minimum reachable: "-2147483648"
    // accumulates 2147483648 and is then negated, whereas the same digits without a sign are
    // clamped to 2147483647 below.
    for (; p.isDigit(); ++p)
        value = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, value * 10 + (*p - '0'));

    if (negative)
        value = -value;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), value);
}

//==============================================================================
MidiClipRoom findRoomForMidiClip (const pedagogical::InstrumentTrack& track, double startBeats)
{
    double free = defaultMidiClipBeats;
    // The clips may come in any order, since the whole list is scanned for the nearest following
    // start. With a start at 2 and clips at 9 and 5, free goes from 4 (7 is no smaller) to 3, so
    // the new clip gets 3 beats.
    for (auto& clip : track.clips)
    {
        if (clip.startBeats >= startBeats - positionTolerance && clip.startBeats - startBeats < free)
            free = clip.startBeats - startBeats;

        if (startBeats >= clip.startBeats - positionTolerance && startBeats < clip.endBeats() - positionTolerance)
            return { false, 0.0, juce::String::fromUTF8 ("Un clip MIDI occupe déjà cet emplacement sur la piste instrument.") };
    }

    // A shade under a quarter so that a gap of exactly a quarter, give or take rounding, fits.
    if (! track.clips.empty() && free < smallestMidiClipBeats - 1.0e-6)
        return { false, 0.0, juce::String::fromUTF8 ("Il n’y a pas assez d’espace libre à cet endroit pour créer un clip MIDI.") };

    // Raises a gap that passed the check by its rounding margin back to a full quarter beat.
    return { true, juce::jmax (free, smallestMidiClipBeats), {} };
}

double midiClipStartAtPosition (const pedagogical::ProjectModel& model, double positionSeconds)
{
    // NaN or infinity would pass through the rounding and the beat conversion, so such a position
    // counts as the start of the project.
    if (! std::isfinite (positionSeconds))
        positionSeconds = 0.0;

    if (model.snapEnabled)
    {
        // 240 / tempo is the length in seconds of a bar of four beats. At 120 BPM with a division
        // of 4 the interval is 0.5 s, so 1.3 s rounds to 1.5 s, which is beat 3. The clamp
        // prevents a division by zero.
        const double interval = model.timeGrid ? model.timeGridIntervalSeconds
                                               : 240.0 / model.tempo / juce::jlimit (1, 16, model.snapDivision);
        if (interval > 0.0 && std::isfinite (interval))
            positionSeconds = std::round (positionSeconds / interval) * interval;
    }

    return juce::jmax (positionSeconds, 0.0) * model.tempo / 60.0;
}

//==============================================================================
int countMidiOutputsNamed (engine::DeviceManager& devices, const juce::String& name)
{
    if (name.isEmpty())
        return 0;

    int count = 0;
    // Disabled outputs are counted too, unlike in listMidiOutputChoices, so a name can be shared
    // with a port the list does not show.
    for (int i = 0; i < devices.getNumMidiOutDevices(); ++i)
        if (auto* device = devices.getMidiOutDevice (i); device != nullptr && device->getName() == name)
            ++count;
    return count;
}

std::vector<MidiOutputChoice> listMidiOutputChoices (engine::DeviceManager& devices,
                                                     const pedagogical::InstrumentTrack& track, int& selected)
{
    std::vector<MidiOutputChoice> choices { MidiOutputChoice {} };
    for (int i = 0; i < devices.getNumMidiOutDevices(); ++i)
        if (auto* device = devices.getMidiOutDevice (i); device != nullptr && device->isEnabled())
            choices.push_back ({ device->getDeviceID(), device->getName(), isMidiOutputReachableByName (devices, *device) });

    // 0 is both the "no output" entry and the mark for "not found", which is why the searches
    // start at 1.
    selected = 0;
    // A stored identifier decides alone: if it matches nothing, the name is not tried and the
    // track's port is appended as unavailable. The name is searched only when no identifier is
    // stored, and there the first match wins.
    if (track.midiOutputId.isNotEmpty())
    {
        // The last match: an identifier is unique, but a stale list may repeat it.
        for (size_t i = 1; i < choices.size(); ++i)
            if (choices[i].identifier == track.midiOutputId)
                selected = (int) i;
    }
    else if (track.midiOutputName.isNotEmpty())
    {
        for (size_t i = 1; i < choices.size() && selected == 0; ++i)
            if (choices[i].name == track.midiOutputName)
                selected = (int) i;
    }

    // An unplugged port keeps its place so that the track's setting is shown and kept.
    if (selected == 0 && (track.midiOutputId.isNotEmpty() || track.midiOutputName.isNotEmpty()))
    {
        choices.push_back ({ track.midiOutputId, track.midiOutputName, false });
        selected = (int) choices.size() - 1;
    }
    return choices;
}

juce::String midiOutputChoiceLabel (const MidiOutputChoice& choice, int sharedNameCount)
{
    auto label = choice.name.isNotEmpty() ? choice.name : choice.identifier;
    // Ports with the same name would read alike, so the identifier tells them apart.
    if (sharedNameCount > 1 && choice.identifier.isNotEmpty())
        label << translateInterfaceText (juce::String::fromUTF8 (" — identifiant ")) << choice.identifier;

    if (choice.reachable)
        return label;

    // A shared name is tested before the "remembered" wording, which therefore applies only to a
    // count of 0 or 1. That order also keeps the identifier from being appended twice.
    if (sharedNameCount > 1)
        return translateInterfaceText (juce::String::fromUTF8 ("Indisponible — nom partagé par plusieurs ports : ")) + label;

    label = translateInterfaceText (juce::String::fromUTF8 ("Mémorisée mais indisponible : ")) + label;
    if (choice.identifier.isNotEmpty())
        label << translateInterfaceText (juce::String::fromUTF8 (" — identifiant ")) << choice.identifier;
    return label;
}

//==============================================================================
juce::String makeMidiImportSummary (const pedagogical::MidiFileImportReport& report)
{
    auto text = translateInterfaceText (juce::String::fromUTF8 ("Pistes créées : ")) + juce::String (report.tracksCreated) + "\n" + translateInterfaceText (juce::String::fromUTF8 ("Notes importées : "))
                + juce::String (report.notesImported);
    if (report.grooveboxTracks > 0)
        text << "\n" << translateInterfaceText (juce::String::fromUTF8 ("Pistes Groovebox reconnues : ")) << juce::String (report.grooveboxTracks);
    // The tempo line is kept whole (no-break spaces): the box narrows its text to balance its last
    // lines and would leave "BPM" alone on a line.
    if (report.tempoAdopted)
        text << "\n" << (translateInterfaceText (juce::String::fromUTF8 ("Tempo du projet adopté : ")) + formatLocalisedNumber (report.fileTempo, 2) + " BPM")
                             .replaceCharacter (' ', (juce::juce_wchar) 0xa0);
    if (report.tempoValuesDiffer)
        text << "\n\n" << translateInterfaceText (juce::String::fromUTF8 ("Le fichier contient plusieurs tempos. Zendrel conserve le premier tempo et les positions musicales des notes."));
    if (report.meterOtherThanFourFour)
        text << "\n\n" << translateInterfaceText (juce::String::fromUTF8 ("Le fichier utilise une autre métrique ou plusieurs changements de métrique. Zendrel conserve sa métrique 4/4."));
    return text;
}

juce::String makeIgnoredFilesMessage (int count)
{
    // The singular and plural are two whole translated pieces because the verb changes along with
    // the noun.
    return juce::String (count)
           + (count == 1 ? translateInterfaceText (juce::String::fromUTF8 (" fichier n’a pas pu être décodé en audio mono ou stéréo."))
                         : translateInterfaceText (juce::String::fromUTF8 (" fichiers n’ont pas pu être décodés en audio mono ou stéréo.")));
}

juce::String makeUnsupportedSampleRateMessage (const juce::File& file, double fileRate, double projectRate)
{
    const auto rates = pedagogical::convertibleSourceRates (projectRate);
    const auto hertz = [] (double rate) { return formatLocalisedShortNumber (rate, 2); };
    // Each piece carries its own spaces and punctuation around the inserted values, so changing
    // one means changing its translation key as well.
    return translateInterfaceText (juce::String::fromUTF8 ("La fréquence de « ")) + file.getFileName()
           + translateInterfaceText (juce::String::fromUTF8 (" » est de ")) + hertz (fileRate)
           + translateInterfaceText (juce::String::fromUTF8 (" Hz. Un projet à ")) + hertz (projectRate)
           + translateInterfaceText (juce::String::fromUTF8 (" Hz accepte les fichiers de ")) + hertz (rates.lowest)
           + translateInterfaceText (juce::String::fromUTF8 (" Hz à ")) + hertz (rates.highest)
           + translateInterfaceText (juce::String::fromUTF8 (" Hz."));
}

juce::String makeSamplerRootMessage (int noteNumber)
{
    // The closing parenthesis and the line break belong to the second translated piece, not to the
    // note name.
    return translateInterfaceText (juce::String::fromUTF8 ("Numéro MIDI actuel : ")) + juce::String (noteNumber) + " (" + pianoroll::noteName (noteNumber)
           + translateInterfaceText (juce::String::fromUTF8 (")\nLa hauteur originale de l’échantillon sera jouée sur cette note."));
}

} // namespace zendrel
