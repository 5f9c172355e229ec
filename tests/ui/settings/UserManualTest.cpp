/*
 * Checks the user manual viewer from its text helpers up to the window that holds it. The fixture
 * points the data root at a temporary folder, so a test decides which manuals exist by installing
 * pages before it builds a dialog. Dialogs get a web view that only records, so page loads and
 * search scripts are read back as lists of strings in call order. Interface language and theme are
 * shared by the whole process, so a test that changes them relies on their being put back.
 */
#include "ui/settings/UserManualDialog.h"
#include "ui/settings/UserManualPages.h"
#include "ui/settings/UserManualWindow.h"

#include "core/DataFolders.h"
#include "platform/CommonDataRoot.h"
#include "platform/ExternalLauncher.h"
#include "support/TempFolder.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ThemeColours.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <sys/stat.h>

using namespace WidgetTest;

namespace
{
/** Records what the dialog asks of its web view. */
struct RecordingWebView : ManualWebView
{
    // Call order is kept, so an index names one load and the size tells whether a step caused a
    // load at all.
    void navigate (const juce::String& url) override { navigations.add (url); }
    void evaluateScript (const juce::String& script) override { scripts.add (script); }
    juce::StringArray navigations, scripts;
};

// The permission bits of a file or folder, or -1 when it can't be examined, so a missing file
// never matches an expected mode. The mask drops the file type bits: a regular file's 0100600
// becomes 0600.
int modeOf (const juce::File& f)
{
    struct stat info {};
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}

class ManualPages : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Tests compare with literal English texts such as "Open in Browser", so the language must
        // not depend on what ran before.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    void TearDown() override
    {
        // The locale manager is a singleton: German loaded by one test would otherwise still be in
        // force for the next.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        WidgetFixture::TearDown();
    }

    // Puts a page where the manual of that language is looked up. A failed ASSERT here leaves only
    // this helper, not the calling test, which then runs on without the page.
    void install (const juce::String& code, const juce::String& page)
    {
        const auto file = UserManual::manualFileForLanguage (code);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        // The explicit line ending keeps the page's own line feeds. JUCE's default is CR LF, which
        // would make the stored text differ from the string it is later compared with.
        ASSERT_TRUE (file.replaceWithText (page, false, false, "\n"));
    }

    // Builds a dialog around a recording view. The factory lives only until this function returns,
    // so it serves the view made during the dialog's construction and no later one.
    std::unique_ptr<UserManualDialog> makeDialog (const juce::String& code)
    {
        ManualWebView::ScopedFactory factory ([this]
            {
                auto view = std::make_unique<RecordingWebView>();
                // Taken before ownership leaves with the return. The pointer doesn't own the view,
                // so it is valid only as long as the dialog that holds it.
                lastView = view.get();
                return view; });
        return std::make_unique<UserManualDialog> (code);
    }

    static juce::String fileOfUrl (const juce::String& url) { return juce::URL (url).getLocalFile().getFullPathName(); }

    // Must stay above the override: members are built in this order and destroyed in reverse, so
    // the folder exists for as long as the data root points to it.
    TempFolder data;
    ScopedDataRootOverride root { data.folder };
    RecordingWebView* lastView = nullptr;
    // The three line feeds make a change to CR LF visible, and the head end gives the search
    // script a place to go.
    const juce::String englishPage { "<html>\n<head><title>EN</title></head>\n<body><div class=\"docs-content\">English manual</div></body>\n</html>" };
};
} // namespace

TEST_F (ManualPages, ColourTextsAndCodes)
{
    EXPECT_EQ (UserManual::colourToHex (juce::Colour (0xFF4A90E2)), "#4A90E2");
    // JUCE takes alpha first, the text puts it last: 0x800A0B0C becomes 0A0B0C followed by 80. An
    // opaque colour, as above, has no alpha part.
    EXPECT_EQ (UserManual::colourToHex (juce::Colour (0x800A0B0C)), "#0A0B0C80");
    EXPECT_EQ (UserManual::colourToHex (juce::Colour (0x00000000)), "#00000000");

    // Anything but an exact known code becomes "en". "DE" shows that case counts, and "../../x"
    // that a path can't pass as a code.
    const std::pair<const char*, const char*> codes[] = { { "de", "de" }, { "jp", "jp" }, { "ru", "ru" }, { "", "en" }, { "xx", "en" },
        { "../../x", "en" }, { "DE", "en" } };
    for (const auto& [in, out] : codes)
        EXPECT_EQ (UserManual::checkedCode (in), out) << in;

    EXPECT_EQ (UserManual::manualFileForLanguage ("de"),
        getProductDataFolder().getChildFile ("data/manual/KorvaneLimiter_UserManual_de_Embed.html"));
    EXPECT_EQ (UserManual::manualFileForLanguage ("../../etc/x").getFileName(), "KorvaneLimiter_UserManual_en_Embed.html");
}

TEST_F (ManualPages, PagesFallBackToEnglishThenToTheThemedNotice)
{
    // Nothing installed: the notice names the file of the language asked for, in theme colours.
    const auto fallback = UserManual::loadManualHtml ("de");
    EXPECT_TRUE (fallback.contains ("<h2>Manual Not Installed</h2>"));
    EXPECT_TRUE (fallback.contains ("KorvaneLimiter_UserManual_de_Embed.html</code>"));
    EXPECT_TRUE (fallback.contains ("background: " + UserManual::colourToHex (Theme::Colours::background) + "; color: "
                                    + UserManual::colourToHex (Theme::Colours::textPrimary) + "; }"));
    EXPECT_TRUE (fallback.contains ("a.btn { display: inline-block; background: #4A90E2;"));
    // 4A 90 E2 is 74, 144, 226; divided by 1.15 that gives 64.3, 125.2 and 196.5, cut to 64, 125,
    // 196, or 40 7D C4. Blue tells truncation from rounding, which would give C5.
    EXPECT_TRUE (fallback.contains ("a.btn:hover { background: #407DC4; }")) << "accent × 1/1.15, truncated";
    EXPECT_TRUE (fallback.contains ("href=\"https://")) << fallback;
    EXPECT_TRUE (fallback.contains ("/velmoor/manual\" target=\"_blank\""));

    // The theme of the moment, not of the first call.
    useBrightTheme();
    const auto bright = UserManual::loadManualHtml ("de");
    EXPECT_TRUE (bright.contains ("background: " + UserManual::colourToHex (Theme::Colours::background) + "; color: "));
    EXPECT_NE (bright, fallback);
    useDefaultTheme();

    // English goes in first: while it is alone, a request for German gets the English page, and
    // once the German page exists it wins.
    install ("en", englishPage);
    EXPECT_EQ (UserManual::loadManualHtml ("de"), englishPage);
    install ("de", "<html>de</html>");
    EXPECT_EQ (UserManual::loadManualHtml ("de"), "<html>de</html>");
}

TEST_F (ManualPages, FallbackPathIsEscaped)
{
    // Guards against a data folder name writing markup into the notice page.
    TempFolder hostile;
    // The slash in the closing tag makes this two nested folders, not one; createDirectory makes
    // both, and the printed path reads as the whole text again.
    const auto odd = hostile.folder.getChildFile ("a<script>alert(1)</script>&\"b");
    ASSERT_TRUE (odd.createDirectory());
    // Declared after the temporary folder, so the override is undone before that folder is
    // removed.
    ScopedDataRootOverride oddRoot (odd);
    const auto page = UserManual::fallbackPage ("en");
    EXPECT_FALSE (page.contains ("<script>alert"));
    EXPECT_TRUE (page.contains ("a&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;b"));
}

TEST_F (ManualPages, SearchScriptGoesBeforeEveryHeadEnd)
{
    const auto once = UserManual::withSearchScript ("<html><head><title>x</title></head><body>y</body></html>");
    EXPECT_TRUE (once.contains ("window.juceSearchManual = searchManual;"));
    EXPECT_TRUE (once.contains ("\n</script>\n</head><body>"));
    EXPECT_LT (once.indexOf ("<script>"), once.indexOf ("</head>"));

    const auto twice = UserManual::withSearchScript ("<head></head><head></head>");
    // A single copy would give the same first and last position, so different ones prove that each
    // head end got its own script.
    EXPECT_EQ (twice.indexOf ("juceSearchManual =") != twice.lastIndexOf ("juceSearchManual ="), true);

    // Without a head end the page comes back unchanged, with no search function in it.
    EXPECT_EQ (UserManual::withSearchScript ("<html><body>no head</body></html>"), "<html><body>no head</body></html>");
}

TEST_F (ManualPages, SearchTermsBecomeOneScriptString)
{
    // Each term has to stay inside one quoted script string. Quotes, backslashes and line breaks
    // would end or alter it, and so would U+2028 and U+2029, which older JavaScript counts as line
    // ends. The less-than sign is written as an escape so that a term can't close the surrounding
    // script element.
    const std::pair<juce::String, const char*> cases[] = {
        { "limiter", "juceSearchManual(\"limiter\");" },
        { "say \"hi\"", "juceSearchManual(\"say \\\"hi\\\"\");" },
        { "a\\b", "juceSearchManual(\"a\\\\b\");" },
        { "one\r\ntwo", "juceSearchManual(\"one\\r\\ntwo\");" },
        { juce::String::charToString (0x2028) + juce::String::charToString (0x2029), "juceSearchManual(\"\\u2028\\u2029\");" },
        { "</script>", "juceSearchManual(\"\\u003C/script>\");" },
        { "it's", "juceSearchManual(\"it\\'s\");" },
    };
    for (const auto& [term, expected] : cases)
        EXPECT_EQ (UserManual::searchCall (term), expected) << term;
}

TEST_F (ManualPages, DialogShowsAPrivateCopyWithTheSearchScript)
{
    // The page has to be there first, because the dialog loads its manual while it is being built.
    install ("en", englishPage);
    auto dialog = makeDialog ("en");
    ASSERT_NE (lastView, nullptr);
    EXPECT_EQ (dialog->getWebView(), lastView);
    EXPECT_EQ (dialog->getBounds().getWidth(), 1000);
    EXPECT_EQ (dialog->getHeight(), 700);

    ASSERT_EQ (lastView->navigations.size(), 1);
    const auto copy = dialog->webViewCopyFor ("en");
    EXPECT_EQ (copy.getFileName(), "KorvaneLimiter_UserManual_en_temp.html");
    EXPECT_EQ (fileOfUrl (lastView->navigations[0]), copy.getFullPathName());
    EXPECT_TRUE (lastView->navigations[0].startsWith ("file://"));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (copy.loadFileAsData (bytes));
    const auto written = bytes.toString();
    EXPECT_TRUE (written.contains ("<script>\r\n(function () {"));
    EXPECT_TRUE (written.contains ("English manual"));
    // With the CR LF pairs taken out, a line feed that is left must have stood alone.
    EXPECT_FALSE (written.replace ("\r\n", "").containsChar ('\n')) << "every line break is CR LF";
    EXPECT_EQ (modeOf (copy), 0600);
    EXPECT_EQ (modeOf (dialog->getPageFolder()), 0700);
    EXPECT_EQ (copy.getParentDirectory(), dialog->getPageFolder());

    // The same language again loads nothing; another one (only English installed) does.
    dialog->setLanguage ("en");
    EXPECT_EQ (lastView->navigations.size(), 1);
    dialog->setLanguage ("de");
    ASSERT_EQ (lastView->navigations.size(), 2);
    EXPECT_EQ (fileOfUrl (lastView->navigations[1]), dialog->webViewCopyFor ("de").getFullPathName());
    EXPECT_TRUE (dialog->webViewCopyFor ("de").loadFileAsString().contains ("English manual"));
    EXPECT_EQ (dialog->getLanguageBox().getText(), "DEUTSCH (DE)");

    // The folder and its copies go with the dialog.
    const auto folder = dialog->getPageFolder();
    // The view goes with the dialog, so lastView dangles from here on.
    dialog.reset();
    EXPECT_FALSE (folder.exists());
}

TEST_F (ManualPages, UnwritableCopyShowsTheLoadErrorPage)
{
    // No manual is installed, yet building the dialog still navigates once. The failed French load
    // is therefore the second entry.
    auto dialog = makeDialog ("en");
    // A folder where the copy should go: no one, not even an administrator, writes a file there.
    ASSERT_TRUE (dialog->webViewCopyFor ("fr").createDirectory());
    dialog->setLanguage ("fr");
    ASSERT_EQ (lastView->navigations.size(), 2);
    EXPECT_EQ (lastView->navigations[1],
        "data:text/html;charset=utf-8,<html><body><h1>Manual Load Error</h1><p>Could not load manual content for language: fr</p></body></html>");
}

TEST_F (ManualPages, LanguageBoxSearchAndTexts)
{
    auto dialog = makeDialog ("en");
    juce::Component host;
    host.setSize (800, 600);
    host.addAndMakeVisible (*dialog);
    dialog->setBounds (host.getLocalBounds());

    // At the narrowest window every control keeps its full width.
    EXPECT_EQ (dialog->getCloseButton().getBounds(), juce::Rectangle<int> (710, 5, 80, 30));
    // The buttons run leftwards from x = 790 with gaps of 10. The left group ends at 295 + 150 =
    // 445, which leaves 45 pixels before the search button at 490.
    EXPECT_EQ (dialog->getOpenBrowserButton().getBounds(), juce::Rectangle<int> (580, 5, 120, 30));
    EXPECT_EQ (dialog->getSearchButton().getBounds(), juce::Rectangle<int> (490, 5, 80, 30));
    EXPECT_EQ (dialog->getSearchBox().getBounds(), juce::Rectangle<int> (10, 5, 200, 30));
    EXPECT_EQ (dialog->getLanguageLabel().getBounds(), juce::Rectangle<int> (220, 5, 70, 30));
    EXPECT_EQ (dialog->getLanguageBox().getBounds(), juce::Rectangle<int> (295, 5, 150, 30));
    EXPECT_EQ (dialog->getWebView()->getBounds(), juce::Rectangle<int> (10, 40, 780, 550));

    auto& box = dialog->getLanguageBox();
    ASSERT_EQ (box.getNumItems(), 7);
    EXPECT_EQ (box.getItemText (4), juce::String (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e (JP)")));
    // The synchronous notification runs the change handler before this call returns, so the checks
    // need no pump.
    box.setSelectedItemIndex (6, juce::sendNotificationSync);
    EXPECT_EQ (dialog->getLanguage(), "ru");
    EXPECT_EQ (lastView->navigations.size(), 2);

    Window window (host);
    // Return and the button do the same; an empty box does nothing.
    dialog->getSearchButton().triggerClick();
    // triggerClick only posts the click. Without the pump the list would be empty whatever the
    // button does.
    pump (10);
    EXPECT_TRUE (lastView->scripts.isEmpty());
    dialog->getSearchBox().setText ("gain \"x\" \\ y");
    window.click (host.getLocalArea (&dialog->getSearchButton(), dialog->getSearchButton().getLocalBounds()).getCentre().toFloat());
    dialog->getSearchBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump (10);
    ASSERT_EQ (lastView->scripts.size(), 2);
    EXPECT_EQ (lastView->scripts[0], "juceSearchManual(\"gain \\\"x\\\" \\\\ y\");");
    EXPECT_EQ (lastView->scripts[1], lastView->scripts[0]);

    // The interface language changes the tool bar, not the page.
    EXPECT_EQ (dialog->getOpenBrowserButton().getButtonText(), "Open in Browser");
    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    pump (20);
    EXPECT_EQ (dialog->getOpenBrowserButton().getButtonText(), LocaleManager::getInstance().getText ("manual_open_browser"));
    // Rules out a false pass above: if the German text were missing and English came back for it,
    // both sides would agree without any change.
    EXPECT_NE (dialog->getOpenBrowserButton().getButtonText(), "Open in Browser");
    EXPECT_EQ (dialog->getLanguageLabel().getText(), LocaleManager::getInstance().getText ("manual_language_label"));
    EXPECT_EQ (dialog->getSearchBox().getTextToShowWhenEmpty(), LocaleManager::getInstance().getText ("manual_search_placeholder"));
    EXPECT_EQ (dialog->getLanguage(), "ru");
    EXPECT_EQ (lastView->navigations.size(), 2);

    const auto image = snapshot (*dialog);
    // The picture is saved for viewing, not compared with anything.
    savePng (image, "manual_dialog_toolbar", "settings");
    // The host doesn't own the dialog, so it is detached before the locals are destroyed.
    host.removeChildComponent (dialog.get());
}

TEST_F (ManualPages, OpenInBrowserHandsTheLauncherAPrivateCopyWithoutTheScript)
{
    install ("en", englishPage);
    auto dialog = makeDialog ("en");
    dialog->setLanguage ("pt");

    // Declared before the override, whose callback holds a reference to it.
    std::vector<ExternalLauncher::Request> requests;
    ExternalLauncher::ScopedOverride launcher ([&requests] (const ExternalLauncher::Request& r)
        {
            requests.push_back (r);
            return true; });
    dialog->getOpenBrowserButton().triggerClick();
    pump (10);

    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].kind, ExternalLauncher::Request::Kind::file);
    const auto copy = dialog->browserCopyFor ("pt");
    EXPECT_EQ (copy.getFileName(), "KorvaneLimiter_UserManual_pt.html");
    EXPECT_EQ (requests[0].target, copy.getFullPathName());
    // Only English is installed, so the Portuguese copy holds the English page. Equality apart
    // from line endings also proves that no search script was added.
    EXPECT_EQ (copy.loadFileAsString(), englishPage.replace ("\n", "\r\n"));
    EXPECT_EQ (modeOf (copy), 0600);
}

TEST_F (ManualPages, WindowHoldsTheDialogAndItsCloseButtonAsksTheOwner)
{
    ManualWebView::ScopedFactory factory ([]
        { return std::make_unique<RecordingWebView>(); });
    UserManualWindow window;
    EXPECT_EQ (window.getName(), "Korvane Limiter - User Manual");
    ASSERT_NE (window.getDialog(), nullptr);
    EXPECT_EQ (window.getDialog()->getLanguage(), "en");
    EXPECT_TRUE (window.isResizable());
    auto* limits = window.getConstrainer();
    ASSERT_NE (limits, nullptr);
    // The same 800 pixels at which the tool bar test checks that the controls fit.
    EXPECT_EQ (limits->getMinimumWidth(), 800);
    EXPECT_EQ (limits->getMaximumHeight(), 1000);

    int closes = 0;
    // The close button only reports the wish to close through this callback; the window is still
    // there afterwards, and its owner decides.
    window.onCloseRequested = [&closes]
    { ++closes; };
    window.getDialog()->getCloseButton().triggerClick();
    pump (10);
    EXPECT_EQ (closes, 1);
}
