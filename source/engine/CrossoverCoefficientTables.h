#pragma once

#include <array>

/** Precomputed crossover coefficients for the common sample rates, so that preparing at those
    rates needs no trigonometry. Each row is b0, b1, b2, a1, a2 (a0 = 1; first-order rows have
    b2 = a2 = 0). Computed in double with Q = 1/√2 and stored as float. */
namespace CrossoverCoefficientTables
{
enum Kind
{
    lowPass2 = 0,
    lowPass1 = 1,
    highPass2 = 2,
    highPass1 = 3
};

using Row = std::array<float, 5>;

struct Table
{
    double sampleRate;
    std::array<std::array<Row, 3>, 4> rows; // [kind][section: 160, 800, 4000 Hz]
};

constexpr int numTables = 6;
extern const std::array<Table, numTables> tables;

/** The table of a rate within 1 Hz of one of the six, or null. */
const Table* findTable (double sampleRate) noexcept;
} // namespace CrossoverCoefficientTables
