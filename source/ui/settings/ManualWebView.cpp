#include "ui/settings/ManualWebView.h"

#include "platform/ExternalLauncher.h"
#include "platform/ForkedChildExit.h"

#include <juce_gui_extra/juce_gui_extra.h>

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
        , owner (ownerToTell)
    {
    }

    bool pageAboutToLoad (const juce::String& newURL) override
    {
        if (owner.onNavigationRequested)
            owner.onNavigationRequested (newURL);
        if (isPageAddress (newURL) || newURL.startsWithIgnoreCase ("javascript:"))
            return true;
        if (newURL.startsWithIgnoreCase ("https://"))
            ExternalLauncher::openAddress (newURL);
        return false;
    }

    void newWindowAttemptingToLoad (const juce::String& newURL) override
    {
        if (owner.onNavigationRequested)
            owner.onNavigationRequested (newURL);
        if (newURL.startsWithIgnoreCase ("https://"))
            ExternalLauncher::openAddress (newURL);
    }

    void pageFinishedLoading (const juce::String& url) override
    {
        if (owner.onPageFinished)
            owner.onPageFinished (url);
    }

private:
    ManualWebView& owner;
};

class BrowserManualView : public ManualWebView
{
public:
    BrowserManualView()
        : browser (*this)
    {
        addAndMakeVisible (browser);
    }

    void navigate (const juce::String& url) override
    {
        if (isPageAddress (url))
            browser.goToURL (url);
    }

    void evaluateScript (const juce::String& script) override
    {
        // This framework version has no script call: WebKit runs a "javascript:" address in the
        // page shown when it is loaded into the view.
        browser.goToURL ("javascript:" + juce::URL::addEscapeChars (script, false, false));
    }

    void resized() override { browser.setBounds (getLocalBounds()); }

private:
    Browser browser;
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
