#pragma once

#include "engine/EngineSettings.h"

#include <array>
#include <cstddef>

/** Eight settings records carried from the processor's block to a shadow's pass; at most
    seven wait. Both ends run on the audio thread, so the indexes are plain. Allocates nothing
    after construction. */
class ShadowSettingsFifo
{
public:
    static constexpr int slots = 8;

    /** Copies the record in; false, storing nothing, when seven already wait. */
    bool push (const EngineSettings& settings) noexcept
    {
        if (((write + 1) & (slots - 1)) == read)
            return false;
        settings.copyTo (records[(size_t) write]);
        write = (write + 1) & (slots - 1);
        return true;
    }

    /** Copies every waiting record into `destination` in turn (the newest wins); true when
        at least one was waiting. */
    bool drainInto (EngineSettings& destination) noexcept
    {
        auto any = false;
        while (read != write)
        {
            records[(size_t) read].copyTo (destination);
            read = (read + 1) & (slots - 1);
            any = true;
        }
        return any;
    }

    void clear() noexcept { read = write = 0; }
    bool isEmpty() const noexcept { return read == write; }
    int pending() const noexcept { return (write - read) & (slots - 1); }

private:
    std::array<EngineSettings, slots> records;
    int write = 0, read = 0;
};
