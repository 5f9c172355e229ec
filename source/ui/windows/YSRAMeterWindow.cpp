/*
 * Gives the detached windows their shared behaviour around theming, layout and closing.
 * Construction registers the window with the theme manager and destruction unregisters it. In
 * between, each broadcast from that manager leads to refreshTheme, which sets the background
 * colour, walks the content tree and repaints.
 */
#include "ui/windows/YSRAMeterWindow.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeManager.h"

namespace YSRAWindowing
{
const Theme::ColourSlot& windowBackgroundSlot()
{
    return Theme::Colours::surfaceDeepIndigo;
}

void refreshComponentTreeTheme (juce::Component* component)
{
    if (component == nullptr)
        return;

    if (auto* themed = dynamic_cast<Theme::ThemeRefreshable*> (component))
        themed->refreshTheme();
    component->repaint();

    // A refresh may rebuild children: walk by index and re-check the count each step.
    for (int i = 0; i < component->getNumChildComponents(); ++i)
        refreshComponentTreeTheme (component->getChildComponent (i));
}

YSRAMeterWindow::YSRAMeterWindow (const juce::String& title, int width, int height)
    : juce::DocumentWindow (title, windowBackgroundSlot().get(), juce::DocumentWindow::allButtons, true)
{
    setResizable (true, true);
    setUsingNativeTitleBar (true);
    setSize (width, height);
    Theme::ThemeManager::getInstance().addChangeListener (this);
    // No content exists yet and a virtual call in a constructor stays in this class, so this first
    // run only sets the background and repaints.
    refreshTheme();
}

YSRAMeterWindow::~YSRAMeterWindow()
{
    // The manager keeps a raw pointer to its listener, so a window that stayed registered would be
    // called after its destruction.
    Theme::ThemeManager::getInstance().removeChangeListener (this);
}

juce::Colour YSRAMeterWindow::getWindowBackgroundColour()
{
    return findColour (juce::ResizableWindow::backgroundColourId, true);
}

void YSRAMeterWindow::refreshTheme()
{
    setColour (juce::ResizableWindow::backgroundColourId, getWindowBackgroundColour());
    if (auto* content = getContentComponent())
        refreshComponentTreeTheme (content);
    repaint();
}

void YSRAMeterWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &Theme::ThemeManager::getInstance())
        refreshTheme();
}

void YSRAMeterWindow::resized()
{
    juce::DocumentWindow::resized();
    // The base call has already placed the content inside the window's borders, so this wider
    // placement must come after it.
    if (auto* content = getContentComponent())
        content->setBounds (0, 0, getWidth(), getHeight());
}

void YSRAMeterWindow::closeButtonPressed()
{
    setVisible (false);
}
} // namespace YSRAWindowing
