/*
 * Runs a drawer that slides down over its parent from topInset and shows one of several pages
 * picked by tabs in its header. show and hide only set the direction and start the timer;
 * timerCallback moves progress between 0 (up) and 1 (down), places the drawer and, at either end,
 * calls the owner. open tells where the drawer is heading, progress how far it has come.
 * currentPage is the selected page, shownPage the one whose onShow has run without a matching
 * onHide. The blurred backdrop is a snapshot of the parent, taken before sliding in and again when
 * it no longer fits.
 */
#include "ui/navigation/LibraryPanel.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/widgets/IconHelpers.h"
#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

namespace
{
constexpr const char* closeIcon = "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z";

constexpr int sidePadding = 12;
constexpr int closeButtonSize = 30;
constexpr int tabGap = 8;
// Applies only while the tabs have their full padding; see resized.
constexpr int minimumTabWidth = 90;
} // namespace

LibraryPanel::LibraryPanel()
{
    setName ("LibraryPanel");
    setVisible (false);
    setOpaque (false);
    LocaleManager::getInstance().addListener (this);

    backdrop.setCornerRadius (15.0f);
    backdrop.setBlurRadius (16);
    backdrop.setTint (Theme::Colours::blackA27);
    backdrop.setBorderDrawn (false);
    backdrop.setSheen (false);
    backdrop.setFallbackFill (false);
    backdrop.setFrosted (false, 1.0f);
    // The drawer captures again itself when its size changes; sliding only moves it.
    backdrop.setKeepBlurOnResize (true);
    backdrop.setAlphaTarget (this);

    createCloseButton();
}

LibraryPanel::~LibraryPanel()
{
    // No slide step or click may reach a half-destroyed panel, so the timer and the callbacks go
    // first. Each page's content is destroyed while its hooks and tab still exist, and onHide is
    // not run.
    stopTimer();
    LocaleManager::getInstance().removeListener (this);

    for (auto& page : pages)
    {
        if (page.tabButton != nullptr)
            page.tabButton->onClick = nullptr;
        removeChildComponent (page.content.get());
        page.content.reset();
    }

    pages.clear();
    closeButton->onClick = nullptr;
}

void LibraryPanel::createCloseButton()
{
    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setName ("LibraryClose");
    closeButton->setClickingTogglesState (false);
    closeButton->setIconSvg (makeIconSvg (closeIcon));
    closeButton->setIconMode (ToggleIconButtonComponent::outline);
    // onCloseClicked comes as the slide up begins, onClosed when it has finished.
    closeButton->onClick = [safe = SafePanel (this)]
    {
        if (auto* panel = safe.getComponent())
        {
            panel->hide();
            if (panel->onCloseClicked)
                panel->onCloseClicked();
        }
    };
    addAndMakeVisible (*closeButton);
}

//==============================================================================
juce::Component* LibraryPanel::addPage (const juce::String& pageId, const juce::String& nameKey, std::unique_ptr<juce::Component> content,
    PageHooks hooks)
{
    if (content == nullptr)
        return nullptr;

    // The tab's callback keeps this index, so pages must hold their positions once added.
    const auto index = (int) pages.size();
    Page page;
    page.id = pageId;
    page.nameKey = nameKey;
    page.content = std::move (content);
    page.hooks = std::move (hooks);

    const auto text = LocaleManager::getInstance().getText (nameKey);
    page.tabButton = std::make_unique<HorizontalButton> (text);
    page.tabButton->setUnderlineStyle();
    page.tabButton->setFontHeight (14.0f);
    page.tabButton->setClickingTogglesState (true);
    page.tabButton->onClick = [safe = SafePanel (this), index]
    {
        auto* panel = safe.getComponent();
        if (panel == nullptr)
            return;

        // The click has already flipped the tab's toggle state. A refused click therefore has to
        // restore the tabs, and a click on the current tab is put right by the updateTabButtons
        // call in showPage.
        if (panel->isValidPage (index) && panel->pages[(size_t) index].enabled)
            panel->showPage (index, true);
        else
            panel->updateTabButtons();
    };

    addAndMakeVisible (*page.tabButton);
    // Added hidden: the content becomes visible through showPage or show, and only while the
    // drawer is open.
    addChildComponent (*page.content);
    auto* added = page.content.get();
    pages.push_back (std::move (page));

    // The first page becomes current without telling the owner.
    if (currentPage < 0)
        showPage (0, false);

    resized();
    return added;
}

// Does not look at the page's enabled flag; selectPage and the tab callback check it beforehand.
// Choosing the current page again refreshes the tabs and layout but runs no hook and sends no
// onPageChanged.
void LibraryPanel::showPage (int index, bool notify)
{
    if (! isValidPage (index))
        return;

    const auto previous = currentPage;
    if (index != previous && isValidPage (previous))
    {
        // onHide runs while the old page is still visible.
        if (open)
            runHideHook();
        pages[(size_t) previous].content->setVisible (false);
    }

    currentPage = index;
    if (open)
    {
        auto& content = *pages[(size_t) index].content;
        content.setVisible (true);
        content.toFront (false);
    }

    updateTabButtons();
    // Has to follow setVisible, because resized gives bounds to visible pages only.
    resized();

    if (index != previous)
    {
        // While the drawer is still sliding down, the page hears onShow when it arrives.
        if (open && progress >= 1.0f)
            runShowHook();

        if (notify && onPageChanged)
            onPageChanged (pages[(size_t) index]);
    }

    repaint();
}

void LibraryPanel::selectPage (int index)
{
    if (isValidPage (index) && pages[(size_t) index].enabled)
        showPage (index, true);
}

void LibraryPanel::showPageById (const juce::String& pageId)
{
    for (int i = 0; i < (int) pages.size(); ++i)
    {
        if (pages[(size_t) i].id == pageId)
        {
            selectPage (i);
            return;
        }
    }
}

juce::String LibraryPanel::getCurrentPageId() const
{
    return isValidPage (currentPage) ? pages[(size_t) currentPage].id : juce::String();
}

void LibraryPanel::updateTabButtons()
{
    for (int i = 0; i < (int) pages.size(); ++i)
    {
        if (auto& tab = pages[(size_t) i].tabButton)
        {
            // Without a notification, so that lighting a tab does not count as a click and lead
            // back into showPage.
            tab->setToggleState (i == currentPage, juce::dontSendNotification);
            tab->repaint();
        }
    }
}

void LibraryPanel::runShowHook()
{
    if (! isValidPage (currentPage) || shownPage == currentPage)
        return;

    // Recorded before the call, so a hook that leads back here does not run a second time;
    // runHideHook clears it early for the same reason.
    shownPage = currentPage;
    if (auto& onShow = pages[(size_t) currentPage].hooks.onShow)
        onShow();
}

// Only a page that heard onShow hears onHide.
void LibraryPanel::runHideHook()
{
    if (! isValidPage (shownPage))
        return;

    const auto page = shownPage;
    shownPage = -1;
    if (auto& onHide = pages[(size_t) page].hooks.onHide)
        onHide();
}

//==============================================================================
void LibraryPanel::show()
{
    // Fully down, or on its way: nothing to restart.
    if (open && (progress >= 1.0f || (opening && isTimerRunning())))
        return;

    // Read before the slide starts, since it decides whether a new snapshot is needed.
    const auto wasHidden = progress <= 0.0f;
    open = true;
    setVisible (true);
    toFront (false);
    updateSlidePosition();

    if (isValidPage (currentPage))
    {
        auto& content = *pages[(size_t) currentPage].content;
        content.setVisible (true);
        content.toFront (false);
    }

    // A drawer coming back from halfway up keeps the snapshot it has.
    if (wasHidden || ! backdrop.hasBlur())
        refreshBackdrop();
    // Called directly because setBounds triggers it only on a change of size, and the page that
    // has just become visible needs its bounds either way.
    resized();
    startSlide (true);
}

void LibraryPanel::hide()
{
    if (! open && progress <= 0.0f)
        return;

    // The page hears onHide at the start of the slide up, not at its end. Nothing is called for a
    // page that the drawer never finished opening on.
    runHideHook();
    open = false;
    startSlide (false);
}

// A slide always runs the full 300 ms from where the drawer is, so reversing midway neither
// jumps nor hurries.
void LibraryPanel::startSlide (bool shouldOpen)
{
    opening = shouldOpen;
    slideStartProgress = progress;
    slideStartMs = clock();
    startTimer (stepMs);
}

void LibraryPanel::timerCallback()
{
    if (getParentComponent() == nullptr)
    {
        stopTimer();
        return;
    }

    // Progress follows elapsed time, not the number of ticks, so late ticks drop steps without
    // lengthening the slide, and the clamp lands an overdue tick exactly on the end.
    const auto t = juce::jlimit (0.0f, 1.0f, (float) (clock() - slideStartMs) / (float) slideMs);
    const auto e = cubicBezierEase (t, 0.4f, 0.0f, 0.2f, 1.0f);
    std::function<void()>* finished = nullptr;

    if (opening)
    {
        // Covers the remaining distance: reversed at 0.4, an e of 0.5 gives 0.4 + 0.6 * 0.5 = 0.7.
        // The way up scales the start value instead, 0.4 * 0.5 = 0.2.
        progress = slideStartProgress + (1.0f - slideStartProgress) * e;
        if (t >= 1.0f)
        {
            // Set exactly, because other methods test progress against 1 and 0 and rounding could
            // stop just short.
            progress = 1.0f;
            stopTimer();
        }
    }
    else
    {
        progress = slideStartProgress * (1.0f - e);
        if (t >= 1.0f)
        {
            progress = 0.0f;
            stopTimer();
        }
    }

    updateSlidePosition();

    if (opening && t >= 1.0f)
    {
        // Catches a size change during the slide, which refreshBackdropIfStale ignores until
        // progress is 1.
        refreshBackdropIfStale();
        runShowHook();
        finished = &onOpened;
    }
    else if (! opening && t >= 1.0f)
    {
        setVisible (false);
        // The next show starts from progress 0 and captures afresh, so the old picture need not be
        // kept.
        backdrop.clearCachedLayer();
        finished = &onClosed;
    }

    // The owner's callbacks may take the drawer down with them.
    const SafePanel safe (this);
    if (finished != nullptr && *finished)
        (*finished)();

    if (safe == nullptr)
        return;

    if (progress > 0.0f)
    {
        // onSlideStep follows toFront, so what the owner raises there ends up above the drawer.
        // The last step of closing skips both.
        toFront (false);
        if (onSlideStep)
            onSlideStep();
        if (safe == nullptr)
            return;
    }

    repaint();
}

void LibraryPanel::updateSlidePosition()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    // The height stays full and only y moves, so sliding causes no new layout. With a parent
    // height of 600 and an inset of 40, b is 560: y is -520 at progress 0 (bottom edge on the
    // inset), -240 at 0.5 and 40 at 1.
    const auto b = juce::jmax (0, parent->getHeight() - topInset);
    setBounds (0, topInset + (int) std::floor ((float) b * progress) - b, parent->getWidth(), b);
}

//==============================================================================
void LibraryPanel::refreshBackdrop()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    const auto width = parent->getWidth(), height = parent->getHeight() - topInset;
    if (width <= 0 || height <= 0)
        return;

    backdrop.setBounds (0, 0, width, height);
    // Captures the area the drawer covers when fully down, wherever it is now, so the picture fits
    // on arrival.
    backdrop.captureBackground (parent, { 0, topInset, width, height });
    capturedBackdropSize = { width, height };
}

void LibraryPanel::refreshBackdropIfStale()
{
    if (! open || progress < 1.0f || getParentComponent() == nullptr)
        return;

    if (getLocalBounds() != capturedBackdropSize || ! backdrop.hasBlur())
    {
        refreshBackdrop();
        repaint();
    }
}

void LibraryPanel::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto hh = juce::jmax (0, juce::jmin (H, headerHeight));
    auto usable = juce::jmax (0, W - 2 * sidePadding);

    if (showCloseButton)
    {
        // The right edge ends sidePadding from the border: at W = 600, usable is 576 and x is 558,
        // so the button ends at 588.
        closeButton->setBounds (usable - closeButtonSize + sidePadding, (hh - closeButtonSize) / 2, closeButtonSize, closeButtonSize);
        usable -= juce::jmin (usable, closeButtonSize + sidePadding);
    }

    int count = 0, sum = 0;
    for (auto& page : pages)
    {
        if (page.tabButton == nullptr)
            continue;

        // A negative width means not yet measured; localeChanged sets it back to -1 when the text
        // changes.
        if (page.cachedTabTextWidth < 0)
            page.cachedTabTextWidth = (int) std::ceil (tabFont.getStringWidthFloat (LocaleManager::getInstance().getText (page.nameKey)));
        ++count;
        sum += page.cachedTabTextWidth;
    }

    auto pad = 28;
    if (count > 0)
    {
        // Shares out what texts and gaps leave, within 12 to 28. With 234 usable and three texts
        // totalling 180: (234 - 24 - 180 + 8) / 3 = 12.
        pad = (usable - tabGap * count - sum + tabGap) / count;
        pad = pad <= 11 ? 12 : juce::jmin (28, pad);
    }

    auto x = sidePadding;
    const auto tabY = (hh - tabHeight) / 2;
    for (auto& page : pages)
    {
        if (page.tabButton == nullptr)
            continue;

        const auto room = juce::jmax (0, usable - x + sidePadding);
        // With reduced padding the minimum width is dropped, as it would use up space the other
        // tabs were counted on to have. At full padding a 40 px text asks for 90, not 68. room
        // then cuts off whatever does not fit, down to width 0.
        const auto wanted = pad < 28 ? page.cachedTabTextWidth + pad : juce::jmax (minimumTabWidth, page.cachedTabTextWidth + pad);
        const auto width = juce::jmin (room, wanted);
        page.tabButton->setBounds (x, tabY, width, tabHeight);
        x += width + tabGap;
    }

    for (auto& page : pages)
        if (page.content->isVisible())
            page.content->setBounds (0, hh, W, H - hh);

    refreshBackdropIfStale();
}

void LibraryPanel::paint (juce::Graphics& g)
{
    if (progress <= 0.0f)
        return;

    const auto W = (float) getWidth(), H = (float) getHeight();
    backdrop.setBounds (getLocalBounds());
    backdrop.paint (g);

    g.setGradientFill (WidgetColours::makeGlassBorderGradient ({ 0.0f, 0.0f }, { W, H }));
    // The inset is half the line thickness, which keeps the whole stroke inside the bounds.
    g.drawRoundedRectangle (0.7f, 0.7f, juce::jmax (0.0f, W - 1.4f), juce::jmax (0.0f, H - 1.4f), 15.0f, 1.4f);

    if (W - 8.0f > 8.0f)
    {
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (8.0f, (float) headerHeight, W - 16.0f, 1.0f);
    }
}

void LibraryPanel::localeChanged()
{
    for (auto& page : pages)
    {
        if (page.tabButton == nullptr)
            continue;

        const auto text = LocaleManager::getInstance().getText (page.nameKey);
        // Both toggle states get the same text, so selecting a tab does not change its label.
        page.tabButton->setToggleTexts (text, text);
        page.cachedTabTextWidth = -1;
    }

    resized();
    repaint();
}

void LibraryPanel::refreshTheme()
{
    // The snapshot still shows the parent in the old colours. It is retaken only when fully down;
    // a closed drawer gets a new one at its next show.
    if (open && progress >= 1.0f && getParentComponent() != nullptr)
        refreshBackdrop();

    repaint();
}
