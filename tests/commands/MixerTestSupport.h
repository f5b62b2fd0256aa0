#pragma once

// A live main component with a small mixing project: an audio track "A" playing a constant 0.5
// through a group "G", an audio track "B" playing 0.25 to the master, and an auxiliary return "X"
// (no effect) that A feeds through its first send. The renders of the main component's edit are
// read back sample by sample, so a level, a switch or a route shows as a number.

#include "app/LiveShellSupport.h"
#include "engine/EngineTestSupport.h"

#include <engine/Renderer.h>
#include "support/RenderSupport.h"

namespace zendrel::test
{
class MixerFixture : public LiveShellFixture
{
public:
    static constexpr double rate = 48000.0;
    static constexpr double clipSeconds = 0.5;

    struct Ids
    {
        juce::String a, b, group, aux;
    };

    using LiveShellFixture::boxes;
    using LiveShellFixture::model;

    MainComponent& m() { return *main; }
    MixerView& mixer() { return *main->getMixerView(); }
    size_t undoDepth() { return MainComponentTestAccess::undoDepth (m()); }
    juce::String documentText() { return juce::JSON::toString (model().toJson(), false, 15); }

    // The project described above, built, with nothing on the undo stack.
    Ids makeMixingProject()
    {
        makeLiveMain();
        Ids ids;
        ids.a = addTrackWithClip ("A", 0.5f);
        ids.b = addTrackWithClip ("B", 0.25f);
        ids.group = model().addGroupTrack ("G")->id;
        ids.aux = model().addAuxTrack()->id;
        model().setAudioTrackOutput (ids.a, ids.group);
        model().setAudioTrackSendLevel (ids.a, 0, -6.0);
        model().setAudioTrackSendOptions (ids.a, 0, false, true);
        m().syncEngineFromProject (false);
        return ids;
    }

    // A mono audio track playing a constant level over [0, clipSeconds).
    juce::String addTrackWithClip (const juce::String& name, float level)
    {
        auto& track = model().addAudioTrack (1, name);
        const auto file = enginetest::writeDc (home.folder.getChildFile (name + ".wav"), 1, rate, clipSeconds, level);
        auto& clip = model().appendAudioClip (track, file, clipSeconds);
        clip.sourceSampleRate = rate;
        return track.id;
    }

    engine::AudioTrack& engineTrack (int index) { return *m().getEdit()->getAudioTrack (index); }

    // [0, seconds) of the main component's edit, rendered offline and read back.
    juce::AudioBuffer<float> render (double seconds = clipSeconds)
    {
        return renderEditToBuffer (*m().getEdit(), home.folder, rate, seconds);
    }

    // Both channels in the middle of the clip, where every ramp has settled.
    static std::pair<float, float> middle (const juce::AudioBuffer<float>& b)
    {
        const int i = (int) std::lround (clipSeconds * 0.75 * rate);
        return { b.getSample (0, i), b.getSample (1, i) };
    }

    // The menus shown so far, oldest first.
    std::vector<RecordingDialogs::Shown> menus() const { return dialogs.shownOfKind (RecordingDialogs::Kind::menu); }

    // A menu in one line: "# header | 1 item | 2 ticked item * | 3 disabled item (off) | ---".
    static juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                lines.add ("---");
            else if (item.isSectionHeader)
                lines.add ("# " + item.text);
            else
                lines.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : "") + (item.isEnabled ? "" : " (off)"));
        }
        return lines.joinIntoString (" | ");
    }

    void expectOneBox (const juce::String& title, const juce::String& message, const char* context)
    {
        const auto shown = boxes();
        ASSERT_EQ (shown.size(), 1u) << context;
        EXPECT_EQ (shown[0].title, title) << context;
        EXPECT_EQ (shown[0].message, message) << context;
    }
};

inline float gainOf (double dB)
{
    return juce::Decibels::decibelsToGain ((float) dB, -100.0f);
}

// The sine-law pan gains of a position.
inline engine::PanGains panOf (double pan)
{
    return engine::panGains ((float) pan, engine::VolumeAndPanPlugin::panLawSineMinus3dB);
}

inline juce::String fr (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace zendrel::test
