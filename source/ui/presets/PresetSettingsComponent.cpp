/*
 * Shows a card with a drop-down that reads and writes the factory drive mode parameter. The
 * parameter holds the state: a user's choice is written to it as a host gesture, and each change
 * to it, whoever made it, is posted to the message thread and read back into the drop-down.
 * Language changes take a similar path through localeChanged to refreshTexts. The frosted
 * background is a member painted by hand, and captureBackdrop supplies what it shows behind the
 * controls.
 */
#include "ui/presets/PresetSettingsComponent.h"

#include "presets/PresetLoading.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/theme/ThemeColours.h"

namespace
{
// Used to find the parameter, to add and remove the listener and to filter its callbacks, so all
// of them must use this one string. With an id the parameter tree does not know, the card still
// opens but a choice is not written.
const char* const modeId = "factory_drive_mode";
// A cross in a 24 by 24 view box, the same size as the button's bounds in resized().
const char* const closeGlyph = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"24\" height=\"24\"><path fill=\"#FFFFFF\" "
                               "d=\"M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z\"/></svg>";

// Names such as title and closeTip also exist in PresetPanelTexts. The unnamed namespace keeps
// these local to this source file, so they do not clash.
constexpr LocalisedTextTable title {
    "PRESET SETTINGS",
    "НАСТРОЙКИ ПРЕСЕТА",
    "プリセット設定",
    "CONFIGURAÇÕES DE PREDEFINIÇÃO",
    "PRESET-EINSTELLUNGEN",
    "AJUSTES DE PRESET",
    "PARAMÈTRES DE PRÉRÉGLAGE",
};
// Serves twice: as the label above the drop-down and as the drop-down's tooltip.
constexpr LocalisedTextTable caption {
    "FACTORY PRESET DRIVE",
    "DRIVE ЗАВОДСКОГО ПРЕСЕТА",
    "ファクトリープリセットのドライブ",
    "DRIVE DA PREDEFINIÇÃO DE FÁBRICA",
    "WERKS-PRESET-DRIVE",
    "DRIVE DE PRESET DE FÁBRICA",
    "DRIVE DU PRÉRÉGLAGE D'USINE",
};
constexpr LocalisedTextTable closeTip {
    "Close",
    "Закрыть",
    "閉じる",
    "Fechar",
    "Schließen",
    "Cerrar",
    "Fermer",
};
// Item 0 of the drop-down. This and the next two texts are placed by refreshTexts, and the item's
// index is the value written to the parameter.
constexpr LocalisedTextTable baseline {
    "Baseline (built-in)",
    "Базовый (встроенный)",
    "ベースライン（内蔵）",
    "Baseline (integrado)",
    "Baseline (integriert)",
    "Baseline (integrado)",
    "Baseline (intégré)",
};
constexpr LocalisedTextTable neutral {
    "Neutral (0 dB)",
    "Нейтрально (0 dB)",
    "ニュートラル（0 dB）",
    "Neutro (0 dB)",
    "Neutral (0 dB)",
    "Neutral (0 dB)",
    "Neutre (0 dB)",
};
constexpr LocalisedTextTable personal {
    "Personalized",
    "Персонально",
    "パーソナライズ",
    "Personalizado",
    "Personalisiert",
    "Personalizado",
    "Personnalisé",
};
// Refers to the three choices by their visible names, so renaming an item above means editing the
// same language here.
constexpr LocalisedTextTable explanation {
    "Controls how a factory preset's built-in drive is applied. Neutral loads drive at 0 dB so you set your own; Baseline keeps the preset's tuned drive. Personalized scales it to your hearing profile.",
    "Определяет, как применяется встроенный drive заводского пресета. «Нейтрально» загружает drive на 0 dB, чтобы вы задали его сами; «Базовый» сохраняет настроенный drive пресета. «Персонально» масштабирует его под ваш слуховой профиль.",
    "ファクトリープリセットに組み込まれたドライブの適用方法を設定します。ニュートラルはドライブを0 dBで読み込み、自分で調整できます。ベースラインはプリセットの調整済みドライブを保持します。パーソナライズは聴力プロファイルに合わせて調整します。",
    "Controla como o drive integrado de uma predefinição de fábrica é aplicado. Neutro carrega o drive em 0 dB para você ajustar; Baseline mantém o drive calibrado da predefinição. Personalizado o ajusta ao seu perfil auditivo.",
    "Legt fest, wie der integrierte Drive eines Werks-Presets angewendet wird. Neutral lädt Drive mit 0 dB, damit Sie ihn selbst einstellen; Baseline behält den abgestimmten Drive des Presets. Personalisiert skaliert ihn auf Ihr Hörprofil.",
    "Controla cómo se aplica el drive integrado de un preset de fábrica. Neutral carga el drive a 0 dB para que lo ajustes tú; Baseline mantiene el drive calibrado del preset. Personalizado lo adapta a tu perfil auditivo.",
    "Détermine comment le drive intégré d'un préréglage d'usine est appliqué. Neutre charge le drive à 0 dB pour que vous le régliez vous-même ; Baseline conserve le drive calibré du préréglage. Personnalisé l'adapte à votre profil auditif.",
};
} // namespace

// The order matters: refreshTexts and refreshTheme use closeButton and modeDropDown without a null
// test, so both must exist first. setSize comes last because it calls resized(), which places
// them.
PresetSettingsComponent::PresetSettingsComponent (juce::AudioProcessorValueTreeState& p)
    : parameters (p)
{
    setName ("PresetSettingsComponent");
    LocaleManager::getInstance().addListener (this);
    setOpaque (false);

    backgroundCard.setStrongStyle();
    backgroundCard.setAlphaTarget (this);
    backgroundCard.setVisible (true); // painted by this card, never added as a child

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setName ("PresetSettingsClose");
    closeButton->setIconSvg (closeGlyph);
    closeButton->setIconMode (ToggleIconButtonComponent::outline);
    // A click just fires onClick; otherwise the button would stay switched on after closing.
    closeButton->setClickingTogglesState (false);
    // onClose is looked up at click time, so the owner may set it after construction, and an unset
    // one makes the click do nothing.
    closeButton->onClick = [safe = juce::Component::SafePointer<PresetSettingsComponent> (this)]
    {
        if (auto* card = safe.getComponent(); card != nullptr && card->onClose)
            card->onClose();
    };
    addAndMakeVisible (*closeButton);

    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);
    captionLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    captionLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (captionLabel);

    modeDropDown = std::make_unique<RoundedDropDownContainer>();
    modeDropDown->setTextScale (13.0f);
    modeDropDown->addListener (this);
    addAndMakeVisible (*modeDropDown);

    explanationLabel.setFont (juce::Font (12.5f));
    explanationLabel.setJustificationType (juce::Justification::topLeft);
    explanationLabel.setMinimumHorizontalScale (0.9f);
    addAndMakeVisible (explanationLabel);

    // Without the parameter no listener is added, and the flag tells the destructor not to remove
    // one.
    if (parameters.getParameter (modeId) != nullptr)
    {
        parameters.addParameterListener (modeId, this);
        listening = true;
    }
    refreshTexts();
    syncSelectionFromParameter();
    refreshTheme();
    // Less the 20 pixel margins this leaves 400 by 228 for the contents.
    setSize (440, 268);
}

// The locale manager and the parameter tree hold plain pointers to this card, so it must leave
// both lists before it goes. The tree is held by reference and has to outlive the card. Callbacks
// already posted find an empty SafePointer and do nothing.
PresetSettingsComponent::~PresetSettingsComponent()
{
    LocaleManager::getInstance().removeListener (this);
    if (listening)
        parameters.removeParameterListener (modeId, this);
    modeDropDown->removeListener (this);
}

void PresetSettingsComponent::refreshTexts()
{
    auto pick = [this] (LocalisedTextTable& t)
    { return pickLocalisedText (t, parameters); };
    titleLabel.setText (pick (title), juce::dontSendNotification);
    captionLabel.setText (pick (caption), juce::dontSendNotification);
    explanationLabel.setText (pick (explanation), juce::dontSendNotification);
    closeButton->setTooltip (pick (closeTip));
    // The order is a contract with the parameter: 0 is Baseline, 1 Neutral, 2 Personalized.
    // Reordering the texts here would make the card write a different mode than it shows.
    modeDropDown->setItems ({ pick (baseline), pick (neutral), pick (personal) });
    modeDropDown->setTooltip (pick (caption));
    // The items were just replaced, so the selection is set again from the parameter rather than
    // trusted to survive.
    syncSelectionFromParameter();
}

void PresetSettingsComponent::syncSelectionFromParameter()
{
    if (modeDropDown == nullptr)
        return;
    modeDropDown->setSelectedIndex (PresetLoading::getFactoryDriveMode (parameters));
    modeDropDown->applyComboThemeColours();
    modeDropDown->scheduleAsyncComboThemeSync();
}

// Ignores other drop-downs and indexes outside the three modes, such as -1 for no selection.
void PresetSettingsComponent::dropDownSelectionChanged (RoundedDropDownContainer* container, int index)
{
    if (container != modeDropDown.get() || index < 0 || index > 2)
        return;
    auto* parameter = parameters.getParameter (modeId);
    if (parameter == nullptr)
        return;
    // One gesture, so that hosts record the choice as one automation edit.
    parameter->beginChangeGesture();
    // Hosts work with values from 0 to 1, so the index is converted first. For a parameter with a
    // linear range of 0 to 2, index 1 becomes 0.5.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    parameter->endChangeGesture();
}

// Can arrive on any thread, the audio thread included, so no component is touched here. The value
// passed in is ignored; the posted call reads the parameter when it runs, so after several quick
// changes the drop-down ends on the latest.
void PresetSettingsComponent::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID != modeId)
        return;
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<PresetSettingsComponent> (this)]
        {
            if (auto* card = weak.getComponent())
                card->syncSelectionFromParameter(); });
}

// Unlike PresetPanel::localeChanged, this does not test for a parent, so a detached card changes
// its texts at once and needs no catching up later.
void PresetSettingsComponent::localeChanged()
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<PresetSettingsComponent> (this)]
            {
                if (auto* card = weak.getComponent())
                    card->localeChanged(); });
        return;
    }
    refreshTexts();
    repaint();
}

void PresetSettingsComponent::refreshTheme()
{
    titleLabel.setColour (juce::Label::textColourId, Theme::Colours::textPrimary);
    // 0xd9 is 217 of 255, about 85 percent opaque. The cast selects the overload that takes a byte
    // and not a fraction.
    captionLabel.setColour (juce::Label::textColourId, juce::Colour (Theme::Colours::textPrimary).withAlpha ((juce::uint8) 0xd9));
    explanationLabel.setColour (juce::Label::textColourId, Theme::Colours::textMuted);
    closeButton->refreshTheme();
    modeDropDown->refreshTheme();
    repaint();
}

// The background is not a child, so JUCE neither draws nor places it. It is drawn here, beneath
// the children, and false keeps its own alpha in effect.
void PresetSettingsComponent::paint (juce::Graphics& g)
{
    backgroundCard.setBounds (getLocalBounds());
    backgroundCard.paintEntireComponent (g, false);
}

// Hands out the height from top to bottom. At 440 by 268 the title row takes 30 and leaves 198;
// the caption sits at y 64, the drop-down at 88 and the explanation at 134 with the last 114,
// ending at 248. The close button starts at x 396, 8 pixels after the title.
void PresetSettingsComponent::resized()
{
    const int W = juce::jmax (0, getWidth() - 40), H = juce::jmax (0, getHeight() - 40);
    backgroundCard.setBounds (getLocalBounds());
    const int th = juce::jmin (H, 30);
    int left = H - th;
    closeButton->setBounds (juce::jmax (0, W - 4), 20 + (th - 24) / 2, 24, 24);
    titleLabel.setBounds (20, 20, W - juce::jmin (W, 32), th);

    // Gives at most what is left, so on a very low card the later rows shrink to zero height and
    // never get a negative one.
    auto take = [&left] (int wanted)
    {
        const int got = juce::jmin (left, wanted);
        left -= got;
        return got;
    };
    int y = 20 + th + take (14);
    const int captionHeight = take (18);
    captionLabel.setBounds (20, y, W, captionHeight);
    y += captionHeight + take (6);
    const int dropHeight = take (34);
    modeDropDown->setBounds (20, y, W, dropHeight);
    y += dropHeight + take (12);
    explanationLabel.setBounds (20, y, W, left);
}

// Works from the given area and not from the card's bounds, so it can run before the card is moved
// there. The parent must itself sit in another component.
void PresetSettingsComponent::captureBackdrop (juce::Rectangle<int> area)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || parent->getParentComponent() == nullptr)
        return;
    auto* top = parent->getTopLevelComponent();
    const auto topLeft = top->getLocalPoint (parent, area.getPosition());
    // The area is converted to the top-level component's coordinates and cut to its bounds. With
    // no overlap the function returns and the card keeps the snapshot it had.
    const auto onTop = juce::Rectangle<int> (topLeft.x, topLeft.y, area.getWidth(), area.getHeight()).getIntersection (top->getLocalBounds());
    if (onTop.isEmpty())
        return;
    backgroundCard.setBounds (0, 0, area.getWidth(), area.getHeight());
    backgroundCard.captureBackground (top, onTop);
}
