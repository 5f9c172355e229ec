/*
 * Builds, tears down and re-themes the scrollable limiter panel, and carries parameter changes to
 * it from whichever thread they arrive on. Changes on the message thread are posted with their
 * value; changes from other threads become bits in one atomic word, which a poll empties while the
 * panel has a parent. Both routes end in applyParameterChange on the message thread. The order of
 * observedParameters fixes the bit numbers, so raising and taking must walk the same table.
 */
#include "ui/limiter/ControlPanel.h"

#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

#include <iterator>

namespace
{
// The parameters whose changes the panel follows, in the order it registers them.
const char* const observedParameters[] = { "globalNavButton", "pass2NavButton", "autoNavButton", "safetyNavButton",
    "attackReleaseScaleNew", "bgAnimationPaused", "softSafetyAlgorithm", "softSafetyReferenceMode", "outputLevelingEnabled" };
} // namespace

/** The right edge strip: columns that run past the edge would otherwise take its mouse events. */
class ControlPanel::ResizeEdge : public juce::Component
{
public:
    explicit ResizeEdge (ControlPanel& ownerToUse)
        : owner (ownerToUse)
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }

    // Events are translated because the panel works in its own coordinates: with the strip
    // starting at x = 422, an event at its x = 3 reaches the panel as 425.
    void mouseMove (const juce::MouseEvent& e) override { owner.mouseMove (e.getEventRelativeTo (&owner)); }
    void mouseEnter (const juce::MouseEvent& e) override { owner.mouseEnter (e.getEventRelativeTo (&owner)); }
    void mouseExit (const juce::MouseEvent& e) override { owner.mouseExit (e.getEventRelativeTo (&owner)); }
    void mouseDown (const juce::MouseEvent& e) override { owner.mouseDown (e.getEventRelativeTo (&owner)); }
    // JUCE keeps sending drags and the release to the component that took the press, so the whole
    // gesture passes through here even after the pointer leaves the strip.
    void mouseDrag (const juce::MouseEvent& e) override { owner.mouseDrag (e.getEventRelativeTo (&owner)); }
    void mouseUp (const juce::MouseEvent& e) override { owner.mouseUp (e.getEventRelativeTo (&owner)); }

private:
    ControlPanel& owner;
};

ControlPanel::ControlPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc,
    DynamicBackgroundContainer* backgroundToUse)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
    , background (backgroundToUse)
{
    setName ("ControlPanel");
    LocaleManager::getInstance().addListener (this);

    setBorderThickness (1.4f);
    setOutlineOnly (true);
    setLookAndFeel (&lookAndFeel);

    for (auto* bar : { &verticalScrollBar, &horizontalScrollBar })
    {
        bar->setAutoHide (false);
        bar->addListener (this);
        addAndMakeVisible (*bar);
    }

    createColumns();
    createHeaderDropDowns();
    createGlobalRows();
    createLimiter1YsraRows();

    if (background != nullptr && hasParameter ("bgAnimationPaused"))
    {
        if (isOn ("bgAnimationPaused"))
            background->stopAnimation();
        else
            background->startAnimation();
    }

    // From here on another thread may call parameterChanged. It only raises bits, which wait until
    // parentHierarchyChanged makes the poll.
    for (auto* id : observedParameters)
        parameters.addParameterListener (id, this);

    // The button is set without notification, so showing the stored state does not count as a
    // click.
    if (hasParameter ("attackReleaseScaleNew"))
        devMultiRow->getButton().setSelected (isRawOn ("attackReleaseScaleNew"), juce::dontSendNotification);

    createLimiter2YsraRows();
    createTypeRows();
    createMultibandRows();
    createSoftSafetyRows();
    createHardSafetyRows();

    // The stored choices show from the first paint; the posted calls and the drop-downs'
    // change messages that follow only confirm them.
    applyLimiter1TypeColumn (limiter1TypeDropDown->getSelectedIndex());
    applyLimiter2TypeColumn (limiter2TypeDropDown->getSelectedIndex());
    // Any index other than 1, including -1 for no selection, shows column 0.
    scheduleSoftSafetyColumn (softSafetyTypeDropDown->getSelectedIndex() == 1 ? 1 : 0);
    // The panel has no parent yet, so passing true would leave the sections unset.
    updateSectionVisibility (false);
    applyAllEnabling();
    scheduleInitialEnabling();

    // Added last so that it lies above the columns and gets the mouse first.
    resizeEdge = std::make_unique<ResizeEdge> (*this);
    addAndMakeVisible (*resizeEdge);

    constructed = true;
    localeChanged();
}

ControlPanel::~ControlPanel()
{
    stopTimer();
    // Ends the polling before anything it could touch is taken apart.
    parameterChangePoll.reset();
    LocaleManager::getInstance().removeListener (this);

    for (auto* id : observedParameters)
        parameters.removeParameterListener (id, this);

    for (auto* bar : { &verticalScrollBar, &horizontalScrollBar })
        bar->removeListener (this);

    for (auto* dropDown : { limiter1TypeDropDown.get(), limiter2TypeDropDown.get(), softSafetyTypeDropDown.get() })
        if (dropDown != nullptr)
            dropDown->getComboBox().removeListener (this);

    // The cast gives null for sliders and combo boxes. Removing a listener that was never added
    // does nothing, so every bound button can be treated alike.
    for (auto& binding : bindings)
        if (auto* button = dynamic_cast<juce::Button*> (binding.control))
            button->removeListener (this);

    sliderAttachments.clear();
    buttonAttachments.clear();
    for (auto& attachment : comboAttachments)
        attachment.reset();

    // The look and feel is a member and dies before the Component base, which must not still refer
    // to it.
    setLookAndFeel (nullptr);
}

bool ControlPanel::hasParameter (const char* parameterId) const
{
    return parameters.getParameter (parameterId) != nullptr;
}

// Tests the normalised value, unlike isRawOn. They agree for an on/off parameter, but the middle
// of three choices is 0.5 here, which is not on, and 1.0 raw, which is.
bool ControlPanel::isOn (const char* parameterId) const
{
    auto* parameter = parameters.getParameter (parameterId);
    return parameter != nullptr && parameter->getValue() > 0.5f;
}

bool ControlPanel::isRawOn (const char* parameterId) const
{
    auto* raw = parameters.getRawParameterValue (parameterId);
    return raw != nullptr && raw->load() > 0.5f;
}

// The parent is tested when the message runs, not when it is posted. If the panel is deleted or
// has no parent by then, the call is dropped rather than kept.
void ControlPanel::post (std::function<void (ControlPanel&)> call)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ControlPanel> (this), call = std::move (call)]
        {
            if (auto* panel = safe.getComponent(); panel != nullptr && panel->getParentComponent() != nullptr)
                call (*panel); });
}

void ControlPanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (juce::Thread::getCurrentThreadId() == messageThreadId)
    {
        post ([id = parameterID, newValue] (ControlPanel& panel)
            { panel.applyParameterChange (id, newValue); });
        return;
    }

    // Host automation on the audio thread: a posted message would allocate and lock there.
    for (size_t i = 0; i < std::size (observedParameters); ++i)
        if (parameterID == observedParameters[i])
        {
            // Repeated changes merge into one bit: the ninth entry, index 8, always raises 256.
            // Parameters outside the table raise nothing.
            pendingParameterChanges.fetch_or (std::uint32_t { 1 } << i);
            return;
        }
}

void ControlPanel::takePendingParameterChanges()
{
    // Leaves before the exchange, so the bits stay raised while there is no parent.
    if (getParentComponent() == nullptr)
        return;

    // Reading and clearing in one step loses nothing: a bit raised after this waits for the next
    // poll. Changes are applied in table order, not in order of arrival.
    const auto pending = pendingParameterChanges.exchange (0);
    for (size_t i = 0; i < std::size (observedParameters); ++i)
        if ((pending & (std::uint32_t { 1 } << i)) != 0)
            if (auto* parameter = parameters.getParameter (observedParameters[i]))
                applyParameterChange (observedParameters[i], parameter->convertFrom0to1 (parameter->getValue()));
}

// JUCE also calls this when a more distant ancestor changes, so the condition may hold several
// times in a row.
void ControlPanel::parentHierarchyChanged()
{
    RoundedPanelBase::parentHierarchyChanged();

    // Changes raised while the panel has no parent are applied once it has one again.
    MessageThreadPoll::keepWhile (
        parameterChangePoll, getParentComponent() != nullptr, [this]
        { takePendingParameterChanges(); },
        10);
}

void ControlPanel::refreshTheme()
{
    // The shared colours are renewed first, so that whatever is refreshed below can draw on them.
    lookAndFeel.applyThemeColours();

    for (auto& title : titles)
        if (title != nullptr)
            title->setTextColour (WidgetColours::primaryAccent);

    for (auto* dropDown : { limiter1TypeDropDown.get(), limiter2TypeDropDown.get(), softSafetyTypeDropDown.get(), methodDropDown.get(),
             referenceDropDown.get() })
        if (dropDown != nullptr)
            dropDown->applyComboThemeColours();

    // Starts with the children, never the panel itself, whose refreshTheme would otherwise call
    // itself without end. Capturing by reference is enough because the function is used only
    // within this call.
    std::function<void (juce::Component&)> refreshBelow = [&refreshBelow] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* refreshable = dynamic_cast<Theme::ThemeRefreshable*> (child))
                refreshable->refreshTheme();
            // Descends through children that are not refreshable too, since refreshable ones may
            // sit inside them.
            refreshBelow (*child);
        }
    };
    refreshBelow (*this);
    repaint();
}
