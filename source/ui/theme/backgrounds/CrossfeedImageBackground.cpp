/*
 * Shows a still picture built from a backdrop, a glow and speakers, with the first two recoloured
 * to the theme's accents. A theme change only sets flags; the next paint() starts a RemapJob,
 * which recolours on its own thread and posts the result back to installRemappedBackground().
 * Until then the brightened layers stand in. The stack is flattened into one cached composite,
 * rebuilt when the size or a layer changes. Component state is touched on the message thread; the
 * job works with its own image handles and colours.
 */
#include "ui/theme/backgrounds/CrossfeedImageBackground.h"

#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeManager.h"

#include <BinaryData.h>

namespace
{
// Bytes that cannot be decoded give an invalid image, which the later steps test for.
juce::Image decode (const void* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

/** The alpha step: alpha scaled and clamped, colour kept (stored premultiplied by the new alpha). */
void scaleAlpha (juce::Image& picture, float factor)
{
    juce::Image::BitmapData data (picture, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            // An alpha of 0.5 with factor 1.2 becomes 153 of 255; 0.9 would pass 1 and is held at
            // 255.
            const auto a = juce::roundToInt (juce::jlimit (0.0f, 1.0f, c.getFloatAlpha() * factor) * 255.0f);
            data.setPixelColour (x, y, c.withAlpha ((juce::uint8) a));
        }
}
} // namespace

/** One recolouring of the backdrop and glow for two accent colours; owned by the component,
    which cancels and joins it when it goes. */
class CrossfeedImageBackground::RemapJob : public juce::Thread
{
public:
    RemapJob (CrossfeedImageBackground& owner, juce::Image backgroundToUse, juce::Image glowToUse, juce::Colour a, juce::Colour b)
        : juce::Thread ("CrossfeedRemap")
        , safe (&owner)
        , background (std::move (backgroundToUse))
        , glow (std::move (glowToUse))
        , accentSecondary (a)
        , accentPrimary (b)
    {
    }

    ~RemapJob() override
    {
        // The flag goes up first so that the recolouring can stop early. The wait has no time
        // limit, because run() uses the members and must have ended before they are destroyed.
        cancel = true;
        stopThread (-1);
    }

    void run() override
    {
        auto r1 = remapHueClusters (background, analyseHueClusters (background), accentSecondary, accentPrimary, 1.28f, 1.0f, &cancel);
        juce::Image r2;
        if (glow.isValid())
        {
            r2 = remapHueClusters (glow, analyseHueClusters (glow), accentSecondary, accentPrimary, 1.35f, 1.0f, &cancel);
            // A glow returned unchanged shares its pixels with the component's glowLayer, as
            // images are handles, so scaling it would alter the original. The factors 1.35 and 1.2
            // match those of brightGlow in the constructor.
            if (r2.isValid() && r2 != glow && r2.hasAlphaChannel())
                scaleAlpha (r2, 1.2f);
        }
        if (cancel.load() || threadShouldExit())
            return;

        // Everything is captured by value, since the job may be gone when the message runs. The
        // safe pointer is null if the component was deleted meanwhile.
        juce::MessageManager::callAsync ([target = safe, r1, r2, glowGiven = glow.isValid(), a = accentSecondary, b = accentPrimary]
            {
                if (auto* c = dynamic_cast<CrossfeedImageBackground*> (target.getComponent()))
                    c->installRemappedBackground (r1, r2, glowGiven, a, b); });
    }

private:
    juce::Component::SafePointer<juce::Component> safe;
    juce::Image background, glow;
    juce::Colour accentSecondary, accentPrimary;
    std::atomic<bool> cancel { false };
};

CrossfeedImageBackground::CrossfeedImageBackground()
    : CrossfeedImageBackground (decode (BinaryData::crossfeed_background_isolated_png, BinaryData::crossfeed_background_isolated_pngSize),
        decode (BinaryData::crossfeed_radial_gradient_blur_1_png, BinaryData::crossfeed_radial_gradient_blur_1_pngSize),
        decode (BinaryData::crossfeed_speakers_png, BinaryData::crossfeed_speakers_pngSize))
{
}

// The base is built in static mode, so no timer runs: repaints come from resizing, theme changes
// and finished recolourings.
CrossfeedImageBackground::CrossfeedImageBackground (juce::Image backdrop, juce::Image glow, juce::Image speakers)
    : BackgroundStyleBase (true)
    , backgroundLayer (std::move (backdrop))
    , glowLayer (std::move (glow))
    , speakersLayer (std::move (speakers))
{
    brightBackground = adjustImageLevels (backgroundLayer, 1.28f, 1.0f);
    brightGlow = adjustImageLevels (glowLayer, 1.35f, 1.2f);
    adjustedSpeakers = adjustImageLevels (speakersLayer, 1.0f, 1.62f);

    Theme::ThemeManager::getInstance().addChangeListener (this);
}

CrossfeedImageBackground::~CrossfeedImageBackground()
{
    // Leaving the listener list first means no theme change can arrive during the teardown;
    // resetting the job then waits for its thread.
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    job.reset();
}

juce::Image CrossfeedImageBackground::adjustImageLevels (const juce::Image& picture, float brightness, float alphaFactor)
{
    if (! picture.isValid())
        return {};

    // The work is done on a copy because the untouched layers are still needed, as input for each
    // recolouring and for the comparison that tells whether one changed anything.
    auto result = picture.createCopy();
    if (brightness != 1.0f)
    {
        juce::Image::BitmapData data (result, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
            {
                const auto c = data.getPixelColour (x, y);
                float h, s, v;
                c.getHSB (h, s, v);
                // Only the value is scaled and held at 1: with 1.28, 0.5 becomes 0.64 and 0.9
                // becomes 1. The pixel's alpha is kept.
                data.setPixelColour (x, y, juce::Colour::fromHSV (h, s, juce::jmin (v * brightness, 1.0f), 1.0f).withAlpha (c.getAlpha()));
            }
    }
    if (alphaFactor != 1.0f && result.hasAlphaChannel())
        scaleAlpha (result, alphaFactor);
    return result;
}

void CrossfeedImageBackground::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &Theme::ThemeManager::getInstance())
        return;

    themeDirty = true;
    remapRequested = true;
    if (isShowing())
        repaint();
    else if (onContentChanged)
        onContentChanged(); // a frozen container shows a snapshot of this hidden style: it paints it again
}

void CrossfeedImageBackground::paint (juce::Graphics& g)
{
    clipToRoundedBounds (g);

    // Recolouring starts from here, so a style that is not painted does no work for a theme
    // change. While a job runs, further paints start no second one.
    if (themeDirty && remapRequested && ! remapRunning && backgroundLayer.isValid())
        refreshRemappedBackground();

    const juce::Rectangle<int> area (getWidth(), getHeight());
    // Other paints reuse the cached picture and cost one image draw.
    if (compositeDirty || ! composite.isValid() || compositeArea != area)
        buildComposite (area);

    if (! composite.isValid())
    {
        g.setColour (Theme::Colours::surfaceDeepIndigoV2);
        g.fillAll();
        return;
    }
    g.drawImageAt (composite, 0, 0);
}

void CrossfeedImageBackground::resized()
{
    compositeDirty = true;
    // An empty component may get no paint, so its old composite is released here. Otherwise the
    // rebuild waits for paint(), and several resizes in a row cost one rebuild.
    if (getWidth() <= 0 || getHeight() <= 0)
        buildComposite (getLocalBounds());
    repaint();
}

void CrossfeedImageBackground::buildComposite (juce::Rectangle<int> area)
{
    compositeArea = area;
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
    {
        // compositeDirty is left as it is, so a build is still due once the component has a size
        // again.
        composite = {};
        return;
    }

    composite = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (composite);
    g.setColour (Theme::Colours::surfaceDeepIndigoV2);
    g.fillAll();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto firstValid = [] (std::initializer_list<const juce::Image*> candidates) -> const juce::Image*
    {
        for (auto* c : candidates)
            if (c->isValid())
                return c;
        return nullptr;
    };
    const auto bounds = area.toFloat();
    // Each layer takes its best picture: recoloured, then brightened, then original; the speakers
    // have no recoloured form. The order of the list is the stacking order, with the speakers on
    // top.
    for (auto* layer : { firstValid ({ &remappedBackground, &brightBackground, &backgroundLayer }), firstValid ({ &remappedGlow, &brightGlow, &glowLayer }),
             firstValid ({ &adjustedSpeakers, &speakersLayer }) })
        if (layer != nullptr)
            g.drawImage (*layer, bounds, juce::RectanglePlacement::stretchToFit);

    compositeDirty = false;
}

void CrossfeedImageBackground::refreshRemappedBackground()
{
    const auto a = Theme::Colours::accentSecondary.get();
    const auto b = Theme::Colours::accentPrimary.get();
    // The request is cleared before the job starts, so a theme change during the run sets it again
    // and is not lost.
    remapRequested = false;
    remapRunning = true;
    ++jobsStarted;

    job.reset();
    job = std::make_unique<RemapJob> (*this, backgroundLayer, glowLayer, a, b);
    job->startThread();
}

void CrossfeedImageBackground::installRemappedBackground (const juce::Image& background, const juce::Image& glow, bool glowGiven, juce::Colour a, juce::Colour b)
{
    remapRunning = false;
    // Joining is short, since posting this message was the thread's last step. The images belong
    // to the message, not to the job, so they outlive it.
    job.reset();

    // The accents may have changed while the job ran; a result for older ones is dropped and the
    // work requested again below.
    const auto current = Theme::Colours::accentSecondary.get() == a && Theme::Colours::accentPrimary.get() == b;
    // A picture without saturated groups comes back as itself: keep the brightened layers then.
    const auto recoloured = background.isValid() && background != backgroundLayer;
    // A missing recoloured glow is accepted only if the job was given no valid glow to begin with.
    if (current && background.isValid() && (glow.isValid() || ! glowGiven))
    {
        if (recoloured)
            remappedBackground = background;
        if (glow.isValid() && glow != glowLayer)
            remappedGlow = glow;
        compositeDirty = true;
        repaint();
        if (onContentChanged)
            onContentChanged();
        return;
    }

    remapRequested = true;
    if (themeDirty && ! remapRunning && backgroundLayer.isValid())
        refreshRemappedBackground();
}
