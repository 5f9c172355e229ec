/*
 * Shows the manual in a web view under a tool bar and can hand the same page to the desktop's
 * browser. A language change goes from the combo box through setLanguage to loadManual, which
 * writes a copy of the page into the dialog's private folder and navigates the view to it.
 * Searches run as script inside the loaded page. The view and the browser get separate copies,
 * since the search script goes into the view's copy alone. The folder must exist before the first
 * load and is deleted after the view is gone.
 */
#include "ui/settings/UserManualDialog.h"

#include "platform/ExternalLauncher.h"
#include "platform/PrivateFile.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/settings/UserManualPages.h"
#include "ui/settings/UserManualWindow.h"

namespace
{
juce::String tr (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

juce::String entryTextFor (const juce::String& code)
{
    // The names are UTF-8 bytes, hence the CharPointer_UTF8 below. The French literal is split in
    // two because the A after \x87 is itself a hex digit and would be read as part of the escape.
    static const std::pair<const char*, const char*> names[] = { { "en", "ENGLISH (EN)" }, { "de", "DEUTSCH (DE)" },
        { "es", "ESPA\xc3\x91OL (ES)" }, { "fr", "FRAN\xc3\x87" "AIS (FR)" }, { "jp", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e (JP)" },
        { "pt", "PORTUGU\xc3\x8aS (PT)" }, { "ru", "\xd0\xa0\xd0\xa3\xd0\xa1\xd0\xa1\xd0\x9a\xd0\x98\xd0\x99 (RU)" } };
    for (const auto& [c, name] : names)
        if (code == c)
            return juce::String (juce::CharPointer_UTF8 (name));
    return code.toUpperCase();
}
} // namespace

UserManualDialog::UserManualDialog (const juce::String& initialLanguage)
    : currentLanguage (UserManual::checkedCode (initialLanguage))
{
    setName ("UserManualDialog");
    LocaleManager::getInstance().addListener (this);

    // One folder per dialog, readable by the user alone: the copies are not left for others.
    pageFolder = createPrivateFolder (juce::File::getSpecialLocation (juce::File::tempDirectory), "KorvaneManual-");

    webView = ManualWebView::create();
    for (auto* child : std::initializer_list<juce::Component*> { webView.get(), &closeButton, &openBrowserButton, &searchBox,
             &searchButton, &languageBox, &languageLabel })
        addAndMakeVisible (child);

    searchBox.setTextToShowWhenEmpty (tr ("manual_search_placeholder"), WidgetColours::text);
    searchBox.onReturnKey = [this]
    { search (searchBox.getText()); };
    searchBox.setLookAndFeel (&lookAndFeel);
    searchBox.setIndents (12, 0);
    searchBox.setJustification (juce::Justification::centredLeft);
    languageBox.setLookAndFeel (&lookAndFeel);

    for (auto* button : { &closeButton, &openBrowserButton, &searchButton })
    {
        // These are plain push buttons, which is why refreshTexts gives both toggle states the
        // same text.
        button->setClickingTogglesState (false);
        button->setFontHeight (12.0f);
    }

    applyThemeColours();
    setupLanguageCombo();
    refreshTexts();

    closeButton.onClick = [this]
    {
        if (auto* window = findParentComponentOfClass<UserManualWindow>())
            window->closeButtonPressed();
    };
    openBrowserButton.onClick = [this]
    { openInExternalBrowser(); };
    searchButton.onClick = [this]
    { search (searchBox.getText()); };

    loadManual (currentLanguage);
    // The size comes last: it triggers resized, which lays out the children and the web view made
    // above.
    setSize (1000, 700);
}

UserManualDialog::~UserManualDialog()
{
    // Leaving the listener list comes first, so no locale change is delivered to a dialog that is
    // being taken apart.
    LocaleManager::getInstance().removeListener (this);
    searchBox.setLookAndFeel (nullptr);
    languageBox.setLookAndFeel (nullptr);
    // The view goes before the folder, so it no longer shows a page whose file is being deleted.
    webView.reset();
    if (pageFolder != juce::File())
        pageFolder.deleteRecursively();
}

juce::File UserManualDialog::webViewCopyFor (const juce::String& code) const
{
    // The code is checked before it enters the file name, so the name holds one of the known codes
    // and no path parts from the caller.
    return pageFolder == juce::File() ? juce::File() : pageFolder.getChildFile ("KorvaneLimiter_UserManual_" + UserManual::checkedCode (code) + "_temp.html");
}

juce::File UserManualDialog::browserCopyFor (const juce::String& code) const
{
    // Without "_temp" the name differs from the view's copy, so writing one never replaces the
    // other.
    return pageFolder == juce::File() ? juce::File() : pageFolder.getChildFile ("KorvaneLimiter_UserManual_" + UserManual::checkedCode (code) + ".html");
}

void UserManualDialog::setupLanguageCombo()
{
    // The box lists the languages in the order of languageCodes, and both setLanguage and onChange
    // rely on a box index being an index into that list.
    const auto& codes = UserManual::languageCodes();
    languageBox.clear (juce::dontSendNotification);
    for (int i = 0; i < codes.size(); ++i)
        languageBox.addItem (entryTextFor (codes[i]), i + 1);

    const auto index = codes.indexOf (currentLanguage);
    languageBox.setSelectedItemIndex (juce::jmax (0, index), juce::dontSendNotification);
    languageBox.onChange = [this]
    {
        const auto selected = languageBox.getSelectedItemIndex();
        if (juce::isPositiveAndBelow (selected, UserManual::languageCodes().size()))
            setLanguage (UserManual::languageCodes()[selected]);
    };
}

void UserManualDialog::setLanguage (const juce::String& languageCode)
{
    const auto code = UserManual::checkedCode (languageCode);
    // An unknown code has become "en" by now, so it changes nothing while English is shown.
    if (code == currentLanguage)
        return;

    currentLanguage = code;
    // Selecting without a notification keeps this call from coming back through onChange.
    languageBox.setSelectedItemIndex (UserManual::languageCodes().indexOf (code), juce::dontSendNotification);
    loadManual (code);
}

void UserManualDialog::loadManual (const juce::String& code)
{
    if (webView == nullptr)
        return;

    const auto page = UserManual::withSearchScript (UserManual::loadManualHtml (code));
    // The view loads the page from a file, so the copy must be written before navigating. When
    // writing fails, the error page is used, which needs no file.
    const auto copy = webViewCopyFor (code);
    if (UserManual::writePageCopy (copy, page))
        webView->navigate (juce::URL (copy).toString (false));
    else
        webView->navigate (UserManual::loadErrorPage (code));
}

void UserManualDialog::search (const juce::String& term)
{
    // The called function exists in the page because loadManual added the search script. An empty
    // term leaves the page and its marks as they are.
    if (webView != nullptr && term.isNotEmpty())
        webView->evaluateScript (UserManual::searchCall (term));
}

void UserManualDialog::openInExternalBrowser()
{
    const auto code = currentLanguage;
    const auto target = browserCopyFor (code);
    // The page is read and written anew on each call, and without the search script, which serves
    // the view's search box.
    const auto page = UserManual::loadManualHtml (code);

    // A missing manual still yields the fallback page, so an empty text here means an installed
    // file that gave no content.
    if (page.isEmpty() || ! UserManual::writePageCopy (target, page))
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::InfoIcon)
                                          .withTitle (tr ("manual_not_available_title"))
                                          .withMessage (tr ("manual_not_available_message").replace ("{language}", code))
                                          .withButton ("OK")
                                          .withAssociatedComponent (this),
            nullptr);
        return;
    }

    if (! target.existsAsFile())
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (tr ("manual_open_error_title"))
                                          .withMessage (tr ("manual_open_error_message"))
                                          .withButton ("OK")
                                          .withAssociatedComponent (this),
            nullptr);
        return;
    }

    // The desktop's own handler of the page, started without a shell.
    ExternalLauncher::openLocalFile (target);
}

void UserManualDialog::paint (juce::Graphics& g)
{
    g.fillAll (Theme::Colours::background);
}

void UserManualDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    const int barHeight = juce::jmin (h, 40);
    // At 40 pixels or more of height the controls are 30 high at y = 5. At a height of 20 they
    // shrink to 15, and they never go below 0.
    const int controlHeight = juce::jmax (0, juce::jmin (30, barHeight - 5));
    const int y = juce::jmin (5, barHeight);
    int remaining = juce::jmax (0, w - 20);

    // Both sides of the bar draw on this one budget, so controls shrink to nothing in a narrow
    // window instead of overlapping. The right-hand buttons take their share first.
    auto take = [&remaining] (int wanted)
    {
        const auto used = juce::jmax (0, juce::jmin (wanted, remaining));
        remaining -= used;
        return used;
    };

    // At a width of 1000, close spans 910 to 990, the browser button 780 to 900 and search 690 to
    // 770, which leaves 680 for the left side.
    int right = w - 10;
    for (auto [button, width, gap] : { std::tuple<juce::Component*, int, int> { &closeButton, 80, 10 }, { &openBrowserButton, 120, 10 },
             { &searchButton, 80, 0 } })
    {
        const auto used = take (width);
        button->setBounds (right - used, y, used, controlHeight);
        right -= used + take (gap);
    }

    int left = 10;
    for (auto [child, width, gap] : { std::tuple<juce::Component*, int, int> { &searchBox, 200, 10 }, { &languageLabel, 70, 5 },
             { &languageBox, 150, 0 } })
    {
        const auto used = take (width);
        child->setBounds (left, y, used, controlHeight);
        left += used + take (gap);
    }

    if (webView != nullptr)
        webView->setBounds (10, barHeight, juce::jmax (0, w - 20), juce::jmax (0, h - barHeight - 10));
}

void UserManualDialog::applyThemeColours()
{
    using namespace WidgetColours;
    lookAndFeel.applyThemeColours();

    const juce::Colour panel = darkBase, textColour = text, outline = dropDownInnerStroke, primary = primaryAccent;
    searchBox.setColour (juce::TextEditor::backgroundColourId, panel);
    searchBox.setColour (juce::TextEditor::textColourId, textColour);
    searchBox.setColour (juce::TextEditor::highlightedTextColourId, textColour);
    searchBox.setColour (juce::CaretComponent::caretColourId, textColour);
    searchBox.setColour (juce::TextEditor::outlineColourId, outline);
    // The cast picks the 0 to 255 overload; a bare int would be ambiguous between it and the float
    // one, which takes 0 to 1.
    searchBox.setColour (juce::TextEditor::focusedOutlineColourId, textColour.withAlpha ((juce::uint8) 230));
    searchBox.setTextToShowWhenEmpty (tr ("manual_search_placeholder"), textColour.withAlpha ((juce::uint8) 128));
    // In a TextEditor the text colour id affects text entered later, so what is already typed has
    // to be recoloured here.
    searchBox.applyColourToAllText (textColour);
    languageBox.setColour (juce::ComboBox::backgroundColourId, panel);
    languageBox.setColour (juce::ComboBox::textColourId, textColour);
    languageBox.setColour (juce::ComboBox::arrowColourId, primary);
    languageLabel.setColour (juce::Label::textColourId, textColour.withAlpha ((juce::uint8) 204));
    for (auto* button : { &closeButton, &openBrowserButton, &searchButton })
        button->refreshTheme();
}

void UserManualDialog::refreshTheme()
{
    applyThemeColours();
    repaint();
}

void UserManualDialog::refreshTexts()
{
    closeButton.setToggleTexts (tr ("manual_close"), tr ("manual_close"));
    openBrowserButton.setToggleTexts (tr ("manual_open_browser"), tr ("manual_open_browser"));
    searchButton.setToggleTexts (tr ("manual_search"), tr ("manual_search"));
    languageLabel.setText (tr ("manual_language_label"), juce::dontSendNotification);
    // The placeholder's colour travels with its text, so it is passed again here, matching
    // applyThemeColours.
    searchBox.setTextToShowWhenEmpty (tr ("manual_search_placeholder"), juce::Colour (WidgetColours::text).withAlpha ((juce::uint8) 128));
    repaint();
}

void UserManualDialog::localeChanged()
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        refreshTexts();
        return;
    }

    // The SafePointer turns null if the dialog is deleted before the message runs. The posted call
    // arrives on the message thread and so takes the direct branch above.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<UserManualDialog> (this)]
        {
            if (auto* dialog = safe.getComponent())
                dialog->localeChanged(); });
}
