#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/FrostedGlassCard.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The library drawer: a header of tabs (one per page) and a close button over the current
    page, on a blurred snapshot of the editor. It slides down from under the editor's top band
    over the rest of the editor in 300 ms and back up; a slide reversed midway runs back from
    where the drawer is.

    A page hears onShow when it becomes the visible page of the fully open drawer and onHide when
    it stops being visible, always in pairs: a page that never heard onShow hears no onHide.
    Message thread only.
*/
class LibraryPanel : public juce::Component,
                     public Theme::ThemeRefreshable,
                     public LocaleListener,
                     public juce::Timer
{
public:
    /** Told to the page when it is shown in the open drawer and when it stops being shown. */
    struct PageHooks
    {
        std::function<void()> onShow, onHide;
    };

    /** One page: its tab, its content and its hooks. */
    struct Page
    {
        juce::String id, nameKey;
        std::unique_ptr<juce::Component> content;
        std::unique_ptr<HorizontalButton> tabButton;
        PageHooks hooks;
        bool enabled = true;
        int cachedTabTextWidth = -1;
    };

    LibraryPanel();
    ~LibraryPanel() override;

    /** Told the page that became current (a page chosen by its tab or by id). */
    std::function<void (const Page&)> onPageChanged;
    /** Run after the close button has started the drawer's slide up. */
    std::function<void()> onCloseClicked;
    /** Run when the drawer is fully down, when it has fully gone, and on each slide step while
        any of it shows. */
    std::function<void()> onOpened, onClosed, onSlideStep;

    /** The band at the parent's top that the drawer never covers, in px. */
    int topInset = 40;

    /** The slide's clock in ms; the system's unless a test drives the steps itself. */
    std::function<juce::int64()> clock = []
    { return juce::Time::currentTimeMillis(); };

    /** Takes the page; its tab reads the translated name key. Returns the content. The first
        page added becomes current. */
    juce::Component* addPage (const juce::String& pageId, const juce::String& nameKey, std::unique_ptr<juce::Component> content,
        PageHooks hooks);

    /** Makes the page current; notify tells onPageChanged. An index out of range does nothing. */
    void showPage (int index, bool notify);
    /** showPage with notification for a valid, enabled page. */
    void selectPage (int index);
    /** Shows the first page of that id, if any and enabled. */
    void showPageById (const juce::String& pageId);

    /** Slides down from where the drawer is; nothing when it is fully down. */
    void show();
    /** Slides up from where the drawer is; nothing when it is closed and fully up. */
    void hide();

    /** Open or opening. */
    bool isOpen() const noexcept { return open; }
    bool isOpening() const noexcept { return opening && isTimerRunning(); }
    /** 0 hidden, 1 fully down. */
    float getProgress() const noexcept { return progress; }

    int getCurrentPageIndex() const noexcept { return currentPage; }
    /** The current page's id; empty when there is none. */
    juce::String getCurrentPageId() const;
    int getNumPages() const noexcept { return (int) pages.size(); }
    const Page& getPage (int index) const { return pages[(size_t) index]; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return *closeButton; }
    const FrostedGlassCard& getBackdrop() const noexcept { return backdrop; }

    /** Places the drawer in its parent for the current progress: full parent width, the
        parent's height below topInset, slid up by the part not yet shown. */
    void updateSlidePosition();

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;
    void timerCallback() override;

    static constexpr int slideMs = 300;
    static constexpr int stepMs = 8;
    static constexpr int headerHeight = 44;
    static constexpr int tabHeight = 36;

private:
    using SafePanel = juce::Component::SafePointer<LibraryPanel>;

    void createCloseButton();
    void updateTabButtons();
    void startSlide (bool shouldOpen);
    void refreshBackdrop();
    void refreshBackdropIfStale();
    void runShowHook();
    void runHideHook();
    bool isValidPage (int index) const noexcept { return juce::isPositiveAndBelow (index, (int) pages.size()); }

    juce::Font tabFont { 14.0f, juce::Font::bold };
    std::vector<Page> pages;
    int currentPage = -1;
    std::unique_ptr<ToggleIconButtonComponent> closeButton;
    bool showCloseButton = true;
    FrostedGlassCard backdrop;

    bool open = false;
    bool opening = false;
    float progress = 0.0f;
    float slideStartProgress = 0.0f;
    juce::int64 slideStartMs = 0;
    juce::Rectangle<int> capturedBackdropSize;
    /** The page whose onShow ran and whose onHide is still owed; -1 when none. */
    int shownPage = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryPanel)
};
