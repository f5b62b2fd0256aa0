/*
 * Builds the instrument editor's state from a track, brings states and telemetry into their
 * permitted ranges, and converts values to text and typed text back to values. The two text
 * namespaces belong together: what one writes, the other has to read, units and scaling included.
 * The functions keep no changing state; the clean-up functions take their argument by value and
 * return the corrected copy. The last two functions serve the sampler's information line and the
 * mapping of MIDI controllers to knob ids.
 */
#include "editors/InstrumentEditorState.h"

#include "language/InterfaceTranslation.h"
#include "editors/PianoRollGeometry.h"

#include <cmath>

namespace zendrel
{
namespace
{
// Needed before any limiting, because NaN compares false with both bounds and would pass through
// jlimit unchanged.
double finiteOr (double value, double replacement)
{
    return std::isfinite (value) ? value : replacement;
}

double clampedOr (double value, double low, double high, double replacement)
{
    // Infinity is replaced as well, not limited to the nearer bound: for the cutoff, 30000 becomes
    // 20000 but infinity becomes 12000.
    return juce::jlimit (low, high, finiteOr (value, replacement));
}
} // namespace

// Copies the track's values as they are; limiting them is left to sanitiseInstrumentEditorState.
InstrumentEditorState makeInstrumentEditorState (const pedagogical::InstrumentTrack& track)
{
    InstrumentEditorState state;
    state.isSampler = track.instrument == pedagogical::samplerInstrumentType ? 1 : 0;
    state.trackName = track.name;
    state.synth = track.synth;
    state.samplerSource = track.samplerSource;
    state.samplerRootNote = track.samplerRootNote;
    state.sampler = track.sampler;
    return state;
}

// Numbers out of range move to the nearest bound, non-finite ones take the default given last, and
// unknown choices fall back to a fixed one. The sampler region is repaired at the end, when both
// of its ratios are known to lie in 0..1.
InstrumentEditorState sanitiseInstrumentEditorState (InstrumentEditorState s)
{
    if (s.isSampler != 0 && s.isSampler != 1)
        s.isSampler = 0;

    auto& synth = s.synth;
    if (! pedagogical::isValidWaveform (synth.waveform))
        synth.waveform = pedagogical::toInt (pedagogical::Waveform::saw);
    synth.cutoffHz = clampedOr (synth.cutoffHz, 20.0, 20000.0, 12000.0);
    synth.resonance = clampedOr (synth.resonance, 0.0, 1.0, 0.15);
    synth.attackSeconds = clampedOr (synth.attackSeconds, 0.001, 5.0, 0.01);
    synth.releaseSeconds = clampedOr (synth.releaseSeconds, 0.01, 10.0, 0.4);
    synth.masterLevelDb = clampedOr (synth.masterLevelDb, -60.0, 0.0, 0.0);
    synth.octave = juce::jlimit (-1, 1, synth.octave);
    synth.decaySeconds = clampedOr (synth.decaySeconds, 0.001, 5.0, 0.25);
    synth.sustainLevel = clampedOr (synth.sustainLevel, 0.0, 1.0, 0.7);
    if (! pedagogical::isValidLfoTarget (synth.lfoTarget))
        synth.lfoTarget = pedagogical::toInt (pedagogical::LfoTarget::pitch);
    synth.lfoRateHz = clampedOr (synth.lfoRateHz, 0.1, 20.0, 5.0);
    synth.lfoDepth = clampedOr (synth.lfoDepth, 0.0, 1.0, 0.0);

    s.samplerRootNote = juce::jlimit (0, 127, s.samplerRootNote);

    auto& sampler = s.sampler;
    sampler.startRatio = clampedOr (sampler.startRatio, 0.0, 1.0, 0.0);
    sampler.endRatio = clampedOr (sampler.endRatio, 0.0, 1.0, 1.0);
    sampler.transposeSemitones = juce::jlimit (-12, 12, sampler.transposeSemitones);
    if (! pedagogical::isValidSamplerMode (sampler.mode))
        sampler.mode = pedagogical::toInt (pedagogical::SamplerMode::oneShot);
    sampler.attackSeconds = clampedOr (sampler.attackSeconds, 0.0, 1.0, 0.0);
    sampler.releaseSeconds = clampedOr (sampler.releaseSeconds, 0.0, 2.0, 0.0);

    // The swap comes first so that the difference tested below cannot be negative.
    if (sampler.startRatio > sampler.endRatio)
        std::swap (sampler.startRatio, sampler.endRatio);
    // Enforces the shortest region, 0.01. Normally the end moves: 0.5 and 0.5 become 0.5 and 0.51.
    // Close to the right edge there is no room for that, so the start moves back: 1.0 and 1.0
    // become 0.99 and 1.0.
    if (sampler.endRatio - sampler.startRatio < 0.01)
    {
        if (sampler.startRatio <= 0.99)
            sampler.endRatio = sampler.startRatio + 0.01;
        else
            sampler.startRatio = sampler.endRatio - 0.01;
    }

    return s;
}

// Compares the same six fields that makeInstrumentEditorState fills. A new field has to be added
// in both places, or a change to it alone would count as no change.
bool instrumentEditorStatesEqual (const InstrumentEditorState& a, const InstrumentEditorState& b)
{
    return a.isSampler == b.isSampler && a.trackName == b.trackName && a.samplerSource == b.samplerSource
           && a.samplerRootNote == b.samplerRootNote && a.synth == b.synth && a.sampler == b.sampler;
}

InstrumentEditorTelemetry sanitiseInstrumentEditorTelemetry (InstrumentEditorTelemetry t)
{
    t.peakLeftDb = clampedOr (t.peakLeftDb, -100.0, 0.0, -60.0);
    t.peakRightDb = clampedOr (t.peakRightDb, -100.0, 0.0, -60.0);
    // The fallback of -1 lies outside the 0..1 that the waveform display draws, so an unusable
    // position shows no marker.
    t.samplerPosition = clampedOr (t.samplerPosition, -1.0, 1.0, -1.0);
    return t;
}

//==============================================================================
namespace InstrumentValueText
{
// Two decimals from 1 kHz, one from 10 kHz: 1500 is shown as 1.50 kHz and 12000 as 12.0 kHz.
juce::String frequency (double hz)
{
    if (hz >= 1000.0)
        return formatLocalisedNumber (hz / 1000.0, hz >= 10000.0 ? 1 : 2) + " kHz";
    return formatLocalisedNumber (hz, 0) + " Hz";
}

// 0.005 is shown as 5.0 ms, 0.25 as 250 ms and 1.5 as 1.50 s. InstrumentTextValue::time relies on
// the "ms" to tell the units apart.
juce::String time (double seconds)
{
    if (seconds < 1.0)
        return formatLocalisedNumber (seconds * 1000.0, seconds < 0.01 ? 1 : 0) + " ms";
    return formatLocalisedNumber (seconds, 2) + " s";
}

juce::String percentage (double fraction)
{
    return formatLocalisedNumber (fraction * 100.0, fraction < 0.1 ? 1 : 0) + " %";
}

juce::String level (double dB)
{
    // The small margin above -60 lets a value that is off by a rounding error still show as minus
    // infinity.
    if (dB <= -59.999)
        return translateInterfaceText (juce::String::fromUTF8 ("−∞ dB"));
    return (dB > 0.0 ? "+" : "") + formatLocalisedNumber (dB, 1) + " dB";
}

juce::String semitones (double value)
{
    const int n = juce::roundToInt (value);
    // Only the plus sign is added by hand, since a negative number brings its own. Both 1 and -1
    // take the singular, 0 the plural.
    return (n > 0 ? "+" : "") + juce::String (n)
           + (std::abs (n) == 1 ? translateInterfaceText (" demi-ton") : translateInterfaceText (" demi-tons"));
}

// Gives text such as "C3 (60)". The number in brackets is the part that the parser reads back.
juce::String noteName (double value)
{
    const int n = juce::jlimit (0, 127, juce::roundToInt (value));
    return pianoroll::noteName (n) + " (" + juce::String (n) + ")";
}

juce::String resonance (double value)
{
    // The stored 0..1 is shown on a scale of 0 to 20, so 0.15 reads 3.0;
    // InstrumentTextValue::resonance divides by the same 20.
    return formatLocalisedNumber (value * 20.0, 1);
}

juce::String lfoRate (double hz)
{
    return formatLocalisedNumber (hz, 2) + " Hz";
}
} // namespace InstrumentValueText

//==============================================================================
namespace InstrumentTextValue
{
double number (const juce::String& text)
{
    // Accepts a decimal comma or point and drops units and spaces: "12,5 kHz" gives 12.5. Text
    // without digits gives 0.
    return text.replaceCharacter (',', '.').retainCharacters ("0123456789.+-").getDoubleValue();
}

double frequency (const juce::String& text)
{
    // A "k" anywhere in the text means kilohertz: "1.5k" gives 1500, while a bare "440" is taken
    // as hertz.
    return number (text) * (text.containsIgnoreCase ("k") ? 1000.0 : 1.0);
}

double time (const juce::String& text)
{
    // A number without "ms" is read as seconds: "250 ms" gives 0.25, but "250" gives 250.
    return number (text) / (text.containsIgnoreCase ("ms") ? 1000.0 : 1.0);
}

double percentage (const juce::String& text)
{
    return number (text) / 100.0;
}

double resonance (const juce::String& text)
{
    return number (text) / 20.0;
}

double level (const juce::String& text)
{
    // This has to come before number(), which would find no digits in such text and return 0 dB,
    // the loudest level.
    if (text.containsIgnoreCase ("inf") || text.containsChar (juce::juce_wchar (0x221e)))
        return -60.0;
    return number (text);
}

// Tries the bracketed number first, then a note name, then a plain number. The result is not
// limited to 0..127; the root note's setter does that.
double noteName (const juce::String& text)
{
    if (text.containsChar ('('))
        return text.fromLastOccurrenceOf ("(", false, false).retainCharacters ("0123456789+-").getIntValue();

    // A name such as "C3" or "F#-1", with middle C (60) being C3.
    const auto trimmed = text.trim().toUpperCase();
    // The position of a letter in this string is its distance from C in semitones: C is 0, E 4, F
    // 5 and B 11. The spaces stand for the black keys.
    static const juce::String letters ("C D EF G A B");
    const int pitchClass = trimmed.isNotEmpty() ? letters.indexOfChar (trimmed[0]) : -1;
    if (pitchClass >= 0 && trimmed[0] != ' ')
    {
        auto rest = trimmed.substring (1);
        int semitone = pitchClass;
        if (rest.startsWithChar ('#'))
        {
            ++semitone;
            rest = rest.substring (1);
        }
        else if (rest.startsWithChar ('B'))
        {
            // The text is in upper case by now, so a flat sign arrives as "B". Only the second
            // character is tested, which keeps the note B itself apart from it.
            --semitone;
            rest = rest.substring (1);
        }
        // "C3" gives (3 + 2) * 12 + 0 = 60 and "F#-1" gives (-1 + 2) * 12 + 6 = 18. A letter
        // without an octave fails the test and falls through to the plain number.
        if (rest.trim().containsOnly ("-0123456789") && rest.trim().isNotEmpty())
            return (rest.trim().getIntValue() + 2) * 12 + semitone;
    }

    return text.retainCharacters ("0123456789+-").getIntValue();
}
} // namespace InstrumentTextValue

juce::String samplerInformationLine (const InstrumentEditorState& state, int lastNote, double sampleSeconds)
{
    // Twelve semitones double the speed: note 72 with root 60 and no transposition plays at 2.0,
    // and transposing by -12 brings it back to 1.0.
    const double speed = std::pow (2.0, (state.sampler.transposeSemitones + lastNote - state.samplerRootNote) / 12.0);
    auto text = InstrumentValueText::noteName (lastNote) + translateInterfaceText (juce::String::fromUTF8 ("   ·   vitesse ×"))
                + formatLocalisedNumber (speed, 2);
    if (sampleSeconds > 0.0)
    {
        // The region's share of the sample, divided by the speed: 0.25 to 0.75 of four seconds at
        // double speed lasts one second.
        const double duration = speed > 0.0 ? (state.sampler.endRatio - state.sampler.startRatio) * sampleSeconds / speed : 0.0;
        text << translateInterfaceText (juce::String::fromUTF8 ("   ·   durée ")) << InstrumentValueText::time (duration);
    }
    return text;
}

// Returns the component id of the knob that a controller moves on the given page, or an empty
// string if there is none. The ids must match those passed to addKnob.
juce::String instrumentControllerTarget (int controllerNumber, bool samplerPage)
{
    struct Row
    {
        int number;
        const char* synth;
        const char* sampler;
    };
    // A null entry means that the controller has no knob on that page. Two controllers may share a
    // knob, as 74 and 82 do for the sampler's start.
    static const Row rows[] {
        { 17, "instrument-synth-release", "instrument-sampler-release" },
        { 18, nullptr, "instrument-sampler-release" },
        { 71, "instrument-synth-resonance", "instrument-sampler-end" },
        { 74, "instrument-synth-cutoff", "instrument-sampler-start" },
        { 76, "instrument-synth-lfo-rate", "instrument-sampler-root" },
        { 77, "instrument-synth-lfo-depth", "instrument-sampler-transpose" },
        { 82, "instrument-synth-attack", "instrument-sampler-start" },
        { 83, "instrument-synth-decay", "instrument-sampler-end" },
        { 85, "instrument-synth-sustain", "instrument-sampler-attack" },
        { 93, "instrument-synth-level", "instrument-sampler-attack" },
    };

    for (const auto& row : rows)
        if (row.number == controllerNumber)
            if (const auto* id = samplerPage ? row.sampler : row.synth)
                return id;
    return {};
}

} // namespace zendrel
