#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace Gui
{
/** The painted two-channel meter of the meter sections: per channel a peak bar, a denser
    overlay bar, a held number inside the bar and, optionally, a readout number below it.

    It owns no timer and no audio-side data: each of the owner's frames (advanceFrame) asks the
    callbacks for the current dB values and steps the ballistics once, so the smoothing speed
    follows the owner's frame rate whether or not a frame is painted. A paint draws what the
    last marked frame showed; a frame marks only the parts that look different, and nothing
    while no bar edge moved by a pixel and no text changed. The owner sizes it over its whole
    section and sets the four areas in its own layout. Clicks fall through to what lies under
    it. Message thread only.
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

        /** One frame's step toward target; `shown` takes `held` every fifth step. */
        void step (float target) noexcept;

        float smoothed, held, shown;
        int frameCount = 0;
    };

    /** The values a paint draws of one channel. */
    struct Look
    {
        float bar, overlay, number, shownNumber, readout;
    };

    struct Channel
    {
        ChannelSources sources;
        Ballistics bar, overlay, number;
        float readoutValue = -100.0f; // the readout as painted
        Look painted;
        juce::Rectangle<int> barArea, readoutArea;
    };

    CompositeMeter (ChannelSources channel1, ChannelSources channel2, bool showReadout, bool inverted, bool reductionStyle,
        float minDb, float maxDb, bool horizontal);
    ~CompositeMeter() override;

    /** Areas in the meter's own coordinates (index 0 or 1); empty areas draw nothing. */
    void setBarArea (int channel, juce::Rectangle<int> area);
    void setReadoutArea (int channel, juce::Rectangle<int> area);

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

    /** One frame of the owner's refresh: steps the ballistics of every channel with a bar area,
        then marks for repainting only what now looks different: the stretch of a bar between
        its old and new edge, a held number or readout whose text or colour changed. A bar edge
        that moved less than a pixel is left as painted until it moves further or comes to rest.
        Returns whether anything was marked. */
    bool advanceFrame();

    /** Back to the floor at once, as built, and repainted: for a meter shown again after it was
        hidden, whose last look is from back then. */
    void restart();

    /** The areas the last frame marked, in the meter's coordinates (empty when it marked none). */
    const juce::RectangleList<int>& getLastFrameDirty() const noexcept { return lastFrameDirty; }

    /** Whether the next frame would step any ballistics or change a readout: a source moved, a
        bar or its held number has not settled yet. Reads the sources and changes nothing. */
    bool isMoving() const;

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
    float readoutOf (const Channel&) const;
    void paintChannel (juce::Graphics&, const Channel&);
    void paintPass (juce::Graphics&, const Channel&, float value, float shown, Pass);
    void paintReadout (juce::Graphics&, const Channel&);
    juce::Rectangle<float> innerArea (juce::Rectangle<int> barArea) const noexcept;
    juce::Font readoutFont() const;

    /** The fill a bar pass draws for a value: empty when it draws none. */
    juce::Rectangle<float> drawnFill (juce::Rectangle<int> barArea, float valueDb) const noexcept;
    /** The pixels that differ between the fills of two values, with room for the rounded end
        and the smoothed edges; empty when both draw the same. */
    juce::Rectangle<int> changedSpan (juce::Rectangle<int> barArea, float fromDb, float toDb) const noexcept;
    /** The area the held number is drawn in. */
    juce::Rectangle<int> numberArea (juce::Rectangle<int> barArea) const noexcept;
    /** Whether the number pass draws a number for a look, and its text with a trailing '!'
        for the warning colour. */
    bool numberShows (const Channel&, const Look&) const noexcept;
    juce::String numberFace (const Look&) const;
    /** Compares a channel's new look with the painted one, marks what differs and takes over
        what was marked. */
    void markChanges (Channel&, const Look& now, bool atRest);

    std::array<Channel, 2> channels;
    juce::RectangleList<int> lastFrameDirty;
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
