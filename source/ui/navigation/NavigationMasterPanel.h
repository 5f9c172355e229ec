#pragma once

#include "ui/foundation/widgets/RoundedPanelBase.h"

class NavigationPanel;
class WindowButtonPanel;

/** The navigation column's card: the rail above, the now-playing line along the bottom.

    The owner fills the pointer members (it keeps ownership), adds the rail and the
    now-playing line as visible children and lays the panel out. Message thread only.
*/
class NavigationMasterPanel : public RoundedPanelBase
{
public:
    NavigationMasterPanel();
    ~NavigationMasterPanel() override;

    NavigationPanel* navigationPanel = nullptr;
    WindowButtonPanel* windowButtonPanel = nullptr;
    juce::Component* fourthComponent = nullptr;
    juce::Component* nowPlayingPanel = nullptr;

    /** 180 px with the rail expanded, 50 collapsed, 0 without a rail. */
    int getPreferredWidth() const;

    /** Closes the window-button popup, hides the window-button panel and lays out again. */
    void hideWindowButtons();

    void resized() override;

    static constexpr int nowPlayingHeight = 46;
    static constexpr int footerGap = 4;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigationMasterPanel)
};
