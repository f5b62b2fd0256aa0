#pragma once

#include "Clip.h"

namespace engine
{

class WaveAudioClip : public Clip
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WaveAudioClip>;
    static constexpr int linearFade = 1;

    WaveAudioClip (AudioTrack& owner, juce::String name, ClipPosition, AudioFileInfo source);

    const AudioFileInfo& getAudioFileInfo() const noexcept { return source; }
    juce::File getSourceFile() const { return source.file; }

    // Fades are linear gain ramps over their lengths (seconds, kept at or above 0). Only the
    // linear curve exists; the curve type is kept for callers that read it back.
    void setFadeIn (double seconds) noexcept;
    void setFadeOut (double seconds) noexcept;
    double getFadeIn() const noexcept  { return fadeIn.load (std::memory_order_relaxed); }
    double getFadeOut() const noexcept { return fadeOut.load (std::memory_order_relaxed); }
    void setFadeInType (int curve) noexcept  { fadeInType = curve; }
    void setFadeOutType (int curve) noexcept { fadeOutType = curve; }
    int getFadeInType() const noexcept  { return fadeInType; }
    int getFadeOutType() const noexcept { return fadeOutType; }

    void setGainDB (float dB) noexcept;
    float getGainDB() const noexcept { return gainDb.load (std::memory_order_relaxed); }

    // The clip gain and fade lengths read once, for a run of samples.
    struct GainShape
    {
        double gain = 1.0, fadeIn = 0.0, fadeOut = 0.0;

        // Gain of the clip at an edit time when it sits at that position: clip gain times both
        // fade ramps; 0 outside the clip.
        float at (const ClipPosition&, double editTime) const noexcept;
    };
    GainShape getGainShape() const noexcept;

private:
    AudioFileInfo source;
    std::atomic<double> fadeIn { 0.0 }, fadeOut { 0.0 };
    std::atomic<float> gainDb { 0.0f };
    int fadeInType = linearFade, fadeOutType = linearFade;
};

// Splits a wave clip at an edit time strictly inside it: the clip keeps the left part and its
// fade-in; the returned new clip on the same track holds the right part and the fade-out.
// Returns null when the time is not inside the clip.
WaveAudioClip* split (WaveAudioClip&, double timeSeconds);

} // namespace engine
