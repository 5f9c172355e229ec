#pragma once

#include <array>
#include <cstdint>
#include <vector>

class WaveformColumnHistory;

/** Up to three labelled markers on the highest local maxima of the output trace, taken as
    they pass through the right quarter of the view and dropped once they leave it.
    Message thread.
*/
class WaveformPeakMarkers
{
public:
    struct Marker
    {
        bool active = false;
        float valueDb = -1000.0f;
        double ageSeconds = 0.0; // from the right edge of the view
        int64_t column = -1; // absolute, counted like the history's count
    };

    /** One update from the output trace: `windowSeconds` as shown, `offsetColumns` how far the
        view's right edge lies before the newest column. */
    void update (const WaveformColumnHistory& history, double windowSeconds, int64_t offsetColumns, double columnsPerSecond);

    /** The rule itself, on the last `m` output columns (oldest first) of a history of `n`. */
    void update (const std::vector<float>& columns, int64_t n, double windowSeconds, int64_t offsetColumns, double columnsPerSecond);

    void clear() noexcept { markers = {}; }

    const std::array<Marker, 3>& get() const noexcept { return markers; }

private:
    struct Candidate
    {
        float valueDb;
        double ageSeconds;
        int64_t column;
    };

    std::array<Marker, 3> markers;
    std::vector<float> scratch;
    std::vector<Candidate> candidates;
};
