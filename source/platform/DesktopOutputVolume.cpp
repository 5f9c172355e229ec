/*
 * Routes the program-wide volume calls to a control built afresh for the selected device on each
 * call. The name is copied out under its lock, which is released before the control is created or
 * used. A null or unavailable control reads as volume 0 and not muted, and ignores writes.
 */
#include "platform/DesktopOutputVolume.h"

#include <mutex>

namespace
{
std::mutex nameLock;
juce::String selectedName;

ScopedDesktopOutputVolumeOverride::Factory& overrideFactory()
{
    static ScopedDesktopOutputVolumeOverride::Factory factory;
    return factory;
}

std::unique_ptr<DesktopOutputVolume> currentControl()
{
    const auto name = getOutputDeviceName();
    // An empty factory means no override is active, so the platform's own control is made.
    if (auto& f = overrideFactory())
        return f (name);
    return createDesktopOutputVolume (name);
}
} // namespace

void setOutputDeviceName (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (nameLock);
    selectedName = name;
}

juce::String getOutputDeviceName()
{
    const std::lock_guard<std::mutex> lock (nameLock);
    return selectedName;
}

bool hasSystemOutputVolume()
{
    auto c = currentControl();
    return c != nullptr && c->isAvailable();
}

float getSystemOutputVolume()
{
    auto c = currentControl();
    return c != nullptr && c->isAvailable() ? juce::jlimit (0.0f, 1.0f, c->getVolume()) : 0.0f;
}

void setSystemOutputVolume (float value)
{
    // NaN would pass through jlimit unchanged, so non-finite values become 0 first; even +infinity
    // gives silence, not full volume.
    if (auto c = currentControl(); c != nullptr && c->isAvailable())
        c->setVolume (juce::jlimit (0.0f, 1.0f, std::isfinite (value) ? value : 0.0f));
}

bool isSystemOutputMuted()
{
    auto c = currentControl();
    return c != nullptr && c->isAvailable() && c->isMuted();
}

ScopedDesktopOutputVolumeOverride::ScopedDesktopOutputVolumeOverride (Factory factory)
    : previous (std::move (overrideFactory()))
{
    overrideFactory() = std::move (factory);
}

ScopedDesktopOutputVolumeOverride::~ScopedDesktopOutputVolumeOverride()
{
    overrideFactory() = std::move (previous);
}
