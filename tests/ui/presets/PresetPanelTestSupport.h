#pragma once

#include "platform/CommonDataRoot.h"
#include "presets/PresetWriters.h"
#include "support/ProcessorTestHelpers.h"
#include "support/TempFolder.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/presets/PresetPanel.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

/*  Helpers of the preset browser tests: a real processor over a temporary data root, the
    browser attached to a plain parent (posted refreshes need one), preset files written by the
    store's writers, and PNGs under build/test-output/presets. */
namespace PresetPanelTest
{
using WidgetTest::pump;
using WidgetTest::pumpUntil;

class PanelFixture : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().setLanguage ("en");
        parent.setSize (942, 600);
    }

    void TearDown() override
    {
        panel.reset();
        pump (10);
        LocaleManager::getInstance().setLanguage ("en");
        WidgetTest::WidgetFixture::TearDown();
    }

    /** The browser, attached to the parent, first refresh done and LIMITER / FULL_STATE chosen. */
    PresetPanel& make (int width = 942, int height = 600)
    {
        panel = std::make_unique<PresetPanel> (parameters, *processor);
        parent.setSize (width, height);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, width, height);
        settle();
        return *panel;
    }

    /** Runs posted refreshes and rebuilds. */
    void settle() { pump (30); }

    void refresh()
    {
        panel->scheduleRefresh();
        settle();
    }

    /** A group preset written from the current values, as the save flow writes it. */
    juce::File writeGroup (const juce::String& name, const char* group)
    {
        const auto result = PresetWriters::writeParameterGroupPresetFile (name, group, {}, parameters);
        EXPECT_TRUE (result.success) << name << " " << group << " " << result.errorMessage;
        return result.file;
    }

    juce::File writeFullState (const juce::String& name)
    {
        const auto result = PresetWriters::writeFullStatePresetFile (name, {}, parameters);
        EXPECT_TRUE (result.success) << result.errorMessage;
        return result.file;
    }

    juce::File limiterRoot() const { return temp.folder.getChildFile ("Korvane/shared/preset/Limiter"); }

    /** Clicks a row of a table the way the table model forwards it. */
    void clickRow (const std::vector<PresetPanel::TableRow>& rows, int row, bool twice = false)
    {
        auto& table = tableOf (rows);
        auto* model = table.getTable()->getModel();
        const auto event = mouseEventOn (*table.getTable());
        if (twice)
            model->cellDoubleClicked (row, 1, event);
        else
            model->cellClicked (row, 1, event);
    }

    StylizedTableContainer& tableOf (const std::vector<PresetPanel::TableRow>& rows)
    {
        if (&rows == &panel->getCategoryRows())
            return panel->getCategoryTable();
        if (&rows == &panel->getSubcategoryRows())
            return panel->getSubcategoryTable();
        if (&rows == &panel->getPresetRows())
            return panel->getPresetTable();
        if (&rows == &panel->getPass1Rows())
            return panel->getPass1Table();
        return panel->getPass2Table();
    }

    static juce::MouseEvent mouseEventOn (juce::Component& c)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(),
            1, false);
    }

    /** The index of the first preset row named so, -1 when none. */
    static int rowNamed (const std::vector<PresetPanel::TableRow>& rows, const juce::String& name)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind == PresetPanel::TableRow::preset && rows[i].info.name == name)
                return (int) i;
        return -1;
    }

    void chooseSubcategory (const juce::String& code)
    {
        const auto& rows = panel->getSubcategoryRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == code)
                clickRow (rows, (int) i);
        settle();
    }

    void setLanguage (int index)
    {
        setCurrentLanguageIndex (parameters, index);
        static const char* codes[] = { "en", "ru", "jp", "pt", "de", "es", "fr" };
        LocaleManager::getInstance().setLanguage (codes[juce::jlimit (0, 6, index)]);
        settle();
    }

    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = TestHelpers::makeProcessor();
    juce::AudioProcessorValueTreeState& parameters = processor->getParameters();
    juce::Component parent;
    std::unique_ptr<PresetPanel> panel;
};

inline void savePng (const juce::Image& image, const juce::String& name)
{
    WidgetTest::savePng (image, name, "presets");
}
} // namespace PresetPanelTest
