/*
 * Stacks the navigation panel over a footer inside a rounded card, holding its children only as
 * raw pointers. The setters store the pointers and parent the children; resized() then works out
 * their bounds from the card's current size and copes with null pointers. setFooterComponent() and
 * hideWindowButtons() lay out at once, while setContent() leaves that to a later resized().
 */
#include "ui/navigation/NavigationMasterPanel.h"

#include "ui/graphs/WindowButtonPanel.h"
#include "ui/navigation/NavigationPanel.h"

NavigationMasterPanel::NavigationMasterPanel()
    : RoundedPanelBase (15.0f)
{
    setName ("NavigationMasterPanel");
    setCardCached (true);
    setBorderThickness (1.4f);
    setLayerEffectEnabled (true);
}

NavigationMasterPanel::~NavigationMasterPanel() = default;

void NavigationMasterPanel::setContent (NavigationPanel* newNavigationPanel, WindowButtonPanel* newWindowButtonPanel)
{
    navigationPanel = newNavigationPanel;
    windowButtonPanel = newWindowButtonPanel;

    if (navigationPanel != nullptr && navigationPanel->getParentComponent() != this)
        addAndMakeVisible (*navigationPanel);

    if (windowButtonPanel != nullptr)
    {
        windowButtonPanel->hidePopup();
        windowButtonPanel->setVisible (false);
    }
}

void NavigationMasterPanel::setFooterComponent (juce::Component* newFooter)
{
    footer = newFooter;

    if (footer != nullptr && footer->getParentComponent() != this)
        addAndMakeVisible (*footer);

    resized();
}

int NavigationMasterPanel::getPreferredWidth() const
{
    return navigationPanel != nullptr ? columnWidth : 0;
}

void NavigationMasterPanel::hideWindowButtons()
{
    if (windowButtonPanel != nullptr)
    {
        windowButtonPanel->hidePopup();
        windowButtonPanel->setVisible (false);
    }

    resized();
}

void NavigationMasterPanel::resized()
{
    const auto W = juce::jmax (0, getWidth()), H = getHeight();
    auto rest = H;

    // At height 300 the footer starts at y 254 and the gap leaves the panel 250 px. At height 48
    // the footer keeps its 46 px, the gap shrinks to the 2 px left and the panel gets 0.
    if (footer != nullptr)
    {
        const auto f = juce::jmin (H, footerHeight);
        footer->setBounds (0, H - f, W, f);
        footer->setVisible (f > 0);
        rest = H - f;
        if (rest > 0)
            rest -= juce::jmin (rest, footerGap);
    }

    if (navigationPanel != nullptr)
    {
        navigationPanel->setBounds (0, 0, W, rest);
        navigationPanel->setVisible (true);
    }

    // Hidden again on each layout, so a setVisible (true) made elsewhere lasts only until the next
    // resized().
    if (windowButtonPanel != nullptr)
        windowButtonPanel->setVisible (false);
}

void NavigationMasterPanel::refreshTheme()
{
    // The cast gives both list entries one type. dynamic_cast turns a null child into null, so an
    // unset child is skipped, as is a footer that is not ThemeRefreshable.
    for (auto* child : { static_cast<juce::Component*> (navigationPanel), footer })
        if (auto* refreshable = dynamic_cast<Theme::ThemeRefreshable*> (child))
            refreshable->refreshTheme();

    repaint();
}
