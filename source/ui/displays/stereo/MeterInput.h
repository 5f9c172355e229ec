#pragma once

namespace SharedMetering
{
/** A pair's channel as the meters take it: a non-finite sample counts as 0 and a huge one is
    limited, so its square stays finite. Any thread. */
float finiteMeterSample (float x) noexcept;

/** The milliseconds since lastTickMs (16 on the first tick), limited to 1 … 100; stores nowMs
    in lastTickMs. Any thread. */
double meterTickIntervalMs (double& lastTickMs, double nowMs) noexcept;
} // namespace SharedMetering
