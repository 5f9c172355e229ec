/*
 * Stores one output peak per column in a ring and shows the three highest of the last second and
 * of the viewed window as a small card or a folded tab. pushColumn writes the ring under a lock;
 * each paint reads it through selectPeaks, turns the places into texts and compares a key of
 * everything shown with that of the cached picture. Only a changed key leads to new measuring and
 * drawing. The toggle area comes from the same layout as the picture, so clicks match what is on
 * screen.
 */
#include "ui/waveform/WaveformPeakTableComponent.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/waveform/WaveformColours.h"
#include "ui/waveform/WaveformTransport.h"

#include <cmath>

namespace
{
LocalisedTextTable titleTexts { "Peaks", "Пики", "ピーク", "Picos", "Spitzen", "Picos", "Pics" };
LocalisedTextTable shortTexts { "Short term Peaks", "Краткосрочные пики", "短期ピーク", "Picos de Curto Prazo", "Kurzzeit-Spitzen", "Picos de Corto Plazo", "Pics à Court Terme" };
LocalisedTextTable shortCompactTexts { "Short", "Кратк", "短期", "Curto", "Kurz", "Corto", "Court" };
LocalisedTextTable longTexts { "Long term Peaks", "Долгосрочные пики", "長期ピーク", "Picos de Longo Prazo", "Langzeit-Spitzen", "Picos de Largo Plazo", "Pics à Long Terme" };
LocalisedTextTable longCompactTexts { "Long", "Долг", "長期", "Longo", "Lang", "Largo", "Long" };

// Marks a place that no column has filled. It lies below the -900 limit under which placeText
// prints a dash.
constexpr float unset = -1000.0f;

int nearest (double x)
{
    return (int) std::nearbyint (x);
}

/** Three highest values, oldest to newest; an equal value never takes a place it matches. */
std::array<float, 3> topThree (const float* v, int n)
{
    std::array<float, 3> p { unset, unset, unset };
    for (int i = 0; i < n; ++i)
    {
        const auto x = v[i];
        // The columns -3, -1, -3 give -1, -3, -3: the second -3 beats neither of the first two
        // places but fills the unset third. NaN fails all three comparisons and is passed over.
        if (x > p[0])
            p = { x, p[0], p[1] };
        else if (x > p[1])
            p = { p[0], x, p[1] };
        else if (x > p[2])
            p[2] = x;
    }
    return p;
}

int textWidth (const juce::Font& f, const juce::String& s)
{
    return juce::jmax (0, (int) std::ceil (f.getStringWidthFloat (s)));
}
} // namespace

// The ring gets its full size here, so pushColumn never allocates while it holds the lock.
WaveformPeakTableComponent::WaveformPeakTableComponent()
    : peakHistory ((size_t) capacity, -16.0f)
{
    setName ("WaveformPeakTable");
    setInterceptsMouseClicks (true, false);
    refreshTexts();
    LocaleManager::getInstance().addListener (this);
}

// Without this the locale manager would keep calling a destroyed component.
WaveformPeakTableComponent::~WaveformPeakTableComponent()
{
    LocaleManager::getInstance().removeListener (this);
}

// The tree is not owned. refreshTexts reads it again at every language change, so it must outlive
// this component or be replaced with null first.
void WaveformPeakTableComponent::setParameterTree (juce::AudioProcessorValueTreeState* tree)
{
    parameterTree = tree;
    refreshTexts();
    repaint();
}

void WaveformPeakTableComponent::refreshTexts()
{
    if (parameterTree == nullptr)
    {
        titleText = titleTexts[0];
        shortLabel = shortTexts[0];
        shortLabelCompact = shortCompactTexts[0];
        longLabel = longTexts[0];
        longLabelCompact = longCompactTexts[0];
        return;
    }
    titleText = pickLocalisedText (titleTexts, *parameterTree);
    shortLabel = pickLocalisedText (shortTexts, *parameterTree);
    shortLabelCompact = pickLocalisedText (shortCompactTexts, *parameterTree);
    longLabel = pickLocalisedText (longTexts, *parameterTree);
    longLabelCompact = pickLocalisedText (longCompactTexts, *parameterTree);
}

void WaveformPeakTableComponent::localeChanged()
{
    refreshTexts();
    repaint();
}

// The write index ends up one past the newest entry, and once the ring is full it points at the
// oldest, which the next push overwrites. The count goes on growing past the capacity, so readers
// have to limit it themselves.
void WaveformPeakTableComponent::pushColumn (float outputDb)
{
    const std::lock_guard<std::mutex> lock (historyLock);
    peakHistory[(size_t) historyWriteIndex] = outputDb;
    ++historyCount;
    historyWriteIndex = (historyWriteIndex + 1) % capacity;
}

void WaveformPeakTableComponent::resetPeaks()
{
    {
        const std::lock_guard<std::mutex> lock (historyLock);
        std::fill (peakHistory.begin(), peakHistory.end(), yFloorDb);
        historyWriteIndex = 0;
        historyCount = 0;
    }
    collapsed = false;
    // An empty area takes no clicks until the next layout sets it again.
    toggleArea = {};
    repaint();
}

int64_t WaveformPeakTableComponent::getHistoryCount() const
{
    const std::lock_guard<std::mutex> lock (historyLock);
    return historyCount;
}

// The top limits the amplitudes in valueTexts; the floor is what resetPeaks fills the ring with.
void WaveformPeakTableComponent::setYRange (float floorDb, float topDb)
{
    yFloorDb = floorDb;
    yTopDb = topDb;
    repaint();
}

void WaveformPeakTableComponent::setTransportView (double w, bool p, double offset, double cps)
{
    windowSeconds = WaveformTransport::clampWindow (w);
    paused = p;
    // Infinity and NaN become 0 here, because selectPeaks converts the offset to a column count.
    scrollOffsetSeconds = std::isfinite (offset) ? juce::jmax (0.0, offset) : 0.0;
    if (cps > 0.0)
        columnsPerSecond = cps;
    repaint();
}

// The long-term row follows the view, so it ends at the scroll offset while paused; the short-term
// row covers the newest second even then. The ring and the shared scratch buffer are both used
// under the lock.
WaveformPeakTableComponent::Places WaveformPeakTableComponent::selectPeaks() const
{
    const auto w = WaveformTransport::clampWindow (windowSeconds);
    const auto c = columnsPerSecond > 0.0 ? columnsPerSecond : 46.875;
    const auto o = paused ? scrollOffsetSeconds : 0.0;

    const std::lock_guard<std::mutex> lock (historyLock);
    const auto held = std::min<int64_t> (historyCount, capacity);
    const auto offset = (int64_t) nearest (o * c);

    // Copies `length` entries ending `endOffset` before the newest, oldest first, wrapping.
    auto window = [&] (int64_t length, int64_t endOffset)
    {
        // With 150 columns held, a window of 200 and an offset of 100, only the 50 oldest columns
        // are left to read. An offset at or past the oldest column gives length 0, and all three
        // places stay unset.
        length = std::clamp<int64_t> (std::min (length, held - endOffset), 0, capacity);
        scratch.resize ((size_t) length);
        auto start = (int64_t) historyWriteIndex - endOffset - length;
        // The remainder of a negative number is negative in C++, so the capacity is added before
        // the second remainder. Write index 10 with length 50 and no offset gives -40, which
        // becomes 239960.
        start = ((start % capacity) + capacity) % capacity;
        for (int64_t i = 0; i < length; ++i)
            scratch[(size_t) i] = peakHistory[(size_t) ((start + i) % capacity)];
        return topThree (scratch.data(), (int) length);
    };

    Places places;
    places.longTerm = window (std::min<int64_t> (nearest (w * c), historyCount), offset);
    // At 46.875 columns per second this is the newest 47 columns.
    places.shortTerm = window (std::min<int64_t> (nearest (c), historyCount), 0);
    return places;
}

juce::String WaveformPeakTableComponent::placeText (float db, float topDb)
{
    if (db < -900.0f || std::isnan (db))
        return "-";
    // The level is limited before the power is taken, so +inf gives a finite amplitude. With a top
    // of 2 dB, -6 dB reads 0.501, 0 dB reads 1.000 and everything from 2 dB up reads 1.259.
    return juce::String (std::pow (10.0, (double) std::min (db, topDb) / 20.0), 3);
}

std::array<juce::String, 6> WaveformPeakTableComponent::valueTexts() const
{
    const auto p = selectPeaks();
    return { placeText (p.shortTerm[0], yTopDb), placeText (p.shortTerm[1], yTopDb), placeText (p.shortTerm[2], yTopDb),
        placeText (p.longTerm[0], yTopDb), placeText (p.longTerm[1], yTopDb), placeText (p.longTerm[2], yTopDb) };
}

// Tries the full fonts and labels first and falls back to the compact set when the width does not
// suffice. For example, 300 units available, a 100 wide label and 30 wide values need 100 + 180 +
// 63 = 343, so compact is chosen; a 50 wide label and 28 wide values then need 50 + 84 + 75 = 209.
WaveformPeakTableComponent::Layout WaveformPeakTableComponent::computeLayout (const std::array<juce::String, 6>& values) const
{
    Layout l;
    // Returns the width of the label column and hands the widest value back through valueWidth.
    // Both rows are measured together so that their columns line up.
    auto measure = [&] (const juce::Font& header, const juce::Font& value, const juce::String& shortText, const juce::String& longText, int& valueWidth)
    {
        valueWidth = 0;
        for (const auto& v : values)
            valueWidth = juce::jmax (valueWidth, textWidth (value, v));
        return juce::jmax (textWidth (header, longText), textWidth (header, shortText)) + 8;
    };

    int valueWidth = 0;
    l.labelWidth = measure (headerFont, valueFont, shortLabel, longLabel, valueWidth);
    const auto available = getWidth() > 75 ? getWidth() - 75 : 0;
    auto required = l.labelWidth + 6 * valueWidth + 63;

    if (available < required)
    {
        l.compact = true;
        l.labelWidth = measure (compactHeaderFont, compactValueFont, shortLabelCompact, longLabelCompact, valueWidth);
        required = l.labelWidth + 3 * valueWidth + 75;
    }

    l.panelWidth = juce::jmin (available, required);
    l.tab = collapsed || l.panelWidth < 112;
    if (l.tab)
        l.toggle = { 65, 40, 22, 42 };
    else
    {
        const auto inner = juce::jmax (0, l.panelWidth - 10);
        const auto buttonWidth = juce::jmin (14, inner);
        // The content starts 5 units inside the card, at x = 70. A 209 wide card has an inner
        // width of 199, so the button runs from 255 to 269 and leaves 5 units before the card's
        // edge at 274. paintCard repeats this sum, so change both together.
        l.toggle = { inner - buttonWidth + 70, 44, buttonWidth, 34 };
    }
    return l;
}

// Measures the current history, so the answer can be ahead of the picture last painted.
bool WaveformPeakTableComponent::showsTab() const
{
    return computeLayout (valueTexts()).tab;
}

bool WaveformPeakTableComponent::usesCompactLayout() const
{
    return computeLayout (valueTexts()).compact;
}

void WaveformPeakTableComponent::resized()
{
    // The toggle area follows every paint; this keeps it right before the first one.
    toggleArea = computeLayout (valueTexts()).toggle;
}

// JUCE asks this before delivering a click; false lets the click through to whatever lies behind.
bool WaveformPeakTableComponent::hitTest (int x, int y)
{
    return toggleArea.contains (x, y);
}

void WaveformPeakTableComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! toggleArea.contains (e.getPosition()))
        return;
    collapsed = ! collapsed;
    repaint();
}

void WaveformPeakTableComponent::paintFrame (juce::Graphics& g, juce::Rectangle<float> r)
{
    // The 42 high card gets the full radius of 15, the 22 wide tab gets 11.
    const auto radius = juce::jmin (juce::jmin (r.getWidth(), r.getHeight()) / 2.0f, 15.0f);
    g.setGradientFill (WaveformColours::cardFillGradient (r, 0.48f));
    g.fillRoundedRectangle (r, radius);
    g.setGradientFill (WaveformColours::cardBorderGradient (r, 0.72f));
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f), radius, 1.4f);
}

// Whatever influences the drawing has to be part of this key, or a stale picture stays on screen.
// Theme colours are not in it, which is why refreshTheme discards the picture instead. The
// separators keep neighbouring texts from running together into the same key.
juce::String WaveformPeakTableComponent::pictureKey (const std::array<juce::String, 6>& values, float scale) const
{
    juce::String key;
    for (const auto& v : values)
        key << v << '|';
    key << titleText << '|' << shortLabel << '|' << shortLabelCompact << '|' << longLabel << '|' << longLabelCompact << '|' << getWidth() << '|'
        << (collapsed ? 1 : 0) << '|' << scale;
    return key;
}

void WaveformPeakTableComponent::paint (juce::Graphics& g)
{
    auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (scale > 0.0f))
        scale = 1.0f;
    const auto values = valueTexts();
    auto key = pictureKey (values, scale);

    if (key != picture.key || ! picture.image.isValid())
    {
        picture.layout = computeLayout (values);
        // The frame's border reaches a little past its rectangle.
        const auto area = juce::Rectangle<int> (65, 40, picture.layout.tab ? 22 : picture.layout.panelWidth, 42).expanded (2);
        // The image is in physical pixels: a 209 wide card grows to an area of 213 by 46, which at
        // scale 2 makes 426 by 92 pixels.
        picture.image = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) area.getWidth() * scale)),
            juce::jmax (1, juce::roundToInt ((float) area.getHeight() * scale)), true);
        juce::Graphics ig (picture.image);
        // Moves the area's corner at (63, 38) to the image's origin, so the paint methods can use
        // component coordinates. The draw call at the end undoes both steps.
        ig.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
        if (picture.layout.tab)
            paintTab (ig);
        else
            paintCard (ig, picture.layout, values);
        picture.key = std::move (key);
    }

    // Taken from the cached layout even when nothing was redrawn, since resetPeaks may have
    // emptied it.
    toggleArea = picture.layout.toggle;
    g.drawImageTransformed (picture.image, juce::AffineTransform::scale (1.0f / scale).translated (63.0f, 38.0f));
}

void WaveformPeakTableComponent::paintCard (juce::Graphics& g, const Layout& l, const std::array<juce::String, 6>& values)
{
    const juce::Colour text = TimelineColours::primaryText;
    paintFrame (g, { 65.0f, 40.0f, (float) l.panelWidth, 42.0f });

    const auto inner = juce::jmax (0, l.panelWidth - 10);
    const auto buttonWidth = juce::jmin (14, inner);
    const auto rowsWidth = inner - buttonWidth;
    const auto& header = l.compact ? compactHeaderFont : headerFont;
    const auto& valueF = l.compact ? compactValueFont : valueFont;

    auto row = [&] (int y, const juce::String& label, int firstValue)
    {
        const int x = 70, h = 16, rw = rowsWidth;
        const auto labelColumn = juce::jmin (l.labelWidth, rw);
        g.setFont (header);
        g.setColour (text.withAlpha ((juce::uint8) 230));
        g.drawText (label, x + 3, y, juce::jmax (0, labelColumn - 6), h, juce::Justification::centredLeft, true);

        auto divider = [&] (int dx)
        {
            if (h - 2 > 0)
            {
                g.setColour (text.withAlpha ((juce::uint8) 61));
                g.fillRect (dx, y + 1, 1, h - 2);
            }
        };
        divider (x + labelColumn);

        const auto rest = rw - labelColumn;
        const auto cell = rest / 3;
        g.setFont (valueF);
        for (int i = 0; i < 3; ++i)
        {
            const auto cellX = x + labelColumn + i * cell;
            // The last cell takes what the division leaves over: 100 units split into 33, 33 and
            // 34.
            const auto cellWidth = i == 2 ? rest - 2 * cell : cell;
            if (i > 0)
                divider (cellX);
            g.setColour (text);
            g.drawText (values[(size_t) (firstValue + i)], cellX + 6, y, juce::jmax (0, cellWidth - 12), h, juce::Justification::centred, true);
        }
    };

    row (44, l.compact ? shortLabelCompact : shortLabel, 0);
    row (62, l.compact ? longLabelCompact : longLabel, 3);

    g.setColour (text.withAlpha ((juce::uint8) 61));
    // The separator and the "<" below start where computeLayout puts the toggle area.
    g.fillRect (rowsWidth + 70, 44, 1, 34);
    g.setFont (headerFont);
    g.setColour (text.withAlpha ((juce::uint8) 217));
    g.drawText ("<", rowsWidth + 70, 44, buttonWidth, 34, juce::Justification::centred, false);
}

void WaveformPeakTableComponent::paintTab (juce::Graphics& g)
{
    paintFrame (g, { 65.0f, 40.0f, 22.0f, 42.0f });
    juce::Graphics::ScopedSaveState save (g);
    // A quarter turn to the left about the tab's centre (76, 61). The 42 by 22 text box below has
    // the same centre, so once turned it covers the tab exactly and the title reads upwards.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 76.0f, 61.0f));
    g.setFont (compactHeaderFont);
    g.setColour (TimelineColours::primaryText.get().withAlpha ((juce::uint8) 230));
    g.drawText (titleText.toUpperCase(), 55, 50, 42, 22, juce::Justification::centred, false);
}
