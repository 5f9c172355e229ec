/*
 * Pins down the plugin's parameter layout as hosts and saved sessions see it. One test walks the
 * expected table and the processor's parameter list side by side, checking id, name, flags, range
 * and default of each entry. Another counts the whole list by kind and by flag, so the totals must
 * agree with the table. The remaining tests cover how values turn into text and back, how a skewed
 * range maps its midpoint, and how an off-grid start value behaves once it is set.
 */
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/ExpectedParameterLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using namespace ExpectedLayout;

// GoogleTest builds a new fixture for each test, so a test that sets a parameter cannot disturb
// the starting values another test reads.
struct ParameterLayout : ::testing::Test
{
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
};
} // namespace

TEST_F (ParameterLayout, MatchesThePublishedTableInOrder)
{
    const auto& params = processor->getParameters();
    // The processor's own getParameters returns an object for lookup by id and hides the base
    // class method. The qualified call reaches the base version, which gives the ordered list a
    // host walks.
    const auto& list = processor->juce::AudioProcessor::getParameters();
    // Must stop the test on a mismatch, because the loop below indexes the list with positions
    // taken from the table.
    ASSERT_EQ ((size_t) list.size(), std::size (expectedLayout));

    for (const auto& e : expectedLayout)
    {
        SCOPED_TRACE (e.id);
        // Table positions count from 1, so position 1 reads list[0].
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (list[e.position - 1]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (200), e.name);
        EXPECT_EQ (p->getVersionHint(), 0);
        // Lookup by id and lookup by position must reach the same object, not merely two
        // parameters with equal properties.
        EXPECT_EQ (params.getParameter (e.id), p);
        EXPECT_TRUE (p->getLabel().isEmpty());

        const std::string flags = e.flags;
        // The flag text holds two independent properties: "A" and "AM" are automatable, "NM" and
        // "AM" are meta parameters, and plain "N" is neither.
        EXPECT_EQ (p->isAutomatable(), flags == "A" || flags == "AM");
        EXPECT_EQ (p->isMetaParameter(), flags == "NM" || flags == "AM");

        const auto& range = p->getNormalisableRange();
        switch (e.kind)
        {
            case Kind::Float:
            {
                auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
                ASSERT_NE (f, nullptr);
                EXPECT_FLOAT_EQ (range.start, e.min);
                EXPECT_FLOAT_EQ (range.end, e.max);
                EXPECT_FLOAT_EQ (range.interval, e.step);
                // The value starts exactly at the default, even off the step grid; the host's
                // normalised default is the framework's snapped form of it.
                EXPECT_FLOAT_EQ (f->get(), e.defaultValue);
                EXPECT_NEAR (range.convertFrom0to1 (p->getDefaultValue()), e.defaultValue, e.step);
                break;
            }
            case Kind::Bool:
                ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
                // A bool's normalised value is already 0 or 1, so it compares with the table
                // without conversion.
                EXPECT_EQ (p->getDefaultValue(), e.defaultValue);
                break;
            case Kind::Choice:
            {
                auto* c = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (c, nullptr);
                EXPECT_EQ (c->choices.joinIntoString ("|"), e.choices);
                // For choices the table keeps the default as an index into the list, not as text
                // or a normalised value.
                EXPECT_EQ (c->getIndex(), (int) e.defaultValue);
                break;
            }
            case Kind::Int:
            {
                auto* i = dynamic_cast<juce::AudioParameterInt*> (p);
                ASSERT_NE (i, nullptr);
                EXPECT_EQ (i->getRange().getStart(), (int) e.min);
                EXPECT_EQ (i->getRange().getEnd(), (int) e.max);
                EXPECT_EQ (i->get(), (int) e.defaultValue);
                break;
            }
        }
    }
}

TEST_F (ParameterLayout, KindAndFlagCountsAndUniqueness)
{
    std::map<std::string, int> kinds, flags;
    std::set<juce::String> ids, names;
    for (auto* p : processor->juce::AudioProcessor::getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (p);
        ids.insert (r->getParameterID());
        names.insert (r->getName (200));
        // The casts are tried in turn, and whatever is neither float, bool nor choice is counted
        // as "int".
        kinds[dynamic_cast<juce::AudioParameterFloat*> (p) ? "float" : dynamic_cast<juce::AudioParameterBool*> (p) ? "bool"
                                                                   : dynamic_cast<juce::AudioParameterChoice*> (p) ? "choice"
                                                                                                                   : "int"]++;
        // Builds the same spelling the table uses: an automatable meta parameter gives "A" + "M",
        // one that is neither gives "N".
        flags[std::string (p->isAutomatable() ? "A" : "N") + (p->isMetaParameter() ? "M" : "")]++;
    }

    // A set drops duplicates, so this proves uniqueness only together with the kind counts: 162 +
    // 62 + 29 + 10 = 263 parameters gave 263 different ids. The flag counts add up to 263 as well.
    EXPECT_EQ (ids.size(), 263u);
    EXPECT_EQ (names.size(), 263u);
    EXPECT_EQ (kinds["float"], 162);
    EXPECT_EQ (kinds["bool"], 62);
    EXPECT_EQ (kinds["choice"], 29);
    EXPECT_EQ (kinds["int"], 10);
    EXPECT_EQ (flags["A"], 178);
    EXPECT_EQ (flags["N"], 59);
    EXPECT_EQ (flags["NM"], 17);
    EXPECT_EQ (flags["AM"], 9);
}

TEST_F (ParameterLayout, ValueTextsAreTheFrameworkDefaults)
{
    auto& params = processor->getParameters();
    const auto text = [&] (const char* id)
    {
        auto* p = params.getParameter (id);
        // getText expects the normalised value, which is what getValue returns. A length of 0
        // leaves the text uncut.
        return p->getText (p->getValue(), 0);
    };

    EXPECT_EQ (text ("output"), "0.00");
    EXPECT_EQ (text ("outputLimiterRelease"), "0.1000");
    EXPECT_EQ (text ("bypass"), "in");
    EXPECT_EQ (text ("tone"), "Off");
    EXPECT_EQ (text ("adaptPeakGateMode"), "On");
    EXPECT_EQ (text ("typeLimiter2Slot1"), "SIMPLE");
    EXPECT_EQ (text ("inputBlockSize"), "64");

    auto* drive = params.getParameter ("drive");
    EXPECT_EQ (drive->getText (drive->convertTo0to1 (12.0f), 0), "12.00");
    EXPECT_NEAR (drive->getValueForText ("12"), drive->convertTo0to1 (12.0f), 1.0e-6f);

    auto* blockSize = params.getParameter ("inputBlockSize");
    // Typed numbers beyond the range are clamped: 99999 comes back as the upper limit, 4096.
    EXPECT_FLOAT_EQ (blockSize->convertFrom0to1 (blockSize->getValueForText ("99999")), 4096.0f);

    auto* type = params.getParameter ("typeLimiter1Slot1");
    EXPECT_FLOAT_EQ (type->convertFrom0to1 (type->getValueForText ("ENHANCED")), 3.0f);
}

TEST_F (ParameterLayout, SkewedReleaseHasItsCentreAtPointEight)
{
    for (const auto* id : { "outputLimiterRelease", "softSafetyLimiterReleaseMVP2" })
    {
        auto* p = processor->getParameters().getParameter (id);
        EXPECT_NEAR (p->convertFrom0to1 (0.5f), 0.8f, 1.0e-4f) << id;
        // The skew that puts a chosen centre at 0.5 is log(0.5) / log((centre - start) / (end -
        // start)). With 0.001, 0.8 and 0.95 that is log(0.5) / log(0.8419), about 4.03.
        EXPECT_NEAR (p->getNormalisableRange().skew, std::log (0.5) / std::log ((0.8 - 0.001) / (0.95 - 0.001)), 1.0e-4) << id;
    }
}

TEST_F (ParameterLayout, SafetyAttackStartsOffGridButSnapsWhenSet)
{
    auto* p = dynamic_cast<juce::AudioParameterFloat*> (processor->getParameters().getParameter ("safety_attack"));
    ASSERT_NE (p, nullptr);
    // Compared exactly, because a snapped start value would differ from 0.0001.
    EXPECT_EQ (p->get(), 0.0001f);

    // Going through the normalised range applies the step, so 1.234 arrives as 1.23.
    p->setValueNotifyingHost (p->convertTo0to1 (1.234f));
    EXPECT_NEAR (p->get(), 1.23f, 1.0e-5f);
}
