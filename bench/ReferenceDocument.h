#pragma once

// The complete reference project as the program opens it: 64 tracks (48 audio tracks on eight
// device inputs, 16 instrument tracks), 2 groups, 2 auxiliaries with a delay and a reverb,
// 2,000 clips (1,000 audio clips over eight media files, 1,000 MIDI clips holding 20,000 notes)
// and 20 markers, at 48 kHz. Written as a document beside its media.

#include "model/ProjectModel.h"

#include <cmath>

namespace referencedocument
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int mediaFiles = 8;

inline juce::File mediaFile (const juce::File& folder, int index)
{
    return folder.getChildFile ("Media").getChildFile ("prise-" + juce::String (index + 1) + ".wav");
}

// Ten seconds of a slowly swelling tone.
inline void writeMedia (const juce::File& file, int channels, double frequency)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::AudioBuffer<float> buffer (channels, (int) (10.0 * sampleRate));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto envelope = 0.5 + 0.5 * std::sin (i * 0.00005 + c);
            buffer.setSample (c, i, (float) (0.5 * envelope * std::sin (i * frequency * juce::MathConstants<double>::twoPi / sampleRate)));
        }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned int) channels, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// The media are written into folder/Media; the clips point at them.
inline pedagogical::ProjectModel makeReferenceModel (const juce::File& folder)
{
    for (int i = 0; i < mediaFiles; ++i)
        writeMedia (mediaFile (folder, i), 1 + i % 2, 200.0 + 90.0 * i);

    pedagogical::ProjectModel model;
    model.sampleRate = sampleRate;
    model.addGroupTrack ("Rythmique");
    model.addGroupTrack ("Voix");
    for (int a = 0; a < 2; ++a)
    {
        auto* aux = model.addAuxTrack();
        aux->effect = a == 0 ? 1 : 2;
    }

    for (int t = 0; t < 48; ++t)
    {
        const bool stereo = t % 2 == 1;
        auto& track = model.addAudioTrack (stereo ? 2 : 1, "Audio " + juce::String (t + 1));
        track.inputName = stereo ? "In " + juce::String (1 + (t / 2 % 4) * 2) + " + In " + juce::String (2 + (t / 2 % 4) * 2)
                                 : "In " + juce::String (1 + t % 8);
        track.output = model.groupTracks[(size_t) (t % 3 == 0 ? 0 : 1)].id;
        const auto clips = t < 40 ? 21 : 20; // 1,000 in all
        for (int c = 0; c < clips; ++c)
        {
            // A mono track plays the mono files, a stereo one the stereo files.
            const auto media = mediaFile (folder, ((t + c) % (mediaFiles / 2)) * 2 + (stereo ? 1 : 0));
            auto& clip = model.appendAudioClip (track, media, c % 3 == 0 ? 4.0 : 3.2); // some clips touch their neighbour
            clip.startSeconds = c * 4.0;
            clip.startBeats = clip.startSeconds * model.tempo / 60.0;
            clip.sourceOffsetSeconds = 0.5 * (c % 5);
            clip.sourceDurationSeconds = 10.0;
            clip.sourceSampleRate = sampleRate;
            clip.fadeInSeconds = 0.2;
            clip.fadeOutSeconds = c % 2 == 0 ? 0.4 : 0.0;
            clip.gainDb = (double) (c % 7) - 3.0;
        }
    }

    juce::Random random (42);
    for (int t = 0; t < 16; ++t)
    {
        auto& track = model.addInstrumentTrack ("Instrument " + juce::String (t + 1));
        for (int c = 0; c < (t < 8 ? 63 : 62); ++c) // 1,000 in all
        {
            auto& clip = model.addMidiClip (track, c * 5.0, 4.0, {});
            for (int n = 0; n < 20; ++n) // 20,000 in all
            {
                pedagogical::MidiNote note;
                note.id = clip.id + "-" + juce::String (n);
                note.noteNumber = 36 + random.nextInt (48);
                note.startBeats = n * 0.2;
                note.lengthBeats = 0.1 + 0.05 * random.nextInt (3); // inside the clip's four beats
                note.velocity = 60 + random.nextInt (67);
                clip.notes.push_back (note);
            }
        }
    }

    for (int m = 0; m < 20; ++m)
        model.addMarker (m * 8.0, juce::String::fromUTF8 ("Repère ") + juce::String (m + 1));

    return model;
}

// Writes folder/reference.zendrel and its media; returns the document.
inline juce::File writeReferenceDocument (const juce::File& folder)
{
    folder.createDirectory();
    const auto document = folder.getChildFile ("reference.zendrel");
    juce::String error;
    if (! makeReferenceModel (folder).saveToFile (document, error, false))
        return {};
    return document;
}
} // namespace referencedocument
