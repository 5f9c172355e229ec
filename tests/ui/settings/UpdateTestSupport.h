#pragma once

#include "account/AccountServiceSettings.h"
#include "platform/ExternalLauncher.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/*  Helpers of the update tests: the update service on a local server, a parent laid out like an
    editor inside its host, a recorder in place of the desktop's opener and a Downloads folder of
    the test's own. */
namespace UpdateTest
{
using WidgetTest::pump;
using WidgetTest::pumpUntil;

inline const juce::String versionPath = "velmoor/version/";

inline AccountServiceSettings settingsFor (const juce::String& base, int timeoutMs = 3000)
{
    AccountServiceSettings settings;
    settings.baseAddress = base;
    settings.requestTimeoutMs = timeoutMs;
    settings.replyTimeoutMs = timeoutMs;
    return settings;
}

/** The hex SHA-256 of the bytes, worked out by the framework-independent reference below. */
juce::String sha256Hex (const juce::MemoryBlock& bytes);

/** XDG_DOWNLOAD_DIR pointed at a folder while it lives. */
class ScopedDownloadsFolder
{
public:
    explicit ScopedDownloadsFolder (const juce::File& folder);
    ~ScopedDownloadsFolder();

private:
    juce::String previous;
    bool hadPrevious = false;
};

class UpdateFixture : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        host.setSize (1000, 700);
        host.addAndMakeVisible (parent);
        parent.setBounds (host.getLocalBounds());
    }

    void TearDown() override
    {
        host.removeAllChildren();
        WidgetFixture::TearDown();
    }

    std::vector<ExternalLauncher::Request> launched() const { return requests; }

    LocalHttpServer server;
    const ScopedAccountServiceSettings pointed { settingsFor (server.baseAddress()) };
    TempFolder downloads;
    const ScopedDownloadsFolder downloadsFolder { downloads.folder };
    std::vector<ExternalLauncher::Request> requests;
    const ExternalLauncher::ScopedOverride launcher { [this] (const ExternalLauncher::Request& r)
        {
            requests.push_back (r);
            return true;
        } };
    juce::Component host, parent;
};
} // namespace UpdateTest
