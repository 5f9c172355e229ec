/*
 * Drives the marquee by calling advance() directly in place of its timer, so a whole pass is
 * checked tick by tick without waiting. The second test draws into an image wider than the text
 * area and looks for ink outside it.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/widgets/MarqueeText.h"

using namespace WidgetTest;

TEST (MarqueeText, PausesThenStepsOnePixelPerTickAndWrapsAfterTheGap)
{
    MarqueeText m;
    EXPECT_EQ (m.getTimerIntervalMs(), 33);
    EXPECT_FALSE (m.advance()) << "inactive text never moves";

    m.textWidth = 40;
    m.setActive (true);
    // 30 ticks of 33 ms make a pause of about one second.
    EXPECT_EQ (m.pauseFrames, 30);

    for (int i = 0; i < 30; ++i)
        ASSERT_FALSE (m.advance()) << "pause tick " << i;

    EXPECT_FLOAT_EQ (m.offset, 0.0f);

    // 40 px of text plus the 60 px gap: 100 ticks to the jump back.
    for (int i = 1; i < 100; ++i)
    {
        ASSERT_TRUE (m.advance());
        ASSERT_FLOAT_EQ (m.offset, (float) i);
    }

    // The jump back to 0 also returns true, since the text has moved and needs drawing again.
    EXPECT_TRUE (m.advance());
    EXPECT_FLOAT_EQ (m.offset, 0.0f);
    EXPECT_EQ (m.pauseFrames, 30) << "stands still again before the next pass";

    // Switching activity restarts; setting the same activity does not.
    m.pauseFrames = 3;
    // A restart would put the 3 back to 30.
    m.setActive (true);
    EXPECT_EQ (m.pauseFrames, 3);
    m.setActive (false);
    EXPECT_EQ (m.pauseFrames, 30);
    EXPECT_FALSE (m.advance());
}

TEST (MarqueeText, DrawsStillTextWithEllipsisAndScrollingTextTwiceInsideItsArea)
{
    const juce::String text ("SCROLLING PRESET NAME");
    const juce::Font font (14.0f, juce::Font::bold);
    auto draw = [&] (MarqueeText& m)
    {
        juce::Image image (juce::Image::ARGB, 200, 20, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        // The area spans x 20 to 120 of a 200 px image, so ink that escapes on either side lands
        // in an empty margin.
        m.draw (g, text, { 20, 0, 100, 20 }, juce::Justification::centredLeft);
        return image;
    };

    auto columnsWithInk = [] (const juce::Image& image, int from, int to)
    {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0x80)
                {
                    ++n;
                    // One inked pixel is enough; each column counts once.
                    break;
                }
        return n;
    };

    MarqueeText still;
    const auto stillImage = draw (still);
    EXPECT_EQ (columnsWithInk (stillImage, 120, 200), 0) << "shortened inside its area";
    EXPECT_GT (columnsWithInk (stillImage, 20, 120), 40);

    MarqueeText scrolling;
    scrolling.textWidth = (int) std::ceil (font.getStringWidthFloat (text));
    scrolling.setActive (true);
    // Set by hand to skip the pause and land in mid-pass.
    scrolling.offset = 30.0f;
    const auto scrolled = draw (scrolling);
    EXPECT_EQ (columnsWithInk (scrolled, 0, 20), 0) << "clipped to the area";
    EXPECT_EQ (columnsWithInk (scrolled, 120, 200), 0);
    EXPECT_NE (scrolled.getPixelAt (60, 10), stillImage.getPixelAt (60, 10));

    MarqueeText empty;
    juce::Image none (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (none);
    empty.draw (g, {}, { 0, 0, 10, 10 }, juce::Justification::centredLeft);
    EXPECT_EQ (columnsWithInk (none, 0, 10), 0);
}
