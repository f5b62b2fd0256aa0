#pragma once

// The instrument hosts' fixture: a main component on the dummy devices with one instrument track
// playing a note, the editor windows it opened, the running plugins of its edit, and a measure of
// how bright a rendered sound is.

#include "TrackCommandsSupport.h"

#include "app/InstrumentSettings.h"
#include "app/ModelessEditorWindow.h"
#include "commands/InstrumentHosting.h"
#include "editors/GrooveboxEditorComponent.h"
#include "editors/InstrumentEditorComponent.h"
#include "support/UiTestSupport.h"

namespace pedagogical
{
// Reads what the message thread last handed the sampler.
struct SamplerTestPeer
{
    static PedagogicalSamplerPlugin::Parameters published (PedagogicalSamplerPlugin& p) { return readOrDefault (p.processor->published, 8); }
    static int sampleLength (PedagogicalSamplerPlugin& p) { return p.processor->sampleLength; }
};
} // namespace pedagogical

namespace zendrel::test
{
// The control with that component ID under root.
template <typename Type>
Type& controlWithId (juce::Component& root, const juce::String& id)
{
    Type* found = nullptr;
    visitComponents (root, [&] (juce::Component& c) {
        if (found == nullptr && c.getComponentID() == id)
            found = dynamic_cast<Type*> (&c);
    });
    if (found == nullptr)
        throw std::runtime_error (("no control " + id).toStdString());
    return *found;
}

// A knob drag as a person makes it: press on the dial, move up in steps, release.
inline void dragKnobUp (juce::Slider& knob, float pixels, int steps = 8)
{
    const juce::Point<float> centre { knob.getWidth() * 0.5f, knob.getHeight() * 0.35f };
    MouseGesture (knob).dragFromTo (centre, centre.translated (0.0f, -pixels), steps);
}

// How much of a sound lies high in the spectrum: the level of its sample-to-sample differences
// against its own level (a low-passed saw scores low, a bright one high; a sine an octave up twice).
inline double brightness (const juce::AudioBuffer<float>& b)
{
    double level = 0.0, changes = 0.0;
    for (int i = 1; i < b.getNumSamples(); ++i)
    {
        const double x = b.getSample (0, i);
        const double d = x - b.getSample (0, i - 1);
        level += x * x;
        changes += d * d;
    }
    return level > 0.0 ? std::sqrt (changes / level) : 0.0;
}

inline float peakLevel (const juce::AudioBuffer<float>& b)
{
    return juce::jmax (b.getMagnitude (0, 0, b.getNumSamples()), b.getMagnitude (1, 0, b.getNumSamples()));
}

class InstrumentHostFixture : public TrackCommandsFixture
{
protected:
    static constexpr int playedNote = 57;

    // One instrument track "Basse" of the type, playing note 57 for its first second; a sampler
    // plays a 220 Hz sine rooted at note 57. The edit is built and the project counts as saved.
    juce::String makeInstrumentProject (const juce::String& type)
    {
        auto& m = makeLiveMain();
        const auto id = model().addInstrumentTrack ("Basse").id;
        if (type == pedagogical::samplerInstrumentType)
        {
            EXPECT_TRUE (model().setInstrumentType (id, type, sine ("sinus.wav", 220.0)));
            model().findInstrumentTrack (id)->samplerRootNote = playedNote;
        }
        else if (type != pedagogical::synthInstrumentType)
        {
            EXPECT_TRUE (model().setInstrumentType (id, type, {}));
        }
        auto& clip = model().addMidiClip (*model().findInstrumentTrack (id), 0.0, 4.0, "Notes");
        model().addMidiNote (clip, playedNote, 0.0, 2.0, 100);

        m.syncEngineFromProject (false);
        m.rememberSavedProjectState();
        dialogs.shown.clear();
        return id;
    }

    // A mono sine of two seconds at 48 kHz in the test's folder.
    juce::File sine (const juce::String& name, double hz)
    {
        return enginetest::writeWav (home.folder.getChildFile (name), 1, 48000.0, 96000, [hz] (int, int i) {
            return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 48000.0);
        });
    }

    const pedagogical::InstrumentTrack& track (const juce::String& id) { return *model().findInstrumentTrack (id); }

    template <typename Editor>
    static Editor* editorIn (EditorWindowList& windows, const juce::String& windowId)
    {
        auto* window = dynamic_cast<ModelessEditorWindow*> (findEditorWindow (windows, windowId));
        return window != nullptr ? dynamic_cast<Editor*> (window->getEditor()) : nullptr;
    }

    InstrumentEditorComponent* instrumentEditor (const juce::String& id)
    {
        return editorIn<InstrumentEditorComponent> (MainComponentTestAccess::editorWindows (*main), "instrument:" + id);
    }

    GrooveboxEditorComponent* grooveboxEditor (const juce::String& id)
    {
        return editorIn<GrooveboxEditorComponent> (MainComponentTestAccess::grooveboxWindows (*main), "groovebox:" + id);
    }

    // Enough ticks of the editor's own timer for a poll even in a window in the background.
    template <typename Editor>
    static void poll (Editor& editor)
    {
        for (int i = 0; i < 6; ++i)
            editor.timerCallback();
    }

    engine::AudioTrack* engineTrack (const juce::String& id) { return findInstrumentEngineTrack (main->getEdit(), model(), id); }

    engine::FourOscPlugin* synthPlugin (const juce::String& id)
    {
        auto* t = engineTrack (id);
        return t != nullptr ? t->getPluginList().findFirst<engine::FourOscPlugin>() : nullptr;
    }

    pedagogical::PedagogicalSamplerPlugin* samplerPlugin (const juce::String& id)
    {
        auto* t = engineTrack (id);
        return t != nullptr ? t->getPluginList().findFirst<pedagogical::PedagogicalSamplerPlugin>() : nullptr;
    }

    enginetest::DummyAudioDevice& device() { return *enginetest::getDummyDevice (main->getEngine().getDeviceManager()); }

};
} // namespace zendrel::test
