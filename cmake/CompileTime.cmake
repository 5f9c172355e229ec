# Compile time: nearly every file of the library, the tests and the benchmarks includes the
# framework's headers, whose parsing is most of each file's compile. They are precompiled once per
# target, and the library's, the tests' and the benchmarks' sources are compiled in batches.
# Included at the end of the top-level CMakeLists, once every target exists.
#
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns the headers off; -DKORVANE_UNITY_LIBRARY=OFF,
# -DKORVANE_UNITY_TESTS=OFF and -DKORVANE_UNITY_BENCHMARKS=OFF compile the sources one by one.

# On by default: a clean build on a small machine spends most of its time on the tests. A new
# test file whose helpers share a name with another file's in its batch breaks the build; it
# joins the excluded list below or renames its helper.
option(KORVANE_UNITY_TESTS "Compile the test sources in batches" ON)
set(KORVANE_UNITY_TEST_BATCH_SIZE 16 CACHE STRING "Test sources per batch of a unity build")

# Puts a source in the next batch of the files with the same prefix (nothing, or a folder) and the
# same "using namespace" lines, at most `size` of them a batch; the count of each batch key lives in
# the caller's scope as count_<key>.
function(korvane_unity_group target source prefix digits size)
    file(STRINGS "${source}" usings REGEX "^using namespace [A-Za-z_:]+;")
    list(SORT usings)
    string(MD5 usings_key "${usings}")
    string(SUBSTRING "${usings_key}" 0 ${digits} key)
    if(NOT prefix STREQUAL "")
        string(MAKE_C_IDENTIFIER "${prefix}${key}" key)
    endif()
    if(NOT DEFINED count_${key})
        set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${size}")
    math(EXPR count "${count_${key}} + 1")
    set(count_${key} ${count} PARENT_SCOPE)
    set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${key}_${batch}")
endfunction()

# Batches of test sources. A test file's "using namespace" of a helper namespace reaches every
# file after it in its batch, and the helpers share names (pump, pumpUntil, savePng): files join
# a batch only with files that use the same namespaces, at most KORVANE_UNITY_TEST_BATCH_SIZE of
# them in the order of their paths.
function(korvane_unity_test_batches target)
    # Files compiled on their own: X11 and GLib headers define macros (None, Bool, TRUE) that
    # would reach the files after them; the others define a helper, constant or fixture in their
    # anonymous namespace under a name an earlier file of their batch uses too. A new test file
    # that clashes this way joins this list (or renames its helper).
    set(excluded
        TestMain.cpp
        account/HostileNetworkTest.cpp
        account/LoginUtilitiesTest.cpp
        account/LoginUtilitiesThreadedTest.cpp
        account/MarketingConsentServiceTest.cpp
        account/PasswordOperationsTest.cpp
        account/TokenFileTest.cpp
        account/TwoFactorOperationsTest.cpp
        analysis/MeterMathsTest.cpp
        engine/DriveStepTest.cpp
        engine/EnvelopesInStepTest.cpp
        engine/FullBandYsraReferenceTest.cpp
        engine/InputCopyRingsTest.cpp
        engine/LimiterChainReferenceTest.cpp
        engine/MultibandCrossoverTest.cpp
        engine/MultibandDetectorTest.cpp
        engine/StandardLimiterReferenceTest.cpp
        engine/WindowedPeakHoldTest.cpp
        platform/MprisNowPlayingTest.cpp
        platform/PrivateSessionBus.cpp
        processor/HostBuffersTest.cpp
        processor/HostBypassResumeTest.cpp
        processor/LimiterHostHostileRunTest.cpp
        processor/LimiterOutputExactnessTest.cpp
        processor/LimiterProcessingTest.cpp
        processor/ShadowMeterSharingTest.cpp
        processor/TypeSwitchTest.cpp
        standalone/StandalonePanelsTest.cpp
        support/FakeWindowNotices.cpp
        support/LockCounter.cpp
        ui/displays/PolarPerspectivePanelTest.cpp
        ui/displays/PolarSampleComponentTest.cpp
        ui/displays/VectorscopeAndPolarLevelTest.cpp
        ui/editor/EditorSizeTest.cpp
        ui/foundation/LanguageSelectionTest.cpp
        ui/foundation/LocaleManagerTest.cpp
        ui/foundation/ParameterLinkTest.cpp
        ui/limiter/ControlPanelLayoutTest.cpp
        ui/limiter/ControlPanelLookTest.cpp
        ui/limiter/ControlPanelReactionsTest.cpp
        ui/limiter/ControlPanelTextsTest.cpp
        ui/meters/MeterScreenTest.cpp
        ui/meters/MetersInEditorTest.cpp
        ui/meters/OptimizationPanelTest.cpp
        ui/navigation/NavigationHelpPointerTest.cpp
        ui/navigation/NavigationInEditorTest.cpp
        ui/presets/PresetPanelRowsTest.cpp
        ui/settings/UpdateHostileServerTest.cpp
        ui/widgets/HorizontalButtonWToggleTest.cpp
        ui/widgets/WidgetGallery.cpp)
    list(TRANSFORM excluded PREPEND "${PROJECT_SOURCE_DIR}/tests/")
    # The one object that holds this checkout's paths stays out of the shared batches.
    list(APPEND excluded "${PROJECT_BINARY_DIR}/tests/TestPaths.cpp")

    get_target_property(sources ${target} SOURCES)
    list(SORT sources)
    set(keys "")
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        if(NOT IS_ABSOLUTE "${source}")
            set(source "${PROJECT_SOURCE_DIR}/tests/${source}")
        endif()
        if(source IN_LIST excluded)
            set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            continue()
        endif()
        korvane_unity_group(${target} "${source}" "" 8 ${KORVANE_UNITY_TEST_BATCH_SIZE})
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # A batch includes each test file as if it were a header, so GCC takes the fixtures each
    # file keeps in its anonymous namespace for types a header gives internal linkage.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

option(KORVANE_UNITY_LIBRARY "Compile the library's sources in batches" ON)
set(KORVANE_UNITY_LIBRARY_BATCH_SIZE 8 CACHE STRING "Library sources per batch of a unity build")

# Batches of the library's sources, one folder at a time: a file then sees only what files of its
# own folder, its own layer, included before it, so it cannot use a higher layer through a
# batch-mate without an include the include-layer check reads. Sources with options or
# definitions of their own stay out (CMake's rule).
function(korvane_unity_library_batches target)
    # Files compiled on their own: their anonymous-namespace helpers, constants or file-scope
    # "using namespace" clash with an earlier file of their folder's batch. A new source that
    # clashes this way joins this list (or renames its helper).
    set(excluded
        engine/LimiterEngine.cpp
        engine/limiters/StandardLimiter.cpp
        processor/YSRALimiterAudioProcessorState.cpp
        ui/bars/BottomMenuPopup.cpp
        ui/bars/TopBarPanel.cpp
        ui/displays/stereo/PolarLevelComponent.cpp
        ui/displays/stereo/PolarSampleComponent.cpp
        ui/displays/stereo/PolarSampleThreeD.cpp
        ui/displays/stereo/VectorscopeComponent.cpp
        ui/foundation/LanguageSelection.cpp
        ui/foundation/widgets/NavigationCardSurface.cpp
        ui/graphs/GraphHosting.cpp
        ui/graphs/GraphPanel.cpp
        ui/limiter/ControlPanelTexts.cpp
        ui/limiter/LimiterSlotPanel.cpp
        ui/limiter/MultibandEditorPanel.cpp
        ui/limiter/ReservePanel.cpp
        ui/limiter/ReservePanelWaveformView.cpp
        ui/meters/MeterRowWithSliders.cpp
        ui/navigation/NavigationPanelLayout.cpp
        ui/navigation/OptimizationDataPanel.cpp
        ui/presets/PresetPanelFlows.cpp
        ui/settings/EmbeddedWindowRelease.cpp
        ui/settings/MigrationDialogRows.cpp
        ui/settings/UpdateDialog.cpp
        ui/settings/UpdateDialogDownload.cpp
        ui/settings/VersionCheckService.cpp
        ui/signin/AuthLandingOverlayCompletion.cpp
        ui/signin/AuthSignupDialog.cpp
        ui/signin/AuthSignupDialogLayout.cpp
        ui/signin/AuthSignupDialogSocial.cpp
        ui/signin/PhoneSignInDialog.cpp
        ui/signin/SocialEmailNoticeDialog.cpp
        ui/signin/TwoFactorAuthDialog.cpp
        ui/theme/ColorPanelUserSlots.cpp
        ui/waveform/WaveformAdaptTimelineOverlay.cpp
        ui/waveform/WaveformPeakTableComponent.cpp
        ui/waveform/WaveformPlotPainter.cpp)
    list(TRANSFORM excluded PREPEND "${PROJECT_SOURCE_DIR}/source/")

    set(sources ${KORVANE_SOURCES})
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(SORT sources)
    foreach(source IN LISTS sources)
        if(source IN_LIST excluded)
            continue()
        endif()
        get_filename_component(folder "${source}" DIRECTORY)
        file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/source" "${folder}")
        # As with the tests: a "using namespace" reaches the files after it, so a file joins only
        # files of its folder with the same ones.
        korvane_unity_group(${target} "${source}" "${folder}_" 6 ${KORVANE_UNITY_LIBRARY_BATCH_SIZE})
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

option(KORVANE_UNITY_BENCHMARKS "Compile the benchmark sources in batches" ON)
set(KORVANE_UNITY_BENCHMARK_BATCH_SIZE 8 CACHE STRING "Benchmark sources per batch of a unity build")

# Batches of benchmark sources, in the order of their paths. A benchmark whose helpers clash with
# an earlier file's of its batch joins the excluded list.
function(korvane_unity_benchmark_batches target)
    set(excluded
        BenchMain.cpp
        EngineBlocksBench.cpp
        LoudnessAnalysisBench.cpp
        PresetScanBench.cpp
        SpectrumTileCostBenchmark.cpp
        TopBarPresetDisplayBenchmark.cpp
        WaveformLiveScrollBenchmark.cpp
        WidgetPaintBenchmark.cpp)
    list(TRANSFORM excluded PREPEND "${PROJECT_SOURCE_DIR}/benchmarks/")

    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(SORT sources)
    set(count 0)
    foreach(source IN LISTS sources)
        string(FIND "${source}" "${PROJECT_SOURCE_DIR}/benchmarks/" at)
        if(source IN_LIST excluded OR NOT at EQUAL 0)
            continue()
        endif()
        math(EXPR batch "${count} / ${KORVANE_UNITY_BENCHMARK_BATCH_SIZE}")
        math(EXPR count "${count} + 1")
        set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "benchmarks_${batch}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# Framework and standard headers only: a project header here would reach every file without an
# include of its own, out of sight of the include-layer check. The DSP module stays out: its
# overloads of jmin and jmax for SIMD registers break explicit calls such as jmin<int64>, and
# only two files use it.
set(KORVANE_FRAMEWORK_PCH_HEADERS
    <juce_audio_utils/juce_audio_utils.h>
    <algorithm>
    <array>
    <atomic>
    <cmath>
    <functional>
    <map>
    <memory>
    <mutex>
    <optional>
    <set>
    <thread>
    <vector>)

# The library: its own sources only. The framework's module sources configure the modules
# before including their headers, so they keep being compiled as they are (the list is the
# top-level CMakeLists' glob).
set_source_files_properties(${korvane_framework_module_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
# The lower layers include little of the framework (its core, or nothing at all): loading the
# whole precompiled header, some 300 MB, costs a file compiled on its own more than parsing what
# it includes. A batch loads it once for all its files.
set(korvane_light_sources ${KORVANE_SOURCES})
set(korvane_light_layers "/source/(platform|core|engine|analysis|settings|account)/")
list(FILTER korvane_light_sources INCLUDE REGEX "${korvane_light_layers}")
set_source_files_properties(${korvane_light_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
target_precompile_headers(KorvaneLimiter PRIVATE ${KORVANE_FRAMEWORK_PCH_HEADERS})
if(KORVANE_UNITY_LIBRARY)
    korvane_unity_library_batches(KorvaneLimiter)
endif()

# The tests and the benchmarks are compiled as executables (another code model than the
# library's), so each has a header of its own with the same framework headers.
if(TARGET korvane_tests)
    target_precompile_headers(korvane_tests PRIVATE ${KORVANE_FRAMEWORK_PCH_HEADERS} <gtest/gtest.h>
        "${PROJECT_SOURCE_DIR}/tests/support/TestPaths.h")

    if(KORVANE_UNITY_TESTS)
        korvane_unity_test_batches(korvane_tests)
    endif()
endif()

if(TARGET korvane_benchmarks)
    target_precompile_headers(korvane_benchmarks PRIVATE ${KORVANE_FRAMEWORK_PCH_HEADERS}
        <benchmark/benchmark.h>)
    if(KORVANE_UNITY_BENCHMARKS)
        korvane_unity_benchmark_batches(korvane_benchmarks)
    endif()
endif()

# With the precompiled header named in the preprocessor's output, ccache hashes the header
# instead of preprocessing the framework's headers again.
# On the targets, not per source: a source with options of its own stays out of the batches.
if(KORVANE_CCACHE AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    foreach(korvane_target KorvaneLimiter korvane_tests korvane_benchmarks)
        if(TARGET ${korvane_target})
            target_compile_options(${korvane_target} PRIVATE -fpch-preprocess)
        endif()
    endforeach()
endif()
