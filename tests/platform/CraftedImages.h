#pragma once

#include <juce_core/juce_core.h>

/*  Picture files made byte by byte: headers that declare any size, with or without the data. */
namespace CraftedImages
{
inline juce::uint32 crc32 (const void* data, size_t size)
{
    juce::uint32 c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        c ^= static_cast<const juce::uint8*> (data)[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

/** A PNG whose header (with a correct checksum, so a decoder believes it) declares w × h RGBA
    pixels, followed by a few bytes of picture data. */
inline juce::MemoryBlock pngDeclaring (juce::uint32 w, juce::uint32 h)
{
    juce::MemoryOutputStream out;
    const auto chunk = [&out] (const char* type, const juce::MemoryBlock& body)
    {
        out.writeIntBigEndian ((int) body.getSize());
        juce::MemoryBlock typed (type, 4);
        typed.append (body.getData(), body.getSize());
        out.write (typed.getData(), typed.getSize());
        out.writeIntBigEndian ((int) crc32 (typed.getData(), typed.getSize()));
    };

    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    out.write (signature, sizeof (signature));
    juce::MemoryOutputStream header;
    header.writeIntBigEndian ((int) w);
    header.writeIntBigEndian ((int) h);
    for (juce::uint8 b : { 8, 6, 0, 0, 0 }) // 8 bits, RGBA, no interlace
        header.writeByte ((char) b);
    chunk ("IHDR", header.getMemoryBlock());
    const juce::uint8 deflated[] = { 0x78, 0x9c, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01 };
    chunk ("IDAT", juce::MemoryBlock (deflated, sizeof (deflated)));
    chunk ("IEND", {});
    return out.getMemoryBlock();
}

inline juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock b;
    for (auto v : values)
    {
        const auto byte = (juce::uint8) v;
        b.append (&byte, 1);
    }
    return b;
}
} // namespace CraftedImages
