#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The user manual window's content. Until the manual viewer exists it says, in the interface
    language, that the manual of the chosen language is not available here, and closes.
    Message thread only.
*/
class UserManualDialog : public juce::Component,
                         public Theme::ThemeRefreshable,
                         public LocaleListener
{
public:
    explicit UserManualDialog (const juce::String& languageCode);
    ~UserManualDialog() override;

    /** Shows the manual of a language code ("en", "de", …). */
    void setLanguage (const juce::String& languageCode);
    const juce::String& getLanguage() const noexcept { return language; }

    /** Run by the close button; the window sets it. */
    std::function<void()> onCloseRequested;

    juce::String getMessageText() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

private:
    juce::String language;
    HorizontalButton closeButton { "close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserManualDialog)
};
