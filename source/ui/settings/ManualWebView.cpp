#include "ui/settings/ManualWebView.h"

#include "platform/ExternalLauncher.h"
#include "platform/ForkedChildExit.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace juce
{
// The framework's own dispatch step (its message manager declares it the same way): unlike
// runDispatchLoopUntil it still runs once the application has been told to quit.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
ManualWebView::ScopedFactory::Factory& factoryOverride()
{
    static ManualWebView::ScopedFactory::Factory factory;
    return factory;
}

bool isPageAddress (const juce::String& url)
{
    const auto lower = url.trimStart().toLowerCase();
    return lower.startsWith ("file:") || lower.startsWith ("data:") || lower.startsWith ("about:blank");
}

/** The framework's browser (WebKitGTK in a child process here). Pages stay local: a link to an
    https address opens in the user's browser instead, anything else is refused. */
class Browser : public juce::WebBrowserComponent
{
public:
    explicit Browser (ManualWebView& ownerToTell)
        : juce::WebBrowserComponent (Options {}.withKeepPageLoadedWhenBrowserIsHidden())
        , owner (&ownerToTell)
    {
    }

    /** Forgets the view and goes to a last page with no script; see RetiredBrowsers. */
    void beginClosing (const juce::String& uniquePrefix)
    {
        owner = nullptr;
        closingPrefix = uniquePrefix;
        askForLastPage();
    }

    /** True once the last page asked for was let load and its load has ended; from then on the
        child has nothing more to send. */
    bool isQuiet() const noexcept { return quiet; }

    /** When the child last sent anything (closing browsers only). */
    juce::uint32 lastHeardFrom() const noexcept { return lastHeard; }

    /** False when the framework started no browser child (no WebKit): nothing to wait for. */
    bool hasBrowserChild() const { return getNumChildComponents() > 0; }

    bool pageAboutToLoad (const juce::String& newURL) override
    {
        if (isClosing())
        {
            heardFromChild();
            if (newURL.endsWith ("," + lastPageToken()) && ! quiet)
                return lastPageLetLoad = true;
            // Any other page (one of the closed view's, or its script's) may outlast the last
            // page: ask for that again after it. Earlier last pages are simply refused.
            if (! newURL.contains (closingPrefix))
                askForLastPage();
            return false;
        }
        if (owner != nullptr && owner->onNavigationRequested)
            owner->onNavigationRequested (newURL);
        if (isPageAddress (newURL) || newURL.startsWithIgnoreCase ("javascript:"))
            return true;
        if (newURL.startsWithIgnoreCase ("https://"))
            ExternalLauncher::openAddress (newURL);
        return false;
    }

    void newWindowAttemptingToLoad (const juce::String& newURL) override
    {
        if (isClosing())
            return heardFromChild();
        if (owner->onNavigationRequested)
            owner->onNavigationRequested (newURL);
        if (newURL.startsWithIgnoreCase ("https://"))
            ExternalLauncher::openAddress (newURL);
    }

    void pageFinishedLoading (const juce::String& url) override
    {
        // The address the child reports here is the last one asked for, not the finished page's:
        // only the order of events tells which load ended.
        if (isClosing())
            loadEnded();
        else if (owner != nullptr && owner->onPageFinished)
            owner->onPageFinished (url);
    }

    // A closing browser shows no error page, which would be one more load.
    bool pageLoadHadNetworkError (const juce::String&) override
    {
        if (! isClosing())
            return true;
        loadEnded();
        return false;
    }

private:
    bool isClosing() const noexcept { return closingPrefix.isNotEmpty(); }
    juce::String lastPageToken() const { return closingPrefix + juce::String (lastPageRequests); }
    void heardFromChild() { lastHeard = juce::Time::getMillisecondCounter(); }

    void loadEnded()
    {
        heardFromChild();
        quiet = quiet || lastPageLetLoad;
    }

    void askForLastPage()
    {
        // Bounded: a page that keeps the child busy for ever leaves this browser kept, not deleted.
        if (quiet || lastPageRequests >= 100)
            return;
        ++lastPageRequests;
        lastPageLetLoad = false;
        // Stopped first, so that the load under way ends before the last page is decided on.
        stop();
        goToURL ("data:text/plain," + lastPageToken());
    }

    ManualWebView* owner;
    juce::String closingPrefix;
    int lastPageRequests = 0;
    bool lastPageLetLoad = false, quiet = false;
    juce::uint32 lastHeard = juce::Time::getMillisecondCounter();
};

/** Holds the framework browsers of closed views until deleting them cannot hang.

    The framework's browser thread hands each command of its child to the message thread and waits
    for it there without a limit; the browser's destructor waits, also without a limit, for that
    thread. Deleted while a command is on its way (or on a host thread holding the message lock,
    which keeps the message thread from running it), it never returns.

    So a closed view's browser is hidden and detached at once and asked to stop and go to a last
    page without script. Every other page the child brings up from then on is refused and answered
    by the same request again, so the last page asked for is the last one decided on. Once that
    page was let load and a load has ended after it, and the child has then kept still for a
    moment, it has nothing more to send: the browser is deleted on a timer's turn of the message
    loop. One that never gets there is kept, hidden, rather than hang the host. Message thread, or
    a thread holding the message lock. */
class RetiredBrowsers : private juce::Timer
    , public juce::DeletedAtShutdown
{
public:
    static RetiredBrowsers& get()
    {
        if (instance == nullptr)
            instance = new RetiredBrowsers();
        return *instance;
    }

    static RetiredBrowsers* getIfExists() noexcept { return instance; }

    void add (std::unique_ptr<Browser> browser)
    {
        if (! browser->hasBrowserChild())
            return; // no thread and no child: deleted here and now
        browser->beginClosing ("korvane-closing-" + juce::String (++closings) + "-");
        waiting.push_back ({ std::move (browser), juce::Time::getMillisecondCounter() });
        startTimer (20);
    }

    /** Browsers not yet deleted, counting those kept because they never answered. */
    int count() const noexcept { return (int) waiting.size() + kept; }

    /** Runs the message loop here until every closed browser is deleted or the bound has passed:
        at shutdown no loop will run for them any more. */
    void finishAll()
    {
        stopTimer();
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            const auto start = juce::Time::getMillisecondCounter();
            while (! waiting.empty() && juce::Time::getMillisecondCounter() - start < answerBoundMs)
            {
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
                settle (false, start);
            }
        }
        settle (true);
    }

    ~RetiredBrowsers() override
    {
        finishAll();
        instance = nullptr;
    }

private:
    RetiredBrowsers() = default;

    void timerCallback() override
    {
        settle (false);
        if (waiting.empty())
            stopTimer();
    }

    /** Deletes the browsers whose child has gone quiet; keeps for good those still not quiet
        after the bound, or all of them if `giveUpOnTheRest`. Given `waitingSince` (the program is
        ending and blocks on them), also those whose child has said nothing for a while since then:
        a dead child never answers, and a live one answers the last page at once. */
    void settle (bool giveUpOnTheRest, std::optional<juce::uint32> waitingSince = {})
    {
        const auto now = juce::Time::getMillisecondCounter();
        const auto silentTooLong = [&] (const Browser& browser)
        {
            return waitingSince.has_value() && std::min (now - *waitingSince, now - browser.lastHeardFrom()) > silenceBoundMs;
        };
        for (auto it = waiting.begin(); it != waiting.end();)
        {
            if (it->browser->isQuiet() && now - it->browser->lastHeardFrom() > stillMs)
            {
                // Erased first: the deletion may take a while and must find the list consistent.
                auto quietBrowser = std::move (it->browser);
                it = waiting.erase (it);
                quietBrowser.reset();
            }
            else if (giveUpOnTheRest || now - it->since > answerBoundMs || silentTooLong (*it->browser))
            {
                (void) it->browser.release(); // deleting it would hang: kept, hidden, for good
                ++kept;
                it = waiting.erase (it);
            }
            else
                ++it;
        }
    }

    struct Waiting
    {
        std::unique_ptr<Browser> browser;
        juce::uint32 since;
    };

    static constexpr juce::uint32 answerBoundMs = 120000, silenceBoundMs = 5000, stillMs = 250;
    static inline RetiredBrowsers* instance = nullptr;
    std::vector<Waiting> waiting;
    int kept = 0;
    juce::int64 closings = 0;
};

class BrowserManualView : public ManualWebView
{
public:
    BrowserManualView()
        : browser (std::make_unique<Browser> (*this))
    {
        addAndMakeVisible (*browser);
    }

    ~BrowserManualView() override
    {
        browser->setVisible (false);
        removeChildComponent (browser.get());
        RetiredBrowsers::get().add (std::move (browser));
    }

    void navigate (const juce::String& url) override
    {
        if (isPageAddress (url))
            browser->goToURL (url);
    }

    void evaluateScript (const juce::String& script) override
    {
        // This framework version has no script call: WebKit runs a "javascript:" address in the
        // page shown when it is loaded into the view.
        browser->goToURL ("javascript:" + juce::URL::addEscapeChars (script, false, false));
    }

    void resized() override { browser->setBounds (getLocalBounds()); }

private:
    std::unique_ptr<Browser> browser;
};
} // namespace

std::unique_ptr<ManualWebView> ManualWebView::create()
{
    if (auto& factory = factoryOverride())
        return factory();
    const ScopedForkedChildrenExitAtOnce browserChildExitsAtOnce;
    return std::make_unique<BrowserManualView>();
}

ManualWebView::ScopedFactory::ScopedFactory (Factory factory)
    : previous (std::move (factoryOverride()))
{
    factoryOverride() = std::move (factory);
}

ManualWebView::ScopedFactory::~ScopedFactory()
{
    factoryOverride() = std::move (previous);
}

int ManualWebView::retiredViewsPending()
{
    const auto* retired = RetiredBrowsers::getIfExists();
    return retired != nullptr ? retired->count() : 0;
}

void ManualWebView::finishClosedViews()
{
    if (auto* retired = RetiredBrowsers::getIfExists())
        retired->finishAll();
}
