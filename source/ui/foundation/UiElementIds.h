/*
 * Supplies the strings that UI elements are registered and looked up under, as constants shared by
 * the files that include the header. Each string is dotted text that opens with its family word,
 * and the constant's name is that text joined in camel case, apart from the two names ending in
 * Prefix. As keys of the TargetRegistry the strings compare exactly, so one changed letter or dot
 * makes another key. The closing array repeats the constants in declaration order for code that
 * walks the whole set. Nothing ties the two lists together, so a new id has to be entered in both.
 */
#pragma once

/** Identifiers of every addressable element of the editor: panels, buttons, continuous
    controls, toggles, view states and the learning panel's controls. Walkthrough targets are
    filed under them in the TargetRegistry. Ids ending in "." and the colour panel's
    "button.color.factoryPreset" and "button.color.userSlot" are stems that the registering
    panel completes. */
namespace UiElementIds
{
// "editor" (1)
inline constexpr const char* editorMain = "editor.main";

// "panel" (92)
inline constexpr const char* panelLimiterSlot = "panel.limiterSlot";
// The panel's key and the seven column keys, such as "panel.control.globalColumn", are separate
// entries. The registry knows no hierarchy, so registering or removing this one leaves the
// columns' entries as they are.
inline constexpr const char* panelControl = "panel.control";
// This text is also the start of "panel.navigationMaster" and "panel.navigationPlayer". An exact
// lookup keeps the three apart, but a startsWith test would take them for one group.
inline constexpr const char* panelNavigation = "panel.navigation";
inline constexpr const char* panelBottomBar = "panel.bottomBar";
inline constexpr const char* panelBottomMenu = "panel.bottomMenu";
// Written as a child of "panel.bottomMenu", yet it has to be registered in its own right:
// findTarget never falls back from a longer key to a shorter one.
inline constexpr const char* panelBottomMenuPopup = "panel.bottomMenu.popup";
// Not to be mixed up with "panel.optimizationData" further down. Each has its own buttons:
// "button.optimization.resetCpu" and "button.optimization.resetGlitch" for this word,
// "button.optimizationData.close" for the other.
inline constexpr const char* panelOptimization = "panel.optimization";
// The tab buttons use the shorter word "button.multiband.", so their keys can't be built from this
// one by exchanging the family word.
inline constexpr const char* panelMultibandEditor = "panel.multibandEditor";
inline constexpr const char* panelPreset = "panel.preset";
// The name repeats Preset because both parts of the text hold the word: "preset" and "presetList".
// The settings panel on the next line has one part fewer and so lies outside the "panel.preset."
// group.
inline constexpr const char* panelPresetPresetList = "panel.preset.presetList";
inline constexpr const char* panelPresetSettings = "panel.presetSettings";
inline constexpr const char* panelLibrary = "panel.library";
// No dot follows adaptGain here, so this key is not one of the "panel.adaptGain." group further
// down. A plain "panel.adaptGain" is not declared.
inline constexpr const char* panelAdaptGainIn = "panel.adaptGainIn";
inline constexpr const char* panelWindowButton = "panel.windowButton";
inline constexpr const char* panelHelp = "panel.help";
inline constexpr const char* panelAudioPlayer = "panel.audioPlayer";
inline constexpr const char* panelAi = "panel.ai";
inline constexpr const char* panelDeviceOverlay = "panel.deviceOverlay";
// The drawer and the output section are split at different places: "audioDevicesDrawer" is one
// part, "audioDevices.outputSection" is two. The same holds for the nativeAudioSettings pair that
// follows, and the constant names don't show the dot.
inline constexpr const char* panelAudioDevicesDrawer = "panel.audioDevicesDrawer";
inline constexpr const char* panelAudioDevicesOutputSection = "panel.audioDevices.outputSection";
inline constexpr const char* panelNativeAudioSettingsDrawer = "panel.nativeAudioSettingsDrawer";
inline constexpr const char* panelNativeAudioSettingsOutputSection = "panel.nativeAudioSettings.outputSection";
// This key and the next two line up with dialogId, viewportId and deviceSelectorId of
// TargetRegistry::DemoTargetIds. The "control.nativeAudioSettings." keys for mute, devices, sample
// rate and buffer size fit its other five fields, which gives one full set of eight.
inline constexpr const char* panelNativeAudioSettingsDialog = "panel.nativeAudioSettingsDialog";
inline constexpr const char* panelNativeAudioSettingsViewport = "panel.nativeAudioSettingsViewport";
inline constexpr const char* panelNativeAudioSettingsDeviceSelector = "panel.nativeAudioSettingsDeviceSelector";
// The macro panels have no common parent: macroDesktop, macroGraph, macroPresetSelector,
// macroVisualization and, further down, macroCurve are each the whole second part of a key. Only
// the bare text "panel.macro" covers the five.
inline constexpr const char* panelMacroDesktop = "panel.macroDesktop";
inline constexpr const char* panelMacroGraph = "panel.macroGraph";
inline constexpr const char* panelMacroPresetSelector = "panel.macroPresetSelector";
inline constexpr const char* panelMacroVisualization = "panel.macroVisualization";
// Three variants follow under this key: simple, standard and enhanced. The driveReduction tab
// buttons have a fourth, "tabYsra", for which this family holds no panel key.
inline constexpr const char* panelDriveReduction = "panel.driveReduction";
inline constexpr const char* panelDriveReductionSimple = "panel.driveReduction.simple";
inline constexpr const char* panelDriveReductionStandard = "panel.driveReduction.standard";
inline constexpr const char* panelDriveReductionEnhanced = "panel.driveReduction.enhanced";
inline constexpr const char* panelMacroCurve = "panel.macroCurve";
// The five finer keys, from "panel.sync.status" to "panel.sync.presetComparison", stand further
// down and not beside this one. The order of the list carries no meaning for lookups.
inline constexpr const char* panelSync = "panel.sync";
// The last word alone isn't unique: "panel.adaptGain.topBar" and "panel.audioPlayer.topBar" end in
// it too. Compare whole keys, not their tails.
inline constexpr const char* panelTopBar = "panel.topBar";
inline constexpr const char* panelReserve = "panel.reserve";
inline constexpr const char* panelMeterContainer = "panel.meterContainer";
inline constexpr const char* panelMeterRow = "panel.meterRow";
inline constexpr const char* panelWaveform = "panel.waveform";
inline constexpr const char* panelNavigationMaster = "panel.navigationMaster";
inline constexpr const char* panelNavigationPlayer = "panel.navigationPlayer";
// Two tab bars are listed, while the tab buttons share the single prefix "button.tab.", which
// doesn't say which bar holds a given tab.
inline constexpr const char* panelServicesTabBar = "panel.servicesTabBar";
inline constexpr const char* panelVerticalTabBar = "panel.verticalTabBar";
inline constexpr const char* panelGraphButtonPopup = "panel.graphButtonPopup";
// The profile browser has keys in three families: the panel on the next line,
// "button.convolution.profileBrowserClose" and "state.convolution.profileBrowserVisible". Renaming
// the middle part means changing each of them.
inline constexpr const char* panelConvolution = "panel.convolution";
inline constexpr const char* panelConvolutionProfileBrowser = "panel.convolution.profileBrowser";
inline constexpr const char* panelFilterGraph = "panel.filterGraph";
inline constexpr const char* panelCrossfeed = "panel.crossfeed";
// The capitals in postDSPEQ belong to the key: "panel.postDspEq" would be a different one. The
// buttons, controls, states and the power toggle use the same spelling.
inline constexpr const char* panelPostDSPEQ = "panel.postDSPEQ";
inline constexpr const char* panelPostDSPEQGraphHost = "panel.postDSPEQ.graphHost";
inline constexpr const char* panelMbeControls = "panel.mbeControls";
inline constexpr const char* panelAccount = "panel.account";
inline constexpr const char* panelColor = "panel.color";
inline constexpr const char* panelSettingsGeneral = "panel.settingsGeneral";
inline constexpr const char* panelOptimizationData = "panel.optimizationData";
// First of five areas under one prefix. To reach them as a group, test for "panel.adaptGain." with
// its closing dot; without the dot the test would also take in "panel.adaptGainIn".
inline constexpr const char* panelAdaptGainTopBar = "panel.adaptGain.topBar";
inline constexpr const char* panelAdaptGainStatus = "panel.adaptGain.status";
inline constexpr const char* panelAdaptGainRamp = "panel.adaptGain.ramp";
inline constexpr const char* panelAdaptGainDropdowns = "panel.adaptGain.dropdowns";
inline constexpr const char* panelAdaptGainAccelPlot = "panel.adaptGain.accelPlot";
inline constexpr const char* panelSyncStatus = "panel.sync.status";
inline constexpr const char* panelSyncActions = "panel.sync.actions";
inline constexpr const char* panelSyncResult = "panel.sync.result";
inline constexpr const char* panelSyncProfileComparison = "panel.sync.profileComparison";
inline constexpr const char* panelSyncPresetComparison = "panel.sync.presetComparison";
// Eleven keys share the start "panel.audioPlayer.", from here to the volume popup, beside the
// plain "panel.audioPlayer" higher up. The buttons don't follow this pattern: those with the words
// playlist, history and library start with "button.audioPlaylist.", "button.audioHistory." and
// "button.audioLibrary.".
inline constexpr const char* panelAudioPlayerTopBar = "panel.audioPlayer.topBar";
inline constexpr const char* panelAudioPlayerLibrary = "panel.audioPlayer.library";
inline constexpr const char* panelAudioPlayerPlaylist = "panel.audioPlayer.playlist";
inline constexpr const char* panelAudioPlayerTransport = "panel.audioPlayer.transport";
inline constexpr const char* panelAudioPlayerHistory = "panel.audioPlayer.history";
inline constexpr const char* panelAudioPlayerHome = "panel.audioPlayer.home";
inline constexpr const char* panelAudioPlayerSearch = "panel.audioPlayer.search";
// A second set that fits DemoTargetIds starts here: this key takes the place of the native set's
// dialog, followed by the viewport and the device selector. The five controls are
// "control.audioPlayer.audioSettingsMuteInput" and its neighbours. Viewport and selector are
// joined on without a dot, so by text they are siblings of this key and not its children.
inline constexpr const char* panelAudioPlayerAudioSettings = "panel.audioPlayer.audioSettings";
inline constexpr const char* panelAudioPlayerAudioSettingsViewport = "panel.audioPlayer.audioSettingsViewport";
inline constexpr const char* panelAudioPlayerAudioSettingsDeviceSelector = "panel.audioPlayer.audioSettingsDeviceSelector";
inline constexpr const char* panelAudioPlayerVolumePopup = "panel.audioPlayer.volumePopup";
// Seven columns share "panel.control.". The control keys with the same words are not built on
// these; they start with "control.global.", "control.pass1.", "control.auto." and so on.
inline constexpr const char* panelControlGlobalColumn = "panel.control.globalColumn";
inline constexpr const char* panelControlPass1Column = "panel.control.pass1Column";
inline constexpr const char* panelControlMultibandColumn = "panel.control.multibandColumn";
inline constexpr const char* panelControlPass2Column = "panel.control.pass2Column";
inline constexpr const char* panelControlAutoColumn = "panel.control.autoColumn";
// The Mvp2 ending makes a second key beside autoColumn, and both are in the list. Three controls
// of the auto group have such a twin as well.
inline constexpr const char* panelControlAutoColumnMvp2 = "panel.control.autoColumnMvp2";
inline constexpr const char* panelControlSafetyColumn = "panel.control.safetyColumn";
// Mind the dot when collecting this area: "panel.essentials.intro" has one after essentials, while
// "state.essentialsPanelVisible" has none and falls outside a search for "essentials.".
inline constexpr const char* panelEssentials = "panel.essentials";
inline constexpr const char* panelEssentialsIntro = "panel.essentials.intro";
// graph is a full part here and also the start of graphExplainer, as advanced is of advancedModule
// below. Both pairs need exact comparison, since a startsWith test on the shorter key matches the
// longer one too.
inline constexpr const char* panelEssentialsGraph = "panel.essentials.graph";
inline constexpr const char* panelEssentialsGraphExplainer = "panel.essentials.graphExplainer";
inline constexpr const char* panelEssentialsCard = "panel.essentials.card";
inline constexpr const char* panelEssentialsAdvanced = "panel.essentials.advanced";
inline constexpr const char* panelEssentialsAdvancedModule = "panel.essentials.advancedModule";
inline constexpr const char* panelEssentialsPromptBar = "panel.essentials.promptBar";

// "button" (195)
inline constexpr const char* buttonLimiterSlotPlusWidth = "button.limiterSlot.plusWidth";
// plusWidth and minusWidth need a key each: registering both buttons under one id would keep just
// the later entry.
inline constexpr const char* buttonLimiterSlotMinusWidth = "button.limiterSlot.minusWidth";
// Four navigation buttons are keyed here: global, pass2, auto and safety. The panel family has
// columns for pass1 and multiband as well, but there is no button key of this kind for those two.
inline constexpr const char* buttonLimiterSlotGlobalNav = "button.limiterSlot.globalNav";
inline constexpr const char* buttonLimiterSlotPass2Nav = "button.limiterSlot.pass2Nav";
inline constexpr const char* buttonLimiterSlotAutoNav = "button.limiterSlot.autoNav";
inline constexpr const char* buttonLimiterSlotSafetyNav = "button.limiterSlot.safetyNav";
// The eight numbered keys use a lower-case c and count from 1. Code that builds them from an index
// counted from 0 has to append index + 1: index 0 gives "button.nav.c1", index 7 gives
// "button.nav.c8".
inline constexpr const char* buttonNavC1 = "button.nav.c1";
inline constexpr const char* buttonNavC2 = "button.nav.c2";
inline constexpr const char* buttonNavC3 = "button.nav.c3";
inline constexpr const char* buttonNavC4 = "button.nav.c4";
inline constexpr const char* buttonNavC5 = "button.nav.c5";
inline constexpr const char* buttonNavC6 = "button.nav.c6";
inline constexpr const char* buttonNavC7 = "button.nav.c7";
inline constexpr const char* buttonNavC8 = "button.nav.c8";
// From here on "button.nav." is completed by a word. convolution, crossfeed, postDSPEQ and
// essentials repeat the word of a panel key; inspector and macro by themselves match none.
inline constexpr const char* buttonNavInspector = "button.nav.inspector";
inline constexpr const char* buttonNavMacro = "button.nav.macro";
inline constexpr const char* buttonNavConvolution = "button.nav.convolution";
inline constexpr const char* buttonNavCrossfeed = "button.nav.crossfeed";
inline constexpr const char* buttonNavPostDSPEQ = "button.nav.postDSPEQ";
inline constexpr const char* buttonNavEssentials = "button.nav.essentials";
inline constexpr const char* buttonEssentialsAsk = "button.essentials.ask";
inline constexpr const char* buttonEssentialsUndo = "button.essentials.undo";
inline constexpr const char* buttonEssentialsMoodSmooth = "button.essentials.moodSmooth";
inline constexpr const char* buttonEssentialsMoodBalanced = "button.essentials.moodBalanced";
inline constexpr const char* buttonEssentialsMoodAggressive = "button.essentials.moodAggressive";
inline constexpr const char* buttonEssentialsMoodSave = "button.essentials.moodSave";
inline constexpr const char* buttonEssentialsHomePresetModern = "button.essentials.homePresetModern";
inline constexpr const char* buttonEssentialsStereoMS = "button.essentials.stereoMS";
inline constexpr const char* buttonEssentialsStereoLRC = "button.essentials.stereoLRC";
inline constexpr const char* buttonEssentialsStereoLRS = "button.essentials.stereoLRS";
inline constexpr const char* buttonBottomBarReset = "button.bottomBar.reset";
inline constexpr const char* buttonBottomBarLanguage = "button.bottomBar.language";
inline constexpr const char* buttonBottomBarAccount = "button.bottomBar.account";
inline constexpr const char* buttonBottomBarColor = "button.bottomBar.color";
inline constexpr const char* buttonBottomBarBlackout = "button.bottomBar.blackout";
inline constexpr const char* buttonBottomBarSyncRefresh = "button.bottomBar.syncRefresh";
inline constexpr const char* buttonBottomBarMigrate = "button.bottomBar.migrate";
inline constexpr const char* buttonBottomBarInbox = "button.bottomBar.inbox";
// toggle is the last word of a button key here, which doesn't place it in the toggle family. The
// family is the first part of the text, and the kind stored in the registry comes from the
// registration call, not from the key.
inline constexpr const char* buttonBottomMenuToggle = "button.bottomMenu.toggle";
inline constexpr const char* buttonBottomMenuArrow = "button.bottomMenu.arrow";
inline constexpr const char* buttonBottomMenuClose = "button.bottomMenu.close";
// audioSettings appears again in "button.topBar.audioSettings". Two buttons need two keys, since a
// second registration under one key replaces the first.
inline constexpr const char* buttonBottomMenuAudioSettings = "button.bottomMenu.audioSettings";
inline constexpr const char* buttonBottomMenuSettings = "button.bottomMenu.settings";
// Eleven keys end in ".close", this one among them. Three others have the word joined on instead:
// "button.preset.settingsClose", "button.audioPlayer.audioSettingsClose" and
// "button.convolution.profileBrowserClose". A search for ".close" misses those.
inline constexpr const char* buttonSettingsGeneralClose = "button.settingsGeneral.close";
inline constexpr const char* buttonOptimizationDataClose = "button.optimizationData.close";
inline constexpr const char* buttonTopBarBypass = "button.topBar.bypass";
inline constexpr const char* buttonTopBarPresetDualToggle = "button.topBar.presetDualToggle";
inline constexpr const char* buttonTopBarPresetPrevious = "button.topBar.presetPrevious";
inline constexpr const char* buttonTopBarPresetNext = "button.topBar.presetNext";
// The productState keys take up seven lines: copy, undo, redo and the slots A to D. Each is joined
// to productState without a dot, so the group is found by "button.topBar.productState".
inline constexpr const char* buttonTopBarProductStateCopy = "button.topBar.productStateCopy";
inline constexpr const char* buttonTopBarProductStateUndo = "button.topBar.productStateUndo";
inline constexpr const char* buttonTopBarProductStateRedo = "button.topBar.productStateRedo";
inline constexpr const char* buttonTopBarProductStateSlotA = "button.topBar.productStateSlotA";
inline constexpr const char* buttonTopBarProductStateSlotB = "button.topBar.productStateSlotB";
inline constexpr const char* buttonTopBarProductStateSlotC = "button.topBar.productStateSlotC";
inline constexpr const char* buttonTopBarProductStateSlotD = "button.topBar.productStateSlotD";
inline constexpr const char* buttonTopBarAudioSettings = "button.topBar.audioSettings";
inline constexpr const char* buttonTopBarNavRail = "button.topBar.navRail";
inline constexpr const char* buttonNativeAudioSettingsClose = "button.nativeAudioSettings.close";
// The windowButton set and the postDSPEQ set further down share six endings: vectorscope,
// polarSample, polarLevel, fft, spectrogram and loudness. The middle part keeps them apart, so
// both sets can be registered at the same time.
inline constexpr const char* buttonWindowButtonGraphsToggle = "button.windowButton.graphsToggle";
inline constexpr const char* buttonWindowButtonVectorscope = "button.windowButton.vectorscope";
inline constexpr const char* buttonWindowButtonPolarSample = "button.windowButton.polarSample";
inline constexpr const char* buttonWindowButtonPolarLevel = "button.windowButton.polarLevel";
inline constexpr const char* buttonWindowButtonFft = "button.windowButton.fft";
inline constexpr const char* buttonWindowButtonSpectrogram = "button.windowButton.spectrogram";
inline constexpr const char* buttonWindowButtonWaveform = "button.windowButton.waveform";
inline constexpr const char* buttonWindowButtonMetering = "button.windowButton.metering";
inline constexpr const char* buttonWindowButtonLoudness = "button.windowButton.loudness";
inline constexpr const char* buttonWindowButtonMobile = "button.windowButton.mobile";
inline constexpr const char* buttonOptimizationResetGlitch = "button.optimization.resetGlitch";
inline constexpr const char* buttonOptimizationResetCpu = "button.optimization.resetCpu";
inline constexpr const char* buttonReserveRun = "button.reserve.run";
inline constexpr const char* buttonReserveChannelMode = "button.reserve.channelMode";
inline constexpr const char* buttonWaveformInputRaw = "button.waveform.inputRaw";
inline constexpr const char* buttonWaveformOutput = "button.waveform.output";
inline constexpr const char* buttonWaveformGainReduction = "button.waveform.gainReduction";
inline constexpr const char* buttonWaveformReset = "button.waveform.reset";
// Four tabs, ysra, simple, standard and enhanced, in the same order and spelling as the
// driveReduction tabs. Apart from the middle part the two sets are equal, so check that part when
// copying a constant.
inline constexpr const char* buttonMultibandTabYsra = "button.multiband.tabYsra";
inline constexpr const char* buttonMultibandTabSimple = "button.multiband.tabSimple";
inline constexpr const char* buttonMultibandTabStandard = "button.multiband.tabStandard";
inline constexpr const char* buttonMultibandTabEnhanced = "button.multiband.tabEnhanced";
inline constexpr const char* buttonDriveReductionMathToggle = "button.driveReduction.mathToggle";
inline constexpr const char* buttonDriveReductionTabYsra = "button.driveReduction.tabYsra";
inline constexpr const char* buttonDriveReductionTabSimple = "button.driveReduction.tabSimple";
inline constexpr const char* buttonDriveReductionTabStandard = "button.driveReduction.tabStandard";
inline constexpr const char* buttonDriveReductionTabEnhanced = "button.driveReduction.tabEnhanced";
inline constexpr const char* buttonMacroGraphAddParam = "button.macroGraph.addParam";
inline constexpr const char* buttonMacroGraphDeleteParam = "button.macroGraph.deleteParam";
// Four selectors are numbered from 1 and two more are lettered A and B. A loop over the six needs
// its own table of constants or has to build the text with both schemes in mind.
inline constexpr const char* buttonMacroGraphSelector1 = "button.macroGraph.selector1";
inline constexpr const char* buttonMacroGraphSelector2 = "button.macroGraph.selector2";
inline constexpr const char* buttonMacroGraphSelector3 = "button.macroGraph.selector3";
inline constexpr const char* buttonMacroGraphSelector4 = "button.macroGraph.selector4";
inline constexpr const char* buttonMacroGraphSelectorA = "button.macroGraph.selectorA";
inline constexpr const char* buttonMacroGraphSelectorB = "button.macroGraph.selectorB";
// The buttons write macroViz where the panel key has "panel.macroVisualization". Swapping the
// family word therefore gives no declared panel key.
inline constexpr const char* buttonMacroVizParty = "button.macroViz.party";
inline constexpr const char* buttonMacroVizPower = "button.macroViz.power";
inline constexpr const char* buttonMacroVizMode = "button.macroViz.mode";
inline constexpr const char* buttonMacroDesktopApply = "button.macroDesktop.apply";
inline constexpr const char* buttonMacroCurveCopy = "button.macroCurve.copy";
inline constexpr const char* buttonMacroCurvePaste = "button.macroCurve.paste";
inline constexpr const char* buttonMacroCurveLinear = "button.macroCurve.linear";
inline constexpr const char* buttonMacroPresetAssign = "button.macroPreset.assign";
inline constexpr const char* buttonMacroPresetClear = "button.macroPreset.clear";
inline constexpr const char* buttonPresetClose = "button.preset.close";
inline constexpr const char* buttonPresetOpen = "button.preset.open";
inline constexpr const char* buttonPresetSave = "button.preset.save";
inline constexpr const char* buttonPresetLoad = "button.preset.load";
inline constexpr const char* buttonPresetResave = "button.preset.resave";
inline constexpr const char* buttonPresetDelete = "button.preset.delete";
// The word is written Ysra where it is joined on, as here and in tabYsra, and ysra where it is a
// part of its own, as in "control.pass2.ysra.threshold".
inline constexpr const char* buttonPresetToYsra = "button.preset.toYsra";
inline constexpr const char* buttonPresetTypeAll = "button.preset.typeAll";
inline constexpr const char* buttonPresetTypeFactory = "button.preset.typeFactory";
inline constexpr const char* buttonPresetTypeUser = "button.preset.typeUser";
// This key is also the start of settingsClose on the next line. The panel with the same words is
// keyed "panel.presetSettings", without a dot between them.
inline constexpr const char* buttonPresetSettings = "button.preset.settings";
inline constexpr const char* buttonPresetSettingsClose = "button.preset.settingsClose";
// The trailing dot is part of the text, and Prefix stands in the constant's name only. Appending
// "save" gives "button.preset.category.save"; the word category in between keeps that from
// clashing with "button.preset.save".
inline constexpr const char* buttonPresetCategoryPrefix = "button.preset.category.";
// Another stem with a trailing dot. "control.library.tab" in the control family looks almost the
// same, but it has no dot at the end and is a complete key.
inline constexpr const char* buttonLibraryTabPrefix = "button.library.tab.";
inline constexpr const char* buttonLibraryClose = "button.library.close";
// Twelve buttons share this start; gain, wetDry, firSize and sosOversample of the same area are
// controls, and power is a toggle. The family word has to be looked up, not assumed.
inline constexpr const char* buttonPostDSPEQImportCsv = "button.postDSPEQ.importCsv";
inline constexpr const char* buttonPostDSPEQClear = "button.postDSPEQ.clear";
inline constexpr const char* buttonPostDSPEQTopology = "button.postDSPEQ.topology";
inline constexpr const char* buttonPostDSPEQFirPhase = "button.postDSPEQ.firPhase";
inline constexpr const char* buttonPostDSPEQSosSpacing = "button.postDSPEQ.sosSpacing";
inline constexpr const char* buttonPostDSPEQVectorscope = "button.postDSPEQ.vectorscope";
inline constexpr const char* buttonPostDSPEQPolarSample = "button.postDSPEQ.polarSample";
inline constexpr const char* buttonPostDSPEQPolarLevel = "button.postDSPEQ.polarLevel";
inline constexpr const char* buttonPostDSPEQFft = "button.postDSPEQ.fft";
inline constexpr const char* buttonPostDSPEQSpectrogram = "button.postDSPEQ.spectrogram";
inline constexpr const char* buttonPostDSPEQLoudness = "button.postDSPEQ.loudness";
inline constexpr const char* buttonPostDSPEQGraphLayout = "button.postDSPEQ.graphLayout";
// Eight tabs share this prefix. ai and sync match a panel key exactly; player, by contrast, faces
// "panel.audioPlayer", and learn faces "learn.panel" in a family of its own.
inline constexpr const char* buttonTabHearing = "button.tab.hearing";
inline constexpr const char* buttonTabAi = "button.tab.ai";
inline constexpr const char* buttonTabOnboard = "button.tab.onboard";
inline constexpr const char* buttonTabSync = "button.tab.sync";
inline constexpr const char* buttonTabPlayer = "button.tab.player";
inline constexpr const char* buttonTabDevice = "button.tab.device";
inline constexpr const char* buttonTabLearn = "button.tab.learn";
inline constexpr const char* buttonTabManual = "button.tab.manual";
inline constexpr const char* buttonSyncClose = "button.sync.close";
// Thirteen player buttons start with this prefix. playPause is one key for both actions, so it
// stays the same whether playback runs or not.
inline constexpr const char* buttonAudioPlayerPlayPause = "button.audioPlayer.playPause";
inline constexpr const char* buttonAudioPlayerPrev = "button.audioPlayer.prev";
inline constexpr const char* buttonAudioPlayerNext = "button.audioPlayer.next";
inline constexpr const char* buttonAudioPlayerRepeat = "button.audioPlayer.repeat";
inline constexpr const char* buttonAudioPlayerQueue = "button.audioPlayer.queue";
inline constexpr const char* buttonAudioPlayerAudioDevices = "button.audioPlayer.audioDevices";
inline constexpr const char* buttonAudioPlayerVolume = "button.audioPlayer.volume";
// Counterpart of "button.nativeAudioSettings.close" for the player's audio settings. One text has
// close joined on and the other has it as a part of its own, so neither can be formed from the
// other by exchanging a word.
inline constexpr const char* buttonAudioPlayerAudioSettingsClose = "button.audioPlayer.audioSettingsClose";
inline constexpr const char* buttonAudioPlayerPower = "button.audioPlayer.power";
inline constexpr const char* buttonAudioPlayerReset = "button.audioPlayer.reset";
inline constexpr const char* buttonAudioPlayerDismiss = "button.audioPlayer.dismiss";
// home and search each occur as a panel, "panel.audioPlayer.home" and "panel.audioPlayer.search",
// and as a button with Nav at its end. homeNav is not "button.audioNav.home", the first key of the
// next group.
inline constexpr const char* buttonAudioPlayerHomeNav = "button.audioPlayer.homeNav";
inline constexpr const char* buttonAudioPlayerSearchNav = "button.audioPlayer.searchNav";
// Six entries under audioNav. The last, playlists, is a plural; the group of buttons that follows
// is under audioPlaylist in the singular.
inline constexpr const char* buttonAudioNavHome = "button.audioNav.home";
inline constexpr const char* buttonAudioNavAlbums = "button.audioNav.albums";
inline constexpr const char* buttonAudioNavArtists = "button.audioNav.artists";
inline constexpr const char* buttonAudioNavTracks = "button.audioNav.tracks";
inline constexpr const char* buttonAudioNavFolders = "button.audioNav.folders";
inline constexpr const char* buttonAudioNavPlaylists = "button.audioNav.playlists";
inline constexpr const char* buttonAudioPlaylistAdd = "button.audioPlaylist.add";
inline constexpr const char* buttonAudioPlaylistSave = "button.audioPlaylist.save";
inline constexpr const char* buttonAudioPlaylistClear = "button.audioPlaylist.clear";
inline constexpr const char* buttonAudioPlaylistPlay = "button.audioPlaylist.play";
inline constexpr const char* buttonAudioPlaylistShuffle = "button.audioPlaylist.shuffle";
inline constexpr const char* buttonAudioPlaylistAddAllToQueue = "button.audioPlaylist.addAllToQueue";
inline constexpr const char* buttonAudioPlaylistEdit = "button.audioPlaylist.edit";
inline constexpr const char* buttonAudioPlaylistDelete = "button.audioPlaylist.delete";
inline constexpr const char* buttonAudioHistoryAddToQueue = "button.audioHistory.addToQueue";
inline constexpr const char* buttonAudioHistoryAddToPlaylist = "button.audioHistory.addToPlaylist";
inline constexpr const char* buttonAudioHistoryClearHistory = "button.audioHistory.clearHistory";
// History and queue share this group, hence clearHistory beside clearQueue and queueTab beside
// historyTab. The doubled History in buttonAudioHistoryHistoryTab comes from "audioHistory" and
// "historyTab".
inline constexpr const char* buttonAudioHistoryClearQueue = "button.audioHistory.clearQueue";
inline constexpr const char* buttonAudioHistoryClose = "button.audioHistory.close";
inline constexpr const char* buttonAudioHistoryQueueTab = "button.audioHistory.queueTab";
inline constexpr const char* buttonAudioHistoryHistoryTab = "button.audioHistory.historyTab";
inline constexpr const char* buttonAudioLibraryClose = "button.audioLibrary.close";
// primary and secondary say nothing about the action behind the button; the description passed at
// registration is the place to tell that. The same goes for cardPrimary and cardSecondary in the
// learn family.
inline constexpr const char* buttonAudioLibraryPrimary = "button.audioLibrary.primary";
inline constexpr const char* buttonAudioLibrarySecondary = "button.audioLibrary.secondary";
inline constexpr const char* buttonAudioLibraryQueue = "button.audioLibrary.queue";
inline constexpr const char* buttonAudioLibraryBack = "button.audioLibrary.back";
inline constexpr const char* buttonFilterGraphLeftChannel = "button.filterGraph.leftChannel";
inline constexpr const char* buttonFilterGraphRightChannel = "button.filterGraph.rightChannel";
// Numbered from 0, unlike "button.nav.c1". It is the single profile number among the buttons,
// while the controls have htSubProfile0 and htSubProfile1.
inline constexpr const char* buttonConvolutionProfile0Browse = "button.convolution.profile0Browse";
inline constexpr const char* buttonAdaptGainReset = "button.adaptGain.reset";
inline constexpr const char* buttonAdaptGainAccelHistoryReset = "button.adaptGain.accelHistoryReset";
inline constexpr const char* buttonAccountClose = "button.account.close";
inline constexpr const char* buttonAccountSignOut = "button.account.signOut";
inline constexpr const char* buttonAccountLogin = "button.account.login";
inline constexpr const char* buttonAccountCheckForUpdates = "button.account.checkForUpdates";
inline constexpr const char* buttonAccountDeleteAccount = "button.account.deleteAccount";
inline constexpr const char* buttonColorClose = "button.color.close";
inline constexpr const char* buttonColorUndo = "button.color.undo";
inline constexpr const char* buttonColorSave = "button.color.save";
inline constexpr const char* buttonColorDone = "button.color.done";
// A stem without a trailing dot, so whatever is appended follows the last letter directly: adding
// "1" gives "button.color.factoryPreset1". A check for a closing dot recognises the preset
// category and library tab stems but not this one.
inline constexpr const char* buttonColorFactoryPreset = "button.color.factoryPreset";
// The other stem without a dot. Code that walks the array meets the stems as plain entries, and
// findTarget gives null for one of them unless something was registered under the bare text.
inline constexpr const char* buttonColorUserSlot = "button.color.userSlot";
// Stands at the end of the family instead of beside the other convolution button. Position counts
// for nothing in a lookup, but the array repeats it, and a moved key has to move in both lists to
// keep them in step.
inline constexpr const char* buttonConvolutionProfileBrowserClose = "button.convolution.profileBrowserClose";

// "control" (138)
inline constexpr const char* controlLibraryTab = "control.library.tab";
inline constexpr const char* controlGlobalInputGain = "control.global.inputGain";
inline constexpr const char* controlGlobalOutputGain = "control.global.outputGain";
inline constexpr const char* controlGlobalThreshold = "control.global.threshold";
inline constexpr const char* controlGlobalChannelLink = "control.global.channelLink";
inline constexpr const char* controlGlobalDrive = "control.global.drive";
// This key and the next three have two parts where the rest of the family has three or four. Code
// that splits at the dots must not expect a group and an element in each key.
inline constexpr const char* controlFactoryDriveMode = "control.factoryDriveMode";
inline constexpr const char* controlMoodMacroOverride = "control.moodMacroOverride";
// A search for "control.crossfeed." doesn't cover this key, because Simple follows the word where
// the crossfeed group has a dot.
inline constexpr const char* controlCrossfeedSimplePin = "control.crossfeedSimplePin";
inline constexpr const char* controlGraphLayoutNewInstance = "control.graphLayoutNewInstance";
// pass1 has attack, release and type; pass2 repeats the three and adds thresholds. The middle part
// is the sole difference between the shared ones, so a swapped constant compiles and points at the
// wrong pass.
inline constexpr const char* controlPass1Attack = "control.pass1.attack";
inline constexpr const char* controlPass1Release = "control.pass1.release";
inline constexpr const char* controlPass1Type = "control.pass1.type";
inline constexpr const char* controlPass2Attack = "control.pass2.attack";
inline constexpr const char* controlPass2Release = "control.pass2.release";
inline constexpr const char* controlPass2Type = "control.pass2.type";
// These three are the only keys with four named parts, the extra one being a variant: ysra,
// standard or enhanced. The simple variant, which the tab buttons do list, has no threshold key
// here, and pass1 has none either.
inline constexpr const char* controlPass2YsraThreshold = "control.pass2.ysra.threshold";
inline constexpr const char* controlPass2StandardThreshold = "control.pass2.standard.threshold";
inline constexpr const char* controlPass2EnhancedThreshold = "control.pass2.enhanced.threshold";
inline constexpr const char* controlMultibandToneBalance = "control.multiband.toneBalance";
inline constexpr const char* controlMultibandFreqResponse = "control.multiband.freqResponse";
// The auto group runs from here to softSafetyType, eighteen keys. softSafetyType belongs to it by
// text and not to the "control.safety." group after it.
inline constexpr const char* controlAutoMaxGain = "control.auto.maxGain";
inline constexpr const char* controlAutoMinGain = "control.auto.minGain";
inline constexpr const char* controlAutoPeakSmoother = "control.auto.peakSmoother";
inline constexpr const char* controlAutoRmsSmoother = "control.auto.rmsSmoother";
inline constexpr const char* controlAutoLimiterRelease = "control.auto.limiterRelease";
inline constexpr const char* controlAutoCrestComp = "control.auto.crestComp";
inline constexpr const char* controlAutoBlockSize = "control.auto.blockSize";
inline constexpr const char* controlAutoOverlap = "control.auto.overlap";
// peakSmoother, rmsSmoother and limiterRelease exist with and without Mvp2. Each twin is a key for
// itself, so both forms can be registered at the same time. Since the shorter key is the start of
// the longer, compare with equality.
inline constexpr const char* controlAutoPeakSmootherMvp2 = "control.auto.peakSmootherMvp2";
inline constexpr const char* controlAutoRmsSmootherMvp2 = "control.auto.rmsSmootherMvp2";
inline constexpr const char* controlAutoLimiterReleaseMvp2 = "control.auto.limiterReleaseMvp2";
inline constexpr const char* controlAutoRefMode = "control.auto.refMode";
inline constexpr const char* controlAutoDeadband = "control.auto.deadband";
inline constexpr const char* controlAutoHoldMs = "control.auto.holdMs";
inline constexpr const char* controlAutoLookaheadMs = "control.auto.lookaheadMs";
inline constexpr const char* controlAutoCrestBias = "control.auto.crestBias";
inline constexpr const char* controlAutoExploitAmount = "control.auto.exploitAmount";
inline constexpr const char* controlAutoSoftSafetyType = "control.auto.softSafetyType";
inline constexpr const char* controlSafetyAttack = "control.safety.attack";
inline constexpr const char* controlSafetyRelease = "control.safety.release";
inline constexpr const char* controlBottomBarEditorMode = "control.bottomBar.editorMode";
inline constexpr const char* controlEssentialsPrompt = "control.essentials.prompt";
// The macro sliders count from 1, but their declarations are split: 1 and 2 here, 4 and then 3
// further down, and the array keeps that order. Taking them as the array gives them yields 1, 2,
// 4, 3, so pick sliders by name.
inline constexpr const char* controlEssentialsMacroSlider1 = "control.essentials.macroSlider1";
inline constexpr const char* controlEssentialsMacroSlider2 = "control.essentials.macroSlider2";
inline constexpr const char* controlEssentialsHomePresetStepper = "control.essentials.homePresetStepper";
// Eight essentials controls end in Open. Visibility of panels is keyed in the state family
// instead, with names that end in Visible, and "button.preset.open" is a button.
inline constexpr const char* controlEssentialsMoodsOpen = "control.essentials.moodsOpen";
inline constexpr const char* controlEssentialsDriveOpen = "control.essentials.driveOpen";
inline constexpr const char* controlEssentialsCorrectionOpen = "control.essentials.correctionOpen";
inline constexpr const char* controlEssentialsPresetOpen = "control.essentials.presetOpen";
inline constexpr const char* controlEssentialsAdvancedOpen = "control.essentials.advancedOpen";
inline constexpr const char* controlEssentialsMacroSlider4 = "control.essentials.macroSlider4";
inline constexpr const char* controlEssentialsMacroSlider3 = "control.essentials.macroSlider3";
// macroToggleCard, macroToggle1 and macroToggle2 are controls by family although Toggle is in the
// name. The toggles with the same numbers are "toggle.macroDesktop.macroToggle1" and its
// neighbour.
inline constexpr const char* controlEssentialsMacroToggleCard = "control.essentials.macroToggleCard";
inline constexpr const char* controlEssentialsMacroToggle1 = "control.essentials.macroToggle1";
inline constexpr const char* controlEssentialsMacroToggle2 = "control.essentials.macroToggle2";
inline constexpr const char* controlEssentialsAdvancedSmoothOpen = "control.essentials.advancedSmoothOpen";
inline constexpr const char* controlEssentialsAdvancedIntensityOpen = "control.essentials.advancedIntensityOpen";
inline constexpr const char* controlEssentialsAdvancedTogglesOpen = "control.essentials.advancedTogglesOpen";
// The knobs count from 0 to 3, the essentials sliders from 1 to 4. Pairing them by position means
// adding one: macroKnob0 goes with macroSlider1, macroKnob3 with macroSlider4.
inline constexpr const char* controlMacroDesktopMacroKnob0 = "control.macroDesktop.macroKnob0";
inline constexpr const char* controlMacroDesktopMacroKnob1 = "control.macroDesktop.macroKnob1";
inline constexpr const char* controlMacroDesktopMacroKnob2 = "control.macroDesktop.macroKnob2";
inline constexpr const char* controlMacroDesktopMacroKnob3 = "control.macroDesktop.macroKnob3";
inline constexpr const char* controlMacroPresetSlotSelector = "control.macroPreset.slotSelector";
inline constexpr const char* controlMacroPresetPresetSelector = "control.macroPreset.presetSelector";
inline constexpr const char* controlTopBarPresetCategory = "control.topBar.presetCategory";
// Three output volumes, for audioPlayer, audioDevices and nativeAudioSettings, have three keys, so
// unregistering one when its view closes leaves the others in place.
inline constexpr const char* controlAudioPlayerOutputVolume = "control.audioPlayer.outputVolume";
inline constexpr const char* controlAudioDevicesOutputVolume = "control.audioDevices.outputVolume";
inline constexpr const char* controlNativeAudioSettingsOutputVolume = "control.nativeAudioSettings.outputVolume";
// First of five player keys that fit muteInputId, outputDeviceId, inputDeviceId, sampleRateId and
// bufferSizeId of DemoTargetIds, in this order. audioSettings is joined to each ending, since
// audioPlayer already fills the middle part.
inline constexpr const char* controlAudioPlayerAudioSettingsMuteInput = "control.audioPlayer.audioSettingsMuteInput";
inline constexpr const char* controlAudioPlayerAudioSettingsOutputDevice = "control.audioPlayer.audioSettingsOutputDevice";
inline constexpr const char* controlAudioPlayerAudioSettingsInputDevice = "control.audioPlayer.audioSettingsInputDevice";
inline constexpr const char* controlAudioPlayerAudioSettingsSampleRate = "control.audioPlayer.audioSettingsSampleRate";
inline constexpr const char* controlAudioPlayerAudioSettingsBufferSize = "control.audioPlayer.audioSettingsBufferSize";
// The native set repeats the five in the same order with nativeAudioSettings as the middle part:
// "outputDevice" against the player's "audioSettingsOutputDevice". A routine that is handed
// DemoTargetIds gets full strings and needn't know this difference.
inline constexpr const char* controlNativeAudioSettingsMuteInput = "control.nativeAudioSettings.muteInput";
inline constexpr const char* controlNativeAudioSettingsOutputDevice = "control.nativeAudioSettings.outputDevice";
inline constexpr const char* controlNativeAudioSettingsInputDevice = "control.nativeAudioSettings.inputDevice";
inline constexpr const char* controlNativeAudioSettingsSampleRate = "control.nativeAudioSettings.sampleRate";
inline constexpr const char* controlNativeAudioSettingsBufferSize = "control.nativeAudioSettings.bufferSize";
inline constexpr const char* controlReservePulseFreq = "control.reserve.pulseFreq";
inline constexpr const char* controlReserveZoom = "control.reserve.zoom";
inline constexpr const char* controlReservePan = "control.reserve.pan";
inline constexpr const char* controlWaveformYAxisRange = "control.waveform.yAxisRange";
// backgroundStyle exists twice, here and as "control.color.backgroundStyle". They are independent
// entries, and changing one text has no effect on the other.
inline constexpr const char* controlOptimizationBackgroundStyle = "control.optimization.backgroundStyle";
inline constexpr const char* controlPostDSPEQGain = "control.postDSPEQ.gain";
inline constexpr const char* controlPostDSPEQWetDry = "control.postDSPEQ.wetDry";
inline constexpr const char* controlPostDSPEQFirSize = "control.postDSPEQ.firSize";
// sosOversample is found under postDSPEQ and, two lines on, under convolution. firSize is doubled
// in the same way.
inline constexpr const char* controlPostDSPEQSosOversample = "control.postDSPEQ.sosOversample";
inline constexpr const char* controlPostDSPEQGraphData = "control.postDSPEQ.graphData";
// Set apart from the other convolution controls, which start after the crossfeed group. To collect
// them, filter by "control.convolution." and don't rely on neighbouring lines.
inline constexpr const char* controlConvolutionSosOversample = "control.convolution.sosOversample";
inline constexpr const char* controlFilterGraphData = "control.filterGraph.data";
// Thirteen crossfeed controls start here. peakSmoother, rmsSmoother and limiterRelease share their
// last part with the auto group, so the middle part must be right for a tour to point at the
// intended element.
inline constexpr const char* controlCrossfeedFeedback = "control.crossfeed.feedback";
inline constexpr const char* controlCrossfeedWetDry = "control.crossfeed.wetDry";
inline constexpr const char* controlCrossfeedBoost = "control.crossfeed.boost";
inline constexpr const char* controlCrossfeedCutoff = "control.crossfeed.cutoff";
inline constexpr const char* controlCrossfeedFocus = "control.crossfeed.focus";
inline constexpr const char* controlCrossfeedWidth = "control.crossfeed.width";
inline constexpr const char* controlCrossfeedHighShelf = "control.crossfeed.highShelf";
inline constexpr const char* controlCrossfeedPeakSmoother = "control.crossfeed.peakSmoother";
inline constexpr const char* controlCrossfeedRmsSmoother = "control.crossfeed.rmsSmoother";
inline constexpr const char* controlCrossfeedLimiterRelease = "control.crossfeed.limiterRelease";
inline constexpr const char* controlCrossfeedInput = "control.crossfeed.input";
inline constexpr const char* controlCrossfeedOutput = "control.crossfeed.output";
inline constexpr const char* controlCrossfeedTargetLevel = "control.crossfeed.targetLevel";
inline constexpr const char* controlConvolutionHtBlend = "control.convolution.htBlend";
inline constexpr const char* controlConvolutionHtSubProfile0 = "control.convolution.htSubProfile0";
inline constexpr const char* controlConvolutionHtSubProfile1 = "control.convolution.htSubProfile1";
inline constexpr const char* controlConvolutionGlobCorrUp = "control.convolution.globCorrUp";
inline constexpr const char* controlConvolutionGlobCorrDown = "control.convolution.globCorrDown";
inline constexpr const char* controlConvolutionMaxCorrDb = "control.convolution.maxCorrDb";
inline constexpr const char* controlConvolutionMaxStereoCorr = "control.convolution.maxStereoCorr";
inline constexpr const char* controlConvolutionGlobLrMono = "control.convolution.globLrMono";
inline constexpr const char* controlConvolutionSmooth = "control.convolution.smooth";
inline constexpr const char* controlConvolutionOutlierThresholdDb = "control.convolution.outlierThresholdDb";
inline constexpr const char* controlConvolutionMsBlend = "control.convolution.msBlend";
inline constexpr const char* controlConvolutionMsAngle = "control.convolution.msAngle";
inline constexpr const char* controlConvolutionMbeSelector = "control.convolution.mbeSelector";
inline constexpr const char* controlConvolutionFirSize = "control.convolution.firSize";
inline constexpr const char* controlConvolutionStereoMode = "control.convolution.stereoMode";
inline constexpr const char* controlConvolutionLowFreqMode = "control.convolution.lowFreqMode";
// Sixteen adaptGain controls start here; the area's two resets are buttons, and leveling,
// clampMode and graphPower are toggles. shadowMode is a control all the same, so the ending Mode
// doesn't decide the family.
inline constexpr const char* controlAdaptGainEvalInterval = "control.adaptGain.evalInterval";
inline constexpr const char* controlAdaptGainRampRate = "control.adaptGain.rampRate";
inline constexpr const char* controlAdaptGainVelocityFloor = "control.adaptGain.velocityFloor";
inline constexpr const char* controlAdaptGainMaxDrive = "control.adaptGain.maxDrive";
inline constexpr const char* controlAdaptGainPeakThreshold = "control.adaptGain.peakThreshold";
inline constexpr const char* controlAdaptGainTargetPercent = "control.adaptGain.targetPercent";
inline constexpr const char* controlAdaptGainBend = "control.adaptGain.bend";
inline constexpr const char* controlAdaptGainGrEngagementEvals = "control.adaptGain.grEngagementEvals";
inline constexpr const char* controlAdaptGainGrEngagementDb = "control.adaptGain.grEngagementDb";
inline constexpr const char* controlAdaptGainBaseline = "control.adaptGain.baseline";
inline constexpr const char* controlAdaptGainShadowMode = "control.adaptGain.shadowMode";
// The weight keys are uneven: A1 has a momentary key alone, B and C have rms and momentary each,
// five in all. A loop over three letters and two endings would ask for "weightA1Rms", which isn't
// declared.
inline constexpr const char* controlAdaptGainWeightA1Momentary = "control.adaptGain.weightA1Momentary";
inline constexpr const char* controlAdaptGainWeightBRms = "control.adaptGain.weightBRms";
inline constexpr const char* controlAdaptGainWeightBMomentary = "control.adaptGain.weightBMomentary";
inline constexpr const char* controlAdaptGainWeightCRms = "control.adaptGain.weightCRms";
inline constexpr const char* controlAdaptGainWeightCMomentary = "control.adaptGain.weightCMomentary";
inline constexpr const char* controlColorBackgroundStyle = "control.color.backgroundStyle";
inline constexpr const char* controlSettingsGeneralResetLevel = "control.settingsGeneral.resetLevel";

// "toggle" (34)
inline constexpr const char* toggleControlPass2Enable = "toggle.control.pass2Enable";
// control in the middle is a group word here, not the control family. The text before the first
// dot decides, so this is a toggle.
inline constexpr const char* toggleControlMultiband = "toggle.control.multiband";
inline constexpr const char* toggleControlSoftOutToggle = "toggle.control.softOutToggle";
inline constexpr const char* toggleControlSafety = "toggle.control.safety";
inline constexpr const char* toggleControlPeakDetection = "toggle.control.peakDetection";
inline constexpr const char* toggleBottomMenuBufferDefense = "toggle.bottomMenu.bufferDefense";
inline constexpr const char* toggleBottomMenuAnimation = "toggle.bottomMenu.animation";
inline constexpr const char* toggleWaveformGraph = "toggle.waveform.graph";
inline constexpr const char* toggleWaveformPause = "toggle.waveform.pause";
inline constexpr const char* toggleReserveAutoView = "toggle.reserve.autoView";
// bipolar0 to bipolar3 count like macroKnob0 to macroKnob3 of the same middle part, so one index
// from 0 to 3 fits both.
inline constexpr const char* toggleMacroDesktopBipolar0 = "toggle.macroDesktop.bipolar0";
inline constexpr const char* toggleMacroDesktopBipolar1 = "toggle.macroDesktop.bipolar1";
inline constexpr const char* toggleMacroDesktopBipolar2 = "toggle.macroDesktop.bipolar2";
inline constexpr const char* toggleMacroDesktopBipolar3 = "toggle.macroDesktop.bipolar3";
// Counting starts at 1 here, in the same group where the bipolar toggles start at 0. Number 1
// therefore means the second bipolar toggle but the first macro toggle.
inline constexpr const char* toggleMacroDesktopMacroToggle1 = "toggle.macroDesktop.macroToggle1";
inline constexpr const char* toggleMacroDesktopMacroToggle2 = "toggle.macroDesktop.macroToggle2";
// The six convolution toggles are split by the crossfeed ones: two here, four after
// insertionPoint.
inline constexpr const char* toggleConvolutionSosFilters = "toggle.convolution.sosFilters";
inline constexpr const char* toggleConvolutionSosFreqSpacing = "toggle.convolution.sosFreqSpacing";
inline constexpr const char* toggleCrossfeedEnabled = "toggle.crossfeed.enabled";
inline constexpr const char* toggleCrossfeedFilterEnabled = "toggle.crossfeed.filterEnabled";
inline constexpr const char* toggleCrossfeedRegulate = "toggle.crossfeed.regulate";
inline constexpr const char* toggleCrossfeedApproach = "toggle.crossfeed.approach";
inline constexpr const char* toggleCrossfeedLegacyWarping = "toggle.crossfeed.legacyWarping";
inline constexpr const char* toggleCrossfeedInsertionPoint = "toggle.crossfeed.insertionPoint";
inline constexpr const char* toggleConvolutionHearingCorrection = "toggle.convolution.hearingCorrection";
inline constexpr const char* toggleConvolutionProfileMode = "toggle.convolution.profileMode";
inline constexpr const char* toggleConvolutionMsMode = "toggle.convolution.msMode";
inline constexpr const char* toggleConvolutionStdHq = "toggle.convolution.stdHq";
inline constexpr const char* toggleAdaptGainLeveling = "toggle.adaptGain.leveling";
inline constexpr const char* toggleAdaptGainClampMode = "toggle.adaptGain.clampMode";
inline constexpr const char* toggleAdaptGainGraphPower = "toggle.adaptGain.graphPower";
inline constexpr const char* togglePostDSPEQPower = "toggle.postDSPEQ.power";
inline constexpr const char* toggleEssentialsMacroPower = "toggle.essentials.macroPower";
inline constexpr const char* toggleEssentialsHearingPower = "toggle.essentials.hearingPower";

// "state" (19)
inline constexpr const char* stateActiveView = "state.activeView";
// A state id can be filed like the others, with a component, a getValue and a setValue.
// registerValueTarget stores nothing for a null component, so a state registered that way needs a
// component too.
inline constexpr const char* stateLayoutSize = "state.layoutSize";
inline constexpr const char* stateCurrentPreset = "state.currentPreset";
inline constexpr const char* stateMeterRowFromDrive = "state.meterRowFromDrive";
// Twelve keys in this family end in Visible. Such a key is for the showing state; the element has
// its own, for example "panel.color" beside "state.colorPanelVisible".
inline constexpr const char* stateGraphsPopupVisible = "state.graphsPopupVisible";
inline constexpr const char* stateAiPanelVisible = "state.aiPanelVisible";
inline constexpr const char* stateColorPanelVisible = "state.colorPanelVisible";
inline constexpr const char* stateSettingsGeneralPanelVisible = "state.settingsGeneralPanelVisible";
inline constexpr const char* stateOptimizationDataPanelVisible = "state.optimizationDataPanelVisible";
// This key and "state.audioPlayer.mainView" are the two in the family with three parts; the others
// join everything after "state." into one word.
inline constexpr const char* stateConvolutionProfileBrowserVisible = "state.convolution.profileBrowserVisible";
inline constexpr const char* stateSyncPanelVisible = "state.syncPanelVisible";
inline constexpr const char* stateDevicePanelVisible = "state.devicePanelVisible";
inline constexpr const char* statePlayerPanelVisible = "state.playerPanelVisible";
inline constexpr const char* stateAudioPlayerMainView = "state.audioPlayer.mainView";
inline constexpr const char* stateMacroGraphExpanded = "state.macroGraphExpanded";
inline constexpr const char* stateCrossfeedPanelVisible = "state.crossfeedPanelVisible";
inline constexpr const char* statePostDSPEQPanelVisible = "state.postDSPEQPanelVisible";
// Values pass through getValue and setValue as juce::var, so one callback type can serve a
// visibility flag and curve data alike.
inline constexpr const char* statePostDSPEQCurveBlob = "state.postDSPEQCurveBlob";
inline constexpr const char* stateEssentialsPanelVisible = "state.essentialsPanelVisible";

// "learn" (12)
inline constexpr const char* learnPanel = "learn.panel";
// The learn family keeps its panel, buttons and tabs under one word instead of spreading them over
// the other families. Thus the panel is "learn.panel" and not "panel.learn".
inline constexpr const char* learnDismiss = "learn.dismiss";
inline constexpr const char* learnPlay = "learn.play";
inline constexpr const char* learnDelete = "learn.delete";
// playbackSpeed sits among buttons here. The prefix doesn't tell the kind, so it has to be given
// when the element is registered.
inline constexpr const char* learnPlaybackSpeed = "learn.playbackSpeed";
inline constexpr const char* learnWalkthroughsTab = "learn.walkthroughsTab";
inline constexpr const char* learnTutorialsTab = "learn.tutorialsTab";
inline constexpr const char* learnSpeechPause = "learn.speechPause";
inline constexpr const char* learnSpeechBack = "learn.speechBack";
inline constexpr const char* learnSpeechStop = "learn.speechStop";
inline constexpr const char* learnCardPrimary = "learn.cardPrimary";
// The last of 491 ids: 1 editor, 92 panel, 195 button, 138 control, 34 toggle, 19 state and 12
// learn. The numbers in the family headings are plain text that no code checks, so adding an id
// means raising its heading's number by hand. The array states no size and takes it from its
// entries; this id comes last there too, at index 490.
inline constexpr const char* learnCardSecondary = "learn.cardSecondary";

/** Every identifier above, in family order. */
inline constexpr const char* all[] = {
    editorMain,
    panelLimiterSlot,
    panelControl,
    panelNavigation,
    panelBottomBar,
    panelBottomMenu,
    panelBottomMenuPopup,
    panelOptimization,
    panelMultibandEditor,
    panelPreset,
    panelPresetPresetList,
    panelPresetSettings,
    panelLibrary,
    panelAdaptGainIn,
    panelWindowButton,
    panelHelp,
    panelAudioPlayer,
    panelAi,
    panelDeviceOverlay,
    panelAudioDevicesDrawer,
    panelAudioDevicesOutputSection,
    panelNativeAudioSettingsDrawer,
    panelNativeAudioSettingsOutputSection,
    panelNativeAudioSettingsDialog,
    panelNativeAudioSettingsViewport,
    panelNativeAudioSettingsDeviceSelector,
    panelMacroDesktop,
    panelMacroGraph,
    panelMacroPresetSelector,
    panelMacroVisualization,
    panelDriveReduction,
    panelDriveReductionSimple,
    panelDriveReductionStandard,
    panelDriveReductionEnhanced,
    panelMacroCurve,
    panelSync,
    panelTopBar,
    panelReserve,
    panelMeterContainer,
    panelMeterRow,
    panelWaveform,
    panelNavigationMaster,
    panelNavigationPlayer,
    panelServicesTabBar,
    panelVerticalTabBar,
    panelGraphButtonPopup,
    panelConvolution,
    panelConvolutionProfileBrowser,
    panelFilterGraph,
    panelCrossfeed,
    panelPostDSPEQ,
    panelPostDSPEQGraphHost,
    panelMbeControls,
    panelAccount,
    panelColor,
    panelSettingsGeneral,
    panelOptimizationData,
    panelAdaptGainTopBar,
    panelAdaptGainStatus,
    panelAdaptGainRamp,
    panelAdaptGainDropdowns,
    panelAdaptGainAccelPlot,
    panelSyncStatus,
    panelSyncActions,
    panelSyncResult,
    panelSyncProfileComparison,
    panelSyncPresetComparison,
    panelAudioPlayerTopBar,
    panelAudioPlayerLibrary,
    panelAudioPlayerPlaylist,
    panelAudioPlayerTransport,
    panelAudioPlayerHistory,
    panelAudioPlayerHome,
    panelAudioPlayerSearch,
    panelAudioPlayerAudioSettings,
    panelAudioPlayerAudioSettingsViewport,
    panelAudioPlayerAudioSettingsDeviceSelector,
    panelAudioPlayerVolumePopup,
    panelControlGlobalColumn,
    panelControlPass1Column,
    panelControlMultibandColumn,
    panelControlPass2Column,
    panelControlAutoColumn,
    panelControlAutoColumnMvp2,
    panelControlSafetyColumn,
    panelEssentials,
    panelEssentialsIntro,
    panelEssentialsGraph,
    panelEssentialsGraphExplainer,
    panelEssentialsCard,
    panelEssentialsAdvanced,
    panelEssentialsAdvancedModule,
    panelEssentialsPromptBar,
    buttonLimiterSlotPlusWidth,
    buttonLimiterSlotMinusWidth,
    buttonLimiterSlotGlobalNav,
    buttonLimiterSlotPass2Nav,
    buttonLimiterSlotAutoNav,
    buttonLimiterSlotSafetyNav,
    buttonNavC1,
    buttonNavC2,
    buttonNavC3,
    buttonNavC4,
    buttonNavC5,
    buttonNavC6,
    buttonNavC7,
    buttonNavC8,
    buttonNavInspector,
    buttonNavMacro,
    buttonNavConvolution,
    buttonNavCrossfeed,
    buttonNavPostDSPEQ,
    buttonNavEssentials,
    buttonEssentialsAsk,
    buttonEssentialsUndo,
    buttonEssentialsMoodSmooth,
    buttonEssentialsMoodBalanced,
    buttonEssentialsMoodAggressive,
    buttonEssentialsMoodSave,
    buttonEssentialsHomePresetModern,
    buttonEssentialsStereoMS,
    buttonEssentialsStereoLRC,
    buttonEssentialsStereoLRS,
    buttonBottomBarReset,
    buttonBottomBarLanguage,
    buttonBottomBarAccount,
    buttonBottomBarColor,
    buttonBottomBarBlackout,
    buttonBottomBarSyncRefresh,
    buttonBottomBarMigrate,
    buttonBottomBarInbox,
    buttonBottomMenuToggle,
    buttonBottomMenuArrow,
    buttonBottomMenuClose,
    buttonBottomMenuAudioSettings,
    buttonBottomMenuSettings,
    buttonSettingsGeneralClose,
    buttonOptimizationDataClose,
    buttonTopBarBypass,
    buttonTopBarPresetDualToggle,
    buttonTopBarPresetPrevious,
    buttonTopBarPresetNext,
    buttonTopBarProductStateCopy,
    buttonTopBarProductStateUndo,
    buttonTopBarProductStateRedo,
    buttonTopBarProductStateSlotA,
    buttonTopBarProductStateSlotB,
    buttonTopBarProductStateSlotC,
    buttonTopBarProductStateSlotD,
    buttonTopBarAudioSettings,
    buttonTopBarNavRail,
    buttonNativeAudioSettingsClose,
    buttonWindowButtonGraphsToggle,
    buttonWindowButtonVectorscope,
    buttonWindowButtonPolarSample,
    buttonWindowButtonPolarLevel,
    buttonWindowButtonFft,
    buttonWindowButtonSpectrogram,
    buttonWindowButtonWaveform,
    buttonWindowButtonMetering,
    buttonWindowButtonLoudness,
    buttonWindowButtonMobile,
    buttonOptimizationResetGlitch,
    buttonOptimizationResetCpu,
    buttonReserveRun,
    buttonReserveChannelMode,
    buttonWaveformInputRaw,
    buttonWaveformOutput,
    buttonWaveformGainReduction,
    buttonWaveformReset,
    buttonMultibandTabYsra,
    buttonMultibandTabSimple,
    buttonMultibandTabStandard,
    buttonMultibandTabEnhanced,
    buttonDriveReductionMathToggle,
    buttonDriveReductionTabYsra,
    buttonDriveReductionTabSimple,
    buttonDriveReductionTabStandard,
    buttonDriveReductionTabEnhanced,
    buttonMacroGraphAddParam,
    buttonMacroGraphDeleteParam,
    buttonMacroGraphSelector1,
    buttonMacroGraphSelector2,
    buttonMacroGraphSelector3,
    buttonMacroGraphSelector4,
    buttonMacroGraphSelectorA,
    buttonMacroGraphSelectorB,
    buttonMacroVizParty,
    buttonMacroVizPower,
    buttonMacroVizMode,
    buttonMacroDesktopApply,
    buttonMacroCurveCopy,
    buttonMacroCurvePaste,
    buttonMacroCurveLinear,
    buttonMacroPresetAssign,
    buttonMacroPresetClear,
    buttonPresetClose,
    buttonPresetOpen,
    buttonPresetSave,
    buttonPresetLoad,
    buttonPresetResave,
    buttonPresetDelete,
    buttonPresetToYsra,
    buttonPresetTypeAll,
    buttonPresetTypeFactory,
    buttonPresetTypeUser,
    buttonPresetSettings,
    buttonPresetSettingsClose,
    buttonPresetCategoryPrefix,
    buttonLibraryTabPrefix,
    buttonLibraryClose,
    buttonPostDSPEQImportCsv,
    buttonPostDSPEQClear,
    buttonPostDSPEQTopology,
    buttonPostDSPEQFirPhase,
    buttonPostDSPEQSosSpacing,
    buttonPostDSPEQVectorscope,
    buttonPostDSPEQPolarSample,
    buttonPostDSPEQPolarLevel,
    buttonPostDSPEQFft,
    buttonPostDSPEQSpectrogram,
    buttonPostDSPEQLoudness,
    buttonPostDSPEQGraphLayout,
    buttonTabHearing,
    buttonTabAi,
    buttonTabOnboard,
    buttonTabSync,
    buttonTabPlayer,
    buttonTabDevice,
    buttonTabLearn,
    buttonTabManual,
    buttonSyncClose,
    buttonAudioPlayerPlayPause,
    buttonAudioPlayerPrev,
    buttonAudioPlayerNext,
    buttonAudioPlayerRepeat,
    buttonAudioPlayerQueue,
    buttonAudioPlayerAudioDevices,
    buttonAudioPlayerVolume,
    buttonAudioPlayerAudioSettingsClose,
    buttonAudioPlayerPower,
    buttonAudioPlayerReset,
    buttonAudioPlayerDismiss,
    buttonAudioPlayerHomeNav,
    buttonAudioPlayerSearchNav,
    buttonAudioNavHome,
    buttonAudioNavAlbums,
    buttonAudioNavArtists,
    buttonAudioNavTracks,
    buttonAudioNavFolders,
    buttonAudioNavPlaylists,
    buttonAudioPlaylistAdd,
    buttonAudioPlaylistSave,
    buttonAudioPlaylistClear,
    buttonAudioPlaylistPlay,
    buttonAudioPlaylistShuffle,
    buttonAudioPlaylistAddAllToQueue,
    buttonAudioPlaylistEdit,
    buttonAudioPlaylistDelete,
    buttonAudioHistoryAddToQueue,
    buttonAudioHistoryAddToPlaylist,
    buttonAudioHistoryClearHistory,
    buttonAudioHistoryClearQueue,
    buttonAudioHistoryClose,
    buttonAudioHistoryQueueTab,
    buttonAudioHistoryHistoryTab,
    buttonAudioLibraryClose,
    buttonAudioLibraryPrimary,
    buttonAudioLibrarySecondary,
    buttonAudioLibraryQueue,
    buttonAudioLibraryBack,
    buttonFilterGraphLeftChannel,
    buttonFilterGraphRightChannel,
    buttonConvolutionProfile0Browse,
    buttonAdaptGainReset,
    buttonAdaptGainAccelHistoryReset,
    buttonAccountClose,
    buttonAccountSignOut,
    buttonAccountLogin,
    buttonAccountCheckForUpdates,
    buttonAccountDeleteAccount,
    buttonColorClose,
    buttonColorUndo,
    buttonColorSave,
    buttonColorDone,
    buttonColorFactoryPreset,
    buttonColorUserSlot,
    buttonConvolutionProfileBrowserClose,
    controlLibraryTab,
    controlGlobalInputGain,
    controlGlobalOutputGain,
    controlGlobalThreshold,
    controlGlobalChannelLink,
    controlGlobalDrive,
    controlFactoryDriveMode,
    controlMoodMacroOverride,
    controlCrossfeedSimplePin,
    controlGraphLayoutNewInstance,
    controlPass1Attack,
    controlPass1Release,
    controlPass1Type,
    controlPass2Attack,
    controlPass2Release,
    controlPass2Type,
    controlPass2YsraThreshold,
    controlPass2StandardThreshold,
    controlPass2EnhancedThreshold,
    controlMultibandToneBalance,
    controlMultibandFreqResponse,
    controlAutoMaxGain,
    controlAutoMinGain,
    controlAutoPeakSmoother,
    controlAutoRmsSmoother,
    controlAutoLimiterRelease,
    controlAutoCrestComp,
    controlAutoBlockSize,
    controlAutoOverlap,
    controlAutoPeakSmootherMvp2,
    controlAutoRmsSmootherMvp2,
    controlAutoLimiterReleaseMvp2,
    controlAutoRefMode,
    controlAutoDeadband,
    controlAutoHoldMs,
    controlAutoLookaheadMs,
    controlAutoCrestBias,
    controlAutoExploitAmount,
    controlAutoSoftSafetyType,
    controlSafetyAttack,
    controlSafetyRelease,
    controlBottomBarEditorMode,
    controlEssentialsPrompt,
    controlEssentialsMacroSlider1,
    controlEssentialsMacroSlider2,
    controlEssentialsHomePresetStepper,
    controlEssentialsMoodsOpen,
    controlEssentialsDriveOpen,
    controlEssentialsCorrectionOpen,
    controlEssentialsPresetOpen,
    controlEssentialsAdvancedOpen,
    controlEssentialsMacroSlider4,
    controlEssentialsMacroSlider3,
    controlEssentialsMacroToggleCard,
    controlEssentialsMacroToggle1,
    controlEssentialsMacroToggle2,
    controlEssentialsAdvancedSmoothOpen,
    controlEssentialsAdvancedIntensityOpen,
    controlEssentialsAdvancedTogglesOpen,
    controlMacroDesktopMacroKnob0,
    controlMacroDesktopMacroKnob1,
    controlMacroDesktopMacroKnob2,
    controlMacroDesktopMacroKnob3,
    controlMacroPresetSlotSelector,
    controlMacroPresetPresetSelector,
    controlTopBarPresetCategory,
    controlAudioPlayerOutputVolume,
    controlAudioDevicesOutputVolume,
    controlNativeAudioSettingsOutputVolume,
    controlAudioPlayerAudioSettingsMuteInput,
    controlAudioPlayerAudioSettingsOutputDevice,
    controlAudioPlayerAudioSettingsInputDevice,
    controlAudioPlayerAudioSettingsSampleRate,
    controlAudioPlayerAudioSettingsBufferSize,
    controlNativeAudioSettingsMuteInput,
    controlNativeAudioSettingsOutputDevice,
    controlNativeAudioSettingsInputDevice,
    controlNativeAudioSettingsSampleRate,
    controlNativeAudioSettingsBufferSize,
    controlReservePulseFreq,
    controlReserveZoom,
    controlReservePan,
    controlWaveformYAxisRange,
    controlOptimizationBackgroundStyle,
    controlPostDSPEQGain,
    controlPostDSPEQWetDry,
    controlPostDSPEQFirSize,
    controlPostDSPEQSosOversample,
    controlPostDSPEQGraphData,
    controlConvolutionSosOversample,
    controlFilterGraphData,
    controlCrossfeedFeedback,
    controlCrossfeedWetDry,
    controlCrossfeedBoost,
    controlCrossfeedCutoff,
    controlCrossfeedFocus,
    controlCrossfeedWidth,
    controlCrossfeedHighShelf,
    controlCrossfeedPeakSmoother,
    controlCrossfeedRmsSmoother,
    controlCrossfeedLimiterRelease,
    controlCrossfeedInput,
    controlCrossfeedOutput,
    controlCrossfeedTargetLevel,
    controlConvolutionHtBlend,
    controlConvolutionHtSubProfile0,
    controlConvolutionHtSubProfile1,
    controlConvolutionGlobCorrUp,
    controlConvolutionGlobCorrDown,
    controlConvolutionMaxCorrDb,
    controlConvolutionMaxStereoCorr,
    controlConvolutionGlobLrMono,
    controlConvolutionSmooth,
    controlConvolutionOutlierThresholdDb,
    controlConvolutionMsBlend,
    controlConvolutionMsAngle,
    controlConvolutionMbeSelector,
    controlConvolutionFirSize,
    controlConvolutionStereoMode,
    controlConvolutionLowFreqMode,
    controlAdaptGainEvalInterval,
    controlAdaptGainRampRate,
    controlAdaptGainVelocityFloor,
    controlAdaptGainMaxDrive,
    controlAdaptGainPeakThreshold,
    controlAdaptGainTargetPercent,
    controlAdaptGainBend,
    controlAdaptGainGrEngagementEvals,
    controlAdaptGainGrEngagementDb,
    controlAdaptGainBaseline,
    controlAdaptGainShadowMode,
    controlAdaptGainWeightA1Momentary,
    controlAdaptGainWeightBRms,
    controlAdaptGainWeightBMomentary,
    controlAdaptGainWeightCRms,
    controlAdaptGainWeightCMomentary,
    controlColorBackgroundStyle,
    controlSettingsGeneralResetLevel,
    toggleControlPass2Enable,
    toggleControlMultiband,
    toggleControlSoftOutToggle,
    toggleControlSafety,
    toggleControlPeakDetection,
    toggleBottomMenuBufferDefense,
    toggleBottomMenuAnimation,
    toggleWaveformGraph,
    toggleWaveformPause,
    toggleReserveAutoView,
    toggleMacroDesktopBipolar0,
    toggleMacroDesktopBipolar1,
    toggleMacroDesktopBipolar2,
    toggleMacroDesktopBipolar3,
    toggleMacroDesktopMacroToggle1,
    toggleMacroDesktopMacroToggle2,
    toggleConvolutionSosFilters,
    toggleConvolutionSosFreqSpacing,
    toggleCrossfeedEnabled,
    toggleCrossfeedFilterEnabled,
    toggleCrossfeedRegulate,
    toggleCrossfeedApproach,
    toggleCrossfeedLegacyWarping,
    toggleCrossfeedInsertionPoint,
    toggleConvolutionHearingCorrection,
    toggleConvolutionProfileMode,
    toggleConvolutionMsMode,
    toggleConvolutionStdHq,
    toggleAdaptGainLeveling,
    toggleAdaptGainClampMode,
    toggleAdaptGainGraphPower,
    togglePostDSPEQPower,
    toggleEssentialsMacroPower,
    toggleEssentialsHearingPower,
    stateActiveView,
    stateLayoutSize,
    stateCurrentPreset,
    stateMeterRowFromDrive,
    stateGraphsPopupVisible,
    stateAiPanelVisible,
    stateColorPanelVisible,
    stateSettingsGeneralPanelVisible,
    stateOptimizationDataPanelVisible,
    stateConvolutionProfileBrowserVisible,
    stateSyncPanelVisible,
    stateDevicePanelVisible,
    statePlayerPanelVisible,
    stateAudioPlayerMainView,
    stateMacroGraphExpanded,
    stateCrossfeedPanelVisible,
    statePostDSPEQPanelVisible,
    statePostDSPEQCurveBlob,
    stateEssentialsPanelVisible,
    learnPanel,
    learnDismiss,
    learnPlay,
    learnDelete,
    learnPlaybackSpeed,
    learnWalkthroughsTab,
    learnTutorialsTab,
    learnSpeechPause,
    learnSpeechBack,
    learnSpeechStop,
    learnCardPrimary,
    learnCardSecondary,
};
} // namespace UiElementIds
