#pragma once

#include "processor/EngineFeeds.h"

#include <functional>
#include <utility>

/** Stands in for the display side and runs `action` once, inside the first block it sees (after
    the processor's chain): what another thread can do while a block runs. */
struct ActionInsideBlock : EngineDisplayFeed
{
    std::function<void()> action;

    void feedBlock (const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&, int,
        int) noexcept override
    {
        if (auto a = std::exchange (action, nullptr))
            a();
    }
};
