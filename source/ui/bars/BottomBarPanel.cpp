/*
 * Runs the editor's bottom bar: the menu and language buttons, up to three status pills in the
 * middle and a migration pill on the right. Status changes all go through setStatus(), which lays
 * the bar out again only when something visible changed. Parameter changes are first stored in
 * atomic flags and taken on the message thread, by a post or by a fast poll; a slower timer
 * rereads the other statuses. Both timers run only while the bar is showing. The migration pill
 * follows the processor's migration registry through a listener, and clicking it opens a dialog
 * that the bar owns.
 */
#include "ui/bars/BottomBarPanel.h"

#include "ui/bars/BottomBarTexts.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/foundation/widgets/WidgetIcons.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeManager.h"

namespace
{
constexpr int statusTimerMilliseconds = 500;
// The poll bounds how long a change flagged on another thread waits while the bar is showing; it
// is much shorter than the status interval so that automation shows promptly.
constexpr int parameterPollMilliseconds = 10;
constexpr int statusGap = 8;
const juce::Colour hiddenStatusColour { 0x80FFFFFFu };

// Looks the text up on every call, so a caller that runs again after a language change gets the
// new wording.
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

juce::Font statusFont()
{
    return juce::Font (12.0f, juce::Font::bold);
}

// The bar's language refresh may set the language itself, which calls it again.
bool localeRefreshRunning = false;

// HSP brightness of the theme's background above one half.
bool isLightBackground()
{
    const auto c = Theme::ThemeManager::getInstance().getBasePalette().background;
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b) > 0.5f;
}
} // namespace

BottomBarPanel::BottomBarPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("BottomBarPanel");
    setCardCached (true);
    LocaleManager::getInstance().addListener (this);
    parameters.state.addListener (this);
    setBorderThickness (1.4f);
    repaint();

    // The labels start hidden and let clicks through. setStatus() shows them, and paintContent()
    // draws their pills behind them.
    for (auto* label : { &adaptiveInputLabel, &playerStatusLabel, &peakDetectionWarningLabel })
    {
        label->setFont (statusFont());
        label->setJustificationType (juce::Justification::centred);
        label->setMinimumHorizontalScale (0.7f);
        label->setInterceptsMouseClicks (false, false);
        label->setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
        addChildComponent (*label);
    }

    // The menu and the language button must exist before the first setStatus() call below, because
    // that can run resized(), which uses both without a null check.
    bottomMenu = std::make_unique<BottomMenuComponent> (parameters);
    addAndMakeVisible (*bottomMenu);

    languageMenuLook = std::make_unique<BarMenuLookAndFeel>();

    languageButton = std::make_unique<HorizontalButtonWToggle> (juce::String());
    // A click opens the menu and must not leave the button in a toggled state.
    languageButton->setClickingTogglesState (false);
    languageButton->setIconSvg (WidgetIcons::language());
    languageButton->useSecondaryToggle();
    languageButton->setTooltip (getLocalizedTooltip (BottomBarTexts::languageTooltip, parameters));
    // The callback holds a safe pointer instead of this, so a call that comes after the bar is
    // gone does nothing.
    languageButton->onClick = [safe = SafeBar (this)]
    {
        if (auto* bar = safe.getComponent())
            bar->showLanguagePopupMenu();
    };
    languageButton->onSecondaryToggleChanged = [safe = SafeBar (this)] (bool on)
    {
        if (! on)
            return;
        // The pointer is resolved again after this call, since the bar may be deleted while the
        // menu is being shown.
        if (auto* bar = safe.getComponent())
            bar->showLanguagePopupMenu();
        // The switch never stays on: it is a second handle of the menu.
        if (auto* bar = safe.getComponent())
        {
            // Switched back without a notification, so that the reset does not run this callback
            // once more.
            bar->languageButton->setSecondaryToggleOn (false, juce::dontSendNotification);
            bar->languageButton->repaint();
        }
    };
    addAndMakeVisible (*languageButton);

    rebuildLanguageTables();

    if (hasParameter ("demoPlayerEnabled"))
        parameters.addParameterListener ("demoPlayerEnabled", this);
    // The answer is remembered so that the destructor removes exactly the listener that was added
    // here.
    listensToLanguage = hasParameter ("current_language");
    if (listensToLanguage)
        parameters.addParameterListener ("current_language", this);

    // The listener reports changes only, so the value the parameter already has must be read once.
    if (hasParameter ("demoPlayerEnabled"))
        setInternalAudioPlayerStatus (readPlayerEnabled());

    // The pill does not exist yet, so this first run skips the pill part and fills in the language
    // button and the statuses.
    localeChanged();
    updatePeakDetectionWarning();
    updateAdaptiveInputStatus();

    migrationPill = std::make_unique<HorizontalButton> (text ("migration_pill_label"));
    migrationPill->setFontHeight (12.0f);
    migrationPill->setClickingTogglesState (false);
    migrationPill->onClick = [safe = SafeBar (this)]
    {
        if (auto* bar = safe.getComponent())
            bar->showMigrationDialog();
    };
    addChildComponent (*migrationPill);

    // The registry may tell from whichever thread refreshed it; the pill changes here only.
    registryListenerId = processor.getMigrations().addListener ([safe = SafeBar (this)]
        {
            // On the message thread the pill changes at once, before the registry's notification
            // returns. From another thread the work is posted, and whether the bar still exists is
            // decided when the posted call runs.
            if (juce::MessageManager::existsAndIsCurrentThread())
            {
                if (auto* bar = safe.getComponent())
                    bar->updateMigrationPill();
                return;
            }
            juce::MessageManager::callAsync ([safe]
                {
                    if (auto* bar = safe.getComponent())
                        bar->updateMigrationPill(); }); });

    // The listener is already registered, so changes made by this run reach the pill. The explicit
    // update after it covers a run that reports nothing.
    processor.getMigrations().runAutomaticMigrations();
    updateMigrationPill();

    // A bar that is not yet in a visible window starts no timers here; visibilityChanged() and
    // parentHierarchyChanged() ask again later.
    updateTimerState();
}

BottomBarPanel::~BottomBarPanel()
{
    // The timer and the listeners go first, so that none of them calls into the bar while its
    // children are being destroyed.
    stopTimer();
    processor.getMigrations().removeListener (registryListenerId);
    // The dialog is a child of the top-level component, not of the bar, so it would not disappear
    // with the bar's own children.
    migrationDialog.reset();
    LocaleManager::getInstance().removeListener (this);
    parameters.state.removeListener (this);
    if (hasParameter ("demoPlayerEnabled"))
        parameters.removeParameterListener ("demoPlayerEnabled", this);
    if (listensToLanguage)
        parameters.removeParameterListener ("current_language", this);

    // Closes an open language menu; its result then finds no bar.
    juce::PopupMenu::dismissAllActiveMenus();
    languageButton->onClick = nullptr;
    languageButton->onSecondaryToggleChanged = nullptr;

    // The look goes last: JUCE requires a LookAndFeel to outlive the components that draw with it.
    bottomMenu.reset();
    languageButton.reset();
    languageMenuLook.reset();
}

//==============================================================================
void BottomBarPanel::resized()
{
    // Space is cut from both ends and the rest is left for the statuses. A bar 1000 px wide
    // without the pill keeps 1000 - 394 = 606 px for them; the pill takes at least another 84.
    const auto bar = getLocalBounds().reduced (5);
    auto area = bar;

    bottomMenu->setBounds (area.removeFromLeft (80).withSizeKeepingCentre (80, 30));
    bottomMenu->setVisible (true);
    bottomMenu->positionPopup();
    area.removeFromLeft (statusGap);

    languageButton->setBounds (area.removeFromLeft (62).withSizeKeepingCentre (62, 30));
    languageButton->setVisible (true);
    area.removeFromLeft (statusGap);

    // An empty band at the right end, where the corner resizer sits.
    area.removeFromRight (70);

    // pillShown is set only in updateMigrationPill(), which returns early without a pill, so the
    // pointer is valid here.
    if (pillShown)
    {
        const auto textWidth = juce::roundToInt (statusFont().getStringWidthFloat (migrationPill->getButtonText()));
        // The width follows the text but does not drop below 78: a 60 px text gives 88, a 40 px
        // text gives 78.
        migrationPill->setBounds (area.removeFromRight (juce::jmax (textWidth + 28, 78)));
        area.removeFromRight (6);
    }
    else if (migrationPill != nullptr) // a status shown while the bar is built lays it out before the pill exists
    {
        migrationPill->setBounds ({});
    }

    area.removeFromRight (140 + statusGap);

    auto middle = area;
    middle.removeFromLeft (4);
    middle.removeFromRight (4);
    layoutStatusLabels (bar, middle);
}

// Places the shown labels side by side as one group. The group is centred on the whole bar and
// pushed aside only as far as needed to stay inside the middle area.
void BottomBarPanel::layoutStatusLabels (juce::Rectangle<int> barArea, juce::Rectangle<int> middle)
{
    std::vector<juce::Label*> shown;
    for (auto [label, flag] : { std::pair<juce::Label*, bool> { &adaptiveInputLabel, adaptiveInputShown },
             std::pair<juce::Label*, bool> { &playerStatusLabel, playerStatusShown },
             std::pair<juce::Label*, bool> { &peakDetectionWarningLabel, peakDetectionWarningShown } })
    {
        // Every label is emptied first, so a status that has just been hidden keeps no old bounds.
        label->setBounds ({});
        if (flag)
            shown.push_back (label);
    }

    if (shown.empty())
        return;

    std::vector<int> widths;
    for (auto* label : shown)
    {
        // Text width plus 34 px for the pill's rounded ends, capped at the middle area: a 100 px
        // text asks for 134.
        const auto preferred = (int) std::ceil (label->getFont().getStringWidthFloat (label->getText())) + 34;
        widths.push_back (juce::jlimit (0, juce::jmax (0, middle.getWidth()), preferred));
    }

    const auto n = (int) shown.size();
    const auto gaps = statusGap * (n - 1);
    // Example for a 1000 px bar without the pill, where the middle area runs from 167 to 773: a
    // width of 400 stays centred at x 300, while 600 would start at 200 and is pulled back to 173.
    // The inner jmax keeps the limits in order when the width exceeds the area.
    const auto centredX = [&] (int width)
    {
        const auto x = barArea.getX() + (barArea.getWidth() - width) / 2;
        return juce::jlimit (middle.getX(), juce::jmax (middle.getX(), middle.getRight() - width), x);
    };

    if (n == 1)
    {
        shown[0]->setBounds (centredX (widths[0]), middle.getY(), widths[0], middle.getHeight());
        return;
    }

    const auto available = juce::jmax (middle.getWidth() - gaps, 0);
    auto sum = 0;
    for (auto w : widths)
        sum += w;
    // Too wide a group is shrunk in proportion: widths of 200 and 300 with 400 available become
    // 160 and 240. Checking sum also rules out a division by zero.
    if (sum > available && sum > 0)
        for (auto& w : widths)
            w = juce::jmax (juce::roundToInt ((double) w * available / sum), 0);

    auto group = gaps;
    for (auto w : widths)
        group += w;

    // left counts down what remains of the group, so no label or gap can reach past its end. For
    // widths of 160 and 240 the group is 408: 160, a gap of 8, then the remaining 240.
    auto x = centredX (group);
    auto left = group;
    for (int i = 0; i < n; ++i)
    {
        const auto w = i == n - 1 ? left : juce::jmin (widths[(size_t) i], left);
        shown[(size_t) i]->setBounds (x, middle.getY(), w, middle.getHeight());
        x += w;
        left -= w;
        const auto gap = juce::jmin (statusGap, left);
        x += gap;
        left -= gap;
    }
}

//==============================================================================
void BottomBarPanel::paintContent (juce::Graphics& g)
{
    // The bar paints before its children, so pill and glow lie beneath the text that each label
    // draws itself.
    const juce::Colour fill = Theme::Colours::accentPrimary;
    const juce::Colour glow = Theme::Colours::accentViolet;
    for (auto [label, flag] : { std::pair<juce::Label*, bool> { &adaptiveInputLabel, adaptiveInputShown },
             std::pair<juce::Label*, bool> { &peakDetectionWarningLabel, peakDetectionWarningShown },
             std::pair<juce::Label*, bool> { &playerStatusLabel, playerStatusShown } })
    {
        if (! flag || ! label->isVisible())
            continue;
        drawStatusPillBackground (g, label->getBounds(), fill, glow, 0.45f);
        drawStatusTextGlow (g, *label, glow, 0.45f);
    }
}

void BottomBarPanel::drawStatusPillBackground (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour fill, juce::Colour glow,
    float e)
{
    // Also catches a label that the layout squeezed to zero width.
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return;

    const auto light = isLightBackground();
    // The pill is smaller than its label, by 2 px at each side and 7 px at top and bottom: a label
    // of 120 x 30 gets a pill of 116 x 16.
    const juce::Rectangle<float> r ((float) bounds.getX() + 2.0f, (float) bounds.getY() + 7.0f, (float) juce::jmax (bounds.getWidth() - 4, 0),
        (float) juce::jmax (bounds.getHeight() - 14, 0));
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;

    // e raises the opacity from a base value, and a light theme uses weaker values. For the 0.45
    // passed by paintContent() the fill alpha is 0.176 on light and 0.234 on dark.
    const auto fillAlpha = light ? 0.14f + 0.08f * e : 0.18f + 0.12f * e;
    const auto outlineAlpha = light ? 0.56f + 0.14f * e : 0.72f + 0.14f * e;
    const auto haloAlpha = light ? 0.06f + 0.06f * e : 0.14f + 0.10f * e;

    const juce::Rectangle<float> halo (r.getX() - 3.0f, r.getY() - 2.0f, juce::jmax (r.getWidth() + 6.0f, 0.0f),
        juce::jmax (r.getHeight() + 4.0f, 0.0f));
    // The halo extends 3 px beyond the pill at the sides and 2 px above and below. It is drawn
    // first so that the fill and the outline cover its middle.
    g.setColour (glow.withAlpha (haloAlpha));
    g.fillRoundedRectangle (halo, halo.getHeight() / 2.0f);

    g.setColour (fill.withAlpha (fillAlpha));
    g.fillRoundedRectangle (r, r.getHeight() / 2.0f);

    g.setColour (fill.interpolatedWith (glow, 0.25f).withAlpha (outlineAlpha));
    // The half-pixel inset puts the 1 px line on pixel centres, which keeps its straight edges
    // sharp.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f), juce::jmax (r.getHeight() - 1.0f, 0.0f),
        r.getHeight() / 2.0f, 1.0f);
}

void BottomBarPanel::drawStatusTextGlow (juce::Graphics& g, const juce::Label& label, juce::Colour glow, float e)
{
    if (label.getWidth() <= 0 || label.getHeight() <= 0 || label.getText().isEmpty())
        return;

    const auto light = isLightBackground();
    const auto glowAlpha = light ? 0.02f + 0.03f * e : 0.04f + 0.04f * e;
    const auto textAlpha = light ? 0.20f + 0.10f * e : 0.28f + 0.14f * e;
    const juce::Rectangle<int> t (label.getX() + 4, label.getY(), juce::jmax (label.getWidth() - 8, 0), label.getHeight());

    g.setFont (label.getFont());
    g.setColour (glow.withAlpha (glowAlpha));
    // Two faint copies of the text, one pixel above and one below, form the glow; the label's own
    // text later lands between them.
    g.drawFittedText (label.getText(), t.translated (0, -1), juce::Justification::centred, 1);
    g.setColour (Theme::Colours::textPrimary.withAlpha (textAlpha));
    g.drawFittedText (label.getText(), t.translated (0, 1), juce::Justification::centred, 1);
}

//==============================================================================
void BottomBarPanel::setStatus (juce::Label& label, bool& shownFlag, bool shown, const juce::String& newText, juce::Colour colour)
{
    const auto shownText = shown ? newText : juce::String();
    // Must be worked out before the lines below overwrite the label's text and the flag. It keeps
    // the half-second timer from laying the bar out on every tick.
    const auto changed = shown != shownFlag || shownText != label.getText();
    label.setText (shownText, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
    shownFlag = shown;
    label.setVisible (shown);
    if (changed)
    {
        // The whole bar is laid out, because one status appearing or changing its width moves the
        // others too.
        resized();
        repaint();
    }
}

void BottomBarPanel::updateAdaptiveInputStatus()
{
    // A callback that was never set counts as not analysing.
    const auto analysing = isAdaptiveInputAnalysing != nullptr && isAdaptiveInputAnalysing();
    setStatus (adaptiveInputLabel, adaptiveInputShown, analysing, text ("bottombar_adaptive_input_gain_analyzing"),
        analysing ? juce::Colour (Theme::Colours::textPrimary) : hiddenStatusColour);
}

void BottomBarPanel::setInternalAudioPlayerStatus (bool enabled)
{
    setStatus (playerStatusLabel, playerStatusShown, enabled, text ("bottombar_internal_audio_player_enabled"),
        enabled ? juce::Colour (Theme::Colours::textPrimary) : hiddenStatusColour);
}

void BottomBarPanel::updatePeakDetectionWarning()
{
    // The engine's own wording, in capitals; its reasons are not translated.
    const auto line = processor.getPeakDetectionForceText();
    setStatus (peakDetectionWarningLabel, peakDetectionWarningShown, line.isNotEmpty(), toDisplayUpperCase (line), Theme::Colours::textPrimary);
}

bool BottomBarPanel::readPlayerEnabled() const
{
    // getValue() is the normalised 0 to 1 value, so 0.5 separates off from on. A missing parameter
    // reads as off.
    auto* parameter = parameters.getParameter ("demoPlayerEnabled");
    return parameter != nullptr && parameter->getValue() > 0.5f;
}

//==============================================================================
void BottomBarPanel::updateMigrationPill()
{
    if (migrationPill == nullptr)
        return;

    using Migration::Trigger;
    auto& registry = processor.getMigrations();

    auto announced = false, ready = false;
    auto pending = 0;
    for (const auto& entry : registry.pending())
    {
        // Silent migrations and entries without a definition never make the pill appear and do not
        // add to its count.
        if (entry.definition == nullptr || entry.definition->trigger == Trigger::automaticSilent)
            continue;
        announced = true;
        // One unblocked entry is enough. A blocked entry with count 3 and a free one with count 4
        // give ready and a total of 7.
        ready = ready || ! entry.isBlocked();
        pending += entry.count;
    }

    auto doneCount = 0;
    const auto& runs = registry.completedRuns();
    // Runs before the baseline were there when the dialog was last opened. With 5 runs and a
    // baseline of 3, only those at index 3 and 4 are considered, and of these the announced ones
    // that migrated something.
    for (auto i = migrationResultsBaseline; i < runs.size(); ++i)
        if (const auto* definition = registry.find (runs[i].id);
            definition != nullptr && definition->trigger == Trigger::automaticAnnounced && runs[i].result.migrated > 0)
            ++doneCount;

    // Waiting work takes precedence: finished runs are announced only when nothing is pending any
    // more.
    const auto done = ! announced && doneCount > 0;
    const auto visible = announced || done;

    const auto withCount = [] (const char* key, int count)
    {
        juce::StringPairArray values;
        values.set ("{count}", juce::String (count));
        return replacePlaceholders (text (key), values);
    };

    if (done)
        migrationPill->setButtonText (text ("migration_pill_label_done"));
    else if (pending > 0)
        migrationPill->setButtonText (withCount ("migration_pill_label_count", pending));
    else
        migrationPill->setButtonText (text ("migration_pill_label"));

    // Entries that are all blocked show the pill without a pulse, as there is nothing to start
    // yet.
    migrationPill->setAttentionPulse (visible && (ready || done));

    if (done)
        migrationPill->setTooltip (withCount ("migration_pill_tooltip_done", doneCount));
    else
        migrationPill->setTooltip (withCount (ready ? "migration_pill_tooltip_ready" : "migration_pill_tooltip_blocked", pending));

    migrationPill->setVisible (visible);
    // Set before resized(), which reads this flag to decide whether the pill gets space.
    pillShown = visible;
    resized();
}

void BottomBarPanel::showMigrationDialog()
{
    // Placed on the top-level component so that the dialog can cover the editor instead of being
    // clipped to the bar. For a component without a parent JUCE returns the component itself.
    auto* top = getTopLevelComponent();
    auto dialog = std::make_unique<MigrationDialog> (processor.getMigrations(), juce::String(), juce::String());
    dialog->setVisible (true);
    top->addChildComponent (*dialog);
    // Leaves at least 16 px on each side: in a 400 px wide editor the dialog is at most 368 px
    // wide.
    dialog->centreWithSize (juce::jmin (top->getWidth() - 32, dialog->getWidth()), juce::jmin (top->getHeight() - 32, dialog->getHeight()));
    dialog->toFront (true);

    // Destroys a dialog that is still open from an earlier click, so the bar owns one at a time.
    migrationDialog = std::move (dialog);
    // Bound to this dialog: its close is posted, and must not take a dialog opened since along.
    migrationDialog->onClose = [safe = SafeBar (this), which = juce::Component::SafePointer<MigrationDialog> (migrationDialog.get())]
    {
        if (auto* bar = safe.getComponent(); bar != nullptr && bar->migrationDialog.get() == which.getComponent())
            bar->migrationDialog.reset();
    };

    // Marks every run so far as seen. The update that follows therefore drops the finished
    // message, and the pill hides unless something is still pending.
    migrationResultsBaseline = processor.getMigrations().completedRuns().size();
    updateMigrationPill();
}

//==============================================================================
void BottomBarPanel::refreshMenuPopupPlacement()
{
    if (bottomMenu != nullptr && bottomMenu->isOpen())
        bottomMenu->positionPopup();
}

void BottomBarPanel::refreshTheme()
{
    // Labels keep a copy of their colour, so it is written again here; the status calls below then
    // give hidden ones their own colour back.
    for (auto* label : { &adaptiveInputLabel, &playerStatusLabel, &peakDetectionWarningLabel })
        label->setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
    if (hasParameter ("demoPlayerEnabled"))
        setInternalAudioPlayerStatus (readPlayerEnabled());
    updateAdaptiveInputStatus();
    bottomMenu->refreshTheme();
    languageButton->refreshTheme();
    if (migrationPill != nullptr)
        migrationPill->refreshTheme();
    if (migrationDialog != nullptr)
        migrationDialog->refreshTheme();
    repaint();
}

void BottomBarPanel::localeChanged()
{
    // Components change on the message thread only.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Runs the whole method again on the message thread; nothing of the bar is touched on the
        // calling one.
        post (this, [] (BottomBarPanel& bar)
            { bar.localeChanged(); });
        return;
    }

    // Stands before the re-entry check, so a nested call also brings the pill's texts up to date.
    if (migrationPill != nullptr)
    {
        migrationPill->setButtonText (text ("migration_pill_label"));
        updateMigrationPill();
    }

    if (localeRefreshRunning)
        return;
    // The setter restores the flag on every way out of the method, so a later language change is
    // not blocked.
    const juce::ScopedValueSetter<bool> running (localeRefreshRunning, true);

    if (hasParameter ("demoPlayerEnabled"))
        setInternalAudioPlayerStatus (readPlayerEnabled());
    updateAdaptiveInputStatus();
    languageButton->setButtonText ({});
    languageButton->setTooltip (getLocalizedTooltip (BottomBarTexts::languageTooltip, parameters));
    syncLanguageFromParameter (false);
    repaint();
}

void BottomBarPanel::parameterChanged (const juce::String& parameterId, float newValue)
{
    // Host automation may arrive on the audio thread: there only a flag is raised, which the
    // message thread's poll takes (a post allocates and locks). Components change on the
    // message thread only, and after this call returns.
    if (parameterId == "demoPlayerEnabled")
        pendingPlayerStatus.store (newValue > 0.5f ? 1 : 0);
    else if (parameterId == "current_language")
        pendingLanguageSync.store (true);
    else
        return;

    // On the message thread the change is taken soon by a post, without waiting for the poll,
    // which does not run while the bar is hidden. If both get to it, the second finds the flags
    // already cleared.
    if (juce::Thread::getCurrentThreadId() == messageThreadId)
        post (this, [] (BottomBarPanel& bar)
            { bar.takePendingParameterChanges(); });
}

void BottomBarPanel::takePendingParameterChanges()
{
    // exchange reads and clears in one step, so a change arriving just afterwards stays flagged
    // for the next round. -1 means no change, 0 off and 1 on; several changes between two rounds
    // leave only the latest.
    if (const auto player = pendingPlayerStatus.exchange (-1); player >= 0)
        setInternalAudioPlayerStatus (player == 1);
    if (pendingLanguageSync.exchange (false))
        syncLanguageFromParameter (true);
}

void BottomBarPanel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != juce::Identifier ("profile_sync_last_success_ms"))
        return;

    // Posted so that the migrations run after the tree has finished notifying its listeners. Their
    // outcome reaches the pill through the registry listener.
    post (this, [] (BottomBarPanel& bar)
        { bar.processor.getMigrations().runAutomaticMigrations(); });
}

void BottomBarPanel::timerCallback()
{
    // Both calls end in setStatus(), so a tick without news causes no layout.
    updatePeakDetectionWarning();
    updateAdaptiveInputStatus();
    if (peakDetectionWarningShown || playerStatusShown)
        repaint();
}

void BottomBarPanel::updateTimerState()
{
    // The statuses are read again when the bar shows, then every half second while it does;
    // parameter changes made off the message thread likewise.
    if (isShowing())
    {
        // The check keeps repeated calls from restarting the interval. Reading before starting
        // shows current statuses at once instead of after the first 500 ms.
        if (! isTimerRunning())
        {
            timerCallback();
            startTimer (statusTimerMilliseconds);
        }
        if (! parameterPoll.isTimerRunning())
        {
            // Collects changes that were flagged while the bar was hidden and no poll was running.
            takePendingParameterChanges();
            parameterPoll.startTimer (parameterPollMilliseconds);
        }
    }
    else
    {
        stopTimer();
        // Changes made from now on stay in the atomic flags until the bar shows again.
        parameterPoll.stopTimer();
    }
}

void BottomBarPanel::visibilityChanged()
{
    updateTimerState();
}

// Whether the bar is showing depends on its parents and window as well as on its own visibility,
// so being added or removed needs the same check.
void BottomBarPanel::parentHierarchyChanged()
{
    updateTimerState();
}
