#pragma once

#include <cstddef>

/** True when the bytes hold exactly one complete tree in the framework's binary tree form,
    and nothing else.

    The framework's own reader trusts the counts and sizes it finds, so a damaged block can make
    it loop for billions of steps or allocate gigabytes. This walks the same layout with every
    count and size held to the bytes that are actually there, without allocating. Any thread. */
bool isWellFormedBinaryTree (const void* data, size_t sizeInBytes) noexcept;
