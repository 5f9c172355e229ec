/*
 * Stores stereo pairs in a ring and turns them into a half-disc plot. pushSample writes every
 * second pair; each timer tick moves the sparkles, maps the whole ring to points and asks for a
 * repaint, and paintTwoD draws from those points without reading the ring. In 3D mode the tick
 * updates the panel and the dome instead. Ages are counted in stored pairs, as pushCount minus an
 * entry's stamp, so clearRing resets the counter and the entries together. setActive starts and
 * stops the ticking.
 */
#include "ui/displays/stereo/PolarSampleComponent.h"

#include "core/ScopedFlushDenormals.h"
#include "ui/displays/stereo/HalfDiscArt.h"
#include "ui/displays/stereo/PolarPerspectiveControlPanel.h"
#include "ui/displays/stereo/StereoColours.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

float clampUnit (float x) noexcept
{
    // A NaN would pass a clamp and poison the level: it is stored as silence.
    if (std::isnan (x))
        return 0.0f;
    return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
}

bool drawable (float x, float y) noexcept
{
    // Half of what a 32-bit int can hold, so a coordinate that passes can be converted to int
    // without overflow.
    constexpr float limit = 1073741824.0f; // 2^30
    return std::isfinite (x) && std::isfinite (y) && std::abs (x) < limit && std::abs (y) < limit;
}

float threadRandom()
{
    // One generator per thread, so callers on different threads share no state.
    thread_local juce::Random random;
    return random.nextFloat();
}
} // namespace

void PolarSampleComponent::PillButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
    const juce::Colour& backgroundColour, bool, bool)
{
    auto b = button.getLocalBounds().toFloat().reduced (1.2f);
    // Both trims are limited to the height that is left. A 16 px button ends up 16 - 2.4 - 4 = 9.6
    // high, and the corner of half that gives round ends.
    b.removeFromTop (juce::jmin (2.0f, juce::jmax (0.0f, b.getHeight())));
    b.removeFromBottom (juce::jmin (2.0f, juce::jmax (0.0f, b.getHeight())));
    const auto corner = b.getHeight() / 2.0f;
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (b, corner);
    g.setColour (StereoColours::pillOutline);
    g.drawRoundedRectangle (b, corner, 1.1f);
}

PolarSampleComponent::PolarSampleComponent()
    : randomSource (threadRandom)
{
    for (auto* button : { &partyButton, &threeDButton })
    {
        button->setClickingTogglesState (true);
        button->setToggleState (false, juce::dontSendNotification);
        button->setLookAndFeel (&pillLook);
        button->addListener (this);
        addAndMakeVisible (*button);
    }
    partyButton.setButtonText (LocaleManager::getInstance().getText ("polarsample_party"));
    threeDButton.setButtonText ("3D");
    LocaleManager::getInstance().addListener (this);

    // rebuildPoints adds at most one point per ring entry and birthSparkles stops at maxSparkles,
    // so neither vector has to grow during a tick.
    points.reserve ((size_t) ringSize);
    sparkles.reserve ((size_t) maxSparkles);
    unfoldedDots.preallocateSpace (ringSize * 30);
    foldedDots.preallocateSpace (ringSize * 30);
    for (auto& p : stemPaths)
        p.preallocateSpace (108);
    for (auto& p : dotPaths)
        p.preallocateSpace (1616);

    setup3DPerspectiveControls();
    refreshTheme();
    // Runs resized, which places the panel too if there is one, so it comes after the controls are
    // set up.
    setSize (200, 200);
    // The tick timer starts with the first activation: a view never shown costs nothing.
}

PolarSampleComponent::~PolarSampleComponent()
{
    stopTimer();
    LocaleManager::getInstance().removeListener (this);
    partyButton.removeListener (this);
    threeDButton.removeListener (this);
    // The attachment goes while its button still exists, and the buttons let go of pillLook before
    // it is destroyed.
    threeDAttachment.reset();
    panel.reset();
    partyButton.setLookAndFeel (nullptr);
    threeDButton.setLookAndFeel (nullptr);
}

void PolarSampleComponent::pushSample (float left, float right, float height) noexcept
{
    const ScopedFlushDenormals flush;
    left = clampUnit (left);
    right = clampUnit (right);
    // Any negative or NaN height becomes exactly -1, the mark for using the smoothed level, and
    // larger values stop at 1: -0.2 gives -1, 1.7 gives 1.
    height = height < 0.0f ? -1.0f : (std::isnan (height) ? -1.0f : juce::jmin (1.0f, height));

    // The first call after a clear only counts; the second is stored.
    if (++decimationCounter < 2)
        return;
    decimationCounter = 0;

    const juce::ScopedLock sl (lock);
    if (writeIndex >= ringSize)
        writeIndex = 0;
    auto& e = ring[(size_t) writeIndex];
    e.left = left;
    e.right = right;
    e.height = height;
    // Incremented before storing, so the first pair gets stamp 1 and the newest entry has age 0.
    e.stamp = ++pushCount;
    writeIndex = (writeIndex + 1) % ringSize;
}

void PolarSampleComponent::clearRing() noexcept
{
    // Cleared entries are silent pairs with stamp 0. They still map to points, but at radius 0,
    // which the drawing code skips.
    ring.fill ({});
    writeIndex = 0;
    pushCount = 0;
    decimationCounter = 0;
}

void PolarSampleComponent::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;
    active = shouldBeActive;
    clearRing();
    if (active)
        startTimer (timerIntervalMs);
    else
        stopTimer();
    repaint();
}

bool PolarSampleComponent::mapPair (float left, float right, float cx, float cy, float r, PolarPoint& point) noexcept
{
    const auto m = std::sqrt (left * left + right * right);
    // The angle of mid against side. Equal channels give atan2 (2L, 0), 90 degrees or straight up;
    // left only gives 135 and right only 45.
    auto theta = std::atan2 (left + right, right - left);
    bool folded = false;
    if (theta < 0.0f)
    {
        // Half a turn moves a negative mid into the upper half, so (-0.5, -0.5) lands where (0.5,
        // 0.5) does and only the folded flag tells them apart.
        theta += pi;
        folded = true;
    }
    // Two full-scale channels give a magnitude of 1.41, which is held at the rim.
    const auto q = juce::jmin (1.0f, m) * r;
    point.x = cx + q * std::cos (theta);
    point.y = cy - q * std::sin (theta);
    point.radius = q;
    point.folded = folded;
    return drawable (point.x, point.y);
}

void PolarSampleComponent::rebuildPoints()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (! (w > 0.0f && h > 0.0f))
        return;
    centreX = 0.5f * w;
    centreY = 0.85f * h;
    // At 200 x 200 this is min (160, 90) = 90 around (100, 170). paintTwoD and birthSparkles work
    // out the same geometry for themselves, so change all three together.
    polarRadius = juce::jmin (0.85f * h - 10.0f, 0.45f * w);
    points.clear();
    for (const auto& e : ring)
    {
        PolarPoint p;
        if (! mapPair (e.left, e.right, centreX, centreY, polarRadius, p))
            continue;
        // The loop follows ring order, not time, so the age has to come from the stamp.
        p.age = pushCount - e.stamp;
        points.push_back (p);
    }
}

void PolarSampleComponent::timerCallback()
{
    if (! isVisible())
        return;

    if (threeDMode != 0)
    {
        updatePerspectivePanel();
        rebuildThreeDPoints();
        repaint();
        return;
    }

    // Stepping first frees the places of dead sparkles and lets new ones be painted once at full
    // life. This runs with party mode off too; only the painting depends on it.
    stepSparkles();
    birthSparkles();
    rebuildPoints();
    repaint();
}

void PolarSampleComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (! (w > 0.0f && h > 0.0f))
        return;
    if (threeDMode != 0)
        paintThreeD (g, w, h);
    else
        paintTwoD (g, w, h);
}

void PolarSampleComponent::paintTwoD (juce::Graphics& g, float w, float h)
{
    using namespace StereoColours;
    const auto r = juce::jmin (0.85f * h - 10.0f, 0.45f * w);
    // Too short for a half-disc: nothing to draw.
    if (! (r > 0.0f))
        return;
    const auto cx = 0.5f * w, cy = 0.85f * h;
    const auto d = juce::jlimit (1.1f, 1.75f, r / 65.0f);
    const auto hash = HalfDiscArt::colourHash();

    background.draw (g, 0, 0, getWidth(), getHeight(), hash, [cx, cy, r] (juce::Graphics& layer, int, int)
        { HalfDiscArt::paintBackground (layer, cx, cy, r); });

    {
        juce::Graphics::ScopedSaveState save (g);
        // Cuts dots, links and glows off at the half-disc's edge. The clip ends with this block,
        // so the overlay is drawn without it.
        g.reduceClipRegion (makeHalfDiscPath (cx, cy, r));

        if (partyMode)
            paintParty (g, r);

        // One path per colour: overlapping dots are filled once and don't build up alpha. The
        // folded ones are filled second and lie on top.
        unfoldedDots.clear();
        foldedDots.clear();
        for (const auto& p : points)
            if (p.radius > 0.01f * r)
                // Under 2 px a dot filled as its square looks the same as the ellipse and
                // costs a third (an ellipse is four curves).
                (p.folded ? foldedDots : unfoldedDots).addRectangle (p.x - d / 2.0f, p.y - d / 2.0f, d, d);
        if (! unfoldedDots.isEmpty())
        {
            g.setColour (scopeTrace.withAlpha ((juce::uint8) 230));
            g.fillPath (unfoldedDots);
        }
        if (! foldedDots.isEmpty())
        {
            g.setColour (scopeAccent.withAlpha ((juce::uint8) 235));
            g.fillPath (foldedDots);
        }
    }

    overlay.draw (g, 0, 0, getWidth(), getHeight(), hash, [cx, cy, r] (juce::Graphics& layer, int, int)
        { HalfDiscArt::paintOverlay (layer, cx, cy, r); });
}

void PolarSampleComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The scale doesn't go below 1. At 200 x 200 the buttons are 32 x 16 with a margin of 5, at x
    // = 163 and y = 5 and 23.
    const auto s = juce::jmax (1.0f, juce::jmin ((float) h / 200.0f, (float) w / 200.0f));
    const auto bh = (int) std::floor (s * 0.8f * 20.0f);
    const auto bw = (int) std::floor (s * 0.8f * 40.0f);
    const auto m = juce::jmax (5, (int) std::floor (5.0f * s));
    const auto x = juce::jmax (m, w - m - bw);
    partyButton.setBounds (x, m, bw, bh);
    threeDButton.setBounds (x, m + bh + juce::jmax (2, m / 2), bw, bh);

    if (panel != nullptr)
    {
        const auto k = juce::jlimit (0.8f, 1.35f, (float) bw / 32.0f);
        const auto pw = juce::jlimit (96, 132, juce::roundToInt (112.0f * k));
        const auto ph = juce::jlimit (220, 270, juce::roundToInt (246.0f * k));
        const auto top = threeDButton.getBottom() + juce::jmax (4, bh / 4);
        // The preferred height gives way to the space left: at 200 x 200 the top is 43, so the
        // panel gets 200 - 43 - 5 = 152 instead of 246.
        panel->setBounds (w - pw - m, top, pw, juce::jmin (juce::jmax (0, h - top - m), ph));
        panel->toFront (false);
    }
    // Raised after the panel, so both buttons stay above it. Passing false leaves the keyboard
    // focus where it is.
    threeDButton.toFront (false);
    partyButton.toFront (false);
}

void PolarSampleComponent::refreshTheme()
{
    for (auto* button : { &partyButton, &threeDButton })
    {
        button->setColour (juce::TextButton::buttonColourId, StereoColours::buttonFill);
        // Same fill as the off state: a switched-on button differs only in its text colour.
        button->setColour (juce::TextButton::buttonOnColourId, StereoColours::buttonFill);
        button->setColour (juce::TextButton::textColourOffId, StereoColours::textPrimary);
        button->setColour (juce::TextButton::textColourOnId, StereoColours::buttonTextOn);
    }
    // These layers keep finished pixels, so without this they would go on showing the old colours.
    background.invalidate();
    overlay.invalidate();
    threeDBackground.invalidate();
    if (panel != nullptr)
        panel->refreshTheme();
    repaint();
}

void PolarSampleComponent::buttonClicked (juce::Button* button)
{
    if (button == &partyButton)
    {
        partyMode = partyButton.getToggleState();
        // Only an active view may tick, so the toggle can't start the timer of an inactive one.
        if (active)
            startTimer (timerIntervalMs);
        repaint();
    }
    else if (button == &threeDButton)
    {
        // The button has already flipped its state when the listener is called.
        setThreeDMode (threeDButton.getToggleState() ? 1 : 0);
    }
}

void PolarSampleComponent::applyLocale()
{
    // A view without a parent keeps its current text until a locale change arrives while it has
    // one.
    if (getParentComponent() == nullptr)
        return;
    partyButton.setButtonText (LocaleManager::getInstance().getText ("polarsample_party"));
    repaint();
}

void PolarSampleComponent::localeChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applyLocale();
        return;
    }
    // The view may be deleted before the message thread gets to the call, so the lambda holds a
    // pointer that turns null instead of this.
    juce::Component::SafePointer<PolarSampleComponent> safe (this);
    juce::MessageManager::callAsync ([safe]
        {
        if (auto* c = safe.getComponent())
            c->applyLocale(); });
}
