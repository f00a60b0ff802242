"""Reference of the height fog's packed globals and of the additional
lights' attenuation terms, in float32 with NumPy.

Argument: JSON {"fog": [case, ..], "lights": [case, ..]}. A fog case has
"layers" (list of {enable, height, H, density, slider, falloff, start,
range}), "fogY", "cameraY" (or null) and the noise terms "noiseHeight",
"minH", "maxH", "scale", "exponent", "maskIntensity", "hasMask". A light
case has "range", and for spots "spot" and "inner" (degrees).
Prints {"fog": [{name: [4 floats]}], "lights": [[x, y, z, w]]}.
"""
import json
import sys

import numpy as np

f32 = np.float32


def collapsed(H, slider):
    slider = np.clip(f32(slider), f32(0), f32(1))
    low = np.log2(f32(0.0004)) / (f32(-0.6931472) * f32(H))
    high = f32(125) / f32(H)
    falloff = low + (high - low) * slider
    return falloff, -falloff * f32(H)


def fog(case):
    fog_y = f32(case["fogY"])
    ray, falloffs, max_obs, d1, d2 = [], [], [], [], []
    for s in case["layers"]:
        H = f32(s["H"])
        max_obs.append(fog_y + f32(s["height"]) + H)
        falloff = f32(s["falloff"])
        if H > 0 and s["enable"]:
            falloff, power = collapsed(H, s["slider"])
            ray.append(f32(s["density"]) * np.exp2(power))
        else:
            ray.append(f32(0))
        falloffs.append(falloff)
        if s["range"] > 0:
            d1.append(f32(1) / f32(s["range"]))
            d2.append(-f32(s["start"]) / f32(s["range"]))
        else:
            d1.append(f32(0))
            d2.append(f32(0))
    h = f32(case["noiseHeight"])
    cam = case["cameraY"]
    lo, hi = f32(case["minH"]), f32(case["maxH"])
    if cam is not None and f32(cam) < hi:
        t = f32(1) if hi == lo else np.clip((f32(cam) - lo) / (hi - lo), f32(0), f32(1))
        scaled = h * f32(case["scale"])
        h = scaled + (h - scaled) * t
    mask_on = 1.0 if f32(case["maskIntensity"]) > f32(0.0001) and case["hasMask"] else 0.0
    exponent = np.clip(f32(case["exponent"]), f32(0.000001), f32(1000))
    return {"ray": ray, "falloffs": falloffs, "maxObserver": max_obs, "depth1": d1, "depth2": d2,
            "noise": [h], "maskOn": [f32(mask_on)], "exponent": [exponent]}


def light(case):
    R = f32(case["range"]) * f32(case["range"])
    x = f32(1) / np.maximum(R, f32(0.0001))
    Rc = np.maximum(R, f32(0.0001))
    y = -Rc / (f32(0.64000005) * Rc - Rc)
    z, w = f32(0), f32(1)
    if "spot" in case:
        deg = f32(np.pi) / f32(180)
        cos_outer = np.cos(f32(case["spot"]) * f32(0.5) * deg)
        cos_inner = np.cos(f32(case["inner"]) * f32(0.5) * deg)
        z = f32(1) / np.maximum(cos_inner - cos_outer, f32(0.001))
        w = -cos_outer * z
    return [x, y, z, w]


args = json.loads(sys.argv[1])
out = {"fog": [{k: [float(v) for v in vals] for k, vals in fog(c).items()} for c in args["fog"]],
       "lights": [[float(v) for v in light(c)] for c in args["lights"]]}
print(json.dumps(out))
