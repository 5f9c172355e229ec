#pragma once

#include <juce_core/juce_core.h>

/** Where and how patiently the account client talks to the account service. */
struct AccountServiceSettings
{
    /** Scheme, host and a trailing slash; request paths are appended directly. */
    juce::String baseAddress;
    /** Connection time-out of the account, two-factor, profile and consent requests. */
    int requestTimeoutMs = 15000;
    /** Connection time-out of the device-code requests. */
    int deviceCodeTimeoutMs = 20000;
    /** The longest a whole request may take, connection, redirects and reply, before it counts as
        no connection (a server that keeps sending, however slowly, never trips the time-outs). */
    int replyTimeoutMs = 30000;
};

/** The settings in force: the product's own address and time-outs unless a
    ScopedAccountServiceSettings is alive. Any thread. */
AccountServiceSettings getAccountServiceSettings();

/** Points the account client at another service (tests, staging) while it lives. Overrides
    nest; the previous settings come back on destruction. */
class ScopedAccountServiceSettings
{
public:
    explicit ScopedAccountServiceSettings (const AccountServiceSettings& settings);
    ~ScopedAccountServiceSettings();

private:
    AccountServiceSettings previous;
    bool hadPrevious = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedAccountServiceSettings)
};

/** Whether the account client may send a request (and with it a password or token) to this
    address: HTTPS to any host, plain HTTP only to the loopback host of this machine. */
bool isPermittedAccountAddress (const juce::String& address);
