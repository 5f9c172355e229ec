/*
 * Lays out six icon buttons on a floating panel and turns their presses into the owner's
 * callbacks. One timer serves both the fade and the repeat of a held step button: a hover change
 * or a press starts it, and tick() stops it once neither has work left. The step buttons listen to
 * state changes instead of clicks, so a press steps at once and can then repeat. The owner answers
 * through setPaused() and setForwardEnabled(), which may happen in the middle of a callback.
 */
#include "ui/waveform/WaveformTransportToolbar.h"

#include "ui/waveform/WaveformColours.h"

namespace
{
// 24 x 24 icons; the transparent full-size rectangle keeps every icon's box the same.
constexpr const char* frame = R"(<rect x="0" y="0" width="24" height="24" fill="none"/>)";

juce::String icon (const char* body)
{
    return juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)") + frame + body + "</svg>";
}

const juce::String stepBackIcon = icon (R"(<path d="M11 6 L4 12 L11 18 Z M20 6 L13 12 L20 18 Z" fill="#FFFFFF"/>)");
const juce::String pauseIcon = icon (R"(<path d="M7 5 H10 V19 H7 Z M14 5 H17 V19 H14 Z" fill="#FFFFFF"/>)");
const juce::String playIcon = icon (R"(<path d="M8 5 L19 12 L8 19 Z" fill="#FFFFFF"/>)");
const juce::String stepForwardIcon = icon (R"(<path d="M4 6 L11 12 L4 18 Z M13 6 L20 12 L13 18 Z" fill="#FFFFFF"/>)");
const juce::String zoomOutIcon = icon (R"(<circle cx="10" cy="10" r="6" fill="none" stroke="#FFFFFF" stroke-width="2"/><path d="M14.5 14.5 L20 20" stroke="#FFFFFF" stroke-width="2.4" stroke-linecap="round"/><path d="M7 10 H13" stroke="#FFFFFF" stroke-width="2"/>)");
const juce::String zoomInIcon = icon (R"(<circle cx="10" cy="10" r="6" fill="none" stroke="#FFFFFF" stroke-width="2"/><path d="M14.5 14.5 L20 20" stroke="#FFFFFF" stroke-width="2.4" stroke-linecap="round"/><path d="M7 10 H13 M10 7 V13" stroke="#FFFFFF" stroke-width="2"/>)");
const juce::String resetIcon = icon (R"(<path d="M18.5 8.5 A7.5 7.5 0 1 0 19.5 13" fill="none" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round"/><path d="M20 3.5 V9.5 H14 Z" fill="#FFFFFF"/>)");

std::unique_ptr<ToggleIconButtonComponent> makeButton (const juce::String& name, const juce::String& svg, int mode, float padding)
{
    auto b = std::make_unique<ToggleIconButtonComponent>();
    b->setName (name);
    // A click leaves the toggle state alone; the pause button shows its state through the icon
    // that setPaused() picks.
    b->setClickingTogglesState (false);
    b->setIconSvg (svg);
    b->setIconMode (mode);
    b->setIconPadding (padding);
    b->setWantsKeyboardFocus (false);
    return b;
}
} // namespace

WaveformTransportToolbar::WaveformTransportToolbar()
    : RoundedPanelBase (15.0f)
{
    setName ("WaveformTransportToolbar");
    setOutlineOnly (true);
    setBorderThickness (0.0f);

    stepBackButton = makeButton ("stepBack", stepBackIcon, ToggleIconButtonComponent::plain, 6.0f);
    pauseButton = makeButton ("pause", pauseIcon, ToggleIconButtonComponent::filled, 6.0f);
    stepForwardButton = makeButton ("stepForward", stepForwardIcon, ToggleIconButtonComponent::plain, 6.0f);
    zoomOutButton = makeButton ("zoomOut", zoomOutIcon, ToggleIconButtonComponent::bare, 4.0f);
    zoomInButton = makeButton ("zoomIn", zoomInIcon, ToggleIconButtonComponent::bare, 4.0f);
    resetButton = makeButton ("reset", resetIcon, ToggleIconButtonComponent::bare, 4.0f);

    for (auto* b : { stepBackButton.get(), pauseButton.get(), stepForwardButton.get(), zoomOutButton.get(), zoomInButton.get(), resetButton.get() })
        addAndMakeVisible (b);

    stepBackButton->onStateChange = [this] { stepButtonStateChanged (false); };
    stepForwardButton->onStateChange = [this] { stepButtonStateChanged (true); };
    pauseButton->onClick = [this]
    {
        // Flipped before the callback, which therefore receives the new state.
        setPaused (! paused);
        if (onPauseToggled)
            onPauseToggled (paused);
    };
    zoomOutButton->onClick = [this] { call (onZoomOut); };
    zoomInButton->onClick = [this] { call (onZoomIn); };
    resetButton->onClick = [this] { call (onReset); };

    // Matches the initial forwardEnabled = false, since a view at the newest column has nothing
    // ahead of it.
    stepForwardButton->setEnabled (false);
    stepForwardButton->setAlpha (0.4f);
}

WaveformTransportToolbar::~WaveformTransportToolbar()
{
    // Stopped before the buttons go, so that no tick can start a step during teardown.
    stopTimer();
    stepBackButton.reset();
    pauseButton.reset();
    stepForwardButton.reset();
    zoomOutButton.reset();
    zoomInButton.reset();
    resetButton.reset();
}

void WaveformTransportToolbar::setPaused (bool isPaused)
{
    paused = isPaused;
    pauseButton->setIconSvg (paused ? playIcon : pauseIcon);
}

void WaveformTransportToolbar::setForwardEnabled (bool enabled)
{
    forwardEnabled = enabled;
    stepForwardButton->setEnabled (enabled);
    stepForwardButton->setAlpha (enabled ? 1.0f : 0.4f);

    // A hold can end here from inside its own step, when that step reaches the newest column and
    // the owner disables the button. Clearing the pressed flag as well lets the next press count
    // as a new one.
    if (! enabled && holding && holdForward)
    {
        holding = false;
        lastPressed[1] = false;
    }
}

void WaveformTransportToolbar::setHovered (bool hovered)
{
    const auto target = hovered ? 1.0f : 0.0f;
    // An unchanged target returns early, so repeated calls do not restart a timer that has
    // finished its fade.
    if (std::abs (targetAlpha - target) <= 0.001f)
        return;
    targetAlpha = target;
    if (! isTimerRunning())
        startTimer (timerIntervalMs);
}

void WaveformTransportToolbar::callStep (bool forward)
{
    call (forward ? onStepForward : onStepBack);
}

void WaveformTransportToolbar::stepButtonStateChanged (bool forward)
{
    auto& button = forward ? *stepForwardButton : *stepBackButton;
    const auto* parent = button.getParentComponent();
    // A disabled button counts as released even if the mouse is still down on it.
    const bool pressed = button.getState() == juce::Button::buttonDown && button.isEnabled() && (parent == nullptr || parent->isEnabled());
    auto& last = lastPressed[forward ? 1 : 0];

    // State changes also arrive for mere hovering; only a change between pressed and released goes
    // on.
    if (pressed == last)
        return;
    last = pressed;

    if (pressed)
    {
        // The hold is set up before the first step, because the callback may end it through
        // setForwardEnabled (false). Set afterwards, it would revive a hold that had just been
        // cancelled.
        holding = true;
        holdForward = forward;
        holdCountdown = firstRepeatTicks;
        callStep (forward);
        if (! isTimerRunning())
            startTimer (timerIntervalMs);
    }
    else if (holding && holdForward == forward)
    {
        // Only the button that owns the hold ends it; a release of the other one leaves the repeat
        // running.
        holding = false;
    }
}

void WaveformTransportToolbar::tick()
{
    if (std::abs (currentAlpha - targetAlpha) > 0.001f)
    {
        // Each tick moves by 0.12 and stops exactly at the target, so a full fade from 1 to 0
        // takes nine ticks, about 144 ms.
        currentAlpha = currentAlpha < targetAlpha ? juce::jmin (targetAlpha, currentAlpha + fadeStep) : juce::jmax (targetAlpha, currentAlpha - fadeStep);
        setAlpha (currentAlpha);
        // The second argument covers the child buttons. Fading out from 1, the alpha is 0.40 after
        // five ticks and 0.28 after six, so clicks stop with the sixth.
        setInterceptsMouseClicks (currentAlpha > clickableAlpha, currentAlpha > clickableAlpha);
    }

    if (holding && --holdCountdown <= 0)
    {
        // Reloaded before the step, whose callback may clear `holding`.
        holdCountdown = repeatTicks;
        callStep (holdForward);
    }

    // Checked last, so a hold that the step above has just ended lets the timer stop in this same
    // tick.
    if (! holding && std::abs (currentAlpha - targetAlpha) <= 0.001f)
        stopTimer();
}

void WaveformTransportToolbar::resized()
{
    // Buttons 26 wide stand 3 apart, with a gap of 10 between the third (ending at 91) and the
    // fourth (starting at 101). The last ends at 185, which leaves the same margin of 7 on both
    // sides at the preferred width.
    const int xs[] = { 7, 36, 65, 101, 130, 159 };
    ToggleIconButtonComponent* buttons[] = { stepBackButton.get(), pauseButton.get(), stepForwardButton.get(), zoomOutButton.get(), zoomInButton.get(), resetButton.get() };
    for (int i = 0; i < 6; ++i)
        buttons[i]->setBounds (xs[i], 6, 26, 26);
}

void WaveformTransportToolbar::paintContent (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (w < 2.0f || h < 2.0f)
        return;

    const auto bounds = getLocalBounds().toFloat();
    // At the preferred 192 x 38 half the height is 19, so the radius is 15; a bar lower than 30
    // gets fully round ends.
    const auto radius = juce::jmin (juce::jmin (w, h) / 2.0f, 15.0f);
    g.setGradientFill (WaveformColours::cardFillGradient (bounds, 0.48f));
    g.fillRoundedRectangle (bounds, radius);
    g.setGradientFill (WaveformColours::cardBorderGradient (bounds, 0.72f));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, radius, 1.4f);

    // The separator keeps 5 px clear above and below and is left out when no height remains. Its x
    // of 96 lies in the wide gap between the step and zoom groups.
    if (h - 5.0f > 5.0f)
    {
        g.setColour (TimelineColours::primaryText.get().withAlpha ((juce::uint8) 61));
        g.fillRect (96.0f, 5.0f, 1.0f, h - 10.0f);
    }
}

void WaveformTransportToolbar::refreshTheme()
{
    for (auto* b : { stepBackButton.get(), pauseButton.get(), stepForwardButton.get(), zoomOutButton.get(), zoomInButton.get(), resetButton.get() })
        b->refreshTheme();
    repaint();
}
