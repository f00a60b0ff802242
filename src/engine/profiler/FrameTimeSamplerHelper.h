#pragma once

#include "engine/profiler/FrameTimeSample.h"

#include <vector>

namespace Framework::Engine::Profiler {

// Minimum, maximum and average of frame-time samples, each of the six
// members on its own, over the samples that have the value (above 0).
class FrameTimeSamplerHelper {
public:
    FrameTimeSamplerHelper() = delete;

    // Accumulates onto what the caller passes in, which it initialises (min
    // typically to +infinity, the others to 0). A member no sample has
    // ends with min, max and average 0.
    static void ComputeAggregateValues(const std::vector<FrameTimeSample>& samples, FrameTimeSample& min,
                                       FrameTimeSample& max, FrameTimeSample& average,
                                       FrameTimeSample& numValidSamples);
    static void ComputeAggregateValues(const FrameTimeSample* samples, int count, FrameTimeSample& min,
                                       FrameTimeSample& max, FrameTimeSample& average,
                                       FrameTimeSample& numValidSamples);

    // Only values above 0 count, so NaN and "not available" leave the sum.
    static void SampleValueAdd(float& accumulated, float value);
    // Above 0, not NaN and below the current minimum.
    static void SampleValueMin(float& minimum, float value);
    // Not NaN and above the current maximum.
    static void SampleValueMax(float& maximum, float value);
    static void SampleValueCountValid(float& numValid, float value);
    // 0 when no sample had the value.
    static void SampleValueEnsureValid(float& value, float numValid);
    // Unchanged when the divisor is not above 0.
    static void SampleValueDivide(float& value, float divisor);

    static void ForEachSampleMemberAdd(FrameTimeSample& accumulated, const FrameTimeSample& sample);
    static void ForEachSampleMemberMin(FrameTimeSample& minimum, const FrameTimeSample& sample);
    static void ForEachSampleMemberMax(FrameTimeSample& maximum, const FrameTimeSample& sample);
    static void ForEachSampleMemberCountValid(FrameTimeSample& numValid, const FrameTimeSample& sample);
    static void ForEachSampleMemberEnsureValid(FrameTimeSample& value, const FrameTimeSample& numValid);
    static void ForEachSampleMemberDivide(FrameTimeSample& value, const FrameTimeSample& divisor);
};

}  // namespace Framework::Engine::Profiler
