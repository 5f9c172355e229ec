#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The library drawer that comes down over the editor below the top bar, one tab per page
    (the preset browser first).

    Until its slide and tab strip exist it shows and hides at once and shows its current page
    over its whole area; the owner's hooks and the page hooks run as they will then.
    Message thread only.
*/
class LibraryPanel : public juce::Component
{
public:
    /** Run when a page is shown in the opened drawer and when it is hidden again. */
    struct PageHooks
    {
        std::function<void()> onShown, onHidden;
    };

    LibraryPanel();
    ~LibraryPanel() override;

    /** The gap between the parent's top and the drawer, in px. */
    int topInset = 0;

    /** Run when the drawer has come in (or was shown at once), when it has gone, and on each
        step of its animation while it is at least partly shown. */
    std::function<void()> onOpened, onClosed, onSlideStep;

    /** Takes the page; its tab is titled by the translated key. Returns the page. */
    juce::Component* addPage (const juce::String& pageId, const juce::String& titleKey, std::unique_ptr<juce::Component> page,
        PageHooks hooks);

    /** Selects the page when present. */
    void showPage (const juce::String& pageId);

    void show();
    /** Does nothing when already closed. */
    void hide();
    /** Open or opening. */
    bool isOpen() const noexcept { return open; }

    int getCurrentPageIndex() const noexcept { return currentPage; }
    /** The current page's id; empty when no page is selected. */
    juce::String getCurrentPageId() const;
    int getNumPages() const noexcept { return (int) pages.size(); }

    /** Full parent width, the parent's height below topInset. */
    void updateBoundsInParent();

    void resized() override;

private:
    struct Page
    {
        juce::String id, titleKey;
        std::unique_ptr<juce::Component> component;
        PageHooks hooks;
    };

    void selectPage (int index);

    std::vector<Page> pages;
    int currentPage = -1;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryPanel)
};
