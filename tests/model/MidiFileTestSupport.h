#pragma once

// Helpers for the MIDI file tests: a scratch folder, files built with JUCE's writer or from
// raw bytes, and mido (Debian's python3-mido) as an independent reader of written files.

#include <juce_audio_basics/juce_audio_basics.h>
#include <gtest/gtest.h>

#include <vector>

namespace miditest
{

/** A folder of its own under the temporary folder, deleted with everything in it. */
struct ScratchFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zendrel-midi-test-" + juce::Uuid().toString());

    ScratchFolder()     { folder.createDirectory(); }
    ~ScratchFolder()    { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const    { return folder.getChildFile (name); }

    /** Every file name in the folder, for checking that nothing was left behind. */
    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }
};

inline juce::File writeMidiFile (const juce::File& file, const juce::MidiFile& midiFile, int format = 1)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    EXPECT_TRUE (stream.openedOk());
    EXPECT_TRUE (midiFile.writeTo (stream, format));
    return file;
}

/** A file of the given bytes (each 0..255), for malformed files that no writer makes. */
inline juce::File writeBytes (const juce::File& file, const std::vector<int>& bytes)
{
    juce::MemoryBlock block;
    for (auto byte : bytes)
    {
        const auto value = (juce::uint8) byte;
        block.append (&value, 1);
    }
    // replaceWithData deletes the file for no bytes at all.
    EXPECT_TRUE (block.isEmpty() ? file.deleteFile() && file.create().wasOk()
                                 : file.replaceWithData (block.getData(), block.getSize()));
    return file;
}

/** A note-on and its note-off, in ticks. */
inline void addNote (juce::MidiMessageSequence& track, int channel, int noteNumber, int velocity, double onTick,
                     double offTick)
{
    track.addEvent (juce::MidiMessage::noteOn (channel, noteNumber, (juce::uint8) velocity), onTick);
    track.addEvent (juce::MidiMessage::noteOff (channel, noteNumber), offTick);
}

inline juce::MidiMessageSequence namedTrack (const juce::String& name)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, name), 0.0);
    return track;
}

inline juce::MidiMessage tempoAt (double beatsPerMinute, double tick)
{
    auto message = juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / beatsPerMinute));
    message.setTimeStamp (tick);
    return message;
}

/** The script beside these tests, found from the working folder or the test executable. */
inline juce::File midoSummaryScript()
{
    const auto relative = "tests/model/midi_file_summary.py";

    for (auto folder : { juce::File::getCurrentWorkingDirectory(),
                         juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory() })
    {
        for (; folder != folder.getParentDirectory(); folder = folder.getParentDirectory())
            if (folder.getChildFile (relative).existsAsFile())
                return folder.getChildFile (relative);
    }

    return {};
}

/** What mido reads in the file, as the script's JSON; void when mido could not read it. */
inline juce::var readWithMido (const juce::File& midiFile)
{
    const auto script = midoSummaryScript();
    EXPECT_TRUE (script.existsAsFile()) << "midi_file_summary.py not found";

    // Debian's interpreter carries python3-mido even when another python3 comes first on the path.
    const juce::File debianPython ("/usr/bin/python3");
    const juce::String python = debianPython.existsAsFile() ? debianPython.getFullPathName() : "python3";

    juce::ChildProcess process;
    if (! process.start (juce::StringArray { python, script.getFullPathName(), midiFile.getFullPathName() },
                         juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "python3 could not be started";
        return {};
    }

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);

    if (process.getExitCode() != 0)
    {
        ADD_FAILURE() << "mido refused the file: " << output;
        return {};
    }

    return juce::JSON::parse (output);
}

} // namespace miditest
