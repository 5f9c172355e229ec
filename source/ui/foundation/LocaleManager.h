#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <unordered_map>
#include <vector>

/** Implemented by every component that shows texts.

    Register with LocaleManager::addListener in the constructor and remove with
    LocaleManager::removeListener in the destructor.
*/
class LocaleListener
{
public:
    virtual ~LocaleListener() = default;

    /** Called on the message thread after the language changed, once per switch. */
    virtual void localeChanged() = 0;
};

/** The process-wide text table.

    Holds the texts of the current language (one of seven built-in tables) and an English
    fallback table that may be read from a "locales" folder beside the program or plug-in file.
    getText may be called from any thread; language switches belong to the message thread.
*/
class LocaleManager
{
public:
    /** The framework's 64-bit string hash, as the table's hash. */
    struct KeyHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
    };

    /** Key to text. Keys compare exactly (case-sensitive). */
    using TextTable = std::unordered_map<juce::String, juce::String, KeyHash>;

    /** The fallback file is never read when larger than this: it is outside data. */
    static constexpr juce::int64 maxLocaleFileBytes = 4 * 1024 * 1024;

    /** The single instance of this module, created on first use. */
    static LocaleManager& getInstance();

    /** A separate manager whose fallback file is looked for in the given folder (an empty
        juce::File means the "locales" folder beside the running module). Tests use this;
        the program uses getInstance(). */
    explicit LocaleManager (const juce::File& localesFolderToUse = {});
    ~LocaleManager();

    /** The text of a key in the current language; else, when the current language is not
        English, the text of the fallback table; else "[" + key + "]". Any thread. */
    juce::String getText (const juce::String& key) const;

    /** Appends a listener unless it is null or already registered. Any thread. */
    void addListener (LocaleListener* listener);

    /** Removes a listener if registered; null or unknown pointers are ignored. Any thread. */
    void removeListener (LocaleListener* listener);

    /** Refreshes the fallback table from the locales folder when the code is not English, then
        loads the built-in table of the code. False for an unknown code. Message thread. */
    bool setLanguage (const juce::String& languageCode);

    /** Makes the built-in table of the code current and notifies every listener, also when the
        code is already current. False, with nothing changed, for an unknown code.
        Message thread. */
    bool loadEmbeddedLanguage (const juce::String& languageCode);

    /** The code of the current table ("en" at creation). Any thread. */
    juce::String getCurrentLanguage() const;

    /** "en", "ru", "jp", "pt", "de", "es", "fr": the index order of "current_language". */
    static juce::StringArray getAvailableLanguageCodes();

    /** Reads the table built into the program for a language code; false, with the target
        untouched, for a code that has none. */
    static bool readEmbeddedTable (const juce::String& languageCode, TextTable& target);

    /** Parses a locale table: a JSON object whose string-valued properties are the entries.
        False, with the target untouched, for empty text or anything but a JSON object;
        otherwise the target is replaced by the entries (possibly none). */
    static bool parseLocaleJson (const juce::String& jsonText, TextTable& target);

    /** The "locales" folder this manager reads its fallback file from. */
    juce::File getLocalesFolder() const;

    /** The number of entries in the current and the fallback tables (diagnostics, tests). */
    size_t getNumCurrentTexts() const;
    size_t getNumFallbackTexts() const;

private:
    struct ListenerList;

    void notifyLocaleChanged();
    void refreshFallbackTexts();

    juce::File localesFolder;

    TextTable currentTexts;
    TextTable fallbackTexts;
    juce::String currentLanguage { "en" };
    const juce::String fallbackLanguage { "en" };
    mutable juce::CriticalSection textLock;

    // Shared with posted notifications, so that one still queued when the manager is gone
    // finds nothing to call.
    std::shared_ptr<ListenerList> listenerList;

    JUCE_DECLARE_NON_COPYABLE (LocaleManager)
};

/** Replaces each placeholder by its value, literally and in one pass over the text: values are
    never scanned for further placeholders and texts are never used as format strings. */
juce::String replacePlaceholders (const juce::String& text, const juce::StringPairArray& placeholdersToValues);
