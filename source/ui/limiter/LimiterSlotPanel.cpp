/*
 * Hosts the limiter's header row, with a power button, a title and four section toggles, above the
 * control panel. The toggles and the width choice are bound to parameters by attachments, while
 * the power button is synchronised by hand because it shows the inverse of the bypass parameter.
 * Parameter changes reach the widgets on the message thread by two routes: a posted call, or a bit
 * mask that a poll empties when the change came from another thread. Both wait for the panel to
 * have a parent before they act.
 */
#include "ui/limiter/LimiterSlotPanel.h"

#include "core/MessageThreadPoll.h"
#include "ui/foundation/ParameterAttachments.h"
#include "ui/foundation/SliderAndComboAttachments.h"
#include "ui/foundation/widgets/CaptionLines.h"
#include "ui/foundation/widgets/WidgetColours.h"

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

// The four arrays share one index with the toggles and their parameter ids; applyParameterChange()
// also relies on 1, 2 and 3 being pass 2, soft and hard.
constexpr std::array<const char*, 4> sectionLabelKeys { "limiterslot_global", "limiterslot_pass2", "limiterslot_soft",
    "limiterslot_hard" };
constexpr std::array<const char*, 4> sectionTooltipKeys { "limiterslot_tooltip_global", "limiterslot_tooltip_pass2",
    "limiterslot_tooltip_soft", "limiterslot_tooltip_hard" };
constexpr std::array<const char*, 4> sectionEnglish { "GLOBAL", "PASS 2", "SOFT", "HARD" };
} // namespace

// Builds the child components before the final localeChanged(), because that call lays the panel
// out and touches the control panel and the four toggles.
LimiterSlotPanel::LimiterSlotPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc,
    DynamicBackgroundContainer* background)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("LimiterSlotPanel");
    setCardCached (true);
    LocaleManager::getInstance().addListener (this);
    setBorderThickness (1.4f);

    titleLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, WidgetColours::text);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    // The button shows power, the parameter bypass, so the state is inverted: a bypass of 0 lights
    // the button. No notification is sent, as this only mirrors the parameter.
    if (auto* bypass = parameters.getParameter ("limiter_bypass"))
        powerToggle.setToggleState (bypass->getValue() <= 0.5f, juce::dontSendNotification);
    powerToggle.onClick = [safe = juce::Component::SafePointer<LimiterSlotPanel> (this)]
    {
        if (auto* panel = safe.getComponent())
            panel->powerToggleClicked();
    };
    addAndMakeVisible (powerToggle);

    // The width choice is read through a slider that is never shown, so that a change from
    // anywhere (the control panel's edge, a preset, the host) reaches the editor's layout.
    widthSlider.setSliderStyle (juce::Slider::LinearBar);
    widthSlider.setRange (0.0, 5.0, 1.0);
    widthSlider.setValue (1.0, juce::dontSendNotification);
    widthSlider.addListener (this);
    widthAttachment = makeSliderAttachment (parameters, "controlPanelWidthIncrement", widthSlider);

    controlPanel = std::make_unique<ControlPanel> (parameters, processor, background);
    addAndMakeVisible (*controlPanel);

    for (size_t i = 0; i < sectionToggles.size(); ++i)
    {
        auto toggle = std::make_unique<HorizontalButton> (sectionEnglish[i]);
        // The toggle flips itself on a click and its attachment carries the new state to the
        // parameter, unlike the power button, which writes its parameter in powerToggleClicked().
        toggle->setClickingTogglesState (true);
        toggle->addListener (this);
        toggle->setFontHeight (14.0f);
        addAndMakeVisible (*toggle);
        sectionToggles[i] = std::move (toggle);
    }

    for (size_t i = 0; i < sectionToggles.size(); ++i)
        sectionAttachments[i] = makeButtonAttachment (parameters, sectionParameterIds[i], *sectionToggles[i]);

    for (auto* id : observedParameters)
        parameters.addParameterListener (id, this);

    setLookAndFeel (&lookAndFeel);

    // Every text in the current language from the first paint, not only after a switch.
    localeChanged();
}

LimiterSlotPanel::~LimiterSlotPanel()
{
    // The sources of callbacks are cut first, then the poll, whose callback holds a plain pointer
    // to this panel. The attachments go before the toggles and the slider they are bound to.
    LocaleManager::getInstance().removeListener (this);
    for (auto* id : observedParameters)
        parameters.removeParameterListener (id, this);
    parameterChangePoll.reset();

    widthAttachment.reset();
    for (auto& attachment : sectionAttachments)
        attachment.reset();
    for (auto& toggle : sectionToggles)
        toggle->removeListener (this);
    widthSlider.removeListener (this);
    powerToggle.onClick = nullptr;

    controlPanel.reset();
    setLookAndFeel (nullptr);
}

// Reads the parameter itself, not the hidden slider. Index 3 arrives as 0.6 and gives 230 + 300 =
// 530 px; the range is 230 to 730.
int LimiterSlotPanel::getControlPanelWidth() const
{
    auto* parameter = parameters.getParameter ("controlPanelWidthIncrement");
    if (parameter == nullptr)
        return defaultControlPanelWidth;

    // The choice index from its normalised value (index / 5); the small margin keeps a value
    // one rounding step below a whole index on that index.
    const auto index = juce::jlimit (0, 5, (int) std::floor (5.0f * parameter->getValue() + 1.0e-4f));
    return 230 + 100 * index;
}

void LimiterSlotPanel::powerToggleClicked()
{
    auto* bypass = parameters.getParameter ("limiter_bypass");
    if (bypass == nullptr)
        return;

    // One gesture per click: the host records a touch and the history one entry.
    bypass->beginChangeGesture();
    // The button has already flipped when the click handler runs, so its new state decides: power
    // on writes bypass 0.
    bypass->setValueNotifyingHost (powerToggle.getToggleState() ? 0.0f : 1.0f);
    bypass->endChangeGesture();
}

// Runs the call later on the message thread and drops it if the panel has been deleted or has no
// parent by then. Posting allocates, so this is not for the audio thread.
void LimiterSlotPanel::post (std::function<void (LimiterSlotPanel&)> call)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<LimiterSlotPanel> (this), call = std::move (call)]
        {
            if (auto* panel = safe.getComponent(); panel != nullptr && panel->getParentComponent() != nullptr)
                call (*panel); });
}

void LimiterSlotPanel::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &widthSlider)
        return;

    // The parent's layout runs after the slider callback has returned, not inside it.
    post ([] (LimiterSlotPanel& panel)
        {
            if (auto* parent = panel.getParentComponent())
                parent->resized(); });
}

void LimiterSlotPanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (juce::Thread::getCurrentThreadId() == messageThreadId)
    {
        post ([id = parameterID, newValue] (LimiterSlotPanel& panel)
            { panel.applyParameterChange (id, newValue); });
        return;
    }

    // Host automation on the audio thread: a posted message would allocate and lock there.
    for (size_t i = 0; i < observedParameters.size(); ++i)
        if (parameterID == observedParameters[i])
            pendingParameterChanges.fetch_or (std::uint32_t { 1 } << i);
}

// Without a parent it returns before the exchange, so the bits wait rather than get lost. Several
// changes to one parameter between two polls collapse into a single update with the latest value.
void LimiterSlotPanel::takePendingParameterChanges()
{
    if (getParentComponent() == nullptr)
        return;

    const auto pending = pendingParameterChanges.exchange (0);
    for (size_t i = 0; i < observedParameters.size(); ++i)
        if ((pending & (std::uint32_t { 1 } << i)) != 0)
            if (auto* parameter = parameters.getParameter (observedParameters[i]))
                applyParameterChange (observedParameters[i], parameter->convertFrom0to1 (parameter->getValue()));
}

// The section toggles get their state from their attachments and only need a repaint. The power
// button has none, so its state is set here, silently, so that a host change is not written back
// as a click.
void LimiterSlotPanel::applyParameterChange (const juce::String& id, float value)
{
    if (id == "pass2NavButton")
        sectionToggles[1]->repaint();
    else if (id == "autoNavButton")
        sectionToggles[2]->repaint();
    else if (id == "safetyNavButton")
        sectionToggles[3]->repaint();
    else if (id == "limiter_bypass")
        powerToggle.setToggleState (value <= 0.5f, juce::dontSendNotification);
}

void LimiterSlotPanel::parentHierarchyChanged()
{
    RoundedPanelBase::parentHierarchyChanged();

    // The poll depends on the same condition that takePendingParameterChanges() checks, so it has
    // no work to do while the panel is detached.
    MessageThreadPoll::keepWhile (
        parameterChangePoll, getParentComponent() != nullptr, [this]
        { takePendingParameterChanges(); },
        10);
}

void LimiterSlotPanel::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        post ([] (LimiterSlotPanel& panel)
            { panel.localeChanged(); });
        return;
    }

    // The text has to be set before resized(), which picks the title's font height from it.
    titleLabel.setText (text ("limiterslot_title"), juce::dontSendNotification);
    resized();
    powerToggle.setTooltip (text ("limiterslot_tooltip_power"));
    for (size_t i = 0; i < sectionToggles.size(); ++i)
    {
        sectionToggles[i]->setToggleTexts (text (sectionLabelKeys[i]), text (sectionLabelKeys[i]));
        sectionToggles[i]->setTooltip (text (sectionTooltipKeys[i]));
    }
    repaint();
}

// Lays out the header from the left, then gives the control panel the remaining height. The header
// is cut to the panel's height, so that remainder cannot be negative.
void LimiterSlotPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto header = juce::jmin (h, headerHeight);
    auto x = juce::jmin (w, 10);

    const auto powerColumns = juce::jmin (w - x, 24);
    powerToggle.setBounds (juce::Rectangle<int> (x, 0, powerColumns, header).withSizeKeepingCentre (24, 24));
    x += powerColumns;
    x += juce::jmin (w - x, 8);

    // The group is centred between x = 120 and the right margin, 2 px between toggles.
    const auto b = juce::jlimit (24, 85, (w - 136) / 4);
    // Below w = 232 the toggles stay at their minimum of 24 and g turns negative, which moves the
    // group left of x = 120.
    const auto g = (w - 136 - 4 * b) / 2;

    // The title takes the room up to the group and shrinks to fit it before it is cut: the
    // translated titles are longer than the English one.
    const auto titleWidth = juce::jlimit (0, juce::jmax (0, w - x), juce::jmax (70, 120 + g - x - 4));
    titleLabel.setBounds (x, 0, titleWidth, header);
    titleLabel.setFont (juce::Font (fittedCaptionHeight (titleLabel.getText(), (float) titleWidth, 16.0f, 11.0f), juce::Font::bold));
    for (int i = 0; i < 4; ++i)
        sectionToggles[(size_t) i]->setBounds (120 + 2 * i + g + i * b, 5, b, 30);

    controlPanel->setBounds (0, header, w, h - header);
}
