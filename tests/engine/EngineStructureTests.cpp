#include "EngineTestSupport.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <thread>

using namespace engine;
using namespace enginetest;

namespace
{
constexpr double rate = 48000.0;

TEST (EngineObjects, BuiltInTypesAreRegisteredOnceFirstWins)
{
    TestEngine te;
    auto& pm = te.engine.getPluginManager();
    auto edit = te.makeEdit();

    for (auto* type : { "volume", "level", "auxsend", "auxreturn", "chorus", "4osc" })
    {
        auto p = edit->getPluginCache().createNewPlugin (type);
        ASSERT_NE (p, nullptr) << type;
        EXPECT_EQ (p->getPluginType(), juce::String (type));
        EXPECT_FALSE (p->isInitialised()); // creating only constructs
    }
    EXPECT_EQ (edit->getPluginCache().createNewPlugin ("nope"), nullptr);

    struct Impostor : BuiltInTypeBase
    {
        Impostor() : BuiltInTypeBase ("volume") {}
        Plugin::Ptr create (const PluginCreationInfo& i) override { return Plugin::Ptr (new ProbePlugin (i)); }
    };
    const auto before = pm.getNumTypes();
    pm.createBuiltInType (std::make_unique<Impostor>());
    EXPECT_EQ (pm.getNumTypes(), before);
    EXPECT_NE (dynamic_cast<VolumeAndPanPlugin*> (edit->getPluginCache().createNewPlugin ("volume").get()), nullptr);
}

TEST (EngineObjects, TracksListsAndClips)
{
    TestEngine te;
    auto edit = te.makeEdit (2);
    edit->ensureNumberOfAudioTracks (1); // never removes
    ASSERT_EQ (getAudioTracks (*edit).size(), 2);

    for (auto* list : { &edit->getAudioTrack (0)->getPluginList(), &edit->getMasterPluginList() })
    {
        ASSERT_EQ (list->size(), 2);
        EXPECT_NE (dynamic_cast<VolumeAndPanPlugin*> ((*list)[0]), nullptr);
        EXPECT_NE (dynamic_cast<LevelMeterPlugin*> ((*list)[1]), nullptr);
    }
    EXPECT_EQ (edit->getMasterVolumePlugin(), edit->getMasterPluginList()[0]);

    auto* t = edit->getAudioTrack (0);
    t->setName (juce::String::repeatedString ("é", 80));
    EXPECT_EQ (t->getName().length(), AudioTrack::maxNameLength);

    // A plugin sits in one list once; another edit's plugin is refused.
    auto other = te.makeEdit (1);
    EXPECT_FALSE (t->getPluginList().insertPlugin (other->getPluginCache().createNewPlugin ("level"), 0));
    EXPECT_FALSE (t->getPluginList().insertPlugin (t->getPluginList()[0], 0));
    EXPECT_TRUE (t->getPluginList().movePlugin (0, 1));
    EXPECT_NE (dynamic_cast<LevelMeterPlugin*> (t->getPluginList()[0]), nullptr);

    // Clips: unreadable media and empty ranges are refused.
    EXPECT_EQ (t->insertWaveClip ("x", te.folder.getChildFile ("missing.wav"), { 0.0, 1.0, 0.0 }), nullptr);
    te.folder.getChildFile ("junk.wav").replaceWithText ("not audio");
    EXPECT_EQ (t->insertWaveClip ("x", te.folder.getChildFile ("junk.wav"), { 0.0, 1.0, 0.0 }), nullptr);
    auto dc = writeDc (te.folder.getChildFile ("dc.wav"), 1, rate, 1.0, 0.5f);
    EXPECT_EQ (t->insertWaveClip ("x", dc, { 1.0, 1.0, 0.0 }), nullptr);
    EXPECT_EQ (t->insertMIDIClip ("m", { 2.0, 1.0 }), nullptr);

    auto* a = t->insertWaveClip ("a", dc, { 0.0, 1.0, 0.0 });
    auto* b = t->insertWaveClip ("b", dc, { 0.5, 3.0, 0.0 }, true); // replaces a
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (t->getClips().size(), 1);
    EXPECT_FALSE (a->isOnTrack());
    EXPECT_DOUBLE_EQ (edit->getLength(), 3.0);
}

// File headers are read once per version of a file: one written again at the same path (a new
// recording, a converted import) is read again, for new clips and for playback.
TEST (EngineObjects, AFileWrittenAgainAtTheSamePathIsReadAgain)
{
    TestEngine te;
    const auto file = te.folder.getChildFile ("take.wav");
    writeDc (file, 1, rate, 1.0, 0.25f);
    auto edit = te.makeEdit (2);
    auto* first = edit->getAudioTrack (0)->insertWaveClip ("a", file, { 0.0, 1.0, 0.0 });
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getAudioFileInfo().numChannels, 1);

    writeDc (file, 2, rate, 2.0, 0.5f);
    auto* second = edit->getAudioTrack (1)->insertWaveClip ("b", file, { 0.0, 2.0, 0.0 });
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getAudioFileInfo().numChannels, 2);
    EXPECT_EQ (second->getAudioFileInfo().lengthInSamples, 96000);

    file.deleteFile();
    EXPECT_EQ (edit->getAudioTrack (0)->insertWaveClip ("c", file, { 3.0, 4.0, 0.0 }), nullptr) << "gone";
}

TEST (EngineObjects, SplitKeepsTheSoundAndDividesFadesAndOffsets)
{
    TestEngine te;
    auto ramp = writeWav (te.folder.getChildFile ("ramp.wav"), 1, rate, 192000, [] (int, int i) { return (float) i / 192000.0f; });
    auto edit = te.makeEdit (1);
    auto* t = edit->getAudioTrack (0);
    auto* clip = t->insertWaveClip ("c", ramp, { 1.0, 3.0, 0.5 });
    ASSERT_NE (clip, nullptr);
    clip->setFadeIn (0.3);
    clip->setFadeOut (0.4);
    clip->setGainDB (-3.0f);

    OfflineDriver before (*edit);
    auto whole = before.run (4 * 48000);

    EXPECT_EQ (split (*clip, 1.0), nullptr);
    EXPECT_EQ (split (*clip, 3.0), nullptr);
    auto* right = split (*clip, 2.25);
    ASSERT_NE (right, nullptr);
    EXPECT_EQ (t->getClips().size(), 2);
    EXPECT_EQ (t->getClips()[1].get(), right);
    EXPECT_DOUBLE_EQ (clip->getPosition().end, 2.25);
    EXPECT_DOUBLE_EQ (right->getPosition().start, 2.25);
    EXPECT_DOUBLE_EQ (right->getPosition().end, 3.0);
    EXPECT_DOUBLE_EQ (right->getPosition().offset, 1.75);
    EXPECT_DOUBLE_EQ (clip->getFadeIn(), 0.3);
    EXPECT_DOUBLE_EQ (clip->getFadeOut(), 0.0);
    EXPECT_DOUBLE_EQ (right->getFadeIn(), 0.0);
    EXPECT_DOUBLE_EQ (right->getFadeOut(), 0.4);
    EXPECT_FLOAT_EQ (right->getGainDB(), -3.0f);

    OfflineDriver after (*edit);
    auto parts = after.run (4 * 48000);
    for (int i = 0; i < whole.getNumSamples(); i += 7)
        ASSERT_FLOAT_EQ (whole.getSample (0, i), parts.getSample (0, i)) << i;
}

// The graph reads a clip's start, end and offset while the message thread moves the clip: it
// sees one position or the other, never the start of one with the end or offset of the other.
TEST (EngineObjects, AClipPositionIsReadWholeWhileItMoves)
{
    TestEngine te;
    auto edit = te.makeEdit (1);
    auto* clip = edit->getAudioTrack (0)->insertMIDIClip ("m", { 0.0, 1.0 });
    ASSERT_NE (clip, nullptr);

    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, reads { 0 };
    std::thread audio ([&]
    {
        ClipPosition p;
        while (! done.load())
        {
            if (! clip->readPosition (p))
                continue;
            // Every position written below has end = start + 1 and offset = 2 x start.
            if (p.end != p.start + 1.0 || p.offset != 2.0 * p.start)
                torn.fetch_add (1);
            reads.fetch_add (1);
        }
    });

    for (int i = 0; i < 2000000 && torn.load() == 0; ++i)
    {
        const double s = (i % 2 == 0) ? 10.0 : 3.0;
        clip->setPosition ({ s, s + 1.0, 2.0 * s });
    }
    done.store (true);
    audio.join();
    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (torn.load(), 0);
}

// Settings are written a moment after a burst of changes, not at each one, and at exit; a
// write that fails loses nothing.
TEST (EngineObjects, PropertyStorageWritesAfterAMomentAndAtExit)
{
    TestEngine te;
    const auto file = te.folder.getChildFile ("props.xml");
    auto read = [&] (const juce::String& name)
    {
        PropertyStorage reopened ("other");
        reopened.setPropertiesFile (file);
        return reopened.getCustomProperty (name).toString();
    };

    {
        PropertyStorage storage ("test");
        storage.setPropertiesFile (file);
        for (int i = 0; i < 100; ++i)
            storage.setCustomProperty ("zendrelMidiLearnMappings", "[{\"a\":" + juce::String (i) + "}]");
        EXPECT_FALSE (file.existsAsFile()) << "no write at each change";

        juce::MessageManager::getInstance()->runDispatchLoopUntil (PropertyStorage::saveDelayMs + 300);
        EXPECT_EQ (read ("zendrelMidiLearnMappings"), "[{\"a\":99}]") << "written after the delay";

        storage.setCustomProperty ("late", "kept");
    }
    EXPECT_EQ (read ("late"), "kept") << "written when the storage goes";
    EXPECT_EQ (read ("absent"), "");

    // A folder that cannot be made (a file stands in its way): the value stays, and is written
    // once the way is clear.
    const auto blocked = te.folder.getChildFile ("blocked");
    blocked.replaceWithText ("not a folder");
    PropertyStorage storage ("test");
    storage.setPropertiesFile (blocked.getChildFile ("props.xml"));
    storage.setCustomProperty ("key", "value");
    EXPECT_FALSE (storage.flush());
    EXPECT_EQ (storage.getCustomProperty ("key").toString(), "value");
    blocked.deleteFile();
    EXPECT_TRUE (storage.flush());
    EXPECT_TRUE (blocked.getChildFile ("props.xml").loadFileAsString().contains ("value"));
}

TEST (EngineObjects, LevelMeasurerClientsTakeAndClearTheirOwnPeaks)
{
    TestEngine te;
    auto edit = te.makeEdit (1);
    auto* t = edit->getAudioTrack (0);
    ASSERT_NE (t->insertWaveClip ("c", writeDc (te.folder.getChildFile ("dc.wav"), 1, rate, 1.0, 0.5f), { 0.0, 1.0, 0.0 }), nullptr);

    LevelMeasurer::Client first, second;
    auto& measurer = t->getLevelMeterPlugin()->measurer;
    ASSERT_TRUE (measurer.addClient (first));
    ASSERT_TRUE (measurer.addClient (second));

    OfflineDriver d (*edit);
    d.run (4800);
    EXPECT_NEAR (first.getAndClearAudioLevel (0).dB, -6.02f, 0.01f);
    EXPECT_NEAR (first.getAndClearAudioLevel (1).dB, -6.02f, 0.01f);
    EXPECT_EQ (first.getNumChannelsUsed(), 2);
    EXPECT_EQ (first.getAndClearAudioLevel (0).dB, -100.0f); // cleared by the first read
    EXPECT_NEAR (second.getAndClearAudioLevel (0).dB, -6.02f, 0.01f); // its own copy

    // The master measurer hears the sum; a client outliving its measurer reads the floor.
    LevelMeasurer::Client masterClient;
    edit->getMasterLevelMeasurer()->addClient (masterClient);
    d.run (4800);
    EXPECT_NEAR (masterClient.getAndClearAudioLevel (0).dB, -6.02f, 0.01f);
    d.context.reset();
    edit.reset();
    EXPECT_FALSE (masterClient.isAttached());
    EXPECT_EQ (masterClient.getAndClearAudioLevel (0).dB, -100.0f);
}

// A driver thread plays the edit as a device would, while the message thread changes the
// structure: playback never stops, and a removed plugin is called at most in the block under
// way at its removal, then deinitialised on the message thread. A clip moved away and back is
// heard where it is within a few blocks.
TEST (EngineStructure, PluginsAndClipsChangeWhilePlayingUnderALiveDriver)
{
    TestEngine te;
    auto edit = te.makeEdit (1);
    auto* t = edit->getAudioTrack (0);
    auto* first = t->insertWaveClip ("c", writeDc (te.folder.getChildFile ("dc.wav"), 1, rate, 30.0, 0.25f), { 0.0, 30.0, 0.0 });
    ASSERT_NE (first, nullptr);

    auto& transport = edit->getTransport();
    transport.setPlaybackFormat (rate, 256);
    transport.play();
    auto* context = transport.getCurrentPlaybackContext();
    context->setDrivenFromAnotherThread (true);

    std::atomic<bool> running { true };
    std::atomic<float> lastSample { 0.0f };
    std::atomic<int> blocks { 0 };
    std::thread driver ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        while (running.load())
        {
            callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 256); });
            lastSample.store (block.getSample (0, 255));
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });
    auto waitBlocks = [&] (int n) { const auto target = blocks.load() + n; while (blocks.load() < target) std::this_thread::yield(); };

    waitBlocks (5);
    EXPECT_NEAR (lastSample.load(), 0.25f, 1.0e-5);

    Plugin::Ptr probePtr (new ProbePlugin ({ *edit, "testProbe", true }));
    auto* probe = static_cast<ProbePlugin*> (probePtr.get());
    t->getPluginList().insertPlugin (probePtr, 0);
    transport.dispatchPendingUpdates();
    waitBlocks (5);
    EXPECT_GT (probe->calls.load(), 0);
    EXPECT_EQ (probe->initialiseCount, 1);

    auto* second = t->insertWaveClip ("d", te.folder.getChildFile ("dc.wav"), { 0.0, 30.0, 0.0 });
    transport.dispatchPendingUpdates();
    waitBlocks (5);
    EXPECT_NEAR (lastSample.load(), 0.5f, 1.0e-5);

    t->getPluginList().removePlugin (probe);
    waitBlocks (2);
    const auto callsAfterRemoval = probe->calls.load();
    t->removeClip (second);
    waitBlocks (5);
    EXPECT_EQ (probe->calls.load(), callsAfterRemoval);
    for (int i = 0; i < 100 && probe->deinitialiseCount == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (probe->deinitialiseCount, 1);
    EXPECT_NEAR (lastSample.load(), 0.25f, 1.0e-5);

    first->setPosition ({ 100.0, 130.0, 0.0 });
    waitBlocks (3);
    EXPECT_EQ (lastSample.load(), 0.0f);
    first->setPosition ({ 0.0, 30.0, 0.0 });
    waitBlocks (3);
    EXPECT_NEAR (lastSample.load(), 0.25f, 1.0e-5);
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_GT (transport.getPosition(), 0.0);

    running.store (false);
    driver.join();
    context->setDrivenFromAnotherThread (false);
}

// A device stand-in: its own thread calls process() on whatever context is attached.
struct ThreadDriver : PlaybackContextDriver
{
    ThreadDriver() : thread ([this] { run(); }) {}
    ~ThreadDriver() override
    {
        stopping.store (true);
        thread.join();
    }

    void attachContext (EditPlaybackContext* c) override
    {
        attached.store (c);
        ++attachCalls;
        while (inCallback.load()) // the previous context may be in use until this returns
            std::this_thread::yield();
    }

    void run()
    {
        juce::AudioBuffer<float> block (2, 256);
        while (! stopping.load())
        {
            inCallback.store (true);
            if (auto* c = attached.load())
            {
                callInRealtimeContext ([&] { c->process (block.getArrayOfWritePointers(), 2, 256); });
                blocks.fetch_add (1);
            }
            inCallback.store (false);
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    }

    std::atomic<EditPlaybackContext*> attached { nullptr };
    std::atomic<bool> inCallback { false }, stopping { false };
    std::atomic<int> blocks { 0 };
    int attachCalls = 0;
    std::thread thread;
};

TEST (EngineStructure, ALiveDriverIsAttachedAndDetachedWithTheContext)
{
    TestEngine te;
    ThreadDriver driver;
    {
        auto edit = te.makeEdit (2);
        auto& transport = edit->getTransport();
        transport.setContextDriver (&driver);
        transport.play();
        EXPECT_EQ (driver.attached.load(), transport.getCurrentPlaybackContext());
        while (transport.getPosition() < 0.05)
            std::this_thread::yield();

        // Structural changes while the driver runs, then a rate change that reallocates.
        edit->getAudioTrack (0)->getPluginList().insertPlugin (edit->getPluginCache().createNewPlugin ("auxsend"), 0);
        edit->getAudioTrack (1)->getPluginList().removePlugin (edit->getAudioTrack (1)->getPluginList()[0]);
        transport.setPlaybackFormat (48000.0, 256);
        EXPECT_TRUE (transport.isPlaying());
        EXPECT_EQ (driver.attached.load(), transport.getCurrentPlaybackContext());

        transport.freePlaybackContext();
        EXPECT_EQ (driver.attached.load(), nullptr);
        transport.play();
        // The edit goes while its context is driven: it detaches first.
    }
    EXPECT_EQ (driver.attached.load(), nullptr);
    EXPECT_GE (driver.attachCalls, 5);
}

// A driver that stops calling without saying so: a removal returns at once, and the driver,
// when it resumes, takes the new plan before calling anything.
TEST (EngineStructure, AStalledDriverTakesTheNewPlanFirstWhenItResumes)
{
    TestEngine te;
    auto edit = te.makeEdit (1);
    Plugin::Ptr probePtr (new ProbePlugin ({ *edit, "testProbe", true }));
    auto* probe = static_cast<ProbePlugin*> (probePtr.get());
    auto& list = edit->getAudioTrack (0)->getPluginList();
    list.insertPlugin (probePtr, 0);

    auto& transport = edit->getTransport();
    transport.play();
    auto* context = transport.getCurrentPlaybackContext();
    juce::AudioBuffer<float> block (2, 128);
    auto runBlock = [&] { callInRealtimeContext ([&] { context->process (block.getArrayOfWritePointers(), 2, 128); }); };
    runBlock();
    ASSERT_EQ (probe->calls.load(), 1);

    context->setDrivenFromAnotherThread (true);
    list.removePlugin (probe);    // nobody takes the plan
    list.movePlugin (0, 1);       // replaces the plan still waiting
    runBlock();
    EXPECT_EQ (probe->calls.load(), 1);
    EXPECT_EQ (probe->deinitialiseCount, 0); // freed with the old plan, at the next change
    list.movePlugin (0, 1);
    runBlock();
    EXPECT_EQ (probe->deinitialiseCount, 1);
    EXPECT_EQ (probe->calls.load(), 1);
    context->setDrivenFromAnotherThread (false);
}

// Whether the page cache holds a file's bytes [from, to), seen through a mapping of our own.
struct PageCacheProbe
{
    explicit PageCacheProbe (const juce::File& f)
    {
        fd = ::open (f.getFullPathName().toRawUTF8(), O_RDONLY);
        size = (size_t) f.getSize();
        map = ::mmap (nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    }
    ~PageCacheProbe()
    {
        ::munmap (map, size);
        ::close (fd);
    }
    // Drops the file's clean pages from the page cache; false when the system keeps them.
    bool evict() const
    {
        ::fdatasync (fd);
        ::posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
        return ! resident (0, size);
    }
    bool resident (size_t from, size_t to) const
    {
        const auto page = (size_t) ::sysconf (_SC_PAGESIZE);
        from -= from % page;
        std::vector<unsigned char> pages ((to - from + page - 1) / page);
        if (::mincore (static_cast<char*> (map) + from, to - from, pages.data()) != 0)
            return false;
        for (auto p : pages)
            if ((p & 1) == 0)
                return false;
        return true;
    }
    int fd = -1;
    size_t size = 0;
    void* map = nullptr;
};

// Live playback never leaves the audio thread to fetch clip audio from the disk: the part of a
// clip's file ahead of the play position is brought into memory by another thread.
TEST (EngineStructure, ClipAudioAheadOfThePlayheadIsInMemoryBeforeTheAudioThreadReadsIt)
{
    TestEngine te;
    const auto file = writeDc (te.folder.getChildFile ("long.wav"), 1, rate, 20.0, 0.5f);
    auto edit = te.makeEdit (1);
    ASSERT_NE (edit->getAudioTrack (0)->insertWaveClip ("c", file, { 0.0, 20.0, 0.0 }), nullptr);

    PageCacheProbe probe (file);
    if (! probe.evict())
        GTEST_SKIP() << "this system keeps the file in memory whatever is asked";

    // 4 bytes a sample, after a header of at most a page: the region from 10.1 s to 12 s.
    const auto bytesAt = [] (double seconds) { return (size_t) (4096 + seconds * rate * 4); };
    auto& transport = edit->getTransport();
    transport.setPosition (10.0);
    transport.ensureContextAllocated();

    bool resident = false;
    for (int ms = 0; ms < 3000 && ! resident; ms += 10)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        resident = probe.resident (bytesAt (10.1), bytesAt (12.0));
    }
    EXPECT_TRUE (resident);
}

TEST (EngineStructure, ContextLifecycleAndReinitialisation)
{
    TestEngine te;
    auto edit = te.makeEdit (1);
    Plugin::Ptr probePtr (new ProbePlugin ({ *edit, "testProbe", true }));
    auto* probe = static_cast<ProbePlugin*> (probePtr.get());
    edit->getAudioTrack (0)->getPluginList().insertPlugin (probePtr, 0);
    EXPECT_EQ (probe->initialiseCount, 0); // not before a graph uses it

    auto& transport = edit->getTransport();
    transport.ensureContextAllocated();
    EXPECT_EQ (probe->initialiseCount, 1);
    transport.ensureContextAllocated(); // already there
    EXPECT_EQ (probe->initialiseCount, 1);
    transport.setPlaybackFormat (96000.0, 128); // a new rate re-initialises
    EXPECT_EQ (probe->initialiseCount, 2);
    EXPECT_EQ (probe->getSampleRate(), 96000.0);

    {
        Edit::ScopedRenderStatus status (*edit, true);
        EXPECT_FALSE (transport.isPlayContextActive());
        transport.ensureContextAllocated(); // refused while rendering
        EXPECT_FALSE (transport.isPlayContextActive());
    }
    EXPECT_TRUE (transport.isPlayContextActive());

    transport.setPosition (12.5);
    EXPECT_DOUBLE_EQ (transport.getPosition(), 12.5);
    transport.freePlaybackContext();
    EXPECT_FALSE (transport.isPlayContextActive());
    EXPECT_EQ (probe->deinitialiseCount, probe->initialiseCount);
    EXPECT_DOUBLE_EQ (transport.getPosition(), 12.5);
}
} // namespace
