/*
 * Runs the bottom bar's menu button, the arrow on top of it and the popup they open. The button's
 * toggle state leads: buttonClicked copies it into the open flag, then turns the arrow and shows
 * or hides the popup. The popup is owned here but parented further up, so that it can extend
 * beyond the bar, and it closes through onClose, which ends in closeMenu.
 */
#include "ui/bars/BottomMenuComponent.h"

#include "ui/bars/BottomBarTexts.h"

BottomMenuComponent::BottomMenuComponent (juce::AudioProcessorValueTreeState& p)
    : RoundedPanelBase (15.0f)
    , parameters (p)
{
    setName ("BottomMenuComponent");
    LocaleManager::getInstance().addListener (this);

    menuButton = std::make_unique<HorizontalButton> (pickLocalisedText (BottomBarTexts::menuCaption, parameters));
    menuButton->setClickingTogglesState (true);
    menuButton->addListener (this);
    addAndMakeVisible (*menuButton);

    arrow = std::make_unique<ArrowButtonComponent>();
    updateArrowState();
    arrow->getToggleButton().addListener (this);
    addAndMakeVisible (*arrow);

    popup = std::make_unique<BottomMenuPopup> (parameters);
    popup->setVisible (false);
    popup->onClose = [safe = juce::Component::SafePointer<BottomMenuComponent> (this)]
    {
        if (auto* menu = safe.getComponent())
            menu->closeMenu();
    };

    setBorderThickness (1.4f);
    repaint();
    // Needs the button and the popup, so it comes after both are built.
    localeChanged();
}

BottomMenuComponent::~BottomMenuComponent()
{
    // Unregistering comes first, so a language change can't reach children that are already gone.
    LocaleManager::getInstance().removeListener (this);
    popup->onClose = nullptr;
    popup.reset();
    arrow->getToggleButton().removeListener (this);
    arrow.reset();
    menuButton->removeListener (this);
    menuButton.reset();
}

// Resets the button without notification, so buttonClicked doesn't run; arrow and popup are
// therefore updated here as well.
void BottomMenuComponent::closeMenu()
{
    open = false;
    menuButton->setToggleState (false, juce::dontSendNotification);
    menuButton->refreshText();
    menuButton->repaint();
    updateArrowState();
    popup->setVisible (false);
}

void BottomMenuComponent::updateArrowState()
{
    // Closed, the arrow points to where the menu opens; open, it points back down.
    arrow->setArrowDirection (open ? 1 : 0);
    arrow->repaint();
}

void BottomMenuComponent::resized()
{
    // At a height of 40 the button is 30 high at y = 5 and the arrow sits at y = 10, ending 4
    // pixels short of the right edge.
    const auto h = juce::jmin (getHeight(), 30);
    const auto y = (getHeight() - h) / 2;
    menuButton->setBounds (0, y, getWidth(), h);
    arrow->setBounds (getWidth() - 24, y + (h - 20) / 2, 20, 20);
    arrow->toFront (false);
}

void BottomMenuComponent::buttonClicked (juce::Button* button)
{
    if (button == menuButton.get())
    {
        // The button toggles itself before its listeners are called, so this is already the new
        // state. It must be stored before positionPopup, which returns at once while the menu is
        // closed.
        open = menuButton->getToggleState();
        updateArrowState();
        if (open)
        {
            positionPopup();
            popup->setVisible (true);
            popup->toFront (true);
        }
        else
        {
            popup->setVisible (false);
        }
    }
    else if (button == &arrow->getToggleButton())
    {
        // The arrow only flips the menu button's selection, leaving the popup to the branch above.
        menuButton->setSelected (! menuButton->getToggleState(), juce::sendNotificationSync);
    }
}

void BottomMenuComponent::positionPopup()
{
    if (! open || popup == nullptr)
        return;

    // Prefers the bar's parent, then the bar, then this component.
    juce::Component* container = this;
    if (auto* bar = getParentComponent())
        container = bar->getParentComponent() != nullptr ? bar->getParentComponent() : bar;

    // addChildComponent leaves visibility alone; buttonClicked shows the popup once it is placed.
    if (popup->getParentComponent() != container)
        container->addChildComponent (*popup);

    // With this component's top at 560 and a popup 200 high, y is 356; with its top at 100 it
    // would be -104, so the popup goes below instead.
    const auto r = container->getLocalArea (this, getLocalBounds());
    const auto height = popup->getPreferredHeight();
    auto y = r.getY() - height - 4;
    if (y < 0)
        y = r.getBottom() + 4;
    popup->setBounds (r.getX(), y, 240, height);
    popup->toFront (false);
}

void BottomMenuComponent::refreshTheme()
{
    menuButton->refreshTheme();
    popup->refreshTheme();
    arrow->repaint();
    repaint();
}

void BottomMenuComponent::localeChanged()
{
    // Off the message thread the call is posted again, and dropped if the menu has gone by then.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<BottomMenuComponent> (this)]
            {
                if (auto* menu = safe.getComponent())
                    menu->localeChanged(); });
        return;
    }

    const auto caption = pickLocalisedText (BottomBarTexts::menuCaption, parameters);
    menuButton->setToggleTexts (caption, caption);
    popup->localeChanged();
}
