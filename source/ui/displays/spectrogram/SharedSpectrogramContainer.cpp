/*
 * Shows the spectrogram with two overlays: a card of drop-downs opened by the gear button, and a
 * panel of view sliders that fades in under the pointer. Both write to the plug-in parameters
 * through attachments. The spectrogram follows most of those parameters itself; the FFT size,
 * window and dB floor reach it through applySetting instead. The controls sit in arrays indexed by
 * Setting or view row, which the static tables must match in order. Setup builds all the controls
 * before the first layout or translation, since both touch each of them.
 */
#include "ui/displays/spectrogram/SharedSpectrogramContainer.h"

#include "ui/displays/common/ControlPanelPaint.h"
#include "ui/displays/common/DisplayColours.h"
#include "ui/displays/common/SettingsIcons.h"
#include "ui/displays/spectrogram/SpectrogramSettings.h"
#include "ui/foundation/ShowingWatcher.h"
#include "ui/foundation/SliderAndComboAttachments.h"

#include <cmath>

namespace
{
// One drop-down of the settings card: the locale key of its label, the parameter it is linked to
// and its item texts.
struct SettingInfo
{
    const char* labelKey;
    const char* parameterId;
    juce::StringArray items; // empty: translated window names
};

// s is a Setting value used as a plain index, so numSettings is out of range here.
const SettingInfo& settingInfo (int s)
{
    // Rows stand in the order of Setting: a new setting needs its row at the same position. The
    // item order matters too, as the window and dB floor are applied by index, while the FFT size
    // is read back from its text.
    static const SettingInfo table[] = {
        { "spectrogram_setting_fft_size", "spectrogram_fft_size", { "1024", "2048" } },
        { "spectrogram_setting_window", "spectrogram_window_type", {} },
        { "spectrogram_setting_average", "spectrogram_averaging", { "0.02", "0.1", "0.2", "0.3", "0.5", "0.7", "0.9", "1.0" } },
        { "spectrogram_setting_release", "spectrogram_release",
            { "10ms", "50ms", "100ms", "150ms", "200ms", "250ms", "300ms", "350ms", "400ms", "450ms", "500ms" } },
        // The parameter's own fourteen choices.
        { "spectrogram_setting_history", "spectrogram_history",
            { "30", "45", "60", "75", "90", "120", "150", "180", "240", "300", "360", "420", "480", "540" } },
        { "spectrogram_setting_slices", "spectrogram_slices", { "40", "60", "80", "100", "120", "160", "200", "240", "280", "320", "360" } },
        { "spectrogram_setting_fade", "spectrogram_fade",
            { "5%", "10%", "15%", "20%", "25%", "30%", "35%", "38%", "40%", "45%", "50%", "60%", "70%", "80%", "90%", "100%" } },
        { "spectrogram_setting_intensity", "spectrogram_intensity", { "40%", "50%", "60%", "70%", "80%", "90%", "100%" } },
        { "spectrogram_setting_db_floor", "spectrogram_db_floor", { "-40", "-60", "-80", "-100", "-120" } },
        { "spectrogram_setting_projection", "spectrogram_projection", { "Classic", "True 3D" } },
        { "spectrogram_setting_placement", "spectrogram_placement", { "Envelope Grid", "Envelope Fit", "Front Grid", "Front Anchor" } },
    };
    return table[s];
}

// One slider of the view panel: the name its row is built with, the locale key of its label, its
// parameter, then range, step and shown decimals. centred gives the row a centre value of 0.
struct RowInfo
{
    const char* name;
    const char* key;
    const char* parameterId;
    double minimum, maximum, step;
    int decimals;
    bool centred;
};

// The order must match the initial values listed in setupSettingsOverlay, which are picked by the
// same index.
const RowInfo rowInfo[] = {
    { "Yaw", "spectrogram_setting_yaw", "spectrogram_yaw", -180.0, 180.0, 0.1, 1, true },
    { "Pitch", "spectrogram_setting_pitch", "spectrogram_pitch", -180.0, 180.0, 0.1, 1, true },
    { "Roll", "spectrogram_setting_roll", "spectrogram_roll", 0.0, 360.0, 0.1, 1, false },
    { "Depth", "spectrogram_setting_view_depth", "spectrogram_depth", 0.0, 540.0, 1.0, 0, false },
    { "Perspective", "spectrogram_setting_perspective", "spectrogram_perspective", 0.5, 2.5, 0.01, 2, false },
};

// Item order of the window drop-down. applySetting passes index + 1 to windowTypeFromItemId, so
// moving a key here would make its text select another window.
const char* const windowKeys[] = { "spectrogram_window_rectangular", "spectrogram_window_triangular", "spectrogram_window_hann",
    "spectrogram_window_hamming", "spectrogram_window_blackman", "spectrogram_window_blackman_harris", "spectrogram_window_flat_top",
    "spectrogram_window_kaiser" };

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven (float v)
{
    return (int) std::nearbyint (v);
}
} // namespace

// Parent of the view rows, so that one alpha value and one mouse switch act on the panel and its
// sliders together.
class SharedSpectrogramContainer::ViewControlPanel : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { paintControlPanel (g, (float) getWidth(), (float) getHeight()); }
};

// Handed out as a plain Component because the panel's own type is defined only in this source
// file. The panel belongs to the container.
juce::Component& SharedSpectrogramContainer::getViewControlPanel() noexcept
{
    return *viewPanel;
}

SharedSpectrogramContainer::SharedSpectrogramContainer (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    spectrogram.setActive (true);
    spectrogram.attachParameters (tree);
    addAndMakeVisible (spectrogram);
    // Must come before localeChanged, which writes to the buttons, labels, drop-downs and rows
    // created here.
    setupSettingsOverlay();
    LocaleManager::getInstance().addListener (this);
    localeChanged();
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing)
        { showingChanged (showing); });
    setSize (spectrogram.getWidth(), spectrogram.getHeight());
}

// Callbacks are cut before the members go: first the fade timer and the watcher that could start
// it again, then the attachments while the controls they link are still alive, and last the
// listeners.
SharedSpectrogramContainer::~SharedSpectrogramContainer()
{
    stopTimer();
    showingWatcher.reset();
    for (auto& a : attachments)
        a.reset();
    for (auto& d : dropDowns)
        d->removeListener (this);
    settingsButton->onClick = nullptr;
    closeButton->onClick = nullptr;
    LocaleManager::getInstance().removeListener (this);
}

juce::StringArray SharedSpectrogramContainer::makeWindowItemTexts() const
{
    juce::StringArray items;
    for (auto* key : windowKeys)
        items.add (LocaleManager::getInstance().getText (key));
    return items;
}

void SharedSpectrogramContainer::setupSettingsOverlay()
{
    auto& locale = LocaleManager::getInstance();

    settingsButton = std::make_unique<ToggleIconButtonComponent>();
    settingsButton->setIconSvg (SettingsIcons::gear);
    settingsButton->setIconPadding (4.0f);
    settingsButton->setClickingTogglesState (true);
    // The button flips its own state before onClick runs, so getToggleState already gives the
    // wanted state.
    settingsButton->onClick = [this]
    { setSettingsOpen (settingsButton->getToggleState()); };
    addAndMakeVisible (*settingsButton);

    viewPanel = std::make_unique<ViewControlPanel>();
    viewPanel->setAlpha (0.0f);
    viewPanel->setBufferedToImage (true);
    // The panel starts hidden and transparent, and must not take clicks from the spectrogram below
    // it. stepViewControlFade turns the mouse on once the panel can be seen well enough.
    viewPanel->setInterceptsMouseClicks (false, false);
    addChildComponent (*viewPanel);

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setIconMode (3);
    closeButton->setIconPadding (6.0f);
    closeButton->setIconSvg (SettingsIcons::cross);
    closeButton->setClickingTogglesState (false);
    closeButton->onClick = [this]
    { setSettingsOpen (false); };
    addAndMakeVisible (*closeButton);

    for (auto& c : cards)
    {
        c = std::make_unique<RoundedPanelBase> (15.0f);
        addAndMakeVisible (*c);
    }

    for (int s = 0; s < numSettings; ++s)
    {
        auto& label = labels[(size_t) s];
        label = std::make_unique<juce::Label>();
        addAndMakeVisible (*label);
        label->setFont (juce::Font (14.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centred);

        auto& d = dropDowns[(size_t) s];
        d = std::make_unique<RoundedDropDownContainer>();
        addAndMakeVisible (*d);
        // The window entry has no items in the table; its texts come from the locale and are
        // rebuilt in localeChanged.
        d->setItems (s == window ? makeWindowItemTexts() : settingInfo (s).items);
        d->setTextScale (14.0f);
    }

    for (int r = 0; r < numViewRows; ++r)
    {
        auto& row = viewRows[(size_t) r];
        row = std::make_unique<SpectrogramViewControlRow> (rowInfo[r].name, sliderLookAndFeel);
        const auto& v = spectrogram.getViewSettings();
        // Same order as rowInfo, since r indexes both.
        const float initial[] = { v.yaw, v.pitch, v.roll, v.depth, v.perspective };
        row->configure (locale.getText (rowInfo[r].key), rowInfo[r].minimum, rowInfo[r].maximum, rowInfo[r].step, initial[r],
            rowInfo[r].decimals);
        if (rowInfo[r].centred)
            row->setCentreValue (0.0);
        viewPanel->addAndMakeVisible (*row);
    }

    // The links move each control to its parameter's value; the spectrogram follows its view
    // parameters itself, and the size, window and floor are applied once below.
    for (int s = 0; s < numSettings; ++s)
        attachments[(size_t) s] = makeComboBoxAttachment (parameters, settingInfo (s).parameterId, dropDowns[(size_t) s]->getComboBox());
    for (int r = 0; r < numViewRows; ++r)
    {
        // The slider links follow the drop-down links in the one array, so view row 0 sits at
        // index numSettings.
        attachments[(size_t) (numSettings + r)] = makeSliderAttachment (parameters, rowInfo[r].parameterId, viewRows[(size_t) r]->getSlider());
        // Brings the value text in line with the slider after the link has moved it.
        viewRows[(size_t) r]->updateValueText();
    }

    // The container is not yet listening to the drop-downs, so the selections the links have just
    // made are applied by hand.
    for (const auto s : { fftSize, window, dbFloor })
        applySetting (s);

    for (auto& d : dropDowns)
        d->addListener (this);

    // Last, because it runs resized, which places the buttons, cards, labels, drop-downs and view
    // rows.
    setSettingsOpen (false);
}

// Reads the drop-down's present selection and passes it to the spectrogram. It acts only for the
// three settings that the spectrogram does not follow by itself.
void SharedSpectrogramContainer::applySetting (Setting s)
{
    const auto k = dropDowns[(size_t) s]->getSelectedIndex();
    switch (s)
    {
        case fftSize:
        {
            // The size is parsed from the item text, and its base-2 logarithm is the order: "2048"
            // gives 11. With nothing selected the text reads as 0 and the call ends here.
            const auto n = dropDowns[fftSize]->getSelectedText().getIntValue();
            if (n <= 0)
                return;
            // setFftOrder takes the window along with the size, so the window drop-down is read
            // here as well.
            const auto w = SpectrogramSettings::windowTypeFromItemId (dropDowns[window]->getComboBox().getSelectedId());
            spectrogram.setFftOrder ((int) std::log2 ((double) n), w);
            break;
        }
        case window:
            // Item ids run one above the index: the third window, at index 2, is passed as 3.
            spectrogram.setWindowType (SpectrogramSettings::windowTypeFromItemId (k + 1));
            break;
        case dbFloor:
            spectrogram.setLevelRange (SpectrogramSettings::floorDbFor (k), 0.0f);
            break;
        case averaging:
        case release:
        case history:
        case slices:
        case fade:
        case intensity:
        case projection:
        case placement:
        case numSettings:
        default:
            break; // the spectrogram follows these parameters itself
    }
}

// The sender is matched by address to find its Setting. The index argument is not used, as
// applySetting reads the selection itself.
void SharedSpectrogramContainer::dropDownSelectionChanged (RoundedDropDownContainer* d, int)
{
    for (int s = 0; s < numSettings; ++s)
        if (dropDowns[(size_t) s].get() == d)
            applySetting ((Setting) s);
}

// The one way to open or close the card, shared by the gear, the cross and setup. The gear's state
// is set without notification, so that closing by the cross leaves the gear unpressed and does not
// come back here. The view panel is not hidden at once: stepViewControlFade sees settingsOpen and
// fades it out.
void SharedSpectrogramContainer::setSettingsOpen (bool open)
{
    settingsOpen = open;
    settingsButton->setToggleState (open, juce::dontSendNotification);
    for (auto& c : cards)
        c->setVisible (open);
    closeButton->setVisible (open);
    for (int s = 0; s < numSettings; ++s)
    {
        labels[(size_t) s]->setVisible (open);
        dropDowns[(size_t) s]->setVisible (open);
    }
    resized();
    repaint();
}

void SharedSpectrogramContainer::showingChanged (bool showing)
{
    // The fade runs exactly while the container is on screen.
    if (showing)
        startTimer (fadeIntervalMs);
    else
        stopTimer();
}

void SharedSpectrogramContainer::resized()
{
    const auto w = getWidth(), h = getHeight();
    spectrogram.setBounds (0, 0, w, h);
    // Laid out before the settings overlay: each layout brings its own parts to the front, so the
    // later one, the settings card, ends above the view panel.
    layoutViewControls ({ 0, 0, w, h });

    // The scale is 1 at 340 x 250 and follows the tighter side. At 680 x 300 it is min (1.2, 2) =
    // 1.2, so band is 26, size is held at 30 and the button's left edge is 680 - 12 - 30 = 638.
    const auto s = (w <= 0 || h <= 0) ? 1.0f : juce::jlimit (0.8f, 1.5f, juce::jmin ((float) h / 250.0f, (float) w / 340.0f));
    const auto band = juce::jlimit (18, 30, roundEven (22.0f * s));
    const auto size = juce::jlimit (24, 30, roundEven (30.0f * s));
    settingsButton->setBounds (w - roundEven (10.0f * s) - size, 3 + (band - size) / 2, size, size);

    layoutSettingsOverlay ({ 8, 8, juce::jmax (0, w - 16), juce::jmax (0, h - 16) });
}

void SharedSpectrogramContainer::layoutViewControls (juce::Rectangle<int> area)
{
    // Below 360 x 260 the view panel is left out altogether. Its empty bounds also hold the fade's
    // target at 0.
    viewControlsShown = area.getWidth() >= 360 && area.getHeight() >= 260;
    viewPanel->setVisible (viewControlsShown && viewControlsAlpha > 0.01f);
    viewPanelBounds = {};
    if (! viewControlsShown)
    {
        viewPanel->setBounds ({});
        return;
    }

    const auto w = getWidth(), h = getHeight();
    // At 900 x 520 the scale is 1: margin 8, top 46, bottom 18. The panel is then 112 wide and 5 *
    // 46 + 4 * 4 + 2 * 8 = 262 high, with its corner at x 780, y 54.
    const auto s = (w <= 0 || h <= 0) ? 1.0f : juce::jlimit (0.8f, 1.35f, juce::jmin ((float) h / 520.0f, (float) w / 900.0f));
    const auto margin = juce::jlimit (6, 12, roundEven (8.0f * s));
    const auto top = juce::jlimit (42, 58, roundEven (46.0f * s));
    const auto bottom = juce::jlimit (12, 28, roundEven (18.0f * s));
    const auto panelWidth = juce::jlimit (96, 132, roundEven (112.0f * s));
    const auto rowHeight = juce::jlimit (42, 52, roundEven (46.0f * s));
    const auto gap = juce::jlimit (3, 6, roundEven (4.0f * s));
    const auto padX = juce::jlimit (8, 12, roundEven (9.0f * s));
    const auto padY = juce::jlimit (7, 11, roundEven (8.0f * s));

    const auto availW = juce::jmax (0, area.getWidth() - 2 * margin);
    const auto availH = juce::jmax (0, area.getHeight() - 2 * margin);
    const auto topUsed = juce::jmin (availH, top);
    auto rest = availH - topUsed;
    rest -= juce::jmin (rest, bottom);
    const auto pw = juce::jmin (availW, panelWidth);
    // The five rows and four gaps are counted by hand, so adding a view row means changing this
    // line too.
    const auto ph = juce::jmin (rest, 5 * rowHeight + 4 * gap + 2 * padY);
    viewPanelBounds = { area.getX() + margin + availW - pw, area.getY() + margin + topUsed, pw, ph };
    viewPanel->setBounds (viewPanelBounds);

    const auto iw = juce::jmax (0, pw - 2 * padX);
    auto r = juce::jmax (0, ph - 2 * padY);
    auto y = padY;
    for (size_t i = 0; i < viewRows.size(); ++i)
    {
        // Rows take their height from what is left, so in a short panel the last rows shrink, down
        // to nothing, and do not run past the bottom padding.
        const auto rh = juce::jmin (r, rowHeight);
        viewRows[i]->setBounds (padX, y, iw, rh);
        r -= rh;
        y += rh;
        const auto g = juce::jmin (r, gap);
        r -= g;
        y += g;
    }
    viewPanel->toFront (false);
    settingsButton->toFront (false);
}

// Moves the view panel one step towards shown or hidden. A full fade takes eight calls, seven
// steps of 0.14 and a last one clamped to the target.
void SharedSpectrogramContainer::stepViewControlFade()
{
    // Passing true counts the children as well, so the panel stays up while the pointer is on one
    // of its sliders or dragging it.
    const auto target = viewControlsShown && ! settingsOpen && ! viewPanelBounds.isEmpty() && isMouseOverOrDragging (true) ? 1.0f : 0.0f;
    if (std::abs (viewControlsAlpha - target) > 0.001f)
        viewControlsAlpha = target > viewControlsAlpha ? juce::jmin (target, viewControlsAlpha + 0.14f)
                                                       : juce::jmax (target, viewControlsAlpha - 0.14f);

    // A target of 1 shows the panel at once, while on the way out it stays visible until its alpha
    // has dropped to 0.01 or less.
    const auto visible = viewControlsShown && (target == 1.0f || viewControlsAlpha > 0.01f);
    if (viewPanel->isVisible() != visible)
        viewPanel->setVisible (visible);
    if (std::abs (viewPanel->getAlpha() - viewControlsAlpha) > 0.001f)
        viewPanel->setAlpha (viewControlsAlpha);

    // Fading in, the sliders take the mouse from the third step (0.42); fading out, they let go at
    // the fifth (0.30), so a nearly invisible panel does not catch clicks.
    const auto interactive = visible && viewControlsAlpha > 0.35f;
    if (interactive != viewControlsInteractive)
    {
        viewControlsInteractive = interactive;
        viewPanel->setInterceptsMouseClicks (interactive, interactive);
    }
    // Each tick while the pointer rests here: reorder only what is out of order, as every
    // reorder repaints and sends a mouse move.
    settingsButton->toFront (false);
    if (visible)
        viewPanel->toBehind (settingsButton.get());
}

// Places the card at the right of the area, then its contents on a grid of three columns and four
// rows. An area height of 254 is the full size: less 16 outside and 24 inside the card it leaves
// 214, exactly four rows of 46 and three gaps of 10.
void SharedSpectrogramContainer::layoutSettingsOverlay (juce::Rectangle<int> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto cw = juce::jmin (300, juce::jmax (0, w - 16));
    const auto cx = x + w - cw;
    const auto ih = juce::jmax (0, juce::jmin (h, 254) - 16);
    const auto iw = juce::jmax (0, cw - 16);
    for (auto& c : cards)
    {
        c->setBounds (cx + 8, y + 8, iw, ih);
        c->toFront (false);
    }

    const auto left = cx + 20, top = y + 20;
    const auto cwid = juce::jmax (0, iw - 24), chgt = juce::jmax (0, ih - 24);
    closeButton->setBounds (left + cwid - 24, top, 24, 24);

    // For the full card cwid is 260, giving columns of 80 with gaps of 10. Below 20 the result is
    // negative, and the clamp in the loop turns it into 0.
    const auto colWidth = (cwid - 20) / 3;
    int colX[3], colW[3];
    auto remaining = cwid;
    auto cxPos = left;
    for (int c = 0; c < 3; ++c)
    {
        colX[c] = cxPos;
        colW[c] = juce::jmax (0, juce::jmin (remaining, colWidth));
        const auto gap = juce::jmin (remaining - colW[c], 10);
        remaining -= colW[c] + gap;
        cxPos += colW[c] + gap;
    }

    // numSettings marks the empty last cell. It must be skipped, as it is no valid index for a
    // label or drop-down.
    const Setting grid[4][3] = { { fftSize, window, averaging }, { release, history, slices }, { fade, intensity, dbFloor },
        { projection, placement, numSettings } };
    auto left_over = chgt;
    auto rowY = top;
    for (int r = 0; r < 4; ++r)
    {
        if (r > 0)
        {
            const auto gap = juce::jmin (left_over, 10);
            left_over -= gap;
            rowY += gap;
        }
        // Heights come out of what is left, so a low card shrinks its bottom row first. Within a
        // row the label gets up to 18 before the drop-down gets the rest.
        const auto rh = juce::jmin (left_over, 46);
        const auto lh = juce::jmin (rh, 18);
        for (int c = 0; c < 3; ++c)
        {
            const auto s = grid[r][c];
            if (s == numSettings)
                continue;
            // Narrower by 20 because the close button takes the top right corner, at the end of
            // this column.
            const auto width = s == averaging ? juce::jmax (0, colW[c] - 20) : colW[c];
            labels[(size_t) s]->setBounds (colX[c], rowY, colW[c], lh);
            dropDowns[(size_t) s]->setBounds (colX[c], rowY + lh, width, juce::jmin (rh - lh, 28));
        }
        left_over -= rh;
        rowY += rh;
    }

    // The cards were brought to the front above, so the labels, drop-downs and both buttons have
    // to be raised over them again.
    for (int s = 0; s < numSettings; ++s)
    {
        labels[(size_t) s]->toFront (false);
        dropDowns[(size_t) s]->toFront (false);
    }
    settingsButton->toFront (false);
    closeButton->toFront (false);
}

// Sets all translated texts again. It runs once at construction and then whenever the locale
// manager reports a change.
void SharedSpectrogramContainer::localeChanged()
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // Components belong to the message thread, so a call from another thread is posted there.
        // The container may be deleted before the message arrives, hence the SafePointer check.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SharedSpectrogramContainer> (this)]
            {
                if (safe != nullptr)
                    safe->localeChanged(); });
        return;
    }

    auto& locale = LocaleManager::getInstance();
    settingsButton->setTooltip (locale.getText ("spectrogram_settings_tooltip"));
    closeButton->setTooltip (locale.getText ("spectrogram_close_settings_tooltip"));
    for (int s = 0; s < numSettings; ++s)
    {
        labels[(size_t) s]->setColour (juce::Label::textColourId, DisplayColours::textPrimary);
        labels[(size_t) s]->setText (locale.getText (settingInfo (s).labelKey), juce::dontSendNotification);
    }
    for (int r = 0; r < numViewRows; ++r)
    {
        const auto text = locale.getText (rowInfo[r].key);
        viewRows[(size_t) r]->getNameLabel().setText (text, juce::dontSendNotification);
        viewRows[(size_t) r]->setTooltip (text);
    }

    auto& windowDropDown = *dropDowns[window];
    // Read before clear, which drops the selection. The items come back in the same order, so the
    // same index is still the same window.
    const auto selected = windowDropDown.getSelectedIndex();
    windowDropDown.getComboBox().clear (juce::dontSendNotification);
    windowDropDown.setItems (makeWindowItemTexts());
    // With nothing selected the index is -1 and the first window is taken. No notification is
    // sent, since a change of language is not a change of setting.
    windowDropDown.getComboBox().setSelectedItemIndex (juce::jmax (selected, 0), juce::dontSendNotification);
    windowDropDown.applyComboThemeColours();
    windowDropDown.scheduleAsyncComboThemeSync();

    resized();
    repaint();
}

// Passes a theme change on to the controls and the spectrogram. The label colour is set here and
// in localeChanged, so a new colour has to go in both.
void SharedSpectrogramContainer::refreshTheme()
{
    for (auto& l : labels)
        l->setColour (juce::Label::textColourId, DisplayColours::textPrimary);
    settingsButton->refreshTheme();
    closeButton->refreshTheme();
    for (auto& d : dropDowns)
        d->refreshTheme();
    for (auto& r : viewRows)
        r->applyThemeColours();
    spectrogram.refreshTheme();
    repaint();
}
