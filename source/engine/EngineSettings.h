/*
 * Declares a record of atomic settings whose members, field count and descriptor table all come
 * from one macro list, so a row added there reaches all three. A plain parameter value is matched
 * to a descriptor by id, converted by that descriptor's rule and stored, after which the revision
 * moves. A reader should load the revision first and call copyTo second; in the other order, a
 * store landing between the two would be marked as seen but missing from the copy. The fields are
 * public, and a direct write to one leaves the revision where it was.
 */
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Every engine-relevant parameter, in the order the record holds them:
// X (kind, handler, conversion rule, parameter id = field name, default).
// The defaults equal the parameters' own defaults.
#define KORVANE_ENGINE_SETTINGS_FIELDS(X)                            \
    X (Float, Core, Value, threshold, 0.0f)                          \
    X (Float, Core, Value, input, 0.0f)                              \
    X (Float, Core, Value, output, 0.0f)                             \
    X (Float, Core, Value, drive, 0.0f)                              \
    X (Float, Core, Value, htProfile0DriveDb, 0.0f)                  \
    X (Float, Core, Value, htProfile1DriveDb, 0.0f)                  \
    X (Float, Core, Value, ch_link, 0.0f)                            \
    X (Bool, Toggle, Flag, bypass, false)                            \
    X (Bool, Toggle, Flag, limiter_bypass, false)                    \
    X (Int, Toggle, Index, controlPanelWidthIncrement, 1)            \
    X (Float, Toggle, Value, waveform_y_range, 2.0f)                 \
    X (Bool, Toggle, Flag, buff_defense, true)                       \
    X (Int, Toggle, Index, spectrogram_history, 10)                  \
    X (Int, Toggle, Index, spectrogram_slices, 5)                    \
    X (Int, Toggle, Index, spectrogram_fade, 15)                     \
    X (Int, Toggle, Index, spectrogram_intensity, 6)                 \
    X (Float, Toggle, Value, spectrogram_yaw, -60.0f)                \
    X (Float, Toggle, Value, spectrogram_pitch, 25.0f)               \
    X (Float, Toggle, Value, spectrogram_depth, 320.0f)              \
    X (Int, Toggle, Index, factory_drive_mode, 1)                    \
    X (Bool, Toggle, Flag, waveformInputRaw, false)                  \
    X (Bool, Toggle, Flag, waveformOutput, true)                     \
    X (Bool, Toggle, Flag, waveformGainReduction, true)              \
    X (Bool, Toggle, Flag, waveformON, true)                         \
    X (Bool, Core, Flag, tooltip_enabled, true)                      \
    X (Bool, Core, Flag, arrow_meter, false)                         \
    X (Bool, Core, Flag, loudnessMeterEnabled, false)                \
    X (Int, Toggle, Index, typeLimiter1Slot1, 0)                     \
    X (Int, Toggle, Index, typeLimiter2Slot1, 1)                     \
    X (Float, Toggle, Value, attackLimiter1Slot1, 0.02f)             \
    X (Float, Toggle, Value, releaseLimiter1Slot1, 20.0f)            \
    X (Float, Toggle, Value, lookaheadLimiter1Slot1, 0.68f)          \
    X (Bool, Toggle, Flag, maxFilterEnableLimiter1Slot1, false)      \
    X (Float, Toggle, Value, maxFilterCutoffLimiter1Slot1, 10000.0f) \
    X (Float, Toggle, Value, maxFilterSlopeLimiter1Slot1, 18.0f)     \
    X (Float, Toggle, Value, attackLimiter2Slot1, 0.001f)            \
    X (Float, Toggle, Value, releaseLimiter2Slot1, 20.0f)            \
    X (Float, Toggle, Value, lookaheadLimiter2Slot1, 0.68f)          \
    X (Bool, Toggle, Flag, maxFilterEnableLimiter2Slot1, false)      \
    X (Float, Toggle, Value, maxFilterCutoffLimiter2Slot1, 10000.0f) \
    X (Float, Toggle, Value, maxFilterSlopeLimiter2Slot1, 18.0f)     \
    X (Float, Toggle, Value, thresholdLimiter2Slot1, 0.0f)           \
    X (Float, Curve, Value, ysraPass1Point0Drive, 0.0f)              \
    X (Float, Curve, Value, ysraPass1Point0Reduction, 0.24f)         \
    X (Float, Curve, Value, ysraPass1Point1Drive, 4.0f)              \
    X (Float, Curve, Value, ysraPass1Point1Reduction, 0.05f)         \
    X (Float, Curve, Value, ysraPass1Point2Drive, 8.0f)              \
    X (Float, Curve, Value, ysraPass1Point2Reduction, 0.12f)         \
    X (Float, Curve, Value, ysraPass1Point3Drive, 12.0f)             \
    X (Float, Curve, Value, ysraPass1Point3Reduction, 0.19f)         \
    X (Float, Curve, Value, ysraPass1Point4Drive, 16.0f)             \
    X (Float, Curve, Value, ysraPass1Point4Reduction, 0.51f)         \
    X (Float, Curve, Value, ysraPass1Point5Drive, 20.0f)             \
    X (Float, Curve, Value, ysraPass1Point5Reduction, 0.68f)         \
    X (Float, Curve, Value, simplePoint0Drive, 0.0f)                 \
    X (Float, Curve, Value, simplePoint0Reduction, 0.34f)            \
    X (Float, Curve, Value, simplePoint1Drive, 4.0f)                 \
    X (Float, Curve, Value, simplePoint1Reduction, -0.21f)           \
    X (Float, Curve, Value, simplePoint2Drive, 6.0f)                 \
    X (Float, Curve, Value, simplePoint2Reduction, -0.38f)           \
    X (Float, Curve, Value, simplePoint3Drive, 11.0f)                \
    X (Float, Curve, Value, simplePoint3Reduction, -0.41f)           \
    X (Float, Curve, Value, simplePoint4Drive, 16.0f)                \
    X (Float, Curve, Value, simplePoint4Reduction, 0.12f)            \
    X (Float, Curve, Value, simplePoint5Drive, 20.0f)                \
    X (Float, Curve, Value, simplePoint5Reduction, 0.23f)            \
    X (Float, Curve, Value, standardPoint0Drive, 0.0f)               \
    X (Float, Curve, Value, standardPoint0Reduction, 0.78f)          \
    X (Float, Curve, Value, standardPoint1Drive, 4.0f)               \
    X (Float, Curve, Value, standardPoint1Reduction, -0.05f)         \
    X (Float, Curve, Value, standardPoint2Drive, 8.0f)               \
    X (Float, Curve, Value, standardPoint2Reduction, -0.57f)         \
    X (Float, Curve, Value, standardPoint3Drive, 12.0f)              \
    X (Float, Curve, Value, standardPoint3Reduction, -0.74f)         \
    X (Float, Curve, Value, standardPoint4Drive, 16.0f)              \
    X (Float, Curve, Value, standardPoint4Reduction, -0.45f)         \
    X (Float, Curve, Value, standardPoint5Drive, 20.0f)              \
    X (Float, Curve, Value, standardPoint5Reduction, -0.3f)          \
    X (Float, Curve, Value, enhancedPoint0Drive, 0.0f)               \
    X (Float, Curve, Value, enhancedPoint0Reduction, 0.98f)          \
    X (Float, Curve, Value, enhancedPoint1Drive, 4.0f)               \
    X (Float, Curve, Value, enhancedPoint1Reduction, 0.24f)          \
    X (Float, Curve, Value, enhancedPoint2Drive, 8.0f)               \
    X (Float, Curve, Value, enhancedPoint2Reduction, -0.05f)         \
    X (Float, Curve, Value, enhancedPoint3Drive, 12.0f)              \
    X (Float, Curve, Value, enhancedPoint3Reduction, 0.02f)          \
    X (Float, Curve, Value, enhancedPoint4Drive, 15.0f)              \
    X (Float, Curve, Value, enhancedPoint4Reduction, 0.29f)          \
    X (Float, Curve, Value, enhancedPoint5Drive, 20.0f)              \
    X (Float, Curve, Value, enhancedPoint5Reduction, 0.43f)          \
    X (Bool, Toggle, Flag, enabledSimpleLimiter1Slot1, false)        \
    X (Float, Toggle, Value, kneeWidthSimpleLimiter1Slot1, 0.0f)     \
    X (Float, Toggle, Value, attackSimpleLimiter1Slot1, 0.02f)       \
    X (Float, Toggle, Value, releaseSimpleLimiter1Slot1, 40.0f)      \
    X (Float, Toggle, Value, lookaheadSimpleLimiter1Slot1, 0.3f)     \
    X (Bool, Toggle, Flag, enabledSimpleLimiter2Slot1, false)        \
    X (Float, Toggle, Value, thresholdSimpleLimiter2Slot1, 0.0f)     \
    X (Float, Toggle, Value, kneeWidthSimpleLimiter2Slot1, 10.0f)    \
    X (Float, Toggle, Value, attackSimpleLimiter2Slot1, 0.02f)       \
    X (Float, Toggle, Value, releaseSimpleLimiter2Slot1, 20.0f)      \
    X (Float, Toggle, Value, lookaheadSimpleLimiter2Slot1, 0.68f)    \
    X (Float, Toggle, Value, standardLookaheadL1S1, 1.2f)            \
    X (Float, Toggle, Value, standardAttackL1S1, 0.16f)              \
    X (Float, Toggle, Value, standardReleaseL1S1, 9.0f)              \
    X (Float, Toggle, Value, standardSmoothAmountL1S1, 0.1f)         \
    X (Float, Toggle, Value, standardAutoEnvTransL1S1, 18.0f)        \
    X (Bool, Toggle, Flag, standardAutoEnvEnabledL1S1, false)        \
    X (Bool, Toggle, Flag, standardAutoReleaseEnabledL1S1, false)    \
    X (Int, Toggle, Index, standardAutoEnvModeL1S1, 1)               \
    X (Float, Toggle, Value, standardThresholdL2S1, 0.0f)            \
    X (Float, Toggle, Value, standardLookaheadL2S1, 1.2f)            \
    X (Float, Toggle, Value, standardAttackL2S1, 0.16f)              \
    X (Float, Toggle, Value, standardReleaseL2S1, 9.0f)              \
    X (Float, Toggle, Value, standardSmoothAmountL2S1, 0.5f)         \
    X (Float, Toggle, Value, standardAutoEnvTransL2S1, 10.0f)        \
    X (Bool, Toggle, Flag, standardAutoEnvEnabledL2S1, false)        \
    X (Bool, Toggle, Flag, standardAutoReleaseEnabledL2S1, false)    \
    X (Int, Toggle, Index, standardAutoEnvModeL2S1, 0)               \
    X (Float, Toggle, Value, enhancedLookaheadL1S1, 0.62f)           \
    X (Float, Toggle, Value, enhancedAttackL1S1, 0.3f)               \
    X (Float, Toggle, Value, enhancedReleaseL1S1, 18.0f)             \
    X (Float, Toggle, Value, enhancedRunningAvgSizeL1S1, 30.0f)      \
    X (Float, Toggle, Value, enhancedRunningAvgWeightL1S1, 0.45f)    \
    X (Float, Toggle, Value, enhancedMaxFilterLengthL1S1, 40.0f)     \
    X (Float, Toggle, Value, enhancedMaxFilterHoldL1S1, 0.3f)        \
    X (Float, Toggle, Value, enhancedThresholdL2S1, 0.0f)            \
    X (Float, Toggle, Value, enhancedLookaheadL2S1, 0.62f)           \
    X (Float, Toggle, Value, enhancedAttackL2S1, 0.3f)               \
    X (Float, Toggle, Value, enhancedReleaseL2S1, 18.0f)             \
    X (Float, Toggle, Value, enhancedRunningAvgSizeL2S1, 30.0f)      \
    X (Float, Toggle, Value, enhancedRunningAvgWeightL2S1, 0.45f)    \
    X (Float, Toggle, Value, enhancedMaxFilterLengthL2S1, 40.0f)     \
    X (Float, Toggle, Value, enhancedMaxFilterHoldL2S1, 0.3f)        \
    X (Bool, Toggle, Flag, isYsraMaxFilter, false)                   \
    X (Float, Toggle, Whole, ysraMaxFilterBufferLength, 30.0f)       \
    X (Float, Toggle, Whole, ysraMaxFilterHoldSamples, 1.0f)         \
    X (Bool, Leveling, Flag, safety_enabled, false)                  \
    X (Float, Leveling, Value, safety_attack, 0.0001f)               \
    X (Float, Leveling, Value, safety_release, 20.0f)                \
    X (Float, Leveling, Value, safety_knee, 0.0f)                    \
    X (Bool, Leveling, Flag, inputLevelingEnabled, false)            \
    X (Int, Leveling, Index, inputBlockSize, 64)                     \
    X (Int, Leveling, Index, inputOverlap, 16)                       \
    X (Float, Leveling, Value, inputPeakSmoother, 0.1f)              \
    X (Float, Leveling, Value, inputRmsSmoother, 0.1f)               \
    X (Float, Leveling, Value, inputLimiterRelease, 0.01f)           \
    X (Float, Leveling, Value, inMaxGainDb, 12.0f)                   \
    X (Float, Leveling, Value, inMinGainDb, -12.0f)                  \
    X (Float, Leveling, Value, inCrestComp, 0.35f)                   \
    X (Float, Leveling, Value, adaptTargetPercent, 1.0f)             \
    X (Float, Leveling, Value, adaptEvalIntervalMs, 50.0f)           \
    X (Float, Leveling, Value, adaptRampRateDbSec, 0.5f)             \
    X (Float, Leveling, Value, adaptVelocityFloor, 0.0f)             \
    X (Float, Leveling, Value, adaptMaxDriveDb, 12.0f)               \
    X (Float, Leveling, Value, peakAdaptThreshold, 1.0f)             \
    X (Bool, Leveling, FlagFromHalf, adaptPeakGateMode, true)        \
    X (Float, Leveling, Value, adaptBaselineMs, 5000.0f)             \
    X (Float, Leveling, Value, adaptShortWindowMs, 3000.0f)          \
    X (Float, Leveling, Value, adaptIntegratedWindowMs, 30000.0f)    \
    X (Float, Leveling, Value, adaptLongWindowMs, 120000.0f)         \
    X (Float, Leveling, Value, adaptAccelThreshold, 1.7f)            \
    X (Int, Leveling, Index, adaptGrEngagementEvals, 2)              \
    X (Float, Leveling, Value, adaptGrEngagementDb, 0.07f)           \
    X (Float, Leveling, Value, adaptWeightA1Momentary, 1.0f)         \
    X (Float, Leveling, Value, adaptWeightBRms, 0.7f)                \
    X (Float, Leveling, Value, adaptWeightBMomentary, 1.0f)          \
    X (Float, Leveling, Value, adaptWeightCRms, 1.5f)                \
    X (Float, Leveling, Value, adaptWeightCMomentary, 1.0f)          \
    X (Int, Leveling, Index, adaptShadowAnalysisMode, 1)             \
    X (Bool, Leveling, Flag, outputLevelingEnabled, false)           \
    X (Int, Leveling, Index, outputBlockSize, 32)                    \
    X (Int, Leveling, Index, outputOverlap, 16)                      \
    X (Float, Leveling, Value, outputPeakSmoother, 0.73f)            \
    X (Float, Leveling, Value, outputRmsSmoother, 0.37f)             \
    X (Float, Leveling, Value, outputLimiterRelease, 0.1f)           \
    X (Float, Leveling, Value, outMaxGainDb, 12.0f)                  \
    X (Float, Leveling, Value, outMinGainDb, -12.0f)                 \
    X (Float, Leveling, Value, outCrestComp, 0.8f)                   \
    X (Int, Leveling, Index, softSafetyAlgorithm, 0)                 \
    X (Float, Leveling, Value, softSafetyPeakSmootherMVP2, 0.1f)     \
    X (Float, Leveling, Value, softSafetyRmsSmootherMVP2, 0.1f)      \
    X (Float, Leveling, Value, softSafetyLimiterReleaseMVP2, 0.01f)  \
    X (Int, Leveling, Index, softSafetyReferenceMode, 2)             \
    X (Float, Leveling, Value, softSafetyDeadband, 0.0f)             \
    X (Float, Leveling, Value, softSafetyHoldMs, 0.0f)               \
    X (Float, Leveling, Value, softSafetyLookaheadMs, 0.0f)          \
    X (Float, Leveling, Value, softSafetyCrestBias, 1.0f)            \
    X (Float, Leveling, Value, softSafetyExploitAmount, 0.0f)        \
    X (Bool, Core, Flag, tone, false)                                \
    X (Float, Core, Value, tone_balance, 0.48f)                      \
    X (Float, Core, Value, frequency_response, 0.3f)                 \
    X (Float, Core, Value, reconstruction_freq_power, 1.0f)          \
    X (Int, Core, Index, reconstruction_method, 1)                   \
    X (Float, Core, Value, freq_attack_scale, 0.05f)                 \
    X (Float, Core, Value, freq_release_scale, 0.05f)                \
    X (Bool, Core, Flag, attackReleaseScaleNew, false)               \
    X (Bool, Curve, Flag, useMathFunctions, false)                   \
    X (Float, Curve, Value, driveReductionScale, 0.0f)               \
    X (Bool, Toggle, Flag, nav1_button, true)                        \
    X (Bool, Toggle, Flag, nav2_button, true)                        \
    X (Bool, Toggle, Flag, nav3_button, false)                       \
    X (Bool, Toggle, Flag, nav4_button, false)                       \
    X (Bool, Toggle, Flag, nav5_button, false)                       \
    X (Bool, Toggle, Flag, nav6_button, false)                       \
    X (Bool, Toggle, Flag, nav7_button, false)                       \
    X (Bool, Toggle, Flag, nav8_button, true)                        \
    X (Bool, Toggle, Flag, right_column_open, false)                 \
    X (Bool, Toggle, Flag, lissajousButton, false)                   \
    X (Bool, Toggle, Flag, polarSampleButton, false)                 \
    X (Bool, Toggle, Flag, polarLevelButton, false)                  \
    X (Bool, Toggle, Flag, spectrumButton, false)                    \
    X (Bool, Toggle, Flag, accountButton, false)                     \
    X (Bool, Toggle, Flag, globalNavButton, true)                    \
    X (Bool, Toggle, Flag, pass2NavButton, false)                    \
    X (Bool, Toggle, Flag, autoNavButton, false)                     \
    X (Bool, Toggle, Flag, safetyNavButton, false)                   \
    X (Bool, Toggle, Flag, input_lock, false)                        \
    X (Bool, Toggle, Flag, output_lock, false)                       \
    X (Bool, Toggle, Flag, drive_lock, false)                        \
    X (Bool, Toggle, Flag, bgAnimationPaused, true)                  \
    X (Int, Toggle, Index, backgroundStyle, 0)                       \
    X (Bool, Toggle, Flag, force_reset, false)                       \
    X (Int, Toggle, Index, reset_level, 1)

/** The flat record of atomic engine settings, one field per engine-relevant parameter, named
    by the parameter id and holding the value in the parameter's own range.

    One live record belongs to each ParameterUpdateManager. Readers never use it directly:
    they default-construct a local record and take a field-by-field copy with `copyTo`.
    Every field is lock-free, so any thread may read or write any field at any time.
*/
class EngineSettings
{
public:
    // The storage type of a field. In the field list the same word is pasted onto Field to name
    // the atomic type, so each enumerator here needs a matching alias: Float with FloatField, Int
    // with IntField, Bool with BoolField.
    enum class Kind
    {
        // Stored as given, or truncated first when the rule is Whole. Reading it back as a double
        // is exact, since a double holds every float value.
        Float,
        // A store always truncates toward zero, whatever the rule says. Values beyond the 32-bit
        // range saturate and NaN becomes 0, so the conversion is defined for every input.
        Int,
        // The rule decides only whether exactly 0.5 counts as true. It reads back as 1 or 0, not
        // as the number that was stored.
        Bool
    };

    /** Which dispatch handler knows the id. */
    enum class Handler
    {
        // Covers threshold to ch_link at the head of the list, three display flags such as
        // arrow_meter, and the run from tone to attackReleaseScaleNew. The rows of one handler are
        // therefore not contiguous.
        Core,
        // Covers the safety, input and output leveling, adapt and softSafety rows, which stand
        // together in one run of the list.
        Leveling,
        // Wider than its name: besides switches it holds the limiters' attack, release, lookahead
        // and threshold values, the spectrogram view settings and reset_level. Do not assume that
        // a field with this handler is a bool.
        Toggle,
        // Covers the drive and reduction of six points for each of four limiter types, 48 fields
        // in all, plus useMathFunctions and driveReductionScale, which sit much further down the
        // list.
        Curve
    };

    /** How a plain parameter value becomes the field's value. */
    enum class Rule
    {
        // There is no clamping and no check for NaN, so a caller that needs the parameter's range
        // kept must ensure it before the store.
        Value, // float stored unchanged
        // There is no rounding: 2.9 becomes 2 and -0.5 becomes 0. A value that arrives slightly
        // below a whole number therefore selects the index beneath it.
        Index, // truncated toward zero to an int
        // Strictly above, so 0.5 itself is false. This is the rule of every bool row but one.
        Flag, // true above 0.5
        // Differs from Flag only at exactly 0.5. adaptPeakGateMode is the one row that uses it, so
        // swapping it for Flag would change that parameter at its midpoint.
        FlagFromHalf, // true at 0.5 and above
        // For a field that counts in whole steps but is kept as a float: 30.7 is stored as 30.0.
        // The two rows using it are ysraMaxFilterBufferLength and ysraMaxFilterHoldSamples. It is
        // tested for Float fields only.
        Whole // truncated toward zero, stored as a float
    };

    using FloatField = std::atomic<float>;
    using IntField = std::atomic<int32_t>;
    using BoolField = std::atomic<bool>;

    // Stops the build on a platform where one of these atomics would fall back to a lock, because
    // an audio thread reading a field could then wait on another thread.
    static_assert (FloatField::is_always_lock_free && IntField::is_always_lock_free && BoolField::is_always_lock_free);

    // Each field starts at the default in its list row and the revision at 0, so a fresh record is
    // usable before anything has been copied or stored into it.
    EngineSettings() = default;

    // Records are copied only field by field, through copyTo.
    EngineSettings (const EngineSettings&) = delete;
    // Deleted explicitly although the atomic members already rule out copying, so that a mistaken
    // copy is reported against this class and not against one of its many fields.
    EngineSettings& operator= (const EngineSettings&) = delete;

// Pastes the kind into the type name: the threshold row becomes FloatField threshold { 0.0f }; and
// the bypass row becomes BoolField bypass { false };. The handler and rule are ignored here.
#define KORVANE_DECLARE_FIELD(kind, handler, rule, name, def) kind##Field name { def };
    // Expands to one public member per row. The row name serves as both member name and lookup id,
    // so it must be a valid, unique C++ identifier, and renaming a member also changes the id that
    // findField matches.
    KORVANE_ENGINE_SETTINGS_FIELDS (KORVANE_DECLARE_FIELD)
#undef KORVANE_DECLARE_FIELD

    /** For every field: loads it here and stores the value into the destination's field.
        No lock, so the copy is not one consistent snapshot. The destination is the caller's
        own record. Any thread; allocates nothing. */
    void copyTo (EngineSettings& destination) const noexcept;

    /** Moves on with every store made through storeParameterValue (and only those), after
        the value is in place: a reader that keeps its own copy copies again only when the
        revision it copied at has moved, and then sees at least every value stored before.
        Any thread. */
    uint32_t getRevision() const noexcept { return revision.load (std::memory_order_acquire); }

// Turns each row into +1 and ignores its contents.
#define KORVANE_COUNT_FIELD(kind, handler, rule, name, def) +1
    // The leading 0 gives the chain of +1 terms a start, so three rows would expand to 0 +1 +1 +1,
    // which is 3. It sizes the descriptor array at compile time, and as both come from the same
    // list no entry is left empty.
    static constexpr int numFields = 0 KORVANE_ENGINE_SETTINGS_FIELDS (KORVANE_COUNT_FIELD);
#undef KORVANE_COUNT_FIELD

    /** What the dispatch and the tests need to know of one field. */
    struct FieldInfo
    {
        // Points to a string literal made from the row name, so it stays valid for the whole run
        // and needs no freeing.
        const char* id;
        // Says which of the three member pointers below is set. Check it before using one, because
        // the other two are null and must not be dereferenced.
        Kind kind;
        // Routing information only. Conversion and storing depend on the kind and rule, so a field
        // gets the same value whichever handler it is listed under.
        Handler handler;
        // Refines the conversion within a kind. Only Whole on a Float and FlagFromHalf on a Bool
        // change the result; otherwise the kind's normal conversion applies.
        Rule rule;
        // A pointer to a member, not to a stored value: it names the field in any record and is
        // applied with this->*. That is why one shared table can serve the live record and every
        // local copy.
        FloatField EngineSettings::*floatField;
        // Set only when kind is Int, null otherwise.
        IntField EngineSettings::*intField;
        // Set only when kind is Bool, null otherwise.
        BoolField EngineSettings::*boolField;
    };

    /** Every field, in record order. */
    static const std::array<FieldInfo, numFields>& getFieldInfos() noexcept;

    /** The field of an id, or null. Linear search; fine off the hot path. */
    static const FieldInfo* findField (const char* id) noexcept;

    /** Converts a plain parameter value by the field's rule and stores it with one atomic
        exchange. Any thread. */
    void storeParameterValue (const FieldInfo& field, float plainValue) noexcept;

    /** The field's value as a double (bools as 0 or 1). */
    double readAsDouble (const FieldInfo& field) const noexcept;

private:
    // Counts stores, not changes: storing the value a field already has still moves it. It wraps
    // to 0 after the largest 32-bit value, so compare revisions for inequality and never for
    // greater or less. Its release on increment pairs with the acquire in getRevision, which makes
    // the stored values visible to a reader that sees the new number. copyTo does not carry it
    // over, so a reader must keep the source's revision beside its local record.
    std::atomic<uint32_t> revision { 0 };
};
