/*
 * Pins down how the array sizes itself and who owns its memory. Capacity starts at 16 on first
 * use, doubles as needed and stays when the size shrinks, while elements that come into range read
 * zero. Assignment depends on the source: an owning array is copied, a borrowed one is shared.
 */
#include "core/DoubleArray.h"

#include <gtest/gtest.h>

TEST (DoubleArray, FirstGrowthIsSixteenAndNewElementsReadZero)
{
    DoubleArray a;
    EXPECT_EQ (a.capacity(), 0);
    EXPECT_FALSE (a.ownsStorage());

    a.setSize (1, 2);
    EXPECT_EQ (a.capacity(), 16);
    EXPECT_EQ (a.size(), 2);
    EXPECT_EQ (a[0], 0.0);
    EXPECT_EQ (a[1], 0.0);
    EXPECT_TRUE (a.ownsStorage());
}

TEST (DoubleArray, GrowthDoubles)
{
    struct Case
    {
        int32_t from, to, capacity;
    };
    // Capacity doubles until the new size fits: 16 to 100 goes through 32 and 64 to 128, and 3 to
    // 40 starts from 16 and ends at 64.
    for (const auto c : { Case { 16, 17, 32 }, Case { 16, 100, 128 }, Case { 16, 16, 16 }, Case { 3, 40, 64 } })
    {
        DoubleArray a;
        a.setSize (c.from);
        a.setSize (c.to);
        EXPECT_EQ (a.capacity(), c.capacity) << c.from << " -> " << c.to;
        EXPECT_EQ (a.size(), c.to);
    }
}

TEST (DoubleArray, ShrinkingKeepsStorageAndGrowingAgainZeroes)
{
    DoubleArray a;
    a.setSize (10);
    for (int i = 0; i < 10; ++i)
        a[i] = i + 1.0;

    a.setSize (4);
    EXPECT_EQ (a.size(), 4);
    EXPECT_EQ (a.capacity(), 16);

    // Growing back stays within the capacity of 16, so the old values 5 to 10 would reappear if
    // the regained elements were not cleared.
    a.setSize (10);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (a[i], i + 1.0);
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ (a[i], 0.0) << i;
}

TEST (DoubleArray, CountIsTheProductOfTheSizes)
{
    IntArray a;
    a.setSize (3, 5);
    EXPECT_EQ (a.size(), 15);
    EXPECT_EQ (a.getSize (0), 3);
    EXPECT_EQ (a.getSize (1), 5);
    EXPECT_EQ (a.numDimensions(), 2);
}

TEST (DoubleArray, ZeroTailIsLimitedToTheCount)
{
    DoubleArray a;
    a.setSize (5);
    for (int i = 0; i < 5; ++i)
        a[i] = 1.0;

    // The argument counts elements from the end: 2 of 5 clears indexes 3 and 4. The later 99 is
    // cut to 5.
    a.zeroTail (2);
    EXPECT_EQ (a[2], 1.0);
    EXPECT_EQ (a[3], 0.0);
    EXPECT_EQ (a[4], 0.0);

    a.zeroTail (99);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (a[i], 0.0);
}

TEST (DoubleArray, AssigningAnOwningArrayCopiesIntoOwnStorage)
{
    DoubleArray src;
    src.setSize (3);
    src[0] = 1.5;
    src[2] = -2.0;

    DoubleArray dst;
    dst.setSize (40);
    const auto* ownStorage = dst.data();
    dst = src;

    EXPECT_EQ (dst.data(), ownStorage); // keeps its own, larger storage
    EXPECT_EQ (dst.size(), 3);
    EXPECT_EQ (dst[0], 1.5);
    EXPECT_EQ (dst[2], -2.0);
    EXPECT_TRUE (dst.ownsStorage());

    // A write to the source must not show in the copy.
    src[0] = 9.0;
    EXPECT_EQ (dst[0], 1.5);
}

TEST (DoubleArray, AssigningABorrowedArraySharesItsStorageWithoutOwningIt)
{
    double external[4] = { 1.0, 2.0, 3.0, 4.0 };
    auto view = DoubleArray::referTo (external, 4);

    DoubleArray second;
    second.setSize (8); // its own storage is released on the way
    // The data is not copied, so the external array must outlive both objects.
    second = view;

    EXPECT_EQ (second.data(), external);
    EXPECT_FALSE (second.ownsStorage());
    EXPECT_EQ (second.size(), 4);
    second[1] = 7.0;
    EXPECT_EQ (external[1], 7.0);
    // Destruction of both must leave the stack array alone (checked by the sanitiser builds).
}
