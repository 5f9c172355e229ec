#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "support/MessagePump.h"

namespace TestHelpers
{
inline std::unique_ptr<YSRALimiterAudioProcessor> makeProcessor()
{
    return std::make_unique<YSRALimiterAudioProcessor>();
}

/** A change without a gesture, as host automation makes it. */
inline void setPlain (YSRALimiterAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getParameters().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline float plain (YSRALimiterAudioProcessor& p, const char* id)
{
    auto* param = p.getParameters().getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

inline void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** A user edit as the editor makes it: one gesture around the change, then the message loop
    runs, as it does between two edits in the editor. */
inline void dragTo (YSRALimiterAudioProcessor& p, const char* id, float plainValue)
{
    auto* param = p.getParameters().getParameter (id);
    param->beginChangeGesture();
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    param->endChangeGesture();
    pumpMessages (2);
}

/** Counts product-state notifications. */
struct CountingListener : ProductState::ActionStateListener
{
    void productStateActionStateChanged() override { ++calls; }
    int calls = 0;
};
} // namespace TestHelpers
