/*
 * Stacks four curve editors on the same area and shows the one selectedIndex names. selectTab()
 * changes that index, swaps the visible editor and lays out again, while showing the panel or
 * giving it a parent makes the selected editor reload its points from the parameters. Visibility
 * and parent changes also have the editors update their polling. The close button goes through
 * closeColumn(), which resets the host parameter and then calls the setDrivePanelOpen action. A
 * language change rewrites the tab texts on the message thread.
 */
#include "ui/limiter/MultibandEditorPanel.h"

#include "ui/foundation/widgets/WidgetIcons.h"

namespace
{
constexpr std::array<const char*, 4> tabKeys { "multibandeditorpanel_tab_ysra", "multibandeditorpanel_tab_simple",
    "multibandeditorpanel_tab_standard", "multibandeditorpanel_tab_enhanced" };
}

MultibandEditorPanel::MultibandEditorPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& processor,
    EditorActions a, DynamicBackgroundContainer* background)
    : RoundedPanelBase (20.0f)
    , parameters (p)
    , actions (std::move (a))
{
    setName ("MultibandEditorPanel");
    setLookAndFeel (&lookAndFeel);
    LocaleManager::getInstance().addListener (this);
    setOutlineOnly (true);

    // The editors start hidden; the one shown after the loop has to match selectedIndex, which
    // starts at 0.
    for (int t = 0; t < 4; ++t)
    {
        curveEditors[(size_t) t] = std::make_unique<DriveReductionEditor> (parameters, processor, t, background);
        addChildComponent (*curveEditors[(size_t) t]);
    }
    curveEditors[0]->setVisible (true);

    for (size_t i = 0; i < tabs.size(); ++i)
    {
        tabs[i] = std::make_unique<juce::TextButton> (LocaleManager::getInstance().getText (tabKeys[i]));
        tabs[i]->addListener (this);
        addAndMakeVisible (*tabs[i]);
        tabs[i]->setToggleState ((int) i == selectedIndex.load(), juce::dontSendNotification);
    }

    closeButton.setName ("CloseButton");
    closeButton.setClickingTogglesState (false);
    closeButton.setIconSvg (WidgetIcons::close());
    closeButton.setIconMode (ToggleIconButtonComponent::outline);
    closeButton.onClick = [safe = juce::Component::SafePointer<MultibandEditorPanel> (this)]
    {
        if (auto* panel = safe.getComponent())
            panel->closeColumn();
    };
    addAndMakeVisible (closeButton);

    // setSize() calls resized() at once, and that dereferences the selected editor, so it comes
    // after the editors are made.
    setSize (500, 300);
}

MultibandEditorPanel::~MultibandEditorPanel()
{
    LocaleManager::getInstance().removeListener (this);
    closeButton.onClick = nullptr;
    // The look-and-feel is a member and is destroyed before the Component base; JUCE expects it to
    // be unset by then.
    setLookAndFeel (nullptr);
    for (auto& tab : tabs)
        tab.reset();
    for (auto& editor : curveEditors)
        editor.reset();
}

void MultibandEditorPanel::selectTab (int index)
{
    index = juce::jlimit (0, 3, index);
    selectedIndex.store (index);
    for (auto& editor : curveEditors)
        editor->setVisible (false);
    curveEditors[(size_t) index]->setVisible (true);
    for (int i = 0; i < 4; ++i)
        tabs[(size_t) i]->setToggleState (i == index, juce::dontSendNotification);
    // resized() gives bounds to the selected editor alone, so a newly shown one would keep old or
    // empty bounds without this.
    resized();
}

void MultibandEditorPanel::closeColumn()
{
    // One gesture, so the host records the touch and the history an entry.
    if (auto* nav = parameters.getParameter ("nav3_button"))
    {
        nav->beginChangeGesture();
        nav->setValueNotifyingHost (0.0f);
        nav->endChangeGesture();
    }
    // Called even when the parameter is missing.
    EditorActions::call (actions.setDrivePanelOpen, false);
}

void MultibandEditorPanel::setVisible (bool shouldBeVisible)
{
    RoundedPanelBase::setVisible (shouldBeVisible);
    if (shouldBeVisible)
    {
        auto& editor = *curveEditors[(size_t) selectedIndex.load()];
        editor.setVisible (true);
        editor.refreshPointsFromParameters();
    }
}

void MultibandEditorPanel::visibilityChanged()
{
    RoundedPanelBase::visibilityChanged();
    updateCurveEditorPolling();
}

void MultibandEditorPanel::parentHierarchyChanged()
{
    RoundedPanelBase::parentHierarchyChanged();
    auto& editor = *curveEditors[(size_t) selectedIndex.load()];
    editor.setVisible (isVisible());
    if (isVisible() && getParentComponent() != nullptr)
        editor.refreshPointsFromParameters();
    updateCurveEditorPolling();
}

void MultibandEditorPanel::updateCurveEditorPolling()
{
    for (auto& editor : curveEditors)
        editor->updatePolling();
}

void MultibandEditorPanel::resized()
{
    curveEditors[(size_t) selectedIndex.load()]->setBounds (getLocalBounds());

    // In a 500 px wide panel the button starts at x = 12 + 476 - 30 = 458. The editor fills the
    // panel, so the button has to be in front to get its clicks.
    const auto w = juce::jmax (getWidth() - 24, 0);
    const auto h = juce::jmax (getHeight() - 24, 0);
    const auto side = juce::jmin (w, 30);
    closeButton.setBounds (12 + w - side, 12, side, juce::jmin (h, 30));
    closeButton.toFront (false);
}

void MultibandEditorPanel::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < 4; ++i)
        if (button == tabs[(size_t) i].get())
            selectTab (i);
}

void MultibandEditorPanel::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MultibandEditorPanel> (this)]
            {
                // Dropped if the panel is gone or has no parent by the time the message runs.
                if (auto* panel = safe.getComponent(); panel != nullptr && panel->getParentComponent() != nullptr)
                    panel->localeChanged(); });
        return;
    }

    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setButtonText (LocaleManager::getInstance().getText (tabKeys[i]));
    repaint();
}
