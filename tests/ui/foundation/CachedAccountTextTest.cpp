/*
 * Checks that the process-wide cached text can be set, read and cleared, and that a reader on
 * another thread gets whole values while it is being replaced.
 */
#include "ui/foundation/CachedAccountText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (CachedAccountText, SetReadAndClear)
{
    setCachedAccountText ("token-abc");
    EXPECT_EQ (getCachedAccountText(), "token-abc");

    const auto heldByReader = getCachedAccountText();
    setCachedAccountText ({});
    EXPECT_TRUE (getCachedAccountText().isEmpty());
    EXPECT_EQ (heldByReader, "token-abc") << "a copy taken before the clear stays valid";
}

TEST (CachedAccountTextThreaded, ReadersSeeWholeTexts)
{
    const juce::String a = juce::String::repeatedString ("a", 300);
    const juce::String b = juce::String::repeatedString ("b", 500);
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };

    std::thread reader ([&]
        {
        while (! stop.load())
        {
            const auto t = getCachedAccountText();
            // Empty is a valid reading, as every third write clears the text.
            if (t != a && t != b && t.isNotEmpty())
                ++torn;
        } });

    for (int i = 0; i < 20000; ++i)
        setCachedAccountText (i % 3 == 0 ? a : (i % 3 == 1 ? b : juce::String()));

    // Without this the reader would loop on and join would never return.
    stop = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0);
    // The last write, i = 19999, leaves the 500 letters of b behind, so the shared text is cleared
    // for later tests.
    setCachedAccountText ({});
}
