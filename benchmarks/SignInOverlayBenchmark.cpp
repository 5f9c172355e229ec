/*
 * Times whole-tree paints of the sign-in overlay into an off-screen image. A temporary data root
 * comes first, then a processor, then the overlay built on that processor's parameters. One
 * untimed paint precedes the loop; each timed pass then advances the background's clock and paints
 * everything again.
 */
#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/signin/AuthLandingOverlay.h"
#include "ui/signin/AuthSignupDialog.h"
#include "ui/theme/backgrounds/AtmosphericBackground.h"
#include "ui/theme/backgrounds/BackgroundStyleBase.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

#include <benchmark/benchmark.h>

#include <memory>

// One frame of the sign-in overlay at 1380 x 900 at its log-in form: the animated background
// moves on by one tick, the dialog comes from its buffered image.
static void signInOverlayFrame (benchmark::State& state)
{
    // The fresh Uuid gives every run its own folder, so the recursive delete at the end removes
    // only this run's data.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString());
    folder.createDirectory();
    {
        ScopedDataRootOverride root { folder };
        auto processor = std::make_unique<YSRALimiterAudioProcessor>();
        auto overlay = std::make_unique<AuthLandingOverlay> (processor->getParameters());
        overlay->setBounds (0, 0, 1380, 900);
        overlay->setStage (AuthLandingOverlay::LogInForm);
        juce::Image target (juce::Image::ARGB, 1380, 900, true);

        auto minutes = 0.37f;
        const auto advance = [&overlay, &minutes]
        {
            // The clock counts minutes and a tick is 0.1 s: 0.37 (22.2 s) becomes about 0.3717
            // after one call.
            minutes += 0.1f / 60.0f;
            auto* style = overlay->getBackground() != nullptr ? overlay->getBackground()->getStyle() : nullptr;
            if (auto* base = dynamic_cast<BackgroundStyleBase*> (style))
                base->setStoredAnimationTime (minutes);
            else if (auto* orbs = dynamic_cast<AtmosphericBackground*> (style))
                orbs->setStoredAnimationTime (minutes);
            // A style of neither type keeps its time but is still repainted.
            if (style != nullptr)
                style->repaint();
        };

        {
            // The dialog's buffer and the picture styles' scenes are built once: not part of a frame.
            juce::Graphics g (target);
            overlay->paintEntireComponent (g, true);
        }

        for (auto _ : state)
        {
            advance();
            juce::Graphics g (target);
            overlay->paintEntireComponent (g, true);
            benchmark::ClobberMemory();
        }
        // The label tells whether the dialog was visible, since timings with and without it are
        // not comparable.
        state.SetLabel (overlay->getSignupDialog() != nullptr && overlay->getSignupDialog()->isVisible() ? "log-in form" : "no dialog");
        // The overlay goes before the processor whose parameters it was given.
        overlay.reset();
        processor.reset();
    }
    folder.deleteRecursively();
}
BENCHMARK (signInOverlayFrame)->Unit (benchmark::kMillisecond);
