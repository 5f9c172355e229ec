#include "ui/settings/ManualWebView.h"
#include "ui/settings/EmbeddedWindowRelease.h"

#include "platform/ExternalLauncher.h"
#include "platform/ForkedChildExit.h"
#include "platform/ForkedChildLink.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <csignal>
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

    /** Forgets the view; from then on everything the child asks is refused, and the address
        `endToken` marks the end of what it sent (see RetiredBrowsers). */
    void beginClosing (const juce::String& endToken)
    {
        owner = nullptr;
        closingEndToken = endToken;
    }

    /** True once the end marker went through the framework's thread and the message thread,
        and the calls posted before closing have run. */
    bool isDoneWith() const noexcept { return endSeen && earlierCallsRun; }

    void expectEarlierCalls() noexcept { earlierCallsRun = false; }
    void markEarlierCallsRun() noexcept { earlierCallsRun = true; }
    bool earlierCallsHaveRun() const noexcept { return earlierCallsRun; }

    /** False when the framework started no browser child (no WebKit): nothing to wait for. */
    bool hasBrowserChild() const { return getNumChildComponents() > 0; }

    bool pageAboutToLoad (const juce::String& newURL) override
    {
        if (isClosing())
            return false;
        if (owner->onNavigationRequested)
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
            return;
        if (owner->onNavigationRequested)
            owner->onNavigationRequested (newURL);
        if (newURL.startsWithIgnoreCase ("https://"))
            ExternalLauncher::openAddress (newURL);
    }

    void pageFinishedLoading (const juce::String& url) override
    {
        if (isClosing())
            endSeen = endSeen || url == closingEndToken;
        else if (owner->onPageFinished)
            owner->onPageFinished (url);
    }

    // A closing browser asks for no error page.
    bool pageLoadHadNetworkError (const juce::String&) override { return ! isClosing(); }

private:
    bool isClosing() const noexcept { return closingEndToken.isNotEmpty(); }

    ManualWebView* owner;
    juce::String closingEndToken;
    bool endSeen = false, earlierCallsRun = false;
};

/** Holds the framework browsers of closed views until deleting them cannot hang.

    The framework's browser thread hands each command of its child to the message thread and waits
    for it there without a limit; the browser's destructor waits, also without a limit, for that
    thread. Deleted while a command is on its way (or on a host thread holding the message lock,
    which keeps the message thread from running it), it never returns. And once the child has
    ended and its pipe reads as ended, that thread spins reading it for ever and is never joined;
    writing to the ended child raises SIGPIPE.

    So a closed view's browser is hidden and detached at once, and its child is asked to leave
    (and ended by signal if it is slow to). This process holds the child's ends of both pipes
    (ForkedChildLink), so neither reads as ended. Once the child is gone it sends nothing more: a marker written into its pipe then comes last,
    and once the framework has handed that to the message thread, its thread only waits for the
    pipe again. Then its window embedder is made to post no more calls to itself, and the browser
    is deleted once a call posted after that has run: the embedder's earlier calls, posted
    without a guard, have run by then. One that never gets there is kept, hidden, rather than
    hang the host or leave such a call to run on a deleted browser. Message thread, or a thread
    holding the message lock. */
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

    void add (std::unique_ptr<Browser> browser, std::unique_ptr<ForkedChildLink> link)
    {
        if (! browser->hasBrowserChild())
            return; // no thread and no child: deleted here and now
        const auto token = "korvane-closed-" + juce::String (++closings);
        browser->beginClosing (token); // from here on it tells the closed view nothing
        if (link == nullptr)
        {
            // The child's pipes could not be held: deleting this one could hang.
            (void) browser.release();
            ++kept;
            return;
        }
        letGoOfWindow (*browser, *link);
        waiting.push_back ({ std::move (browser), std::move (link), frame (makeCommand ("pageFinishedLoading", token)), juce::Time::getMillisecondCounter() });
        startTimer (20);
    }

    /** Browsers not yet deleted, counting those kept because they could not be. */
    int count() const noexcept { return (int) waiting.size() + kept; }

    /** Runs the message loop here until every closed browser is deleted or the bound has passed:
        at shutdown no loop will run for them any more. */
    void finishAll()
    {
        stopTimer();
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            const auto start = juce::Time::getMillisecondCounter();
            while (! waiting.empty() && juce::Time::getMillisecondCounter() - start < shutdownBoundMs)
            {
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
                settle (false);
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

    struct Waiting
    {
        std::unique_ptr<Browser> browser;
        std::unique_ptr<ForkedChildLink> link;
        juce::MemoryBlock marker;
        juce::uint32 since;
        juce::uint32 quitAt = 0;
        juce::int64 releaseId = 0; // set once its embedder was made to post no more calls
        bool quitSent = false, markerWritten = false, terminated = false, killed = false;
    };

    static juce::var makeCommand (const juce::String& name, const juce::String& url)
    {
        auto* command = new juce::DynamicObject();
        command->setProperty ("cmd", name);
        if (url.isNotEmpty())
        {
            auto* params = new juce::DynamicObject();
            params->setProperty ("url", url);
            command->setProperty ("params", juce::var (params));
        }
        return juce::var (command);
    }

    /** A command as the framework frames it on its pipes: its length, then its JSON. */
    static juce::MemoryBlock frame (const juce::var& command)
    {
        const auto json = juce::JSON::toString (command, true);
        const auto length = (size_t) json.getNumBytesAsUTF8();
        juce::MemoryBlock block (&length, sizeof (length));
        block.append (json.toRawUTF8(), length);
        return block;
    }

    /** The framework's window embedder never learns that its window went with the child, and
        moves it away when deleted: by then the display may have given that window's id to
        another view's child. So the window is let go while the child still owns it; and again a
        moment later, should the embedder have taken it back on a notice it had not read yet.
        It then reads no more notices about its host window, so takes no window again; those it
        posted calls for before (unguarded) must have run before it is deleted. */
    static void stopEmbedderNotices (Browser& browser, bool releaseClient)
    {
        for (auto* child : browser.getChildren())
            if (auto* embedder = dynamic_cast<juce::XEmbedComponent*> (child))
                EmbeddedWindow::stopNotices (*embedder, releaseClient);
    }

    static void letGoOfWindow (Browser& browser, const ForkedChildLink& link)
    {
        stopEmbedderNotices (browser, ! link.hasEnded());
        browser.expectEarlierCalls();
        juce::MessageManager::callAsync ([closed = juce::Component::SafePointer<Browser> (&browser)]
            {
                if (closed != nullptr)
                    closed->markEarlierCallsRun();
            });
    }

    void timerCallback() override
    {
        settle (false);
        if (waiting.empty())
            stopTimer();
    }

    /** Moves each closed browser on: its child ended, then the marker written, then deleted once
        the marker came through. Keeps for good those not there after the bound, or all of them if
        `giveUpOnTheRest`. */
    void settle (bool giveUpOnTheRest)
    {
        const auto now = juce::Time::getMillisecondCounter();
        for (auto it = waiting.begin(); it != waiting.end();)
        {
            auto& entry = *it;
            if (! entry.quitSent)
            {
                if (entry.browser->earlierCallsHaveRun() && now - entry.since > letGoAgainAfterMs)
                {
                    letGoOfWindow (*entry.browser, *entry.link);
                    // Asked to leave as the framework asks it, the child leaves its web processes tidy.
                    const auto quit = frame (makeCommand ("quit", {}));
                    entry.link->writeToTheChild (quit.getData(), quit.getSize());
                    entry.quitSent = true;
                    entry.quitAt = now;
                }
            }
            else if (entry.link->hasEnded())
            {
                entry.link->drainWhatTheChildDidNotRead();
                if (! entry.markerWritten)
                    entry.markerWritten = entry.link->writeAsTheChild (entry.marker.getData(), entry.marker.getSize());
            }
            else if (! entry.terminated && now - entry.quitAt > terminateAfterMs)
                entry.terminated = entry.link->signal (SIGTERM);
            else if (! entry.killed && now - entry.quitAt > killAfterMs)
                entry.killed = entry.link->signal (SIGKILL);

            if (entry.browser->isDoneWith() && entry.releaseId == 0)
            {
                // Its child is gone, so nothing new can come about its windows; notices already
                // sent could still make the embedder take a window and post calls to itself. It is
                // made to drop those and read no more, and the browser deleted once a call posted
                // after that has come through the queue, behind every call the embedder posted.
                // The embedder lets go of its window when deleted anyway: let go here, it does so
                // with no notice to follow.
                stopEmbedderNotices (*entry.browser, true);
                const auto id = entry.releaseId = ++releases;
                juce::MessageManager::callAsync ([id]
                    {
                        if (auto* retired = instance)
                            retired->deleteReleased (id);
                    });
            }

            // One released waits only for its call, which the queue runs next.
            if (giveUpOnTheRest || (entry.releaseId == 0 && now - entry.since > answerBoundMs))
            {
                // Deleting it could hang, or leave a call of its embedder to run on it: kept,
                // hidden, for good.
                (void) entry.browser.release();
                (void) entry.link.release();
                ++kept;
                it = waiting.erase (it);
            }
            else
                ++it;
        }
    }

    /** Deletes the browser whose embedder was released as `id`, if it is still here: the call
        that ends here was posted after the embedder's last. */
    void deleteReleased (juce::int64 id)
    {
        const auto found = std::find_if (waiting.begin(), waiting.end(), [id] (const Waiting& entry)
            { return entry.releaseId == id; });
        if (found == waiting.end())
            return; // kept for good at shutdown meanwhile
        // Erased first: the deletion may take a while and must find the list consistent.
        auto done = std::move (*found);
        waiting.erase (found);
        done.browser.reset();
        done.link->closeWhatTheFrameworkLeftOpen();
        done.link.reset(); // only now may its pipes read as ended
    }

    static constexpr juce::uint32 answerBoundMs = 60000, shutdownBoundMs = 10000, terminateAfterMs = 2000, killAfterMs = 5000, letGoAgainAfterMs = 250;
    static inline RetiredBrowsers* instance = nullptr;
    static inline juce::int64 releases = 0; // across instances: a late call finds no other's entry
    std::vector<Waiting> waiting;
    int kept = 0;
    juce::int64 closings = 0;
};

class BrowserManualView : public ManualWebView
{
public:
    BrowserManualView()
    {
        const auto childrenBefore = ForkedChildLink::childProcessIds();
        const auto pipesBefore = ForkedChildLink::openPipes();
        browser = std::make_unique<Browser> (*this);
        if (browser->hasBrowserChild())
            childLink = ForkedChildLink::findNewChild (childrenBefore, &pipesBefore);
        addAndMakeVisible (*browser);
    }

    ~BrowserManualView() override
    {
        browser->setVisible (false);
        removeChildComponent (browser.get());
        RetiredBrowsers::get().add (std::move (browser), std::move (childLink));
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
    std::unique_ptr<ForkedChildLink> childLink;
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
