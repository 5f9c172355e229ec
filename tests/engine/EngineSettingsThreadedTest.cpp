#include "engine/EngineSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Writers on two threads (host automation and the editor) store fields while a reader copies
// the record: every copied field is always one of the values some writer stored.
TEST (EngineSettingsThreaded, CopiesSeeOnlyWholeStoredValues)
{
    EngineSettings live;
    std::atomic<bool> stop { false };

    const auto* threshold = EngineSettings::findField ("threshold");
    const auto* type = EngineSettings::findField ("typeLimiter1Slot1");
    const auto* tone = EngineSettings::findField ("tone");
    ASSERT_TRUE (threshold != nullptr && type != nullptr && tone != nullptr);

    std::thread automation ([&]
        {
        for (int i = 0; ! stop.load(); ++i)
        {
            live.storeParameterValue (*threshold, (i & 1) ? -1.5f : -12.25f);
            live.storeParameterValue (*tone, (i & 2) ? 1.0f : 0.0f);
        } });
    std::thread editor ([&]
        {
        for (int i = 0; ! stop.load(); ++i)
            live.storeParameterValue (*type, (i & 1) ? 3.0f : 1.0f); });

    bool whole = true;
    for (int i = 0; i < 20000; ++i)
    {
        EngineSettings local;
        live.copyTo (local);
        const auto t = local.threshold.load();
        const auto ty = local.typeLimiter1Slot1.load();
        whole = whole && (t == 0.0f || t == -1.5f || t == -12.25f) && (ty == 0 || ty == 1 || ty == 3);
    }

    stop.store (true);
    automation.join();
    editor.join();
    EXPECT_TRUE (whole);
}
