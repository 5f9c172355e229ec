#include "ui/navigation/LibraryPanel.h"

LibraryPanel::LibraryPanel()
{
    setName ("LibraryPanel");
}

LibraryPanel::~LibraryPanel() = default;

juce::Component* LibraryPanel::addPage (const juce::String& pageId, const juce::String& titleKey,
    std::unique_ptr<juce::Component> page, PageHooks hooks)
{
    if (page == nullptr)
        return nullptr;

    auto* component = page.get();
    addChildComponent (*component);
    pages.push_back ({ pageId, titleKey, std::move (page), std::move (hooks) });

    if (currentPage < 0)
        selectPage (0);

    return component;
}

void LibraryPanel::showPage (const juce::String& pageId)
{
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].id == pageId)
            selectPage ((int) i);
}

void LibraryPanel::selectPage (int index)
{
    if (index == currentPage)
        return;

    if (juce::isPositiveAndBelow (currentPage, (int) pages.size()))
    {
        auto& old = pages[(size_t) currentPage];
        old.component->setVisible (false);
        if (open && old.hooks.onHidden)
            old.hooks.onHidden();
    }

    currentPage = index;
    auto& page = pages[(size_t) currentPage];
    page.component->setBounds (getLocalBounds());
    page.component->setVisible (true);
    if (open && page.hooks.onShown)
        page.hooks.onShown();
}

juce::String LibraryPanel::getCurrentPageId() const
{
    return juce::isPositiveAndBelow (currentPage, (int) pages.size()) ? pages[(size_t) currentPage].id : juce::String();
}

void LibraryPanel::show()
{
    if (open)
        return;

    open = true;
    updateBoundsInParent();
    setVisible (true);
    toFront (false);

    if (juce::isPositiveAndBelow (currentPage, (int) pages.size()))
        if (auto& hooks = pages[(size_t) currentPage].hooks; hooks.onShown)
            hooks.onShown();

    if (onOpened)
        onOpened();
}

void LibraryPanel::hide()
{
    if (! open)
        return;

    open = false;
    setVisible (false);

    if (juce::isPositiveAndBelow (currentPage, (int) pages.size()))
        if (auto& hooks = pages[(size_t) currentPage].hooks; hooks.onHidden)
            hooks.onHidden();

    if (onClosed)
        onClosed();
}

void LibraryPanel::updateBoundsInParent()
{
    if (auto* parent = getParentComponent())
    {
        const auto top = juce::jlimit (0, parent->getHeight(), topInset);
        setBounds (0, top, parent->getWidth(), parent->getHeight() - top);
    }
}

void LibraryPanel::resized()
{
    for (auto& page : pages)
        page.component->setBounds (getLocalBounds());
}
