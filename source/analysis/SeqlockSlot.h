#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

/** One slot of a display ring: a sequence word followed by the payload.

    The sequence word is odd while the single writer is inside the slot. The payload is kept as
    atomic 32-bit words, so a reader racing the writer copies torn words at worst (and then
    discards them) instead of performing a C++ data race. Payload words are stored with release
    and loaded with acquire order: a reader that sees any word of a newer write is then bound to
    see the odd or newer sequence word on its second look. On x86-64 these are plain moves, and
    unlike stand-alone fences ThreadSanitizer understands them.
*/
template <typename Payload>
class SeqlockSlot
{
public:
    static_assert (std::is_trivially_copyable_v<Payload>, "display payloads are copied bytewise");

    static constexpr size_t numWords = (sizeof (Payload) + sizeof (uint32_t) - 1) / sizeof (uint32_t);

    /** Leaves the slot as it is; value-initialise it (`new SeqlockSlot[n]()`) for all zeros. */
    SeqlockSlot() = default;

    /** Puts a zeroed slot that no reader can see yet into the state one write() of `initial`
        leaves behind (sequence word 2), touching only the words that are not zero. */
    void initialise (const Payload& initial) noexcept
    {
        std::array<uint32_t, numWords> raw {};
        std::memcpy (raw.data(), &initial, sizeof (Payload));

        for (size_t i = 0; i < numWords; ++i)
            if (raw[i] != 0)
                words[i].store (raw[i], std::memory_order_relaxed);

        sequence.store (2, std::memory_order_release);
    }

    /** Writes the payload under the sequence word (odd, payload, even). Writer thread only. */
    void write (const Payload& payload) noexcept
    {
        std::array<uint32_t, numWords> raw {};
        std::memcpy (raw.data(), &payload, sizeof (Payload));

        beginWrite();
        for (size_t i = 0; i < numWords; ++i)
            words[i].store (raw[i], std::memory_order_release);
        endWrite();
    }

    /** The two halves of write(): the sequence word turns odd, then even again. Writer only. */
    void beginWrite() noexcept
    {
        // Payload stores are release stores, so no reader can see one without this odd word.
        sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    void endWrite() noexcept
    {
        sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    /** Copies the payload with at most two attempts; false when the slot stayed odd or changed. */
    bool read (Payload& destination) const noexcept
    {
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const auto s1 = sequence.load (std::memory_order_acquire);
            if ((s1 & 1) != 0)
                continue;

            std::array<uint32_t, numWords> raw;
            // Acquire loads: the second look at the sequence word cannot move before them.
            for (size_t i = 0; i < numWords; ++i)
                raw[i] = words[i].load (std::memory_order_acquire);

            if (sequence.load (std::memory_order_relaxed) == s1)
            {
                std::memcpy (static_cast<void*> (&destination), raw.data(), sizeof (Payload));
                return true;
            }
        }

        return false;
    }

    int32_t getSequence() const noexcept { return sequence.load (std::memory_order_acquire); }

private:
    std::atomic<int32_t> sequence;
    std::array<std::atomic<uint32_t>, numWords> words;
};
