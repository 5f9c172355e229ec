/*
 * Builds the optimisation data page, keeps its texts and colours current and places its header and
 * content. The constructor creates the children first and only then calls localeChanged() and
 * refreshTheme(), which fill in the texts and colours and dereference both child pointers. Calls
 * to prepareToShow() and localeChanged() from other threads are posted to the message thread and
 * start over there.
 */
#include "ui/navigation/OptimizationDataPanel.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/widgets/IconHelpers.h"
#include "ui/meters/OptimizationPanel.h"
#include "ui/theme/ThemeColours.h"

namespace
{
constexpr const char* closeIcon = "M18.3 5.71 16.89 4.3 12 9.17 7.11 4.3 5.7 5.71 10.59 10.6 5.7 15.49 7.11 16.9 12 12.01 16.89 16.9 18.3 15.49 13.41 10.6z";

// One entry per language, picked by pickLocalisedText(). A language added here needs an entry in
// closeTooltips as well.
LocalisedTextTable titles = { "OPTIMIZATION DATA", "ДАННЫЕ ОПТИМИЗАЦИИ", "最適化データ", "DADOS DE OTIMIZAÇÃO", "OPTIMIERUNGSDATEN",
    "DATOS DE OPTIMIZACIÓN", "DONNÉES D'OPTIMISATION" };
LocalisedTextTable closeTooltips = { "X", "X", "X", "X", "X", "X", "X" };

constexpr int inset = 12;
constexpr int headerHeight = 34;
constexpr int closeSize = 30;
constexpr int titleGap = 8;
constexpr int contentGap = 12;
} // namespace

OptimizationDataPanel::OptimizationDataPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& processor)
    : parameters (p)
{
    setName ("OptimizationDataPanel");
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    LocaleManager::getInstance().addListener (this);

    title.setFont (juce::Font (15.0f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centredLeft);
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setName ("OptimizationDataClose");
    closeButton->setIconSvg (makeIconSvg (closeIcon));
    closeButton->setIconMode (ToggleIconButtonComponent::outline);
    closeButton->setClickingTogglesState (false);
    closeButton->onClick = [safe = SafePanel (this)]
    {
        // onCloseRequested may be unset, and calling an empty std::function would throw.
        if (auto* panel = safe.getComponent(); panel != nullptr && panel->onCloseRequested)
            panel->onCloseRequested();
    };
    addAndMakeVisible (*closeButton);

    optimizationPanel = std::make_unique<OptimizationPanel> (parameters, processor);
    addAndMakeVisible (*optimizationPanel);

    // The title and the tooltip have no text until this call.
    localeChanged();
    refreshTheme();
}

OptimizationDataPanel::~OptimizationDataPanel()
{
    // Goes first, since localeChanged() uses the two children released below.
    LocaleManager::getInstance().removeListener (this);
    closeButton->onClick = nullptr;
    optimizationPanel.reset();
    closeButton.reset();
}

void OptimizationDataPanel::prepareToShow()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // The panel may be deleted before the posted call runs; the safe pointer is then null and
        // nothing happens.
        juce::MessageManager::callAsync ([safe = SafePanel (this)]
            {
                if (auto* panel = safe.getComponent())
                    panel->prepareToShow(); });
        return;
    }

    optimizationPanel->updateMetrics();
}

void OptimizationDataPanel::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = SafePanel (this)]
            {
                if (auto* panel = safe.getComponent())
                    panel->localeChanged(); });
        return;
    }

    title.setText (pickLocalisedText (titles, parameters), juce::dontSendNotification);
    closeButton->setTooltip (pickLocalisedText (closeTooltips, parameters));
    // The inner panel gets its language change from here, after the header's own texts.
    optimizationPanel->localeChanged();
}

void OptimizationDataPanel::refreshTheme()
{
    title.setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
    closeButton->refreshTheme();
    optimizationPanel->repaint();
    repaint();
}

// Each part takes at most what the parts before it left over, so the widths and heights passed on
// never turn negative. For 300 x 200 the inner area is 276 x 176: the close button sits at x =
// 258, y = 14, the title is 276 - 30 - 8 = 238 wide, and the content starts at y = 58 with a
// height of 130.
void OptimizationDataPanel::resized()
{
    const auto innerWidth = juce::jmax (0, getWidth() - 2 * inset);
    const auto innerHeight = juce::jmax (0, getHeight() - 2 * inset);
    const auto header = juce::jmin (innerHeight, headerHeight);

    const auto closeWidth = juce::jmin (innerWidth, closeSize);
    closeButton->setBounds (inset + innerWidth - closeWidth, inset + (header - closeSize) / 2, closeWidth, closeSize);

    // The gap is limited to the width beside the button, so the title ends at zero width in a very
    // narrow panel.
    const auto titleWidth = innerWidth - closeWidth - juce::jmin (innerWidth - closeWidth, titleGap);
    title.setBounds (inset, inset, titleWidth, header);

    const auto gap = juce::jmin (innerHeight - header, contentGap);
    optimizationPanel->setBounds (inset, inset + header + gap, innerWidth, innerHeight - header - gap);
}
