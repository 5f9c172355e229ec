/*
 * Turns the program's own translations into a table in which the framework can look up its English
 * labels, and installs it for the whole process. For English it removes the table instead. For
 * other languages each pair becomes one line of text, which the framework then parses.
 */
#include "standalone/DeviceSelectorTexts.h"

#include "ui/foundation/LocaleManager.h"

namespace DeviceSelectorTexts
{
void installForCurrentLanguage()
{
    // The framework's English texts and the keys that word them here.
    static constexpr std::pair<const char*, const char*> texts[] = {
        { "Audio device type:", "audio_device_label_type" },
        { "Output:", "audio_device_label_output" },
        { "Input:", "audio_device_label_input" },
        { "Device:", "audio_device_label_device" },
        { "Sample rate:", "audio_device_label_sample_rate" },
        { "Audio buffer size:", "audio_device_label_buffer_size" },
        { "Active output channels:", "audio_device_label_output_channels" },
        { "Active input channels:", "audio_device_label_input_channels" },
        { "Test", "audio_device_label_test" },
        { "Control Panel", "audio_device_label_control_panel" },
        { "Reset Device", "audio_device_label_reset" },
        { "none", "audio_device_label_none" },
        { "Error when trying to open audio device!", "audio_device_label_open_error" },
    };

    auto& locale = LocaleManager::getInstance();
    if (locale.getCurrentLanguage() == "en")
    {
        // Without a mapping, a lookup gives back the English text itself.
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        return;
    }

    // The table's own file format: quoted pairs, quotes inside escaped.
    const auto quoted = [] (const juce::String& s)
    { return "\"" + s.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\""; };
    juce::String table ("language: " + locale.getCurrentLanguage() + "\n");
    // quoted() doubles backslashes before it escapes quotes; the other way round, the backslash
    // added before a quote would be doubled too and the quote would end the text early.
    for (const auto& [english, key] : texts)
        table << quoted (english) << " = " << quoted (locale.getText (key)) << "\n";

    // The framework takes ownership of the table and deletes the one it replaces; false keeps the
    // keys case-sensitive.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (table, false));
}
} // namespace DeviceSelectorTexts
