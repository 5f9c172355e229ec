#pragma once

/** The dB scale of the waveform plots: the floor picked by the "waveform_y_range" position
    (0..9), the fixed +2 dB top, the y of a level and the y-axis wheel zoom. */
namespace WaveformScale
{
constexpr float topDb = 2.0f;
constexpr float defaultFloorDb = -16.0f;
/** The plot rectangle's margins in a view: (65, 40, width - 75, height - 70). */
constexpr int plotLeft = 65, plotTop = 40, plotRightMargin = 10, plotBottomMargin = 30;
constexpr float minWheelSpanDb = 10.0f, maxWheelSpanDb = 62.0f;

/** Floor in dB of a slider position, interpolated between the table's ten floors. */
float yRangeToFloorDb (float position) noexcept;
/** The slider position of a floor (the inverse of yRangeToFloorDb within -8..-60 dB). */
float floorDbToYRange (float floorDb) noexcept;
/** y of a level on a plot `plotHeight` high whose top lies at plotTop. */
float yForDb (float db, float floorDb, float plotHeight) noexcept;
/** The slider position after one wheel move of `deltaY` over the y axis at `position`. */
float wheelPosition (float position, float deltaY) noexcept;
} // namespace WaveformScale
