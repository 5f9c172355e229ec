/*
 * Checks the embedded language tables for completeness and for texts that still fit the code using
 * them. Parsed tables are compared with the English one key by key, first for presence, then for
 * shape, then for wording that was left untranslated. A second test goes through a loaded manager
 * and pins a sample of English texts. The last test scans the source tree for literal keys and
 * looks them up in English alone, which is enough because the first test holds the other tables to
 * the same key set.
 */
#include "support/TestPaths.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace
{
// A failed read is recorded without stopping the test, because a fatal assertion cannot be used in
// a function that returns a value. The caller then carries on with whatever the table holds.
LocaleManager::TextTable parse (const juce::String& code)
{
    LocaleManager::TextTable table;
    EXPECT_TRUE (LocaleManager::readEmbeddedTable (code, table)) << code;
    return table;
}

// A multiset ignores the order of placeholders, which a translation may change, but still counts
// repeats: a text with {count} twice does not equal one with {count} once.
std::multiset<std::string> placeholdersIn (const juce::String& text)
{
    // Matches {0}, {count}, %s and %d. Braces around capitals or underscores, and other % formats,
    // are not seen, so a new placeholder style has to be added here to be compared.
    static const std::regex pattern (R"(\{[a-z0-9]+\}|%[sd])");
    // The regex iterators point into this string, so it needs a name and must outlive the loop.
    const auto s = text.toStdString();
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator (s.begin(), s.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert (it->str());
    return found;
}

// Texts that may read the same as in English: brand words, units, limiter type names, names of
// window functions and words the language shares with English. Guards, among others, against
// the limiter panel's title, the legacy column's release and the curve editor's drive axis
// staying in English.
const std::map<juce::String, std::set<std::string>> sameAsEnglish {
    { "ru", { " dBFS", "APPLE · GOOGLE", "ENHANCED", "FFT", "LRA", "LU", "LUFS", "MVP2", "RMS", "SIMPLE", "STANDARD", "YSRA PASS 1", "[DEV] MULTI" } },
    { "jp", { " dBFS", "APPLE · GOOGLE", "ENHANCED", "FFT", "L", "LRA", "LU", "LUFS", "MVP2", "R", "SIMPLE", "STANDARD", "YSRA PASS 1", "[DEV] MULTI" } },
    { "pt", { " dBFS", "A-MOM", "A-RMS", "A1 MOM", "APPLE · GOOGLE", "Auto", "B MOM", "B RMS", "B-MOM", "B-RMS", "Blackman", "Blackman-Harris", "C MOM", "C RMS", "C-MOM", "C-RMS", "ENHANCED", "FFT", "GLOBAL", "Hamming", "Hann", "Kaiser", "LRA", "LU", "LUFS", "MVP2", "OFF", "ON", "Pastel", "RMS", "SIMPLE", "STANDARD", "Triangular", "YSRA PASS 1", "[DEV] MULTI" } },
    { "de", { " dBFS", "A-MOM", "A-RMS", "A1 MOM", "APPLE · GOOGLE", "ATTACK", "AUTO", "Auto", "B MOM", "B RMS", "B-MOM", "B-RMS", "Blackman", "Blackman-Harris", "C MOM", "C RMS", "C-MOM", "C-RMS", "Code:", "ENHANCED", "FFT", "GLOBAL", "GR", "Hamming", "Hann", "Kaiser", "L", "LRA", "LU", "LUFS", "MINIMUM", "MVP2", "OK", "P.SAMPLE", "PRESET", "PRESETS", "Preset", "Presets", "R", "RMS", "SIMPLE", "SOFTWARE", "STANDARD", "STEREO", "TEST", "Version ", "YSRA PASS 1", "[DEV] MULTI" } },
    { "es", { " dBFS", "A-MOM", "A-RMS", "A1 MOM", "APPLE · GOOGLE", "Auto", "B MOM", "B RMS", "B-MOM", "B-RMS", "Blackman", "Blackman-Harris", "C MOM", "C RMS", "C-MOM", "C-RMS", "ENHANCED", "FFT", "GLOBAL", "Hamming", "Hann", "Kaiser", "LRA", "LU", "LUFS", "MVP2", "No", "OFF", "ON", "Pastel", "RMS", "Rectangular", "SIMPLE", "STANDARD", "Triangular", "VECTOR", "YSRA PASS 1", "[DEV] MULTI" } },
    { "fr", { " dBFS", "A-MOM", "A1 MOM", "APPLE · GOOGLE", "Auto", "B MOM", "B-MOM", "Blackman", "Blackman-Harris", "C MOM", "C-MOM", "Description", "ENHANCED", "FFT", "GLOBAL", "Hamming", "Hann", "Kaiser", "LRA", "LU", "LUFS", "MIGRATIONS", "MINIMUM", "MVP2", "Migrations", "Pastel", "Perspective", "Projection", "RMS", "SIMPLE", "STANDARD", "TEST", "Version ", "YSRA PASS 1", "[DEV] MULTI" } },
};
} // namespace

TEST (LocaleTables, EveryTableHoldsEveryEnglishKeyInItsOwnWords)
{
    const auto english = parse ("en");
    // Stops here if the English table is nearly empty, since the loops below would then pass
    // without checking much.
    ASSERT_GT (english.size(), 400u);

    const auto codes = LocaleManager::getAvailableLanguageCodes();
    // English plus the six rows of sameAsEnglish. A new language needs this number raised and a
    // row of its own, because the lookup with at() below throws for a code without one.
    ASSERT_EQ (codes.size(), 7);
    for (const auto& code : codes)
    {
        SCOPED_TRACE (code);
        const auto table = parse (code);
        // Equal sizes, together with every English key being found below, mean that both tables
        // hold exactly the same keys. The size alone would miss one key swapped for another.
        EXPECT_EQ (table.size(), english.size()) << "no key of its own";
        EXPECT_EQ (table.count ("_comment"), 1u);
        // The count is tested first so that a missing key shows up as a failed comparison and not
        // as an exception from at().
        EXPECT_EQ (table.count ("_version") ? table.at ("_version") : juce::String(), "1.0.0");

        for (const auto& [key, text] : english)
        {
            SCOPED_TRACE (key);
            auto it = table.find (key);
            // Fatal because the iterator is dereferenced next. It ends the whole test, so later
            // keys and languages go unchecked until the missing key is there.
            ASSERT_NE (it, table.end());
            const auto& translated = it->second;
            EXPECT_TRUE (translated.isNotEmpty());

            // Callers replace placeholders and glue prefixes: the shapes must match.
            EXPECT_EQ (placeholdersIn (translated), placeholdersIn (text));
            EXPECT_EQ (translated.endsWithChar (' '), text.endsWithChar (' '));
            EXPECT_EQ (translated.startsWithChar (' '), text.startsWithChar (' '));
            // Only the presence of a line break is compared, not the number: a translation with
            // one break passes against an English text with two.
            EXPECT_EQ (translated.containsChar ('\n'), text.containsChar ('\n'));

            // Keys with a leading underscore are exempt from the wording check only; presence and
            // shape still apply to them. The match is exact, so German lists both "AUTO" and
            // "Auto", and " dBFS" keeps its leading blank. An entry that no longer equals the
            // English text is not reported.
            if (code != "en" && ! key.startsWith ("_") && translated == text)
                EXPECT_EQ (sameAsEnglish.at (code).count (text.toStdString()), 1u) << "left in English: " << text;
        }
    }
}

TEST (LocaleTables, EnglishTextsOfKnownKeys)
{
    LocaleManager m;
    ASSERT_TRUE (m.loadEmbeddedLanguage ("en"));

    const std::pair<const char*, const char*> known[] = {
        { "presetpanel_saved_title", "Preset Saved" },
        { "presetpanel_no_presets_available", "No Presets Available" },
        { "colorpanel_title", "Color Theme" },
        { "migration_pill_label_count", "MIGRATE · {count}" },
        { "navigationpanel_graphs_eyebrow", "INSPECT" },
        { "spectrogram_settings_tooltip", "Spectrogram settings" },
        { "social_card_title", "SIGN UP OR LOG IN" },
        { "phonesignin_status_starting", "Getting a code…" },
        { "timeline_evidence_lane_a_title", "LANE A FIRST PASS" },
        { "update_version_prefix", "Version " },
        { "ramptimeline_event_shadow_prefix", "Shadow: " },
        { "presetcategory_graphs_split", "Graphs · Split Panel" },
        { "common_cancel", "Cancel" },
        { "nowplaying_no_media", "No media playing" },
        { "stripgraph_waiting_for_analysis", "waiting for analysis" },
        { "mute_input_indicator", "Mute" },
        { "presetdialog_error_factory_message", "Factory presets cannot be deleted.\n\nPreset: {0}" },
    };

    // The expected texts include characters outside ASCII, such as the middle dot and the
    // ellipsis, so they must be decoded as UTF-8 before comparing.
    for (auto [key, text] : known)
        EXPECT_EQ (m.getText (key), juce::String::fromUTF8 (text)) << key;

    // The prefix keeps its trailing blank in every language.
    for (auto code : LocaleManager::getAvailableLanguageCodes())
    {
        // The same manager is loaded again for each code, so this also covers switching away from
        // a language already loaded.
        ASSERT_TRUE (m.loadEmbeddedLanguage (code));
        EXPECT_TRUE (m.getText ("update_version_prefix").endsWithChar (' ')) << code;
    }
}

TEST (LocaleTables, EveryKeyTheCodeReadsExists)
{
    const auto english = parse ("en");
    // The sources are read while the test runs, so the directory named by the macro must exist on
    // the machine running it.
    const juce::File sourceRoot = juce::File (KORVANE_SOURCE_DIR).getChildFile ("source");
    ASSERT_TRUE (sourceRoot.isDirectory());

    // Literal keys handed to getText anywhere in the sources.
    static const std::regex call (R"re(getText\s*\(\s*"([A-Za-z0-9_]+)"\s*\))re");
    int filesScanned = 0;
    std::set<std::string> missing;

    for (const auto& entry : juce::RangedDirectoryIterator (sourceRoot, true, "*.cpp;*.h"))
    {
        ++filesScanned;
        // Kept in a named string because the matches refer to its characters.
        const auto text = entry.getFile().loadFileAsString().toStdString();
        // Group 1 is the key without its quotes. The pattern wants the closing parenthesis right
        // after the literal, so keys that are built or passed in variables are not checked.
        for (auto it = std::sregex_iterator (text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
            if (english.count ((*it)[1].str()) == 0)
                missing.insert ((*it)[1].str());
    }

    // Without this, a scan that found no files would leave the missing set empty and pass.
    EXPECT_GT (filesScanned, 10);
    EXPECT_TRUE (missing.empty()) << "keys read but not in the tables: " << ::testing::PrintToString (missing);
}
