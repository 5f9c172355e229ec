#include "ui/settings/ManualWebView.h"
#include "ui/settings/UserManualPages.h"

#include "support/TempFolder.h"
#include "ui/widgets/WidgetTestSupport.h"

using namespace WidgetTest;

namespace
{
/** The page reports what the search did by going to an address the test sees. */
juce::String reportingPage()
{
    auto page = UserManual::withSearchScript ("<html>\n<head><title>t</title></head>\n<body><div class=\"docs-content\">"
                                              "<p>Gain and gain</p><p>GAIN (a.b)</p><p>none here</p></div></body>\n</html>");
    const juce::String reporter = "<script>window.juceSearchManual = function (t) { var n = searchManual(t); "
                                  "window.location.href = 'report.html?count=' + n + '&marks=' + document.querySelectorAll('mark').length; };</script>\n";
    return page.replace ("</head>", reporter + "</head>");
}

juce::String valueOf (const juce::String& address, const juce::String& name)
{
    return address.fromFirstOccurrenceOf (name + "=", false, false).upToFirstOccurrenceOf ("&", false, false);
}
} // namespace

TEST (ManualWebViewReal, ShowsALocalPageAndRunsTheSearchScriptInIt)
{
    TempFolder folder;
    const auto pageFile = folder.folder.getChildFile ("page.html");
    ASSERT_TRUE (UserManual::writePageCopy (pageFile, reportingPage()));

    auto view = ManualWebView::create();
    juce::StringArray finished, requested;
    view->onPageFinished = [&finished] (const juce::String& url)
    { finished.add (url); };
    view->onNavigationRequested = [&requested] (const juce::String& url)
    { requested.add (url); };

    juce::Component content;
    content.setSize (640, 400);
    content.addAndMakeVisible (*view);
    view->setBounds (content.getLocalBounds());
    Window window (content);

    // An address that is neither a file nor a data page is never shown.
    view->navigate ("https://example.invalid/");
    const auto pageUrl = juce::URL (pageFile).toString (false);
    view->navigate (pageUrl);
    ASSERT_TRUE (pumpUntil ([&finished]
        { return finished.joinIntoString (" ").contains ("page.html"); }, 30000))
        << "the web view never finished the page: " << finished.joinIntoString (" ");
    EXPECT_FALSE (requested.joinIntoString (" ").contains ("example.invalid"));

    const auto image = snapshot (content);
    savePng (image, "manual_web_view", "settings");

    view->evaluateScript (UserManual::searchCall ("gain"));
    ASSERT_TRUE (pumpUntil ([&requested]
        { return requested.joinIntoString (" ").contains ("report.html"); }, 20000))
        << "the script did not run: " << requested.joinIntoString (" ");
    const auto report = requested[requested.size() - 1];
    EXPECT_EQ (valueOf (report, "count"), "2") << report;
    EXPECT_EQ (valueOf (report, "marks"), "3") << report;

    // Deleted right after the report page's navigation: the closed view's browser goes only when
    // deleting it cannot hang.
    view.reset();
    EXPECT_TRUE (pumpUntil ([]
        { return ManualWebView::retiredViewsPending() == 0; }, 60000));
}
