/*
 * Maps the integer playback range of an ALSA mixer element to a desktop volume of 0 to 1 and back.
 * Each call on the volume object opens a mixer handle of its own, works on the element chosen
 * there and closes the handle when that element goes out of scope, so no level or range is kept
 * between calls. A mixer that cannot be opened or has no usable element yields a null element,
 * which reads as unavailable, volume 0 and not muted, and makes a write do nothing.
 */
#include "platform/linux/AlsaOutputVolume.h"

#include <alsa/asoundlib.h>

namespace AlsaOutputVolume
{
namespace
{
    class Volume final : public DesktopOutputVolume
    {
    public:
        Volume (std::unique_ptr<Mixer> m, const juce::String& name)
            : mixer (std::move (m))
            , deviceName (name)
        {
        }

        bool isAvailable() override
        {
            long lo = 0, hi = 0;
            auto e = open();
            // An element whose range is a single value cannot be scaled, so it counts as no volume
            // at all.
            return e != nullptr && e->getRange (lo, hi) && hi > lo;
        }

        float getVolume() override
        {
            auto e = open();
            long lo = 0, hi = 0, v = 0;
            if (e == nullptr || ! e->getRange (lo, hi) || hi <= lo || ! e->getVolume (v))
                return 0.0f;
            // The range need not start at 0, hence the offset: a raw 48 in 0 to 64 gives 0.75, and
            // so does -16 in -64 to 0.
            return juce::jlimit (0.0f, 1.0f, (float) ((double) (v - lo) / (double) (hi - lo)));
        }

        void setVolume (float value) override
        {
            auto e = open();
            long lo = 0, hi = 0;
            if (e == nullptr || ! e->getRange (lo, hi) || hi <= lo)
                return;
            // NaN and both infinities become 0, so a broken value silences the output and never
            // reaches the rounding.
            const auto clamped = juce::jlimit (0.0, 1.0, std::isfinite (value) ? (double) value : 0.0);
            // Rounds to the nearest step: 0.5 in 0 to 87 is 43.5 and sets 44, which getVolume()
            // then reports as about 0.506.
            e->setVolume (lo + (long) std::llround (clamped * (double) (hi - lo)));
        }

        bool isMuted() override
        {
            auto e = open();
            bool on = true;
            // Muted needs a switch that was read and is off; an element without one, or a failed
            // read, counts as playing.
            return e != nullptr && e->hasSwitch() && e->getSwitch (on) && ! on;
        }

    private:
        std::unique_ptr<Element> open() { return mixer != nullptr ? mixer->openElement (deviceName) : nullptr; }

        std::unique_ptr<Mixer> mixer;
        juce::String deviceName;
    };

    /** One open mixer handle and the element chosen in it; closed with it. */
    class SystemElement final : public Element
    {
    public:
        SystemElement (snd_mixer_t* h, snd_mixer_elem_t* e)
            : handle (h)
            , elem (e)
        {
        }
        // The element belongs to the handle and goes with it, so it must not be used or freed
        // afterwards.
        ~SystemElement() override { snd_mixer_close (handle); }

        bool getRange (long& minimum, long& maximum) override
        {
            return snd_mixer_selem_get_playback_volume_range (elem, &minimum, &maximum) == 0;
        }
        bool getVolume (long& value) override
        {
            // The front left channel stands for all of them, while setVolume() writes the same
            // value to every channel and so evens out a balance set elsewhere.
            return snd_mixer_selem_get_playback_volume (elem, SND_MIXER_SCHN_FRONT_LEFT, &value) == 0;
        }
        bool setVolume (long value) override { return snd_mixer_selem_set_playback_volume_all (elem, value) == 0; }
        bool hasSwitch() override { return snd_mixer_selem_has_playback_switch (elem) != 0; }
        bool getSwitch (bool& on) override
        {
            int v = 1;
            if (snd_mixer_selem_get_playback_switch (elem, SND_MIXER_SCHN_FRONT_LEFT, &v) != 0)
                return false;
            on = v != 0;
            return true;
        }

    private:
        snd_mixer_t* handle;
        snd_mixer_elem_t* elem;
    };

    /** "hw:N" of the card whose name the output device's name holds, else the default mixer. */
    juce::String mixerNameFor (const juce::String& deviceName)
    {
        if (deviceName.isNotEmpty())
        {
            // -1 asks for the first card, and snd_card_next() sets it back to -1 after the last
            // one, which ends the loop.
            int card = -1;
            while (snd_card_next (&card) == 0 && card >= 0)
            {
                char* name = nullptr;
                if (snd_card_get_name (card, &name) == 0 && name != nullptr)
                {
                    const juce::String cardName (name);
                    // The name was allocated for the caller, so it is copied first and then freed.
                    free (name);
                    // Case-sensitive, and the first card that fits wins: "USB Audio, Front" with
                    // card 1 named "USB Audio" gives "hw:1".
                    if (cardName.isNotEmpty() && deviceName.contains (cardName))
                        return "hw:" + juce::String (card);
                }
            }
        }
        return "default";
    }

    class SystemMixer final : public Mixer
    {
    public:
        std::unique_ptr<Element> openElement (const juce::String& outputDeviceName) override
        {
            snd_mixer_t* handle = nullptr;
            if (snd_mixer_open (&handle, 0) != 0 || handle == nullptr)
                return {};

            const auto name = mixerNameFor (outputDeviceName);
            // The order matters: elements exist only after the load, which needs the attached card
            // and the registered simple element class.
            if (snd_mixer_attach (handle, name.toRawUTF8()) != 0 || snd_mixer_selem_register (handle, nullptr, nullptr) != 0
                || snd_mixer_load (handle) != 0)
            {
                snd_mixer_close (handle);
                return {};
            }

            snd_mixer_elem_t* chosen = nullptr;
            // Above the rank 100 of an unlisted name, so that any usable element beats none.
            int chosenRank = 1000;
            const char* preferred[] = { "Master", "PCM", "Speaker", "Headphone" };
            for (auto* e = snd_mixer_first_elem (handle); e != nullptr; e = snd_mixer_elem_next (e))
            {
                if (! snd_mixer_selem_is_active (e) || ! snd_mixer_selem_has_playback_volume (e))
                    continue;
                int rank = 100;
                for (int i = 0; i < 4; ++i)
                    if (juce::String (snd_mixer_selem_get_name (e)) == preferred[i])
                        rank = i;
                // Strictly lower, so the first of equals stays: "Line" (100), "PCM" (1), "Speaker"
                // (2) ends with "PCM".
                if (rank < chosenRank)
                {
                    chosen = e;
                    chosenRank = rank;
                }
            }

            if (chosen == nullptr)
            {
                snd_mixer_close (handle);
                return {};
            }
            // From here on the element owns the handle and closes it.
            return std::make_unique<SystemElement> (handle, chosen);
        }
    };
} // namespace

std::unique_ptr<Mixer> createSystemMixer()
{
    return std::make_unique<SystemMixer>();
}

std::unique_ptr<DesktopOutputVolume> create (std::unique_ptr<Mixer> mixer, const juce::String& outputDeviceName)
{
    return std::make_unique<Volume> (std::move (mixer), outputDeviceName);
}
} // namespace AlsaOutputVolume

std::unique_ptr<DesktopOutputVolume> createDesktopOutputVolume (const juce::String& outputDeviceName)
{
    return AlsaOutputVolume::create (AlsaOutputVolume::createSystemMixer(), outputDeviceName);
}
