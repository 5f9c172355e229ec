#pragma once

/** The spectrogram's choice tables: what each option index of its parameters (and of the
    settings drop-downs, whose ids are index + 1) stands for. Pure. */
namespace SpectrogramSettings
{
/** "spectrogram_history": index clamped to [0, 13] into 30 ... 540 rows, at least 8 and at
    most the capacity. */
int visibleRowsFor (int index, int capacity) noexcept;
/** "spectrogram_slices": index clamped to [0, 10] into 40 ... 360. */
int slicesFor (int index) noexcept;
/** "spectrogram_fade": index clamped to [0, 15] into 0.05 ... 1.0. */
float fadeFor (int index) noexcept;
/** "spectrogram_intensity": index clamped to [0, 6] into 0.4 ... 1.0. */
float intensityFor (int index) noexcept;
/** "spectrogram_averaging": 0.02 ... 1.0 s for 0 to 7; below 0 outside (nothing changes). */
float averagingSecondsFor (int index) noexcept;
/** "spectrogram_release": 0.01 ... 0.5 s for 0 to 10; below 0 outside. */
float releaseSecondsFor (int index) noexcept;
/** "spectrogram_db_floor": -40, -60, -80, -100, -120 for 0 to 4; -100 otherwise. */
float floorDbFor (int index) noexcept;
/** Window drop-down item id 1 to 8 to the windowing method 0 to 7; any other id Hann (2). */
int windowTypeFromItemId (int itemId) noexcept;
} // namespace SpectrogramSettings
