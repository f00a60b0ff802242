/*
 * Reduces a run of frame samples to a minimum, maximum, average and valid count, with each member
 * handled independently. One pass feeds every sample to the four accumulating rules, and a closing
 * stage then turns the accumulators into results. The ForEachSampleMember methods lift a rule for
 * a single float to the whole struct through ForEachMember. The caller's output structs are the
 * only state, so their starting values take part in the result.
 */
#include "engine/profiler/FrameTimeSamplerHelper.h"

#include <cmath>

namespace Framework::Engine::Profiler {

namespace {

// Applies `op(target member, source member)` to each of the six members.
template <class Op>
void ForEachMember(FrameTimeSample& target, const FrameTimeSample& source, Op op) {
    op(target.FramesPerSecond, source.FramesPerSecond);
    op(target.FullFrameTime, source.FullFrameTime);
    op(target.MainThreadCPUFrameTime, source.MainThreadCPUFrameTime);
    op(target.MainThreadCPUPresentWaitTime, source.MainThreadCPUPresentWaitTime);
    op(target.RenderThreadCPUFrameTime, source.RenderThreadCPUFrameTime);
    op(target.GPUFrameTime, source.GPUFrameTime);
}

}  // namespace

void FrameTimeSamplerHelper::ComputeAggregateValues(const std::vector<FrameTimeSample>& samples,
                                                    FrameTimeSample& min, FrameTimeSample& max,
                                                    FrameTimeSample& average, FrameTimeSample& numValidSamples) {
    ComputeAggregateValues(samples.data(), static_cast<int>(samples.size()), min, max, average, numValidSamples);
}

void FrameTimeSamplerHelper::ComputeAggregateValues(const FrameTimeSample* samples, int count, FrameTimeSample& min,
                                                    FrameTimeSample& max, FrameTimeSample& average,
                                                    FrameTimeSample& numValidSamples) {
    // With a count of 0 or below the loop is skipped, and the stage after it works on the caller's
    // starting values alone.
    for (int i = 0; i < count; ++i) {
        const FrameTimeSample& sample = samples[i];
        ForEachSampleMemberMin(min, sample);
        ForEachSampleMemberMax(max, sample);
        // Until the final division, average holds a sum. Samples of 10, 0 and 20 give a sum of 30
        // and a count of 2, so the average becomes 15 and the zero doesn't pull it down.
        ForEachSampleMemberAdd(average, sample);
        ForEachSampleMemberCountValid(numValidSamples, sample);
    }
    // A minimum that started at infinity and met no valid value would stay infinite; a count of 0
    // turns it into 0 here.
    ForEachSampleMemberEnsureValid(min, numValidSamples);
    ForEachSampleMemberEnsureValid(max, numValidSamples);
    ForEachSampleMemberEnsureValid(average, numValidSamples);
    ForEachSampleMemberDivide(average, numValidSamples);
}

void FrameTimeSamplerHelper::SampleValueAdd(float& accumulated, float value) {
    if (value > 0) accumulated += value;
}

void FrameTimeSamplerHelper::SampleValueMin(float& minimum, float value) {
    // The test against 0 keeps an unavailable timing from winning as the smallest value.
    if (value > 0 && !std::isnan(value) && value < minimum) minimum = value;
}

void FrameTimeSamplerHelper::SampleValueMax(float& maximum, float value) {
    // There is no test against 0 here: a maximum that starts at 0 already keeps out zero and
    // negative values.
    if (!std::isnan(value) && value > maximum) maximum = value;
}

void FrameTimeSamplerHelper::SampleValueCountValid(float& numValid, float value) {
    if (value > 0) numValid += 1;
}

void FrameTimeSamplerHelper::SampleValueEnsureValid(float& value, float numValid) {
    // Written as a negated comparison so that a NaN count also yields 0.
    if (!(numValid > 0)) value = 0;
}

void FrameTimeSamplerHelper::SampleValueDivide(float& value, float divisor) {
    if (divisor > 0) value /= divisor;
}

void FrameTimeSamplerHelper::ForEachSampleMemberAdd(FrameTimeSample& accumulated, const FrameTimeSample& sample) {
    ForEachMember(accumulated, sample, SampleValueAdd);
}

void FrameTimeSamplerHelper::ForEachSampleMemberMin(FrameTimeSample& minimum, const FrameTimeSample& sample) {
    ForEachMember(minimum, sample, SampleValueMin);
}

void FrameTimeSamplerHelper::ForEachSampleMemberMax(FrameTimeSample& maximum, const FrameTimeSample& sample) {
    ForEachMember(maximum, sample, SampleValueMax);
}

void FrameTimeSamplerHelper::ForEachSampleMemberCountValid(FrameTimeSample& numValid, const FrameTimeSample& sample) {
    ForEachMember(numValid, sample, SampleValueCountValid);
}

void FrameTimeSamplerHelper::ForEachSampleMemberEnsureValid(FrameTimeSample& value, const FrameTimeSample& numValid) {
    ForEachMember(value, numValid, SampleValueEnsureValid);
}

void FrameTimeSamplerHelper::ForEachSampleMemberDivide(FrameTimeSample& value, const FrameTimeSample& divisor) {
    ForEachMember(value, divisor, SampleValueDivide);
}

}  // namespace Framework::Engine::Profiler
