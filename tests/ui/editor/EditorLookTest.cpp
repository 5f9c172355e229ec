#include "ui/editor/EditorTestSupport.h"

using namespace EditorTest;

namespace
{
class EditorLook : public EditorFixture
{
};
} // namespace

TEST_F (EditorLook, RendersTheWholeEditor)
{
    auto& host = open();
    host.setSize (960, 780);
    pump (20);
    auto image = WidgetTest::snapshot (host);
    savePng (image, "editor-default-960x780");

    WidgetTest::useBrightTheme();
    pump (20);
    savePng (WidgetTest::snapshot (host), "editor-bright-960x780");
}
