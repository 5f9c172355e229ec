#pragma once

#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeRefreshable.h"

#include <memory>
#include <vector>

/** An editor-like page that owns widgets laid out on the theme's background with the product's
    look-and-feel installed, as a panel holds them. The galleries are built on it. */
class GalleryPage : public juce::Component,
                    public Theme::ThemeRefreshable
{
public:
    GalleryPage (int width, int height)
    {
        setLookAndFeel (&lookAndFeel);
        setSize (width, height);
    }

    ~GalleryPage() override { releaseWidgets(); }

    void paint (juce::Graphics& g) override { g.fillAll (Theme::Colours::background); }

    void refreshTheme() override
    {
        lookAndFeel.applyThemeColours();
        repaint();
    }

    ZazEzaLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<juce::Component>> owned;

protected:
    template <typename Type, typename... Args>
    Type& add (juce::Rectangle<int> bounds, Args&&... args)
    {
        auto c = std::make_unique<Type> (std::forward<Args> (args)...);
        auto& ref = *c;
        addAndMakeVisible (ref);
        ref.setBounds (bounds);
        owned.push_back (std::move (c));
        return ref;
    }

    /** Deletes the widgets before any look they use; a page with looks of its own calls it
        first in its destructor. */
    void releaseWidgets()
    {
        for (auto& c : owned)
            c->setLookAndFeel (nullptr);

        owned.clear();
        setLookAndFeel (nullptr);
    }
};
