#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/settings/ManualDialogLookAndFeel.h"
#include "ui/settings/ManualWebView.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The user manual window's content: a tool bar (search box and button, language box, "open
    in browser" and "close") above a web view showing the manual page of the chosen language.

    The pages the web view and the browser are handed are copies in a folder of this dialog's
    own that only the user can read; the folder goes with the dialog. Message thread only;
    localeChanged may arrive on another thread and is posted.
*/
class UserManualDialog : public juce::Component,
                         public Theme::ThemeRefreshable,
                         public LocaleListener
{
public:
    /** Loads the page of the initial language at once. */
    explicit UserManualDialog (const juce::String& initialLanguage);
    ~UserManualDialog() override;

    /** Shows the page of another language ("en", "de", …); nothing when it is the one shown.
        A code that is not one of the seven shows English. */
    void setLanguage (const juce::String& languageCode);
    const juce::String& getLanguage() const noexcept { return currentLanguage; }

    /** Asks the page to mark the term; nothing for an empty term. */
    void search (const juce::String& term);

    /** Writes the page of the current language to a copy and opens it in the user's browser;
        a message box when that cannot be done. */
    void openInExternalBrowser();

    // Children (tests).
    ManualWebView* getWebView() const noexcept { return webView.get(); }
    HorizontalButton& getCloseButton() noexcept { return closeButton; }
    HorizontalButton& getOpenBrowserButton() noexcept { return openBrowserButton; }
    HorizontalButton& getSearchButton() noexcept { return searchButton; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::ComboBox& getLanguageBox() noexcept { return languageBox; }
    juce::Label& getLanguageLabel() noexcept { return languageLabel; }
    /** The folder of this dialog's page copies. */
    const juce::File& getPageFolder() const noexcept { return pageFolder; }
    /** The copy the web view shows, and the one handed to the browser, for a code. */
    juce::File webViewCopyFor (const juce::String& code) const;
    juce::File browserCopyFor (const juce::String& code) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

private:
    void setupLanguageCombo();
    void loadManual (const juce::String& code);
    void refreshTexts();
    void applyThemeColours();

    ManualDialogLookAndFeel lookAndFeel;
    std::unique_ptr<ManualWebView> webView;
    HorizontalButton closeButton { "close" };
    HorizontalButton openBrowserButton { "open in browser" };
    juce::TextEditor searchBox;
    HorizontalButton searchButton { "search" };
    juce::ComboBox languageBox;
    juce::Label languageLabel;
    juce::String currentLanguage;
    juce::File pageFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserManualDialog)
};
