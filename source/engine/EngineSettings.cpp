/*
 * Builds the descriptor table of the settings fields and uses it to convert, store and read values
 * by field. The table and the copy both expand the header's field list, so a new row there reaches
 * them without edits here. A store goes through the descriptor's member pointer and then advances
 * the revision.
 */
#include "engine/EngineSettings.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using FI = EngineSettings::FieldInfo;

// The type of the member pointer picks the overload, so kind and the one non-null pointer cannot
// disagree with the field's declared type.
FI makeInfo (const char* id, EngineSettings::Handler h, EngineSettings::Rule r, EngineSettings::FloatField EngineSettings::*p)
{
    return { id, EngineSettings::Kind::Float, h, r, p, nullptr, nullptr };
}

FI makeInfo (const char* id, EngineSettings::Handler h, EngineSettings::Rule r, EngineSettings::IntField EngineSettings::*p)
{
    return { id, EngineSettings::Kind::Int, h, r, nullptr, p, nullptr };
}

FI makeInfo (const char* id, EngineSettings::Handler h, EngineSettings::Rule r, EngineSettings::BoolField EngineSettings::*p)
{
    return { id, EngineSettings::Kind::Bool, h, r, nullptr, nullptr, p };
}

int32_t truncateToInt (float value) noexcept
{
    // Truncation toward zero; a value no int can hold saturates instead of being undefined.
    if (std::isnan (value))
        return 0;
    // This is the largest float below 2 to the 31st; the next one up would overflow the cast.
    if (value >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return (int32_t) value;
}
} // namespace

void EngineSettings::copyTo (EngineSettings& destination) const noexcept
{
    // Plain stores: the destination belongs to the caller, and an exchange per field made the
    // copy cost more than a small block's processing.
#define KORVANE_COPY_FIELD(kind, handler, rule, name, def) destination.name.store (name.load (std::memory_order_relaxed), std::memory_order_relaxed);
    // The revision is not in the list, so the destination keeps its own.
    KORVANE_ENGINE_SETTINGS_FIELDS (KORVANE_COPY_FIELD)
#undef KORVANE_COPY_FIELD
}

const std::array<EngineSettings::FieldInfo, EngineSettings::numFields>& EngineSettings::getFieldInfos() noexcept
{
#define KORVANE_FIELD_INFO(kind, handler, rule, name, def) makeInfo (#name, Handler::handler, Rule::rule, &EngineSettings::name),
    // Built once, on the first call; the language makes that initialisation thread-safe.
    static const std::array<FieldInfo, numFields> infos { { KORVANE_ENGINE_SETTINGS_FIELDS (KORVANE_FIELD_INFO) } };
#undef KORVANE_FIELD_INFO
    return infos;
}

const EngineSettings::FieldInfo* EngineSettings::findField (const char* id) noexcept
{
    // The match is exact and case-sensitive, and id must not be null.
    for (const auto& f : getFieldInfos())
        if (std::strcmp (f.id, id) == 0)
            return &f;
    return nullptr;
}

void EngineSettings::storeParameterValue (const FieldInfo& field, float v) noexcept
{
    switch (field.kind)
    {
        case Kind::Float:
            (this->*field.floatField).exchange (field.rule == Rule::Whole ? std::trunc (v) : v);
            break;
        case Kind::Int:
            (this->*field.intField).exchange (truncateToInt (v));
            break;
        // Exactly 0.5 is true under FlagFromHalf and false otherwise; NaN is false under both.
        case Kind::Bool:
            (this->*field.boolField).exchange (field.rule == Rule::FlagFromHalf ? v >= 0.5f : v > 0.5f);
            break;
    }
    // Must follow the store: moved earlier, a reader could note the new revision and still copy
    // the old value.
    revision.fetch_add (1, std::memory_order_acq_rel);
}

double EngineSettings::readAsDouble (const FieldInfo& field) const noexcept
{
    switch (field.kind)
    {
        case Kind::Float:
            return (double) (this->*field.floatField).load();
        case Kind::Int:
            return (double) (this->*field.intField).load();
        case Kind::Bool:
            return (this->*field.boolField).load() ? 1.0 : 0.0;
    }
    return 0.0;
}
