// The main window's 30 Hz timer on the complete reference project (bench/ReferenceDocument.h:
// 64 tracks, 2,000 clips, 20,000 notes), opened as the program opens it, at 1920 × 1080 with
// the mixer shown unfolded, on an audio device whose thread runs in real time.
//
// BM_MainWindowAtRest and BM_MainWindowPlaying run the window for 150 ticks (5 s) of real time:
// the ticks, the messages between them, and the painting of what the ticks asked to repaint, into
// an image, as the Linux window paints. They print the message thread's CPU time as a share of
// one core and the area asked for per tick. Goals: below 2 % at rest, below 10 % playing.
//
// BM_TimerTick times one tick alone, without the painting it causes (goal 1 ms); the second
// case changes one track's input before every tick, so the input meter clients are made again.
#include "app/MainComponent.h"

#include "ReferenceDocument.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/RepaintRecorder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>

namespace juce
{
// The message loop's own wait for the next event (JUCE's, not in its headers).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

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
constexpr int blockSize = 256;

// A device with eight silent inputs whose thread asks for a block every 256 samples at 48 kHz,
// as a sound card does.
class RealTimeDevice : public juce::AudioIODevice
{
public:
    RealTimeDevice() : juce::AudioIODevice ("Bench", "Bench") {}
    ~RealTimeDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override
    {
        juce::StringArray names;
        for (int i = 1; i <= 8; ++i)
            names.add ("In " + juce::String (i));
        return names;
    }
    juce::Array<double> getAvailableSampleRates() override { return { referencedocument::sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        activeIns = ins;
        activeOuts = outs;
        opened = true;
        return {};
    }
    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override
    {
        stop();
        if (callback == nullptr)
            return;
        callback->audioDeviceAboutToStart (this);
        running = true;
        thread = std::thread ([this, callback] { run (*callback); });
        current = callback;
    }
    void stop() override
    {
        running = false;
        if (thread.joinable())
            thread.join();
        if (auto* callback = std::exchange (current, nullptr))
            callback->audioDeviceStopped();
    }
    bool isPlaying() override { return running; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return referencedocument::sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void run (juce::AudioIODeviceCallback& callback)
    {
        const int ins = juce::jmax (1, activeIns.countNumberOfSetBits());
        juce::AudioBuffer<float> input (ins, blockSize), output (2, blockSize);
        input.clear();
        const auto period = std::chrono::duration<double> (blockSize / referencedocument::sampleRate);
        auto next = std::chrono::steady_clock::now();
        while (running)
        {
            callback.audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), activeIns.countNumberOfSetBits(),
                                                       output.getArrayOfWritePointers(), 2, blockSize, {});
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    juce::BigInteger activeIns, activeOuts;
    bool opened = false;
    std::atomic<bool> running { false };
    std::thread thread;
    juce::AudioIODeviceCallback* current = nullptr;
};

struct RealTimeAudio : engine::AudioBackend
{
    struct Type : juce::AudioIODeviceType
    {
        Type() : juce::AudioIODeviceType ("Bench") {}
        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override { return { "Bench" }; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
        bool hasSeparateInputsAndOutputs() const override { return false; }
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new RealTimeDevice(); }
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

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

struct Fixture
{
    Fixture()
    {
        zendrel::test::ignoreXErrorsLikeTheApplication();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zendrel-timer-bench", {}, false);
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        const auto document = referencedocument::writeReferenceDocument (folder.getChildFile ("Reference"));

        main = std::make_unique<zendrel::MainComponent> (false, [] (engine::Engine& e) {
            e.setDeviceBackends (std::make_unique<RealTimeAudio>(), std::make_unique<NoMidi>());
            e.getDeviceManager().initialise (8, 2);
        });
        main->stopTimer(); // the bench ticks, and counts its ticks
        main->loadProjectFromFile (document);
        window = std::make_unique<zendrel::test::RepaintRecorder> (*main, 1920, 1080);

        // The first ticks make the meter clients and show the device; then the waveforms are read.
        run (30, false);
        while (! waveformsLoaded())
            run (1, false);
        run (5, false);
        window->paintWhole();
    }

    bool waveformsLoaded() const
    {
        for (const auto& entry : main->getArrangementView()->thumbnails)
            if (! entry->thumbnail.isFullyLoaded())
                return false;
        return true;
    }

    ~Fixture()
    {
        window.reset();
        main.reset();
        folder.deleteRecursively();
    }

    struct Run
    {
        double cpuShare = 0.0;
        double pixelsPerTick = 0.0;
    };

    // Ticks at 30 Hz from a timer, as the program's own timer does, the message loop sleeping
    // between events as the program's does; after each tick the window paints what it was asked for.
    Run run (int ticks, bool measured = true)
    {
        struct Ticker : juce::Timer
        {
            std::function<void()> onTick;
            void timerCallback() override { onTick(); }
        };

        int done = 0;
        juce::int64 pixels = 0;
        Ticker ticker;
        ticker.onTick = [&] {
            zendrel::MainComponentTestAccess::tick (*main);
            const auto painted = window->paintRequested();
            pixels += zendrel::test::RepaintRecorder::areaOf (painted);
            ++done;
        };

        const auto startWall = std::chrono::steady_clock::now();
        const auto startCpu = threadCpuSeconds();
        ticker.startTimerHz (30);
        while (done < ticks)
            juce::dispatchNextMessageOnSystemQueue (false);
        ticker.stopTimer();

        if (! measured)
            return {};
        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - startWall).count();
        return { (threadCpuSeconds() - startCpu) / wall, (double) pixels / ticks };
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder;
    std::unique_ptr<zendrel::MainComponent> main;
    std::unique_ptr<zendrel::test::RepaintRecorder> window;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void report (benchmark::State& state, const Fixture::Run& r)
{
    state.counters["cpuPercentOfACore"] = r.cpuShare * 100.0;
    state.counters["pixelsPerTick"] = r.pixelsPerTick;
    state.counters["windowPercentPerTick"] = r.pixelsPerTick / (1920.0 * 1080.0) * 100.0;
}

void BM_MainWindowAtRest (benchmark::State& state)
{
    auto& f = fixture();
    f.main->getEdit()->getTransport().stop();
    f.run (5, false);
    for (auto _ : state)
        report (state, f.run (150));
}
BENCHMARK (BM_MainWindowAtRest)->Iterations (1)->Unit (benchmark::kSecond);

void BM_MainWindowPlaying (benchmark::State& state)
{
    auto& f = fixture();
    auto& transport = f.main->getEdit()->getTransport();
    transport.setPosition (0.0);
    transport.play();
    f.run (5, false);
    for (auto _ : state)
        report (state, f.run (150));
    transport.stop();
}
BENCHMARK (BM_MainWindowPlaying)->Iterations (1)->Unit (benchmark::kSecond);

void BM_TimerTick (benchmark::State& state)
{
    auto& f = fixture();
    f.main->getEdit()->getTransport().play();
    for (auto _ : state)
        zendrel::MainComponentTestAccess::tick (*f.main);
    f.main->getEdit()->getTransport().stop();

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
