#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

/** Growable numeric array of the analysis code.

    Keeps its storage for its whole life: grows geometrically (from 16, doubling) and never
    shrinks. It may also refer to storage it does not own, which it then never frees. Count is
    always the product of the sizes; elements between count and capacity are spare storage.
    No locking: one thread at a time.
*/
template <typename T>
class NumericArray
{
public:
    NumericArray() = default;

    NumericArray (const NumericArray& other) { *this = other; }

    ~NumericArray()
    {
        if (ownsData)
            delete[] elements;
    }

    /** An array over storage owned by someone else; it will not free it. */
    static NumericArray referTo (T* storage, int32_t count)
    {
        NumericArray a;
        a.elements = storage;
        a.count = count;
        a.allocated = count;
        a.ownsData = false;
        a.sizes[0] = count;
        a.sizes[1] = 1;
        a.dimensions = 1;
        return a;
    }

    NumericArray& operator= (const NumericArray& source)
    {
        if (this == &source)
            return *this;

        if (source.ownsData)
        {
            if (elements != source.elements)
            {
                if (source.count > allocated)
                    reserve (source.count);
                if (source.count > 0)
                    std::memmove (elements, source.elements, sizeof (T) * (size_t) source.count);
            }
            count = source.count;
        }
        else
        {
            if (ownsData)
                delete[] elements;
            elements = source.elements;
            count = source.count;
            allocated = source.allocated;
            ownsData = false;
        }

        sizes[0] = source.sizes[0];
        sizes[1] = source.sizes[1];
        dimensions = source.dimensions;
        return *this;
    }

    /** Two-dimensional size; new elements read 0. */
    void setSize (int32_t rows, int32_t columns)
    {
        sizes[0] = rows;
        sizes[1] = columns;
        dimensions = 2;
        resizeTo ((int32_t) ((uint32_t) rows * (uint32_t) columns));
    }

    /** One-dimensional size; new elements read 0. */
    void setSize (int32_t n)
    {
        sizes[0] = n;
        sizes[1] = 1;
        dimensions = 1;
        resizeTo (n);
    }

    /** Makes the capacity at least n, keeping the elements in use. */
    void reserve (int32_t n)
    {
        if (n <= allocated)
            return;

        auto* block = new T[(size_t) n];
        if (count > 0)
            std::memcpy (block, elements, sizeof (T) * (size_t) count);
        if (ownsData)
            delete[] elements;

        elements = block;
        allocated = n;
        ownsData = true;
    }

    /** Sets the last n elements in use to 0 (n is limited to the count). */
    void zeroTail (int32_t n) noexcept
    {
        n = std::clamp (n, (int32_t) 0, count);
        std::fill (elements + (count - n), elements + count, T {});
    }

    T* data() noexcept { return elements; }
    const T* data() const noexcept { return elements; }
    int32_t size() const noexcept { return count; }
    int32_t capacity() const noexcept { return allocated; }
    bool ownsStorage() const noexcept { return ownsData; }
    int32_t getSize (int dimension) const noexcept { return sizes[dimension]; }
    int numDimensions() const noexcept { return dimensions; }

    T& operator[] (int32_t i) noexcept { return elements[i]; }
    const T& operator[] (int32_t i) const noexcept { return elements[i]; }

private:
    void resizeTo (int32_t n)
    {
        if (n > allocated)
        {
            auto newCapacity = std::max<int32_t> (allocated, 16);
            while (newCapacity < n)
            {
                if (newCapacity > 1073741823)
                    newCapacity = std::numeric_limits<int32_t>::max();
                else
                    newCapacity *= 2;
            }
            reserve (newCapacity);
        }

        if (n > count)
            std::fill (elements + count, elements + n, T {});

        count = n;
    }

    T* elements = nullptr;
    int32_t count = 0;
    int32_t allocated = 0;
    bool ownsData = false;
    int32_t sizes[2] { 0, 0 };
    int dimensions = 1;
};

using DoubleArray = NumericArray<double>;
using IntArray = NumericArray<int32_t>;
