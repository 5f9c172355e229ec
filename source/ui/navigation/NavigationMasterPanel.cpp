#include "ui/navigation/NavigationMasterPanel.h"

#include "ui/graphs/WindowButtonPanel.h"
#include "ui/navigation/NavigationPanel.h"

NavigationMasterPanel::NavigationMasterPanel()
    : RoundedPanelBase (15.0f)
{
    setName ("NavigationMasterPanel");
    setCardCached (true);
}

NavigationMasterPanel::~NavigationMasterPanel() = default;

int NavigationMasterPanel::getPreferredWidth() const
{
    if (navigationPanel == nullptr)
        return 0;

    return navigationPanel->isExpanded() ? 180 : 50;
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
    auto area = getLocalBounds();

    if (nowPlayingPanel != nullptr)
    {
        nowPlayingPanel->setBounds (area.removeFromBottom (nowPlayingHeight));
        area.removeFromBottom (footerGap);
    }

    if (navigationPanel != nullptr)
        navigationPanel->setBounds (area);
}
