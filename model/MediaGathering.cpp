/*
 * Copies the project's audio files into its Media folder, or converts them to one sample rate.
 * Both methods work in two phases: they first write the copies and note pairs of source and copy,
 * then point the clips and sampler tracks at them. A failure in the first phase deletes the copies
 * made so far and returns before any track is changed. The list of pairs also makes a file used
 * several times yield a single copy.
 */
#include "model/FileWriting.h"
#include "model/FrenchText.h"
#include "model/ProjectModel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <utility>

namespace pedagogical
{
namespace
{
using FilePairs = std::vector<std::pair<juce::File, juce::File>>;

// Deletes the second file of a pair, the copy; the first is the user's source and must stay.
void deleteCopies (const FilePairs& pairs)
{
    for (const auto& pair : pairs)
        pair.second.deleteFile();
}

// Null means that the file has no copy, and callers then leave the reference as it is.
const juce::File* findCopy (const FilePairs& pairs, const juce::File& source)
{
    for (const auto& pair : pairs)
        if (pair.first == source)
            return &pair.second;

    return nullptr;
}

// The first free name in folder for a stem and an extension: "name.ext", then "name2.ext" (or
// "name_2.ext" when the stem ends in a digit), "name3.ext" and so on.
juce::File freeChildFile (const juce::File& folder, const juce::String& stem, const juce::String& extension)
{
    return folder.getNonexistentChildFile (stem, extension, false);
}

bool hasSample (const InstrumentTrack& track)
{
    // An empty path marks a track without a sample; such tracks are passed over when files are
    // gathered.
    return track.samplerSource.getFullPathName().isNotEmpty();
}
} // namespace

bool ProjectModel::copyMediaIntoProjectFolder (const juce::File& projectFile, juce::String& error,
                                               std::vector<juce::File>* copiedFiles)
{
    // Cleared before any step can fail, so after a failure the caller does not see files from an
    // earlier call.
    if (copiedFiles != nullptr)
        copiedFiles->clear();

    const auto media = projectFile.getParentDirectory().getChildFile ("Media");

    // Without a medium to copy the folder is not needed, and what stops the save is told by the
    // document's own writing.
    bool anythingToCopy = false;

    for (const auto& track : tracks)
        for (const auto& clip : track.clips)
            anythingToCopy = anythingToCopy || ! clip.source.isAChildOf (media);

    for (const auto& track : instrumentTracks)
        anythingToCopy = anythingToCopy || (hasSample (track) && ! track.samplerSource.isAChildOf (media));

    int systemError = 0;

    // The folder is attempted in either case, but failing to create it stops the work only when
    // something has to be copied.
    if (! createFolder (media, &systemError) && anythingToCopy)
    {
        error = withWriteFailureCause (frenchText (u8"Impossible de créer le dossier Media du projet."), systemError);
        return false;
    }

    FilePairs pairs;

    // Makes sure that one source is available in Media. On false it has already set the error and
    // deleted the earlier copies, so the loops below can simply return.
    const auto gather = [&] (const juce::File& source, const char8_t* missingMessage, const char8_t* copyMessage)
    {
        // Tested before the place of the file is looked at, so a missing file stops the work even
        // when its path is already inside Media.
        if (! source.existsAsFile())
        {
            deleteCopies (pairs);
            error = frenchText (missingMessage) + source.getFullPathName();
            return false;
        }

        // Files already in Media, or copied for an earlier clip, need nothing more.
        if (source.isAChildOf (media) || findCopy (pairs, source) != nullptr)
            return true;

        // The name is free on disk at this moment, and each copy is written before the next name
        // is chosen. Two different sources called take.wav therefore become take.wav and
        // take2.wav.
        const auto copy = freeChildFile (media, source.getFileNameWithoutExtension(), source.getFileExtension());

        if (int copyError = 0; ! copyFileCompletely (source, copy, &copyError))
        {
            // The unfinished copy is not in pairs yet, so deleteCopies would miss it.
            copy.deleteFile();
            deleteCopies (pairs);
            error = withWriteFailureCause (frenchText (copyMessage) + source.getFileName(), copyError);
            return false;
        }

        pairs.emplace_back (source, copy);
        return true;
    };

    for (const auto& track : tracks)
        for (const auto& clip : track.clips)
            if (! gather (clip.source, u8"Média source introuvable : ", u8"Impossible de copier le média : "))
                return false;

    for (const auto& track : instrumentTracks)
        if (hasSample (track)
            && ! gather (track.samplerSource, u8"Échantillon source introuvable : ", u8"Impossible de copier l’échantillon : "))
            return false;

    // Reached only when both loops above have gone through. Sources that were already in Media
    // have no pair and keep their path.
    for (auto& track : tracks)
        for (auto& clip : track.clips)
            if (const auto* copy = findCopy (pairs, clip.source))
                clip.source = *copy;

    for (auto& track : instrumentTracks)
        if (const auto* copy = findCopy (pairs, track.samplerSource))
            track.samplerSource = *copy;

    // Lists the new files only, once each, and not those that were in Media before.
    if (copiedFiles != nullptr)
        for (const auto& pair : pairs)
            copiedFiles->push_back (pair.second);

    return true;
}

bool ProjectModel::convertMediaToSampleRate (double targetRate, const juce::File& folder, juce::String& error)
{
    // Above 384 kHz the converted clips would carry a rate that no project document accepts.
    constexpr double highestDocumentRate = 384000.0;

    // Written as a negated range so that NaN is refused too. With a bad rate the short circuit
    // also keeps the folder from being created.
    if (! (targetRate >= 8000.0 && targetRate <= highestDocumentRate)
        || (! folder.isDirectory() && ! folder.createDirectory().wasOk()))
    {
        error = frenchText (u8"La fréquence ou le dossier de conversion est invalide.");
        return false;
    }

    juce::AudioFormatManager formats;
    // Without registered formats the manager could not make a reader for any file.
    formats.registerBasicFormats();
    FilePairs pairs;

    // Cleans up, sets the error and returns an empty File, which is the sign of failure for
    // convertFile and for the loop that calls it.
    const auto fail = [&] (const juce::String& message)
    {
        deleteCopies (pairs);
        error = message;
        return juce::File();
    };

    const auto convertFile = [&] (const juce::File& source) -> juce::File
    {
        // A file shared by several clips is converted once. There is no exception for files that
        // already have the target rate.
        if (const auto* earlier = findCopy (pairs, source))
            return *earlier;

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));

        // A reader without a rate or channels gives nothing to resample.
        if (reader == nullptr || ! (reader->sampleRate > 0.0) || reader->numChannels == 0)
            return fail (source.getFileName() + frenchText (u8" ne peut pas être lu."));

        // The rate goes into the name without decimals: kick.aif at 48000 becomes kick-48000.wav.
        // The copy is a WAV whatever the source format was.
        const auto copy = freeChildFile (folder, source.getFileNameWithoutExtension() + "-"
                                                     + juce::String ((juce::int64) targetRate), ".wav");
        // Outlives the writer, which writes the WAV header when it goes.
        CheckedFileOutput output (copy, true);

        if (! output.openedOk())
            return fail (copy.getFileName() + frenchText (u8" ne peut pas être écrit."));

        const auto numChannels = (int) reader->numChannels;
        auto stream = output.createStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), targetRate,
                                                                              (unsigned int) numChannels, 24, {}, 0));

        // No writer means that the stream was not taken over, so the unique_ptr still owns it and
        // frees it on return.
        if (writer == nullptr)
        {
            output.abandon();
            return fail (frenchText (u8"Impossible de créer la copie WAV."));
        }

        stream.release(); // the writer owns it now

        // Neither source owns what it reads from (both flags are false): the reader belongs to its
        // unique_ptr and readerSource to the stack, so deleting them here as well would free them
        // twice.
        juce::AudioFormatReaderSource readerSource (reader.get(), false);
        juce::ResamplingAudioSource resampler (&readerSource, false, numChannels);
        constexpr int blockSize = 2048;
        // The ratio is input frames per output frame: 96000 to 48000 gives 2, and 44100 to 48000
        // gives 0.91875. It is set before prepareToPlay, which sizes the input buffer by it.
        resampler.setResamplingRatio (reader->sampleRate / targetRate);
        resampler.prepareToPlay (blockSize, targetRate);

        // Rounded up so that the tail is not cut: 44101 frames at 44100 Hz make 48001.09 at 48000
        // Hz, hence 48002.
        const auto exactFrames = std::ceil ((double) reader->lengthInSamples * targetRate / reader->sampleRate);
        // Limited while still a double, so a huge length cannot overflow the cast. An empty source
        // gives 0 frames, and the loop below does not run.
        const auto totalFrames = (juce::int64) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), exactFrames);

        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        bool written = true;

        for (juce::int64 done = 0; written && done < totalFrames;)
        {
            // The last block is shorter: 48002 frames are 23 blocks of 2048 and one of 898. A
            // failed write ends the loop.
            const auto count = (int) juce::jmin ((juce::int64) blockSize, totalFrames - done);
            juce::AudioSourceChannelInfo block (&buffer, 0, count);
            resampler.getNextAudioBlock (block);
            written = writer->writeFromAudioSampleBuffer (buffer, 0, count);
            done += count;
        }

        written = written && writer->flush();
        resampler.releaseResources();
        // The writer must be gone before output.finish() is asked, because the header is written
        // and the stream closed when it is destroyed.
        writer.reset();

        // Counts only with every byte on disk; a short copy is deleted, never pointed at.
        if (! output.finish() || ! written)
        {
            // This copy has not been added to pairs, so it is deleted by itself; fail then removes
            // the earlier ones.
            copy.deleteFile();
            return fail (frenchText (u8"L’écriture de la copie convertie a échoué."));
        }

        pairs.emplace_back (source, copy);
        return copy;
    };

    std::vector<juce::File> media;

    for (const auto& track : tracks)
        for (const auto& clip : track.clips)
            media.push_back (clip.source);

    for (const auto& track : instrumentTracks)
        if (hasSample (track))
            media.push_back (track.samplerSource);

    // An empty File means that convertFile has already set the error and deleted the copies. No
    // clip or track has been changed at this point.
    for (const auto& file : media)
        if (convertFile (file) == juce::File())
            return false;

    for (auto& track : tracks)
    {
        for (auto& clip : track.clips)
        {
            if (const auto* copy = findCopy (pairs, clip.source))
            {
                // File and rate change together, since the clip's stored rate must describe the
                // file it now points at.
                clip.source = *copy;
                clip.sourceSampleRate = targetRate;
            }
        }
    }

    for (auto& track : instrumentTracks)
        if (const auto* copy = findCopy (pairs, track.samplerSource))
            track.samplerSource = *copy;

    return true;
}
} // namespace pedagogical
