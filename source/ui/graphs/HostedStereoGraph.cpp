/*
 * Puts a stereo display's container behind the general graph hooks without a common container
 * type. The factory captures the typed container in two small functions, one for the switch and
 * one for the pairs, and the base class owns the container itself. A watcher adds a second way to
 * the switch: it turns the display off when this component stops showing.
 */
#include "ui/graphs/HostedStereoGraph.h"

#include "ui/displays/stereo/SharedPolarLevelContainer.h"
#include "ui/displays/stereo/SharedPolarSampleContainer.h"
#include "ui/displays/stereo/SharedVectorscopeContainer.h"
#include "ui/foundation/ShowingWatcher.h"

namespace
{
template <typename Container>
std::unique_ptr<Container> makeContainer (juce::AudioProcessorValueTreeState& state)
{
    // No host gives these containers a background of their own.
    return std::make_unique<Container> (state, false);
}
} // namespace

std::unique_ptr<HostedStereoGraph> HostedStereoGraph::create (GraphKind kind, juce::AudioProcessorValueTreeState& state)
{
    const auto wrap = [kind] (auto container)
    {
        // The typed pointer is taken before the move empties container. It stays valid for both
        // functions, since the base class holds the container until after this class's members are
        // gone.
        auto* c = container.get();
        return std::unique_ptr<HostedStereoGraph> (new HostedStereoGraph (
            kind, std::move (container), [c] (bool on)
            { c->setDisplayActive (on); },
            [c] (float l, float r)
            { c->pushSample (l, r); }));
    };

    switch (kind)
    {
        case GraphKind::vectorscope:
            return wrap (makeContainer<SharedVectorscopeContainer> (state));
        case GraphKind::polarSample:
            return wrap (makeContainer<SharedPolarSampleContainer> (state));
        case GraphKind::polarLevel:
            return wrap (makeContainer<SharedPolarLevelContainer> (state));
        case GraphKind::spectrum:
        case GraphKind::spectrogram:
        case GraphKind::waveform:
        case GraphKind::metering:
        case GraphKind::loudness:
        case GraphKind::mobile:
        default:
            return {};
    }
}

HostedStereoGraph::HostedStereoGraph (GraphKind kind, std::unique_ptr<juce::Component> container,
    std::function<void (bool)> setActive, std::function<void (float, float)> push)
    : HostedGraph (kind)
    , setDisplayActive (std::move (setActive))
    , pushToContainer (std::move (push))
{
    setContainer (std::move (container));
    // Made last, as its callback needs setDisplayActive in place. It calls the display directly,
    // so isGraphActive keeps the host's last choice while hidden.
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing)
        {
            if (! showing)
                setDisplayActive (false); });
}

HostedStereoGraph::~HostedStereoGraph()
{
    // The watcher goes first: its callback reaches through this object to the container.
    showingWatcher.reset();
}

void HostedStereoGraph::setGraphActive (bool shouldBeActive)
{
    HostedGraph::setGraphActive (shouldBeActive);
    setDisplayActive (shouldBeActive);
}

void HostedStereoGraph::pushPair (float left, float right)
{
    ++pairsReceived;
    pushToContainer (left, right);
}
