/*
 * Checks isWellFormedBinaryTree against bytes from two sources: trees serialised by
 * ValueTree::writeToStream, and blocks written out by hand. sampleTree supplies one valid block;
 * the first test needs it accepted whole, and the second cuts and extends that same block, so a
 * refusal there comes from the length alone. The remaining tests cover hand-made counts and sizes,
 * and a chain of nested nodes.
 */
#include "processor/BinaryTreeCheck.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

namespace
{
juce::MemoryBlock sampleTree()
{
    juce::ValueTree root ("Parameters");
    root.setProperty ("int", 42, nullptr);
    // The cast comes before the shift, so 1 << 40 is computed in 64 bits and gives a value that no
    // 32-bit int can hold.
    root.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    root.setProperty ("yes", true, nullptr);
    root.setProperty ("no", false, nullptr);
    root.setProperty ("double", -3.25, nullptr);
    root.setProperty ("text", "Mine \xc3\xa9", nullptr);
    root.setProperty ("empty", "", nullptr);
    juce::Array<juce::var> list { 1, "two", juce::Array<juce::var> { 3.0 } };
    root.setProperty ("list", list, nullptr);
    root.setProperty ("blob", juce::MemoryBlock ("\x01\x02\x03", 3), nullptr);

    for (int i = 0; i < 3; ++i)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", "p" + juce::String (i), nullptr);
        child.setProperty ("value", i * 0.5, nullptr);
        // The inner node makes the sample three levels deep, so children with children of their
        // own are covered too.
        child.appendChild (juce::ValueTree ("Inner"), nullptr);
        root.appendChild (child, nullptr);
    }

    juce::MemoryOutputStream out;
    root.writeToStream (out);
    return out.getMemoryBlock();
}
} // namespace

TEST (BinaryTreeCheck, AcceptsEveryValueKindTheFrameworkWrites)
{
    const auto block = sampleTree();
    EXPECT_TRUE (isWellFormedBinaryTree (block.getData(), block.getSize()));
}

TEST (BinaryTreeCheck, RefusesEveryTruncationAndTrailingBytes)
{
    const auto block = sampleTree();
    // Starts at 0, so an empty block must be refused, and stops one byte short of the full size.
    for (size_t size = 0; size < block.getSize(); ++size)
        EXPECT_FALSE (isWellFormedBinaryTree (block.getData(), size)) << size;

    auto longer = block;
    // The length is given explicitly because the added byte is itself a zero.
    longer.append ("\0", 1);
    EXPECT_FALSE (isWellFormedBinaryTree (longer.getData(), longer.getSize()));
    EXPECT_FALSE (isWellFormedBinaryTree (nullptr, 10));
}

// Guards against a damaged block making the framework's reader loop or allocate without bound.
TEST (BinaryTreeCheck, RefusesCountsAndSizesBeyondTheBytesPresent)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };

    // A compressed int is a length byte followed by that many little-endian bytes, with the
    // length's top bit as the sign: 04 ff ff ff 7f is 2147483647, and 81 01 is -1.
    const Case cases[] = {
        { "two billion properties", { 'T', 0, 0x04, 0xff, 0xff, 0xff, 0x7f, 0 } },
        { "two billion children", { 'T', 0, 0, 0x04, 0xff, 0xff, 0xff, 0x7f } },
        { "negative property count", { 'T', 0, 0x81, 0x01, 0 } },
        { "compressed int wider than four bytes", { 'T', 0, 0x05, 1, 0, 0, 0, 0, 0 } },
        { "binary value of two gigabytes", { 'T', 0, 1, 'a', 0, 0x04, 0xff, 0xff, 0xff, 0x7f, 8, 0 } },
        { "array of two billion items", { 'T', 0, 1, 'a', 0, 6, 7, 0x04, 0xff, 0xff, 0xff, 0x7f, 0 } },
        { "int value with a short payload", { 'T', 0, 1, 'a', 0, 3, 1, 0, 0, 0 } },
        { "unknown value marker", { 'T', 0, 1, 'a', 0, 1, 42, 0 } },
        { "empty property name", { 'T', 0, 1, 0, 1, 3, 0 } },
        { "empty type", { 0, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (isWellFormedBinaryTree (c.bytes.data(), c.bytes.size())) << c.what;

    // Type name "T" with its terminator, then zero properties and zero children, each count a
    // single 0 byte.
    const std::vector<uint8_t> smallest { 'T', 0, 0, 0 };
    EXPECT_TRUE (isWellFormedBinaryTree (smallest.data(), smallest.size()));
}

TEST (BinaryTreeCheck, RefusesNestingDeeperThanAnyStateNeeds)
{
    juce::ValueTree root ("T");
    // A ValueTree is a handle to shared data, so moving node down the chain leaves root holding
    // all 101 levels.
    auto node = root;
    for (int i = 0; i < 100; ++i)
    {
        juce::ValueTree child ("T");
        node.appendChild (child, nullptr);
        node = child;
    }

    juce::MemoryOutputStream out;
    root.writeToStream (out);
    EXPECT_FALSE (isWellFormedBinaryTree (out.getData(), out.getDataSize()));
}
