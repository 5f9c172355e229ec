/*
 * Runs the frame cycle the styles share. A tick stores the animation time and then asks for a
 * repaint; a derived paint() opens with beginFrame() or beginSoftFrame(), which set the clip and
 * hand back the size and the phase T. The paused and static flags decide whether ticks run.
 */
#include "ui/theme/backgrounds/BackgroundStyleBase.h"

// A static style counts as paused from the start and stays so, since resumeAnimation() returns
// early for it.
BackgroundStyleBase::BackgroundStyleBase (bool isStatic)
    : paused (isStatic)
    , staticMode (isStatic)
{
    setInterceptsMouseClicks (false, false);
    if (! isStatic)
        startTimer (BackgroundClock::tickIntervalMs);
}

BackgroundStyleBase::~BackgroundStyleBase()
{
    stopTimer();
}

void BackgroundStyleBase::timerCallback()
{
    if (paused.load() || ! isShowing())
        return;

    animationTime = getAnimationTime();
    repaint();
}

void BackgroundStyleBase::pauseAnimation()
{
    // exchange() returns the former value, so a second pause ends here without another repaint.
    if (staticMode.load() || paused.exchange (true))
        return;

    // A paused style costs nothing: the ticks would only be ignored.
    stopTimer();
    postRepaint();
}

void BackgroundStyleBase::resumeAnimation()
{
    if (staticMode.load())
        return;

    paused.exchange (false);
    // Starting a running timer again would restart its countdown.
    if (! isTimerRunning())
        startTimer (getResumeIntervalMs());
    postRepaint();
}

void BackgroundStyleBase::setCornerStyle (bool rounded, float radius)
{
    roundedCorners = rounded;
    cornerRadius = radius;
    repaint();
}

void BackgroundStyleBase::clipToRoundedBounds (juce::Graphics& g) const
{
    clipToRoundedRectangle (g, getLocalBounds().toFloat(), roundedCorners, cornerRadius);
}

void BackgroundStyleBase::postRepaint()
{
    // The style may be deleted before the message arrives; the safe pointer is null then.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (this)]
        {
            if (auto* c = safe.getComponent(); c != nullptr && c->getParentComponent() != nullptr)
                c->repaint(); });
}

BackgroundStyleBase::Frame BackgroundStyleBase::beginFrame (juce::Graphics& g, std::optional<juce::Colour> base)
{
    const auto bounds = getLocalBounds().toFloat();
    clipToRoundedBounds (g);
    if (base.has_value())
    {
        g.setColour (*base);
        g.fillRect (bounds);
    }
    return { bounds, bounds.getWidth(), bounds.getHeight(), getPhaseRadians() };
}

BackgroundStyleBase::Frame BackgroundStyleBase::beginSoftFrame (juce::Graphics& g, std::optional<juce::Colour> base)
{
    clipToRoundedBounds (g);
    auto& layer = soft.begin (getWidth(), getHeight());
    const auto bounds = soft.getSoftBounds();
    if (base.has_value())
    {
        layer.setColour (*base);
        layer.fillRect (bounds);
    }
    return { bounds, (float) getWidth(), (float) getHeight(), getPhaseRadians() };
}
