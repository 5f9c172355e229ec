#pragma once

#include "analysis/FixedFirBank.h"
#include "analysis/KWeightingFilter.h"
#include "engine/GainComputer.h"
#include "engine/LimiterChain.h"
#include "engine/MultibandCrossover.h"
#include "engine/SlidingMaxFilter.h"
#include "engine/adaptive/ShadowRmsWindow.h"
#include "engine/limiters/EnhancedLimiterBlock.h"
#include "engine/limiters/SimpleLimiterBlock.h"
#include "engine/limiters/StandardLimiterBlock.h"

#include <initializer_list>

namespace WideVectors
{
/** The passes that have a form with the processor's wider vectors and a narrow one. */
enum class Pass
{
    simpleLimiter,
    standardLimiter,
    enhancedLimiter,
    kWeighting,
    shadowWindow,
    firBank,
    crossover,
    bandGains,
    fullBand,
    crossoverMasked,
    slidingMaxPair
};

inline void use (Pass pass, bool wide) noexcept
{
    switch (pass)
    {
        case Pass::simpleLimiter: SimpleLimiterBlock::useWideVectors (wide); break;
        case Pass::standardLimiter: StandardLimiterBlock::useWideVectors (wide); break;
        case Pass::enhancedLimiter: EnhancedLimiterBlock::useWideVectors (wide); break;
        case Pass::kWeighting: KWeightingFilter::useWideVectors (wide); break;
        case Pass::shadowWindow: ShadowRmsWindow::useWideVectors (wide); break;
        case Pass::firBank: FixedFirBank::useWideVectors (wide); break;
        case Pass::crossover: MultibandCrossover::useWideVectors (wide); break;
        case Pass::bandGains: GainComputer::useWideVectors (wide); break;
        case Pass::fullBand: LimiterChain::useWideVectors (wide); break;
        case Pass::crossoverMasked: MultibandCrossover::useMaskedVectors (wide); break;
        case Pass::slidingMaxPair: SlidingMaxFilter::useWideVectors (wide); break;
    }
}

/** The listed passes (all of them by default) with or without the wider vectors for a scope
    (narrow either way where the processor has none), back to the default after: the wide form
    where the processor has it. */
class Scope
{
public:
    explicit Scope (bool wide,
        std::initializer_list<Pass> passes = { Pass::simpleLimiter, Pass::standardLimiter, Pass::enhancedLimiter,
            Pass::kWeighting, Pass::shadowWindow, Pass::firBank, Pass::crossover, Pass::bandGains, Pass::fullBand,
            Pass::crossoverMasked, Pass::slidingMaxPair }) noexcept
    {
        for (const auto pass : passes)
        {
            listed |= 1u << (unsigned) pass;
            use (pass, wide);
        }
    }

    ~Scope()
    {
        for (unsigned p = 0; p <= (unsigned) Pass::slidingMaxPair; ++p)
            if ((listed & (1u << p)) != 0)
                use ((Pass) p, true);
    }

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

private:
    unsigned listed = 0;
};
} // namespace WideVectors
