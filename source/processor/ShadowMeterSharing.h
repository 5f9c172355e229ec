#pragma once

/** Whether the processor may run its shadows side by side where that leaves every reading,
    record and figure as it is (by default): their chains in step, begun inside the processor's
    own chain, and the first two's meters in one pass. For tests that hold them to the order
    without it; not while audio runs. */
namespace ShadowMeterSharing
{
void allow (bool allowed) noexcept;
bool isAllowed() noexcept;
} // namespace ShadowMeterSharing
