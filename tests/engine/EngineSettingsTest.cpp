#include "engine/EngineSettings.h"
#include "processor/YSRALimiterAudioProcessor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using Kind = EngineSettings::Kind;

/** A distinct non-default value for field i, by kind. */
double distinctValue (const EngineSettings::FieldInfo& f, size_t i)
{
    switch (f.kind)
    {
        case Kind::Float:
            return 1000.5 + (double) i;
        case Kind::Int:
            return 2000.0 + (double) i;
        case Kind::Bool:
            return EngineSettings().readAsDouble (f) > 0.5 ? 0.0 : 1.0;
    }
    return 0.0;
}
} // namespace

TEST (EngineSettings, FieldsAreTheEngineParametersWithTheirDefaults)
{
    const auto& fields = EngineSettings::getFieldInfos();
    EXPECT_EQ (EngineSettings::numFields, 223);

    std::set<std::string> ids;
    for (const auto& f : fields)
        EXPECT_TRUE (ids.insert (f.id).second) << "duplicate field " << f.id;

    // Every field is fed by a real parameter, and the record's default equals what that
    // parameter's default (its plain value in a fresh processor) becomes through the field's
    // conversion.
    auto processor = std::make_unique<YSRALimiterAudioProcessor>();
    const EngineSettings defaults;
    for (const auto& f : fields)
    {
        auto* param = processor->getParameters().getParameter (f.id);
        ASSERT_NE (param, nullptr) << f.id;

        EngineSettings converted;
        converted.storeParameterValue (f, YSRALimiterAudioProcessor::currentPlainValue (*param));
        EXPECT_NEAR (defaults.readAsDouble (f), converted.readAsDouble (f), 1e-6) << f.id;
    }
}

TEST (EngineSettings, CopyToCopiesEveryField)
{
    const auto& fields = EngineSettings::getFieldInfos();
    EngineSettings source, destination;

    for (size_t i = 0; i < fields.size(); ++i)
    {
        const auto& f = fields[i];
        switch (f.kind)
        {
            case Kind::Float:
                (source.*f.floatField).store ((float) distinctValue (f, i));
                break;
            case Kind::Int:
                (source.*f.intField).store ((int32_t) distinctValue (f, i));
                break;
            case Kind::Bool:
                (source.*f.boolField).store (distinctValue (f, i) > 0.5);
                break;
        }
    }

    source.copyTo (destination);

    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ (destination.readAsDouble (fields[i]), distinctValue (fields[i], i)) << fields[i].id;

    // The navigation and view toggles travel too.
    EXPECT_FALSE (destination.nav1_button.load());
    EXPECT_TRUE (destination.nav3_button.load());
    EXPECT_FALSE (destination.bgAnimationPaused.load());
}

// Guards against a reader that copies only after a change missing one: every store through
// the parameter path must move the revision, whatever the field and even with the same value.
TEST (EngineSettings, EveryParameterStoreMovesTheRevision)
{
    EngineSettings live, copy;
    auto revision = live.getRevision();
    for (const auto& f : EngineSettings::getFieldInfos())
    {
        for (const auto value : { 1.0f, 1.0f })
        {
            live.storeParameterValue (f, value);
            EXPECT_NE (live.getRevision(), revision) << f.id;
            revision = live.getRevision();
        }
    }

    // A copy belongs to its reader: copying moves neither record's revision.
    const auto copyRevision = copy.getRevision();
    live.copyTo (copy);
    EXPECT_EQ (live.getRevision(), revision);
    EXPECT_EQ (copy.getRevision(), copyRevision);
}

TEST (EngineSettings, ConversionRules)
{
    struct Case
    {
        const char* id;
        float plain;
        double stored;
    };

    const Case cases[] = {
        { "tone", 0.5f, 0.0 }, // flag: exactly 0.5 is false
        { "tone", 0.5001f, 1.0 },
        { "adaptPeakGateMode", 0.5f, 1.0 }, // flag from half: exactly 0.5 is true
        { "adaptPeakGateMode", 0.4999f, 0.0 },
        { "bypass", 1.0f, 1.0 }, // choice "out"
        { "typeLimiter1Slot1", 2.9f, 2.0 }, // index: truncated toward zero
        { "reset_level", -1.7f, -1.0 },
        { "inputBlockSize", 64.99f, 64.0 },
        { "ysraMaxFilterBufferLength", 30.0f, 30.0 }, // whole, stored as a float
        { "ysraMaxFilterHoldSamples", 7.8f, 7.0 },
        { "ysraMaxFilterHoldSamples", -2.5f, -2.0 },
        { "threshold", -3.25f, -3.25 }, // value: unchanged
        { "reconstruction_method", std::nanf (""), 0.0 }, // no int for NaN: 0, not undefined
        { "backgroundStyle", 1.0e12f, 2147483647.0 },
    };

    for (const auto& c : cases)
    {
        EngineSettings s;
        const auto* f = EngineSettings::findField (c.id);
        ASSERT_NE (f, nullptr) << c.id;
        s.storeParameterValue (*f, c.plain);
        EXPECT_EQ (s.readAsDouble (*f), c.stored) << c.id << " <- " << c.plain;
    }

    EXPECT_EQ (EngineSettings::findField ("fft_size"), nullptr);
    EXPECT_EQ (EngineSettings::findField ("current_language"), nullptr);
}
