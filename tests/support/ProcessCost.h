#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace ProcessCost
{
/** Times the threads of this process went to sleep, by thread id, from /proc (Linux): each
    voluntary switch is one sleep, so one wake-up follows it. The calling thread is left out. */
inline std::map<int, std::uint64_t> sleepsPerThread()
{
    std::map<int, std::uint64_t> sleeps;
    const auto self = (int) ::syscall (SYS_gettid);
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto tid = task.getFileName().getIntValue();
        if (tid == self)
            continue;
        for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches:"))
                sleeps[tid] = (std::uint64_t) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }
    return sleeps;
}

/** Wake-ups of every other thread of the process while the caller sleeps for `duration`. */
inline std::uint64_t wakeUpsDuring (std::chrono::milliseconds duration)
{
    const auto before = sleepsPerThread();
    std::this_thread::sleep_for (duration);
    std::uint64_t total = 0;
    for (const auto& [tid, count] : sleepsPerThread())
    {
        const auto earlier = before.find (tid);
        total += count - (earlier != before.end() && earlier->second <= count ? earlier->second : 0);
    }
    return total;
}

/** Resident memory of the process in bytes (Linux). */
inline std::int64_t residentBytes()
{
    const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), false);
    return fields[1].getLargeIntValue() * (std::int64_t)::sysconf (_SC_PAGESIZE);
}
} // namespace ProcessCost
