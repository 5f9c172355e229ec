#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

/** One slot of a display ring: a sequence word followed by the payload.

    The sequence word is odd while the single writer is inside the slot. The payload is kept as
    relaxed atomic 32-bit words, ordered by fences around the sequence word, so a reader racing
    the writer copies torn words at worst (and then discards them) instead of performing a C++
    data race.
*/
template <typename Payload>
class SeqlockSlot
{
public:
    static_assert (std::is_trivially_copyable_v<Payload>, "display payloads are copied bytewise");

    static constexpr size_t numWords = (sizeof (Payload) + sizeof (uint32_t) - 1) / sizeof (uint32_t);

    SeqlockSlot() noexcept
    {
        sequence.store (0, std::memory_order_relaxed);
        for (auto& w : words)
            w.store (0, std::memory_order_relaxed);
    }

    /** Writes the payload under the sequence word (odd, payload, even). Writer thread only. */
    void write (const Payload& payload) noexcept
    {
        std::array<uint32_t, numWords> raw {};
        std::memcpy (raw.data(), &payload, sizeof (Payload));

        beginWrite();
        for (size_t i = 0; i < numWords; ++i)
            words[i].store (raw[i], std::memory_order_relaxed);
        endWrite();
    }

    /** The two halves of write(): the sequence word turns odd, then even again. Writer only. */
    void beginWrite() noexcept
    {
        sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        // The odd word must be visible before any payload word.
        std::atomic_thread_fence (std::memory_order_release);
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
            for (size_t i = 0; i < numWords; ++i)
                raw[i] = words[i].load (std::memory_order_relaxed);

            // Payload loads must complete before the second look at the sequence word.
            std::atomic_thread_fence (std::memory_order_acquire);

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
