#include "ui/editor/EditorTestSupport.h"

#include "ui/foundation/widgets/ColumnResizeDividerComponent.h"

#include <thread>

using namespace EditorTest;

namespace
{
class EditorSize : public EditorFixture
{
protected:
    void storeSize (juce::var w, juce::var h)
    {
        state().setProperty ("ui_editor_main_w", w, nullptr);
        state().setProperty ("ui_editor_main_h", h, nullptr);
    }
};

/** A window holding the host editor on the desktop, as a host's plug-in window does. */
struct HostWindow
{
    explicit HostWindow (MasterEditor& editorToShow)
        : editor (editorToShow)
    {
        window.setBounds (editor.getBounds().withPosition (60, 40));
        window.addAndMakeVisible (editor);
        editor.setTopLeftPosition (0, 0);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }

    ~HostWindow() { window.removeChildComponent (&editor); }

    MasterEditor& editor;
    juce::Component window;
};
} // namespace

TEST_F (EditorSize, StoredSizesAreTakenOnlyWhenValid)
{
    struct Case
    {
        juce::var w, h;
        bool valid;
    };
    const Case cases[] = {
        { 2400, 1000, true }, // aspect exactly 2.4
        { 1000, 1000, true }, // aspect exactly 1.0
        { 900, 560, true }, // the minimum
        { 1300, 900, true },
        { 2560, 1440, false }, // wider than 2550
        { 1000, 1100, false }, // aspect below 1.0
        { 2550, 1000, false }, // aspect above 2.4
        { 899, 600, false }, // narrower than the minimum
        { 1200, 559, false }, // lower than the minimum
        { juce::var(), juce::var(), false }, // missing
        { "1200", "800", true }, // the text form a restored state holds
        { "1200px", "800", false }, // not a number
        { "wide", "800", false },
        { std::numeric_limits<double>::quiet_NaN(), 800, false },
    };

    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.w.toString() + " x " + c.h.toString());
        storeSize (c.w, c.h);
        int w = -1, h = -1;
        EXPECT_EQ (EditorSizing::readStoredSize (state(), w, h), c.valid);
        EXPECT_EQ (juce::Point<int> (w, h), c.valid ? juce::Point<int> (c.w.toString().getIntValue(), c.h.toString().getIntValue()) : juce::Point<int> (-1, -1));

        // The host editor opens at the stored size or 960 x 780, within the display.
        auto expectedW = c.valid ? c.w.toString().getIntValue() : 960, expectedH = c.valid ? c.h.toString().getIntValue() : 780;
        EditorSizing::clampSizeToArea (userArea, expectedW, expectedH, 900, 560);
        open();
        EXPECT_EQ (editor->getWidth(), expectedW);
        EXPECT_EQ (editor->getHeight(), expectedH);
        EXPECT_EQ (full().getBounds(), editor->getLocalBounds());
        editor.reset();
    }
}

TEST_F (EditorSize, DisplayAreaClampsTheSize)
{
    struct Case
    {
        juce::Rectangle<int> userArea;
        int w, h, expectedW, expectedH;
    };
    const Case cases[] = {
        { { 0, 0, 1366, 728 }, 960, 780, 960, 688 },
        { { 0, 0, 1366, 728 }, 2550, 2040, 1326, 688 },
        { { 0, 0, 800, 600 }, 2550, 2040, 900, 560 }, // minimum and maximum meet
        { { 0, 0, 800, 600 }, 960, 780, 900, 560 },
        { { 0, 0, 1920, 1080 }, 960, 780, 960, 780 },
        { { 0, 0, 1920, 1080 }, 2550, 2040, 1880, 1040 },
    };

    for (const auto& c : cases)
    {
        auto w = c.w, h = c.h;
        EditorSizing::clampSizeToArea (c.userArea, w, h, 900, 560);
        EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (c.expectedW, c.expectedH)) << c.userArea.toString();
    }
}

// Runs on a screen of 1366 x 768 (its own virtual display in the test list); elsewhere it says
// so and skips.
TEST_F (EditorSize, SmallDisplayClampsTheDefaultSize)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    if (display->userArea.getWidth() != 1366 || display->userArea.getHeight() != 768)
    {
        // The test list runs it on a screen of that size and says so: there, a skip is a failure.
        ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("KORVANE_EXPECTED_DISPLAY", {}).isEmpty())
            << "the screen is " << display->userArea.toString();
        GTEST_SKIP() << "needs a 1366 x 768 display, this one is " << display->userArea.toString();
    }

    auto& host = open();
    HostWindow window (host);
    pumpUntil ([&]
        { return host.isInitialLayoutDone(); });

    EXPECT_EQ (host.getWidth(), 960);
    EXPECT_EQ (host.getHeight(), 728);
    auto* constrainer = host.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1326);
    EXPECT_EQ (constrainer->getMaximumHeight(), 728);
    EXPECT_EQ (constrainer->getMinimumWidth(), 900);
    EXPECT_EQ (constrainer->getMinimumHeight(), 560);
}

TEST_F (EditorSize, LimitsFollowTheDisplay)
{
    auto& host = open();
    HostWindow window (host);
    pumpUntil ([&]
        { return host.isInitialLayoutDone(); });
    ASSERT_TRUE (host.isInitialLayoutDone());

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    auto* constrainer = host.getConstrainer();
    EXPECT_EQ (constrainer->getMaximumWidth(), juce::jlimit (900, 2550, area.getWidth() - 40));
    EXPECT_EQ (constrainer->getMaximumHeight(), juce::jlimit (560, 2040, area.getHeight() - 40));
    EXPECT_TRUE (host.isResizable());
}

TEST_F (EditorSize, TenResizesWithinABurstWriteOnce)
{
    auto& host = open();
    pump (400); // the opening's own save
    PropertyCounter widthWrites (state(), "ui_editor_main_w");
    PropertyCounter heightWrites (state(), "ui_editor_main_h");

    for (int i = 0; i < 10; ++i)
        host.setSize (1000 + 10 * i, 800 + 5 * i);
    EXPECT_EQ (widthWrites.count, 0) << "nothing is written during the burst";

    pumpUntil ([&]
        { return widthWrites.count > 0; },
        2000);
    pump (400);
    EXPECT_EQ (widthWrites.count, 1);
    EXPECT_EQ (heightWrites.count, 1);
    EXPECT_EQ ((int) state().getProperty ("ui_editor_main_w"), 1090);
    EXPECT_EQ ((int) state().getProperty ("ui_editor_main_h"), 845);

    // Back to the size written last: nothing to write.
    host.setSize (1050, 820);
    host.setSize (1090, 845);
    pump (400);
    EXPECT_EQ (widthWrites.count, 1);

    // Reopened, the editor has the stored size.
    editor.reset();
    open();
    EXPECT_EQ (editor->getBounds().getWidth(), 1090);
    EXPECT_EQ (editor->getBounds().getHeight(), 845);
}

TEST_F (EditorSize, SaveQueuedWhenTheEditorIsDeletedWritesNothing)
{
    auto& host = open();
    pump (400);
    PropertyCounter widthWrites (state(), "ui_editor_main_w");

    host.setSize (1234, 800);
    editor.reset();
    pump (400);
    EXPECT_EQ (widthWrites.count, 0);
    EXPECT_FALSE (state().hasProperty ("ui_editor_main_w") && (int) state().getProperty ("ui_editor_main_w") == 1234);
}

TEST_F (EditorSize, InitialLayoutSyncRunsOnceTheEditorIsOnScreen)
{
    auto& host = open();
    pump (50);
    EXPECT_FALSE (host.isInitialLayoutDone()) << "not on screen yet";

    HostWindow window (host);
    EXPECT_TRUE (pumpUntil ([&]
        { return host.isInitialLayoutDone(); }));
    EXPECT_EQ (host.getWidth(), 960);
    EXPECT_EQ (full().getBounds(), host.getLocalBounds());
}

// Regression: a state restored from its saved form holds its numbers as text, and the editor
// took them for missing, so a reopened project's window came back at the default size.
TEST_F (EditorSize, SizeAndWidthsSurviveTheSavedState)
{
    storeSize (1300, 900);
    state().setProperty ("ui_editor_right_column_width", 450, nullptr);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    auto restored = std::make_unique<YSRALimiterAudioProcessor>();
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_TRUE (restored->getParameters().state.getProperty ("ui_editor_main_w").isString());

    std::unique_ptr<MasterEditor> reopened (dynamic_cast<MasterEditor*> (restored->createEditor()));
    EXPECT_EQ (reopened->getWidth(), 1300);
    EXPECT_EQ (reopened->getHeight(), 900);
    EXPECT_EQ (reopened->getFullEditor()->getRightColumnWidth(), 450);
}

TEST_F (EditorSize, LayoutSyncQueuedWhenTheEditorIsDeletedDoesNothing)
{
    PropertyCounter widthWrites (state(), "ui_editor_main_w");
    open();
    editor.reset(); // its initial layout sync and size saves are still queued
    pump (400);
    EXPECT_EQ (widthWrites.count, 0);
}

// Guards against a recalled slot or an undo putting an older window size, test column width and
// route into the state while the open editor shows others: the editor reopened at the old ones.
TEST_F (EditorSize, RecallingAStateKeepsTheOpenWindowsLayoutStored)
{
    auto& host = open();
    pump (400);
    ASSERT_TRUE (processor->storeProductStateSlot (0, "A")); // 960 x 780, no test column width

    host.setSize (1600, 900);
    auto& e = full();
    e.setTestColumnOpen (true);
    auto* testDivider = e.getReserveColumnDivider();
    ASSERT_TRUE (testDivider->isVisible());
    testDivider->onDragStart();
    testDivider->onDrag (-40);
    testDivider->onDragEnd();
    ASSERT_EQ (e.getReserveColumnWidth(), 321);
    ASSERT_TRUE (pumpUntil ([this]
        { return (int) state().getProperty ("ui_editor_main_w") == 1600; }));

    const struct
    {
        const char* name;
        std::function<bool()> replaceState;
    } cases[] = {
        { "slot recalled", [this]
            { return processor->recallProductStateSlot (0); } },
        { "undone", [this]
            {
                processor->recordProductStateAction ("Edit");
                return processor->undoProductState(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.replaceState());
        pump (400);
        EXPECT_EQ (host.getWidth(), 1600) << "the open window keeps its size";
        EXPECT_EQ (state().getProperty ("ui_editor_main_w").toString(), "1600");
        EXPECT_EQ (state().getProperty ("ui_editor_main_h").toString(), "900");
        EXPECT_EQ (state().getProperty ("ui_editor_limiter_reserve_width").toString(), "321");
        EXPECT_EQ (state().getProperty ("ui_editor_last_main_route").toString(), "limiter");
    }

    editor.reset();
    open();
    EXPECT_EQ (editor->getWidth(), 1600);
    EXPECT_EQ (editor->getHeight(), 900);
    EXPECT_EQ (full().getReserveColumnWidth(), 321);
}

// Guards against a state loaded by the host (on its own thread) while the editor is open leaving
// another window size in the state than the window shows, so that the saved project reopened
// the window at a size it never had on screen.
TEST_F (EditorSize, AStateLoadedWhileTheEditorIsOpenStoresTheWindowsSize)
{
    storeSize (1300, 900);
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    auto& host = open();
    host.setSize (1100, 820);
    ASSERT_TRUE (pumpUntil ([this]
        { return (int) state().getProperty ("ui_editor_main_w") == 1100; }));

    std::thread hostThread ([this, &block]
        { processor->setStateInformation (block.getData(), (int) block.getSize()); });
    hostThread.join();
    pump (400);

    EXPECT_EQ (host.getWidth(), 1100);
    EXPECT_EQ (state().getProperty ("ui_editor_main_w").toString(), "1100");
    EXPECT_EQ (state().getProperty ("ui_editor_main_h").toString(), "820");

    // Back to the size the state held before the load: still the window's size that counts.
    host.setSize (1300, 900);
    host.setSize (1100, 820);
    pump (400);
    editor.reset();
    open();
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 820);
}

namespace
{
juce::ResizableCornerComponent* cornerOf (juce::Component& c)
{
    for (auto* child : c.getChildren())
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return corner;
    return nullptr;
}

/** A host window that keeps the editor centred, moving it whenever its size changes. */
struct CentringWindow : juce::Component
{
    void childBoundsChanged (juce::Component* child) override
    {
        if (child != nullptr)
            child->setTopLeftPosition ((getWidth() - child->getWidth()) / 2, (getHeight() - child->getHeight()) / 2);
    }
};
} // namespace

// Guards against the window's corner resizer being replaced whenever the editor moved: a host
// that keeps the editor centred moved it on each step of a corner drag, and the drag ended after
// its first step.
TEST_F (EditorSize, ACornerDragSurvivesAHostThatMovesTheEditor)
{
    auto& host = open();
    CentringWindow window;
    window.setSize (1400, 1000);
    window.addAndMakeVisible (host);

    juce::Component::SafePointer<juce::ResizableCornerComponent> corner (cornerOf (host));
    ASSERT_NE (corner.getComponent(), nullptr);
    const auto start = corner->getScreenBounds().getCentre().toFloat();
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto event = [&] (juce::Point<float> screen)
    {
        const auto local = corner->getLocalPoint (nullptr, screen);
        return juce::MouseEvent (mouse, local, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, corner.getComponent(), corner.getComponent(),
            juce::Time::getCurrentTime(), corner->getLocalPoint (nullptr, start), juce::Time::getCurrentTime(), 1, false);
    };

    // Called as a component's, as the mouse handling does.
    static_cast<juce::Component*> (corner.getComponent())->mouseDown (event (start));
    for (int step = 1; step <= 3; ++step)
    {
        SCOPED_TRACE (step);
        ASSERT_NE (corner.getComponent(), nullptr) << "the resizer being dragged was replaced";
        static_cast<juce::Component*> (corner.getComponent())->mouseDrag (event (start + juce::Point<float> (20.0f * (float) step, 10.0f * (float) step)));
        EXPECT_EQ (host.getWidth(), 960 + 20 * step);
        EXPECT_EQ (host.getHeight(), 780 + 10 * step);
    }
    window.removeChildComponent (&host);
}
