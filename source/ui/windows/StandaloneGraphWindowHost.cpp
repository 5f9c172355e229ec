/*
 * Stacks a detached graph's window content: background at the back, surface over it, card inside
 * the surface, graph inside the card. Sizes flow down that chain through each layer's resized(),
 * and the graph takes the card's full bounds. A theme refresh reaches the graph through a cast, so
 * a graph without theme support is left alone. The graph is only borrowed, and is taken out again
 * on destruction.
 */
#include "ui/windows/StandaloneGraphWindowHost.h"

#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

namespace YSRAWindowing
{
namespace
{
    void refreshIfThemed (juce::Component* component)
    {
        // The cast of a null pointer gives null, so an empty card needs no check by the callers.
        if (auto* themed = dynamic_cast<Theme::ThemeRefreshable*> (component))
            themed->refreshTheme();
    }
} // namespace

StandaloneGraphWindowHost::CardLayer::CardLayer()
    : RoundedPanelBase (15.0f)
{
    setName ("GraphWindowCard");
    // Under a display that repaints every frame: kept as an image, not filled again each time.
    setCardCached (true);
}

StandaloneGraphWindowHost::CardLayer::~CardLayer()
{
    setContent (nullptr);
}

void StandaloneGraphWindowHost::CardLayer::setContent (juce::Component* component)
{
    // Also covers clearing a card whose component was deleted elsewhere: the weak pointer already
    // reads null.
    if (component == content.getComponent())
        return;

    if (auto* old = content.getComponent())
        removeChildComponent (old);

    content = component;
    if (component != nullptr)
    {
        addAndMakeVisible (component);
        component->setBounds (getLocalBounds());
    }
}

void StandaloneGraphWindowHost::CardLayer::resized()
{
    if (auto* c = content.getComponent())
        c->setBounds (getLocalBounds());
}

void StandaloneGraphWindowHost::CardLayer::refreshTheme()
{
    refreshIfThemed (content.getComponent());
    repaint();
}

StandaloneGraphWindowHost::SurfaceLayer::SurfaceLayer()
    : RoundedPanelBase (15.0f)
{
    setName ("GraphWindowSurface");
    setCardCached (true); // as the card: it is repainted under the display every frame
    card.setOutlineOnly (false);
    card.setBorderThickness (1.4f);
    card.setLayerEffectEnabled (true);
    card.setFillAlphas (0.8f, 0.3f);
    card.setInterceptsMouseClicks (false, true);

    setOutlineOnly (false);
    setBorderThickness (1.4f);
    setLayerEffectEnabled (true);
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (card);
}

void StandaloneGraphWindowHost::SurfaceLayer::resized()
{
    // A 6 px inset on each side: 800 x 600 gives a card of 788 x 588. Below 12 px the size stops
    // at 0 instead of going negative.
    card.setBounds (6, 6, juce::jmax (0, getWidth() - 12), juce::jmax (0, getHeight() - 12));
}

void StandaloneGraphWindowHost::SurfaceLayer::refreshTheme()
{
    refreshIfThemed (card.getContent());
    card.repaint();
    repaint();
}

StandaloneGraphWindowHost::StandaloneGraphWindowHost (juce::AudioProcessorValueTreeState& state, juce::Component* hosted)
{
    setName ("StandaloneGraphWindowHost");
    // The flag asks for a static background; the corners are set apart. No spectrum ring: the
    // ring's background reader belongs to the editor.
    background = std::make_unique<DynamicBackgroundContainer> (state, false);
    background->setCornerStyle (true, 15.0f);
    addAndMakeVisible (*background);
    addAndMakeVisible (surface);
    surface.getCard().setContent (hosted);
}

StandaloneGraphWindowHost::~StandaloneGraphWindowHost()
{
    surface.getCard().setContent (nullptr);
}

void StandaloneGraphWindowHost::resized()
{
    background->setBounds (getLocalBounds());
    surface.setBounds (getLocalBounds());
}

void StandaloneGraphWindowHost::refreshTheme()
{
    background->refreshTheme();
    // Goes straight to the graph, not through the surface's and card's own refreshTheme(), so it
    // is refreshed once per call.
    refreshIfThemed (getCard().getContent());
    getCard().repaint();
    surface.repaint();
    repaint();
}
} // namespace YSRAWindowing
