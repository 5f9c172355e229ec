#pragma once

#include "ui/theme/ThemeManager.h"

#include <gtest/gtest.h>

/** Every theme test starts and ends with the default theme and a process that has not yet
    loaded its start-up theme: the manager is one per process and outlives each test. */
class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        auto& manager = Theme::ThemeManager::getInstance();
        manager.setSeeds (Theme::ThemeSeeds {});
        manager.startupThemeLoaded = false;
    }

    static Theme::ThemeManager& manager() { return Theme::ThemeManager::getInstance(); }
};

inline std::string argbText (juce::uint32 argb)
{
    return juce::String::toHexString ((juce::int64) argb).paddedLeft ('0', 8).toUpperCase().toStdString();
}
