/*
 * Draws sixteen random bytes, stamps the version-4 marks on them and prints them as text, and
 * separately checks the shape of such text.
 */
#include "presets/PresetUuid.h"

#include <cstdint>
#include <random>

namespace PresetUuid
{
juce::String generate()
{
    // Seeded from the system's entropy: the framework's random seeding goes through a shared
    // generator that is not safe across threads.
    thread_local juce::Random random = []
    {
        std::random_device device;
        return juce::Random ((juce::int64) (((std::uint64_t) device() << 32) | device()));
    }();

    juce::uint8 b[16];
    for (auto& byte : b)
        byte = (juce::uint8) random.nextInt (256);
    // The high nibble becomes 4 and the low one stays random: 0xab turns into 0x4b.
    b[6] = (juce::uint8) ((b[6] & 0x0f) | 0x40);
    // The top two bits become 10, so the byte lies in 0x80 to 0xbf and its first digit is 8, 9, a
    // or b.
    b[8] = (juce::uint8) ((b[8] & 0x3f) | 0x80);

    return juce::String::formatted ("%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
        b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

bool isValid (const juce::String& text)
{
    if (text.length() != 36)
        return false;

    for (int i = 0; i < 36; ++i)
    {
        const auto c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (c != '-')
                return false;
        }
        else if (juce::CharacterFunctions::getHexDigitValue (c) < 0)
            return false;
    }
    return true;
}
} // namespace PresetUuid
