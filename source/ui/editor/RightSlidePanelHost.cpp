/*
 * Drives a drawer from one number, the progress between 0 and 1. show and hide pick a direction
 * and start the timer; each tick eases the progress, derives the drawer's bounds in its parent
 * from it, and snapshots the parent again behind the new position. The host becomes visible before
 * the slide in and is hidden only when the slide out has ended, after which the matching callback
 * runs. Without a parent there is nothing to place or capture, and the timer stops itself.
 */
#include "ui/editor/RightSlidePanelHost.h"

#include "ui/foundation/EasingAndContrast.h"

RightSlidePanelHost::RightSlidePanelHost()
    : RoundedPanelBase (15.0f)
{
    setBorderThickness (1.4f);
    setOutlineOnly (false);
    // The card over the backdrop changes only with the drawer's size, not while it slides.
    setCardCached (true);
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    setVisible (false);

    // The card is a member that is never added as a child: paint draws it by hand, so its bounds
    // have to be set by hand too whenever the host's size changes.
    glassCard.setStrongStyle();
    glassCard.setFrosted (true, 0.55f);
    glassCard.setBlurRadius (42);
    glassCard.setTint (juce::Colour (0x94000000));
    glassCard.setNoiseAmount (0.04f);
    glassCard.setSheen (true);
    glassCard.setAlphaTarget (this);
    glassCard.setInterceptsMouseClicks (false, false);
    // The host captures again whenever it moves: the card must keep its blur meanwhile.
    glassCard.setKeepBlurOnResize (true);
}

RightSlidePanelHost::~RightSlidePanelHost()
{
    stopTimer();
    // Cleared before the content goes, so that nothing the content does while it is destroyed can
    // run them.
    onFullyShown = nullptr;
    onFullyHidden = nullptr;
    content.reset();
}

// True means the call was handed over and the caller must return at once; false means it is
// already on the message thread and goes on itself. The posted call enters the same method again,
// there with the answer false.
template <typename Call>
bool RightSlidePanelHost::postedToMessageThread (Call&& call)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return false;

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<RightSlidePanelHost> (this), call]
        {
            if (auto* host = safe.getComponent())
                call (*host); });
    return true;
}

void RightSlidePanelHost::setContent (std::unique_ptr<juce::Component> newContent)
{
    if (content != nullptr)
        removeChildComponent (content.get());

    content = std::move (newContent);
    if (content == nullptr)
        return;

    content->setVisible (true);
    addChildComponent (*content);
    content->setBounds (getLocalBounds());
}

juce::Rectangle<int> RightSlidePanelHost::boundsFor (int parentWidth, int parentHeight, float atProgress) const
{
    // In a 1000 x 700 parent with the default inset 40 and width 420, progress 0.5 gives x = 1000
    // - 210 = 790, y = 40 and height 660. At progress 0, x is 1000, just outside the right edge.
    const auto top = juce::jlimit (0, juce::jmax (0, parentHeight), topInset);
    const auto width = panelWidth < 1 ? 1 : juce::jmin (juce::jmax (parentWidth, 1), panelWidth);
    return { parentWidth - (int) ((float) width * atProgress), top, width, juce::jmax (1, parentHeight - top) };
}

void RightSlidePanelHost::updateBoundsInParent()
{
    if (auto* parent = getParentComponent())
        setBounds (boundsFor (parent->getWidth(), parent->getHeight(), progress));
}

void RightSlidePanelHost::captureBackdrop (juce::Rectangle<int> areaInParent)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || areaInParent.isEmpty())
        return;

    // During a slide part of the drawer lies beyond the parent's right edge, where there is
    // nothing to snapshot: half way in, 210 of 420 px remain. The card still gets the full size.
    const auto clipped = areaInParent.getIntersection (parent->getLocalBounds());
    if (clipped.isEmpty())
        return;

    glassCard.setBounds (0, 0, areaInParent.getWidth(), areaInParent.getHeight());
    glassCard.captureBackground (parent, clipped);
}

void RightSlidePanelHost::show()
{
    if (postedToMessageThread ([] (RightSlidePanelHost& host)
            { host.show(); }))
        return;

    // A call during the slide in passes this test and starts a new slide from the current
    // progress.
    if (open && progress >= 1.0f)
        return;

    open = true;
    setVisible (true);
    if (content != nullptr)
        content->setVisible (true);
    toFront (false);

    // Progress 1 asks for the area where the drawer will come to rest, not for where it is now.
    if (auto* parent = getParentComponent())
        captureBackdrop (boundsFor (parent->getWidth(), parent->getHeight(), 1.0f));

    glassCard.setBounds (getLocalBounds());
    if (content != nullptr)
        content->setBounds (getLocalBounds());

    if (isVisible() && progress >= 1.0f)
        captureBackdrop (getBounds());

    startAnimation (true);
}

void RightSlidePanelHost::hide()
{
    if (postedToMessageThread ([] (RightSlidePanelHost& host)
            { host.hide(); }))
        return;

    if (! open && progress <= 0.0f)
        return;

    open = false;
    startAnimation (false);
}

void RightSlidePanelHost::startAnimation (bool shouldOpen)
{
    opening = shouldOpen;
    // Stays fixed for the whole slide: each tick computes from this value and the elapsed time, so
    // late or missing ticks make the motion coarser but not longer.
    startProgress = progress;
    animationStartMs = clock();
    startTimer (stepMs);
}

// An animation reversed midway starts from where the drawer is, over the full slide time.
void RightSlidePanelHost::timerCallback()
{
    if (getParentComponent() == nullptr)
    {
        stopTimer();
        return;
    }

    const auto elapsed = clock() - animationStartMs;
    // 150 ms into the 300 ms slide t is 0.5. The limits also hold t at 0 if the clock is set back.
    const auto t = juce::jlimit (0.0f, 1.0f, (float) elapsed / (float) slideMs);
    const auto e = cubicBezierEase (t, 0.4f, 0.0f, 0.2f, 1.0f);
    std::function<void()>* finished = nullptr;

    if (opening)
    {
        progress = startProgress + (1.0f - startProgress) * e;
        if (t >= 1.0f)
        {
            // Set exactly, because show and resized test for progress >= 1 and the eased sum could
            // end slightly below it.
            progress = 1.0f;
            stopTimer();
            finished = &onFullyShown;
        }
    }
    else
    {
        progress = (1.0f - e) * startProgress;
        if (t >= 1.0f)
        {
            progress = 0.0f;
            stopTimer();
            setVisible (false);
            finished = &onFullyHidden;
        }
    }

    updateBoundsInParent();
    // A slide moves the host without changing its size, so resized does not run and the capture
    // has to be made here.
    captureBackdrop (getBounds());
    repaint();

    // Runs last, when bounds, visibility and timer are settled, so the callback may itself start
    // the next slide.
    if (finished != nullptr && *finished && getParentComponent() != nullptr)
        (*finished)();
}

void RightSlidePanelHost::paint (juce::Graphics& g)
{
    if (progress <= 0.0f)
        return;

    glassCard.setBounds (getLocalBounds());
    glassCard.paint (g);
    RoundedPanelBase::paint (g);
}

void RightSlidePanelHost::resized()
{
    glassCard.setBounds (getLocalBounds());
    if (content != nullptr)
        content->setBounds (getLocalBounds());

    if (isVisible() && progress >= 1.0f)
        captureBackdrop (getBounds());
}

void RightSlidePanelHost::refreshTheme()
{
    // The cast gives null both for no content and for content that has no theme to refresh.
    if (auto* refreshable = dynamic_cast<Theme::ThemeRefreshable*> (content.get()))
        refreshable->refreshTheme();

    if (isVisible() || open || progress > 0.0f)
        captureBackdrop (getBounds());

    repaint();
}
