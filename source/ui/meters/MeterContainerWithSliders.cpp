/*
 * Arranges three meter sections as columns, each built with its gain slider by makeSection, and
 * leaves levels, locks, theme and showing state to MeterPanelBase. The sections must exist before
 * finishConstruction, because that call sets their texts through applySectionTexts. A refresh
 * fills the base's level cache first; refreshSectionsOnly then makes the sections draw from it.
 */
#include "ui/meters/MeterContainerWithSliders.h"

namespace
{
// Reader slots of the metering ring for the fallback before anything is published.
constexpr int editorReaderSlot = 0;
constexpr int windowReaderSlot = 2;
} // namespace

MeterContainerWithSliders::MeterContainerWithSliders (const juce::String& panelName, YSRALimiterAudioProcessor& p,
    juce::AudioProcessorValueTreeState& state, juce::LookAndFeel*, Source s)
    : MeterPanelBase (panelName, p, state, s, MeterPanelRegistry::container, s == Source::editor,
        s == Source::editor ? editorReaderSlot : windowReaderSlot)
{
    setName (panelName.isNotEmpty() ? panelName : juce::String ("MeterContainerWithSliders"));

    for (size_t i = 0; i < sections.size(); ++i)
        sections[i] = makeSection<MeterSectionWithSlider> ((int) i, juce::String());

    sections[driveSection]->setAdaptiveDriveSources (adaptiveEnabledSource(), adaptiveValueSource());
    finishConstruction();
}

MeterContainerWithSliders::~MeterContainerWithSliders()
{
    // A timer tick ends in refreshSectionsOnly, so the timer stops while the sections still exist.
    stopTimer();
}

void MeterContainerWithSliders::setRowToggleCallback (std::function<void()> callback)
{
    // The copy comes before the move below, which may leave callback empty.
    rowToggleCallback = callback;
    sections[driveSection]->setRowToggleCallback (std::move (callback));
}

void MeterContainerWithSliders::applySectionTexts (int index, const juce::String& title, const juce::String& tooltip)
{
    auto& section = getSection (index);
    section.setTitleText (title);
    section.setSliderTooltip (tooltip);
}

void MeterContainerWithSliders::refreshSectionsOnly()
{
    for (auto& section : sections)
        section->repaintMeter();
}

void MeterContainerWithSliders::resized()
{
    const auto area = paddedArea();
    auto w = area.getWidth();
    auto x = area.getX();

    for (size_t i = 0; i < sections.size(); ++i)
    {
        // Width is handed out from the left, so a narrow panel shortens DRIVE first: 300 px gives
        // 101, 101 and, after two gaps, 86. Full columns need 315 px.
        const auto width = juce::jmin (w, 101);
        sections[i]->setBounds (x, area.getY(), width, area.getHeight());
        w -= width;
        x += width;
        if (i + 1 < sections.size())
        {
            const auto gap = juce::jmin (w, sectionGap);
            w -= gap;
            x += gap;
        }
    }

    placeLocks (area.getY());
}
