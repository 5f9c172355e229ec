/*
 * Checks which requests the launcher passes on to the desktop, without opening anything. A scoped
 * override receives each accepted request in place of the system, so the tests can compare its
 * kind and target and see that refused input produces none. Addresses, files and folders are
 * tried, then overrides inside one another.
 */
#include "platform/ExternalLauncher.h"

#include <gtest/gtest.h>

namespace
{
// The callback holds this object's address, so a Recorder has to stay where it was made. scope
// comes after requests so that it is destroyed first and the callback cannot reach a vector that
// is gone.
struct Recorder
{
    std::vector<ExternalLauncher::Request> requests;
    ExternalLauncher::ScopedOverride scope { [this] (const ExternalLauncher::Request& r)
                                             {
                                                 requests.push_back (r);
                                                 return true;
                                             } };
};
} // namespace

TEST (ExternalLauncher, OpensOnlyWebAddressesAsOneArgument)
{
    struct Case
    {
        const char* address;
        bool opened;
    };
    // The scheme decides, in either letter case. Outer spaces are trimmed, but a line break inside
    // the address refuses it.
    const Case cases[] = {
        { "https://account.example.com/device?user_code=ABCD", true },
        { "  http://127.0.0.1:8080/x  ", true },
        { "HTTPS://EXAMPLE.COM/", true },
        { "https://example.com/\"$(touch /tmp/pwned)\"", true }, // handed over whole, never to a shell
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://example.com/", false },
        { "", false },
        { "https://example.com/\nrm -rf ~", false },
        { "--help", false },
    };

    for (const auto& c : cases)
    {
        // A fresh recorder for each case starts the count at zero.
        Recorder recorder;
        EXPECT_EQ (ExternalLauncher::openAddress (c.address), c.opened) << c.address;
        ASSERT_EQ (recorder.requests.size(), c.opened ? 1u : 0u) << c.address;
        if (c.opened)
        {
            EXPECT_EQ (recorder.requests[0].kind, ExternalLauncher::Request::Kind::address);
            EXPECT_EQ (recorder.requests[0].target, juce::String (c.address).trim());
        }
    }
}

TEST (ExternalLauncher, ShowsExistingFoldersOnly)
{
    juce::TemporaryFile tempFolder;
    const auto folder = tempFolder.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("update.zip");
    ASSERT_TRUE (file.replaceWithText ("x"));

    Recorder recorder;
    // A file is shown by opening the folder that holds it, so this call and the next record the
    // same target.
    EXPECT_TRUE (ExternalLauncher::showInFileManager (file));
    EXPECT_TRUE (ExternalLauncher::showInFileManager (folder));
    EXPECT_FALSE (ExternalLauncher::showInFileManager (folder.getChildFile ("missing/deeper")));

    ASSERT_EQ (recorder.requests.size(), 2u);
    for (const auto& r : recorder.requests)
    {
        EXPECT_EQ (r.kind, ExternalLauncher::Request::Kind::folder);
        EXPECT_EQ (r.target, folder.getFullPathName());
    }
    // The folder still holds update.zip, so it is removed together with its contents.
    folder.deleteRecursively();
}

TEST (ExternalLauncher, OverridesNestAndRestore)
{
    int outer = 0, inner = 0;
    {
        ExternalLauncher::ScopedOverride a ([&] (const auto&) { ++outer; return true; });
        {
            // The inner override takes the call alone and its false becomes the result of
            // openAddress(); once it ends, the outer one answers again, so each counts one call.
            ExternalLauncher::ScopedOverride b ([&] (const auto&) { ++inner; return false; });
            EXPECT_FALSE (ExternalLauncher::openAddress ("https://example.com/"));
        }
        EXPECT_TRUE (ExternalLauncher::openAddress ("https://example.com/"));
    }
    EXPECT_EQ (outer, 1);
    EXPECT_EQ (inner, 1);
}
