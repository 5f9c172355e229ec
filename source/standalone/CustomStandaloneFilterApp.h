#pragma once

#include "standalone/CustomStandaloneFilterWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The stand-alone program's application object: it opens the one main window and deletes it
    when the message loop ends; the window saves everything as it goes. */
class CustomStandaloneFilterApp : public juce::JUCEApplication,
                                  private juce::Timer
{
public:
    CustomStandaloneFilterApp();
    ~CustomStandaloneFilterApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    /** A termination signal (the desktop session ending, a kill) quits as the system's request
        does, so the window still saves. */
    void timerCallback() override;

    std::unique_ptr<CustomStandaloneFilterWindow> mainWindow;
};
