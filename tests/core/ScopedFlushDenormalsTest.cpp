#include "core/ScopedFlushDenormals.h"

#include <gtest/gtest.h>

namespace
{
/** 1e-40: a product below the smallest normal float, flushed to zero when flushing is on. */
float tinyProduct() noexcept
{
    volatile float a = 1.0e-30f, b = 1.0e-10f;
    return a * b;
}
} // namespace

// Guards against the audio thread's guard skipping its work: inside it denormals flush to zero
// whether or not the caller flushed already, and afterwards the caller's setting is back.
TEST (ScopedFlushDenormals, FlushesInsideAndLeavesTheCallersSettingAfter)
{
    const auto original = juce::FloatVectorOperations::areDenormalsDisabled();
    for (const auto callerFlushes : { false, true })
    {
        SCOPED_TRACE (callerFlushes);
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (callerFlushes);
        EXPECT_EQ (tinyProduct() == 0.0f, callerFlushes);
        {
            const ScopedFlushDenormals guard;
            EXPECT_EQ (tinyProduct(), 0.0f);
            {
                const ScopedFlushDenormals nested;
                EXPECT_EQ (tinyProduct(), 0.0f);
            }
            EXPECT_EQ (tinyProduct(), 0.0f);
        }
        EXPECT_EQ (juce::FloatVectorOperations::areDenormalsDisabled(), callerFlushes);
        EXPECT_EQ (tinyProduct() == 0.0f, callerFlushes);
    }
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (original);
}
