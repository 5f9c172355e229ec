// The processor owns its detached graph windows, but the windows belong to the interface layer:
// the processor's window members are defined here so that its own folder needs no window header.

#include "processor/YSRALimiterAudioProcessor.h"

#include "ui/windows/GraphWindows.h"

#include <algorithm>

void YSRALimiterAudioProcessor::GraphWindowDeleter::operator() (YSRAWindowing::YSRAMeterWindow* window) const
{
    delete window;
}

template <typename WindowType>
WindowType* YSRALimiterAudioProcessor::openGraphWindow (GraphWindowKind kind, const char* buttonParameterId,
    void (YSRALimiterAudioProcessor::*close)())
{
    auto& slot = graphWindows[(size_t) kind];
    if (slot == nullptr)
    {
        auto window = std::make_unique<WindowType> (*this, parameters);
        window->setWindowButtonParameter = [this] (const juce::String& id, bool on)
        {
            if (auto* param = parameters.getParameter (id))
            {
                const auto target = on ? 1.0f : 0.0f;
                if (std::abs (param->getValue() - target) > 0.01f)
                    param->setValueNotifyingHost (target);
            }
        };
        window->onCloseRequested = [this, close]
        { (this->*close)(); };
        slot.reset (window.release());
    }

    slot->setVisible (true);
    slot->toFront (true);

    if (auto* button = parameters.getParameter (buttonParameterId))
        if (button->getValue() < 0.99f)
            button->setValueNotifyingHost (1.0f);

    return static_cast<WindowType*> (slot.get());
}

void YSRALimiterAudioProcessor::closeGraphWindow (GraphWindowKind kind, const char* buttonParameterId)
{
    auto& slot = graphWindows[(size_t) kind];
    if (slot == nullptr)
        return;

    if (auto* button = parameters.getParameter (buttonParameterId))
        if (button->getValue() > 0.01f)
            button->setValueNotifyingHost (0.0f);

    // The parameter change above may have closed it already (through the popup).
    if (slot == nullptr)
        return;

    // A close may come from inside the window's own notifications (its hide, through the popup):
    // the window leaves its slot now, hides, and is deleted on a later turn of the message loop.
    auto closing = std::move (slot);
    if (auto* graphWindow = dynamic_cast<YSRAWindowing::GraphWindow*> (closing.get()))
        graphWindow->onCloseRequested = nullptr;
    closing->setVisible (false);
    closingGraphWindows.push_back (std::move (closing));

    if (closingGraphWindows.size() == 1)
        juce::MessageManager::callAsync ([this, alive = std::weak_ptr<std::atomic<bool>> (aliveToken)]
            {
            if (auto token = alive.lock(); token != nullptr && token->load())
                deleteClosingGraphWindows(); });
}

void YSRALimiterAudioProcessor::deleteClosingGraphWindows()
{
    // Deleting a window may close another; take the list first.
    auto windows = std::move (closingGraphWindows);
    closingGraphWindows.clear();
    windows.clear();
}

YSRAWindowing::YSRAMeterWindow* YSRALimiterAudioProcessor::getGraphWindow (GraphWindowKind kind) const noexcept
{
    return kind >= 0 && kind < numGraphWindows ? graphWindows[(size_t) kind].get() : nullptr;
}

void YSRALimiterAudioProcessor::closeAllGraphWindows()
{
    const auto anyOpen = std::any_of (graphWindows.begin(), graphWindows.end(), [] (auto& w)
        { return w != nullptr; });
    if (! anyOpen && closingGraphWindows.empty())
        return;

    // Hosts may destroy the processor off the message thread; windows die under its lock.
    const juce::MessageManagerLock lock;
    for (auto& window : graphWindows)
        window.reset();
    deleteClosingGraphWindows();
}

#define KORVANE_GRAPH_WINDOW_PAIR(Name, Kind, Button)                                                                        \
    YSRAWindowing::Name##Window* YSRALimiterAudioProcessor::open##Name##Window()                                             \
    {                                                                                                                        \
        return openGraphWindow<YSRAWindowing::Name##Window> (Kind, Button, &YSRALimiterAudioProcessor::close##Name##Window); \
    }                                                                                                                        \
    void YSRALimiterAudioProcessor::close##Name##Window() { closeGraphWindow (Kind, Button); }

KORVANE_GRAPH_WINDOW_PAIR (LoudnessMeter, loudnessWindow, "loudnessWindowButton")
KORVANE_GRAPH_WINDOW_PAIR (Metering, meteringWindow, "meteringWindowButton")
KORVANE_GRAPH_WINDOW_PAIR (Waveform, waveformWindow, "waveformGraphButton")
KORVANE_GRAPH_WINDOW_PAIR (Spectrogram, spectrogramWindow, "spectrogramButton")
KORVANE_GRAPH_WINDOW_PAIR (FFT, fftWindow, "spectrumButton")
KORVANE_GRAPH_WINDOW_PAIR (PolarLevel, polarLevelWindow, "polarLevelButton")
KORVANE_GRAPH_WINDOW_PAIR (PolarSample, polarSampleWindow, "polarSampleButton")
KORVANE_GRAPH_WINDOW_PAIR (Vectorscope, vectorscopeWindow, "lissajousButton")

#undef KORVANE_GRAPH_WINDOW_PAIR
