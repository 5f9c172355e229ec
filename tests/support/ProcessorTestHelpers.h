#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

namespace TestHelpers
{
inline float plain (YSRALimiterAudioProcessor& p, const char* id)
{
    auto* param = p.getParameters().getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

/** A user edit as the editor makes it: one gesture around the change. */
inline void dragTo (YSRALimiterAudioProcessor& p, const char* id, float plainValue)
{
    auto* param = p.getParameters().getParameter (id);
    param->beginChangeGesture();
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    param->endChangeGesture();
}

inline void pumpMessages (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Counts product-state notifications. */
struct CountingListener : ProductState::ActionStateListener
{
    void productStateActionStateChanged() override { ++calls; }
    int calls = 0;
};
} // namespace TestHelpers
