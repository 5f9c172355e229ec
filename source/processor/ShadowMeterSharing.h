#pragma once

/** Whether the processor may run the first two shadows' meters in one pass where that leaves
    every reading, record and figure as it is (by default). For tests that hold the pass to the
    order without it; not while audio runs. */
namespace ShadowMeterSharing
{
void allow (bool allowed) noexcept;
bool isAllowed() noexcept;
} // namespace ShadowMeterSharing
