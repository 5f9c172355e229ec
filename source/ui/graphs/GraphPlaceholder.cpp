/*
 * Counts the pairs it is handed, ignoring their values, and paints the count under the title.
 * pushPair asks for no repaint, so the number on screen is the one from the last paint.
 */
#include "ui/graphs/GraphPlaceholder.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/WidgetColours.h"

GraphPlaceholder::GraphPlaceholder (GraphKind kind, juce::String graphTitle)
    : HostedGraph (kind)
    , title (std::move (graphTitle))
{
    setName ("GraphPlaceholder");
}

void GraphPlaceholder::pushPair (float, float)
{
    ++pairsReceived;
}

// Only kept for getSampleRate; paint does not show it.
void GraphPlaceholder::setSampleRate (double rate)
{
    sampleRate = rate;
}

void GraphPlaceholder::paint (juce::Graphics& g)
{
    // Its own dark ground, so the texts read on any card or window.
    g.setColour (WidgetColours::darkBase.get().withAlpha (0.6f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    auto area = getLocalBounds().reduced (8);
    // Three lines are drawn, so each gets at most a third of the height: 30 px left gives lines of
    // 10, and from 60 px on they stay at 20.
    const auto lineHeight = juce::jmin (20, area.getHeight() / 3);
    g.setColour (WidgetColours::text.get());
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawFittedText (title, area.removeFromTop (lineHeight), juce::Justification::centred, 1);

    g.setColour (WidgetColours::lightGrey.get());
    g.setFont (juce::Font (12.0f));
    g.drawFittedText (LocaleManager::getInstance().getText ("graphpanel_not_built_yet"), area.removeFromTop (lineHeight), juce::Justification::centred, 1);
    g.drawFittedText (juce::String (pairsReceived) + " " + LocaleManager::getInstance().getText ("graphpanel_pairs_received"), area.removeFromTop (lineHeight), juce::Justification::centred, 1);
}
