#include "core/IsoTimestamp.h"

#include <mutex>

juce::String formatLocalIsoTimestamp (juce::Time time)
{
    int offsetMinutes = 0;
    {
        // The C library guards its time-zone state with a lock that thread checkers cannot
        // see; taking our own keeps concurrent writers quiet under them.
        static std::mutex timeZoneLock;
        const std::lock_guard<std::mutex> lock (timeZoneLock);
        offsetMinutes = time.getUTCOffsetSeconds() / 60;
    }
    // Whole numbers only: a real number would take the decimal comma of the host's locale.
    auto text = juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%02d.%03d",
        time.getYear(), time.getMonth() + 1, time.getDayOfMonth(), time.getHours(), time.getMinutes(), time.getSeconds(), time.getMilliseconds());

    if (offsetMinutes == 0)
        return text + "Z";

    const int magnitude = std::abs (offsetMinutes);
    return text + juce::String::formatted ("%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}
