/*
 * Draws the overlay's fixed furniture: card, status text, axis, legend and notice. The cached
 * painters share one pattern: hash what the picture depends on, fit an offscreen layer to its
 * area, redraw the layer only when it does not hold that key, then record the key. The status
 * block has a second gate in front, a key over the numbers it prints, so its strings are not
 * rebuilt on every paint. The empty form draws straight to the target without layers, using the
 * same status texts and notice painter. All of it reads the model and parameters and changes only
 * drawing caches.
 */
#include "ui/waveform/WaveformAdaptTimelineOverlay.h"

#include "ui/waveform/TimelineColours.h"
#include "ui/waveform/AdaptTimelineGeometry.h"
#include "ui/waveform/TimelineCard.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace Geo = AdaptTimelineGeometry;


void WaveformAdaptTimelineOverlay::paint (juce::Graphics& g)
{
    // Painting only reads the model: the delayed fold and its discard run from the timer.
    if (! model.flags.overlayEnabled)
        return;
    paintTimeline (g);
}

// Places its rows exactly as paintStatusBlock does, so a change to the margins, row height or font
// has to be made in both. Here each row owns a layer, which means a changing drive value redraws
// one short line and not the whole block.
void WaveformAdaptTimelineOverlay::paintCachedStatusBlock (juce::Graphics& g, juce::Rectangle<float> plot, float scale)
{
    // Line by line: a running view changes the drive line now and then, the rest seldom; the
    // texts are made again only when a value they show changes.
    const auto inputs = statusInputsKey();
    // The flag covers the first paint, when no texts exist yet and the stored key of 0 means
    // nothing.
    if (! statusTextValid || inputs != statusTextKey)
    {
        statusText = statusLines();
        statusTextKey = inputs;
        statusTextValid = true;
    }
    const auto& lines = statusText;
    const auto width = juce::jmin (360.0f, juce::jmax (0.0f, plot.getWidth() - 16.0f));
    // The 12 px are the margins above and below, 6 px each. A plot 60 px high leaves 48 px, so
    // four rows of 11 px are drawn and the remaining 4 px end the loop; later lines are dropped,
    // not squeezed.
    auto room = juce::jmax (0.0f, plot.getHeight() - 12.0f);
    auto y = plot.getY() + 6.0f;
    // The vector only grows. When the lane lines go away their layers stay allocated and are
    // reused when the lines return, and the loop below never reaches past the current line count.
    if (statusLineLayers.size() < (size_t) lines.size())
        statusLineLayers.resize ((size_t) lines.size());
    const auto colour = TimelineColours::softText.get();
    for (int i = 0; i < lines.size(); ++i)
    {
        if (room < 11.0f)
            break;
        const auto box = juce::Rectangle<float> (plot.getX() + 8.0f, y, width, 11.0f).toNearestInt();
        auto& layer = statusLineLayers[(size_t) i];
        // The key takes the rounded box, so a plot that moves by less than it takes to shift a
        // whole pixel keeps the cached row. The scale is not part of the key; it goes to cover(),
        // which runs before the layer is asked what it holds.
        uint64_t key = TimelinePaintLayer::emptyKey;
        TimelinePaintLayer::mix (key, box.toFloat());
        TimelinePaintLayer::mix (key, colour);
        TimelinePaintLayer::mix (key, lines[i]);
        layer.cover (box.toFloat(), scale);
        if (! layer.holds (key))
        {
            layer.clear();
            layer.paintInto ([&] (juce::Graphics& lg)
                {
                lg.setFont (juce::Font (10.0f));
                lg.setColour (colour);
                lg.drawFittedText (lines[i], box, juce::Justification::centredLeft, 1); });
            layer.setHeld (key);
            // Runs after every repaint of the row, because drawInk below relies on the extent of
            // what was drawn, and a new text can be wider or narrower than the last.
            layer.findInk();
        }
        layer.drawInk (g);
        y += 11.0f;
        room -= 11.0f;
    }
}

// Takes no Graphics because it only brings cardLayer up to date; putting the card on screen is
// left to the caller.
void WaveformAdaptTimelineOverlay::paintCachedCard (juce::Rectangle<float> graph, juce::Rectangle<float> plot, float scale)
{
    uint64_t key = TimelinePaintLayer::emptyKey;
    TimelinePaintLayer::mix (key, graph);
    TimelinePaintLayer::mix (key, layerGeneration);
    for (const auto* c : { &TimelineColours::panelGradientStart, &TimelineColours::panelGradientEnd })
        TimelinePaintLayer::mix (key, c->get());
    cardLayer.cover (graph, scale);
    if (! cardLayer.holds (key))
    {
        cardLayer.clear();
        cardLayer.paintInto ([&] (juce::Graphics& cg)
            {
            // The radius comes from the whole graph and is reused for the inner plot, so both
            // fills share one corner size. The card goes down first and the lighter plot gradient
            // over it.
            const auto radius = TimelineCard::cornerRadius (graph.getWidth(), graph.getHeight());
            TimelineCard::fill (cg, graph, TimelineCard::Form::roundedTop, 0.48f);
            juce::Graphics::ScopedSaveState save (cg);
            juce::Path clip;
            clip.addRoundedRectangle (plot, radius);
            cg.reduceClipRegion (clip);
            cg.setGradientFill (TimelineCard::makeFillGradient (plot, 0.18f));
            cg.fillRoundedRectangle (plot, radius); });
        cardLayer.setHeld (key);
    }
}

void WaveformAdaptTimelineOverlay::paintCachedDecorations (juce::Graphics& g, juce::Rectangle<float> graph, juce::Rectangle<float> plot, float scale)
{
    // Part of the key because the legend is left out while the advanced rows are shown; toggling
    // them must redraw the layer.
    const auto advanced = model.flags.advancedShown;
    uint64_t key = TimelinePaintLayer::emptyKey;
    TimelinePaintLayer::mix (key, graph);
    TimelinePaintLayer::mix (key, layerGeneration);
    TimelinePaintLayer::mix (key, advanced);
    // The tick labels are computed from the maximum drive, and the axis title, legend and notice
    // are localised, so both this value and the language belong in the key.
    TimelinePaintLayer::mix (key, maxDriveDb());
    TimelinePaintLayer::mix (key, LocaleManager::getInstance().getCurrentLanguage());
    // Lists the colour slots the border, axis, legend and notice depend on. A slot newly used by
    // one of those painters belongs here too, so that a change to it alters the key.
    for (const auto* c : { &TimelineColours::panelBorderStart, &TimelineColours::panelBorderEnd, &TimelineColours::panelBorderHighlight,
             &TimelineColours::panelBorderShade, &TimelineColours::faintLine, &TimelineColours::axisTickColour, &TimelineColours::softText,
             &TimelineColours::evidenceCoverageColour, &TimelineColours::evidenceRmsBendColour, &TimelineColours::evidenceMomBendColour,
             &TimelineColours::laneBRmsColour, &TimelineColours::laneBMomentaryColour, &TimelineColours::laneCRmsColour,
             &TimelineColours::laneCMomentaryColour })
        TimelinePaintLayer::mix (key, c->get());
    // One pixel larger than the graph on each side, to leave room for the border stroke at the
    // edge.
    decorationLayer.cover (graph.expanded (1.0f), scale);
    if (! decorationLayer.holds (key))
    {
        decorationLayer.clear();
        decorationLayer.paintInto ([&] (juce::Graphics& dg)
            {
            TimelineCard::strokeBorder (dg, graph, TimelineCard::Form::roundedTop, 0.72f, 1.4f);
            paintAxis (dg, plot);
            if (! advanced)
                paintLegend (dg, plot);
            paintNotice (dg, plot); });
        decorationLayer.setHeld (key);
        // Only where something was drawn: the card's edges, the axis, legend and notice rows.
        decorationLayer.findInk();
    }
    decorationLayer.drawInk (g);
}

// Draws the card, grid, border, status and notice in one pass, without axis or legend. The fills
// repeat those of paintCachedCard, so the two need the same opacities to look alike.
void WaveformAdaptTimelineOverlay::paintEmptyForm (juce::Graphics& g, juce::Rectangle<float> graph, juce::Rectangle<float> plot)
{
    const auto radius = TimelineCard::cornerRadius (graph.getWidth(), graph.getHeight());
    TimelineCard::fill (g, graph, TimelineCard::Form::roundedTop, 0.48f);
    {
        // The rounded clip holds for the gradient, grid and drive line only. The inner block ends
        // before the border is stroked, which would otherwise be cut to the plot.
        juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (plot, radius);
        g.reduceClipRegion (clip);
        g.setGradientFill (TimelineCard::makeFillGradient (plot, 0.18f));
        g.fillRoundedRectangle (plot, radius);
        g.setColour (TimelineColours::faintLine.get().withMultipliedAlpha (0.58f));
        // Five lines at quarter heights, truncated to whole pixels so each stays one sharp row: a
        // plot at y 10 and 100 px high gives 10, 35, 60, 85 and 110.
        for (int k = 0; k <= 4; ++k)
            g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (int) (plot.getY() + (float) k * plot.getHeight() * 0.25f), plot.getWidth(), 1.0f));
        if (model.flags.engaged)
        {
            // maxDriveDb() is at least 1, so the division is sound. A drive of 3 dB against a
            // maximum of 12 gives 0.25, a line a quarter of the way up; a drive above the maximum
            // sits at the top edge.
            const auto v = juce::jlimit (0.0f, 1.0f, model.current().drive / maxDriveDb());
            g.setColour (TimelineColours::evidenceCoverageColour.get().withAlpha (0.86f));
            g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (int) (plot.getBottom() - v * plot.getHeight()), plot.getWidth(), 1.0f));
        }
    }
    TimelineCard::strokeBorder (g, graph, TimelineCard::Form::roundedTop, 0.72f, 1.4f);
    paintStatusBlock (g, plot);
    paintNotice (g, plot);
}

// Mirrors statusLines(): the same lane condition, parameter defaults, clamping and decimals. A
// value added to the texts must be mixed in here as well, or the cached strings will go stale.
uint64_t WaveformAdaptTimelineOverlay::statusInputsKey() const
{
    // Each number as the status block writes it, so the key changes exactly when a text does.
    uint64_t key = TimelinePaintLayer::emptyKey;
    auto number = [&key] (float v, int decimals)
    {
        char text[64];
        // Hashing the formatted text rather than the float ignores changes nobody can see: 3.01
        // and 3.04 both hash as "3.0", while 3.06 becomes "3.1" and rebuilds the texts.
        std::snprintf (text, sizeof (text), "%.*f", decimals, (double) v);
        for (const char* p = text; *p != 0; ++p)
            TimelinePaintLayer::mix (key, *p);
        TimelinePaintLayer::mix (key, ' ');
    };
    const auto& c = model.current();
    TimelinePaintLayer::mix (key, layerGeneration);
    TimelinePaintLayer::mix (key, c.phase);
    number (c.drive, 1);
    TimelinePaintLayer::mix (key, c.rewindStatus);
    auto anyLane = false;
    for (const auto v : c.lastLaneDrive)
        anyLane = anyLane || std::abs (v) > 0.0001f;
    const auto lanes = c.shadowStart || c.laneBWaiting || c.shadowLaneB || c.analysing || anyLane;
    // Mixed in by itself so that the lane lines appearing or vanishing changes the key. While they
    // are hidden, weight changes are left out and cause no rebuild.
    TimelinePaintLayer::mix (key, lanes);
    if (lanes)
    {
        const char* ids[] = { "adaptWeightA1Momentary", "adaptWeightBRms", "adaptWeightBMomentary", "adaptWeightCRms", "adaptWeightCMomentary" };
        const float defaults[] = { 1.0f, 0.7f, 1.0f, 1.5f, 1.0f };
        float w[5], sum = 0.0f;
        for (int i = 0; i < 5; ++i)
        {
            const auto v = parameterValue (ids[i], defaults[i]);
            w[i] = std::isfinite (v) ? juce::jlimit (0.0f, 2.0f, v) : 0.0f;
            sum += w[i];
        }
        const auto s = juce::jmax (0.0001f, sum);
        auto avg = 0.0f;
        for (int i = 0; i < 5; ++i)
        {
            const auto contribution = w[i] * c.lastLaneDrive[i] / s;
            avg += contribution;
            number (c.lastLaneDrive[i], 1);
            number (w[i], 2);
            number (contribution, 1);
        }
        number (avg, 1);
    }
    TimelinePaintLayer::mix (key, c.laneBWaiting);
    TimelinePaintLayer::mix (key, c.shadowLaneB);
    // Mixed in even when the "ev=" line is not shown, so a new count may rebuild identical texts.
    // The cost stops there, since each row's layer is keyed by its own text and stays held.
    TimelinePaintLayer::mix (key, c.grEngagementCount);
    return key;
}

// Gives three fixed lines, then four lane lines when any lane is active, then at most one lane B
// line, so eight at the most. The order matters on a low plot, where the painters drop lines from
// the end.
juce::StringArray WaveformAdaptTimelineOverlay::statusLines() const
{
    const auto& c = model.current();
    juce::StringArray lines;
    lines.add (localText (AdaptTimelineTexts::phasePrefix) + model.phaseLabel (c.phase));
    lines.add (localText (AdaptTimelineTexts::drivePrefix) + juce::String (c.drive, 1) + "dB");
    static const char* const rewindWords[] = { "idle", "requested", "active", "ready", "applied", "blocked:no commit", "blocked:no history",
        "skipped:invalid" };
    // A status outside 1 to 7 reads as "idle", which keeps the index inside the table. A new word
    // needs the upper bound raised with it.
    lines.add (juce::String ("rewind: ") + rewindWords[c.rewindStatus >= 1 && c.rewindStatus <= 7 ? c.rewindStatus : 0]);

    auto anyLane = false;
    for (const auto v : c.lastLaneDrive)
        anyLane = anyLane || std::abs (v) > 0.0001f;
    if (c.shadowStart || c.laneBWaiting || c.shadowLaneB || c.analysing || anyLane)
    {
        // The order is shared with lastLaneDrive and with the printed "[am, br, bm, cr, cm]" line;
        // index i must mean the same lane in all of them.
        const char* ids[] = { "adaptWeightA1Momentary", "adaptWeightBRms", "adaptWeightBMomentary", "adaptWeightCRms", "adaptWeightCMomentary" };
        const float defaults[] = { 1.0f, 0.7f, 1.0f, 1.5f, 1.0f };
        float w[5], sum = 0.0f;
        for (int i = 0; i < 5; ++i)
        {
            const auto v = parameterValue (ids[i], defaults[i]);
            // A non-finite weight counts as 0 so that it cannot spoil the sum and, through it,
            // every contribution.
            w[i] = std::isfinite (v) ? juce::jlimit (0.0f, 2.0f, v) : 0.0f;
            sum += w[i];
        }
        // The floor keeps the division valid when all weights are 0; the contributions and the
        // average then come out as 0.
        const auto s = juce::jmax (0.0001f, sum);
        auto list = [] (const float* v, int decimals)
        {
            juce::StringArray parts;
            for (int i = 0; i < 5; ++i)
                parts.add (juce::String (v[i], decimals));
            return "[" + parts.joinIntoString (", ") + "]";
        };
        float contributions[5], avg = 0.0f;
        for (int i = 0; i < 5; ++i)
        {
            // Each lane's share of the weighted mean. With the default weights (sum 5.2) and every
            // lane at 2 dB, the shares print as 0.4, 0.3, 0.4, 0.6 and 0.4, and the average is
            // 2.0. The average adds the unrounded shares, so the printed ones need not sum to it.
            contributions[i] = w[i] * c.lastLaneDrive[i] / s;
            avg += contributions[i];
        }
        lines.add ("drv " + list (c.lastLaneDrive, 1));
        lines.add ("[am, br, bm, cr, cm]");
        lines.add ("wgt " + list (w, 2));
        lines.add ("con " + list (contributions, 1) + " avg=" + juce::String (avg, 1));
    }
    // Waiting takes precedence: with both flags set, only the wait text is shown and the event
    // count is withheld.
    if (c.laneBWaiting)
        lines.add ("LaneB: " + localText (AdaptTimelineTexts::laneBWait));
    else if (c.shadowLaneB)
        lines.add ("ev=" + juce::String (c.grEngagementCount));
    return lines;
}

// The uncached counterpart of paintCachedStatusBlock, used by the empty form. It builds the lines
// afresh and leaves the cached texts and their key untouched.
void WaveformAdaptTimelineOverlay::paintStatusBlock (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto lines = statusLines();
    g.setFont (juce::Font (10.0f));
    g.setColour (TimelineColours::softText.get());
    const auto width = juce::jmin (360.0f, juce::jmax (0.0f, plot.getWidth() - 16.0f));
    auto room = juce::jmax (0.0f, plot.getHeight() - 12.0f);
    auto y = plot.getY() + 6.0f;
    for (const auto& line : lines)
    {
        if (room < 11.0f)
            break;
        g.drawFittedText (line, juce::Rectangle<float> (plot.getX() + 8.0f, y, width, 11.0f).toNearestInt(), juce::Justification::centredLeft, 1);
        y += 11.0f;
        room -= 11.0f;
    }
}

void WaveformAdaptTimelineOverlay::paintAxis (juce::Graphics& g, juce::Rectangle<float> plot)
{
    if (plot.getHeight() <= 0.0f)
        return;
    const auto right = plot.getRight();
    g.setColour (TimelineColours::faintLine.get());
    g.fillRect (juce::Rectangle<float> ((float) (int) right, plot.getY(), 1.0f, plot.getHeight()));

    {
        juce::Graphics::ScopedSaveState save (g);
        const juce::Point<float> centre { right - 38.0f, plot.getY() + plot.getHeight() * 0.5f };
        // Turns the title a quarter turn anticlockwise about its centre, so it reads upwards. The
        // text box is therefore as wide as the plot is high before the turn. The saved state keeps
        // the rotation off the ticks below.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        g.setColour (TimelineColours::softText.get().withAlpha ((juce::uint8) 0xE6));
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText (LocaleManager::getInstance().getText ("adapt_timeline_axis_drive"),
            juce::Rectangle<float> (plot.getHeight(), 12.0f).withCentre (centre), juce::Justification::centred, false);
    }

    const auto maxDrive = maxDriveDb();
    const auto labels = Geo::tickLabels (maxDrive);
    g.setFont (juce::Font (14.0f));
    for (int k = 0; k < 5; ++k)
    {
        const auto v = (float) k * maxDrive * 0.25f;
        // With a maximum of 12 dB the ticks stand for 0, 3, 6, 9 and 12; on a plot from y 10 to
        // 110 they fall at 110, 85, 60, 35 and 10.
        const auto y = (int) (plot.getBottom() - juce::jlimit (0.0f, 1.0f, v / maxDrive) * plot.getHeight());
        g.setColour (TimelineColours::axisTickColour.get());
        g.fillRect ((int) (right - 9.0f), y, 9, 1);
        // Centres the 18 px label on its tick, then keeps it a pixel inside the plot. In that same
        // plot the top label moves from 1 to 11 and the bottom one from 101 to 91.
        auto ly = y - 9;
        if (ly < (int) plot.getY() + 1)
            ly = (int) plot.getY() + 1;
        else if (ly > (int) plot.getBottom() - 19)
            ly = (int) plot.getBottom() - 19;
        g.setColour (TimelineColours::softText.get().withAlpha ((juce::uint8) 0xF2));
        // The box ends 12 px from the right edge, 3 px short of the 9 px tick mark.
        g.drawText (labels[(size_t) k], juce::Rectangle<int> ((int) (right - 66.0f), ly, 54, 18), juce::Justification::centredRight, true);
    }
}

void WaveformAdaptTimelineOverlay::paintLegend (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const juce::Font font (8.5f, juce::Font::bold);
    g.setFont (font);
    struct Entry
    {
        const char* key;
        const Theme::ColourSlot* colour;
    };
    const Entry entries[4][2] = { { { "adapt_timeline_legend_drive", &TimelineColours::evidenceCoverageColour }, { nullptr, nullptr } },
        { { "adapt_timeline_legend_a_rms", &TimelineColours::evidenceRmsBendColour }, { "adapt_timeline_legend_a_mom", &TimelineColours::evidenceMomBendColour } },
        { { "adapt_timeline_legend_b_rms", &TimelineColours::laneBRmsColour }, { "adapt_timeline_legend_b_mom", &TimelineColours::laneBMomentaryColour } },
        { { "adapt_timeline_legend_c_rms", &TimelineColours::laneCRmsColour }, { "adapt_timeline_legend_c_mom", &TimelineColours::laneCMomentaryColour } } };
    // Measures the left column only, so that the right column starts at one shared x whatever the
    // language.
    auto widest = 0.0f;
    for (const auto& row : entries)
        widest = juce::jmax (widest, font.getStringWidthFloat (LocaleManager::getInstance().getText (row[0].key)));
    const auto leftX = (int) plot.getX() + 6;
    const auto rightX = leftX + (int) std::ceil (widest) + 28;
    const auto limit = (int) plot.getRight() - 6;
    for (int r = 0; r < 4; ++r)
    {
        // Four rows 11 px apart, counted up from the bottom: the first starts 45 px above the edge
        // and the last 12 px above it.
        const auto y = (int) plot.getBottom() - 45 + 11 * r;
        for (int c = 0; c < 2; ++c)
        {
            const auto& e = entries[r][c];
            if (e.key == nullptr)
                continue;
            const auto label = LocaleManager::getInstance().getText (e.key);
            const auto tw = (int) std::ceil (font.getStringWidthFloat (label));
            const auto x = c == 0 ? leftX : rightX;
            // Each entry is tested by itself, so on a narrow plot the right column can drop out
            // while the left one stays.
            if (x + tw + 18 > limit)
                continue;
            g.setColour (e.colour->get());
            g.fillRect (x, y + 3, 8, 2);
            g.setColour (TimelineColours::softText.get().withAlpha ((juce::uint8) 0xE6));
            g.drawText (label, x + 10, y, tw + 4, 10, juce::Justification::centredLeft, true);
        }
    }
}

void WaveformAdaptTimelineOverlay::paintNotice (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // An empty left box suppresses both texts. Otherwise the title ends at the right of its box
    // and the subtitle starts at the left of its own, so the two read as one line.
    const auto [left, right] = Geo::noticeBoxes (plot);
    if (left.isEmpty())
        return;
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.setColour (TimelineColours::evidenceCoverageColour.get().withAlpha ((juce::uint8) 0xF2));
    g.drawText (LocaleManager::getInstance().getText ("adapt_timeline_dev_notice_title"), left, juce::Justification::centredRight, true);
    g.setFont (juce::Font (10.0f));
    g.setColour (TimelineColours::softText.get().withAlpha ((juce::uint8) 0xE6));
    g.drawText (LocaleManager::getInstance().getText ("adapt_timeline_dev_notice_subtitle"), right, juce::Justification::centredLeft, true);
}
