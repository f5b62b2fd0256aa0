#pragma once

// A live main component with audio tracks and clips over ramp media (each sample's value tells
// where in the file it comes from, so a wrong offset or position shows in a render), and the
// render of its edit, to compare what the running edit plays with what a rebuild plays.

#include "app/LiveShellSupport.h"
#include "engine/EngineTestSupport.h"

#include <engine/Renderer.h>
#include "support/RenderSupport.h"

namespace zendrel::test
{
class ClipCommandFixture : public LiveShellFixture
{
public:
    static constexpr double rate = 48000.0;

    void SetUp() override
    {
        LiveShellFixture::SetUp();
        makeLiveMain();
        model().snapEnabled = false;
    }

    MainComponent& m() { return *main; }
    ArrangementView& view() { return *main->getArrangementView(); }

    // A file whose samples climb from 0.1 to 0.9 over its length (the second channel negated).
    juce::File ramp (const juce::String& name, int channels = 1, double seconds = 4.0, double fileRate = rate)
    {
        const int n = (int) std::lround (seconds * fileRate);
        return enginetest::writeWav (home.folder.getChildFile (name), channels, fileRate, n, [n] (int c, int i) {
            const float v = 0.1f + 0.8f * (float) i / (float) n;
            return c == 0 ? v : -v;
        });
    }

    pedagogical::AudioTrack& addTrack (int channels, const juce::String& name)
    {
        return model().addAudioTrack (channels, name);
    }

    // A clip of `duration` at `start` showing the file from `offset`, added in start order.
    juce::String addClip (const juce::String& trackId, const juce::File& file, double start, double duration,
                          double offset = 0.0, double fileSeconds = 4.0)
    {
        auto* track = model().findAudioTrack (trackId);
        auto& clip = model().appendAudioClip (*track, file, fileSeconds);
        clip.startSeconds = start;
        clip.startBeats = start * model().tempo / 60.0;
        clip.durationSeconds = duration;
        clip.sourceOffsetSeconds = offset;
        clip.sourceSampleRate = rate;
        const auto id = clip.id;
        std::stable_sort (track->clips.begin(), track->clips.end(),
                          [] (auto& a, auto& b) { return a.startSeconds < b.startSeconds; });
        return id;
    }

    const pedagogical::AudioClip* clip (const juce::String& id)
    {
        for (auto& track : model().tracks)
            for (auto& c : track.clips)
                if (c.id == id)
                    return &c;
        return nullptr;
    }

    // The engine clips the main component keeps for the id.
    std::vector<engine::WaveAudioClip*> engineClips (const juce::String& id)
    {
        std::vector<engine::WaveAudioClip*> found;
        for (auto& [clipId, engineClip] : MainComponentTestAccess::audioClips (m()))
            if (clipId == id && engineClip != nullptr)
                found.push_back (engineClip);
        return found;
    }

    engine::WaveAudioClip& engineClip (const juce::String& id)
    {
        auto found = engineClips (id);
        EXPECT_EQ (found.size(), 1u) << id;
        return *found.front();
    }

    // The model as the edit is built from, with nothing of the set-up on the undo stack.
    void build()
    {
        m().syncEngineFromProject (false);
    }

    void select (const juce::String& clipId) { view().selectClip (clipId); }

    void setPlayhead (double seconds) { m().getEdit()->getTransport().setPosition (seconds); }

    size_t undoDepth() { return MainComponentTestAccess::undoDepth (m()); }

    juce::String documentText() { return juce::JSON::toString (model().toJson(), false, 15); }

    // [0, seconds) of the main component's edit, rendered offline and read back.
    juce::AudioBuffer<float> render (double seconds)
    {
        return renderEditToBuffer (*m().getEdit(), home.folder, rate, seconds);
    }

    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        return largestSampleDifference (a, b);
    }

    // What the running edit plays equals what an edit rebuilt from the model plays, and is not
    // silence.
    void expectEditPlaysTheModel (double seconds, const char* context)
    {
        const auto inPlace = render (seconds);
        const auto selection = view().selectedClipIds;
        const auto primary = view().selectedClipId;
        m().syncEngineFromProject (true);
        view().setSelectedClips (selection, primary);
        const auto rebuilt = render (seconds);
        EXPECT_LT (largestDifference (inPlace, rebuilt), 1.0e-4f) << context;
        EXPECT_GT (rebuilt.getMagnitude (0, 0, rebuilt.getNumSamples()), 0.05f) << context;
    }

    static float at (const juce::AudioBuffer<float>& b, double seconds, int channel = 0)
    {
        return b.getSample (channel, (int) std::lround (seconds * rate));
    }

    void expectOneBox (const juce::String& title, const juce::String& message, const char* context)
    {
        const auto shown = boxes();
        ASSERT_EQ (shown.size(), 1u) << context << (shown.empty() ? juce::String() : " first: " + shown[0].title + " / " + shown[0].message);
        EXPECT_EQ (shown[0].title, title) << context;
        EXPECT_EQ (shown[0].message, message) << context;
    }
};

inline juce::String fr (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace zendrel::test
