#pragma once

#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class DynamicBackgroundContainer;

namespace YSRAWindowing
{
/** Dresses a detached graph like a tile of the editor: the animated background, a rounded
    surface and, inset by 6 px, a rounded translucent card with the graph filling it. Clicks on
    the surface and card reach the graph. The graph is not owned: the window that made both
    deletes it after the host. Message thread only. */
class StandaloneGraphWindowHost : public juce::Component,
                                  public Theme::ThemeRefreshable
{
public:
    /** The card: holds the graph weakly, so a graph deleted elsewhere simply leaves it empty. */
    class CardLayer : public RoundedPanelBase,
                      public Theme::ThemeRefreshable
    {
    public:
        CardLayer();
        ~CardLayer() override;

        /** Shows the component over the whole card (null empties it); the one it held before
            is taken out, not deleted. */
        void setContent (juce::Component* component);
        juce::Component* getContent() const noexcept { return content.getComponent(); }

        void resized() override;
        void refreshTheme() override;

    private:
        juce::Component::SafePointer<juce::Component> content;
    };

    class SurfaceLayer : public RoundedPanelBase,
                         public Theme::ThemeRefreshable
    {
    public:
        SurfaceLayer();

        CardLayer& getCard() noexcept { return card; }
        void resized() override;
        void refreshTheme() override;

    private:
        CardLayer card;
    };

    StandaloneGraphWindowHost (juce::AudioProcessorValueTreeState& state, juce::Component* hosted);
    ~StandaloneGraphWindowHost() override;

    DynamicBackgroundContainer& getBackground() noexcept { return *background; }
    SurfaceLayer& getSurface() noexcept { return surface; }
    CardLayer& getCard() noexcept { return surface.getCard(); }

    void resized() override;
    void refreshTheme() override;

private:
    std::unique_ptr<DynamicBackgroundContainer> background;
    SurfaceLayer surface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneGraphWindowHost)
};
} // namespace YSRAWindowing
