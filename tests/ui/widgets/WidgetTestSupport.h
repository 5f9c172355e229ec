#pragma once

#include "support/TestPaths.h"
#include "ui/theme/ThemeManager.h"
#include "ui/theme/ThemeSeedStore.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

/*  Helpers of the widget tests: theme switching, snapshots with pixel reads and PNG output, and
    mouse input delivered through a real window's peer, as the windowing system would. */
namespace WidgetTest
{
inline void pump (int ms = 0)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs the message loop until the condition holds or the time is up; answers the condition. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        pump (5);
    return condition();
}

/** Index of the bright factory theme (light background, panel backing on). */
inline constexpr int brightFactoryTheme = 9;

inline void useDefaultTheme()
{
    Theme::ThemeManager::getInstance().setSeeds (Theme::ThemeSeeds {});
}

inline void useBrightTheme()
{
    Theme::ThemeManager::getInstance().setSeeds (Theme::makeFactoryThemeSeeds (brightFactoryTheme));
}

/** Every widget test starts and ends with the default theme: the manager outlives each test. */
class WidgetFixture : public ::testing::Test
{
protected:
    void SetUp() override { useDefaultTheme(); }
    void TearDown() override
    {
        useDefaultTheme();
        pump(); // posted colour syncs of destroyed widgets run here and find nothing
    }
};

inline juce::Image snapshot (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

/** The unpremultiplied colour of a pixel. */
inline juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

/** True when both images hold the same pixels. */
inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** The pixels of an area (the whole image by default) that meet the test. */
inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& test, juce::Rectangle<int> area = {})
{
    area = area.isEmpty() ? image.getBounds() : area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;
    return count;
}

/** The box around every pixel that meets the test, or empty. */
inline juce::Rectangle<int> boundsOf (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    juce::Rectangle<int> box;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
    return box;
}

/** The pixel of an area (the whole image by default) that ranks highest by the measure. */
inline juce::Colour topPixel (const juce::Image& image, const std::function<float (juce::Colour)>& measure, juce::Rectangle<int> area = {})
{
    area = area.isEmpty() ? image.getBounds() : area.getIntersection (image.getBounds());
    juce::Colour best (0x00000000);
    auto bestScore = -1.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); measure (c) > bestScore)
            {
                best = c;
                bestScore = measure (c);
            }
    return best;
}

inline float brightness (juce::Colour c) { return c.getBrightness(); }
inline float opacity (juce::Colour c) { return c.getFloatAlpha(); }

/** True when every channel is within the tolerance. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
           && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true) << " (tolerance " << tolerance << ")";
}

/** A point of a two-colour gradient as the renderer blends it: in premultiplied form. */
inline juce::Colour gradientMix (juce::Colour from, juce::Colour to, float proportion)
{
    auto a = from.getPixelARGB();
    a.tween (to.getPixelARGB(), (juce::uint32) juce::roundToInt (proportion * 256.0f));
    a.unpremultiply();
    return juce::Colour (a.getRed(), a.getGreen(), a.getBlue(), a.getAlpha());
}

/** One colour painted over another, blended as the renderer does. */
inline juce::Colour paintedOver (juce::Colour under, juce::Colour over)
{
    auto dest = under.getPixelARGB();
    dest.blend (over.getPixelARGB());
    dest.unpremultiply();
    return juce::Colour (dest.getRed(), dest.getGreen(), dest.getBlue(), dest.getAlpha());
}

/** Where images of the widget tests go: <build>/test-output/widgets (or another folder there). */
inline juce::File outputFolder (const juce::String& subfolder = "widgets")
{
    const juce::File folder (juce::String (KORVANE_TEST_OUTPUT_DIR) + "/" + subfolder);
    folder.createDirectory();
    return folder;
}

inline void savePng (const juce::Image& image, const juce::String& name, const juce::String& subfolder = "widgets")
{
    const auto file = outputFolder (subfolder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** A window on the desktop hosting one component, with input delivered through its peer.
    Presses and releases come from a pen, which the framework tests against the event position
    (this platform has no touch input), so they work whatever the shared display's real pointer
    does. hover() moves the real pointer as well: tests that use it run one at a time (their
    suites end in "Pointer"), in windows of their own part of the screen that the other tests
    never cover. */
class Window
{
public:
    enum class Input
    {
        pen, // presses only: the real pointer is never moved
        pointer // also hover() and leave(), which move the display's pointer
    };

    explicit Window (juce::Component& content, Input inputToUse = Input::pen)
        : input (inputToUse)
    {
        if (input == Input::pointer)
        {
            // Parallel tests would move the one pointer under each other.
            if (auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
            {
                const std::string suite (info->test_suite_name());
                EXPECT_TRUE (suite.size() >= 7 && suite.compare (suite.size() - 7, 7, "Pointer") == 0)
                    << "a test that moves the pointer belongs to a suite ending in \"Pointer\": " << suite;
            }
            parkPointer();
        }

        const auto topLeft = input == Input::pointer ? juce::Point<int> (1500, 120) : juce::Point<int> (1300, 620);
        host.setOpaque (true);
        host.setBounds (juce::Rectangle<int> (content.getWidth(), content.getHeight()).withPosition (topLeft));
        host.addAndMakeVisible (content);
        content.setTopLeftPosition (0, 0);
        host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        host.setVisible (true);
        pump (20);
    }

    ~Window()
    {
        if (input == Input::pointer)
            parkPointer();

        host.removeFromDesktop();
        host.removeAllChildren();
    }

    juce::Component& getHost() noexcept { return host; }

    /** Gives the keyboard focus to a component of this window and waits until the display says
        the window has it: the display hands it over asynchronously. */
    bool giveFocusTo (juce::Component& c, int timeoutMs = 5000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        c.grabKeyboardFocus();
        while (! (c.hasKeyboardFocus (false) && juce::Process::isForegroundProcess()))
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;
            pump (5);
            if (! c.hasKeyboardFocus (false))
                c.grabKeyboardFocus();
        }
        return true;
    }

    /** A pen press at a point of the content (window coordinates). */
    void press (juce::Point<float> p)
    {
        // The pen has to arrive over the window before it can press there.
        penEvent (p, 0);
        penEvent (p, juce::ModifierKeys::leftButtonModifier);
    }

    void release (juce::Point<float> p) { penEvent (p, 0); }
    void drag (juce::Point<float> p) { penEvent (p, juce::ModifierKeys::leftButtonModifier); }

    void click (juce::Point<float> p)
    {
        press (p);
        release (p);
        pump(); // the framework's click and change messages
    }

    /** Moves the real pointer there and tells the window, as a mouse does. */
    void hover (juce::Point<float> p)
    {
        jassert (input == Input::pointer);
        juce::Desktop::setMousePosition ((p + host.getScreenPosition().toFloat()).roundToInt());
        mouse (p);
        pump (30);
    }

    /** Moves the pointer far outside the window. */
    void leave()
    {
        const juce::Point<float> outside (-200.0f, -200.0f);
        juce::Desktop::setMousePosition ((outside + host.getScreenPosition().toFloat()).roundToInt());
        mouse (outside);
        pump (30);
    }

private:
    void penEvent (juce::Point<float> p, int buttons)
    {
        if (auto* peer = host.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, p, juce::ModifierKeys (buttons), 1.0f, 0.0f,
                juce::Time::currentTimeMillis());
    }

    /** Out of every test window's way, so that a new window does not open under it. */
    static void parkPointer() { juce::Desktop::setMousePosition ({ 1910, 1070 }); }

    void mouse (juce::Point<float> p)
    {
        if (auto* peer = host.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, juce::ModifierKeys(), 0.0f, 0.0f,
                juce::Time::currentTimeMillis());
    }

    const Input input;
    juce::Component host;
};

/** A mouse event on a component at a local position, for handlers called directly. */
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition,
    juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
        downPosition, now, 1, false };
}
} // namespace WidgetTest
