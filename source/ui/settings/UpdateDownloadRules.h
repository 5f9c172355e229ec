#pragma once

#include <juce_core/juce_core.h>

/** What an update download may fetch and what it may call the file. Pure functions, any thread. */
namespace UpdateDownloadRules
{
/** True when the address may be fetched or opened: https to the update base's host and port,
    or, for a plain-http base on this machine's loopback (tests), that same scheme, host and
    port. Never user names in the address, nor white space or control characters. */
bool isPermittedAddress (const juce::String& address, const juce::String& updateBase);

/** The absolute address a Location header names, resolved against the address that answered. */
juce::String resolveLocation (const juce::String& current, const juce::String& location);

/** The file name the server suggests (Content-Disposition, filename*= before filename=), else
    the last path segment with a dot of the final and then the starting address, else
    "download.bin"; reduced to a plain, visible file name with no folder part. */
juce::String chooseFileName (const juce::StringPairArray& headers, const juce::String& finalAddress, const juce::String& startAddress);

/** The name with "_(n)" before its extension ("Setup_(2).tar.gz" keeps ".gz" as extension);
    n = 0 gives the name itself. */
juce::String numberedName (const juce::String& name, int n);

/** A header's value, the name compared without regard to case; empty when absent. */
juce::String headerValue (const juce::StringPairArray& headers, const juce::String& name);
} // namespace UpdateDownloadRules
