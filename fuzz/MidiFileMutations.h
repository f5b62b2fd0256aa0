#pragma once

// Deterministic mutations of a seed MIDI file for the replay test. Raw edits of the whole file
// mostly break the chunk sizes, which the reader refuses at once; so most edits change the
// events inside one chunk and then write every chunk size again, which brings them to the
// event parser and the import itself.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace zendrelfuzz
{
struct MidiChunk
{
    std::string type;       // four characters
    std::string payload;
};

/** The chunks of a file; empty when the file is not a sequence of whole chunks. */
inline std::vector<MidiChunk> splitMidiChunks (const std::string& file)
{
    std::vector<MidiChunk> chunks;
    size_t position = 0;

    while (position + 8 <= file.size())
    {
        const auto* size = reinterpret_cast<const unsigned char*> (file.data() + position + 4);
        const auto length = ((size_t) size[0] << 24) | ((size_t) size[1] << 16) | ((size_t) size[2] << 8) | size[3];

        if (length > file.size() - position - 8)
            return {};

        chunks.push_back ({ file.substr (position, 4), file.substr (position + 8, length) });
        position += 8 + length;
    }

    return position == file.size() ? chunks : std::vector<MidiChunk> {};
}

inline std::string joinMidiChunks (const std::vector<MidiChunk>& chunks)
{
    std::string file;

    for (const auto& chunk : chunks)
    {
        const auto length = (juce::uint32) chunk.payload.size();
        file += chunk.type;
        for (int shift = 24; shift >= 0; shift -= 8)
            file += (char) ((length >> shift) & 0xff);
        file += chunk.payload;
    }

    return file;
}

/** One edit of the bytes: changed, set to a boundary value, removed, repeated or cut short. */
inline void mutateBytes (std::string& bytes, juce::Random& random)
{
    if (bytes.empty())
    {
        bytes.push_back ((char) random.nextInt (256));
        return;
    }

    static const unsigned char boundaries[] { 0x00, 0x01, 0x02, 0x03, 0x09, 0x0a, 0x2f, 0x51, 0x58, 0x7f,
                                              0x80, 0x81, 0x8f, 0x90, 0x99, 0xe7, 0xf0, 0xf7, 0xff };
    const auto position = (size_t) random.nextInt ((int) bytes.size());

    switch (random.nextInt (6))
    {
        case 0:
            bytes[position] = (char) random.nextInt (256);
            break;

        case 1:
            bytes[position] = (char) boundaries[random.nextInt ((int) std::size (boundaries))];
            break;

        case 2:
            bytes.erase (position, (size_t) random.nextInt (8) + 1);
            break;

        case 3:
        {
            const auto length = std::min ((size_t) random.nextInt (32) + 1, bytes.size() - position);
            bytes.insert (position, bytes.substr (position, length));
            break;
        }

        case 4:
            bytes.resize (position);
            break;

        default: // a byte inserted
            bytes.insert (position, 1, (char) boundaries[random.nextInt ((int) std::size (boundaries))]);
            break;
    }
}

inline std::string mutateMidiFile (const std::string& seed, juce::Random& random)
{
    auto chunks = splitMidiChunks (seed);

    // One time in five, or when the seed is no chunk sequence, the raw file is edited.
    if (chunks.empty() || random.nextInt (5) == 0)
    {
        auto file = seed;
        mutateBytes (file, random);
        return file;
    }

    auto& chunk = chunks[(size_t) random.nextInt ((int) chunks.size())];

    if (chunk.type == "MThd" && chunk.payload.size() >= 6 && random.nextBool())
    {
        // Format, track count or time format set to a value of interest.
        static const int values[] { 0, 1, 2, 3, 0x00ff, 0x7fff, 0x8000, 0xe700, 0xe728, 0xff01 };
        const auto field = (size_t) random.nextInt (3) * 2;
        const auto value = values[random.nextInt ((int) std::size (values))];
        chunk.payload[field] = (char) ((value >> 8) & 0xff);
        chunk.payload[field + 1] = (char) (value & 0xff);
    }
    else if (chunk.type == "MTrk" && random.nextInt (4) == 0)
    {
        // A whole track repeated, so that more tracks meet; the header counts it.
        const auto copy = chunk;
        chunks.push_back (copy);

        if (chunks[0].type == "MThd" && chunks[0].payload.size() >= 4)
        {
            auto& header = chunks[0].payload;
            const auto count = (((unsigned char) header[2] << 8) | (unsigned char) header[3]) + 1;
            header[2] = (char) ((count >> 8) & 0xff);
            header[3] = (char) (count & 0xff);
        }
    }
    else
    {
        mutateBytes (chunk.payload, random);
    }

    return joinMidiChunks (chunks);
}
} // namespace zendrelfuzz
