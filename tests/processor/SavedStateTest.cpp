/*
 * Saves and loads processor state and checks what a block may and may not change. Blocks come from
 * a real processor, from XML text, from hand-framed bytes and from random damage, and all go in
 * through setStateInformation. The results are read back from the normalised parameter values and
 * from the properties of the Parameters tree. Accepted blocks are migrated and held to parameter
 * ranges, while broken, foreign or too deeply nested ones must leave everything as it was. The
 * last test plays audio across a load to show that none of the earlier sound returns.
 */
#include "support/DeepText.h"
#include "support/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

using namespace TestHelpers;

namespace
{
juce::MemoryBlock saveState (YSRALimiterAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The text must be well-formed XML, since parseXML returns null otherwise and the result is
// dereferenced without a check.
juce::MemoryBlock xmlBlock (const juce::String& xmlText)
{
    auto xml = juce::parseXML (xmlText);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

/** A binary-XML block around any text, which the framework's writer could not produce for a
    tree this deep (it recurses too). */
juce::MemoryBlock rawBinaryXml (const juce::String& text)
{
    // The length counts the UTF-8 bytes of the text alone, not the two header words or the closing
    // zero. A text of 100 bytes thus gives a block of 109.
    const auto bytes = (uint32_t) text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;
    // writeInt stores little-endian, the byte order that the layout test below expects of a saved
    // block.
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes);
    out.write (text.toRawUTF8(), bytes);
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::vector<float> allValues (YSRALimiterAudioProcessor& p)
{
    std::vector<float> values;
    // The base class is named because the processor's own getParameters hides this list and
    // returns the object that holds the state tree.
    for (auto* param : p.juce::AudioProcessor::getParameters())
        values.push_back (param->getValue());
    return values;
}
} // namespace

TEST (SavedState, BlockHasTheBinaryXmlLayout)
{
    auto p = makeProcessor();
    const auto block = saveState (*p);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());

    // Four bytes of marker, four of length and one closing zero make 9, so a larger block has text
    // in it and the header reads below stay inside it.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length leaves out those 9 bytes: a block of 1009 bytes carries 1000 here.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text starts after the 8 header bytes and is read up to its terminator, the zero checked
    // just above.
    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "YSRALimiterState");
    EXPECT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Parameters");
}

TEST (SavedState, RoundTripRestoresEveryParameterAndProperty)
{
    auto source = makeProcessor();
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    juce::Random rng (42);
    for (auto* param : source->juce::AudioProcessor::getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        // Going to the plain range and back turns the random number into a value that the
        // parameter can really hold. A stepped parameter would otherwise be compared with a
        // position between two steps.
        ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (rng.nextFloat())));
    }

    source->getParameters().state.setProperty ("ui_editor_main_w", 1234, nullptr);
    source->getParameters().state.setProperty ("current_preset_name", "Loud bus", nullptr);

    const auto expected = allValues (*source);
    const auto block = saveState (*source);

    auto target = makeProcessor();
    target->setStateInformation (block.getData(), (int) block.getSize());

    const auto restored = allValues (*target);
    // Asserted first, because the loop uses one index for both lists.
    ASSERT_EQ (restored.size(), expected.size());
    // The state holds plain values, so each one is converted to its range and back on the way. The
    // tolerance allows for the rounding in that.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (restored[i], expected[i], 1.0e-5f) << dynamic_cast<juce::RangedAudioParameter*> (source->juce::AudioProcessor::getParameters()[(int) i])->getParameterID();

    EXPECT_EQ ((int) target->getParameters().state["ui_editor_main_w"], 1234);
    EXPECT_EQ (target->getParameters().state["current_preset_name"].toString(), "Loud bus");
}

TEST (SavedState, DeviceSelectionTravelsOnlyWhenPersisted)
{
    for (const bool persist : { false, true })
    {
        auto source = makeProcessor();
        // This handle shares the live tree, so the properties set through it are seen by the save.
        auto state = source->getParameters().state;
        state.setProperty ("persist_device_selection", persist, nullptr);
        state.setProperty ("selected_device_uuid", "abc-123", nullptr);
        state.setProperty ("selected_device_name", "USB Interface", nullptr);

        const auto block = saveState (*source);
        EXPECT_TRUE (state.hasProperty ("selected_device_uuid")); // the live tree keeps them

        auto target = makeProcessor();
        target->setStateInformation (block.getData(), (int) block.getSize());
        // With persistence off, the save leaves both device properties out of the block, so the
        // target never receives them. With it on, both arrive.
        EXPECT_EQ (target->getParameters().state.hasProperty ("selected_device_uuid"), persist);
        EXPECT_EQ (target->getParameters().state.hasProperty ("selected_device_name"), persist);
    }
}

TEST (SavedState, OldStatesMigrateOnceAndCurrentOnesKeepTheirValues)
{
    // A state from before both migrations: no revision properties.
    const auto old = xmlBlock (R"(<YSRALimiterState><Parameters ui_editor_right_column_width="420">)"
                               R"(<PARAM id="factory_drive_mode" value="2.0"/><PARAM id="drive" value="3.0"/></Parameters></YSRALimiterState>)");

    auto p = makeProcessor();
    p->setStateInformation (old.getData(), (int) old.getSize());
    // The saved 420 is replaced by 600 and the saved drive mode 2 by 1. The drive value 3 belongs
    // to neither migration and loads as written.
    EXPECT_EQ ((int) p->getParameters().state["ui_editor_right_column_width"], 600);
    EXPECT_EQ (plain (*p, "factory_drive_mode"), 1.0f);
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 3.0f);
    // These two properties record that each migration has run. They are saved with the state, and
    // that is what stops a later load from overwriting the user's values again.
    EXPECT_EQ (p->getParameters().state["graph_layout_defaults_revision"].toString(), "2026-09-30-split-column-width-600-v1");
    EXPECT_EQ (p->getParameters().state["forced_state_defaults_revision"].toString(), "2026-07-03-factory-drive-mode-default-v1");

    // After migrating, the user's own choices survive every further save and load.
    p->getParameters().state.setProperty ("ui_editor_right_column_width", 480, nullptr);
    setPlain (*p, "factory_drive_mode", 2.0f);
    const auto migrated = saveState (*p);

    auto again = makeProcessor();
    // This block carries both revision properties, so 480 and 2 load unchanged where the old
    // state's values were replaced.
    again->setStateInformation (migrated.getData(), (int) migrated.getSize());
    EXPECT_EQ ((int) again->getParameters().state["ui_editor_right_column_width"], 480);
    EXPECT_EQ (plain (*again, "factory_drive_mode"), 2.0f);
}

TEST (SavedState, FreshInstanceKeepsItsFactoryDriveModeThroughASave)
{
    // Guards against a new instance's first saved project losing its factory drive mode.
    auto p = makeProcessor();
    // This instance has never loaded a state, so no migration has marked its tree. Its save must
    // still count as current, or the load below would turn the 2 into 1.
    setPlain (*p, "factory_drive_mode", 2.0f);
    const auto block = saveState (*p);

    auto q = makeProcessor();
    q->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (plain (*q, "factory_drive_mode"), 2.0f);
}

TEST (SavedState, AcceptsABareTreeAsXmlAndAsBinary)
{
    auto source = makeProcessor();
    setPlain (*source, "output", -4.0f);
    // The Parameters tree by itself, without the YSRALimiterState element that a normal save puts
    // around it.
    const auto tree = source->getParameters().copyState();

    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
        auto p = makeProcessor();
        p->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (plain (*p, "output"), -4.0f);
    }
    {
        // This is ValueTree's own binary form, which has no XML marker or length in front, so the
        // loader has to recognise it as a second format.
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        auto p = makeProcessor();
        p->setStateInformation (out.getData(), (int) out.getDataSize());
        EXPECT_FLOAT_EQ (plain (*p, "output"), -4.0f);
    }
}

TEST (SavedState, LengthFieldBeyondTheBlockReadsTheBytesPresent)
{
    auto source = makeProcessor();
    setPlain (*source, "output", -2.5f);
    auto block = saveState (*source);
    // The second 32-bit word is the length field. It now claims about 2 GB, so the loader must go
    // by the size passed in and not by the field, or it would read past the block.
    static_cast<uint32_t*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian ((uint32_t) 0x7fffffff);

    auto p = makeProcessor();
    p->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (plain (*p, "output"), -2.5f);
}

TEST (SavedState, OutOfRangeAndNonFiniteValuesAreHeldToTheirRanges)
{
    const auto block = xmlBlock (R"(<YSRALimiterState><Parameters><PARAM id="drive" value="99"/>)"
                                 R"(<PARAM id="output" value="nan"/><PARAM id="threshold" value="-1e30"/>)"
                                 R"(<PARAM id="typeLimiter1Slot1" value="7"/></Parameters></YSRALimiterState>)");
    auto p = makeProcessor();
    p->setStateInformation (block.getData(), (int) block.getSize());

    // 99 is held to the top of the range at 20 and -1e30 to the bottom at -30. A nan has no
    // nearest limit and ends at 0, and type 7 becomes the last type, 3.
    EXPECT_EQ (plain (*p, "drive"), 20.0f);
    EXPECT_EQ (plain (*p, "output"), 0.0f);
    EXPECT_EQ (plain (*p, "threshold"), -30.0f);
    EXPECT_EQ (plain (*p, "typeLimiter1Slot1"), 3.0f);
}

TEST (SavedState, ForeignOrBrokenBlocksChangeNothing)
{
    auto p = makeProcessor();
    setPlain (*p, "drive", 7.0f);
    // A property is watched as well as the parameters, because a load that swapped the tree but
    // kept the values would pass on values alone.
    p->getParameters().state.setProperty ("current_preset_name", "Mine", nullptr);
    const auto before = allValues (*p);

    // In order: an empty block, one shorter than the header, a foreign root element, the right
    // root without a Parameters child, and a valid marker with a huge length before a tag that is
    // cut off. The last block is 4 + 4 + 11 bytes plus the literal's own terminator, 20 in all.
    const juce::MemoryBlock cases[] = {
        {},
        juce::MemoryBlock ("abc", 3),
        xmlBlock ("<SomethingElse drive=\"1\"/>"),
        xmlBlock ("<YSRALimiterState/>"),
        []
        { juce::MemoryBlock b ("VC2!\xff\xff\xff\x7f<Parameters", 20); return b; }(),
    };

    for (const auto& block : cases)
    {
        SCOPED_TRACE (block.toString());
        p->setStateInformation (block.getData(), (int) block.getSize());
        // One processor takes all the cases in turn, so a change that one of them caused would
        // also show in those after it.
        EXPECT_EQ (allValues (*p), before);
        EXPECT_EQ (p->getParameters().state["current_preset_name"].toString(), "Mine");
        EXPECT_TRUE (p->getParameters().state.hasType ("Parameters"));
    }
}

// Guards against a deeply nested state block exhausting the host's stack in the XML parser.
TEST (SavedState, DeeplyNestedBlocksAreRefusedAndChangeNothing)
{
    auto p = makeProcessor();
    setPlain (*p, "drive", 7.0f);
    p->getParameters().state.setProperty ("current_preset_name", "Mine", nullptr);
    const auto before = allValues (*p);

    const auto deep = DeepText::xml (DeepText::crashingDepth);
    // The nesting sits in three places: inside Parameters, in a bare tree whose tags are never
    // closed, and in a wrapper with no Parameters at all. A depth check on just one of these paths
    // would miss the others.
    const juce::String texts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><YSRALimiterState><Parameters>" + deep + "</Parameters></YSRALimiterState>",
        "<Parameters drive=\"1\">" + DeepText::repeated ("<a>", DeepText::crashingDepth),
        "<YSRALimiterState>" + deep + "</YSRALimiterState>",
    };

    for (const auto& text : texts)
    {
        const auto block = rawBinaryXml (text);
        p->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (allValues (*p), before);
        EXPECT_EQ (p->getParameters().state["current_preset_name"].toString(), "Mine");
    }

    // Nesting within the bound still loads.
    const auto shallow = rawBinaryXml ("<Parameters><PARAM id=\"drive\" value=\"3\"/><x>" + DeepText::xml (20) + "</x></Parameters>");
    p->setStateInformation (shallow.getData(), (int) shallow.getSize());
    // The drive moves from 7 to 3, so the block was really loaded, with its 20 nested levels and
    // the unknown x element beside the parameter.
    EXPECT_EQ (plain (*p, "drive"), 3.0f);
}

TEST (SavedState, SurvivesRandomAndMutatedBlocks)
{
    auto p = makeProcessor();
    setPlain (*p, "drive", 5.0f);
    const auto good = saveState (*p);
    juce::Random rng (1234);

    // Even rounds send pure noise, which mostly tests the first checks on a block. Odd rounds
    // damage a good save slightly, so that more of them get as far as the XML and the values.
    for (int i = 0; i < 3000; ++i)
    {
        juce::MemoryBlock block;
        if (i % 2 == 0)
        {
            // Sizes run from 0 to 399, so empty blocks and blocks shorter than the header occur
            // too.
            block.setSize ((size_t) rng.nextInt (400));
            for (size_t b = 0; b < block.getSize(); ++b)
                block[b] = (char) rng.nextInt (256);
        }
        else
        {
            block = good;
            // One to eight bytes are overwritten. A new byte may happen to equal the old one, so a
            // round can also send an undamaged block.
            const auto flips = 1 + rng.nextInt (8);
            for (int f = 0; f < flips; ++f)
                block[(size_t) rng.nextInt ((int) block.getSize())] = (char) rng.nextInt (256);
            // About half of the damaged blocks are cut short as well, which leaves the length
            // field claiming more than is there.
            if (rng.nextBool())
                block.setSize ((size_t) rng.nextInt ((int) block.getSize()));
        }

        p->setStateInformation (block.getData(), (int) block.getSize());

        // A damaged block may still load and change values, so the test does not ask for the old
        // ones. It asks that the tree keeps its type and that each value stays finite and within 0
        // to 1.
        ASSERT_TRUE (p->getParameters().state.hasType ("Parameters")) << i;
        for (auto* param : p->juce::AudioProcessor::getParameters())
        {
            const auto v = param->getValue();
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << i << " " << param->getName (100);
        }
    }
}

// Guards against a state load restarting the rings at index 0 with the old audio left in
// them: the delayed reads then played stale audio from the far end of each ring.
TEST (SavedState, LoadingAStateMidStreamPlaysNothingOfTheAudioBefore)
{
    for (int type = 0; type < 4; ++type)
    {
        for (const bool multiband : { false, true })
        {
            SCOPED_TRACE (juce::String (type) + (multiband ? " multiband" : " full band"));
            auto p = makeProcessor();
            setPlain (*p, "typeLimiter1Slot1", (float) type);
            setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
            p->prepareToPlay (48000.0, 256);

            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            // 40 blocks of 256 make 10240 frames, about 213 ms at 48 kHz, so the delay rings hold
            // loud audio when the state is loaded. The phase runs on across blocks and differs
            // between the two channels.
            for (int b = 0; b < 40; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        block.setSample (c, i, 0.9f * (float) std::sin (0.07 * (b * 256 + i) + c));
                p->processBlock (block, midi);
            }

            juce::MemoryBlock state;
            p->getStateInformation (state);
            // Loading its own state leaves the settings as they were, so anything heard afterwards
            // is leftover audio and not the effect of a changed parameter.
            p->setStateInformation (state.getData(), (int) state.getSize());

            float level = 0.0f;
            // Eight blocks are 2048 frames, about 43 ms, which gives delayed audio time to come
            // out.
            for (int b = 0; b < 8; ++b)
            {
                // processBlock writes its output into the same buffer, so the input has to be
                // silenced again before each call.
                block.clear();
                p->processBlock (block, midi);
                level = std::max ({ level, block.getMagnitude (0, 0, 256), block.getMagnitude (1, 0, 256) });
            }
            // Exactly zero is expected, with no tolerance, since silence fed into cleared state
            // has nothing to produce a signal from.
            EXPECT_EQ (level, 0.0f);
        }
    }
}
