/*
 * Decoded and recoloured pictures are kept in maps keyed by the address of their image data. A
 * request writes its style into the entry and signals the worker, which recolours without holding
 * the lock, stores the result and posts the callbacks to the message thread. The lock guards the
 * maps, the remembered analysis and the build count; cancelBuilds is atomic, so a build can be
 * told to stop without it.
 */
#include "ui/theme/backgrounds/WaveLayerCache.h"

namespace HeroBackground
{
JUCE_IMPLEMENT_SINGLETON (WaveLayerCache)

class WaveLayerCache::Worker : public juce::Thread
{
public:
    explicit Worker (WaveLayerCache& c)
        : juce::Thread ("HeroWaveBuild")
        , cache (c)
    {
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            // Looking for work before waiting picks up a request recorded while the thread was
            // starting. A signal sent during a build stays set, so the next wait returns at once.
            cache.runPendingBuilds();
            wake.wait (-1);
        }
    }

    void requestBuild() { wake.signal(); }

    void stop()
    {
        // The flag is set before the signal; otherwise the thread could wake, find no reason to
        // exit and wait again.
        signalThreadShouldExit();
        wake.signal();
        stopThread (-1);
    }

private:
    WaveLayerCache& cache;
    juce::WaitableEvent wake;
};

WaveLayerCache::WaveLayerCache() = default;

WaveLayerCache::~WaveLayerCache()
{
    // Set before the join, which has no time limit: the recolouring under way holds this flag's
    // address.
    cancelBuilds = true;
    if (worker != nullptr)
        worker->stop();
    clearSingletonInstance();
}

juce::Image WaveLayerCache::getDecoded (const WaveArt& art)
{
    {
        const juce::ScopedLock sl (lock);
        if (auto it = decodedPictures.find (art.imageData); it != decodedPictures.end())
            return it->second;
    }
    // Decoding runs without the lock. If another thread has stored the picture meanwhile, emplace
    // keeps that one and it is returned.
    auto decoded = decodeWave (art);
    const juce::ScopedLock sl (lock);
    return decodedPictures.emplace (art.imageData, decoded).first->second;
}

HueClusters WaveLayerCache::getAnalysis (const void* key, const juce::Image& decoded)
{
    const juce::ScopedLock sl (lock);
    if (analysisKey != key)
    {
        analysis = analyseHueClusters (decoded);
        analysisKey = key;
    }
    return analysis;
}

juce::Image WaveLayerCache::find (const Style& style)
{
    if (! isThemed (style))
        return getDecoded (style.waveArt);

    const juce::ScopedLock sl (lock);
    if (auto it = entries.find (style.waveArt.imageData); it != entries.end() && it->second.built && styleEquals (it->second.builtStyle, style))
        return it->second.image;
    return {};
}

juce::Image WaveLayerCache::buildThemedWave (const Style& style)
{
    return recolourWave (style, getDecoded (style.waveArt), &cancelBuilds);
}

void WaveLayerCache::store (const Style& style, const juce::Image& picture)
{
    const juce::ScopedLock sl (lock);
    auto& entry = entries[style.waveArt.imageData];
    entry.image = picture;
    entry.builtStyle = style;
    entry.built = true;
}

void WaveLayerCache::buildThemedWaveAsync (const Style& style, std::function<void()> callback)
{
    if (find (style).isValid())
    {
        if (callback)
            callback();
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        auto& entry = entries[style.waveArt.imageData];
        entry.requestedStyle = style;
        entry.pending = true;
        if (callback)
            entry.callbacks.push_back (std::move (callback));
        // A running entry is looked at again before its flag is cleared, so recording the newest
        // style is enough.
        if (entry.running)
            return;
        entry.running = true;

        if (worker == nullptr)
        {
            worker = std::make_unique<Worker> (*this);
            worker->startThread();
        }
    }
    worker->requestBuild();
}

void WaveLayerCache::runPendingBuilds()
{
    for (;;)
    {
        const void* key = nullptr;
        Style style;
        {
            const juce::ScopedLock sl (lock);
            for (auto& [k, entry] : entries)
                if (entry.running && entry.pending)
                {
                    key = k;
                    style = entry.requestedStyle;
                    // Cleared as the style is taken, so that a request made during the build shows
                    // up as pending afterwards.
                    entry.pending = false;
                    break;
                }
        }
        if (key == nullptr || cancelBuilds.load())
            return;

        const auto picture = buildThemedWave (style);
        if (cancelBuilds.load())
            return;

        std::vector<std::function<void()>> callbacks;
        {
            const juce::ScopedLock sl (lock);
            auto& entry = entries[key];
            entry.image = picture;
            entry.builtStyle = style;
            entry.built = true;
            ++buildCount;
            // With style B requested while A is being built, the callbacks stay queued and running
            // stays set until B is stored too.
            if (entry.pending)
                continue;
            callbacks = std::move (entry.callbacks);
            entry.callbacks.clear();
            entry.running = false;
        }

        // The list has left the entry, so the callbacks run without the lock held.
        if (! callbacks.empty())
            juce::MessageManager::callAsync ([callbacks = std::move (callbacks)]
                {
                    for (const auto& callback : callbacks)
                        if (callback)
                            callback(); });
    }
}

int WaveLayerCache::getBuildCount() const
{
    const juce::ScopedLock sl (lock);
    return buildCount;
}

bool WaveLayerCache::isBusy() const
{
    const juce::ScopedLock sl (lock);
    for (const auto& [key, entry] : entries)
        if (entry.running)
            return true;
    return false;
}
} // namespace HeroBackground
