/*
 * Rewrites one file at a new length and reads that length back, so 1000 or 3000 tells which
 * version on disk the cache answered from. Snapshots are opened and closed by scope, and the
 * checks run inside, between and after them.
 */
#include "EngineTestSupport.h"

#include <engine/AudioFileCache.h>

// A file replaced while the cache knows it is read again, except within one snapshot of
// versions (a rebuild), whose end forgets what it saw.
TEST (AudioFileCache, AFileReplacedIsReadAgainOnceTheSnapshotEnds)
{
    enginetest::TestEngine t;
    auto& cache = t.engine.getAudioFileCache();
    const auto file = t.folder.getChildFile ("take.wav");
    const auto silence = [] (int, int) { return 0.0f; };

    enginetest::writeWav (file, 1, 48000.0, 1000, silence);
    EXPECT_EQ (cache.readInfo (file).lengthInSamples, 1000);

    {
        engine::AudioFileCache::ScopedVersionSnapshot versions (cache);
        // This read comes before the rewrite, so the outer snapshot has already seen the
        // 1000-sample version when the file changes.
        EXPECT_EQ (cache.readInfo (file).lengthInSamples, 1000);
        {
            engine::AudioFileCache::ScopedVersionSnapshot nested (cache);
            enginetest::writeWav (file, 1, 48000.0, 3000, silence);
            EXPECT_EQ (cache.readInfo (file).lengthInSamples, 1000) << "one version per snapshot";
        }
        EXPECT_EQ (cache.readInfo (file).lengthInSamples, 1000) << "the outer snapshot still holds";
    }

    EXPECT_EQ (cache.readInfo (file).lengthInSamples, 3000);
    ASSERT_NE (cache.getSource (file), nullptr);
    // The source has to follow the new version too, not just the info.
    EXPECT_EQ (cache.getSource (file)->getInfo().lengthInSamples, 3000);

    file.deleteFile();
    {
        engine::AudioFileCache::ScopedVersionSnapshot versions (cache);
        EXPECT_FALSE (cache.readInfo (file).isValid()) << "a file gone before the snapshot is gone within it";
    }
}
