/*
 * Runs the manual's search script in a real web view and reads the outcome back from the addresses
 * the page asks for. Both tests write a page into a temporary folder, show it in a window, wait
 * until its load is reported and then evaluate a search call. The page answers by navigating to
 * report.html with the result in the query, and the navigation callback records that address. The
 * answers arrive through the message loop, so a step is awaited by pumping before the next one
 * builds on it.
 */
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
    // Wraps searchManual so that its return value and the number of mark elements both travel in
    // the address. It goes in just before the closing head tag, so the function exists before the
    // body is parsed.
    const juce::String reporter = "<script>window.juceSearchManual = function (t) { var n = searchManual(t); "
                                  "window.location.href = 'report.html?count=' + n + '&marks=' + document.querySelectorAll('mark').length; };</script>\n";
    return page.replace ("</head>", reporter + "</head>");
}

juce::String valueOf (const juce::String& address, const juce::String& name)
{
    // For "report.html?count=2&marks=3" this gives 2 for count and 3 for marks: the last value has
    // no "&" after it, and then the rest of the string is taken. An absent name gives an empty
    // string.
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
        { return finished.joinIntoString (" ").contains ("page.html"); },
        30000))
        << "the web view never finished the page: " << finished.joinIntoString (" ");
    EXPECT_FALSE (requested.joinIntoString (" ").contains ("example.invalid"));

    const auto image = snapshot (content);
    savePng (image, "manual_web_view", "settings");

    view->evaluateScript (UserManual::searchCall ("gain"));
    // Only the request is awaited, because this test writes no report.html that could finish
    // loading.
    ASSERT_TRUE (pumpUntil ([&requested]
        { return requested.joinIntoString (" ").contains ("report.html"); },
        20000))
        << "the script did not run: " << requested.joinIntoString (" ");
    const auto report = requested[requested.size() - 1];
    // Two paragraphs hold the term, and it occurs three times in them whatever its case: twice in
    // the first and once in the second.
    EXPECT_EQ (valueOf (report, "count"), "2") << report;
    EXPECT_EQ (valueOf (report, "marks"), "3") << report;

    // Deleted right after the report page's navigation: the closed view's browser goes only when
    // deleting it cannot hang.
    view.reset();
    EXPECT_TRUE (pumpUntil ([]
        { return ManualWebView::retiredViewsPending() == 0; },
        60000));
}

// Guards against a search term breaking out of its script string, or being changed on its way
// through the page address that carries the script.
TEST (ManualWebViewReal, HostileSearchTermsReachThePageUnchanged)
{
    TempFolder folder;
    const auto pageFile = folder.folder.getChildFile ("page.html");
    // Here the page's function does no search and sends the term itself back. encodeURIComponent
    // turns an "&" inside the term into %26, so "&end=" can only be the end marker.
    auto page = UserManual::withSearchScript ("<html>\n<head><title>t</title></head>\n<body><div class=\"docs-content\"><p>x</p></div>\n"
                                              "<script>window.juceSearchManual = function (t) { "
                                              "window.location.href = 'report.html?term=' + encodeURIComponent(t) + '&end=1'; };</script>\n"
                                              "</body>\n</html>");
    ASSERT_TRUE (UserManual::writePageCopy (pageFile, page));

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

    // The terms hold characters with a meaning in the layers they cross: quotes, backslashes and
    // line breaks in a script string, U+2028 and U+2029 as line ends, a closing script tag in
    // HTML, and percent, hash, question mark, ampersand and plus in an address. Non-ASCII text and
    // a control character come on top.
    const juce::String terms[] = {
        "say \"gain\"",
        "back\\slash \\\" \\u0041",
        "it's",
        juce::String (juce::CharPointer_UTF8 ("line\xe2\x80\xa8sep\xe2\x80\xa9para")),
        "cr\rlf\nend",
        "</script><script>alert(1)</script>",
        "100% %41 #frag ?q=1&x=2 +plus",
        juce::String (juce::CharPointer_UTF8 ("Verst\xc3\xa4rkung \xe6\x97\xa5\xe6\x9c\xac")),
        "tab\there\x01",
    };
    // The report page exists, so that its load ends as plainly as the manual's own.
    ASSERT_TRUE (folder.folder.getChildFile ("report.html").replaceWithText ("<html><body>r</body></html>"));
    const auto pageUrl = juce::URL (pageFile).toString (false);
    int round = 0;
    for (const auto& term : terms)
    {
        SCOPED_TRACE (term);
        // Each round waits for its own page: a load that ends late must not pass for it.
        const auto roundMark = "round=" + juce::String (++round);
        // Without clearing, the report.html of the round before would satisfy this round's second
        // wait at once.
        finished.clear();
        requested.clear();
        view->navigate (pageUrl + "?" + roundMark);
        ASSERT_TRUE (pumpUntil ([&finished, &roundMark]
            { return finished.joinIntoString (" ").contains (roundMark); },
            30000))
            << finished.joinIntoString (" ");

        view->evaluateScript (UserManual::searchCall (term));
        ASSERT_TRUE (pumpUntil ([&finished]
            { return finished.joinIntoString (" ").contains ("report.html"); },
            20000))
            << "the script did not run: " << requested.joinIntoString (" ");
        juce::String report;
        for (const auto& address : requested)
            if (address.contains ("report.html"))
                report = address;
        const auto carried = report.fromFirstOccurrenceOf ("term=", false, false).upToFirstOccurrenceOf ("&end=", false, false);
        // A plus in the term arrives as %2B, so it survives although removeEscapeChars reads a
        // bare plus as a space.
        EXPECT_EQ (juce::URL::removeEscapeChars (carried), term) << report;
    }

    view.reset();
    EXPECT_TRUE (pumpUntil ([]
        { return ManualWebView::retiredViewsPending() == 0; },
        60000));
}
