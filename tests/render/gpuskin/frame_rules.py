"""Reference of the GPU skinning frame rules, in single precision.

Reads the case table (JSON) named on the command line and prints it back
with an "expect" member on every case. Written from the rules alone; it
shares nothing with the C++ helpers.
"""
import json
import math
import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def clamp(x, lo, hi):
    return max(lo, min(x, hi))


def frame_data(case):
    if not case["clip"]:
        return {"last": 0, "curr": 0, "factor": 0.0}
    fps, length, time = f32(case["fps"]), f32(case["length"]), f32(case["time"])
    top = case["frameCount"] - 1
    if time >= length:
        return {"last": top, "curr": top, "factor": 1.0}
    t = f32(fps * time)
    last = clamp(math.floor(t), 0, top)
    curr = clamp(math.ceil(t), 0, top)
    return {"last": last, "curr": curr, "factor": f32(t - last)}


def advance(case):
    length, time, dt = f32(case["length"]), f32(case["time"]), f32(case["dt"])
    if case["wrapMode"] == 0:
        return {"time": min(f32(time + dt), length)}
    if case["wrapMode"] == 1:
        return {"time": math.fmod(f32(time + dt), length)}
    return {"time": time}


def cross_fade(case):
    duration, progress = f32(case["duration"]), f32(case["progress"])
    blending = case["last"] and case["curr"] and duration > 0 and duration >= progress
    # A fade without length is complete.
    factor = clamp(f32(progress / duration), 0.0, 1.0) if duration > 0 else 1.0
    vector = [1.0, factor, 0.0, 0.0] if blending else [0.0, 1.0, 0.0, 0.0]
    return {"blending": bool(blending), "factor": factor, "vector": vector}


def keywords(case):
    on = {"GPU_SKINNING_ANIMATION_QUALITY_LOW"}
    if case["quality"] == 0:
        on.add("GPU_SKINNING_ANIMATION_QUALITY_HIGH")
    if case["quality"] == 1:
        on.add("GPU_SKINNING_ANIMATION_QUALITY_MEDIUM")
    return {"keywords": sorted(on)}


def normalize(case):
    if not case["clip"]:
        return {"time": 0.0}
    return {"time": f32(clamp(f32(case["normalizedTime"]), 0.0, 1.0) * f32(case["length"]))}


RULES = {"frames": frame_data, "advance": advance, "crossFade": cross_fade, "keywords": keywords,
         "normalize": normalize}

table = json.load(open(sys.argv[1]))
for section, cases in table.items():
    for case in cases:
        case["expect"] = RULES[section](case)
print(json.dumps(table))
