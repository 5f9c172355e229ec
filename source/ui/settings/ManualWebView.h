#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** What the manual needs of a web view: show an address (a local file or a data page) and run a
    script in the shown page. The real one is the framework's web browser; tests install a
    factory. Message thread only.
*/
class ManualWebView : public juce::Component
{
public:
    ~ManualWebView() override = default;

    /** Shows a "file:" or "data:" address; other schemes are refused. */
    virtual void navigate (const juce::String& url) = 0;
    /** Runs a script in the page shown, awaiting no result. */
    virtual void evaluateScript (const juce::String& script) = 0;

    /** Told the address of every page that finished loading (not for every view). */
    std::function<void (const juce::String&)> onPageFinished;
    /** Told every address the page asks to go to, before it is allowed or refused. */
    std::function<void (const juce::String&)> onNavigationRequested;

    /** A new view: the framework's browser, or what a ScopedFactory makes. */
    static std::unique_ptr<ManualWebView> create();

    /** Framework browsers of deleted views that are not deleted yet: a view hides its browser at
        once but deletes it only when that cannot hang (see ManualWebView.cpp). */
    static int retiredViewsPending();

    /** Deletes those browsers now, running the message loop here for a bounded time: for the end
        of the program, where no loop runs for them any more. Message thread. */
    static void finishClosedViews();

    /** Makes create() use `factory` while it lives (tests). Nests. */
    class ScopedFactory
    {
    public:
        using Factory = std::function<std::unique_ptr<ManualWebView>()>;
        explicit ScopedFactory (Factory factory);
        ~ScopedFactory();

    private:
        Factory previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedFactory)
    };
};
