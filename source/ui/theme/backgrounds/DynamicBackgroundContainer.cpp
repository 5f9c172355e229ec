/*
 * Hosts one background style as a child component and swaps it when the style parameter changes.
 * While running, the child paints itself; while paused or forced static, the child is hidden and
 * the container paints a snapshot of it instead. Parameter changes may arrive on any thread, so
 * parameterChanged just records them, and the rebuilding happens later through applyStyleChange
 * and applyPausedChange on the message thread. Corners and sources are kept here as well as in the
 * style, because createBackground must hand them to each new one. Whatever alters a frozen style's
 * look has to end in captureSnapshot, or the old picture stays.
 */
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

#include "ui/foundation/DirectImageDraw.h"
#include "ui/theme/backgrounds/AtmosphericBackground.h"
#include "ui/theme/backgrounds/AuroraBandsBackground.h"
#include "ui/theme/backgrounds/BokehBlurBackground.h"
#include "ui/theme/backgrounds/ConcentricRingsBackground.h"
#include "ui/theme/backgrounds/CrossfeedImageBackground.h"
#include "ui/theme/backgrounds/DiagonalStripesBackground.h"
#include "ui/theme/backgrounds/DiamondFieldBackground.h"
#include "ui/theme/backgrounds/DotMatrixBackground.h"
#include "ui/theme/backgrounds/HexagonalGridBackgroundQuarn.h"
#include "ui/theme/backgrounds/NoiseGrainBackground.h"
#include "ui/theme/backgrounds/NoiseGrainBackgroundQuarn.h"
#include "ui/theme/backgrounds/ScanlinesBackground.h"
#include "ui/theme/backgrounds/StarburstRaysBackground.h"
#include "ui/theme/backgrounds/TessalyHeroBackground.h"

namespace
{
const juce::String styleParameterId ("backgroundStyle");
const juce::String pausedParameterId ("bgAnimationPaused");

/** The level the container gives the spectrum style's theme glows. */
constexpr float spectrumGlowLevel = 0.38f;

/** Whether every pixel's alpha is full: such a picture covers what is under it, so it is
    copied in, not blended, under every repaint of the live views above it. */
bool isFullyOpaque (const juce::Image& image)
{
    // A null picture counts as not opaque.
    if (! image.isValid())
        return false;
    if (image.getFormat() != juce::Image::ARGB)
        return false; // the direct draw takes only ARGB pictures anyway
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // Reads pixels until the first that is not full, so it runs once per capture and paint uses
    // the stored answer.
    for (int y = 0; y < data.height; ++y)
    {
        const auto* row = data.getLinePointer (y);
        for (int x = 0; x < data.width; ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (row + x * data.pixelStride)->getAlpha() != 255)
                return false;
    }
    return true;
}
} // namespace

// The parameter state must outlive the container, whose destructor still removes its listeners
// from it.
DynamicBackgroundContainer::DynamicBackgroundContainer (juce::AudioProcessorValueTreeState& p, bool shouldForceStatic)
    : parameters (p)
    , forceStatic (shouldForceStatic)
{
    setName ("DynamicBackgroundContainer");
    setInterceptsMouseClicks (false, false);
    // While the style is live paint draws nothing, so the container cannot promise to cover its
    // area.
    setOpaque (false);

    HeroBackground::installThemePrefetch();

    // Listen first, then read: a change made in between is heard. A change heard before the
    // read is stored already and is at least as new as what the read would give.
    styleIndex = unreadIndex;
    parameters.addParameterListener (styleParameterId, this);
    parameters.addParameterListener (pausedParameterId, this);

    // Used when the parameter is missing or is not a choice; 1 has no case in makeBackgroundStyle
    // and so builds the diamonds.
    auto initial = 1;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (styleParameterId)))
        initial = choice->getIndex();
    auto unread = unreadIndex;
    // Succeeds only while the marker is still there. If parameterChanged has stored an index in
    // the meantime, the exchange fails and that newer index stays.
    styleIndex.compare_exchange_strong (unread, initial);

    createBackground (styleIndex.load());
}

DynamicBackgroundContainer::~DynamicBackgroundContainer()
{
    // The listeners go first, so that no parameter change arrives while the picture and the style
    // are being torn down.
    parameters.removeParameterListener (styleParameterId, this);
    parameters.removeParameterListener (pausedParameterId, this);
    snapshot = {};
    style.reset();
}

// Maps the parameter's index to a style. Indices 11 to 21 are the fixed-colour twins of 0 to 10 in
// the same order, so 5 pairs with 16. The order is the parameter's meaning: moving a case changes
// what a stored index shows.
std::unique_ptr<juce::Component> DynamicBackgroundContainer::makeBackgroundStyle (int index, bool isStatic)
{
    switch (index)
    {
        case 0:
            return std::make_unique<AtmosphericBackground> (isStatic);
        case 2:
            return std::make_unique<ScanlinesBackground> (isStatic);
        case 3:
            return std::make_unique<StarburstRaysBackground> (isStatic);
        case 4:
            return std::make_unique<AuroraBandsBackground> (isStatic);
        case 5:
            return std::make_unique<DotMatrixBackground> (isStatic);
        case 6:
            return std::make_unique<ConcentricRingsBackground> (isStatic);
        case 7:
            return std::make_unique<HexagonalGridBackground> (isStatic);
        case 8:
            return std::make_unique<DiagonalStripesBackground> (isStatic);
        case 9:
            return std::make_unique<BokehBlurBackground> (isStatic);
        case 10:
            return std::make_unique<NoiseGrainBackground> (isStatic);
        case 11:
            return std::make_unique<AtmosphericBackgroundQuarn> (isStatic);
        case 12:
            return std::make_unique<DiamondFieldBackgroundQuarn> (isStatic);
        case 13:
            return std::make_unique<ScanlinesBackgroundQuarn> (isStatic);
        case 14:
            return std::make_unique<StarburstRaysBackgroundQuarn> (isStatic);
        case 15:
            return std::make_unique<AuroraBandsBackgroundQuarn> (isStatic);
        case 16:
            return std::make_unique<DotMatrixBackgroundQuarn> (isStatic);
        case 17:
            return std::make_unique<ConcentricRingsBackgroundQuarn> (isStatic);
        case 18:
            return std::make_unique<HexagonalGridBackgroundQuarn> (isStatic);
        case 19:
            return std::make_unique<DiagonalStripesBackgroundQuarn> (isStatic);
        case 20:
            return std::make_unique<BokehBlurBackgroundQuarn> (isStatic);
        case 21:
            return std::make_unique<NoiseGrainBackgroundQuarn> (isStatic);
        case 22:
            return std::make_unique<CrossfeedImageBackground>();
        // Four variants of one class: 23 to 26 pass wave art 0 to 3.
        case 23:
        case 24:
        case 25:
        case 26:
            return std::make_unique<TessalyHeroBackground> (isStatic, HeroBackground::getWaveArt (index - 23), false);
        // Index 1 lands here, as does an index without a case, so the result is not null.
        default:
            return std::make_unique<DiamondFieldBackground> (isStatic);
    }
}

BackgroundStyleControls* DynamicBackgroundContainer::getControls() const
{
    // Casting a null style also gives null, so callers need just one test for both no style and a
    // style without controls.
    return dynamic_cast<BackgroundStyleControls*> (style.get());
}

// Replaces the child and brings the new one up to date. The settings are applied before
// updatePausedState, because that call may take the snapshot, which has to show them.
void DynamicBackgroundContainer::createBackground (int index)
{
    if (style != nullptr)
        removeChildComponent (style.get());

    // Must agree with getWantedIndex, which maps the same range to 1; otherwise builtIndex would
    // differ from the wanted index and the style would be rebuilt again and again.
    if (index < 0 || index >= numStyles)
        index = 1;

    style = makeBackgroundStyle (index, forceStatic);
    builtIndex = index;

    if (style != nullptr)
    {
        style->setVisible (true);
        addChildComponent (*style);
        style->setBounds (getLocalBounds());
    }

    if (auto* base = dynamic_cast<BackgroundStyleBase*> (style.get()))
    {
        // A frozen style is hidden, so its own repaint would show nothing: the picture has to be
        // taken anew. The safe pointer turns the call into a no-op once the container is gone.
        base->onContentChanged = [safe = juce::Component::SafePointer<DynamicBackgroundContainer> (this)]
        {
            if (auto* c = safe.getComponent())
            {
                c->captureSnapshot();
                c->repaint();
            }
        };
    }

    applyCornerStyle();
    applySource();
    applySecondarySource();
    updatePausedState();
}

void DynamicBackgroundContainer::applyCornerStyle()
{
    if (auto* controls = getControls())
        controls->setCornerStyle (roundedCorners, cornerRadius);
}

void DynamicBackgroundContainer::applySource()
{
    // A null source is not passed on, so a style built before a source was set stays as it was
    // constructed.
    if (style == nullptr || primarySource == nullptr)
        return;

    // Reaches the styles of indices 21 and 18; for the others the source is just kept for a later
    // switch.
    if (auto* grain = dynamic_cast<NoiseGrainBackgroundQuarn*> (style.get()))
    {
        grain->setDisplayState (primarySource);
        grain->setLevel (spectrumGlowLevel);
    }
    else if (auto* hexagons = dynamic_cast<HexagonalGridBackgroundQuarn*> (style.get()))
    {
        hexagons->setDisplayState (primarySource);
    }
}

void DynamicBackgroundContainer::applySecondarySource()
{
    if (auto* grain = dynamic_cast<NoiseGrainBackgroundQuarn*> (style.get()))
    {
        if (secondarySource != nullptr)
            grain->setRing (secondarySource);
        // Passed as a copy, since the container needs its own for the next style.
        grain->setSampleRateSource (sampleRateSource);
    }
}

bool DynamicBackgroundContainer::isPausedByParameter() const
{
    const auto* value = parameters.getRawParameterValue (pausedParameterId);
    // A missing parameter counts as paused.
    return value == nullptr || value->load() > 0.5f;
}

// Brings style, snapshot and visibility in line with the pause state. It is called after a new
// style, a resize and a pause change, and may be repeated without harm to the state.
void DynamicBackgroundContainer::updatePausedState()
{
    if (style == nullptr)
        return;

    const auto paused = forceStatic || isPausedByParameter();
    // frozen has to be updated before captureSnapshot is called below, which returns at once
    // unless it is set.
    if (paused != frozen)
    {
        frozen = paused;
        if (! frozen)
            snapshot = {};
    }

    if (frozen)
    {
        // Stop first, then take the picture, then hide: a running animation would have no use
        // behind a still picture.
        stopAnimation();
        captureSnapshot();
        style->setVisible (false);
        return;
    }

    snapshot = {};
    style->setVisible (true);
    if (forceStatic || isPausedByParameter())
        stopAnimation();
    else
        startAnimation();
}

void DynamicBackgroundContainer::captureSnapshot()
{
    // An empty size keeps the previous snapshot. The constructor runs at size zero, so a paused
    // container gets its first picture from resized.
    if (! frozen || style == nullptr || getWidth() < 1 || getHeight() < 1)
        return;

    // Shown just for the capture and hidden again below, so the live child does not cover the
    // snapshot.
    style->setVisible (true);
    style->setBounds (getLocalBounds());
    snapshot = style->createComponentSnapshot (style->getLocalBounds(), true, 1.0f);
    // Must follow each new snapshot, because paint relies on it to choose between copying and
    // blending.
    snapshotOpaque = isFullyOpaque (snapshot);
    ++snapshotCount;
    style->setVisible (false);
}

void DynamicBackgroundContainer::stopAnimation()
{
    if (auto* controls = getControls())
        controls->pauseAnimation();
}

void DynamicBackgroundContainer::startAnimation()
{
    if (auto* controls = getControls())
        controls->resumeAnimation();
}

void DynamicBackgroundContainer::setSourceAndRefresh (DisplayState* primary)
{
    primarySource = primary;
    applySource();
    captureSnapshot();
}

void DynamicBackgroundContainer::setSecondarySource (StereoPairFifo* secondary)
{
    secondarySource = secondary;
    applySecondarySource();
    // Does nothing while the style is live; when frozen, it renews the picture with the new
    // source.
    captureSnapshot();
}

void DynamicBackgroundContainer::setSampleRateSource (std::function<double()> source)
{
    sampleRateSource = std::move (source);
    applySecondarySource();
}

void DynamicBackgroundContainer::setCornerStyle (bool rounded, float radius)
{
    roundedCorners = rounded;
    cornerRadius = radius;
    applyCornerStyle();
    captureSnapshot();
}

void DynamicBackgroundContainer::paint (juce::Graphics& g)
{
    if (! frozen || ! snapshot.isValid())
        return;

    // Drawn under every repaint of a live view above it: straight into the target's pixels.
    if (snapshot.getWidth() == getWidth() && snapshot.getHeight() == getHeight())
    {
        // Returns false when it could not draw, and the ordinary call then takes over.
        if (! DirectImageDraw::drawAt (g, snapshot, 0, 0, snapshotOpaque))
            g.drawImageAt (snapshot, 0, 0);
    }
    else
        g.drawImage (snapshot, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void DynamicBackgroundContainer::resized()
{
    if (style != nullptr)
        style->setBounds (getLocalBounds());
    // A frozen picture has the old size, so it is taken again here after the style has its new
    // bounds.
    updatePausedState();
}

void DynamicBackgroundContainer::refreshTheme()
{
    if (style != nullptr)
        style->repaint();
    captureSnapshot();
    repaint();
}

void DynamicBackgroundContainer::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Any thread: store, then post (message thread) or raise a flag for the poll (any other).
    // The framework's own message-thread test takes a mutex, which the audio thread must not.
    const auto onMessageThread = juce::Thread::getCurrentThreadId() == messageThreadId;
    if (parameterID == styleParameterId)
    {
        // The value is the choice's index as a float, so 7.0 becomes 7.
        const auto index = (int) newValue;
        // Swaps and compares in one step, so a repeated value asks for no second rebuild.
        if (styleIndex.exchange (index) == index)
            return;

        if (! onMessageThread)
        {
            // Raised after the index is stored, so whoever sees the flag finds the new index.
            styleChangeRequested = true;
            return;
        }
        // The container may be deleted before the message runs, hence the safe pointer.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<DynamicBackgroundContainer> (this)]
            {
                if (auto* c = safe.getComponent())
                    c->applyStyleChange(); });
    }
    else if (parameterID == pausedParameterId)
    {
        if (! onMessageThread)
        {
            pauseChangeRequested = true;
            return;
        }
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<DynamicBackgroundContainer> (this)]
            {
                if (auto* c = safe.getComponent())
                    c->applyPausedChange(); });
    }
}

// Must run on the message thread, since it rebuilds components. Each flag is cleared before its
// change is applied, so a change that arrives during the work raises it again for the next call.
void DynamicBackgroundContainer::takeOffThreadRequests()
{
    if (styleChangeRequested.exchange (false))
        applyStyleChange();
    if (pauseChangeRequested.exchange (false))
        applyPausedChange();
}

void DynamicBackgroundContainer::applyStyleChange()
{
    // Dropped while the container has no parent (the index is stored already).
    if (getParentComponent() == nullptr)
        return;

    // Several quick changes ask several times: the newest index decides, once.
    const auto wanted = getWantedIndex();
    // Three quick changes post three calls: the first builds the newest index and the other two
    // end here.
    if (wanted == builtIndex && style != nullptr)
        return;

    createBackground (wanted);
    resized();
    repaint();
}

void DynamicBackgroundContainer::parentHierarchyChanged()
{
    // A style change that came while the container had no parent was dropped: catch up.
    if (getParentComponent() != nullptr && style != nullptr && builtIndex != getWantedIndex())
        applyStyleChange();
}

int DynamicBackgroundContainer::getWantedIndex() const noexcept
{
    // Reads the index once, so the range test and the result use the same value even if another
    // thread stores a new one. A stored 40 stays stored but counts as 1 if numStyles is below it.
    const auto wanted = styleIndex.load();
    return wanted < 0 || wanted >= numStyles ? 1 : wanted;
}

void DynamicBackgroundContainer::applyPausedChange()
{
    updatePausedState();
    repaint();
}
