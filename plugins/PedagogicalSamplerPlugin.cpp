/*
 * Plays one loaded WAV or AIFF sample as a polyphonic MIDI instrument with a play window,
 * transposition, reverse, looping and an attack/release envelope. loadSample decodes the file into
 * a local buffer and hands it to the processor, which it refuses to do once prepare has run.
 * Settings are sanitised, published, and adopted by the processor at the start of a block. Within
 * the block, MIDI messages start and release voices, and renderSample sums those voices one output
 * sample at a time. Peaks and the playback position go back through atomics, which the meter and
 * position getters read.
 */
#include "PedagogicalSamplerPlugin.h"
#include "PluginFrame.h"

#include <engine/InstrumentMidi.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <algorithm>
#include <cmath>
#include <new>

namespace pedagogical
{

namespace
{
    // The cast is needed because fromUTF8 takes char pointers, while u8 literals are char8_t in
    // C++20.
    juce::String french (const char8_t* utf8) { return juce::String::fromUTF8 (reinterpret_cast<const char*> (utf8)); }

    // The extension is lower-cased first, so ".WAV" passes; a file without an extension is
    // refused.
    bool hasSupportedExtension (const juce::File& file)
    {
        const auto extension = file.getFileExtension().toLowerCase();
        for (auto* accepted : { ".wav", ".wave", ".aif", ".aiff", ".aifc" })
            if (extension == accepted)
                return true;
        return false;
    }

    // Tries WAV then AIFF on the file's own bytes: choosing by extension would refuse
    // ".wave" and ".aifc" files, which are accepted.
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
    {
        // The format manager takes ownership of the registered formats, and the stream is handed
        // on to the reader, so nothing here is freed by hand.
        juce::AudioFormatManager formats;
        formats.registerFormat (new juce::WavAudioFormat(), true);
        formats.registerFormat (new juce::AiffAudioFormat(), false);

        std::unique_ptr<juce::InputStream> stream (file.createInputStream());
        if (stream == nullptr)
            return {};

        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (std::move (stream)));
    }

}

//==============================================================================
namespace sampler
{
    // Source frames to advance per output sample: the rate ratio times 2^(semitones / 12). With
    // equal rates, root 60, note 72 and no transposition it is 2.0, an octave up; a 22050 Hz
    // sample played at 44100 Hz on its root note gives 0.5.
    double getIncrement (double sampleRate, double outputRate, int transposeSemitones, int note, int rootNote) noexcept
    {
        return (sampleRate / outputRate) * std::pow (2.0, (double) (transposeSemitones + note - rootNote) / 12.0);
    }

    // Turns ratios into whole frames, with start included and end excluded. The start rounds down
    // and the end rounds up: 10 frames with 0.25 to 0.51 gives 2 to 6. The window holds at least
    // one frame, even when both ratios fall on the same one. The length must be at least 1,
    // otherwise the clamp bounds would cross.
    Window getWindow (int length, double startRatio, double endRatio) noexcept
    {
        const double l = (double) length;
        const int start = (int) std::clamp (std::floor (l * startRatio), 0.0, l - 1.0);
        const double e = std::ceil (l * endRatio);
        const int end = e >= (double) start + 1.0 ? (int) std::min (l, e) : start + 1;
        return { start, end };
    }

    // The negated test also catches NaN, so zero, negative and NaN peaks all give the -100 dB
    // floor. A peak of 0.5 gives about -6 dB.
    float peakToDb (float peak) noexcept
    {
        if (! (peak > 0.0f))
            return -100.0f;
        return std::max (-100.0f, 20.0f * std::log10 (peak));
    }
}

//==============================================================================
PedagogicalSamplerPlugin::Parameters PedagogicalSamplerPlugin::sanitiseParameters (Parameters p)
{
    // Finiteness is tested first because NaN would pass through clamp unchanged. A start, attack
    // or release that is not finite becomes 0, and such an end becomes 1, the full sample.
    p.startRatio = (! std::isfinite (p.startRatio) || p.startRatio < 0.0) ? 0.0 : std::min (p.startRatio, 1.0);
    p.endRatio = ! std::isfinite (p.endRatio) ? 1.0 : std::clamp (p.endRatio, 0.0, 1.0);
    p.transposeSemitones = std::clamp (p.transposeSemitones, -48, 48);
    p.rootNote = std::clamp (p.rootNote, 0, 127);
    if (p.mode < oneShot || p.mode > loop)
        p.mode = oneShot;
    p.attackSeconds = (! std::isfinite (p.attackSeconds) || p.attackSeconds < 0.0) ? 0.0 : std::min (p.attackSeconds, 1.0);
    p.releaseSeconds = (! std::isfinite (p.releaseSeconds) || p.releaseSeconds < 0.0) ? 0.0 : std::min (p.releaseSeconds, 2.0);

    // Crossed ratios are swapped, not refused: 0.8 to 0.2 becomes 0.2 to 0.8. This must come
    // before the width check, which relies on end being no smaller than start.
    if (p.startRatio > p.endRatio)
        std::swap (p.startRatio, p.endRatio);

    // Keeps the window at least 0.01 wide without leaving 0..1. A window of 0.5 to 0.5 grows to
    // 0.51; at 0.995 to 0.995 there is no room above, so the start moves down to 0.985.
    if (p.endRatio - p.startRatio < 0.01)
    {
        if (p.startRatio <= 0.99)
            p.endRatio = p.startRatio + 0.01;
        else
            p.startRatio = p.endRatio - 0.01;
    }

    return p;
}

//==============================================================================
PedagogicalSamplerPlugin::Processor::Processor()
{
    // Publishing the defaults and copying them back gives current valid settings before the first
    // block adopts anything.
    published.write (Parameters {});
    current = published.copyFields();
}

// The rate is made usable first, since the fade length and later each note's increment and
// envelope lengths are computed from it. Voices are reset because theirs were worked out at the
// previous rate.
void PedagogicalSamplerPlugin::Processor::prepare (double newOutputRate)
{
    outputRate = pluginframe::usableSampleRate (newOutputRate);
    stopFadeLength = engine::StopFade::lengthFor (outputRate);
    initialised = true;
    resetState();
}

// Silences everything at once and drops unread peaks. The sample, the settings and the age counter
// are kept; a position of -1 means that nothing is playing.
void PedagogicalSamplerPlugin::Processor::resetState() noexcept
{
    for (auto& v : voices)
        v = SamplerVoice {};

    for (auto& p : pendingPeaks)
        p.store (0.0f, std::memory_order_relaxed);

    playbackPosition.store (-1.0, std::memory_order_relaxed);
}

// The rate must be above 0, as it divides the length; loadSample checks this. The voices are reset
// last because their windows and positions refer to the old sample's frames.
void PedagogicalSamplerPlugin::Processor::replaceSample (juce::AudioBuffer<float>&& data, double rate)
{
    sample = std::move (data);
    sampleLength = sample.getNumSamples();
    sampleChannels = sample.getNumChannels();
    sampleRate = rate;
    sampleDuration = (double) sampleLength / rate;
    resetState();
}

int PedagogicalSamplerPlugin::Processor::getNumActiveVoices() const noexcept
{
    return (int) std::count_if (voices.begin(), voices.end(), [] (const SamplerVoice& v) { return v.active; });
}

// A failed tryRead keeps the current settings and leaves the new ones for a later block. Apart
// from mode and direction, changes reach only new notes, because noteOn copies window, pitch and
// envelope lengths into the voice.
void PedagogicalSamplerPlugin::Processor::adoptSettings() noexcept
{
    Parameters copy;
    int counter = 0;
    if (! published.tryRead (copy, counter))
        return;

    // A voice cannot change its mode or direction mid-note: those that differ stop.
    if (copy.mode != current.mode || copy.reverse != current.reverse)
        for (auto& v : voices)
            if (v.active && (v.mode != copy.mode || v.reverse != copy.reverse))
                v.active = false;

    current = copy;
}

// Takes the first idle voice, or else the one with the lowest age, which is the oldest note.
// Repeating a held note starts another voice beside it. A velocity of zero or NaN is ignored.
void PedagogicalSamplerPlugin::Processor::noteOn (int channel, int note, float velocity) noexcept
{
    if (! hasSample() || ! (velocity > 0.0f))
        return;

    auto* voice = std::find_if (voices.begin(), voices.end(), [] (const SamplerVoice& v) { return ! v.active; });
    if (voice == voices.end())
        voice = std::min_element (voices.begin(), voices.end(),
                                  [] (const SamplerVoice& a, const SamplerVoice& b) { return a.age < b.age; });

    auto& v = *voice;
    // Clearing the whole voice first keeps a stolen voice's release or stop fade from carrying
    // over into the new note.
    v = SamplerVoice {};
    v.active = true;
    v.channel = std::clamp (channel, 1, 16);
    v.note = std::clamp (note, 0, 127);
    v.mode = current.mode;
    v.reverse = current.reverse;
    v.velocity = std::clamp (velocity, 0.0f, 1.0f);
    v.age = nextAge++;

    const auto window = sampler::getWindow (sampleLength, current.startRatio, current.endRatio);
    v.windowStart = (double) window.start;
    v.windowEnd = (double) window.end;
    // The window end is excluded, so a reversed note starts on the last frame inside it: 199 for a
    // window of 100 to 200.
    v.position = v.reverse ? v.windowEnd - 1.0 : v.windowStart;
    v.increment = sampler::getIncrement (sampleRate, outputRate, current.transposeSemitones, v.note, current.rootNote);
    // Envelope lengths are counted in output samples, so pitch does not alter them: 0.01 s at
    // 48000 Hz is 480.
    v.attackLength = current.attackSeconds * outputRate;
    v.releaseLength = current.releaseSeconds * outputRate;
}

namespace
{
    // Linear ramp from 0: sample 120 of a 480-sample attack gives 0.25. A zero length returns full
    // level before the division.
    float getAttackLevel (const SamplerVoice& v) noexcept
    {
        if (v.attackLength <= 0.0)
            return 1.0f;
        return (float) std::clamp ((double) v.samplesSinceStart / v.attackLength, 0.0, 1.0);
    }
}

// Releases every matching voice on that channel, since a note may sound more than once. One-shot
// voices ignore it and play to the window end; a voice already releasing is not restarted.
void PedagogicalSamplerPlugin::Processor::noteOff (int channel, int note) noexcept
{
    for (auto& v : voices)
    {
        if (! v.active || v.channel != channel || v.note != note || v.mode == oneShot || v.releasing)
            continue;

        if (v.releaseLength <= 0.0)
        {
            v.active = false;
            continue;
        }

        // The level reached so far must be stored before releasing is set, because renderSample
        // then stops using the attack. A note let go at 0.25 fades from 0.25 instead of jumping to
        // full level.
        v.releaseStartLevel = getAttackLevel (v);
        v.samplesSinceRelease = 0;
        v.releasing = true;
    }
}

// Returns true when the voice has a position inside its window to read. Past the end, a looping
// voice is wrapped and any other is stopped. Callers run it before using a position, since
// renderSample advances the position without checking it.
bool PedagogicalSamplerPlugin::Processor::wrapOrStopAtWindowEnd (SamplerVoice& v) const noexcept
{
    const bool atEnd = v.reverse ? v.position < v.windowStart : v.position >= v.windowEnd;
    if (! atEnd)
        return true;

    const double length = v.windowEnd - v.windowStart;

    if (v.mode != loop || ! (length > 0.0))
    {
        v.active = false;
        return false;
    }

    if (! v.reverse)
    {
        // The remainder keeps the overshoot, so pitch stays steady across the seam, even when one
        // step exceeds the window. In a window of 100 to 200, 205.5 becomes 105.5 and 430 becomes
        // 130.
        double offset = std::fmod (v.position - v.windowStart, length);
        if (offset < 0.0)
            offset += length;
        v.position = v.windowStart + offset;
    }
    else
    {
        // Mirror image of the forward wrap: in a window of 100 to 200, position 98 is 2 below the
        // start and becomes 198. An overshoot of exactly one window length leaves offset 0, which
        // would land on the excluded end, so the position goes to the window start.
        double offset = std::fmod (v.windowStart - v.position, length);
        if (offset < 0.0)
            offset += length;
        v.position = v.windowEnd - offset;
        if (v.position >= v.windowEnd)
            v.position = v.windowStart;
    }

    return true;
}

// Sums the active voices for one output sample and advances each of them. The sum is not limited
// here.
PedagogicalSamplerPlugin::Processor::StereoValue PedagogicalSamplerPlugin::Processor::renderSample() noexcept
{
    StereoValue out;

    if (! hasSample())
        return out;

    const float* leftData = sample.getReadPointer (0);
    // A mono sample feeds its only channel to both sides.
    const float* rightData = sample.getReadPointer (sampleChannels > 1 ? 1 : 0);

    for (auto& v : voices)
    {
        if (! v.active || ! wrapOrStopAtWindowEnd (v))
            continue;

        float level = 1.0f;

        if (! v.releasing)
        {
            level = getAttackLevel (v);
        }
        else
        {
            if (v.releaseLength <= 0.0)
            {
                v.active = false;
                continue;
            }

            // Falls linearly from the level held at note-off: 120 samples into a 480-sample
            // release that started at 0.5 gives 0.75 x 0.5 = 0.375.
            level = (float) std::clamp (1.0 - (double) v.samplesSinceRelease / v.releaseLength, 0.0, 1.0) * v.releaseStartLevel;
            if (level <= 0.0f)
            {
                v.active = false;
                continue;
            }
        }

        const double whole = std::floor (v.position);
        const int start = (int) v.windowStart;
        const int end = (int) v.windowEnd;
        const int i = (int) std::clamp (whole, (double) start, (double) (end - 1));
        int next = i + 1;
        // On the last frame a loop interpolates towards the window's first frame, which smooths
        // the seam; other modes repeat the last frame, so nothing outside the window is read.
        if (next >= end)
            next = v.mode == loop ? start : i;
        const float fraction = (float) (v.position - whole);

        const float left = leftData[i] + (leftData[next] - leftData[i]) * fraction;
        const float right = rightData[i] + (rightData[next] - rightData[i]) * fraction;
        // The stop fade multiplies the envelope, so it also works during an attack or release. The
        // first faded sample still has factor 1; a fade of 4 samples would give 1, 0.75, 0.5, 0.25
        // and then stop the voice.
        if (v.fadeLeft > 0)
            level *= (float) v.fadeLeft / (float) stopFadeLength;
        const float gain = level * v.velocity;
        out.left += left * gain;
        out.right += right * gain;

        ++v.samplesSinceStart;
        v.position += v.reverse ? -v.increment : v.increment;

        // The release counter moves only while releasing, because the && skips the increment
        // otherwise. Counting after the sample is mixed makes a 480-sample release sound for 480
        // samples.
        if (v.releasing && (double) ++v.samplesSinceRelease >= v.releaseLength)
            v.active = false;
        if (v.fadeLeft > 0 && --v.fadeLeft == 0)
            v.active = false;
    }

    return out;
}

// Cuts the voices immediately, with no fade, unlike fadeOutAllVoices.
void PedagogicalSamplerPlugin::Processor::stopAllVoices() noexcept
{
    for (auto& v : voices)
        v.active = false;

    playbackPosition.store (-1.0, std::memory_order_relaxed);
}

// Playback stopped, jumped or looped: sounding voices fade out quickly instead of being cut.
void PedagogicalSamplerPlugin::Processor::fadeOutAllVoices() noexcept
{
    // A voice already fading keeps its countdown, so repeated stops do not prolong it.
    for (auto& v : voices)
        if (v.active && v.fadeLeft == 0)
            v.fadeLeft = stopFadeLength;
}

// Controllers 123 (all notes off) and 120 (all sound off) both cut the voices. The flags make a
// note-on with velocity 0 count as a note-off, as MIDI running status relies on.
void PedagogicalSamplerPlugin::Processor::handleMidiMessage (const juce::MidiMessage& m) noexcept
{
    if (m.isController())
    {
        if (m.getControllerNumber() == 123 || m.getControllerNumber() == 120)
            stopAllVoices();
    }
    else if (m.isNoteOn (false))
    {
        noteOn (m.getChannel(), m.getNoteNumber(), m.getFloatVelocity());
    }
    else if (m.isNoteOff (true))
    {
        noteOff (m.getChannel(), m.getNoteNumber());
    }
}

// Raises the stored maximum instead of overwriting it, so a meter that reads less often than
// blocks arrive still sees the loudest one.
void PedagogicalSamplerPlugin::Processor::publishPeaks (float left, float right) noexcept
{
    engine::raiseAtomicMaximum (pendingPeaks[0], left);
    engine::raiseAtomicMaximum (pendingPeaks[1], right);
}

// Reports the most recently started voice. Positions may have stepped past the window after the
// last sample, so each is wrapped or stopped first. The result is relative to the whole sample,
// not the window: frame 250 of 1000 gives 0.25.
void PedagogicalSamplerPlugin::Processor::publishPosition() noexcept
{
    const SamplerVoice* newest = nullptr;

    for (auto& v : voices)
        if (v.active && wrapOrStopAtWindowEnd (v) && (newest == nullptr || v.age > newest->age))
            newest = &v;

    double position = -1.0;
    if (newest != nullptr && sampleLength > 0)
        position = std::clamp (newest->position, 0.0, (double) sampleLength) / (double) sampleLength;

    playbackPosition.store (position, std::memory_order_relaxed);
}

void PedagogicalSamplerPlugin::Processor::process (const engine::PluginRenderContext& rc) noexcept ZENDREL_NONBLOCKING
{
    if (! pluginframe::hasWork (rc))
        return;

    juce::ScopedNoDenormals noDenormals;
    auto& buffer = *rc.destBuffer;
    buffer.clear (rc.bufferStartSample, rc.bufferNumSamples);

    adoptSettings();

    auto* midi = rc.bufferForMidiMessages;
    // The fade is set before the message loop, so notes that start within this block are not
    // faded.
    if (midi != nullptr && midi->isAllNotesOff)
        fadeOutAllVoices();

    const int numSamples = rc.bufferNumSamples;
    engine::MidiBlockCursor cursor (midi, numSamples, outputRate);
    const int numChannels = buffer.getNumChannels();
    float peakLeft = 0.0f, peakRight = 0.0f;

    for (int k = 0; k < numSamples; ++k)
    {
        // Messages are handled before the sample is rendered, so a note can start or end part-way
        // through a block.
        cursor.handleUpTo (k, [this] (const juce::MidiMessage& m) { handleMidiMessage (m); });

        const auto out = renderSample();
        const int index = rc.bufferStartSample + k;

        // With more than two channels, the others stay silent from the clear above. A mono output
        // gets the average of both sides, and both meters then show the same peak.
        if (numChannels >= 2)
        {
            buffer.setSample (0, index, out.left);
            buffer.setSample (1, index, out.right);
            peakLeft = std::max (peakLeft, std::abs (out.left));
            peakRight = std::max (peakRight, std::abs (out.right));
        }
        else if (numChannels == 1)
        {
            const float mono = (out.left + out.right) * 0.5f;
            buffer.setSample (0, index, mono);
            peakLeft = std::max (peakLeft, std::abs (mono));
            peakRight = peakLeft;
        }
    }

    publishPeaks (peakLeft, peakRight);
    publishPosition();
}

// Reading consumes the pending peak, so each call judges only what arrived since the previous one.
// The fall is computed from the stored level and its time, which change only when a louder peak
// arrives, so the call rate does not affect its speed.
float PedagogicalSamplerPlugin::Processor::takePeakLevelDb (int channel)
{
    if (channel < 0 || channel > 1)
        return -100.0f;

    const auto c = (size_t) channel;
    const juce::uint32 now = millisecondClock();
    const float newDb = sampler::peakToDb (pendingPeaks[c].exchange (0.0f));

    // Held for 50 ms, then falling 48 dB per second.
    const double sinceSet = (double) (juce::uint32) (now - shownLevelTime[c]);
    const float falling = shownLevelDb[c] - (float) (std::max (sinceSet - 50.0, 0.0) * 48.0 / 1000.0);

    float result = falling;
    if (falling < newDb)
    {
        shownLevelDb[c] = newDb;
        shownLevelTime[c] = now;
        result = newDb;
    }

    // Only the returned value is capped at 0 dB. The stored level may be higher, so a peak of +6
    // dB shows 0 until it has fallen those 6 dB.
    return std::clamp (result, -100.0f, 0.0f);
}

//==============================================================================
PedagogicalSamplerPlugin::PedagogicalSamplerPlugin (const engine::PluginCreationInfo& info)
    : BuiltInPlugin (info),
      processor (std::make_unique<Processor>())
{
}

PedagogicalSamplerPlugin::~PedagogicalSamplerPlugin()
{
    // Listeners are told while the processor still exists.
    notifyListenersOfDeletion();
    processor.reset();
}

// The processor is touched only once the whole file has been read, so a refused file leaves the
// previous sample in place.
bool PedagogicalSamplerPlugin::loadSample (const juce::File& file, juce::String& error)
{
    error.clear();

    auto refuse = [&error] (const char8_t* text)
    {
        error = french (text);
        return false;
    };

    // replaceSample swaps the buffer without a lock, so it must not run while process may be
    // reading it; deinitialise makes loading possible again.
    if (processor->initialised)
        return refuse (u8"L’échantillon doit être chargé avant l’initialisation audio.");

    // Without a message manager there is no interface thread to compare with, so the check is
    // skipped.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
        return refuse (u8"L’échantillon doit être chargé depuis le fil de l’interface.");

    if (! file.existsAsFile())
        return refuse (u8"Fichier audio introuvable.");

    if (! hasSupportedExtension (file))
        return refuse (u8"Format non pris en charge (WAV ou AIFF requis).");

    auto reader = openReader (file);
    if (reader == nullptr)
        return refuse (u8"Le fichier WAV/AIFF ne peut pas être décodé.");

    if (reader->numChannels != 1 && reader->numChannels != 2)
        return refuse (u8"L’échantillon doit être mono ou stéréo.");

    const double rate = reader->sampleRate;
    const auto length = reader->lengthInSamples;
    // Buffer sizes and frame indices are int, so the length must fit in one before the casts
    // below.
    if (! std::isfinite (rate) || rate <= 0.0 || length < 1 || length > 2147483647)
        return refuse (u8"La durée ou la fréquence de l’échantillon est invalide.");

    juce::AudioBuffer<float> data;
    try
    {
        data.setSize ((int) reader->numChannels, (int) length);
    }
    catch (const std::bad_alloc&)
    {
        return refuse (u8"Mémoire insuffisante pour charger l’échantillon.");
    }

    if (! reader->read (&data, 0, (int) length, 0, true, true))
        return refuse (u8"La lecture de l’échantillon a échoué.");

    processor->replaceSample (std::move (data), rate);
    return true;
}

void PedagogicalSamplerPlugin::setParameters (const Parameters& p)
{
    // Sanitising before publishing means the processor adopts only values within range, so noteOn
    // does not check them again.
    processor->published.write (sanitiseParameters (p));
}

double PedagogicalSamplerPlugin::getPlaybackPosition() const noexcept
{
    return processor->playbackPosition.load (std::memory_order_relaxed);
}

float PedagogicalSamplerPlugin::getPeakLevelDb (int channel)
{
    return processor->takePeakLevelDb (channel);
}

double PedagogicalSamplerPlugin::getTailLength() const
{
    // The extra 2 seconds match the longest release that sanitiseParameters lets through.
    return processor->sampleDuration + 2.0;
}

void PedagogicalSamplerPlugin::initialise (const engine::PluginInitialisationInfo& info)
{
    processor->prepare (info.sampleRate);
}

// The sample is kept, so a later initialise can play it without loading again.
void PedagogicalSamplerPlugin::deinitialise()
{
    processor->resetState();
    processor->initialised = false;
}

void PedagogicalSamplerPlugin::reset()
{
    processor->resetState();
}

void PedagogicalSamplerPlugin::applyToBuffer (const engine::PluginRenderContext& rc) ZENDREL_NONBLOCKING
{
    processor->process (rc);
}

} // namespace pedagogical
