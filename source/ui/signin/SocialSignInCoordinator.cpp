/*
 * Forwards a browser flow's session and result to the caller through wrappers that remember the
 * generation they were made in. signIn and cancel both raise that number, so wrappers of an
 * earlier attempt no longer match and do nothing. A matching result ends the attempt and clears
 * the stored callbacks.
 */
#include "ui/signin/SocialSignInCoordinator.h"

#include <juce_audio_processors/juce_audio_processors.h>

SocialSignInCoordinator::~SocialSignInCoordinator()
{
    cancel();
}

void SocialSignInCoordinator::signIn (social::Provider provider, juce::Component*, const juce::String& deviceLabel, Callbacks newCallbacks)
{
    // Raised before the old flow is cancelled, so anything it might report while stopping is
    // already stale.
    ++generation;
    flow.cancel();
    const auto g = generation;
    callbacks = std::move (newCallbacks);

    OAuthBrowserFlow::Callbacks wrappers;
    wrappers.onSession = [this, g] (const AuthTaskDispatcher::DeviceCodeSession& session)
    {
        if (g == generation && callbacks.onSession)
            callbacks.onSession (session);
    };
    wrappers.onResult = [this, g] (const social::SignInResult& result)
    {
        if (g != generation)
            return;
        // The callback is moved out and the members are cleared before the call, so onResult may
        // start another sign-in without its new callbacks being wiped afterwards.
        auto onResult = std::move (callbacks.onResult);
        callbacks = {};
        if (onResult)
            onResult (result);
    };
    flow.start (provider, deviceLabel, std::move (wrappers), OAuthBrowserFlow::Presentation::Browser);
}

void SocialSignInCoordinator::cancel()
{
    ++generation;
    flow.cancel();
    callbacks = {};
}

juce::String makeDeviceLabelFrom (const juce::String& appName, const juce::String& hostDescription, const juce::String& computerName)
{
    auto label = appName;
    if (hostDescription.isNotEmpty() && hostDescription != "Unknown")
        label << " in " << hostDescription;
    if (computerName.trim().isNotEmpty())
        label << " on " << computerName.trim();
    // "Synth", "Host" and " Studio " give "Synth in Host on Studio"; the cut comes last, so a long
    // label loses its end.
    return label.substring (0, 100);
}

juce::String makeDeviceLabel (const juce::String& appName)
{
    const auto wrapper = juce::PluginHostType::getPluginLoadedAs();
    juce::String host;
    if (wrapper != juce::AudioProcessor::wrapperType_Standalone && wrapper != juce::AudioProcessor::wrapperType_Undefined)
        host = juce::PluginHostType().getHostDescription();

    return makeDeviceLabelFrom (appName, host, juce::SystemStats::getComputerName().substring (0, 127));
}
