// Loads the built VST3 bundle through the framework's VST3 hosting, as a DAW would, and checks
// what the host sees: name, buses, parameters, latency, audio, state and the editor.

#include "ScreenCapture.h"
#include "processor/CeilingMaterial.h"
#include "support/ExpectedParameterLayout.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <random>
#include <set>

namespace
{
juce::String bundlePath;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 48000.0, int block = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);
    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** A plug-in window as a host shows it: the hosted editor in a top-level window of its size. */
struct PluginWindow
{
    explicit PluginWindow (juce::AudioProcessorEditor& e)
        : editor (e)
    {
        window.setOpaque (true);
        window.addAndMakeVisible (editor);
        fitToEditor();
        window.setTopLeftPosition (40, 40);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }

    ~PluginWindow()
    {
        window.removeChildComponent (&editor);
        window.removeFromDesktop();
    }

    void fitToEditor() { window.setSize (editor.getWidth(), editor.getHeight()); }

    juce::AudioProcessorEditor& editor;
    juce::Component window;
};

struct ColourStats
{
    explicit ColourStats (const juce::Image& image)
    {
        std::set<juce::uint32> seen;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                seen.insert (c.getARGB());
                red += c.getRed();
                green += c.getGreen();
                blue += c.getBlue();
            }
        distinct = seen.size();
        const auto n = (double) juce::jmax (1, image.getWidth() * image.getHeight());
        red /= n;
        green /= n;
        blue /= n;
    }

    size_t distinct = 0;
    double red = 0.0, green = 0.0, blue = 0.0;
};
} // namespace

TEST (Vst3Host, DescribesTheProduct)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);
    ASSERT_EQ (found.size(), 1) << bundlePath;

    const auto& d = *found[0];
    EXPECT_EQ (d.name, "Korvane Limiter");
    EXPECT_EQ (d.manufacturerName, "Korvane");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Vst3Host, ExposesTheParameterLayout)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Korvane Limiter");
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    const auto& params = plugin->getParameters();
    // The VST3 client adds its own bypass parameter at the end.
    ASSERT_GE (params.size(), (int) std::size (ExpectedLayout::expectedLayout));

    for (const auto& e : ExpectedLayout::expectedLayout)
    {
        auto* p = params[e.position - 1];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p->getName (200), e.name);
        EXPECT_EQ (p->isAutomatable(), std::string (e.flags) == "A" || std::string (e.flags) == "AM");

        const auto text = p->getCurrentValueAsText();
        switch (e.kind)
        {
            case ExpectedLayout::Kind::Float:
            {
                const auto decimals = e.step < 0.001f ? 4 : 2;
                EXPECT_EQ (text, juce::String (e.defaultValue, decimals));
                break;
            }
            case ExpectedLayout::Kind::Bool:
                EXPECT_EQ (text, e.defaultValue > 0.5f ? "On" : "Off");
                break;
            case ExpectedLayout::Kind::Choice:
                EXPECT_EQ (text, juce::StringArray::fromTokens (e.choices, "|", "")[(int) e.defaultValue]);
                break;
            case ExpectedLayout::Kind::Int:
                EXPECT_EQ (text, juce::String ((int) e.defaultValue));
                break;
        }
    }
}

TEST (Vst3Host, ReportsLatencyAndDelaysAudioByIt)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    // The plug-in announces the new latency with a component restart, which reaches the host
    // on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (plugin->getLatencySamples(), 33);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    block.setSample (0, 0, 0.5f);
    block.setSample (1, 0, -0.25f);
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);

    // Only the impulse, 33 samples late, below the threshold: just the -0.1 dB output headroom.
    const auto headroom = std::pow (10.0f, -0.1f / 20.0f);
    EXPECT_NEAR (block.getSample (0, 33), 0.5f * headroom, 1.0e-6f);
    EXPECT_NEAR (block.getSample (1, 33), -0.25f * headroom, 1.0e-6f);
    EXPECT_EQ (block.getSample (0, 0), 0.0f);
    plugin->releaseResources();
}

static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (200) == name)
            return p;
    return nullptr;
}

// Guards against the limiter letting samples past its ceiling when a host drives it through the
// wrapper's parameters: every limiter type, full band and multiband, +12 dB of drive on white
// noise at -6 dBFS peak, every other parameter at its default (limiter 2 and the safety
// limiters off); and the latency the host is told
// is the delay of the audio in each mode.
TEST (Vst3Host, HoldsTheCeilingInEveryModeThroughItsParameters)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* type = parameterNamed (*plugin, "Limiter 1 Type");
    auto* tone = parameterNamed (*plugin, "Tone");
    auto* drive = parameterNamed (*plugin, "Drive");
    ASSERT_TRUE (type != nullptr && tone != nullptr && drive != nullptr);

    const auto ceiling = std::pow (10.0f, (-0.1f + 0.01f) / 20.0f);
    const auto headroom = std::pow (10.0f, -0.1f / 20.0f);
    juce::MidiBuffer midi;
    for (const auto* typeName : { "YSRA PASS1", "SIMPLE", "STANDARD", "ENHANCED" })
        for (const bool multiband : { false, true })
        {
            SCOPED_TRACE (juce::String (typeName) + (multiband ? " multiband" : " full band"));
            type->setValueNotifyingHost (type->getValueForText (typeName));
            tone->setValueNotifyingHost (multiband ? 1.0f : 0.0f);
            drive->setValueNotifyingHost (0.0f);
            ASSERT_EQ (type->getCurrentValueAsText(), typeName);
            plugin->prepareToPlay (48000.0, 512);
            pump (200);
            const auto latency = plugin->getLatencySamples();

            // An impulse below the threshold comes out `latency` samples late.
            juce::AudioBuffer<float> block (2, 512);
            block.clear();
            block.setSample (0, 100, 0.5f);
            block.setSample (1, 100, 0.5f);
            plugin->processBlock (block, midi);
            EXPECT_NEAR (block.getSample (0, 100 + latency), 0.5f * headroom, 1.0e-6f) << "latency " << latency;

            drive->setValueNotifyingHost (drive->getValueForText ("12"));
            juce::Random rng (5);
            float worst = 0.0f;
            for (int b = 0; b < 94; ++b) // about a second
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 512; ++i)
                        block.setSample (c, i, 0.5f * (rng.nextFloat() * 2.0f - 1.0f));
                plugin->processBlock (block, midi);
                worst = std::max ({ worst, block.getMagnitude (0, 0, 512), block.getMagnitude (1, 0, 512) });
            }
            // Limited, not over-limited: the output reaches within 1 dB of the ceiling. YSRA
            // PASS1's multiband stage lowers the drive its bands see by its reduction curve and
            // sits near -7.5 dBFS here, as it did before the ceiling was held.
            const auto ysraMultiband = multiband && juce::String (typeName) == "YSRA PASS1";
            EXPECT_GT (worst, ysraMultiband ? 0.3f : ceiling * 0.89f) << "the audio came through";
            EXPECT_LE (worst, ceiling);
            plugin->releaseResources();
        }
}

// Guards against material chosen to beat the ceiling getting past it when a host drives the
// plug-in through the wrapper: tones at the crossovers, energy at and between the samples, DC
// steps flipping sign, under "Drive" automated in ramps from 0 to 20 dB (every other ramp with
// the input gain moving against it by as much), every type full band and multiband, limiter 2
// and the safety limiters off, at both ends of the rates, in one-frame, short, odd and random
// blocks (empty ones among them), at the default threshold and output and at -20 dB / +6 dB.
TEST (Vst3Host, ChosenMaterialUnderDriveRampsStaysUnderTheCeilingThroughTheWrapper)
{
    using CeilingMaterial::Material;

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* type = parameterNamed (*plugin, "Limiter 1 Type");
    auto* tone = parameterNamed (*plugin, "Tone");
    auto* drive = parameterNamed (*plugin, "Drive");
    auto* input = parameterNamed (*plugin, "Input");
    auto* threshold = parameterNamed (*plugin, "Threshold");
    auto* output = parameterNamed (*plugin, "Output");
    auto* safety = parameterNamed (*plugin, "Safety Enabled");
    auto* limiter2 = parameterNamed (*plugin, "Enabled Simple L2S1");
    ASSERT_TRUE (type != nullptr && tone != nullptr && drive != nullptr && input != nullptr && threshold != nullptr
                 && output != nullptr && safety != nullptr && limiter2 != nullptr);

    struct Level
    {
        const char *thresholdDb, *outputDb;
        float ceiling; // the threshold less 0.1 dB of headroom, times the output, plus 0.01 dB
    };
    const Level levels[] = { { "0", "0", 0.98969f }, { "-20", "6", 0.19747f } };
    constexpr double rates[] = { 44100.0, 192000.0 };
    constexpr int blocks[] = { 1, 64, 511, 0 };
    constexpr int randomMax = 700;
    const char* typeNames[] = { "YSRA PASS1", "SIMPLE", "STANDARD", "ENHANCED" };

    juce::MidiBuffer midi;
    int row = 0;
    for (const auto& level : levels)
        for (const auto* typeName : typeNames)
            for (const bool multiband : { false, true })
                for (int m = 0; m < (int) Material::count; ++m)
                    for (const auto rate : rates)
                    {
                        const auto blockSize = blocks[(row + row / 8) % 4];
                        const auto describe = juce::String (typeName) + (multiband ? " multiband, " : " full band, ") + "threshold "
                                              + level.thresholdDb + " dB, output " + level.outputDb + " dB, "
                                              + CeilingMaterial::materialName ((Material) m) + " at " + juce::String (rate)
                                              + " Hz, blocks " + (blockSize > 0 ? juce::String (blockSize) : "random");
                        SCOPED_TRACE (describe);
                        ++row;

                        type->setValueNotifyingHost (type->getValueForText (typeName));
                        tone->setValueNotifyingHost (multiband ? 1.0f : 0.0f);
                        threshold->setValueNotifyingHost (threshold->getValueForText (level.thresholdDb));
                        output->setValueNotifyingHost (output->getValueForText (level.outputDb));
                        safety->setValueNotifyingHost (0.0f);
                        limiter2->setValueNotifyingHost (0.0f);
                        drive->setValueNotifyingHost (drive->getValueForText ("0"));
                        input->setValueNotifyingHost (input->getValueForText ("0"));
                        ASSERT_EQ (type->getCurrentValueAsText(), typeName);
                        ASSERT_EQ (safety->getCurrentValueAsText(), "Off");
                        plugin->prepareToPlay (rate, blockSize > 0 ? blockSize : randomMax);

                        const auto frames = (int) (rate * (blockSize == 1 ? 0.06 : 0.15));
                        const auto in = CeilingMaterial::makeMaterial ((Material) m, frames, rate);
                        std::mt19937 rng (23u + (unsigned) row);
                        std::uniform_int_distribution<int> size (0, randomMax);
                        juce::AudioBuffer<float> block (2, blockSize > 0 ? blockSize : randomMax);
                        // Ramps of 30 ms from 0 to 20 dB in half-dB steps, set at the start of
                        // the block that reaches each step.
                        const auto rampFrames = (int) (rate * 0.03);
                        int lastStep = 0;
                        float worst = 0.0f;
                        int worstAt = -1, emptyBlocks = 0;
                        for (int start = 0; start < frames;)
                        {
                            const auto ramp = start / rampFrames;
                            const auto step = (start % rampFrames) * 40 / rampFrames;
                            if (step != lastStep)
                            {
                                lastStep = step;
                                const auto db = juce::String (0.5 * step, 1);
                                drive->setValueNotifyingHost (drive->getValueForText (db));
                                input->setValueNotifyingHost (input->getValueForText (ramp % 2 == 1 ? "-" + db : "0"));
                            }
                            const auto n = std::min (blockSize > 0 ? blockSize : (rng() % 6 == 0 ? 0 : size (rng)), frames - start);
                            emptyBlocks += n == 0 ? 1 : 0;
                            CeilingMaterial::playAndTrackPeak (*plugin, block, midi, in, start, n, worst, worstAt);
                            start += n;
                        }
                        EXPECT_LE (worst, level.ceiling) << "worst at frame " << worstAt;
                        EXPECT_GT (worst, 0.25f * level.ceiling) << "the audio came through";
                        if (blockSize == 0)
                            EXPECT_GT (emptyBlocks, 0);
                        plugin->releaseResources();
                    }
}

TEST (Vst3Host, StateRestoresInAFreshInstance)
{
    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    auto* drive = first->getParameters()[4];
    drive->setValueNotifyingHost (0.75f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (second->getParameters()[4]->getValue(), 0.75f, 1.0e-4f);
}

// A host opens the editor, the user resizes the window and closes it; the next opening, and a
// fresh instance from the saved state, show the editor at the size it was left.
TEST (Vst3Host, EditorOpensThemedAndReopensAtTheSizeItWasLeft)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        PluginWindow window (*editor);
        pump (800);
        EXPECT_EQ (editor->getWidth(), 960);
        EXPECT_EQ (editor->getHeight(), 780);

        // What the user sees: the product's own look, not the framework's stock window.
        const auto shot = captureScreenArea (window.window.getScreenBounds());
        ASSERT_TRUE (shot.isValid());
        const juce::File file (juce::String (KORVANE_TEST_OUTPUT_DIR) + "/vst3-editor-960x780.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }

        const ColourStats stats (shot);
        EXPECT_GT (stats.distinct, 200u) << "gradients and borders, not one flat fill";
        // The default theme is a dark violet: red and blue above green (the framework's stock
        // window grey is greener than it is red, the hosting window's own fill is black).
        EXPECT_GT (stats.red, stats.green + 4.0);
        EXPECT_GT (stats.blue, stats.green + 4.0);
        EXPECT_GT (stats.red + stats.green + stats.blue, 30.0);
        // The navigation column's card and the content's card stand apart from the background
        // between them.
        EXPECT_NE (shot.getPixelAt (100, 400), shot.getPixelAt (186, 400));
        EXPECT_NE (shot.getPixelAt (480, 20), shot.getPixelAt (480, 42)) << "the top bar ends above the content";

        editor->setSize (1100, 820);
        window.fitToEditor();
        pump (800); // the plug-in keeps its size 250 ms after a resize
        EXPECT_EQ (editor->getWidth(), 1100);
        EXPECT_EQ (editor->getHeight(), 820);
    }

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        PluginWindow window (*editor);
        pump (500);
        EXPECT_EQ (editor->getWidth(), 1100);
        EXPECT_EQ (editor->getHeight(), 820);
    }

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto fresh = loadPlugin();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (fresh->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        PluginWindow window (*editor);
        pump (500);
        EXPECT_EQ (editor->getWidth(), 1100);
        EXPECT_EQ (editor->getHeight(), 820);
    }
}

/** The editor's own navigation state (by host index), which it may restore on opening. */
bool isNavigationState (int index)
{
    if (index < 0 || index >= (int) std::size (ExpectedLayout::expectedLayout))
        return false;
    const juce::String id (ExpectedLayout::expectedLayout[index].id);
    return (id.startsWith ("nav") && id.endsWith ("_button")) || id == "right_column_open" || id == "graph_inspector_active";
}

/** Every parameter change the plug-in reports to the host, and every gesture it opens; changes
    of the navigation state only when they repeat the parameter's value. */
struct ReportedEdits : juce::AudioProcessorListener
{
    explicit ReportedEdits (juce::AudioProcessor& p)
        : plugin (p)
    {
        for (auto* parameter : plugin.getParameters())
            lastValues.push_back (parameter->getValue());
        plugin.addListener (this);
    }
    ~ReportedEdits() override { plugin.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const juce::ScopedLock lock (section);
        const auto repeated = lastValues[(size_t) index] == value;
        lastValues[(size_t) index] = value;
        if (repeated || ! isNavigationState (index))
            edits.add (plugin.getParameters()[index]->getName (100) + " = " + juce::String (value) + (repeated ? " (repeated)" : ""));
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        const juce::ScopedLock lock (section);
        edits.add ("begin " + plugin.getParameters()[index]->getName (100));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::String list()
    {
        const juce::ScopedLock lock (section);
        return edits.joinIntoString (", ");
    }

    juce::AudioProcessor& plugin;
    juce::CriticalSection section;
    std::vector<float> lastValues;
    juce::StringArray edits;
};

// Guards against the window, when it opens, writing the placeholder values of its controls
// over the parameters the host holds (Linux VST3 builds the editor on the host's thread).
TEST (Vst3Host, OpeningAndClosingTheWindowReportsNoParameterChange)
{
    // A saved project: every automatable parameter off its default.
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    const auto& sourceParams = source->getParameters();
    for (const auto& e : ExpectedLayout::expectedLayout)
    {
        const juce::String id (e.id);
        if (e.flags[0] != 'A' || id == "reserveTestButton" || id == "current_language")
            continue;

        auto* p = sourceParams[e.position - 1];
        const auto defaultValue = p->getDefaultValue();
        auto target = e.kind == ExpectedLayout::Kind::Bool ? (defaultValue > 0.5f ? 0.0f : 1.0f) : 0.37f;
        if (std::abs (target - defaultValue) < 0.01f)
            target = 0.63f;
        p->setValueNotifyingHost (target);
    }
    juce::MemoryBlock project;
    source->getStateInformation (project);

    // Create, set state, then create the view and attach it, twice.
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->setStateInformation (project.getData(), (int) project.getSize());
    pump (300);

    std::vector<float> before;
    for (auto* p : plugin->getParameters())
        before.push_back (p->getValue());
    ASSERT_NEAR (plugin->getParameters()[6]->getValue(), sourceParams[6]->getValue(), 1.0e-4f) << "the state reached the instance";

    ReportedEdits edits (*plugin);

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening == 0 ? "first opening" : "reopened");
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            PluginWindow window (*editor);
            pump (2000);
        }
        pump (200);

        EXPECT_EQ (edits.list(), "");
        for (int i = 0; i < plugin->getParameters().size(); ++i)
            if (! isNavigationState (i))
                EXPECT_EQ (plugin->getParameters()[i]->getValue(), before[(size_t) i]) << plugin->getParameters()[i]->getName (100);
    }
}

// Xlib's macros would clash with the code above.
#include "support/WindowManagerAtoms.h"

int main (int argc, char** argv)
{
    WindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::testing::InitGoogleTest (&argc, argv);
    bundlePath = argc > 1 ? juce::String (argv[1]) : juce::String (KORVANE_VST3_BUNDLE);
    return RUN_ALL_TESTS();
}
