/*
 * Builds and runs the dialog that offers a new version, with optional release notes that fold
 * open. The constructor creates only the parts that the version info calls for, so the notes parts
 * and the dismiss button can be null throughout. notesExpanded sets the wanted height,
 * positionInParent() fits that into the parent, and resized() shares out what results. Each move
 * or resize also posts one capture of the background behind the card. Theme changes recolour the
 * existing parts, and language changes are posted and then re-read each text from the current
 * download state.
 */
#include "ui/settings/UpdateDialog.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/widgets/DialogPillButtonLookAndFeel.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/theme/ThemeManager.h"

#include <cmath>

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

// One look shared by the buttons of all dialogs. It is built on first use and lives until the
// program ends, so no button can outlast it.
DialogPillButtonLookAndFeel& pillLook()
{
    static DialogPillButtonLookAndFeel look;
    return look;
}

std::unique_ptr<juce::Label> makeLabel (const char* name, float height, bool bold)
{
    auto label = std::make_unique<juce::Label> (name);
    label->setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    // Lets clicks pass through the label to the component behind it.
    label->setInterceptsMouseClicks (false, false);
    return label;
}
} // namespace

//==============================================================================
void UpdateDialog::AccordionToggle::setState (bool isExpanded, const juce::String& newText)
{
    expanded = isExpanded;
    text = newText;
    repaint();
}

void UpdateDialog::AccordionToggle::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void UpdateDialog::AccordionToggle::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void UpdateDialog::AccordionToggle::mouseDown (const juce::MouseEvent&)
{
    // Reacts to the press, not to the release.
    if (onClick)
        onClick();
}

void UpdateDialog::AccordionToggle::paint (juce::Graphics& g)
{
    const juce::Colour primary = WidgetColours::text;
    const auto w = getWidth(), h = getHeight();
    if (w > 8)
    {
        g.setColour (primary.withAlpha ((juce::uint8) 31));
        g.fillRect (4, 0, w - 8, 1);
    }

    g.setColour (primary.withAlpha ((juce::uint8) 191));
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    // The text starts at 6 and stops 32 pixels short of the right edge, which keeps it clear of
    // the chevron between w - 18 and w - 10.
    g.drawText (text, 6, 0, juce::jmax (0, w - 38), juce::jmax (0, h), juce::Justification::centredLeft, true);

    // The sign flips the chevron. At a height of 30 the middle is 15: collapsed, the tip lies at
    // 17.4 below ends at 12.6 and points down; expanded, the values swap and it points up.
    const auto s = expanded ? -1.0f : 1.0f;
    const auto cy = (float) h * 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath ((float) w - 18.0f, cy - 2.4f * s);
    chevron.lineTo ((float) w - 14.0f, cy + 2.4f * s);
    chevron.lineTo ((float) w - 10.0f, cy - 2.4f * s);
    g.setColour (primary.withAlpha ((juce::uint8) 153));
    g.strokePath (chevron, juce::PathStrokeType (1.5f));
}

//==============================================================================
UpdateDialog::UpdateDialog (const VersionCheckService::VersionInfo& versionInfo, bool expandNotes)
    : info (versionInfo)
{
    card.setAlphaTarget (this);
    card.setBlurRadius (16);
    card.setInterceptsMouseClicks (false, false);

    titleLabel = makeLabel ("title", 24.0f, true);
    titleLabel->setText (text ("update_title"), juce::dontSendNotification);
    addAndMakeVisible (*titleLabel);

    versionLabel = makeLabel ("version", 16.0f, false);
    versionLabel->setText (versionText(), juce::dontSendNotification);
    addAndMakeVisible (*versionLabel);

    // The bar keeps a reference to progress and reads it by itself, so that member must outlive
    // the bar.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    progressBar->setPercentageDisplay (false);
    // Added hidden, as is the status label. resized() skips both while they are invisible, so
    // showing one must be followed by a layout.
    addChildComponent (*progressBar);

    statusLabel = makeLabel ("status", 14.0f, false);
    addChildComponent (*statusLabel);

    // Without release notes, the label, the viewport and the toggle all stay null.
    if (info.releaseNotes.isNotEmpty())
    {
        notesLabel = std::make_unique<juce::Label> ("notes", info.releaseNotes);
        notesLabel->setFont (juce::Font (16.0f));
        notesLabel->setJustificationType (juce::Justification::topLeft);
        // Stops the label from squeezing its text, which would no longer fit the height found by
        // measureNotesHeight().
        notesLabel->setMinimumHorizontalScale (1.0f);
        notesLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);

        notesViewport = std::make_unique<VerticalOnlyViewport>();
        notesViewport->setName ("notesViewport");
        // False leaves ownership with notesLabel; otherwise the label would be deleted twice.
        notesViewport->setViewedComponent (notesLabel.get(), false);
        notesViewport->setScrollBarsShown (true, false);
        notesViewport->setScrollBarThickness (8);
        notesViewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        addChildComponent (*notesViewport);

        notesToggle = std::make_unique<AccordionToggle>();
        notesToggle->onClick = [this]
        { setNotesExpanded (! notesExpanded); };
        addAndMakeVisible (*notesToggle);
    }

    downloadButton = std::make_unique<juce::TextButton> (text ("update_download_button"));
    downloadButton->setLookAndFeel (&pillLook());
    downloadButton->onClick = [this]
    { startDownload(); };
    addAndMakeVisible (*downloadButton);

    // A forced update gets no dismiss button, and resized() then centres the download button.
    if (! info.forceUpdate)
    {
        dismissButton = std::make_unique<juce::TextButton> (text ("update_dismiss_button"));
        dismissButton->setLookAndFeel (&pillLook());
        dismissButton->onClick = [this]
        { dismiss(); };
        addAndMakeVisible (*dismissButton);
    }

    // Has to follow the creation of the children, because applyColours() uses progressBar and the
    // title label unchecked.
    applyColours();
    Theme::ThemeManager::getInstance().addChangeListener (this);
    LocaleManager::getInstance().addListener (this);

    // Set directly instead of through setNotesExpanded(), which would already position and lay out
    // the dialog.
    notesExpanded = expandNotes && notesViewport != nullptr;
    if (notesViewport != nullptr)
        notesViewport->setVisible (notesExpanded);
    updateNotesToggle();

    // Comes last because it triggers resized(), which needs the children and notesExpanded in
    // place.
    setSize (450, getTargetHeight());
}

UpdateDialog::~UpdateDialog()
{
    // Listeners are removed first, so no theme or language notice reaches a dialog that is half
    // taken down.
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    LocaleManager::getInstance().removeListener (this);
    stopTimer();
    // Cancels the transfer and waits for its thread: nothing of it outlives the dialog.
    download.reset();
    // Detaches the buttons from the shared look before they are destroyed.
    downloadButton->setLookAndFeel (nullptr);
    if (dismissButton != nullptr)
        dismissButton->setLookAndFeel (nullptr);
    // From here on, weak references to the dialog read as null.
    masterReference.clear();
}

juce::String UpdateDialog::versionText() const
{
    auto line = text ("update_version_prefix") + info.currentVersion;
    // With no release date the brackets are left out as well.
    if (info.releaseDate.isNotEmpty())
        line << " (" << info.releaseDate << ")";
    return line;
}

int UpdateDialog::getTargetHeight() const noexcept
{
    return notesExpanded && notesViewport != nullptr ? expandedHeight : collapsedHeight;
}

// Only stores the area; positionInParent() has to run for it to take effect. A provider, if given,
// wins over the fixed area and is asked anew each time.
void UpdateDialog::setPlacementArea (juce::Rectangle<int> area, std::function<juce::Rectangle<int>()> provider)
{
    hasPlacementArea = true;
    placementArea = area;
    placementAreaProvider = std::move (provider);
}

void UpdateDialog::positionInParent()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    const auto pw = parent->getWidth(), ph = parent->getHeight();
    juce::Rectangle<int> bounds;
    if (hasPlacementArea)
    {
        auto area = placementAreaProvider ? placementAreaProvider() : placementArea;
        // An empty area falls back to the parent without its top 24 pixels.
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            area = { 0, 24, pw, juce::jmax (0, ph - 24) };
        // Centred across the area, 12 pixels below its top. An area 800 wide at x = 0 gives a
        // width of 520 and x = 400 - 260 = 140.
        const auto w = juce::jmax (1, juce::jmin (area.getWidth() - 24, 520));
        const auto h = juce::jmax (1, juce::jmin (area.getHeight() - 24, getTargetHeight()));
        bounds = { area.getX() + area.getWidth() / 2 - w / 2, area.getY() + 12, w, h };
    }
    else
    {
        // With no area set, the dialog sits at the lower left. In a parent of 1000 by 700 with a
        // target height of 300, it is 450 wide at x = 24, y = 700 - 300 - 40 = 360.
        const auto w = juce::jmax (0, juce::jmin (pw - 48, 450));
        const auto h = juce::jmax (0, juce::jmin (ph - 64, getTargetHeight()));
        bounds = { 24, juce::jmax (ph - h - 40, 24), w, h };
    }

    if (bounds != getBounds())
        setBounds (bounds);
}

void UpdateDialog::setNotesExpanded (bool shouldBeExpanded)
{
    const auto state = shouldBeExpanded && notesViewport != nullptr;
    // Also covers the case without notes: both values are false then, so the unchecked
    // notesViewport below is never reached as null.
    if (state == notesExpanded)
        return;

    notesExpanded = state;
    notesViewport->setVisible (notesExpanded);
    updateNotesToggle();
    positionInParent();
    // Called explicitly because the bounds may be unchanged, for example when the parent limits
    // the height, and the notes still have to be laid out.
    resized();
    repaint();
}

void UpdateDialog::updateNotesToggle()
{
    if (notesToggle != nullptr)
        notesToggle->setState (notesExpanded, text (notesExpanded ? "update_hide_notes" : "update_whats_new"));
}

// Lays the text out as the label would, at the width inside its borders and with practically no
// height limit. A text height of 100.2 with borders of 1 above and below gives 1 + 101 + 1 + 8 =
// 111.
int UpdateDialog::measureNotesHeight (int width) const
{
    if (notesLabel == nullptr || width <= 0 || notesLabel->getText().isEmpty())
        return 0;

    const auto border = notesLabel->getBorderSize();
    juce::AttributedString attributed;
    attributed.append (notesLabel->getText(), notesLabel->getFont());
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setJustification (juce::Justification::topLeft);
    juce::TextLayout layout;
    layout.createLayout (attributed, (float) juce::jmax (1, width - border.getLeftAndRight()), 10000000.0f);
    return border.getTop() + (int) std::ceil (layout.getHeight()) + border.getBottom() + 8;
}

void UpdateDialog::resized()
{
    layoutCard();

    const auto w = getWidth(), h = getHeight();
    const auto compact = isCompact();
    const auto m = compact ? 16 : 30, t = compact ? 16 : 20, gap = compact ? 12 : 18;
    const auto cw = juce::jmax (0, w - 2 * m);
    // f is the height still free between the paddings and y the next free row; advance() moves
    // both and cuts a gap short once f runs out.
    auto f = juce::jmax (0, h - 2 * t);
    auto y = t;

    auto advance = [&] (int height, int spacing)
    {
        y += height;
        f -= height;
        const auto extra = juce::jmin (f, spacing);
        y += extra;
        f -= extra;
    };

    titleLabel->setFont (juce::Font (compact ? 18.0f : 24.0f, juce::Font::bold));
    const auto titleHeight = juce::jmin (f, compact ? 34 : 40);
    titleLabel->setBounds (m, y, cw, titleHeight);
    advance (titleHeight, 8);

    versionLabel->setFont (juce::Font (compact ? 13.0f : 16.0f));
    const auto versionHeight = juce::jmin (f, compact ? 24 : 30);
    versionLabel->setBounds (m, y, cw, versionHeight);
    advance (versionHeight, gap);

    if (notesToggle != nullptr)
    {
        const auto toggleHeight = juce::jmin (f, 30);
        notesToggle->setBounds (m, y, cw, toggleHeight);
        advance (toggleHeight, gap);
    }

    if (notesViewport != nullptr && notesExpanded)
    {
        // The font is set first because measureNotesHeight() reads it from the label.
        notesLabel->setFont (juce::Font (compact ? 14.0f : 16.0f));
        // Holds back two gaps and 60 pixels for the lower controls. In a roomy dialog 500 high, f
        // is 316 here, so the view gets 316 - 36 - 60 = 220 and ends at 384, above the progress
        // bar at 408.
        const auto viewHeight = juce::jmin (f, juce::jmax (compact ? 100 : 120, f - 2 * gap - 60));
        notesViewport->setBounds (m, y, cw, viewHeight);
        const auto labelWidth = juce::jmax (1, cw - notesViewport->getScrollBarThickness());
        // The label keeps its position because that is the scroll offset; setting it to zero would
        // jump back to the top.
        notesLabel->setBounds (notesLabel->getX(), notesLabel->getY(), labelWidth, juce::jmax (viewHeight, measureNotesHeight (labelWidth)));
    }

    const auto bm = compact ? 12 : 32;
    const auto bw = juce::jmax (0, w - 2 * bm);
    if (dismissButton == nullptr)
    {
        const auto width = juce::jmin (bw, compact ? 180 : 220);
        downloadButton->setBounds (bm + bw / 2 - width / 2, h - 60, width, 40);
    }
    else
    {
        const auto bg = compact ? 10 : 15;
        // At a width of 450, bw is 386 and each button (386 - 15) / 2 = 185 wide, at x = 32 and x
        // = 232; the odd pixel is left over on the right.
        const auto width = (bw - bg) / 2;
        downloadButton->setBounds (bm, h - 60, width, 40);
        dismissButton->setBounds (bm + width + bg, h - 60, width, 40);
    }

    if (progressBar->isVisible())
        progressBar->setBounds (m, h - 92, juce::jmax (0, w - 2 * m), 12);
    if (statusLabel->isVisible())
        statusLabel->setBounds (m, h - 78, juce::jmax (0, w - 2 * m), 10 + 4);
}

void UpdateDialog::moved()
{
    // A move alone changes what lies behind the dialog, so the background must be captured again.
    layoutCard();
}

void UpdateDialog::layoutCard()
{
    // Placed at the origin because paint() draws the card straight into the dialog's own
    // coordinates.
    card.setBounds (0, 0, getWidth(), getHeight());
    scheduleBackgroundCapture();
    repaint();
}

void UpdateDialog::scheduleBackgroundCapture()
{
    // Merges a burst of moves and resizes into one capture.
    if (backgroundCapturePending)
        return;
    backgroundCapturePending = true;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<UpdateDialog> (this)]
        {
            if (safe != nullptr)
                safe->updateCardBackground(); });
}

void UpdateDialog::updateCardBackground()
{
    // Cleared before the early return; otherwise a skipped capture would block all later ones.
    backgroundCapturePending = false;
    auto* parent = getParentComponent();
    if (parent == nullptr || capturingBackground || getWidth() <= 0 || getHeight() <= 0)
        return;

    // A nested call made during the capture returns at the check above; the guard restores the
    // flag when the scope ends.
    const juce::ScopedValueSetter<bool> guard (capturingBackground, true);
    card.setBounds (0, 0, getWidth(), getHeight());
    card.captureBackground (parent, getBoundsInParent());
}

void UpdateDialog::paint (juce::Graphics& g)
{
    card.paint (g);
}

void UpdateDialog::applyColours()
{
    const juce::Colour primary = WidgetColours::text;
    const juce::Colour secondary = WidgetColours::lightGrey;
    // Dark text gets a white tint and light text a black one, at 184 of 255, about 72 percent
    // opacity.
    card.setTint ((primary.getBrightness() < 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha ((juce::uint8) 0xb8));
    card.clearCachedLayer();

    titleLabel->setColour (juce::Label::textColourId, primary);
    for (auto* label : { versionLabel.get(), statusLabel.get(), notesLabel.get() })
        if (label != nullptr)
            label->setColour (juce::Label::textColourId, secondary);

    progressBar->setColour (juce::ProgressBar::foregroundColourId, WidgetColours::primaryAccent);
    progressBar->setColour (juce::ProgressBar::backgroundColourId, WidgetColours::blackBase);
    if (notesViewport != nullptr)
        notesViewport->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, secondary);

    pillLook().applyThemeColours();
    const auto buttonText = contrastingTextColour (WidgetColours::darkBase, 1.0f);
    for (auto* button : { downloadButton.get(), dismissButton.get() })
        if (button != nullptr)
        {
            button->setColour (juce::TextButton::textColourOffId, buttonText);
            button->setColour (juce::TextButton::textColourOnId, buttonText);
        }
}

void UpdateDialog::refreshTheme()
{
    applyColours();
    // The surroundings change colour with the theme too, so a fresh background capture is
    // scheduled.
    layoutCard();
    if (notesToggle != nullptr)
        notesToggle->repaint();
    repaint();
}

void UpdateDialog::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &Theme::ThemeManager::getInstance())
        refreshTheme();
}

void UpdateDialog::localeChanged()
{
    // Posted, so the texts are set on the message thread; the weak pointer drops the call if the
    // dialog is gone by then.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<UpdateDialog> (this)]
        {
            if (safe != nullptr)
                safe->refreshTexts(); });
}

void UpdateDialog::refreshTexts()
{
    if (getParentComponent() == nullptr)
        return;

    titleLabel->setText (text ("update_title"), juce::dontSendNotification);
    versionLabel->setText (versionText(), juce::dontSendNotification);
    // A finished download keeps its result on the button across a language change; without an
    // outcome the button offers the download.
    if (lastOutcome.has_value())
        downloadButton->setButtonText (text (*lastOutcome == UpdateDownload::Outcome::saved ? "update_download_complete" : "update_download_failed"));
    else
        downloadButton->setButtonText (text ("update_download_button"));
    // The same button cancels while a download runs, so its text depends on that state.
    if (dismissButton != nullptr)
        dismissButton->setButtonText (text (downloading.load() ? "common_cancel" : "update_dismiss_button"));
    updateNotesToggle();
    updateStatusText();
    repaint();
}
