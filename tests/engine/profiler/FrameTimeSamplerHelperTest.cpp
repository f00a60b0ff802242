/*
 * Checks how frame time samples are reduced to a minimum, maximum, average and count, member by
 * member. The table test turns rows of numbers into lists of samples, feeds them to both overloads
 * of ComputeAggregateValues through thin wrappers, and reads the six members back by index. NaN,
 * zero and negative values are treated as not available and are left out, while positive infinity
 * takes part like an ordinary value. Two further tests pin down that results build on what the
 * caller passes in, and what the per-value helpers do with a running value.
 */
#include "engine/profiler/FrameTimeSamplerHelper.h"

#include "engine/profiler/ProfilerScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Framework::Engine::Profiler::FrameTimeSample;
using Framework::Engine::Profiler::FrameTimeSamplerHelper;
using Framework::Engine::Profiler::ProfilerScope;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A sample whose members are v, 2v, 3v, ... so that each member is checked
// on its own; `member` alone takes `value` when it is 0..5.
FrameTimeSample Sample(float v, int member = -1, float value = 0) {
    // The distinct multiples reveal a member that was computed from its neighbour. With v = 1,
    // member = 2 and value = NaN the sample holds 1, 2, NaN, 4, 5, 6.
    float m[6] = {v, 2 * v, 3 * v, 4 * v, 5 * v, 6 * v};
    // The default of -1 replaces nothing. An index above 5 would write past the array, so callers
    // must stay within 0 to 5.
    if (member >= 0) m[member] = value;
    FrameTimeSample s;
    s.FramesPerSecond = m[0];
    s.FullFrameTime = m[1];
    s.MainThreadCPUFrameTime = m[2];
    s.MainThreadCPUPresentWaitTime = m[3];
    s.RenderThreadCPUFrameTime = m[4];
    s.GPUFrameTime = m[5];
    return s;
}

// The order must match the one in Sample(), since the tests address a member by the same index in
// both; index 2 is MainThreadCPUFrameTime.
std::vector<float> Members(const FrameTimeSample& s) {
    return {s.FramesPerSecond, s.FullFrameTime, s.MainThreadCPUFrameTime, s.MainThreadCPUPresentWaitTime,
            s.RenderThreadCPUFrameTime, s.GPUFrameTime};
}

struct Aggregate {
    // The minimum starts at infinity so that the first valid value lowers it. When no value is
    // valid the tests still expect 0, so the infinity must not survive the aggregation.
    FrameTimeSample min{kInf}, max{0}, average{0}, count{0};
};

Aggregate OverList(const std::vector<FrameTimeSample>& samples) {
    Aggregate a;
    FrameTimeSamplerHelper::ComputeAggregateValues(samples, a.min, a.max, a.average, a.count);
    return a;
}

// For an empty vector data() may be null, so this form also covers a length of 0 with a pointer
// that must not be read.
Aggregate OverPointer(const std::vector<FrameTimeSample>& samples) {
    Aggregate a;
    FrameTimeSamplerHelper::ComputeAggregateValues(samples.data(), static_cast<int>(samples.size()), a.min, a.max,
                                                   a.average, a.count);
    return a;
}

void ExpectMember(float actual, float expected) {
    // NaN compares unequal even to itself, so EXPECT_FLOAT_EQ could not confirm an expected NaN.
    // Equal infinities do pass that comparison.
    if (std::isnan(expected)) EXPECT_TRUE(std::isnan(actual)) << actual;
    else EXPECT_FLOAT_EQ(actual, expected);
}

// Member 2 of the samples gets the listed values; the others are
// 1, 2, 3 times their own factor, all valid.
TEST(FrameTimeSamplerHelperTest, EachMemberAggregatesItsOwnValidValues) {
    struct Case {
        const char* name;
        std::vector<float> values;  // member 2 of each sample
        float min, max, average, count;
    };
    // In "mixed" the values NaN, -3 and 0 drop out and 9, infinity and 1 remain: minimum 1,
    // maximum infinity, count 3, and the average is infinity because the sum is. In "negative" 10
    // is the sole valid value, so it is minimum, maximum and average at once.
    const Case cases[] = {
        {"plain", {4, 8, 6}, 4, 8, 6, 3},
        {"not available", {0, 0, 0}, 0, 0, 0, 0},
        {"none at all", {}, 0, 0, 0, 0},
        {"negative", {-5, 10, -1}, 10, 10, 10, 1},
        {"NaN among them", {kNaN, 3, 5}, 3, 5, 4, 2},
        {"only NaN", {kNaN, kNaN, kNaN}, 0, 0, 0, 0},
        {"zero between", {2, 0, 4}, 2, 4, 3, 2},
        {"infinite", {kInf, 2, 4}, 2, kInf, kInf, 3},
        {"minus infinity", {-kInf, 2, 4}, 2, 4, 3, 2},
        {"mixed", {kNaN, -3, 0, 9, kInf, 1}, 1, kInf, kInf, 3},
    };
    for (const Case& c : cases) {
        // Both overloads have to give the same results, so each row runs once through either form.
        for (bool pointerForm : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pointerForm ? " (pointer)" : " (list)"));
            std::vector<FrameTimeSample> samples;
            // The base value starts at 1, not 0, because a base of 0 would make the other members
            // invalid too and spoil their expected counts.
            for (std::size_t i = 0; i < c.values.size(); ++i)
                samples.push_back(Sample(static_cast<float>(i + 1), 2, c.values[i]));
            const Aggregate a = pointerForm ? OverPointer(samples) : OverList(samples);
            ExpectMember(Members(a.min)[2], c.min);
            ExpectMember(Members(a.max)[2], c.max);
            ExpectMember(Members(a.average)[2], c.average);
            ExpectMember(Members(a.count)[2], c.count);

            // The other members, factor f: values f, 2f, ... nf.
            const float n = static_cast<float>(c.values.size());
            // The sum f + 2f + ... + nf is f * n * (n + 1) / 2, so the average is f * (n + 1) / 2.
            // For three samples and member 1, f is 2 and the values are 2, 4, 6: minimum 2,
            // maximum 6, average 4. Without samples the formula would give f / 2, hence the
            // separate 0.
            for (int member : {0, 1, 3, 4, 5}) {
                SCOPED_TRACE(member);
                const float f = static_cast<float>(member + 1);
                ExpectMember(Members(a.min)[member], n > 0 ? f : 0);
                ExpectMember(Members(a.max)[member], n * f);
                ExpectMember(Members(a.average)[member], n > 0 ? f * (n + 1) / 2 : 0);
                ExpectMember(Members(a.count)[member], n);
            }
        }
    }
}

TEST(FrameTimeSamplerHelperTest, ResultsAccumulateOntoWhatTheCallerPassesIn) {
    // The starting minimum and maximum already lie outside the sample values 2 and 4, so they must
    // survive. The starting count of 2 grows to 4 and also enters the divisor of the average.
    FrameTimeSample min(1.5f), max(50), average(0), count(2);
    const std::vector<FrameTimeSample> samples = {FrameTimeSample(2), FrameTimeSample(4)};
    FrameTimeSamplerHelper::ComputeAggregateValues(samples, min, max, average, count);
    EXPECT_EQ(min.GPUFrameTime, 1.5f);
    EXPECT_EQ(max.GPUFrameTime, 50.0f);
    EXPECT_EQ(count.GPUFrameTime, 4.0f);
    EXPECT_EQ(average.GPUFrameTime, 1.5f);  // (2 + 4) / 4
}

TEST(FrameTimeSamplerHelperTest, ThePerValueHelpers) {
    // One running value passes through the whole test, so each step starts from the result of the
    // step before and the order of the blocks matters. NaN and -2 are skipped, which leaves 1 + 2
    // = 3.
    float v = 1;
    FrameTimeSamplerHelper::SampleValueAdd(v, kNaN);
    FrameTimeSamplerHelper::SampleValueAdd(v, -2);
    FrameTimeSamplerHelper::SampleValueAdd(v, 2);
    EXPECT_EQ(v, 3.0f);
    // A plain minimum would take the 0; here it is skipped as not available, and 2 replaces 3.
    FrameTimeSamplerHelper::SampleValueMin(v, 0);
    FrameTimeSamplerHelper::SampleValueMin(v, kNaN);
    FrameTimeSamplerHelper::SampleValueMin(v, 2);
    EXPECT_EQ(v, 2.0f);
    FrameTimeSamplerHelper::SampleValueMax(v, kNaN);
    FrameTimeSamplerHelper::SampleValueMax(v, -1);
    FrameTimeSamplerHelper::SampleValueMax(v, 7);
    EXPECT_EQ(v, 7.0f);
    // A divisor of 0, the count when nothing was valid, leaves the value alone instead of
    // producing infinity or NaN.
    FrameTimeSamplerHelper::SampleValueDivide(v, 0);
    EXPECT_EQ(v, 7.0f);
    FrameTimeSamplerHelper::SampleValueDivide(v, 2);
    EXPECT_EQ(v, 3.5f);
    // The second argument is a count: a positive one keeps the value, and 0 resets the value to 0.
    FrameTimeSamplerHelper::SampleValueEnsureValid(v, 1);
    EXPECT_EQ(v, 3.5f);
    FrameTimeSamplerHelper::SampleValueEnsureValid(v, 0);
    EXPECT_EQ(v, 0.0f);
    float count = 0;
    // 1 and infinity are counted; 0, -1 and NaN are not.
    for (float value : {1.0f, 0.0f, -1.0f, kNaN, kInf}) FrameTimeSamplerHelper::SampleValueCountValid(count, value);
    EXPECT_EQ(count, 2.0f);
}

// There is no expectation here: the test passes if neither the repeated Dispose, the scopes'
// destruction nor the null second argument throws or crashes.
TEST(FrameTimeSamplerHelperTest, AProfilerScopeRecordsNothingAndEndsTwiceSafely) {
    ProfilerScope scope("frame");
    scope.Dispose();
    scope.Dispose();
    ProfilerScope withContext("frame", nullptr);
}

}  // namespace
