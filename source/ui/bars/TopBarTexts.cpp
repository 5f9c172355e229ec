/*
 * Defines the bar's button names and tooltips as tables with one entry per interface language. The
 * position in a table is the language, in the order English, Russian, Japanese, Portuguese,
 * German, Spanish, French, so entries must not be reordered or left out in the middle. Another
 * language would need its entry at the same position in each table here. The texts are written
 * directly in Cyrillic, Japanese and accented letters, so an edit has to keep the file's encoding.
 */
#include "ui/bars/TopBarTexts.h"

namespace TopBarTexts
{
// Entries that read the same as the English still hold their language's place: the fifth "Bypass"
// is the German one, and dropping it would move Spanish and French one language forward.
LocalisedTextTable bypassName = { "Bypass", "Обход", "バイパス", "Bypass", "Bypass", "Bypass", "Bypass" };

LocalisedTextTable presetName = { "Preset", "Пресет", "プリセット", "Preset", "Preset", "Preset", "Preset" };

LocalisedTextTable bypassTooltip = {
    "Bypass all processing to compare processed vs unprocessed signal in real\u2011time.",
    "Обход всей обработки для сравнения обработанного и необработанного сигнала в реальном времени.",
    "すべての処理をバイパスし、処理後と未処理の信号をリアルタイムで比較します。",
    "Ignorar todo o processamento para comparar o sinal processado e o não processado em tempo real.",
    "Gesamte Verarbeitung umgehen, um bearbeitetes und unbearbeitetes Signal in Echtzeit zu vergleichen.",
    "Omitir todo el procesamiento para comparar la señal procesada y sin procesar en tiempo real.",
    "Contourner tout le traitement pour comparer le signal traité et non traité en temps réel.",
};

LocalisedTextTable presetTooltip = {
    "Open the preset manager to load, save, and organize presets.",
    "Открыть менеджер пресетов для загрузки, сохранения и упорядочивания пресетов.",
    "プリセットマネージャーを開き、プリセットの読み込み、保存、整理を行います。",
    "Abrir o gerenciador de presets para carregar, salvar e organizar presets.",
    "Preset-Manager öffnen, um Presets zu laden, zu speichern und zu organisieren.",
    "Abrir el gestor de presets para cargar, guardar y organizar presets.",
    "Ouvrir le gestionnaire de presets pour charger, enregistrer et organiser les presets.",
};

// Describes the three branches of TopBarPanel::handleProductStateAction for a slot press: store
// when empty, recall when filled, paste while copy is armed. A change to those branches needs all
// seven texts changed too. Slots A to D share this text, so it names no slot.
LocalisedTextTable slotTooltip = {
    "Comparison slot. Empty slots capture the current state; filled slots apply that state. When copy is armed, this pastes into the selected slot.",
    "Слот сравнения. Пустой слот сохраняет текущее состояние; заполненный применяет его. Если копирование активно, состояние вставляется в выбранный слот.",
    "比較スロット。空のスロットは現在の状態を保存し、保存済みのスロットはその状態を適用します。コピーが有効なときは選択したスロットに貼り付けます。",
    "Slot de comparação. Slots vazios capturam o estado atual; slots preenchidos aplicam esse estado. Com a cópia ativada, cola no slot selecionado.",
    "Vergleichsplatz. Leere Plätze speichern den aktuellen Zustand, belegte Plätze wenden ihn an. Bei aktiver Kopie wird in den gewählten Platz eingefügt.",
    "Ranura de comparación. Las ranuras vacías capturan el estado actual; las ocupadas aplican ese estado. Con la copia activada, pega en la ranura elegida.",
    "Emplacement de comparaison. Un emplacement vide capture l’état actuel ; un emplacement rempli applique cet état. Si la copie est armée, colle dans l’emplacement choisi.",
};

// The A-D step described here works once per copy, as the paste disarms it; the next slot press
// recalls or stores again.
LocalisedTextTable copyTooltip = {
    "Copy the current product state. After copying, select A-D to paste into a slot.",
    "Скопировать текущее состояние. После копирования выберите A-D, чтобы вставить его в слот.",
    "現在の状態をコピーします。コピー後、A-D を選ぶとスロットに貼り付けます。",
    "Copiar o estado atual do produto. Depois de copiar, selecione A-D para colar num slot.",
    "Aktuellen Zustand kopieren. Danach A-D wählen, um ihn in einen Platz einzufügen.",
    "Copiar el estado actual del producto. Después, elija A-D para pegarlo en una ranura.",
    "Copier l’état actuel du produit. Ensuite, choisissez A-D pour le coller dans un emplacement.",
};

LocalisedTextTable undoTooltip = {
    "Undo the last captured product-state edit.",
    "Отменить последнее сохранённое изменение состояния.",
    "最後に記録された状態の変更を元に戻します。",
    "Desfazer a última alteração registada do estado.",
    "Letzte erfasste Zustandsänderung rückgängig machen.",
    "Deshacer el último cambio de estado registrado.",
    "Annuler la dernière modification d’état enregistrée.",
};

LocalisedTextTable redoTooltip = {
    "Redo the next captured product-state edit.",
    "Повторить следующее сохранённое изменение состояния.",
    "次に記録された状態の変更をやり直します。",
    "Refazer a próxima alteração registada do estado.",
    "Nächste erfasste Zustandsänderung wiederherstellen.",
    "Rehacer el siguiente cambio de estado registrado.",
    "Rétablir la modification d’état enregistrée suivante.",
};

// The category names given as examples stay in English in each translation. They are plain text,
// not taken from the category list, so a renamed category has to be changed here by hand in seven
// places.
LocalisedTextTable categoryTooltip = {
    "Select the preset browsing category (e.g., Full State, Pass 1, Pass 2, Multi).",
    "Выбрать категорию просмотра пресетов (например, Full State, Pass 1, Pass 2, Multi).",
    "プリセットの表示カテゴリーを選択します(例: Full State、Pass 1、Pass 2、Multi)。",
    "Selecionar a categoria de presets (por exemplo, Full State, Pass 1, Pass 2, Multi).",
    "Preset-Kategorie wählen (z. B. Full State, Pass 1, Pass 2, Multi).",
    "Elegir la categoría de presets (por ejemplo, Full State, Pass 1, Pass 2, Multi).",
    "Choisir la catégorie de presets (par exemple Full State, Pass 1, Pass 2, Multi).",
};

// "Previous" is counted within the category selected in the bar, which can differ from the loaded
// preset's own. TopBarPanel::stepPreset wraps, so before the first entry comes the last, and it
// moves on past entries that fail to load.
LocalisedTextTable previousTooltip = {
    "Load the previous preset in the selected category.",
    "Загрузить предыдущий пресет выбранной категории.",
    "選択したカテゴリーの前のプリセットを読み込みます。",
    "Carregar o preset anterior da categoria selecionada.",
    "Vorheriges Preset der gewählten Kategorie laden.",
    "Cargar el preset anterior de la categoría elegida.",
    "Charger le preset précédent de la catégorie choisie.",
};

// The counterpart of previousTooltip for a step of +1; the two differ only in the direction they
// name, so their wording is best changed together.
LocalisedTextTable nextTooltip = {
    "Load the next preset in the selected category.",
    "Загрузить следующий пресет выбранной категории.",
    "選択したカテゴリーの次のプリセットを読み込みます。",
    "Carregar o próximo preset da categoria selecionada.",
    "Nächstes Preset der gewählten Kategorie laden.",
    "Cargar el siguiente preset de la categoría elegida.",
    "Charger le preset suivant de la catégorie choisie.",
};
} // namespace TopBarTexts
