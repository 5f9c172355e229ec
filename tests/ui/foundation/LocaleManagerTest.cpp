/*
 * Tests LocaleManager, which looks a key up in the current language's embedded table, then in a
 * fallback table read from en.json on disk, and otherwise answers the key in brackets. setLanguage
 * refreshes the fallback for languages other than English and then switches, while
 * loadEmbeddedLanguage only switches. Each successful switch queues one notification, so listeners
 * hear of it only when a test pumps messages. The fixture gives every test its own temporary
 * locales folder and a shared call log. The last tests run lookups and listener changes on a
 * second thread during switches.
 */
#include "ui/foundation/LocaleManager.h"
#include "support/DeepText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace
{
void pumpMessages (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Records each call, with its own tag, into a shared log. */
struct RecordingListener : LocaleListener
{
    RecordingListener (std::vector<int>& l, int t)
        : log (l), tag (t) {}
    void localeChanged() override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        // The tag is written before onCall runs, so a callback that changes the listener list
        // still leaves its own call in the log.
        log.push_back (tag);
        if (onCall)
            onCall();
    }

    std::vector<int>& log;
    int tag;
    std::function<void()> onCall;
};

struct LocaleManagerFixture : ::testing::Test
{
    // Has to stay above locales, whose initialiser uses its folder.
    TempFolder temp;
    juce::File locales = temp.folder.getChildFile ("locales");
    std::vector<int> log;

    void writeFallback (const juce::String& json)
    {
        locales.createDirectory();
        // A failed ASSERT in a helper returns only from the helper, so the test itself would carry
        // on.
        ASSERT_TRUE (locales.getChildFile ("en.json").replaceWithText (json));
    }
};
} // namespace

TEST_F (LocaleManagerFixture, FreshManagerAnswersBracketedKeys)
{
    // Nothing has been loaded yet: the code already reads "en", but the table is empty and every
    // lookup ends in brackets, even for an empty key.
    LocaleManager m (locales);
    EXPECT_EQ (m.getText ("fft_title"), "[fft_title]");
    EXPECT_EQ (m.getText (""), "[]");
    EXPECT_EQ (m.getCurrentLanguage(), "en");
    EXPECT_EQ (m.getNumCurrentTexts(), 0u);
}

TEST_F (LocaleManagerFixture, LookupChainUsesFallbackOnlyOutsideEnglish)
{
    // One key exists only in the file. The other also exists in the embedded tables with a
    // different text, which shows which source wins.
    writeFallback (R"({"zz_only_in_file": "From file", "colorpanel_title": "Overridden"})");

    LocaleManager m (locales);
    ASSERT_TRUE (m.setLanguage ("en"));
    // English current: the file is neither read nor consulted.
    EXPECT_EQ (m.getNumFallbackTexts(), 0u);
    EXPECT_EQ (m.getText ("zz_only_in_file"), "[zz_only_in_file]");
    EXPECT_EQ (m.getText ("colorpanel_title"), "Color Theme");

    // The first switch away from English reads the file, so the key that was bracketed above is
    // now found.
    ASSERT_TRUE (m.setLanguage ("ru"));
    EXPECT_EQ (m.getText ("zz_only_in_file"), "From file");
    // The current table wins over the fallback.
    EXPECT_NE (m.getText ("colorpanel_title"), "Overridden");
    // The text has no blanks at either end.
    EXPECT_EQ (m.getText ("colorpanel_title"), m.getText ("colorpanel_title").trim());

    // Back in English the fallback holds the key but is not asked.
    ASSERT_TRUE (m.loadEmbeddedLanguage ("en"));
    EXPECT_EQ (m.getText ("zz_only_in_file"), "[zz_only_in_file]");
}

TEST_F (LocaleManagerFixture, WithoutLocalesFolderMissingKeysStayBracketed)
{
    // The fixture never creates this folder unless a fallback is written. A missing file costs
    // only the fallback; the switch itself still succeeds.
    LocaleManager m (locales);
    ASSERT_TRUE (m.setLanguage ("ru"));
    EXPECT_EQ (m.getText ("zz_not_a_key"), "[zz_not_a_key]");
    EXPECT_EQ (m.getNumFallbackTexts(), 0u);
}

TEST_F (LocaleManagerFixture, KeysAreCaseSensitive)
{
    LocaleManager m (locales);
    ASSERT_TRUE (m.loadEmbeddedLanguage ("en"));
    EXPECT_EQ (m.getText ("colorpanel_title"), "Color Theme");
    // Keys have to match exactly: case is not folded and blanks are not trimmed.
    EXPECT_EQ (m.getText ("Colorpanel_title"), "[Colorpanel_title]");
    EXPECT_EQ (m.getText ("COLORPANEL_TITLE"), "[COLORPANEL_TITLE]");
    EXPECT_EQ (m.getText (" colorpanel_title"), "[ colorpanel_title]");
}

TEST_F (LocaleManagerFixture, UnknownCodesAreRefusedWithoutNotifying)
{
    writeFallback (R"({"zz_fallback": "Loaded"})");

    LocaleManager m (locales);
    RecordingListener l (log, 1);
    m.addListener (&l);
    // This call does not read the file, so the fallback entry counted at the end must come from a
    // setLanguage call that was refused.
    ASSERT_TRUE (m.loadEmbeddedLanguage ("de"));
    pumpMessages();
    log.clear();
    const auto germanTitle = m.getText ("colorpanel_title");

    // Codes are matched exactly: Japanese is "jp" and not "ja", and neither other capitals nor a
    // leading blank are accepted. A refusal keeps the current language and its texts.
    for (auto code : { "ja", "JP", "En", "", "english", "xx", " de" })
    {
        SCOPED_TRACE (code);
        EXPECT_FALSE (m.loadEmbeddedLanguage (code));
        EXPECT_FALSE (m.setLanguage (code));
        EXPECT_EQ (m.getCurrentLanguage(), "de");
        EXPECT_EQ (m.getText ("colorpanel_title"), germanTitle);
    }

    pumpMessages();
    EXPECT_TRUE (log.empty());
    // setLanguage still refreshed the fallback table on the way.
    EXPECT_EQ (m.getNumFallbackTexts(), 1u);
    m.removeListener (&l);
}

TEST_F (LocaleManagerFixture, ReloadingTheCurrentCodeNotifiesAgain)
{
    LocaleManager m (locales);
    RecordingListener l (log, 7);
    m.addListener (&l);

    ASSERT_TRUE (m.loadEmbeddedLanguage ("fr"));
    ASSERT_TRUE (m.loadEmbeddedLanguage ("fr"));
    EXPECT_TRUE (log.empty()) << "notifications are asynchronous";
    pumpMessages();
    // Two loads give two calls: queued notifications are not merged, even for the same language.
    EXPECT_EQ (log, (std::vector<int> { 7, 7 }));
    m.removeListener (&l);
}

TEST_F (LocaleManagerFixture, ListenersAreCalledOncePerSwitchInRegistrationOrder)
{
    LocaleManager m (locales);
    // Declared after the manager, so these listeners are destroyed before it and have to be
    // removed first.
    RecordingListener a (log, 1), b (log, 2), c (log, 3), stranger (log, 99);

    // The tags follow registration and not construction: b, a, c gives 2, 1, 3. The second attempt
    // to add b neither doubles its calls nor moves it.
    m.addListener (&b);
    m.addListener (&a);
    m.addListener (&b); // duplicate: ignored
    m.addListener (nullptr);
    m.addListener (&c);
    m.removeListener (&stranger);
    m.removeListener (nullptr);

    ASSERT_TRUE (m.loadEmbeddedLanguage ("es"));
    ASSERT_TRUE (m.loadEmbeddedLanguage ("pt"));
    pumpMessages();
    // Both switches were queued before any message ran, yet each one walks the full list.
    EXPECT_EQ (log, (std::vector<int> { 2, 1, 3, 2, 1, 3 }));

    log.clear();
    m.removeListener (&a);
    ASSERT_TRUE (m.loadEmbeddedLanguage ("en"));
    pumpMessages();
    EXPECT_EQ (log, (std::vector<int> { 2, 3 }));

    m.removeListener (&b);
    m.removeListener (&c);
}

// Guards against calling a listener that another listener removed (and perhaps deleted) during the same walk.
TEST_F (LocaleManagerFixture, ListenersMayChangeTheListDuringANotification)
{
    LocaleManager m (locales);
    RecordingListener first (log, 1), third (log, 3), late (log, 4);
    auto second = std::make_unique<RecordingListener> (log, 2);

    // Runs in the middle of the walk: it unregisters and deletes the next listener and appends a
    // new one.
    first.onCall = [&]
    {
        m.removeListener (second.get());
        second.reset();
        m.addListener (&late);
    };

    m.addListener (&first);
    m.addListener (second.get());
    m.addListener (&third);

    ASSERT_TRUE (m.loadEmbeddedLanguage ("ru"));
    pumpMessages();
    // Calling tag 2 here would touch a deleted object. Tag 4 joined during the walk and is first
    // called at the next switch.
    EXPECT_EQ (log, (std::vector<int> { 1, 3 })) << "the removed listener is skipped, the added one waits";

    log.clear();
    first.onCall = nullptr;
    ASSERT_TRUE (m.loadEmbeddedLanguage ("en"));
    pumpMessages();
    EXPECT_EQ (log, (std::vector<int> { 1, 3, 4 }));

    for (auto* l : { &first, &third, &late })
        m.removeListener (l);
}

// Guards against a queued notification reaching listeners of a manager that no longer exists.
TEST_F (LocaleManagerFixture, NotificationQueuedAfterDestructionDoesNothing)
{
    // Lives outside the inner block, so it is still there to record a call that arrives after the
    // manager has gone.
    RecordingListener l (log, 1);
    {
        LocaleManager m (locales);
        m.addListener (&l);
        // Queues the notification; the block then ends and destroys the manager before any message
        // is pumped.
        ASSERT_TRUE (m.loadEmbeddedLanguage ("jp"));
    }
    pumpMessages();
    EXPECT_TRUE (log.empty());
}

TEST_F (LocaleManagerFixture, FallbackFileContents)
{
    struct Case
    {
        const char* name;
        juce::String json;
        size_t expectedEntries; // entries after the second file, the first holding two
    };

    // Only a JSON object replaces the table. An empty object is valid and leaves 0 entries, while
    // an array, a scalar, an empty file or broken text keeps the 2 loaded before. In the last row
    // just "s" is a string, so 1 entry remains.
    const Case cases[] = {
        { "empty object empties", "{}", 0 },
        { "array leaves as is", "[\"a\", \"b\"]", 2 },
        { "malformed leaves as is", "{\"a\": ", 2 },
        { "empty file leaves as is", "", 2 },
        { "scalar leaves as is", "\"text\"", 2 },
        { "only strings count", R"({"n": 3, "s": "text", "b": true, "o": {}, "z": null})", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh manager for each row, so that no row inherits the table of the one before.
        LocaleManager m (locales);
        writeFallback (R"({"zz_one": "One", "zz_two": "Two"})");
        ASSERT_TRUE (m.setLanguage ("de"));
        ASSERT_EQ (m.getNumFallbackTexts(), 2u);

        writeFallback (c.json);
        // Setting the same language again still reads the file again.
        ASSERT_TRUE (m.setLanguage ("de"));
        EXPECT_EQ (m.getNumFallbackTexts(), c.expectedEntries);
    }

    LocaleManager m (locales);
    writeFallback (R"({"n": 3, "s": "text"})");
    ASSERT_TRUE (m.setLanguage ("es"));
    EXPECT_EQ (m.getText ("s"), "text");
    // A number is left out, not turned into the text "3".
    EXPECT_EQ (m.getText ("n"), "[n]");
}

// Guards against reading an arbitrarily large outside file into memory.
TEST_F (LocaleManagerFixture, OversizedFallbackFileIsSkipped)
{
    juce::String big ("{\"zz_big\": \"");
    // The filler alone reaches the limit; with the 12 characters before it and the 2 after it the
    // file is 14 bytes too large.
    big << juce::String::repeatedString ("x", (int) LocaleManager::maxLocaleFileBytes) << "\"}";
    writeFallback (big);

    LocaleManager m (locales);
    // Skipping the file does not make the switch itself fail.
    ASSERT_TRUE (m.setLanguage ("ru"));
    EXPECT_EQ (m.getNumFallbackTexts(), 0u);
    EXPECT_EQ (m.getText ("zz_big"), "[zz_big]");
}

TEST (LocaleParsing, ParsesStringPropertiesOnly)
{
    // Starts with an entry so that failure and success can be told apart: a failed parse leaves it
    // alone, a successful one replaces the whole table.
    LocaleManager::TextTable table { { "old", "entry" } };

    EXPECT_FALSE (LocaleManager::parseLocaleJson ("", table));
    EXPECT_FALSE (LocaleManager::parseLocaleJson ("[1, 2]", table));
    EXPECT_FALSE (LocaleManager::parseLocaleJson ("42", table));
    EXPECT_FALSE (LocaleManager::parseLocaleJson ("{ broken", table));
    // Guards against a deeply nested file exhausting the stack in the JSON parser.
    EXPECT_FALSE (LocaleManager::parseLocaleJson (DeepText::jsonObject (DeepText::crashingDepth), table));
    EXPECT_EQ (table.size(), 1u);

    ASSERT_TRUE (LocaleManager::parseLocaleJson (R"({"a": "first", "a": "second", "b": " s", "c": "line\nbreak", "d": 1})", table));
    // Keys a, b and c remain: the repeated a counts once, and d is dropped because its value is a
    // number.
    EXPECT_EQ (table.size(), 3u);
    EXPECT_EQ (table["a"], "second") << "a later duplicate replaces the earlier one";
    EXPECT_EQ (table["b"], " s") << "blanks are kept";
    EXPECT_EQ (table["c"], "line\nbreak");
    EXPECT_EQ (table.count ("old"), 0u);
}

TEST (LocalePlaceholders, ReplacesLiterallyInOnePass)
{
    juce::StringPairArray values;
    // The first value looks like the second placeholder. Replacing one pair after the other would
    // turn {count} into {name} and then into %s%d.
    values.set ("{count}", "{name}");
    values.set ("{name}", "%s%d");

    // A value is never scanned again, and printf-style markers are plain text.
    EXPECT_EQ (replacePlaceholders (juce::String::fromUTF8 ("MIGRATE · {count} of {name} %s"), values),
        juce::String::fromUTF8 ("MIGRATE · {name} of %s%d %s"));
    EXPECT_EQ (replacePlaceholders ("no placeholders", values), "no placeholders");
    EXPECT_EQ (replacePlaceholders ("{count}{count}", values), "{name}{name}");

    // One name begins like the other, but the closing brace is part of the placeholder, so {a}
    // does not match inside {ab}.
    juce::StringPairArray nested;
    nested.set ("{a}", "1");
    nested.set ("{ab}", "2");
    EXPECT_EQ (replacePlaceholders ("{ab}{a}", nested), "21");
}

TEST (LocaleManagerInstance, IsOneAndOffersSevenCodes)
{
    EXPECT_EQ (&LocaleManager::getInstance(), &LocaleManager::getInstance());
    // The order matters as well: the language parameter's index is the position in this list, so 2
    // is "jp" and 6 is "fr".
    EXPECT_EQ (LocaleManager::getAvailableLanguageCodes(), (juce::StringArray { "en", "ru", "jp", "pt", "de", "es", "fr" }));
    EXPECT_EQ (LocaleManager::getInstance().getLocalesFolder(),
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("locales"));
}

TEST (LocaleManagerThreaded, LookupsSeeWholeTablesDuringSwitches)
{
    LocaleManager m (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-no-locales"));
    ASSERT_TRUE (m.loadEmbeddedLanguage ("en"));

    juce::StringArray allowed;
    for (auto code : LocaleManager::getAvailableLanguageCodes())
    {
        ASSERT_TRUE (m.loadEmbeddedLanguage (code));
        // The titles are collected before the reader starts, so the list does not change while the
        // thread reads it.
        allowed.addIfNotAlreadyThere (m.getText ("colorpanel_title"));
    }

    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    std::thread reader ([&]
        {
        // A lookup that met an empty or half-filled table would answer "[colorpanel_title]", which
        // is not among the collected titles.
        while (! stop.load())
            if (! allowed.contains (m.getText ("colorpanel_title")))
                ++bad; });

    // Makes 140 switches while the reader keeps asking.
    for (int round = 0; round < 20; ++round)
        for (auto code : LocaleManager::getAvailableLanguageCodes())
            m.loadEmbeddedLanguage (code);

    stop = true;
    // The thread uses the manager and the counter, so it has to end before the count is read and
    // both go out of scope.
    reader.join();
    pumpMessages (10);
    EXPECT_EQ (bad.load(), 0);
}

TEST (LocaleManagerThreaded, ListenersComeAndGoWhileNotificationsRun)
{
    LocaleManager m (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-no-locales"));
    std::vector<int> log;
    RecordingListener steady (log, 1);
    // The log is a plain vector without a lock; that works because this listener is called on the
    // message thread alone.
    m.addListener (&steady);

    // Atomic, because this listener is registered from one thread and called on another. How often
    // it is called depends on timing, so no number is checked.
    struct QuietListener : LocaleListener
    {
        void localeChanged() override { ++calls; }
        std::atomic<int> calls { 0 };
    } churning;

    std::atomic<bool> stop { false };
    std::thread churn ([&]
        {
        while (! stop.load())
        {
            // Each round ends with the removal, so once the thread has stopped the listener is no
            // longer registered.
            m.addListener (&churning);
            m.removeListener (&churning);
        } });

    const int switches = 30;
    for (int i = 0; i < switches; ++i)
    {
        ASSERT_TRUE (m.loadEmbeddedLanguage (i % 2 == 0 ? "de" : "fr"));
        // A short pump after each switch lets the walk over the list overlap with the other
        // thread's changes.
        pumpMessages (2);
    }

    stop = true;
    churn.join();
    // Delivers notifications that the short pumps may have left in the queue, so the count below
    // is complete.
    pumpMessages (30);

    EXPECT_EQ ((int) log.size(), switches) << "the steady listener hears every switch exactly once";
    m.removeListener (&steady);
}
