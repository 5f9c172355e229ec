/*
 * Runs the top bar: logo and title on the left, the preset control in the middle with the bypass
 * toggle beside it, and in the stand-alone program an audio settings button and a mute text on the
 * right. The constructor builds the pieces, registers the bar as a listener and ends with
 * localeChanged(). Changes of mute state, language and title all end in resized(), which alone
 * decides what fits and what is hidden. Calls that may come from another thread first go through
 * postedToMessageThread(). The destructor undoes the registrations before the members go.
 */
#include "ui/bars/TopBarPanel.h"

#include "ui/bars/TopBarTexts.h"
#include "ui/foundation/ParameterAttachments.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/widgets/WidgetIcons.h"
#include "ui/theme/ThemeColours.h"

#include <BinaryData.h>

namespace
{
// The preset control keeps this width at every bar size; resized() moves it and hides its
// neighbours instead of shrinking it.
constexpr int presetControlWidth = 520;
constexpr int rowItemHeight = 30;
// The preset control, a gap of 5 and the 30 px bypass toggle.
constexpr int presetAndBypassWidth = 555;

juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}
} // namespace

// Both pointers must be non-null, since the initialiser list turns them into references. The
// processor also decides, once and for good, whether the stand-alone pieces are built.
TopBarPanel::TopBarPanel (juce::AudioProcessorValueTreeState* p, YSRALimiterAudioProcessor* proc)
    : RoundedPanelBase (15.0f)
    , parameters (*p)
    , processor (*proc)
    , standalone (runsAsStandalone (*proc))
{
    jassert (p != nullptr && proc != nullptr);
    setName ("TopBarPanel");
    setCardCached (true);
    LocaleManager::getInstance().addListener (this);

    logoSource = juce::ImageCache::getFromMemory (BinaryData::Logo_R_White_png, BinaryData::Logo_R_White_pngSize);
    // The logo must be tinted and set before the first layout, because resized() takes its
    // proportions from the drawable.
    refreshLogoImage();
    addAndMakeVisible (logoImage);

    addAndMakeVisible (titleLabel);
    titleLabel.setText (text ("topbarpanel_plugin_title"), juce::dontSendNotification);
    titleLabel.setFont (juce::Font (24.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setBorderSize ({});
    syncTitleColour();

    bypassToggle = std::make_unique<ToggleIconButtonComponent>();
    addAndMakeVisible (*bypassToggle);
    bypassToggle->setName ("BYPASS");
    bypassToggle->setIconSvg (WidgetIcons::block());
    bypassToggle->setIconPadding (6.0f);
    bypassToggle->setClickingTogglesState (true);
    bypassAttachment = makeButtonAttachment (parameters, "bypass", *bypassToggle);

    setBorderThickness (1.4f);

    presetCategoryDropDown = std::make_unique<RoundedDropDownContainer>();
    presetCategoryDropDown->setTextScale (14.0f);
    presetCategoryDropDown->addListener (this);

    menuLookAndFeel = std::make_unique<PresetCategoryMenuLookAndFeel>();

    rebuildPresetCategoryList();
    // localeChanged(), refreshTheme() and resized() use this control and the bypass toggle without
    // a null test, so both are built before any of those can run from here.
    buildPresetControl();

    // ValueTree listeners belong to the one ValueTree object they were added to, so the destructor
    // has to remove this one from parameters.state as well and not from a copy.
    parameters.state.addListener (this);
    processor.addProductStateListener (this);

    refreshPresetDisplay();
    refreshProductStateButtons();

    if (standalone)
        buildStandalonePieces();

    // Names and tooltips from the start, not only after the first language switch.
    localeChanged();
}

// The control reports in two ways: a press on its main part arrives in buttonClicked(), while the
// arrows and the slot row use the callbacks set here. The callbacks hold a safe pointer and do
// nothing once the bar has been deleted.
void TopBarPanel::buildPresetControl()
{
    presetControl = std::make_unique<HorizontalButtonWDualToggle> (text ("topbarpanel_preset"));
    addAndMakeVisible (*presetControl);
    presetControl->setButtonText (text ("topbarpanel_preset"));
    presetControl->setFontHeight (16.0f);
    presetControl->setClickingTogglesState (false);
    presetControl->setLeadingToggleEnabled (true);
    presetControl->setUpToggleEnabled (true);
    presetControl->setDownToggleEnabled (true);
    presetControl->setSlotRowEnabled (true);
    presetControl->addListener (this);

    // Each arrow acts as a push button: it is cleared again after its action.
    presetControl->onLeadingToggle = [safe = SafeBar (this)] (bool pressed)
    {
        auto* bar = safe.getComponent();
        // Only the switch to on counts as a press; a report of the switch to off is ignored.
        if (bar == nullptr || ! pressed)
            return;

        // A second press while the category menu is showing closes it instead of opening another.
        if (bar->presetCategoryMenuShowing)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            bar->presetCategoryMenuShowing = false;
        }
        else
        {
            bar->showPresetCategoryPopupMenu();
        }

        // The bar is looked up again because it may have gone during the action. Clearing without
        // a notification keeps this callback from being run by its own reset.
        if (auto* still = safe.getComponent())
            still->presetControl->setLeadingToggleOn (false, juce::dontSendNotification);
    };

    // The up arrow steps back, the down arrow forward.
    presetControl->onUpToggle = [safe = SafeBar (this)] (bool pressed)
    {
        if (auto* bar = safe.getComponent(); bar != nullptr && pressed)
            bar->stepPreset (-1);
        // Fetched anew after the step, for the same reason as with the leading arrow.
        if (auto* bar = safe.getComponent())
            bar->presetControl->setUpToggleOn (false, juce::dontSendNotification);
    };

    presetControl->onDownToggle = [safe = SafeBar (this)] (bool pressed)
    {
        if (auto* bar = safe.getComponent(); bar != nullptr && pressed)
            bar->stepPreset (1);
        if (auto* bar = safe.getComponent())
            bar->presetControl->setDownToggleOn (false, juce::dontSendNotification);
    };

    presetControl->onSlotAction = [safe = SafeBar (this)] (HorizontalButtonWDualToggle::ProductStateActionButton action)
    {
        if (auto* bar = safe.getComponent())
            bar->handleProductStateAction ((int) action);
    };
}

// Called once, from the constructor, and only in the stand-alone program; in a plug-in both
// pointers stay null, which the other methods test for.
void TopBarPanel::buildStandalonePieces()
{
    audioSettingsButton = std::make_unique<ToggleIconButtonComponent>();
    audioSettingsButton->setName (text ("top_bar_audio_settings_button1"));
    audioSettingsButton->setClickingTogglesState (true);
    audioSettingsButton->setIconSvg (WidgetIcons::settings());
    audioSettingsButton->setIconPadding (6.0f);
    audioSettingsButton->setTooltip (text ("top_bar_audio_settings_button1"));
    audioSettingsButton->onClick = [safe = SafeBar (this)]
    {
        auto* bar = safe.getComponent();
        if (bar == nullptr)
            return;

        // The button has already changed its state when onClick runs, so on means that the user
        // has just asked for the settings to open.
        if (bar->audioSettingsButton->getToggleState())
            bar->openAudioSettings();
        else
            bar->closeAudioSettingsFromButton();
    };
    addAndMakeVisible (*audioSettingsButton);

    muteIndicatorLabel = std::make_unique<MuteIndicatorLabel>();
    muteIndicatorLabel->setTooltip (text ("mute_input_indicator_tooltip"));
    // The same switch as the audio drawer's: the window's mute, which tells every listener.
    muteIndicatorLabel->onClick = []
    {
        // The label is not changed here. The new state comes back through muteInputStateChanged(),
        // so the text also follows a mute switched elsewhere.
        if (auto* services = StandaloneServices::getInstance())
            services->setInputMuted (! services->isInputMuted());
    };
    muteIndicatorLabel->setFont (juce::Font (12.0f, juce::Font::plain));
    muteIndicatorLabel->setJustificationType (juce::Justification::centredRight);
    muteIndicatorLabel->setBorderSize ({});
    muteIndicatorLabel->setColour (juce::Label::textColourId, Theme::Colours::accentPrimary);
    // Added hidden; applyMuteState() and resized() show it when the input is muted.
    addChildComponent (*muteIndicatorLabel);
    muteIndicatorLabel->toBack();

    // Remembered so that the destructor can tell whether the services are still the ones it
    // registered with.
    muteSource = StandaloneServices::getInstance();
    if (muteSource != nullptr)
    {
        muteSource->addMuteInputListener (this);
        // The listener only hears of later changes, so the current state is fetched once. This
        // runs resized() during construction, which works because the preset control and the
        // bypass toggle exist by now.
        applyMuteState (muteSource->isInputMuted());
    }
}

TopBarPanel::~TopBarPanel()
{
    processor.removeProductStateListener (this);
    LocaleManager::getInstance().removeListener (this);
    // The services may have gone or been replaced before the bar. The stored pointer is therefore
    // only compared at first, and used only if it is still the current instance.
    if (muteSource != nullptr && StandaloneServices::getInstance() == muteSource)
        muteSource->removeMuteInputListener (this);

    parameters.state.removeListener (this);
    presetCategoryDropDown->removeListener (this);
    presetControl->removeListener (this);
    presetControl->onLeadingToggle = nullptr;
    presetControl->onUpToggle = nullptr;
    presetControl->onDownToggle = nullptr;
    presetControl->onSlotAction = nullptr;
    onAudioSettingsRequested = nullptr;
    onAudioSettingsClosed = nullptr;

    // A category menu still open would call back into a bar that has gone.
    if (presetCategoryMenuShowing)
        juce::PopupMenu::dismissAllActiveMenus();

    // The attachment refers to both the toggle and the parameters, so it is let go before the
    // toggle is destroyed.
    bypassAttachment.reset();
}

//==============================================================================
void TopBarPanel::setAudioSettingsButtonToggled (bool shouldBeOn)
{
    // If the call was posted, the same method runs again later on the message thread, so nothing
    // more may be done here.
    if (postedToMessageThread ([shouldBeOn] (TopBarPanel& bar)
            { bar.setAudioSettingsButtonToggled (shouldBeOn); }))
        return;

    // Without a notification onClick does not run, so the drawer's owner can bring the button in
    // line without opening or closing the drawer again.
    if (audioSettingsButton != nullptr)
        audioSettingsButton->setToggleState (shouldBeOn, juce::dontSendNotification);
}

bool TopBarPanel::isAudioSettingsButtonToggled() const noexcept
{
    return audioSettingsButton != nullptr && audioSettingsButton->getToggleState();
}

void TopBarPanel::closeAudioSettingsFromButton()
{
    // The button is cleared before the callback. If the callback leads to another layout,
    // resized() finds the button off and does not close the drawer a second time.
    setAudioSettingsButtonToggled (false);
    if (onAudioSettingsClosed)
        onAudioSettingsClosed();
}

// A handler set by the owner takes precedence and ends the call. Without one, the request goes to
// the stand-alone services, if there are any and the bar has a parent.
void TopBarPanel::openAudioSettings()
{
    if (onAudioSettingsRequested)
    {
        onAudioSettingsRequested();
        return;
    }

    // The stand-alone program's own device dialog, when its window offers one.
    if (getParentComponent() == nullptr)
        return;

    if (auto* services = StandaloneServices::getInstance())
        services->showNativeAudioSettingsDialog (*this, parameters);
}

void TopBarPanel::muteInputStateChanged (bool muted)
{
    if (postedToMessageThread ([muted] (TopBarPanel& bar)
            { bar.muteInputStateChanged (muted); }))
        return;

    applyMuteState (muted);
}

void TopBarPanel::applyMuteState (bool muted)
{
    if (muteIndicatorLabel == nullptr)
        return;

    // The text is emptied when the input is not muted because resized() judges by the text whether
    // the indicator is wanted. Visibility cannot serve for that, since resized() also hides the
    // label for lack of room.
    muteIndicatorLabel->setText (muted ? text ("mute_input_indicator") : juce::String(), juce::dontSendNotification);
    muteIndicatorLabel->setVisible (muted);
    if (audioSettingsButton != nullptr)
        audioSettingsButton->setAnimating (muted);
    // The indicator takes width from the right block, so its coming or going moves the other
    // pieces.
    resized();
}

//==============================================================================
void TopBarPanel::resized()
{
    // The content is inset by 10 at each side and 5 at top and bottom. The clamp keeps the sizes
    // from going negative before the bar has bounds.
    const auto cw = juce::jmax (0, getWidth() - 20);
    const auto ch = juce::jmax (0, getHeight() - 10);
    // Centres a 30 pixel row within the inset: at a height of 50, ch is 40 and the row runs from
    // 10 to 40.
    const auto rowY = ch / 2 - 10;

    // The right block: the mute text and the audio settings button (stand-alone only).
    const auto audioShown = audioSettingsButton != nullptr;
    const auto muteShown = audioShown && muteIndicatorLabel != nullptr && muteIndicatorLabel->getText().isNotEmpty();
    auto muteW = 0;
    // The half rounds the text width to the nearest pixel, and 4 pixels are added as slack.
    if (muteShown)
        muteW = (int) (muteIndicatorLabel->getFont().getStringWidthFloat (muteIndicatorLabel->getText()) + 0.5f) + 4;
    // The right block is the mute text, a gap of 5 and the 30 pixel button, or the button alone,
    // or nothing. The gap g before it exists only when the block does.
    const auto e = muteShown ? muteW + 35 : (audioShown ? 30 : 0);
    const auto g = e > 0 ? 5 : 0;
    const auto initialLimit = cw + 10 - e;
    auto limit = initialLimit;

    auto logoShown = false;
    auto logoW = 0, logoH = 0, logoY = 0;
    const auto logoBounds = logoImage.getDrawableBounds();
    if (logoBounds.getWidth() > 0.0f && logoBounds.getHeight() > 0.0f)
    {
        // The logo is at most 30 pixels high and its width follows from the image's proportions.
        // In a very low bar the height drops to zero or below, and the logo is left out.
        logoH = juce::jmin (ch - 6, 30);
        logoW = (int) (logoBounds.getWidth() / logoBounds.getHeight() * (float) logoH);
        logoY = ch / 2 - logoH / 2 + 5;
        logoShown = logoH > 0 && cw >= logoW + 5;
    }

    // Measured at the full size of 24 and not at the label's present font, so that shrinking the
    // title does not add up from one layout to the next.
    const auto tw = juce::Font (24.0f, juce::Font::bold).getStringWidthFloat (titleLabel.getText());

    // The preset control is centred unless the title and logo need more room on the left. At a
    // width of 1000, cw is 980 and the centred position is 490 + 10 - 260 = 240. The extra 1 makes
    // up for the fraction cut off the title's width.
    auto x = juce::jmax (cw / 2 + 10 - presetControlWidth / 2, (int) tw + (tw > 0.0f ? 1 : 0) + 15 + (logoShown ? logoW + 5 : 0));
    // Too far right, the control moves left until it, the bypass toggle and the gap end at the
    // limit, even if that cuts into the title's room.
    if (x + presetAndBypassWidth + g >= limit)
        x = limit - presetAndBypassWidth - g;

    auto hideMute = false, hideAudio = false, hideBypass = false;
    // With no room left to move, pieces are hidden in turn: mute text, audio button, bypass
    // toggle. An overlap of up to 5 pixels is accepted. For example, unmuted and without a logo, a
    // stand-alone bar 580 wide has cw 560, limit 540 and need 570; hiding the audio button raises
    // the limit to 570, so the bypass toggle stays.
    if (x <= 10)
    {
        x = 10;
        const auto need = g + 565;
        if (need > limit)
        {
            if (muteShown && need - limit > 5)
            {
                hideMute = true;
                limit = audioShown ? cw - 20 : cw + 10;
            }
            if (audioShown && need - limit > 5)
            {
                hideAudio = true;
                limit = cw + 10;
            }
            if (need - limit > 5)
                hideBypass = true;
        }
    }

    // A visible logo is not overlapped: the control starts 5 pixels after it. If the row then
    // passes the first limit, all three neighbours are hidden together.
    if (logoShown && x < logoW + 15)
    {
        x = logoW + 15;
        if (x + presetAndBypassWidth + g > initialLimit)
            hideMute = hideAudio = hideBypass = true;
    }

    // The title and logo share the space from 10 up to 5 pixels before the control; the inner
    // maximum keeps it from going negative.
    auto avail = juce::jmax (x - 5, 10) - 10;
    auto titleX = 10;
    logoImage.setVisible (logoShown);
    if (logoShown)
    {
        logoImage.setTransformToFit (juce::Rectangle<int> (10, logoY, logoW, logoH).toFloat(),
            juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
        const auto t = juce::jmin (logoW + 5, avail);
        titleX = 10 + t;
        avail -= t;
    }

    // Scales the font by the room there is: a title 200 wide at size 24 gets size 18 in 150
    // pixels. An empty title uses a factor of 1, which avoids a division by zero.
    const auto fitted = juce::jlimit (9.0f, 24.0f, (tw > 0.0f ? (float) avail / tw : 1.0f) * 24.0f);
    // With 75 pixels for that same title the size would be 9, below the smallest accepted, so the
    // title is hidden.
    if (avail < 24 || fitted <= 9.25f)
    {
        titleLabel.setVisible (false);
    }
    else
    {
        titleLabel.setFont (juce::Font (fitted, juce::Font::bold));
        titleLabel.setBounds (titleX, 5, avail, ch);
        titleLabel.setVisible (true);
    }

    presetControl->setBounds (x, rowY, presetControlWidth, rowItemHeight);
    bypassToggle->setVisible (! hideBypass);
    if (! hideBypass)
        bypassToggle->setBounds (x + presetControlWidth + 5, rowY, rowItemHeight, rowItemHeight);

    // Places the right block from the right edge inwards: first the mute text, then the audio
    // button to its left, or at the edge when there is no text.
    auto r = cw + 10;
    if (muteIndicatorLabel != nullptr)
    {
        const auto showMute = muteShown && ! hideMute;
        muteIndicatorLabel->setVisible (showMute);
        if (showMute)
        {
            muteIndicatorLabel->setBounds (r - muteW, rowY, muteW, rowItemHeight);
            r -= muteW + 5;
        }
    }

    if (audioSettingsButton != nullptr)
    {
        audioSettingsButton->setVisible (! hideAudio);
        if (! hideAudio)
            audioSettingsButton->setBounds (r - rowItemHeight, rowY, rowItemHeight, rowItemHeight);
        else if (audioSettingsButton->getToggleState())
            closeAudioSettingsFromButton(); // the drawer closes with its button
    }
}

//==============================================================================
void TopBarPanel::syncTitleColour()
{
    const juce::Colour colour = Theme::Colours::textPrimary;
    // Setting a label's colour makes it repaint, so an unchanged colour is not set again.
    if (titleLabel.findColour (juce::Label::textColourId) != colour)
        titleLabel.setColour (juce::Label::textColourId, colour);
}

// Keeps only the shape of the source: each pixel takes the given colour with the source's alpha,
// which replaces the colour's own. The result is a new image, so the source, shared through the
// image cache, is not changed. An invalid source gives an invalid image.
juce::Image TopBarPanel::tintImageWithColour (const juce::Image& source, juce::Colour colour)
{
    if (! source.isValid())
        return {};

    juce::Image result (juce::Image::ARGB, source.getWidth(), source.getHeight(), true);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < source.getHeight(); ++y)
    {
        for (int x = 0; x < source.getWidth(); ++x)
        {
            const auto* pixel = in.getPixelPointer (x, y);
            // A format without alpha counts as opaque throughout, so such an image would become a
            // plain filled rectangle.
            juce::uint8 a = 255;
            if (source.getFormat() == juce::Image::ARGB)
                a = reinterpret_cast<const juce::PixelARGB*> (pixel)->getAlpha();
            else if (source.getFormat() == juce::Image::SingleChannel)
                a = *pixel;

            // The framework's ARGB form is premultiplied already: premultiplied once more, soft
            // edges came out darker than the colour.
            const auto argb = colour.withAlpha (a).getPixelARGB();
            *reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y)) = a > 0 ? argb : juce::PixelARGB (0, 0, 0, 0);
        }
    }

    return result;
}

void TopBarPanel::refreshLogoImage()
{
    const juce::Colour colour = Theme::Colours::textPrimary;
    // Tinting visits every pixel, so it is done only when the colour has changed or there is no
    // valid result yet.
    if (logoTinted.isValid() && colour == logoColour)
        return;

    logoColour = colour;
    // Tinted from the untouched source each time, so repeated theme changes do not build on each
    // other.
    logoTinted = tintImageWithColour (logoSource, colour);
    logoImage.setImage (logoTinted);
    logoImage.repaint();
}

void TopBarPanel::refreshTheme()
{
    syncTitleColour();
    // The colour was set on the label as a fixed value and does not follow the theme by itself.
    if (muteIndicatorLabel != nullptr)
        muteIndicatorLabel->setColour (juce::Label::textColourId, Theme::Colours::accentPrimary);
    menuLookAndFeel->applyMenuColours();

    presetCategoryDropDown->refreshTheme();
    presetControl->refreshTheme();
    bypassToggle->refreshTheme();
    if (audioSettingsButton != nullptr)
        audioSettingsButton->refreshTheme();

    if (auto* services = StandaloneServices::getInstance(); services != nullptr && standalone)
        services->refreshNativeAudioSettingsDialogColours();

    refreshLogoImage();
    repaint();
}

void TopBarPanel::localeChanged()
{
    if (postedToMessageThread ([] (TopBarPanel& bar)
            { bar.localeChanged(); }))
        return;

    titleLabel.setText (text ("topbarpanel_plugin_title"), juce::dontSendNotification);
    bypassToggle->setName (pickLocalisedText (TopBarTexts::bypassName, parameters));

    if (audioSettingsButton != nullptr)
    {
        audioSettingsButton->setName (text ("top_bar_audio_settings_button1"));
        audioSettingsButton->setTooltip (text ("top_bar_audio_settings_button1"));
    }

    if (muteIndicatorLabel != nullptr)
    {
        muteIndicatorLabel->setTooltip (text ("mute_input_indicator_tooltip"));
        if (muteIndicatorLabel->isVisible())
            muteIndicatorLabel->setText (text ("mute_input_indicator"), juce::dontSendNotification);
    }

    presetControl->setName (pickLocalisedText (TopBarTexts::presetName, parameters));
    bypassToggle->setTooltip (getLocalizedTooltip (TopBarTexts::bypassTooltip, parameters));
    presetControl->setTooltip (getLocalizedTooltip (TopBarTexts::presetTooltip, parameters));
    setPresetTooltips();

    refreshPresetDisplay();
    rebuildPresetCategoryList();
    // The title's and the mute text's widths depend on the language, so the layout is worked out
    // again after the texts are set.
    resized();
    repaint();
}

void TopBarPanel::setPresetTooltips()
{
    using Control = HorizontalButtonWDualToggle;
    const auto slot = getLocalizedTooltip (TopBarTexts::slotTooltip, parameters);
    // The loop relies on the four slot values following one another in the enum.
    for (auto i = (int) Control::SlotA; i <= (int) Control::SlotD; ++i)
        presetControl->setSlotTooltip (i, slot);
    presetControl->setSlotTooltip (Control::Copy, getLocalizedTooltip (TopBarTexts::copyTooltip, parameters));
    presetControl->setSlotTooltip (Control::Undo, getLocalizedTooltip (TopBarTexts::undoTooltip, parameters));
    presetControl->setSlotTooltip (Control::Redo, getLocalizedTooltip (TopBarTexts::redoTooltip, parameters));

    // The leading arrow and the drop-down both concern the preset category, so they share one
    // tooltip.
    const auto category = getLocalizedTooltip (TopBarTexts::categoryTooltip, parameters);
    presetControl->setZoneTooltip (Control::leadingZone, category);
    presetControl->setZoneTooltip (Control::upZone, getLocalizedTooltip (TopBarTexts::previousTooltip, parameters));
    presetControl->setZoneTooltip (Control::downZone, getLocalizedTooltip (TopBarTexts::nextTooltip, parameters));
    presetCategoryDropDown->setTooltip (category);
}

// Only the control's main press is handled here; its arrows and slots come through the callbacks
// set in buildPresetControl().
void TopBarPanel::buttonClicked (juce::Button* button)
{
    if (button == presetControl.get())
        togglePresetBrowser();
}
