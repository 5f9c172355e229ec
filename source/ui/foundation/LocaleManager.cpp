/*
 * Looks up interface texts by key in a current table with an English fallback, and tells listeners
 * when the current table is replaced. A switch parses the embedded JSON, swaps table and code
 * under textLock, then posts a message whose callback walks the listeners later on the message
 * thread. The listener list has a lock of its own. Both tables start empty, so lookups give the
 * bracketed key until a language is loaded.
 */
#include "ui/foundation/LocaleManager.h"
#include "core/UntrustedText.h"

#include <BinaryData.h>
#include <juce_events/juce_events.h>

#include <algorithm>

struct LocaleManager::ListenerList
{
    juce::CriticalSection lock;
    std::vector<LocaleListener*> listeners;

    bool contains (LocaleListener* l) const { return std::find (listeners.begin(), listeners.end(), l) != listeners.end(); }

    // The lock stays held through the callbacks, so removeListener on another thread waits until
    // the walk ends. It is re-entrant, so a callback can still add or remove listeners on this
    // thread.
    void callAll()
    {
        const juce::ScopedLock sl (lock);

        // Walk a copy: a listener may add or remove listeners from inside its callback. One
        // removed meanwhile (perhaps deleted) is skipped; one added meanwhile waits for the next switch.
        const auto snapshot = listeners;

        for (auto* l : snapshot)
            if (contains (l))
                l->localeChanged();
    }
};

namespace
{
struct EmbeddedTable
{
    const char* code;
    const char* data;
    int size;
};

// Searched by code, so the order here is free, but the codes must cover those of
// getAvailableLanguageCodes, or a switch to the absent one fails.
const EmbeddedTable embeddedTables[] = {
    { "en", BinaryData::en_json, BinaryData::en_jsonSize },
    { "ru", BinaryData::ru_json, BinaryData::ru_jsonSize },
    { "jp", BinaryData::jp_json, BinaryData::jp_jsonSize },
    { "pt", BinaryData::pt_json, BinaryData::pt_jsonSize },
    { "de", BinaryData::de_json, BinaryData::de_jsonSize },
    { "es", BinaryData::es_json, BinaryData::es_jsonSize },
    { "fr", BinaryData::fr_json, BinaryData::fr_jsonSize },
};
} // namespace

LocaleManager& LocaleManager::getInstance()
{
    static LocaleManager instance;
    return instance;
}

LocaleManager::LocaleManager (const juce::File& localesFolderToUse)
    : localesFolder (localesFolderToUse)
    , listenerList (std::make_shared<ListenerList>())
{
}

LocaleManager::~LocaleManager() = default;

juce::String LocaleManager::getText (const juce::String& key) const
{
    const juce::ScopedLock sl (textLock);

    if (auto it = currentTexts.find (key); it != currentTexts.end())
        return it->second;

    // With English current the fallback is not consulted: a key "title" absent from the current
    // table comes back as "[title]".
    if (currentLanguage != fallbackLanguage)
        if (auto it = fallbackTexts.find (key); it != fallbackTexts.end())
            return it->second;

    return "[" + key + "]";
}

void LocaleManager::addListener (LocaleListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (listenerList->lock);

    if (! listenerList->contains (listener))
        listenerList->listeners.push_back (listener);
}

void LocaleManager::removeListener (LocaleListener* listener)
{
    const juce::ScopedLock sl (listenerList->lock);
    auto& v = listenerList->listeners;
    v.erase (std::remove (v.begin(), v.end(), listener), v.end());
}

bool LocaleManager::setLanguage (const juce::String& languageCode)
{
    // Held across both steps, so no reader sees the new fallback beside the old current table.
    // loadEmbeddedLanguage takes the same lock again, which works because it is re-entrant.
    const juce::ScopedLock sl (textLock);

    if (languageCode != fallbackLanguage)
        refreshFallbackTexts();

    return loadEmbeddedLanguage (languageCode);
}

bool LocaleManager::readEmbeddedTable (const juce::String& languageCode, TextTable& target)
{
    const auto* table = std::find_if (std::begin (embeddedTables), std::end (embeddedTables),
        [&] (const EmbeddedTable& t)
        { return languageCode == t.code; });

    return table != std::end (embeddedTables) && parseLocaleJson (juce::String::fromUTF8 (table->data, table->size), target);
}

bool LocaleManager::loadEmbeddedLanguage (const juce::String& languageCode)
{
    // Parsed into a local before this method takes the lock, so a direct call keeps readers
    // waiting just for the swap.
    TextTable parsed;
    if (! readEmbeddedTable (languageCode, parsed))
        return false;

    // Table and code change under one lock, so getText cannot pair one language's table with
    // another's code.
    const juce::ScopedLock sl (textLock);
    currentTexts = std::move (parsed);
    currentLanguage = languageCode;
    notifyLocaleChanged();
    return true;
}

juce::String LocaleManager::getCurrentLanguage() const
{
    const juce::ScopedLock sl (textLock);
    return currentLanguage;
}

juce::StringArray LocaleManager::getAvailableLanguageCodes()
{
    return { "en", "ru", "jp", "pt", "de", "es", "fr" };
}

bool LocaleManager::parseLocaleJson (const juce::String& jsonText, TextTable& target)
{
    if (jsonText.isEmpty())
        return false;

    juce::var parsed;

    // Locale files sit beside the program where anyone may replace them.
    if (UntrustedText::parseJson (jsonText, parsed).failed())
        return false;

    auto* object = parsed.getDynamicObject();

    if (object == nullptr || parsed.isArray())
        return false;

    // Cleared only once the text has proved to be an object. Values that are not strings are
    // skipped: {"a":"x","b":3} leaves one entry.
    target.clear();

    for (const auto& property : object->getProperties())
        if (property.value.isString())
            target[property.name.toString()] = property.value.toString();

    return true;
}

juce::File LocaleManager::getLocalesFolder() const
{
    if (localesFolder != juce::File())
        return localesFolder;

    // The module holding this code: the program file, or the plug-in's shared library.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("locales");
}

size_t LocaleManager::getNumCurrentTexts() const
{
    const juce::ScopedLock sl (textLock);
    return currentTexts.size();
}

size_t LocaleManager::getNumFallbackTexts() const
{
    const juce::ScopedLock sl (textLock);
    return fallbackTexts.size();
}

// The caller must hold textLock, since this replaces fallbackTexts without locking. Every early
// return or failed parse keeps the previous fallback table.
void LocaleManager::refreshFallbackTexts()
{
    const auto file = getLocalesFolder().getChildFile (fallbackLanguage + ".json");

    // The folder is outside data: a huge file is skipped rather than read into memory.
    if (! file.existsAsFile() || file.getSize() > maxLocaleFileBytes)
        return;

    juce::MemoryBlock bytes;

    // The size is checked again because the file may have grown since the first check; the limit
    // also keeps the cast to int below in range.
    if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxLocaleFileBytes)
        return;

    TextTable parsed;

    if (parseLocaleJson (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()), parsed))
        fallbackTexts = std::move (parsed);
}

void LocaleManager::notifyLocaleChanged()
{
    // Posting touches no listener, so no listener lock is taken here: a switch made off the
    // message thread can then never wait on a walk that is waiting on the text lock.
    std::weak_ptr<ListenerList> weakList = listenerList;

    juce::MessageManager::callAsync ([weakList]
        {
        // The shared pointer taken here keeps the list alive for the whole walk, even if the
        // manager is destroyed meanwhile.
        if (auto list = weakList.lock())
            list->callAll(); });
}

// Each round copies the text before the chosen placeholder, appends its value and continues behind
// the placeholder. With "%a" = "1" and "%ab" = "2", the text "x%ab" matches both at position 1,
// takes the longer name and gives "x2".
juce::String replacePlaceholders (const juce::String& text, const juce::StringPairArray& placeholdersToValues)
{
    const auto& names = placeholdersToValues.getAllKeys();
    const auto& values = placeholdersToValues.getAllValues();

    juce::String result;
    auto rest = text;

    while (rest.isNotEmpty())
    {
        // The earliest placeholder wins; at one position the longest name wins.
        int bestIndex = -1, bestPos = -1;

        for (int i = 0; i < names.size(); ++i)
        {
            // An empty name would match without consuming any text, so the loop might never end.
            if (names[i].isEmpty())
                continue;

            const auto pos = rest.indexOf (names[i]);

            if (pos >= 0 && (bestPos < 0 || pos < bestPos || (pos == bestPos && names[i].length() > names[bestIndex].length())))
            {
                bestPos = pos;
                bestIndex = i;
            }
        }

        if (bestIndex < 0)
            break;

        result << rest.substring (0, bestPos) << values[bestIndex];
        rest = rest.substring (bestPos + names[bestIndex].length());
    }

    return result + rest;
}
