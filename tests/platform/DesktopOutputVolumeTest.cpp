/*
 * Drives the output volume against a mixer held in memory, so levels, clamping and muting can be
 * checked without a sound card. A volume from SharedFake::make() reaches the FakeMixer through a
 * forwarding mixer, and the test changes or reads the fake's fields between calls. The last test
 * goes through the program-wide functions instead, with an override that supplies the same fake.
 * One check also uses the machine's real mixers, if it has none with a playback volume.
 */
#include "platform/DesktopOutputVolume.h"
#include "platform/linux/AlsaOutputVolume.h"

#include <gtest/gtest.h>

namespace
{
/** A mixer element kept in memory: its raw volume range, value and switch. */
struct FakeMixer final : AlsaOutputVolume::Mixer
{
    struct Element final : AlsaOutputVolume::Element
    {
        explicit Element (FakeMixer& m)
            : mixer (m) {}
        bool getRange (long& lo, long& hi) override
        {
            lo = mixer.minimum;
            hi = mixer.maximum;
            return true;
        }
        bool getVolume (long& v) override
        {
            v = mixer.value;
            return true;
        }
        bool setVolume (long v) override
        {
            mixer.value = v;
            ++mixer.writes;
            return true;
        }
        bool hasSwitch() override { return mixer.hasSwitch; }
        bool getSwitch (bool& on) override
        {
            on = mixer.switchOn;
            return true;
        }
        // A reference, so elements see changes the test makes after they were opened; the mixer
        // has to outlive them.
        FakeMixer& mixer;
    };

    std::unique_ptr<AlsaOutputVolume::Element> openElement (const juce::String& deviceName) override
    {
        lastDeviceName = deviceName;
        // A null element stands for a device without a volume control.
        return present ? std::make_unique<Element> (*this) : nullptr;
    }

    bool present = true, hasSwitch = true, switchOn = true;
    long minimum = 0, maximum = 65536, value = 0;
    int writes = 0;
    juce::String lastDeviceName;
};

/** A volume over a fake mixer that the test keeps reaching. */
struct SharedFake
{
    FakeMixer mixer;
    std::unique_ptr<DesktopOutputVolume> make (const juce::String& name)
    {
        struct Forward final : AlsaOutputVolume::Mixer
        {
            explicit Forward (FakeMixer& m)
                : target (m) {}
            std::unique_ptr<AlsaOutputVolume::Element> openElement (const juce::String& n) override { return target.openElement (n); }
            FakeMixer& target;
        };
        return AlsaOutputVolume::create (std::make_unique<Forward> (mixer), name);
    }
};
} // namespace

TEST (DesktopOutputVolume, WithoutAMixerElementItIsUnavailable)
{
    SharedFake fake;
    fake.mixer.present = false;
    auto volume = fake.make ("");
    EXPECT_FALSE (volume->isAvailable());
    EXPECT_EQ (volume->getVolume(), 0.0f);
    EXPECT_FALSE (volume->isMuted());
    volume->setVolume (0.5f);
    // Setting an unavailable volume is ignored: nothing is written.
    EXPECT_EQ (fake.mixer.writes, 0);

    // An element whose range is empty is no control either.
    fake.mixer.present = true;
    fake.mixer.maximum = fake.mixer.minimum;
    EXPECT_FALSE (fake.make ("")->isAvailable());

    // This machine's own mixers: a machine without a sound card has none.
    auto system = createDesktopOutputVolume ("");
    // Skipping here also keeps the setVolume() below from changing the real volume of the machine
    // that runs the tests.
    if (system->isAvailable())
        GTEST_SKIP() << "this machine has a mixer with a playback volume";
    EXPECT_EQ (system->getVolume(), 0.0f);
    EXPECT_FALSE (system->isMuted());
    system->setVolume (0.3f);
}

TEST (DesktopOutputVolume, RoundTripsAndClampsAgainstAMixer)
{
    SharedFake fake;
    auto volume = fake.make ("Card 1");
    ASSERT_TRUE (volume->isAvailable());
    EXPECT_EQ (fake.mixer.lastDeviceName, "Card 1");

    volume->setVolume (0.37f);
    // 0.37 × 65536 is 24248.32, stored as a whole step; reading it back is therefore off by less
    // than one step.
    EXPECT_EQ (fake.mixer.value, 24248); // 0.37 of 0..65536
    EXPECT_NEAR (volume->getVolume(), 0.37f, 1.0f / 65536.0f);

    // NaN goes to the bottom of the range, not to full volume.
    const std::pair<float, long> clamps[] = { { 1.7f, 65536 }, { -0.2f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 }, { 1.0f, 65536 } };
    for (auto [given, raw] : clamps)
    {
        volume->setVolume (given);
        EXPECT_EQ (fake.mixer.value, raw) << given;
    }

    // A range that does not start at 0 (decibel-like raw values).
    fake.mixer.minimum = -100;
    fake.mixer.maximum = 0;
    volume->setVolume (0.37f);
    EXPECT_EQ (fake.mixer.value, -63);
    EXPECT_NEAR (volume->getVolume(), 0.37f, 0.01f);

    EXPECT_FALSE (volume->isMuted());
    fake.mixer.switchOn = false;
    EXPECT_TRUE (volume->isMuted());
    // switchOn is still false here; without a switch it must not count as muted.
    fake.mixer.hasSwitch = false;
    EXPECT_FALSE (volume->isMuted());
}

TEST (DesktopOutputVolume, TheProgramWideCallsUseTheSelectedOutputDevice)
{
    SharedFake fake;
    // Declared after the fake its callback refers to, so it is destroyed first.
    ScopedDesktopOutputVolumeOverride useFake ([&] (const juce::String& name)
        { return fake.make (name); });

    setOutputDeviceName ("USB Audio");
    EXPECT_EQ (getOutputDeviceName(), "USB Audio");
    EXPECT_TRUE (hasSystemOutputVolume());
    setSystemOutputVolume (0.37f);
    EXPECT_EQ (fake.mixer.lastDeviceName, "USB Audio");
    EXPECT_NEAR (getSystemOutputVolume(), 0.37f, 1.0f / 65536.0f);
    setSystemOutputVolume (3.0f);
    EXPECT_EQ (getSystemOutputVolume(), 1.0f);

    // The control was available a moment ago; the program-wide calls must notice that it has gone.
    fake.mixer.present = false;
    EXPECT_FALSE (hasSystemOutputVolume());
    EXPECT_EQ (getSystemOutputVolume(), 0.0f);
    EXPECT_FALSE (isSystemOutputMuted());
    // The device name is shared by the whole program, so it is cleared for the tests that follow.
    setOutputDeviceName ({});
}
