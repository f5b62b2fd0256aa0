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
    o.setProperty (documentKey ("eqLowGainDb"), asDouble (p.eqLowGainDb));
    o.setProperty (documentKey ("eqMidGainDb"), asDouble (p.eqMidGainDb));
    o.setProperty (documentKey ("eqMidFrequencyHz"), asDouble (p.eqMidFrequencyHz));
    o.setProperty (documentKey ("eqMidQ"), asDouble (p.eqMidQ));
    o.setProperty (documentKey ("eqHighGainDb"), asDouble (p.eqHighGainDb));
    o.setProperty (documentKey ("compressorThresholdDb"), asDouble (p.compressorThresholdDb));
    o.setProperty (documentKey ("compressorRatio"), asDouble (p.compressorRatio));
    o.setProperty (documentKey ("compressorAttackMs"), asDouble (p.compressorAttackMs));
    o.setProperty (documentKey ("compressorReleaseMs"), asDouble (p.compressorReleaseMs));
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
    o.setProperty (documentKey ("volumeDb"), asDouble (t.volumeDb));
    o.setProperty (documentKey ("pan"), asDouble (t.pan));
    o.setProperty (documentKey ("muted"), t.muted);
    o.setProperty (documentKey ("solo"), t.solo);
    o.setProperty (documentKey ("recordArmed"), t.recordArmed);
    o.setProperty (documentKey ("inputMonitoring"), t.inputMonitoring);

    if (inputName != nullptr)
        o.setProperty (documentKey ("inputName"), *inputName);

    o.setProperty (documentKey ("eqEnabled"), t.eqEnabled);
    o.setProperty (documentKey ("compressorEnabled"), t.compressorEnabled);
    o.setProperty (documentKey ("compressorBeforeEq"), t.compressorBeforeEq);
    writeInsertBlock (o, t.inserts);
    o.setProperty (documentKey ("delaySendDb"), asDouble (t.delaySendDb));
    o.setProperty (documentKey ("reverbSendDb"), asDouble (t.reverbSendDb));
    o.setProperty (documentKey ("delaySendMuted"), t.delaySendMuted);
    o.setProperty (documentKey ("reverbSendMuted"), t.reverbSendMuted);
    o.setProperty (documentKey ("delaySendPreFader"), t.delaySendPreFader);
    o.setProperty (documentKey ("reverbSendPreFader"), t.reverbSendPreFader);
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
    o.setProperty (documentKey ("id"), c.id);
    o.setProperty (documentKey ("name"), c.name);
    o.setProperty (documentKey ("source"), c.source.getFullPathName());
    o.setProperty (documentKey ("startSeconds"), asDouble (c.startSeconds));
    o.setProperty (documentKey ("startBeats"), asDouble (c.startBeats));
    o.setProperty (documentKey ("durationSeconds"), asDouble (c.durationSeconds));
    o.setProperty (documentKey ("sourceOffsetSeconds"), asDouble (c.sourceOffsetSeconds));
    o.setProperty (documentKey ("sourceDurationSeconds"), asDouble (c.sourceDurationSeconds));
    o.setProperty (documentKey ("sourceSampleRate"), asDouble (c.sourceSampleRate));
    o.setProperty (documentKey ("fadeInSeconds"), asDouble (c.fadeInSeconds));
    o.setProperty (documentKey ("fadeOutSeconds"), asDouble (c.fadeOutSeconds));
    o.setProperty (documentKey ("gainDb"), asDouble (c.gainDb));
    o.setProperty (documentKey ("repeatSourceId"), c.repeatSourceId);
    o.setProperty (documentKey ("enabled"), c.enabled);
}

void writeCrossfade (Object& o, const Crossfade& x)
{
    o.setProperty (documentKey ("leftClipId"), x.leftClipId);
    o.setProperty (documentKey ("rightClipId"), x.rightClipId);
    o.setProperty (documentKey ("durationSeconds"), asDouble (x.durationSeconds));
}

void writeAudioTrack (Object& o, const AudioTrack& t)
{
    o.setProperty (documentKey ("id"), t.id);
    o.setProperty (documentKey ("type"), "audio");
    o.setProperty (documentKey ("name"), t.name);
    o.setProperty (documentKey ("channels"), asInt (t.channels));
    o.setProperty (documentKey ("output"), t.output);
    writeStripBlock (o, t, &t.inputName);
    o.setProperty (documentKey ("clips"), arrayOf (t.clips, writeAudioClip));
    o.setProperty (documentKey ("crossfades"), arrayOf (t.crossfades, writeCrossfade));
}

juce::var synthObject (const SynthState& s)
{
    auto* o = new Object();
    juce::var result (o);
    o->setProperty (documentKey ("waveform"), juce::String (waveformName (s.waveform)));
    o->setProperty (documentKey ("octave"), asInt (s.octave));
    o->setProperty (documentKey ("cutoffHz"), asDouble (s.cutoffHz));
    o->setProperty (documentKey ("resonance"), asDouble (s.resonance));
    o->setProperty (documentKey ("attackSeconds"), asDouble (s.attackSeconds));
    o->setProperty (documentKey ("decaySeconds"), asDouble (s.decaySeconds));
    o->setProperty (documentKey ("sustainLevel"), asDouble (s.sustainLevel));
    o->setProperty (documentKey ("releaseSeconds"), asDouble (s.releaseSeconds));
    o->setProperty (documentKey ("lfoTarget"), juce::String (lfoTargetName (s.lfoTarget)));
    o->setProperty (documentKey ("lfoRateHz"), asDouble (s.lfoRateHz));
    o->setProperty (documentKey ("lfoDepth"), asDouble (s.lfoDepth));
    o->setProperty (documentKey ("masterLevelDb"), asDouble (s.masterLevelDb));
    return result;
}

juce::var samplerObject (const SamplerState& s)
{
    auto* o = new Object();
    juce::var result (o);
    o->setProperty (documentKey ("startRatio"), asDouble (s.startRatio));
    o->setProperty (documentKey ("endRatio"), asDouble (s.endRatio));
    o->setProperty (documentKey ("transposeSemitones"), asInt (s.transposeSemitones));
    o->setProperty (documentKey ("mode"), juce::String (samplerModeName (s.mode)));
    o->setProperty (documentKey ("attackSeconds"), asDouble (s.attackSeconds));
    o->setProperty (documentKey ("releaseSeconds"), asDouble (s.releaseSeconds));
    o->setProperty (documentKey ("reverse"), s.reverse);
    return result;
}

juce::var grooveboxObject (const GrooveboxState& g)
{
    auto* o = new Object();
    juce::var result (o);
    o->setProperty (documentKey ("syncMode"), juce::String (grooveboxSyncModeName (g.syncMode)));
    o->setProperty (documentKey ("standaloneTempo"), asDouble (g.standaloneTempo));

    juce::Array<juce::var> voices;

    for (int i = 0; i < (int) g.voices.size(); ++i)
    {
        const auto& voice = g.voices[(size_t) i];
        auto* v = new Object();
        juce::var element (v);
        v->setProperty (documentKey ("voice"), juce::String (grooveboxVoiceName (i)));
        v->setProperty (documentKey ("volumeDb"), asDouble (voice.volumeDb));
        v->setProperty (documentKey ("variant"), asInt (voice.variant));

        juce::Array<juce::var> steps;

        for (auto step : voice.steps)
            steps.add (asInt (step));

        v->setProperty (documentKey ("steps"), steps);
        voices.add (element);
    }

    o->setProperty (documentKey ("voices"), voices);
    return result;
}

void writeNote (Object& o, const MidiNote& n)
{
    o.setProperty (documentKey ("id"), n.id);
    o.setProperty (documentKey ("noteNumber"), asInt (n.noteNumber));
    o.setProperty (documentKey ("startBeats"), asDouble (n.startBeats));
    o.setProperty (documentKey ("lengthBeats"), asDouble (n.lengthBeats));
    o.setProperty (documentKey ("velocity"), asInt (n.velocity));
}

void writeMidiClip (Object& o, const MidiClip& c)
{
    o.setProperty (documentKey ("id"), c.id);
    o.setProperty (documentKey ("name"), c.name);
    o.setProperty (documentKey ("startBeats"), asDouble (c.startBeats));
    o.setProperty (documentKey ("lengthBeats"), asDouble (c.lengthBeats));
    o.setProperty (documentKey ("sourceOffsetBeats"), asDouble (c.sourceOffsetBeats));
    o.setProperty (documentKey ("sourceLengthBeats"), asDouble (c.sourceLengthBeats));
    o.setProperty (documentKey ("enabled"), c.enabled);
    o.setProperty (documentKey ("notes"), arrayOf (c.notes, writeNote));
}

void writeInstrumentTrack (Object& o, const InstrumentTrack& t)
{
    o.setProperty (documentKey ("id"), t.id);
    o.setProperty (documentKey ("name"), t.name);
    o.setProperty (documentKey ("instrument"), t.instrument);
    o.setProperty (documentKey ("samplerSource"), t.samplerSource.getFullPathName());
    o.setProperty (documentKey ("samplerRootNote"), asInt (t.samplerRootNote));
    o.setProperty (documentKey ("synth"), synthObject (t.synth));
    o.setProperty (documentKey ("sampler"), samplerObject (t.sampler));
    o.setProperty (documentKey ("groovebox"), grooveboxObject (t.groovebox));
    o.setProperty (documentKey ("midiInputId"), t.midiInputId);
    o.setProperty (documentKey ("midiInputName"), t.midiInputName);
    o.setProperty (documentKey ("midiOutputId"), t.midiOutputId);
    o.setProperty (documentKey ("midiOutputName"), t.midiOutputName);
    o.setProperty (documentKey ("midiChannel"), asInt (t.midiChannel));
    o.setProperty (documentKey ("output"), t.output);
    writeStripBlock (o, t, nullptr);
    o.setProperty (documentKey ("clips"), arrayOf (t.clips, writeMidiClip));
}

void writeAuxTrack (Object& o, const AuxTrack& a)
{
    o.setProperty (documentKey ("id"), a.id);
    o.setProperty (documentKey ("name"), a.name);
    o.setProperty (documentKey ("effect"), juce::String (auxEffectName (a.effect)));
    o.setProperty (documentKey ("effectEnabled"), a.effectEnabled);
    o.setProperty (documentKey ("delayTimingMode"), juce::String (delayTimingModeName (a.delayTimingMode)));
    o.setProperty (documentKey ("delayNoteDivision"), juce::String (delayNoteDivisionName (a.delayNoteDivision)));
    o.setProperty (documentKey ("delayLengthMs"), asInt (a.delayLengthMs));
    o.setProperty (documentKey ("delayFeedbackPercent"), asDouble (a.delayFeedbackPercent));
    o.setProperty (documentKey ("delayPingPong"), a.delayPingPong);
    o.setProperty (documentKey ("reverbFamily"), juce::String (reverbFamilyName (a.reverbFamily)));
    o.setProperty (documentKey ("reverbPreDelayMs"), asDouble (a.reverbPreDelayMs));
    o.setProperty (documentKey ("reverbDecaySeconds"), asDouble (a.reverbDecaySeconds));
    o.setProperty (documentKey ("reverbRoomSize"), asDouble (a.reverbRoomSize));
    o.setProperty (documentKey ("reverbDamping"), asDouble (a.reverbDamping));
    o.setProperty (documentKey ("chorusDepthMs"), asDouble (a.chorusDepthMs));
    o.setProperty (documentKey ("chorusSpeedHz"), asDouble (a.chorusSpeedHz));
    o.setProperty (documentKey ("chorusWidth"), asDouble (a.chorusWidth));
    o.setProperty (documentKey ("volumeDb"), asDouble (a.volumeDb));
    o.setProperty (documentKey ("muted"), a.muted);
}

void writeGroupTrack (Object& o, const GroupTrack& g)
{
    o.setProperty (documentKey ("id"), g.id);
    o.setProperty (documentKey ("name"), g.name);
    o.setProperty (documentKey ("volumeDb"), asDouble (g.volumeDb));
    o.setProperty (documentKey ("muted"), g.muted);
    o.setProperty (documentKey ("eqEnabled"), g.eqEnabled);
    o.setProperty (documentKey ("compressorEnabled"), g.compressorEnabled);
    writeInsertBlock (o, g.inserts);
}

void writeMarker (Object& o, const Marker& m)
{
    o.setProperty (documentKey ("id"), m.id);
    o.setProperty (documentKey ("name"), m.name);
    o.setProperty (documentKey ("timeSeconds"), asDouble (m.timeSeconds));
}
} // namespace

void writeExtendedInsertParameters (juce::DynamicObject& o, const StandardInsertParameters& p)
{
    o.setProperty (documentKey ("eqLowFrequencyHz"), asDouble (p.eqLowFrequencyHz));
    o.setProperty (documentKey ("eqHighMidGainDb"), asDouble (p.eqHighMidGainDb));
    o.setProperty (documentKey ("eqHighMidFrequencyHz"), asDouble (p.eqHighMidFrequencyHz));
    o.setProperty (documentKey ("eqHighMidQ"), asDouble (p.eqHighMidQ));
    o.setProperty (documentKey ("eqHighFrequencyHz"), asDouble (p.eqHighFrequencyHz));
    o.setProperty (documentKey ("eqHighPassEnabled"), p.eqHighPassEnabled);
    o.setProperty (documentKey ("eqHighPassFrequencyHz"), asDouble (p.eqHighPassFrequencyHz));
    o.setProperty (documentKey ("eqLowPassEnabled"), p.eqLowPassEnabled);
    o.setProperty (documentKey ("eqLowPassFrequencyHz"), asDouble (p.eqLowPassFrequencyHz));
    o.setProperty (documentKey ("eqInputGainDb"), asDouble (p.eqInputGainDb));
    o.setProperty (documentKey ("eqOutputGainDb"), asDouble (p.eqOutputGainDb));
    o.setProperty (documentKey ("compressorInputGainDb"), asDouble (p.compressorInputGainDb));
    o.setProperty (documentKey ("compressorOutputGainDb"), asDouble (p.compressorOutputGainDb));
}

juce::var ProjectModel::toJson() const
{
    auto* root = new Object();
    juce::var document (root);

    root->setProperty (documentKey ("documentType"), "ZendrelProject");
    root->setProperty (documentKey ("formatVersion"), asInt (8));
    root->setProperty (documentKey ("sampleRate"), asDouble (sampleRate));
    root->setProperty (documentKey ("recordingBitDepth"), asInt (recordingBitDepth));
    root->setProperty (documentKey ("tempo"), asDouble (tempo));
    root->setProperty (documentKey ("metronomeEnabled"), metronomeEnabled);
    root->setProperty (documentKey ("snapEnabled"), snapEnabled);
    root->setProperty (documentKey ("snapDivision"), asInt (snapDivision));
    root->setProperty (documentKey ("timeGrid"), timeGrid);
    root->setProperty (documentKey ("timeGridIntervalSeconds"), asDouble (timeGridIntervalSeconds));
    root->setProperty (documentKey ("countInBars"), asInt (countInBars));

    auto* signature = new Object();
    juce::var signatureVar (signature);
    signature->setProperty (documentKey ("numerator"), asInt (numerator));
    signature->setProperty (documentKey ("denominator"), asInt (denominator));
    root->setProperty (documentKey ("timeSignature"), signatureVar);

    auto* master = new Object();
    juce::var masterVar (master);
    master->setProperty (documentKey ("volumeDb"), asDouble (masterVolumeDb));
    master->setProperty (documentKey ("muted"), masterMuted);
    master->setProperty (documentKey ("eqEnabled"), masterEqEnabled);
    master->setProperty (documentKey ("compressorEnabled"), masterCompressorEnabled);
    writeInsertBlock (*master, masterInserts);
    root->setProperty (documentKey ("master"), masterVar);

    root->setProperty (documentKey ("tracks"), arrayOf (tracks, writeAudioTrack));
    root->setProperty (documentKey ("auxTracks"), arrayOf (auxTracks, writeAuxTrack));
    root->setProperty (documentKey ("groupTracks"), arrayOf (groupTracks, writeGroupTrack));
    root->setProperty (documentKey ("markers"), arrayOf (markers, writeMarker));
    root->setProperty (documentKey ("instrumentTracks"), arrayOf (instrumentTracks, writeInstrumentTrack));
    return document;
}
} // namespace pedagogical
