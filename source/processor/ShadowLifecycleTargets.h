#pragma once

#include <functional>

/** The processor's seven hooks into its shadow processors. Each reaches the first shadow and
    then the second and third where present (the new-run hook the first only). All are called
    on the audio thread, or while it is stopped (preparation, release). */
struct ShadowLifecycleTargets
{
    std::function<void (double sampleRate, int blockSize)> prepareAll;
    std::function<void (bool keepSafetyState, bool full)> resetEngineAll;
    std::function<void (bool keepSafetyState, int level)> applyResetLevelAll;
    std::function<void()> resetInputLevelingAll;
    std::function<void()> startSettlingAll;
    std::function<void()> restartFirstNewRun;
    std::function<void()> resetAnalysisAll;
};
