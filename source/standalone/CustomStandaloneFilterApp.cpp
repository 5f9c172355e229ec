#include "standalone/CustomStandaloneFilterApp.h"

#include "ui/settings/ManualWebView.h"

#include <atomic>
#include <csignal>

namespace
{
std::atomic<bool> terminationRequested { false };

extern "C" void onTerminationSignal (int)
{
    terminationRequested.store (true);
}
} // namespace

CustomStandaloneFilterApp::CustomStandaloneFilterApp()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
}

CustomStandaloneFilterApp::~CustomStandaloneFilterApp()
{
    mainWindow.reset();
}

const juce::String CustomStandaloneFilterApp::getApplicationName()
{
    return "Korvane Limiter";
}

const juce::String CustomStandaloneFilterApp::getApplicationVersion()
{
    return "0.9.18";
}

bool CustomStandaloneFilterApp::moreThanOneInstanceAllowed()
{
    return true;
}

void CustomStandaloneFilterApp::initialise (const juce::String&)
{
    mainWindow = std::make_unique<CustomStandaloneFilterWindow> (getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), juce::String());

    std::signal (SIGTERM, onTerminationSignal);
    std::signal (SIGINT, onTerminationSignal);
    startTimer (200);
}

void CustomStandaloneFilterApp::timerCallback()
{
    if (terminationRequested.exchange (false))
        systemRequestedQuit();
}

void CustomStandaloneFilterApp::shutdown()
{
    stopTimer();
    mainWindow.reset();
    // The manual's closed web view is deleted only once its browser child has gone quiet, which
    // takes turns of a message loop that has already stopped here.
    ManualWebView::finishClosedViews();
}

void CustomStandaloneFilterApp::systemRequestedQuit()
{
    quit();
}

// The framework's stand-alone entry point creates the application through this.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new CustomStandaloneFilterApp();
}
