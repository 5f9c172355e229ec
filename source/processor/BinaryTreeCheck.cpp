/*
 * Parses a byte block without building anything, to find out whether it is one complete tree. A
 * tree is a type name, a property count with name and value pairs, and a child count with further
 * trees, so checkTree calls itself and hands each value to checkVariant. They advance one shared
 * Cursor; a value gets a narrower Cursor of its own, so its payload cannot run into the next
 * property. The first failure returns false up the whole chain, with the cursor left wherever it
 * stopped.
 */
#include "processor/BinaryTreeCheck.h"

#include <cstdint>

namespace
{
// Variant markers of the binary tree form.
enum : uint8_t
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8,
    markerUndefined = 9
};

// Trees pass at depths 0 to 32. An array value starts from the depth of the tree that holds it, so
// arrays and trees share this one bound on recursion.
constexpr int maxDepth = 32;

struct Cursor
{
    const uint8_t* pos;
    const uint8_t* end;

    size_t remaining() const noexcept { return (size_t) (end - pos); }

    bool readByte (uint8_t& out) noexcept
    {
        if (pos >= end)
            return false;
        out = *pos++;
        return true;
    }

    bool skip (size_t n) noexcept
    {
        if (n > remaining())
            return false;
        pos += n;
        return true;
    }

    /** A zero-terminated string; reports whether it was empty. */
    bool readString (bool& wasEmpty) noexcept
    {
        for (auto* p = pos; p < end; ++p)
        {
            if (*p == 0)
            {
                wasEmpty = (p == pos);
                pos = p + 1;
                return true;
            }
        }
        return false;
    }

    // The first byte holds the length in its low seven bits and the sign in its top bit; up to
    // four magnitude bytes follow, lowest first. So 02 2C 01 reads as 300 and 82 2C 01 as -300,
    // while a lone 00 is zero.
    bool readCompressedInt (int64_t& out) noexcept
    {
        uint8_t sizeByte = 0;
        if (! readByte (sizeByte))
            return false;

        const auto numBytes = (size_t) (sizeByte & 0x7f);
        if (numBytes > 4 || numBytes > remaining())
            return false;

        uint32_t value = 0;
        for (size_t i = 0; i < numBytes; ++i)
            value |= (uint32_t) pos[i] << (8 * i);
        pos += numBytes;

        out = (sizeByte & 0x80) != 0 ? -(int64_t) value : (int64_t) value;
        return true;
    }
};

bool checkVariant (Cursor& c, int depth) noexcept;

bool checkVariantBody (Cursor& body, uint8_t marker, int depth) noexcept
{
    switch (marker)
    {
        case markerInt:
            return body.skip (4);
        case markerInt64:
        case markerDouble:
            return body.skip (8);
        case markerBoolTrue:
        case markerBoolFalse:
        case markerUndefined:
            return true;
        case markerString:
        case markerBinary:
            return body.skip (body.remaining());

        case markerArray:
        {
            int64_t count = 0;
            // Each element takes at least its one size byte, so a count above the bytes left
            // cannot be met and is refused before the loop.
            if (depth >= maxDepth || ! body.readCompressedInt (count) || count < 0 || (size_t) count > body.remaining())
                return false;

            for (int64_t i = 0; i < count; ++i)
                if (! checkVariant (body, depth + 1))
                    return false;
            return true;
        }

        default:
            return false;
    }
}

bool checkVariant (Cursor& c, int depth) noexcept
{
    int64_t numBytes = 0;
    if (! c.readCompressedInt (numBytes) || numBytes < 0 || (size_t) numBytes > c.remaining())
        return false;

    // A size of zero is a complete value without a marker.
    if (numBytes == 0)
        return true;

    // The size covers the marker and the payload; the payload must fill it exactly.
    Cursor body { c.pos, c.pos + numBytes };
    uint8_t marker = 0;
    if (! body.readByte (marker) || ! checkVariantBody (body, marker, depth) || body.pos != body.end)
        return false;

    c.pos = body.end;
    return true;
}

bool checkTree (Cursor& c, int depth) noexcept
{
    bool emptyType = true;
    if (depth > maxDepth || ! c.readString (emptyType) || emptyType)
        return false;

    int64_t numProperties = 0;
    if (! c.readCompressedInt (numProperties) || numProperties < 0 || (size_t) numProperties > c.remaining())
        return false;

    for (int64_t i = 0; i < numProperties; ++i)
    {
        bool emptyName = true;
        if (! c.readString (emptyName) || emptyName || ! checkVariant (c, depth))
            return false;
    }

    int64_t numChildren = 0;
    if (! c.readCompressedInt (numChildren) || numChildren < 0 || (size_t) numChildren > c.remaining())
        return false;

    for (int64_t i = 0; i < numChildren; ++i)
        if (! checkTree (c, depth + 1))
            return false;

    return true;
}
} // namespace

bool isWellFormedBinaryTree (const void* data, size_t sizeInBytes) noexcept
{
    if (data == nullptr || sizeInBytes == 0)
        return false;

    const auto* bytes = static_cast<const uint8_t*> (data);
    Cursor c { bytes, bytes + sizeInBytes };
    return checkTree (c, 0) && c.pos == c.end;
}
