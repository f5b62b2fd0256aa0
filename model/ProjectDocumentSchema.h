/*
 * Variadic templates walk a project model and hand each field to a visitor under its document key,
 * so a single list of keys serves both building a document and comparing two. Control starts at
 * visitDocument, goes down through tracks, clips and notes, and returns to the visitor for each
 * scalar, nested object or list. The functions hold no state of their own; whatever accumulates
 * lives in the visitor, which is passed by reference all the way down. The order of the calls is
 * the order in which a visitor meets the keys, so moving a line changes that order for building
 * and comparing alike.
 */
#pragma once

// The project document's keys, their order and their types, written once. Each walk takes one
// model (to build the document tree or its text) or two (to compare their documents field by
// field); every visit passes one value per model.
//
// A visitor provides:
//   text (key, const juce::String&...)          a string
//   mediaPath (key, const juce::String&...)     a media file's full path (relative in a saved file)
//   enumName (key, const char*...)              an enumeration's name
//   number (key, double...)                     a double
//   integer (key, int...)                       an int
//   flag (key, bool...)                         a bool
//   object (key, body, const R&...)             a nested object; body (const R&...) visits its fields
//   array (key, element, const C&...)           a list of objects; element (const E&...) visits one
//   integers (key, const C&...)                 a list of ints
//   forEachVoice (key, body, const C&...)       a list of voice objects; body (index, const E&...) visits one
// and keys are string literals (their addresses key the identifier cache).

#include "model/ProjectModel.h"

namespace pedagogical::documentschema
{
// The nine earlier keys of the insert block. Each line expands the pack inside one call: with
// blocks a and b, the first becomes v.number ("eqLowGainDb", a.eqLowGainDb, b.eqLowGainDb), and
// with one block it passes a single value.
template <typename V, typename... P>
void visitEarlyInsertParameters (V& v, const P&... p)
{
    v.number ("eqLowGainDb", p.eqLowGainDb...);
    v.number ("eqMidGainDb", p.eqMidGainDb...);
    v.number ("eqMidFrequencyHz", p.eqMidFrequencyHz...);
    v.number ("eqMidQ", p.eqMidQ...);
    v.number ("eqHighGainDb", p.eqHighGainDb...);
    v.number ("compressorThresholdDb", p.compressorThresholdDb...);
    v.number ("compressorRatio", p.compressorRatio...);
    v.number ("compressorAttackMs", p.compressorAttackMs...);
    v.number ("compressorReleaseMs", p.compressorReleaseMs...);
}

// The thirteen later keys of the insert block (low frequency through compressor output gain).
template <typename V, typename... P>
void visitExtendedInsertParameters (V& v, const P&... p)
{
    v.number ("eqLowFrequencyHz", p.eqLowFrequencyHz...);
    v.number ("eqHighMidGainDb", p.eqHighMidGainDb...);
    v.number ("eqHighMidFrequencyHz", p.eqHighMidFrequencyHz...);
    v.number ("eqHighMidQ", p.eqHighMidQ...);
    v.number ("eqHighFrequencyHz", p.eqHighFrequencyHz...);
    v.flag ("eqHighPassEnabled", p.eqHighPassEnabled...);
    v.number ("eqHighPassFrequencyHz", p.eqHighPassFrequencyHz...);
    v.flag ("eqLowPassEnabled", p.eqLowPassEnabled...);
    v.number ("eqLowPassFrequencyHz", p.eqLowPassFrequencyHz...);
    v.number ("eqInputGainDb", p.eqInputGainDb...);
    v.number ("eqOutputGainDb", p.eqOutputGainDb...);
    v.number ("compressorInputGainDb", p.compressorInputGainDb...);
    v.number ("compressorOutputGainDb", p.compressorOutputGainDb...);
}

// The whole insert block, 9 + 13 = 22 keys. It opens no object of its own, so the keys land
// directly in whichever object is being visited: a track, a group or the master. Its key names
// must therefore not clash with the ones those objects already use.
template <typename V, typename... P>
void visitInsertBlock (V& v, const P&... p)
{
    visitEarlyInsertParameters (v, p...);
    visitExtendedInsertParameters (v, p...);
}

// The strip block; audio tracks add their input name after the monitoring switch.
template <bool withInputName, typename V, typename... T>
void visitStripBlock (V& v, const T&... t)
{
    v.number ("volumeDb", t.volumeDb...);
    v.number ("pan", t.pan...);
    v.flag ("muted", t.muted...);
    v.flag ("solo", t.solo...);
    v.flag ("recordArmed", t.recordArmed...);
    v.flag ("inputMonitoring", t.inputMonitoring...);

    // With withInputName false this statement is discarded at compile time, so a track type that
    // has no inputName member still compiles. A plain if would need the member in both cases.
    if constexpr (withInputName)
        v.text ("inputName", t.inputName...);

    v.flag ("eqEnabled", t.eqEnabled...);
    v.flag ("compressorEnabled", t.compressorEnabled...);
    v.flag ("compressorBeforeEq", t.compressorBeforeEq...);
    // The insert keys sit flat beside the strip's own keys, which matches readStripBlock passing
    // the track's own object to readInsertBlock.
    visitInsertBlock (v, t.inserts...);
    v.number ("delaySendDb", t.delaySendDb...);
    v.number ("reverbSendDb", t.reverbSendDb...);
    v.flag ("delaySendMuted", t.delaySendMuted...);
    v.flag ("reverbSendMuted", t.reverbSendMuted...);
    v.flag ("delaySendPreFader", t.delaySendPreFader...);
    v.flag ("reverbSendPreFader", t.reverbSendPreFader...);
}

template <typename V, typename... C>
void visitAudioClip (V& v, const C&... c)
{
    v.text ("id", c.id...);
    v.text ("name", c.name...);
    // The walk passes the full path and leaves any conversion to a relative one to the visitor,
    // since mediaPath is a separate call from text.
    v.mediaPath ("source", c.source.getFullPathName()...);
    v.number ("startSeconds", c.startSeconds...);
    v.number ("startBeats", c.startBeats...);
    v.number ("durationSeconds", c.durationSeconds...);
    v.number ("sourceOffsetSeconds", c.sourceOffsetSeconds...);
    v.number ("sourceDurationSeconds", c.sourceDurationSeconds...);
    v.number ("sourceSampleRate", c.sourceSampleRate...);
    v.number ("fadeInSeconds", c.fadeInSeconds...);
    v.number ("fadeOutSeconds", c.fadeOutSeconds...);
    v.number ("gainDb", c.gainDb...);
    v.text ("repeatSourceId", c.repeatSourceId...);
    v.flag ("enabled", c.enabled...);
}

// A crossfade has no id of its own; it names its two clips by id, so those texts have to stay
// equal to the ids written by visitAudioClip.
template <typename V, typename... X>
void visitCrossfade (V& v, const X&... x)
{
    v.text ("leftClipId", x.leftClipId...);
    v.text ("rightClipId", x.rightClipId...);
    v.number ("durationSeconds", x.durationSeconds...);
}

template <typename V, typename... T>
void visitAudioTrack (V& v, const T&... t)
{
    v.text ("id", t.id...);
    // The comma expression drops t and yields the constant, but naming t is what lets the pack
    // expand: one track gives "audio", two give "audio", "audio". Without it there would be no
    // pack for the trailing dots.
    v.enumName ("type", ((void) t, "audio")...);
    v.text ("name", t.name...);
    v.integer ("channels", t.channels...);
    v.text ("output", t.output...);
    visitStripBlock<true> (v, t...);
    // The lambda takes a pack as well, so the visitor decides how many elements to pass per call:
    // one when building, two when comparing. It captures v by reference and so is meant to run
    // during the array call, not to be stored.
    v.array ("clips", [&v] (const auto&... c) { visitAudioClip (v, c...); }, t.clips...);
    v.array ("crossfades", [&v] (const auto&... x) { visitCrossfade (v, x...); }, t.crossfades...);
}

template <typename V, typename... S>
void visitSynth (V& v, const S&... s)
{
    // Enumerations reach the visitor as names rather than numeric values, so reordering the
    // enumerators leaves the document unchanged, while changing a returned name changes it. The
    // names arrive as const char*, for which == compares addresses and not characters.
    v.enumName ("waveform", waveformName (s.waveform)...);
    v.integer ("octave", s.octave...);
    v.number ("cutoffHz", s.cutoffHz...);
    v.number ("resonance", s.resonance...);
    v.number ("attackSeconds", s.attackSeconds...);
    v.number ("decaySeconds", s.decaySeconds...);
    v.number ("sustainLevel", s.sustainLevel...);
    v.number ("releaseSeconds", s.releaseSeconds...);
    v.enumName ("lfoTarget", lfoTargetName (s.lfoTarget)...);
    v.number ("lfoRateHz", s.lfoRateHz...);
    v.number ("lfoDepth", s.lfoDepth...);
    v.number ("masterLevelDb", s.masterLevelDb...);
}

template <typename V, typename... S>
void visitSampler (V& v, const S&... s)
{
    v.number ("startRatio", s.startRatio...);
    v.number ("endRatio", s.endRatio...);
    v.integer ("transposeSemitones", s.transposeSemitones...);
    v.enumName ("mode", samplerModeName (s.mode)...);
    v.number ("attackSeconds", s.attackSeconds...);
    v.number ("releaseSeconds", s.releaseSeconds...);
    v.flag ("reverse", s.reverse...);
}

template <typename V, typename... G>
void visitGroovebox (V& v, const G&... g)
{
    v.enumName ("syncMode", grooveboxSyncModeName (g.syncMode)...);
    v.number ("standaloneTempo", g.standaloneTempo...);
    // The visitor supplies the index along with the voice, because a voice's name comes from its
    // position and not from a field. Reordering the voices in the model would thus attach their
    // settings to other names.
    v.forEachVoice ("voices", [&v] (int index, const auto&... voice)
    {
        v.enumName ("voice", ((void) voice, grooveboxVoiceName (index))...);
        v.number ("volumeDb", voice.volumeDb...);
        v.integer ("variant", voice.variant...);
        v.integers ("steps", voice.steps...);
    }, g.voices...);
}

template <typename V, typename... N>
void visitNote (V& v, const N&... n)
{
    v.text ("id", n.id...);
    v.integer ("noteNumber", n.noteNumber...);
    v.number ("startBeats", n.startBeats...);
    v.number ("lengthBeats", n.lengthBeats...);
    v.integer ("velocity", n.velocity...);
}

// Unlike audio clips, which are mostly measured in seconds, positions and lengths here are all in
// beats, as they are in the notes inside.
template <typename V, typename... C>
void visitMidiClip (V& v, const C&... c)
{
    v.text ("id", c.id...);
    v.text ("name", c.name...);
    v.number ("startBeats", c.startBeats...);
    v.number ("lengthBeats", c.lengthBeats...);
    v.number ("sourceOffsetBeats", c.sourceOffsetBeats...);
    v.number ("sourceLengthBeats", c.sourceLengthBeats...);
    v.flag ("enabled", c.enabled...);
    v.array ("notes", [&v] (const auto&... n) { visitNote (v, n...); }, c.notes...);
}

template <typename V, typename... T>
void visitInstrumentTrack (V& v, const T&... t)
{
    v.text ("id", t.id...);
    v.text ("name", t.name...);
    v.text ("instrument", t.instrument...);
    v.mediaPath ("samplerSource", t.samplerSource.getFullPathName()...);
    v.integer ("samplerRootNote", t.samplerRootNote...);
    // The synth, sampler and groovebox objects are all visited whatever t.instrument says, so the
    // settings of an instrument that is not selected are kept and compared too.
    v.object ("synth", [&v] (const auto&... s) { visitSynth (v, s...); }, t.synth...);
    v.object ("sampler", [&v] (const auto&... s) { visitSampler (v, s...); }, t.sampler...);
    v.object ("groovebox", [&v] (const auto&... g) { visitGroovebox (v, g...); }, t.groovebox...);
    v.text ("midiInputId", t.midiInputId...);
    v.text ("midiInputName", t.midiInputName...);
    v.text ("midiOutputId", t.midiOutputId...);
    v.text ("midiOutputName", t.midiOutputName...);
    v.integer ("midiChannel", t.midiChannel...);
    v.text ("output", t.output...);
    // False leaves out inputName; the input of these tracks is described by the midiInput keys
    // above.
    visitStripBlock<false> (v, t...);
    v.array ("clips", [&v] (const auto&... c) { visitMidiClip (v, c...); }, t.clips...);
}

// Aux tracks use neither the strip block nor the insert block. Delay, reverb and chorus values are
// all visited regardless of a.effect, so switching effects does not drop the others' settings from
// the document.
template <typename V, typename... A>
void visitAuxTrack (V& v, const A&... a)
{
    v.text ("id", a.id...);
    v.text ("name", a.name...);
    v.enumName ("effect", auxEffectName (a.effect)...);
    v.flag ("effectEnabled", a.effectEnabled...);
    v.enumName ("delayTimingMode", delayTimingModeName (a.delayTimingMode)...);
    v.enumName ("delayNoteDivision", delayNoteDivisionName (a.delayNoteDivision)...);
    v.integer ("delayLengthMs", a.delayLengthMs...);
    v.number ("delayFeedbackPercent", a.delayFeedbackPercent...);
    v.flag ("delayPingPong", a.delayPingPong...);
    v.enumName ("reverbFamily", reverbFamilyName (a.reverbFamily)...);
    v.number ("reverbPreDelayMs", a.reverbPreDelayMs...);
    v.number ("reverbDecaySeconds", a.reverbDecaySeconds...);
    v.number ("reverbRoomSize", a.reverbRoomSize...);
    v.number ("reverbDamping", a.reverbDamping...);
    v.number ("chorusDepthMs", a.chorusDepthMs...);
    v.number ("chorusSpeedHz", a.chorusSpeedHz...);
    v.number ("chorusWidth", a.chorusWidth...);
    v.number ("volumeDb", a.volumeDb...);
    v.flag ("muted", a.muted...);
}

// Groups carry only part of the strip: there is no pan, solo, send or compressorBeforeEq key,
// which is why visitStripBlock is not used here.
template <typename V, typename... G>
void visitGroupTrack (V& v, const G&... g)
{
    v.text ("id", g.id...);
    v.text ("name", g.name...);
    v.number ("volumeDb", g.volumeDb...);
    v.flag ("muted", g.muted...);
    v.flag ("eqEnabled", g.eqEnabled...);
    v.flag ("compressorEnabled", g.compressorEnabled...);
    visitInsertBlock (v, g.inserts...);
}

template <typename V, typename... M>
void visitMarker (V& v, const M&... m)
{
    v.text ("id", m.id...);
    v.text ("name", m.name...);
    v.number ("timeSeconds", m.timeSeconds...);
}

// The document's root object (format version 8).
template <typename V, typename... M>
void visitDocument (V& v, const M&... m)
{
    v.enumName ("documentType", ((void) m, "ZendrelProject")...);
    // The version is a constant and not a model field, so two compared models always agree on it.
    // ReadContext::version starts from the same 8.
    v.integer ("formatVersion", ((void) m, 8)...);
    v.number ("sampleRate", m.sampleRate...);
    v.integer ("recordingBitDepth", m.recordingBitDepth...);
    v.number ("tempo", m.tempo...);
    v.flag ("metronomeEnabled", m.metronomeEnabled...);
    v.flag ("snapEnabled", m.snapEnabled...);
    v.integer ("snapDivision", m.snapDivision...);
    v.flag ("timeGrid", m.timeGrid...);
    v.number ("timeGridIntervalSeconds", m.timeGridIntervalSeconds...);
    v.integer ("countInBars", m.countInBars...);
    // The model itself is passed as the nested object: numerator and denominator are plain members
    // of the model, and only the document groups them under a key.
    v.object ("timeSignature", [&v] (const auto&... s)
    {
        v.integer ("numerator", s.numerator...);
        v.integer ("denominator", s.denominator...);
    }, m...);
    // Same regrouping as for the time signature, with the prefix dropped: masterVolumeDb becomes
    // "volumeDb" inside "master".
    v.object ("master", [&v] (const auto&... s)
    {
        v.number ("volumeDb", s.masterVolumeDb...);
        v.flag ("muted", s.masterMuted...);
        v.flag ("eqEnabled", s.masterEqEnabled...);
        v.flag ("compressorEnabled", s.masterCompressorEnabled...);
        visitInsertBlock (v, s.masterInserts...);
    }, m...);
    // The five lists follow the same order as the section readers, from audio tracks to instrument
    // tracks.
    v.array ("tracks", [&v] (const auto&... t) { visitAudioTrack (v, t...); }, m.tracks...);
    v.array ("auxTracks", [&v] (const auto&... a) { visitAuxTrack (v, a...); }, m.auxTracks...);
    v.array ("groupTracks", [&v] (const auto&... g) { visitGroupTrack (v, g...); }, m.groupTracks...);
    v.array ("markers", [&v] (const auto&... k) { visitMarker (v, k...); }, m.markers...);
    v.array ("instrumentTracks", [&v] (const auto&... t) { visitInstrumentTrack (v, t...); }, m.instrumentTracks...);
}
} // namespace pedagogical::documentschema
