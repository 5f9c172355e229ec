/*
 * Holds the preset panel's captions, column names and tooltips as constant tables, from which
 * PresetPanel::applyTexts picks one entry for the current language. Only the position of an entry
 * ties it to a language, so two swapped entries still compile and show the wrong one. Button words
 * and their longer tooltips are separate tables, paired by applyTexts. The tables are inline, so
 * each source file that includes them shares the same objects. The literals hold non-ASCII
 * letters, so the file has to stay in the encoding the compiler expects.
 */
#pragma once

#include "ui/foundation/LanguageSelection.h"

/*  The preset browser's own texts, seven languages each ("en", "ru", "jp", "pt", "de", "es",
    "fr"). They are compiled in, not looked up by key, so the buttons read the same before and
    after the first language switch. */
namespace PresetPanelTexts
{
// Counting from 0, entry 4 is the German one, "VOREINSTELLUNGEN", and the same slot is German in
// the tables below. Shown by captionLabel.
inline constexpr LocalisedTextTable title { "PRESETS", "ПРЕСЕТЫ", "プリセット", "PREDEFINIÇÕES", "VOREINSTELLUNGEN", "PREAJUSTES", "PRÉRÉGLAGES" };
// The button tables from here to user are passed to setToggleTexts twice, once for each toggle
// state.
inline constexpr LocalisedTextTable close { "CLOSE", "ЗАКРЫТЬ", "閉じる", "FECHAR", "SCHLIESSEN", "CERRAR", "FERMER" };
// Portuguese and Spanish are both "ABRIR". Repeats like this are fine, because the slot is chosen
// by language and never by comparing texts.
inline constexpr LocalisedTextTable open { "OPEN", "ОТКРЫТЬ", "開く", "ABRIR", "ÖFFNEN", "ABRIR", "OUVRIR" };
inline constexpr LocalisedTextTable load { "LOAD", "ЗАГРУЗИТЬ", "ロード", "CARREGAR", "LADEN", "CARGAR", "CHARGER" };
inline constexpr LocalisedTextTable save { "SAVE", "СОХРАНИТЬ", "セーブ", "SALVAR", "SPEICHERN", "GUARDAR", "SAUVEGARDER" };
// Captions vary a lot in length: "RESAVE" has 6 characters and "SALVAR NOVAMENTE" 16, so a button
// sized for English alone is too narrow.
inline constexpr LocalisedTextTable resave { "RESAVE", "ПЕРЕСОХРАНИТЬ", "再セーブ", "SALVAR NOVAMENTE", "NEU SPEICHERN", "REGUARDAR", "RESAUVEGARDER" };
// Named remove because delete is a C++ keyword; the caption itself reads "DELETE".
inline constexpr LocalisedTextTable remove { "DELETE", "УДАЛИТЬ", "削除", "EXCLUIR", "LÖSCHEN", "ELIMINAR", "SUPPRIMER" };
// Caption of the button for the category menu. Which source is listed, factory or user, is the
// business of the next three captions.
inline constexpr LocalisedTextTable filter { "FILTER", "ФИЛЬТР", "フィルター", "FILTRO", "FILTER", "FILTRO", "FILTRE" };
// The short button word. The heading over the tables has its own text in tablesTitle, so the two
// can be reworded separately.
inline constexpr LocalisedTextTable all { "ALL", "ВСЕ", "すべて", "TODOS", "ALLE", "TODOS", "TOUS" };
inline constexpr LocalisedTextTable factory { "FACTORY", "ЗАВОДСКИЕ", "ファクトリー", "FÁBRICA", "WERK", "FÁBRICA", "USINE" };
inline constexpr LocalisedTextTable user { "USER", "ПОЛЬЗОВАТЕЛЬ", "ユーザー", "USUÁRIO", "BENUTZER", "USUARIO", "UTILISATEUR" };
// A heading, not a button caption. applyTexts sets it without looking at the ALL, FACTORY and USER
// buttons.
inline constexpr LocalisedTextTable tablesTitle { "ALL PRESETS", "ВСЕ ПРЕСЕТЫ", "全プリセット", "TODOS OS PRESETS", "ALLE PRESETS", "TODOS LOS PRESETS", "TOUS LES PRESETS" };
// Shared by column 1 of the category table and of both pass tables, so a new wording shows in all
// three.
inline constexpr LocalisedTextTable columnCategory { "Category", "Категория", "カテゴリ", "Categoria", "Kategorie", "Categoría", "Catégorie" };
// Column 2 of the two pass tables. The preset table heads its own preset column with columnName
// instead.
inline constexpr LocalisedTextTable columnPreset { "Preset", "Пресет", "プリセット", "Predefinição", "Preset", "Preajuste", "Préréglage" };
inline constexpr LocalisedTextTable columnSubcategory { "Subcategory", "Подкатегория", "サブカテゴリ", "Subcategoria", "Unterkategorie", "Subcategoría", "Sous-catégorie" };
// Column 2 of the preset table. The French word equals the English one, so it is not an
// untranslated entry.
inline constexpr LocalisedTextTable columnSource { "Source", "Источник", "ソース", "Fonte", "Quelle", "Fuente", "Source" };
inline constexpr LocalisedTextTable columnName { "Name", "Название", "名前", "Nome", "Name", "Nombre", "Nom" };
// Keep it without a colon: applyTexts appends one, and a second here would show as "SEARCH::".
inline constexpr LocalisedTextTable search { "SEARCH", "ПОИСК", "検索", "BUSCAR", "SUCHEN", "BUSCAR", "RECHERCHE" };
// Fetched with pickLocalisedText like a caption, whereas the other tooltips of the panel go
// through getLocalizedTooltip.
inline constexpr LocalisedTextTable settingsTip { "Preset settings", "Настройки пресета", "プリセット設定", "Configurações de predefinição", "Preset-Einstellungen", "Ajustes de preset", "Paramètres de préréglage" };
// Visible just while the search box is empty. It is handed over together with its muted colour, so
// it reads as a hint and not as typed text.
inline constexpr LocalisedTextTable searchPlaceholder { "Filter presets...", "Фильтр пресетов...", "プリセットを絞り込み...", "Filtrar presets...", "Presets filtern...", "Filtrar presets...", "Filtrer les presets..." };
// The hyphen in the German "Preset‑Panel" is the non-breaking one, which keeps the compound on one
// line when the tooltip wraps. Several tooltips below use it too, so a text search with an
// ordinary hyphen does not find them.
inline constexpr LocalisedTextTable closeTip {
    "Close the preset panel and return to the main interface.",
    "Закрыть панель пресетов и вернуться к основному интерфейсу.",
    "プリセットパネルを閉じ、メインインターフェイスに戻ります。",
    "Fechar o painel de presets e voltar para a interface principal.",
    "Preset‑Panel schließen und zur Hauptoberfläche zurückkehren.",
    "Cerrar el panel de presets y volver a la interfaz principal.",
    "Fermer le panneau des presets et revenir à l’interface principale.",
};
// Promises that a double click loads at once, so all seven entries have to change if that gesture
// does.
inline constexpr LocalisedTextTable loadTip {
    "Load the selected preset from the current category. Double‑click a preset name to load immediately.",
    "Загрузить выбранный пресет из текущей категории. Дважды щёлкните по названию пресета для мгновенной загрузки.",
    "現在のカテゴリから選択したプリセットを読み込みます。プリセット名をダブルクリックすると即時に読み込みます。",
    "Carregar o preset selecionado da categoria atual. Dê um clique duplo no nome do preset para carregá‑lo imediatamente.",
    "Ausgewähltes Preset aus der aktuellen Kategorie laden. Doppelklick auf einen Preset‑Namen zum sofortigen Laden.",
    "Cargar el preset seleccionado de la categoría actual. Haga doble clic en un nombre de preset para cargarlo inmediatamente.",
    "Charger le preset sélectionné de la catégorie actuelle. Double‑cliquez sur un nom de preset pour le charger immédiatement.",
};
// Lists the kinds of category a user can save to. The German entry keeps "Full State" in English
// while the Portuguese, Spanish and French ones translate it, so a rename has to be made language
// by language.
inline constexpr LocalisedTextTable saveTip {
    "Save the current state as a new preset. Choose category (Full State, algorithm‑specific, or column‑specific).",
    "Сохранить текущее состояние как новый пресет. Выберите категорию (полное состояние, для конкретного алгоритма или для конкретного столбца).",
    "現在の状態を新しいプリセットとして保存します。カテゴリを選択してください（フルステート、アルゴリズム別、列別）。",
    "Salvar o estado atual como um novo preset. Escolha a categoria (Estado completo, específico de algoritmo ou específico de coluna).",
    "Aktuellen Zustand als neues Preset speichern. Kategorie wählen (Full State, algorithmus‑ oder spaltenspezifisch).",
    "Guardar el estado actual como un nuevo preset. Elija la categoría (Estado completo, específico de algoritmo o específico de columna).",
    "Enregistrer l’état actuel comme nouveau preset. Choisir la catégorie (État complet, spécifique à l’algorithme ou spécifique à la colonne).",
};
// Says what sets RESAVE apart from SAVE: it updates the selected preset, where SAVE makes a new
// one. The limit to user presets is repeated in removeTip, so keep the two in step.
inline constexpr LocalisedTextTable resaveTip {
    "Update the selected User preset with current settings. Factory presets cannot be overwritten.",
    "Обновить выбранный пользовательский пресет текущими настройками. Заводские пресеты нельзя перезаписать.",
    "選択中のユーザー・プリセットを現在の設定で更新します。ファクトリー・プリセットは上書きできません。",
    "Atualizar o preset de Usuário selecionado com as configurações atuais. Presets de Fábrica não podem ser sobrescritos.",
    "Ausgewähltes Benutzer‑Preset mit aktuellen Einstellungen aktualisieren. Factory‑Presets können nicht überschrieben werden.",
    "Actualizar el preset de Usuario seleccionado con la configuración actual. Los presets de Fábrica no se pueden sobrescribir.",
    "Mettre à jour le preset utilisateur sélectionné avec la configuration actuelle. Les presets d’usine ne peuvent pas être écrasés.",
};
// Says "from disk" so that the user knows the preset itself goes, not just its row in the list.
inline constexpr LocalisedTextTable removeTip {
    "Remove the selected User preset from disk. Factory presets cannot be deleted.",
    "Удалить выбранный пользовательский пресет с диска. Заводские пресеты нельзя удалить.",
    "選択中のユーザー・プリセットをディスクから削除します。ファクトリー・プリセットは削除できません。",
    "Remover o preset de Usuário selecionado do disco. Presets de Fábrica não podem ser excluídos.",
    "Ausgewähltes Benutzer‑Preset von der Festplatte entfernen. Factory‑Presets können nicht gelöscht werden.",
    "Eliminar el preset de Usuario seleccionado del disco. Los presets de Fábrica no se pueden eliminar.",
    "Supprimer le preset utilisateur sélectionné du disque. Les presets d’usine ne peuvent pas être supprimés.",
};
// Speaks of categories, while allTip, factoryTip and userTip speak of where a preset comes from.
// Keeping the wording apart helps users tell the two filters from each other.
inline constexpr LocalisedTextTable filterTip {
    "Open the category filter menu. Choose which preset categories are visible in the preset list.",
    "Открыть меню фильтра категорий. Выберите, какие категории пресетов показывать в списке.",
    "カテゴリーフィルターメニューを開きます。リストに表示するプリセットカテゴリを選択します。",
    "Abrir o menu de filtro de categorias. Escolha quais categorias de presets ficam visíveis na lista.",
    "Kategoriefilter öffnen. Auswählen, welche Preset‑Kategorien in der Liste sichtbar sind.",
    "Abrir el menú de filtro de categorías. Elija qué categorías de presets son visibles en la lista.",
    "Ouvrir le menu de filtrage des catégories. Choisir quelles catégories de presets sont visibles dans la liste.",
};
// Names both sources in brackets, using the words of factoryTip and userTip; a renamed source has
// to be changed in all three.
inline constexpr LocalisedTextTable allTip {
    "Show all presets (Factory and User).",
    "Показать все пресеты (заводские и пользовательские).",
    "すべてのプリセット（ファクトリー／ユーザー）を表示します。",
    "Mostrar todos os presets (Fábrica e Usuário).",
    "Alle Presets anzeigen (Factory und Benutzer).",
    "Mostrar todos los presets (de Fábrica y de Usuario).",
    "Afficher tous les presets (d’usine et utilisateur).",
};
inline constexpr LocalisedTextTable factoryTip {
    "Show only Factory presets (built‑in).",
    "Показать только заводские пресеты (встроенные).",
    "ファクトリー・プリセット（内蔵）のみ表示します。",
    "Mostrar apenas presets de Fábrica (integrados).",
    "Nur Factory‑Presets anzeigen (integriert).",
    "Mostrar solo presets de Fábrica (integrados).",
    "Afficher uniquement les presets d’usine (intégrés).",
};
inline constexpr LocalisedTextTable userTip {
    "Show only User presets (saved by the user).",
    "Показать только пользовательские пресеты (сохранённые пользователем).",
    "ユーザー・プリセット（ユーザーが保存）のみ表示します。",
    "Mostrar apenas presets de Usuário (salvos pelo usuário).",
    "Nur Benutzer‑Presets anzeigen (vom Benutzer gespeichert).",
    "Mostrar solo presets de Usuario (guardados por el usuario).",
    "Afficher uniquement les presets utilisateur (enregistrés par l’utilisateur).",
};
// Names the two things a search is matched against, so the text must follow if another field
// becomes searchable.
inline constexpr LocalisedTextTable searchTip {
    "Search and filter presets by name or category.",
    "Искать и фильтровать пресеты по названию или категории.",
    "名前またはカテゴリでプリセットを検索・フィルタします。",
    "Pesquisar e filtrar presets por nome ou categoria.",
    "Presets nach Name oder Kategorie suchen und filtern.",
    "Buscar y filtrar presets por nombre o categoría.",
    "Rechercher et filtrer les presets par nom ou par catégorie.",
};
// Set on the heading label above the tables, not on a table, so it belongs to the title and not to
// the rows.
inline constexpr LocalisedTextTable tablesTip {
    "Main preset table of all available presets organized by category. Select to load.",
    "Основная таблица со всеми доступными пресетами, организованными по категориям. Выберите, чтобы загрузить.",
    "利用可能なすべてのプリセットをカテゴリ別に整理したメインテーブル。選択して読み込みます。",
    "Tabela principal com todos os presets disponíveis, organizada por categoria. Selecione para carregar.",
    "Haupttabelle aller verfügbaren Presets, nach Kategorie organisiert. Zum Laden auswählen.",
    "Tabla principal de todos los presets disponibles organizada por categoría. Seleccione para cargar.",
    "Table principale de tous les presets disponibles, organisée par catégorie. Sélectionner pour charger.",
};
} // namespace PresetPanelTexts
