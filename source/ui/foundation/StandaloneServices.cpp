/*
 * Keeps one unowned pointer to the registered services, null until set, and tells from a
 * processor's wrapper type whether it runs stand-alone.
 */
#include "ui/foundation/StandaloneServices.h"

namespace
{
StandaloneServices* registeredServices = nullptr;
} // namespace

StandaloneServices* StandaloneServices::getInstance() noexcept
{
    return registeredServices;
}

void StandaloneServices::setInstance (StandaloneServices* services) noexcept
{
    registeredServices = services;
}

bool runsAsStandalone (const juce::AudioProcessor& processor) noexcept
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}
