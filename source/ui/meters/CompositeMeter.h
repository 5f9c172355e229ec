#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace Gui
{
/** The painted two-channel meter of the meter sections: per channel a peak bar, a denser
    overlay bar, a held number inside the bar and, optionally, a readout number below it.

    It owns no timer and no audio-side data: each paint asks the owner's callbacks for the
    current dB values and advances its own ballistics once, so the smoothing speed follows the
    owner's repaint rate. The owner sizes it over its whole section and sets the four areas in
    its own layout. Clicks fall through to what lies under it. Message thread only.
*/
class CompositeMeter : public juce::Component
{
public:
    /** The dB values of one channel; an empty callback counts as "no value". */
    struct ChannelSources
    {
        std::function<float()> primary; // bar and held number
        std::function<float()> secondary; // overlay bar
        std::function<float()> readout; // number under the bar
    };

    /** One smoothed value with its slowly falling held copy. */
    struct Ballistics
    {
        static const float attack; // 1 - e^(-10/3), while rising
        static const float release; // 1 - e^(-1/12), while falling
        static const float fall; // 1 - e^(-1/22.8), the held value's fall

        explicit Ballistics (float startDb = -100.0f) noexcept
            : smoothed (startDb)
            , held (startDb)
            , shown (startDb)
        {
        }

        /** One paint's step toward target; `shown` takes `held` every fifth step. */
        void step (float target) noexcept;

        float smoothed, held, shown;
        int frameCount = 0;
    };

    struct Channel
    {
        ChannelSources sources;
        Ballistics bar, overlay, number;
        float readoutValue = -100.0f;
        juce::Rectangle<int> barArea, readoutArea;
    };

    CompositeMeter (ChannelSources channel1, ChannelSources channel2, bool showReadout, bool inverted, bool reductionStyle,
        float minDb, float maxDb, bool horizontal);
    ~CompositeMeter() override;

    /** Areas in the meter's own coordinates (index 0 or 1); empty areas draw nothing. */
    void setBarArea (int channel, juce::Rectangle<int> area) { channels[index (channel)].barArea = area; }
    void setReadoutArea (int channel, juce::Rectangle<int> area) { channels[index (channel)].readoutArea = area; }

    const Channel& getChannel (int channel) const noexcept { return channels[index (channel)]; }
    bool showsReadout() const noexcept { return showReadout; }
    bool isInverted() const noexcept { return inverted; }
    bool isReductionStyle() const noexcept { return reductionStyle; }
    bool isHorizontal() const noexcept { return horizontal; }
    float getMinDb() const noexcept { return minDb; }
    float getMaxDb() const noexcept { return maxDb; }

    /** The area a value fills inside a bar area, as one paint draws it (empty for none). */
    juce::Rectangle<float> fillAreaFor (juce::Rectangle<int> barArea, float valueDb) const noexcept;

    /** The readout text of a value ("" when nothing shows): the value rounded half away from
        zero, as a plain integer. */
    juce::String readoutTextFor (float valueDb) const;

    void paint (juce::Graphics&) override;

    /** Whether a paint now would draw anything the last one did not: a source moved, a bar or
        its held number has not settled yet, or a readout text changed. Reads the sources and
        changes nothing, so the owner can skip frames where the meter stands still. */
    bool isMoving() const;
    /** Repaints the bars, their numbers and the readouts only: not the rest of the meter's
        bounds, nor the card and background behind them. */
    void repaintLevels();

    /** The warning colour of a held number above 0 dB: the table's default warning at alpha 230,
        fixed for the program's life. */
    static juce::Colour warningColour();

private:
    static size_t index (int channel) noexcept { return channel == 1 ? 1u : 0u; }

    enum class Pass
    {
        bar,
        overlay,
        number
    };

    /** A source's value as the ballistics take it: NaN and -inf as no value, +inf as the top. */
    float targetOf (const std::function<float()>& source) const;
    void paintChannel (juce::Graphics&, Channel&);
    void paintPass (juce::Graphics&, const Channel&, const Ballistics&, Pass);
    void paintReadout (juce::Graphics&, Channel&);
    juce::Rectangle<float> innerArea (juce::Rectangle<int> barArea) const noexcept;
    juce::Font readoutFont() const;

    std::array<Channel, 2> channels;
    const bool showReadout, inverted, reductionStyle;
    const float minDb, maxDb;
    const bool horizontal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompositeMeter)
};

/** The bars' gradient over a bar area: low colour at the bar's origin end, middle colour
    halfway, high colour at the far end, all at alpha 0.75 (0.9 when dense). */
juce::ColourGradient drawMeterBarGradient (juce::Rectangle<float> area, bool horizontal, bool inverted, bool dense);

/** The same gradient at any opacity. */
juce::ColourGradient meterGradient (juce::Rectangle<float> area, bool horizontal, bool inverted, float opacity);
} // namespace Gui
