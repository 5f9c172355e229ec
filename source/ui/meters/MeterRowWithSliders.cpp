/*
 * Places three meter sections with horizontal bars side by side and passes titles, tooltips,
 * refreshes and the dismiss callback on to them. The shared panel work sits in the base class,
 * which reaches the sections through the virtual overrides, so the constructor builds every
 * section before it calls finishConstruction.
 */
#include "ui/meters/MeterRowWithSliders.h"

namespace
{
constexpr int editorReaderSlot = 1;
constexpr int windowReaderSlot = 2;
} // namespace

MeterRowWithSliders::MeterRowWithSliders (const juce::String& panelName, YSRALimiterAudioProcessor& p,
    juce::AudioProcessorValueTreeState& state, juce::LookAndFeel*, Source s)
    : MeterPanelBase (panelName, p, state, s, MeterPanelRegistry::row, true, s == Source::editor ? editorReaderSlot : windowReaderSlot)
{
    setName (panelName.isNotEmpty() ? panelName : juce::String ("MeterRowWithSliders"));

    for (size_t i = 0; i < sections.size(); ++i)
        sections[i] = makeSection<MeterRowSectionWithSlider> ((int) i, true);

    sections[driveSection]->setCallbacks (adaptiveEnabledSource(), adaptiveValueSource(),
        LocaleManager::getInstance().getText ("metercontainer_adapt_drive"));
    finishConstruction();
}

MeterRowWithSliders::~MeterRowWithSliders()
{
    // Stopped here because the sections are destroyed right after this body, before the base
    // class's own destructor runs.
    stopTimer();
}

void MeterRowWithSliders::setRowDismissCallback (std::function<void()> callback)
{
    // Copied before the next line moves the callback away, so getRowDismissCallback still returns
    // it.
    rowDismissCallback = callback;
    sections[driveSection]->setRowDismissCallback (std::move (callback));
}

void MeterRowWithSliders::refreshSections()
{
    refreshMeterValues();
    refreshSectionsOnly();
}

void MeterRowWithSliders::applySectionTexts (int index, const juce::String& title, const juce::String& tooltip)
{
    auto& section = getSection (index);
    section.setTitle (title);
    section.setSliderTooltip (tooltip);
}

void MeterRowWithSliders::refreshSectionsOnly()
{
    for (auto& section : sections)
        section->refresh();
}

void MeterRowWithSliders::resized()
{
    const auto area = paddedArea();
    const auto w = juce::jmax (area.getWidth(), 0);
    // Width left for one section after two gaps, rounded down. If 302 pixels remain, the sections
    // get 100, 100 and 102, since the last one takes all that is left.
    const auto column = juce::jmax (0, (w - 2 * sectionGap) / 3);

    auto rest = w;
    auto x = area.getX();
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto width = i + 1 < sections.size() ? juce::jmin (rest, column) : rest;
        sections[i]->setBounds (x, area.getY(), width, area.getHeight());
        rest -= width;
        x += width;
        if (i + 1 < sections.size())
        {
            const auto gap = juce::jmin (rest, sectionGap);
            rest -= gap;
            x += gap;
        }
    }

    placeLocks (area.getY());
}
