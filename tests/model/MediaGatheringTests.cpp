/*
 * Checks two ways a ProjectModel moves its audio onto new files: gathering clips and samples into
 * the Media folder beside the project file, and converting them to another sample rate. The tests
 * write real files below a scratch folder, build a model whose clips point at them, run one of the
 * operations, then compare the returned flag, the message, the sources stored in the model and the
 * files on disk. Most failure tests put a good file before the bad one, so there is earlier work
 * to undo, and several compare the model with a copy taken just before the call. The two disk-full
 * tests need root, because they mount a tiny tmpfs as the destination.
 */
#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace pedagogical;
using namespace documenttest;

namespace
{
// Builds a clip whose duration matches the 0.1 s files most tests write. The rate is 44100
// whatever the file really holds, so a test can tell whether an operation updated it.
AudioClip clipOn (const juce::File& source, const juce::String& id, double start)
{
    AudioClip clip;
    clip.id = id;
    clip.name = id;
    clip.source = source;
    clip.startSeconds = start;
    clip.durationSeconds = 0.1;
    clip.sourceDurationSeconds = 0.1;
    clip.sourceSampleRate = 44100.0;
    return clip;
}

// Puts one clip per source on a single track, in list order, so clips[n] is the n-th file passed.
// Three sources give c0, c1 and c2 at 0, 1 and 2 seconds; at 0.1 s each they never overlap.
// Passing a file twice makes two clips share it.
ProjectModel projectWithClips (std::initializer_list<juce::File> sources)
{
    ProjectModel m;
    AudioTrack track;
    track.id = "t";
    track.name = "Piste";
    int i = 0;

    for (const auto& source : sources)
    {
        track.clips.push_back (clipOn (source, "c" + juce::String (i), i * 1.0));
        ++i;
    }

    m.tracks.push_back (track);
    return m;
}

// Lists direct children only. A folder that does not exist also gives an empty list, so a size of
// 0 means that no file was left, not that the folder was created.
juce::Array<juce::File> filesIn (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false);
    files.sort();
    return files;
}

// Shared by both suites through aliases, which only change the suite name that gtest reports.
struct MediaFixture : ::testing::Test
{
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in declaration order.
    ScratchFolder scratch;
    juce::File projectFile = scratch / "Projet/song.zendrel";
    juce::File media = scratch / "Projet/Media";
};

using MediaGathering = MediaFixture;

TEST_F (MediaGathering, MediaAlreadyInPlaceCopyNothing)
{
    const auto take = writeSine (media.getChildFile ("take.wav"), 44100, 1, 0.1);
    auto model = projectWithClips ({ take });
    // Starts with a leftover entry to show that the call clears the list even when it copies
    // nothing; otherwise a caller would take /stale for a new copy.
    std::vector<juce::File> copied { juce::File ("/stale") };
    juce::String error;

    ASSERT_TRUE (model.copyMediaIntoProjectFolder (projectFile, error, &copied)) << error;
    EXPECT_TRUE (copied.empty());
    EXPECT_EQ (model.tracks[0].clips[0].source, take);
    EXPECT_EQ (filesIn (media).size(), 1);
}

TEST_F (MediaGathering, SharedFilesAreCopiedOnceAndNamesDoNotCollide)
{
    const auto takeA = writeSine (scratch / "A/take1.wav", 44100, 1, 0.1);
    const auto takeB = writeSine (scratch / "B/take1.wav", 44100, 1, 0.1);
    const auto kickA = writeSine (scratch / "A/kick.wav", 44100, 1, 0.1);
    const auto kickB = writeSine (scratch / "B/kick.wav", 44100, 1, 0.1);
    // Lies inside the project folder but outside Media, so it still has to be copied.
    const auto insideProject = writeSine (scratch / "Projet/Prises/voice.aiff", 44100, 1, 0.1);
    auto model = projectWithClips ({ takeA, takeA, takeB, kickA, kickB, insideProject });

    InstrumentTrack sampler;
    sampler.id = "i";
    sampler.name = "Synth";
    sampler.instrument = "synth"; // switched away from the sampler, still holding its sample
    sampler.samplerSource = writeSine (scratch / "Samples/piano.wav", 44100, 1, 0.1);
    model.instrumentTracks.push_back (sampler);

    std::vector<juce::File> copied;
    juce::String error;
    ASSERT_TRUE (model.copyMediaIntoProjectFolder (projectFile, error, &copied)) << error;

    const auto& clips = model.tracks[0].clips;
    EXPECT_EQ (clips[0].source, media.getChildFile ("take1.wav"));
    EXPECT_EQ (clips[1].source, media.getChildFile ("take1.wav"));
    // A second file of the same name gets a counter. When the stem ends in a digit an underscore
    // comes first, so take1 becomes take1_2 and not take12, while kick simply becomes kick2.
    EXPECT_EQ (clips[2].source, media.getChildFile ("take1_2.wav"));
    EXPECT_EQ (clips[3].source, media.getChildFile ("kick.wav"));
    EXPECT_EQ (clips[4].source, media.getChildFile ("kick2.wav"));
    EXPECT_EQ (clips[5].source, media.getChildFile ("voice.aiff"));
    EXPECT_EQ (model.instrumentTracks[0].samplerSource, media.getChildFile ("piano.wav"));
    // Gathering copies files without resampling, so the stored rate stays as it was.
    EXPECT_EQ (clips[0].sourceSampleRate, 44100.0);

    // Seven references, six clips and one sample, name six distinct files because takeA is used
    // twice. Clip media come first in the list and the instrument's sample last.
    ASSERT_EQ (copied.size(), 6u);
    EXPECT_EQ (copied.front(), media.getChildFile ("take1.wav"));
    EXPECT_EQ (copied.back(), media.getChildFile ("piano.wav"));

    for (const auto& copy : copied)
        EXPECT_TRUE (copy.existsAsFile());

    EXPECT_TRUE (media.getChildFile ("take1_2.wav").hasIdenticalContentTo (takeB));
    EXPECT_TRUE (takeA.existsAsFile()) << "sources stay where they were";
}

TEST_F (MediaGathering, MissingMediumRollsBackEveryCopy)
{
    const auto a = writeSine (scratch / "A/a.wav", 44100, 1, 0.1);
    const auto b = writeSine (scratch / "A/b.wav", 44100, 1, 0.1);
    const auto missing = scratch / "A/missing.wav";
    // The missing file comes after two good ones, so a copy made in clip order has two files to
    // take back before it returns.
    auto model = projectWithClips ({ a, b, missing });
    const auto before = model;
    std::vector<juce::File> copied;
    juce::String error;

    EXPECT_FALSE (model.copyMediaIntoProjectFolder (projectFile, error, &copied));
    EXPECT_EQ (error, fr (u8"Média source introuvable : ") + missing.getFullPathName());
    EXPECT_EQ (differenceBetween (model, before), "");
    EXPECT_TRUE (copied.empty());
    EXPECT_EQ (filesIn (media).size(), 0);
}

TEST_F (MediaGathering, MissingFileInMediaIsStillMissing)
{
    // A path already under Media needs no copy, but that shortcut must not skip the check that the
    // file exists. The null list shows that callers may leave out the report of copies.
    auto model = projectWithClips ({ media.getChildFile ("gone.wav") });
    juce::String error;
    EXPECT_FALSE (model.copyMediaIntoProjectFolder (projectFile, error, nullptr));
    EXPECT_EQ (error, fr (u8"Média source introuvable : ") + media.getChildFile ("gone.wav").getFullPathName());
}

TEST_F (MediaGathering, MissingSampleRollsBackTheClipCopies)
{
    const auto a = writeSine (scratch / "A/a.wav", 44100, 1, 0.1);
    auto model = projectWithClips ({ a });
    InstrumentTrack sampler;
    sampler.id = "i";
    sampler.name = "Sampler";
    sampler.instrument = "sampler";
    // The clip's file is good and only the sample is absent, so the failure belongs to the
    // instrument step and has its own message.
    sampler.samplerSource = scratch / "Samples/none.wav";
    model.instrumentTracks.push_back (sampler);
    // Taken after the sampler is added; an earlier copy would differ from the model even when the
    // call changes nothing.
    const auto before = model;
    juce::String error;

    EXPECT_FALSE (model.copyMediaIntoProjectFolder (projectFile, error, nullptr));
    EXPECT_EQ (error, fr (u8"Échantillon source introuvable : ") + sampler.samplerSource.getFullPathName());
    EXPECT_EQ (differenceBetween (model, before), "");
    EXPECT_EQ (filesIn (media).size(), 0);
}

TEST_F (MediaGathering, MediaFolderThatCannotBeCreated)
{
    // A regular file occupying the Media path makes creating a directory there fail. The clip
    // below gives the operation something to gather.
    writeText (media, "a file where the folder should be");
    auto model = projectWithClips ({ writeSine (scratch / "A/a.wav", 44100, 1, 0.1) });
    juce::String error;
    EXPECT_FALSE (model.copyMediaIntoProjectFolder (projectFile, error, nullptr));
    EXPECT_EQ (error, fr (u8"Impossible de créer le dossier Media du projet."));
}

TEST_F (MediaGathering, UnreadableSourceCannotBeCopied)
{
    // Root ignores the mode bits, so the copy would succeed and the test would prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from reading";

    const auto a = writeSine (scratch / "A/a.wav", 44100, 1, 0.1);
    const auto locked = writeSine (scratch / "A/locked.wav", 44100, 1, 0.1);
    // With mode 0 the file still exists, so the lookup passes and the failure comes from the copy
    // itself, with a different message from the missing-file one.
    chmod (locked.getFullPathName().toRawUTF8(), 0);
    auto model = projectWithClips ({ a, locked });
    juce::String error;

    EXPECT_FALSE (model.copyMediaIntoProjectFolder (projectFile, error, nullptr));
    EXPECT_EQ (error, fr (u8"Impossible de copier le média : locked.wav"));
    EXPECT_EQ (filesIn (media).size(), 0);
    // Reached even when a check above fails, since EXPECT macros do not leave the function.
    chmod (locked.getFullPathName().toRawUTF8(), 0644);
}

TEST_F (MediaGathering, CopyThatDoesNotFitRollsBackTheEarlierCopies)
{
    // Mounting needs root, the reverse of the condition in the previous test.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a small tmpfs";

    const auto projectFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("zendrel-small-project-" + juce::Uuid().toDashedString());
    projectFolder.createDirectory();

    if (std::system (("mount -t tmpfs -o size=64k tmpfs '" + projectFolder.getFullPathName() + "' 2>/dev/null").toRawUTF8()) != 0)
    {
        // Has to come before GTEST_SKIP, which returns from the test at once.
        projectFolder.deleteRecursively();
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }

    // The small file has 4410 samples and fits in 64k even at 4 bytes each. The large one has
    // 44100 * 2 * 2 = 176400 samples and cannot fit in 65536 bytes even at one byte each, so the
    // failure comes on the second copy.
    auto model = projectWithClips ({ writeSine (scratch / "A/small.wav", 44100, 1, 0.1),
                                     writeSine (scratch / "A/large.wav", 44100, 2, 2.0) });
    const auto before = model;
    std::vector<juce::File> copied;
    juce::String error;

    EXPECT_FALSE (model.copyMediaIntoProjectFolder (projectFolder.getChildFile ("song.zendrel"), error, &copied));
    EXPECT_EQ (error, fr (u8"Impossible de copier le média : large.wav") + diskFullCause());
    EXPECT_EQ (filesIn (projectFolder.getChildFile ("Media")).size(), 0);
    EXPECT_TRUE (copied.empty());
    EXPECT_EQ (differenceBetween (model, before), "");

    // The unmount must precede the delete, because a directory in use as a mount point cannot be
    // removed. The checks above use EXPECT so that a failure still gets here.
    std::system (("umount '" + projectFolder.getFullPathName() + "'").toRawUTF8());
    projectFolder.deleteRecursively();
}

using MediaConversion = MediaFixture;

struct ReadBack
{
    double sampleRate = 0;
    int bits = 0;
    int channels = 0;
    juce::int64 length = 0;
};

// Opens the file afresh and copies out its header values before the reader is destroyed. A file
// that cannot be opened gives all zeros, which fail the caller's comparisons instead of crashing
// on a null reader.
ReadBack readBack (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return {};

    return { reader->sampleRate, (int) reader->bitsPerSample, (int) reader->numChannels, reader->lengthInSamples };
}

TEST_F (MediaConversion, EveryMediumBecomesA24BitWavAtTheNewRate)
{
    // One file goes up in rate, one goes down and one is already at 48000. The last is only 16
    // bits, so it must be rewritten too.
    const struct { const char* name; double rate; int channels; int bits; } sources[] = {
        { "kick.wav", 44100, 1, 16 }, { "pad.aiff", 96000, 2, 24 }, { "same.wav", 48000, 2, 16 },
    };

    std::vector<juce::File> files;
    for (const auto& s : sources)
        files.push_back (writeSine (scratch / (juce::String ("Sources/") + s.name), s.rate, s.channels, 0.1, s.bits));

    // With the sampler below, kick.wav is referenced three times, yet the folder must end up with
    // three files in all, one for each distinct source.
    auto model = projectWithClips ({ files[0], files[1], files[0], files[2] });
    InstrumentTrack sampler;
    sampler.id = "i";
    sampler.name = "Sampler";
    sampler.instrument = "sampler";
    sampler.samplerSource = files[0];
    model.instrumentTracks.push_back (sampler);

    // Neither folder level exists yet, so the conversion has to create both.
    const auto folder = scratch / "Conversions/deeper";
    juce::String error;
    ASSERT_TRUE (model.convertMediaToSampleRate (48000.0, folder, error)) << error;

    const auto& clips = model.tracks[0].clips;
    EXPECT_EQ (clips[0].source, folder.getChildFile ("kick-48000.wav"));
    EXPECT_EQ (clips[2].source, clips[0].source) << "a shared file is converted once";
    EXPECT_EQ (clips[1].source, folder.getChildFile ("pad-48000.wav"));
    EXPECT_EQ (clips[3].source, folder.getChildFile ("same-48000.wav"));
    EXPECT_EQ (model.instrumentTracks[0].samplerSource, clips[0].source);
    EXPECT_EQ (filesIn (folder).size(), 3);

    for (const auto& clip : clips)
        EXPECT_EQ (clip.sourceSampleRate, 48000.0);

    for (size_t i = 0; i < 3; ++i)
    {
        const auto& s = sources[i];
        // The name is the source's stem plus the new rate and always ends in .wav, so pad.aiff
        // becomes pad-48000.wav.
        const auto copy = folder.getChildFile (files[i].getFileNameWithoutExtension() + "-48000.wav");
        const auto info = readBack (copy);
        const auto sourceFrames = (double) std::lround (0.1 * s.rate);
        // Duration is kept while the frame count scales with the rate: 4410 * 48000 / 44100 =
        // 4800, and 9600 * 48000 / 96000 = 4800. One frame of difference is allowed for the
        // resampler's rounding at the end.
        const auto expected = std::ceil (sourceFrames * 48000.0 / s.rate);
        EXPECT_EQ (info.sampleRate, 48000.0) << s.name;
        EXPECT_EQ (info.bits, 24) << s.name;
        EXPECT_EQ (info.channels, s.channels) << s.name;
        EXPECT_LE (std::abs ((double) info.length - expected), 1.0) << s.name;
    }

    EXPECT_TRUE (files[0].existsAsFile()) << "sources are never modified";
}

TEST_F (MediaConversion, ConvertingAgainNamesTheCopiesAfterTheirSources)
{
    const auto kick = writeSine (scratch / "Sources/kick.wav", 44100, 1, 0.1);
    auto model = projectWithClips ({ kick, kick });
    juce::String error;
    ASSERT_TRUE (model.convertMediaToSampleRate (48000.0, media, error)) << error;
    // The clips now point at kick-48000.wav, and that is the name the second run extends, although
    // the rate is already right.
    ASSERT_TRUE (model.convertMediaToSampleRate (48000.0, media, error)) << error;
    EXPECT_EQ (model.tracks[0].clips[0].source, media.getChildFile ("kick-48000-48000.wav"));

    auto other = projectWithClips ({ writeSine (scratch / "Other/kick.wav", 44100, 1, 0.1) });
    ASSERT_TRUE (other.convertMediaToSampleRate (48000.0, media, error)) << error;
    // The first run's kick-48000.wav is still in the folder, so a different kick.wav must take the
    // next free name and not overwrite it.
    EXPECT_EQ (other.tracks[0].clips[0].source, media.getChildFile ("kick-48000_2.wav"));
}

TEST_F (MediaConversion, RefusalsLeaveNothingBehind)
{
    const auto good = writeSine (scratch / "Sources/good.wav", 44100, 1, 0.1);
    const auto notAudio = writeText (scratch / "Sources/notes.wav", "this is not audio");
    auto model = projectWithClips ({ good, notAudio });
    // One copy serves all five refused calls below: none of them may change the model.
    const auto before = model;
    juce::String error;

    // The rate is checked before the folder is created, which is why media must not exist
    // afterwards.
    EXPECT_FALSE (model.convertMediaToSampleRate (4000.0, media, error));
    EXPECT_EQ (error, fr (u8"La fréquence ou le dossier de conversion est invalide."));
    EXPECT_FALSE (media.exists());

    EXPECT_FALSE (model.convertMediaToSampleRate (400000.0, media, error)) << "no document would accept the clips";
    EXPECT_FALSE (model.convertMediaToSampleRate (std::numeric_limits<double>::infinity(), media, error));
    EXPECT_FALSE (media.exists());

    // A regular file cannot be the parent of a directory, so creating the folder fails and gives
    // the same message as a bad rate.
    writeText (scratch / "blocked", "a file");
    EXPECT_FALSE (model.convertMediaToSampleRate (48000.0, scratch / "blocked/sub", error));
    EXPECT_EQ (error, fr (u8"La fréquence ou le dossier de conversion est invalide."));

    // Rate and folder are valid here, so good.wav gets converted before the text file proves
    // unreadable.
    EXPECT_FALSE (model.convertMediaToSampleRate (48000.0, media, error));
    EXPECT_EQ (error, fr (u8"notes.wav ne peut pas être lu."));
    EXPECT_EQ (filesIn (media).size(), 0) << "the copy of the first file is deleted";
    EXPECT_EQ (differenceBetween (model, before), "");
}

TEST_F (MediaConversion, FullDiskDeletesThePartialCopy)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a small tmpfs";

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zendrel-small-conversions-" + juce::Uuid().toDashedString());
    folder.createDirectory();
    const auto mountCommand = "mount -t tmpfs -o size=64k tmpfs '" + folder.getFullPathName() + "' 2>/dev/null";

    if (std::system (mountCommand.toRawUTF8()) != 0)
    {
        folder.deleteRecursively();
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }

    // Two seconds at 48000 in stereo, 24-bit, take 96000 * 2 * 3 = 576000 bytes, far more than the
    // 64k mount, so the disk fills while this single copy is being written.
    const auto big = writeSine (scratch / "Sources/long.wav", 44100, 2, 2.0);
    auto model = projectWithClips ({ big });
    const auto before = model;
    juce::String error;

    EXPECT_FALSE (model.convertMediaToSampleRate (48000.0, folder, error));
    EXPECT_EQ (error, fr (u8"L’écriture de la copie convertie a échoué."));
    EXPECT_EQ (filesIn (folder).size(), 0);
    EXPECT_EQ (differenceBetween (model, before), "");

    std::system (("umount '" + folder.getFullPathName() + "'").toRawUTF8());
    folder.deleteRecursively();
}
} // namespace
