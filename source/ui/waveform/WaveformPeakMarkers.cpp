/*
 * Ages the active markers against the view's right edge, drops those that have left the window,
 * then fills free places with new local maxima from a narrow band of ages. The first overload only
 * fetches the output columns; the second applies the rule to them. Markers remember an absolute
 * column, so they stay on their peak while the history grows and their age is worked out anew.
 */
#include "ui/waveform/WaveformPeakMarkers.h"

#include "ui/waveform/WaveformColumnHistory.h"
#include "ui/waveform/WaveformTransport.h"

#include <algorithm>
#include <cmath>

void WaveformPeakMarkers::update (const WaveformColumnHistory& history, double windowSeconds, int64_t offsetColumns, double cps)
{
    if (! (cps > 0.0))
        return;
    const auto w = WaveformTransport::clampWindow (windowSeconds);
    const auto n = history.getCount();
    const auto wanted = (int) std::min<int64_t> ((int64_t) std::nearbyint (w * cps), n);
    history.copyLast (WaveformColumnHistory::Trace::output, wanted, offsetColumns, scratch);
    update (scratch, n, w, offsetColumns, cps);
}

void WaveformPeakMarkers::update (const std::vector<float>& v, int64_t n, double windowSeconds, int64_t h, double cps)
{
    if (! (cps > 0.0))
        return;
    const auto w = WaveformTransport::clampWindow (windowSeconds);

    for (auto& m : markers)
    {
        if (! m.active)
            continue;
        m.ageSeconds = (double) (std::max<int64_t> (n - h - 1, 0) - m.column) / cps;
        if (m.ageSeconds > w + 0.25)
            m = {};
    }

    const auto count = (int) v.size();
    candidates.clear();
    for (int i = 1; i + 1 < count; ++i)
    {
        if (! (v[(size_t) i] >= v[(size_t) i - 1] && v[(size_t) i] >= v[(size_t) i + 1]))
            continue;
        const auto age = (double) (count - 1 - i) / cps;
        // In a 4 s window only peaks aged 0.2 to 1 s qualify.
        if (age >= 0.05 * w && age <= 0.25 * w)
            candidates.push_back ({ v[(size_t) i], age, n - h - count + i });
    }

    // Candidates are gathered oldest first, so the stable sort lets the older of two equal peaks
    // go first.
    std::stable_sort (candidates.begin(), candidates.end(), [] (const Candidate& a, const Candidate& b) { return a.valueDb > b.valueDb; });
    if (candidates.size() > 5)
        candidates.resize (5);

    for (const auto& c : candidates)
    {
        // Markers placed earlier in this loop count too, so neighbouring points of one plateau get
        // a single label.
        const auto tooClose = std::any_of (markers.begin(), markers.end(), [&] (const Marker& m) { return m.active && std::abs (m.ageSeconds - c.ageSeconds) < 0.07 * w; });
        if (tooClose)
            continue;

        Marker* slot = nullptr;
        for (auto& m : markers)
            if (! m.active)
            {
                slot = &m;
                break;
            }

        if (slot == nullptr)
        {
            auto* oldest = &markers[0];
            for (auto& m : markers)
                if (m.ageSeconds > oldest->ageSeconds)
                    oldest = &m;
            // At this age paintPeakMarkers has already faded the marker out, so replacing it is
            // not visible. Otherwise the candidate is dropped.
            if (oldest->ageSeconds >= 0.95 * w)
                slot = oldest;
        }

        if (slot != nullptr)
            *slot = { true, c.valueDb, c.ageSeconds, c.column };
    }
}
