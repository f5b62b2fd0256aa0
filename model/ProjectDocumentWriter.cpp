#include "model/ProjectDocument.h"

namespace pedagogical
{
namespace
{
using Object = juce::DynamicObject;

// The writer's types: int32 fields as integers, doubles as floating values, so that a whole double
// such as 44100 still reads back as a number and the text shows which is which.
juce::var asDouble (double value)   { return juce::var (value); }
juce::var asInt (int value)         { return juce::var (value); }

void writeEarlyInsertParameters (Object& o, const StandardInsertParameters& p)
{
    o.setProperty ("eqLowGainDb", asDouble (p.eqLowGainDb));
    o.setProperty ("eqMidGainDb", asDouble (p.eqMidGainDb));
    o.setProperty ("eqMidFrequencyHz", asDouble (p.eqMidFrequencyHz));
    o.setProperty ("eqMidQ", asDouble (p.eqMidQ));
    o.setProperty ("eqHighGainDb", asDouble (p.eqHighGainDb));
    o.setProperty ("compressorThresholdDb", asDouble (p.compressorThresholdDb));
    o.setProperty ("compressorRatio", asDouble (p.compressorRatio));
    o.setProperty ("compressorAttackMs", asDouble (p.compressorAttackMs));
    o.setProperty ("compressorReleaseMs", asDouble (p.compressorReleaseMs));
}

void writeInsertBlock (Object& o, const StandardInsertParameters& p)
{
    writeEarlyInsertParameters (o, p);
    writeExtendedInsertParameters (o, p);
}

// The strip block; audio tracks add their input name after the monitoring switch.
template <typename Track>
void writeStripBlock (Object& o, const Track& t, const juce::String* inputName)
{
    o.setProperty ("volumeDb", asDouble (t.volumeDb));
    o.setProperty ("pan", asDouble (t.pan));
    o.setProperty ("muted", t.muted);
    o.setProperty ("solo", t.solo);
    o.setProperty ("recordArmed", t.recordArmed);
    o.setProperty ("inputMonitoring", t.inputMonitoring);

    if (inputName != nullptr)
        o.setProperty ("inputName", *inputName);

    o.setProperty ("eqEnabled", t.eqEnabled);
    o.setProperty ("compressorEnabled", t.compressorEnabled);
    o.setProperty ("compressorBeforeEq", t.compressorBeforeEq);
    writeInsertBlock (o, t.inserts);
    o.setProperty ("delaySendDb", asDouble (t.delaySendDb));
    o.setProperty ("reverbSendDb", asDouble (t.reverbSendDb));
    o.setProperty ("delaySendMuted", t.delaySendMuted);
    o.setProperty ("reverbSendMuted", t.reverbSendMuted);
    o.setProperty ("delaySendPreFader", t.delaySendPreFader);
    o.setProperty ("reverbSendPreFader", t.reverbSendPreFader);
}

template <typename Record, typename Writer>
juce::var arrayOf (const std::vector<Record>& records, Writer&& write)
{
    juce::Array<juce::var> elements;
    elements.ensureStorageAllocated ((int) records.size());

    for (const auto& record : records)
    {
        auto* object = new Object();
        juce::var element (object);
        write (*object, record);
        elements.add (element);
    }

    return juce::var (elements);
}

void writeAudioClip (Object& o, const AudioClip& c)
{
    o.setProperty ("id", c.id);
    o.setProperty ("name", c.name);
    o.setProperty ("source", c.source.getFullPathName());
    o.setProperty ("startSeconds", asDouble (c.startSeconds));
    o.setProperty ("startBeats", asDouble (c.startBeats));
    o.setProperty ("durationSeconds", asDouble (c.durationSeconds));
    o.setProperty ("sourceOffsetSeconds", asDouble (c.sourceOffsetSeconds));
    o.setProperty ("sourceDurationSeconds", asDouble (c.sourceDurationSeconds));
    o.setProperty ("sourceSampleRate", asDouble (c.sourceSampleRate));
    o.setProperty ("fadeInSeconds", asDouble (c.fadeInSeconds));
    o.setProperty ("fadeOutSeconds", asDouble (c.fadeOutSeconds));
    o.setProperty ("gainDb", asDouble (c.gainDb));
    o.setProperty ("repeatSourceId", c.repeatSourceId);
    o.setProperty ("enabled", c.enabled);
}

void writeCrossfade (Object& o, const Crossfade& x)
{
    o.setProperty ("leftClipId", x.leftClipId);
    o.setProperty ("rightClipId", x.rightClipId);
    o.setProperty ("durationSeconds", asDouble (x.durationSeconds));
}

void writeAudioTrack (Object& o, const AudioTrack& t)
{
    o.setProperty ("id", t.id);
    o.setProperty ("type", "audio");
    o.setProperty ("name", t.name);
    o.setProperty ("channels", asInt (t.channels));
    o.setProperty ("output", t.output);
    writeStripBlock (o, t, &t.inputName);
    o.setProperty ("clips", arrayOf (t.clips, writeAudioClip));
    o.setProperty ("crossfades", arrayOf (t.crossfades, writeCrossfade));
}

juce::var synthObject (const SynthState& s)
{
    auto* o = new Object();
    juce::var result (o);
    o->setProperty ("waveform", juce::String (waveformName (s.waveform)));
    o->setProperty ("octave", asInt (s.octave));
    o->setProperty ("cutoffHz", asDouble (s.cutoffHz));
    o->setProperty ("resonance", asDouble (s.resonance));
    o->setProperty ("attackSeconds", asDouble (s.attackSeconds));
    o->setProperty ("decaySeconds", asDouble (s.decaySeconds));
    o->setProperty ("sustainLevel", asDouble (s.sustainLevel));
    o->setProperty ("releaseSeconds", asDouble (s.releaseSeconds));
    o->setProperty ("lfoTarget", juce::String (lfoTargetName (s.lfoTarget)));
    o->setProperty ("lfoRateHz", asDouble (s.lfoRateHz));
    o->setProperty ("lfoDepth", asDouble (s.lfoDepth));
    o->setProperty ("masterLevelDb", asDouble (s.masterLevelDb));
    return result;
}

juce::var samplerObject (const SamplerState& s)
{
    auto* o = new Object();
    juce::var result (o);
    o->setProperty ("startRatio", asDouble (s.startRatio));
    o->setProperty ("endRatio", asDouble (s.endRatio));
    o->setProperty ("transposeSemitones", asInt (s.transposeSemitones));
    o->setProperty ("mode", juce::String (samplerModeName (s.mode)));
    o->setProperty ("attackSeconds", asDouble (s.attackSeconds));
    o->setProperty ("releaseSeconds", asDouble (s.releaseSeconds));
    o->setProperty ("reverse", s.reverse);
    return result;
}

juce::var grooveboxObject (const GrooveboxState& g)
{
    auto* o = new Object();
    juce::var result (o);
    o->setProperty ("syncMode", juce::String (grooveboxSyncModeName (g.syncMode)));
    o->setProperty ("standaloneTempo", asDouble (g.standaloneTempo));

    juce::Array<juce::var> voices;

    for (int i = 0; i < (int) g.voices.size(); ++i)
    {
        const auto& voice = g.voices[(size_t) i];
        auto* v = new Object();
        juce::var element (v);
        v->setProperty ("voice", juce::String (grooveboxVoiceName (i)));
        v->setProperty ("volumeDb", asDouble (voice.volumeDb));
        v->setProperty ("variant", asInt (voice.variant));

        juce::Array<juce::var> steps;

        for (auto step : voice.steps)
            steps.add (asInt (step));

        v->setProperty ("steps", steps);
        voices.add (element);
    }

    o->setProperty ("voices", voices);
    return result;
}

void writeNote (Object& o, const MidiNote& n)
{
    o.setProperty ("id", n.id);
    o.setProperty ("noteNumber", asInt (n.noteNumber));
    o.setProperty ("startBeats", asDouble (n.startBeats));
    o.setProperty ("lengthBeats", asDouble (n.lengthBeats));
    o.setProperty ("velocity", asInt (n.velocity));
}

void writeMidiClip (Object& o, const MidiClip& c)
{
    o.setProperty ("id", c.id);
    o.setProperty ("name", c.name);
    o.setProperty ("startBeats", asDouble (c.startBeats));
    o.setProperty ("lengthBeats", asDouble (c.lengthBeats));
    o.setProperty ("sourceOffsetBeats", asDouble (c.sourceOffsetBeats));
    o.setProperty ("sourceLengthBeats", asDouble (c.sourceLengthBeats));
    o.setProperty ("enabled", c.enabled);
    o.setProperty ("notes", arrayOf (c.notes, writeNote));
}

void writeInstrumentTrack (Object& o, const InstrumentTrack& t)
{
    o.setProperty ("id", t.id);
    o.setProperty ("name", t.name);
    o.setProperty ("instrument", t.instrument);
    o.setProperty ("samplerSource", t.samplerSource.getFullPathName());
    o.setProperty ("samplerRootNote", asInt (t.samplerRootNote));
    o.setProperty ("synth", synthObject (t.synth));
    o.setProperty ("sampler", samplerObject (t.sampler));
    o.setProperty ("groovebox", grooveboxObject (t.groovebox));
    o.setProperty ("midiInputId", t.midiInputId);
    o.setProperty ("midiInputName", t.midiInputName);
    o.setProperty ("midiOutputId", t.midiOutputId);
    o.setProperty ("midiOutputName", t.midiOutputName);
    o.setProperty ("midiChannel", asInt (t.midiChannel));
    o.setProperty ("output", t.output);
    writeStripBlock (o, t, nullptr);
    o.setProperty ("clips", arrayOf (t.clips, writeMidiClip));
}

void writeAuxTrack (Object& o, const AuxTrack& a)
{
    o.setProperty ("id", a.id);
    o.setProperty ("name", a.name);
    o.setProperty ("effect", juce::String (auxEffectName (a.effect)));
    o.setProperty ("effectEnabled", a.effectEnabled);
    o.setProperty ("delayTimingMode", juce::String (delayTimingModeName (a.delayTimingMode)));
    o.setProperty ("delayNoteDivision", juce::String (delayNoteDivisionName (a.delayNoteDivision)));
    o.setProperty ("delayLengthMs", asInt (a.delayLengthMs));
    o.setProperty ("delayFeedbackPercent", asDouble (a.delayFeedbackPercent));
    o.setProperty ("delayPingPong", a.delayPingPong);
    o.setProperty ("reverbFamily", juce::String (reverbFamilyName (a.reverbFamily)));
    o.setProperty ("reverbPreDelayMs", asDouble (a.reverbPreDelayMs));
    o.setProperty ("reverbDecaySeconds", asDouble (a.reverbDecaySeconds));
    o.setProperty ("reverbRoomSize", asDouble (a.reverbRoomSize));
    o.setProperty ("reverbDamping", asDouble (a.reverbDamping));
    o.setProperty ("chorusDepthMs", asDouble (a.chorusDepthMs));
    o.setProperty ("chorusSpeedHz", asDouble (a.chorusSpeedHz));
    o.setProperty ("chorusWidth", asDouble (a.chorusWidth));
    o.setProperty ("volumeDb", asDouble (a.volumeDb));
    o.setProperty ("muted", a.muted);
}

void writeGroupTrack (Object& o, const GroupTrack& g)
{
    o.setProperty ("id", g.id);
    o.setProperty ("name", g.name);
    o.setProperty ("volumeDb", asDouble (g.volumeDb));
    o.setProperty ("muted", g.muted);
    o.setProperty ("eqEnabled", g.eqEnabled);
    o.setProperty ("compressorEnabled", g.compressorEnabled);
    writeInsertBlock (o, g.inserts);
}

void writeMarker (Object& o, const Marker& m)
{
    o.setProperty ("id", m.id);
    o.setProperty ("name", m.name);
    o.setProperty ("timeSeconds", asDouble (m.timeSeconds));
}
} // namespace

void writeExtendedInsertParameters (juce::DynamicObject& o, const StandardInsertParameters& p)
{
    o.setProperty ("eqLowFrequencyHz", asDouble (p.eqLowFrequencyHz));
    o.setProperty ("eqHighMidGainDb", asDouble (p.eqHighMidGainDb));
    o.setProperty ("eqHighMidFrequencyHz", asDouble (p.eqHighMidFrequencyHz));
    o.setProperty ("eqHighMidQ", asDouble (p.eqHighMidQ));
    o.setProperty ("eqHighFrequencyHz", asDouble (p.eqHighFrequencyHz));
    o.setProperty ("eqHighPassEnabled", p.eqHighPassEnabled);
    o.setProperty ("eqHighPassFrequencyHz", asDouble (p.eqHighPassFrequencyHz));
    o.setProperty ("eqLowPassEnabled", p.eqLowPassEnabled);
    o.setProperty ("eqLowPassFrequencyHz", asDouble (p.eqLowPassFrequencyHz));
    o.setProperty ("eqInputGainDb", asDouble (p.eqInputGainDb));
    o.setProperty ("eqOutputGainDb", asDouble (p.eqOutputGainDb));
    o.setProperty ("compressorInputGainDb", asDouble (p.compressorInputGainDb));
    o.setProperty ("compressorOutputGainDb", asDouble (p.compressorOutputGainDb));
}

juce::var ProjectModel::toJson() const
{
    auto* root = new Object();
    juce::var document (root);

    root->setProperty ("documentType", "ZendrelProject");
    root->setProperty ("formatVersion", asInt (8));
    root->setProperty ("sampleRate", asDouble (sampleRate));
    root->setProperty ("recordingBitDepth", asInt (recordingBitDepth));
    root->setProperty ("tempo", asDouble (tempo));
    root->setProperty ("metronomeEnabled", metronomeEnabled);
    root->setProperty ("snapEnabled", snapEnabled);
    root->setProperty ("snapDivision", asInt (snapDivision));
    root->setProperty ("timeGrid", timeGrid);
    root->setProperty ("timeGridIntervalSeconds", asDouble (timeGridIntervalSeconds));
    root->setProperty ("countInBars", asInt (countInBars));

    auto* signature = new Object();
    juce::var signatureVar (signature);
    signature->setProperty ("numerator", asInt (numerator));
    signature->setProperty ("denominator", asInt (denominator));
    root->setProperty ("timeSignature", signatureVar);

    auto* master = new Object();
    juce::var masterVar (master);
    master->setProperty ("volumeDb", asDouble (masterVolumeDb));
    master->setProperty ("muted", masterMuted);
    master->setProperty ("eqEnabled", masterEqEnabled);
    master->setProperty ("compressorEnabled", masterCompressorEnabled);
    writeInsertBlock (*master, masterInserts);
    root->setProperty ("master", masterVar);

    root->setProperty ("tracks", arrayOf (tracks, writeAudioTrack));
    root->setProperty ("auxTracks", arrayOf (auxTracks, writeAuxTrack));
    root->setProperty ("groupTracks", arrayOf (groupTracks, writeGroupTrack));
    root->setProperty ("markers", arrayOf (markers, writeMarker));
    root->setProperty ("instrumentTracks", arrayOf (instrumentTracks, writeInstrumentTrack));
    return document;
}
} // namespace pedagogical
