// One tick of the main window's 30 Hz timer on a project of 64 tracks (48 audio tracks with 1,000
// clips on eight device inputs, 12 instrument tracks, 2 groups, 2 auxiliaries), the mixer shown
// expanded and the transport running: 64 track meters, 48 input meters and the master are read,
// the playhead, clock and transport buttons are refreshed. The goal is 1 ms a tick.
//
// The steady tick holds its meter clients; the second case changes one track's input before
// every tick, so the input clients are made again each time.
#include "app/MainComponent.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace zendrel
{
struct MainComponentTestAccess
{
    static pedagogical::ProjectModel& project (MainComponent& m) { return m.project; }
    static void tick (MainComponent& m) { m.timerCallback(); }
};
} // namespace zendrel

namespace
{
// A device with eight inputs that never calls back: the engine sees its inputs, nothing plays.
class SilentDevice : public juce::AudioIODevice
{
public:
    SilentDevice() : juce::AudioIODevice ("Silent", "Silent") {}
    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override
    {
        juce::StringArray names;
        for (int i = 1; i <= 8; ++i)
            names.add ("In " + juce::String (i));
        return names;
    }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        activeIns = ins;
        activeOuts = outs;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override
    {
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
    }
    void stop() override {}
    bool isPlaying() override { return opened; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger activeIns, activeOuts;
    bool opened = false;
};

struct SilentAudio : engine::AudioBackend
{
    struct Type : juce::AudioIODeviceType
    {
        Type() : juce::AudioIODeviceType ("Silent") {}
        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override { return { "Silent" }; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
        bool hasSeparateInputsAndOutputs() const override { return false; }
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new SilentDevice(); }
    };

    void createDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override { types.add (new Type()); }
};

struct NoMidi : engine::MidiBackend
{
    juce::Array<engine::MidiPortInfo> getInputs() override { return {}; }
    juce::Array<engine::MidiPortInfo> getOutputs() override { return {}; }
    void setInputOpen (const juce::String&, bool) override {}
    std::unique_ptr<engine::MidiOutputPort> openOutput (const juce::String&) override { return {}; }
};

// Short silent takes the clips share, mono and stereo.
juce::File writeTake (const juce::File& file, int channels)
{
    juce::AudioBuffer<float> silence (channels, 48000);
    silence.clear();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0,
                                                                          (unsigned int) channels, 16, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    return file;
}

void buildLargeProject (pedagogical::ProjectModel& model, const juce::File& folder)
{
    const auto monoTake = writeTake (folder.getChildFile ("mono.wav"), 1);
    const auto stereoTake = writeTake (folder.getChildFile ("stereo.wav"), 2);
    model.addAuxTrack();
    model.addAuxTrack();
    model.addGroupTrack ("A");
    model.addGroupTrack ("B");

    int clips = 0;
    for (int t = 0; t < 48; ++t)
    {
        const bool stereo = t % 3 == 0;
        auto& track = model.addAudioTrack (stereo ? 2 : 1, {});
        track.inputName = stereo ? "In " + juce::String (1 + (t % 4) * 2) + " + In " + juce::String (2 + (t % 4) * 2)
                                 : "In " + juce::String (1 + t % 8);
        for (int c = 0; c < 1000 / 48 + (t < 1000 % 48 ? 1 : 0); ++c, ++clips)
        {
            auto& clip = model.appendAudioClip (track, stereo ? stereoTake : monoTake, 1.0);
            clip.startSeconds = c * 1.5;
            clip.startBeats = clip.startSeconds * model.tempo / 60.0;
        }
    }

    for (int t = 0; t < 12; ++t)
        model.addInstrumentTrack ({});
}

struct Fixture
{
    Fixture()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zendrel-timer-bench", {}, false);
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);

        main = std::make_unique<zendrel::MainComponent> (false, [] (engine::Engine& e) {
            e.setDeviceBackends (std::make_unique<SilentAudio>(), std::make_unique<NoMidi>());
            e.getDeviceManager().initialise (8, 2);
        });
        buildLargeProject (zendrel::MainComponentTestAccess::project (*main), folder);
        main->syncEngineFromProject (false);
        main->setSize (1920, 1080);
        main->getEdit()->getTransport().play();
        zendrel::MainComponentTestAccess::tick (*main); // the meter clients are made
    }

    ~Fixture()
    {
        main.reset();
        folder.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder;
    std::unique_ptr<zendrel::MainComponent> main;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_TimerTick (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        zendrel::MainComponentTestAccess::tick (*f.main);

    const auto& meters = f.main->getMixerView()->getMeterState();
    state.counters["trackMeters"] = (double) meters.stripLevels.size();
    state.counters["inputMeters"] = (double) meters.inputLevels.size();
}
BENCHMARK (BM_TimerTick)->Unit (benchmark::kMicrosecond);

void BM_TimerTickRemakingInputMeters (benchmark::State& state)
{
    auto& f = fixture();
    auto& track = zendrel::MainComponentTestAccess::project (*f.main).tracks.back();
    const auto input = track.inputName;
    bool other = false;
    for (auto _ : state)
    {
        track.inputName = (other = ! other) ? "In 8" : input;
        zendrel::MainComponentTestAccess::tick (*f.main);
    }
    track.inputName = input;
}
BENCHMARK (BM_TimerTickRemakingInputMeters)->Unit (benchmark::kMicrosecond);
} // namespace
