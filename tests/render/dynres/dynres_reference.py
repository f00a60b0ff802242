"""Reference of the dynamic-resolution controller over scripted timings.

Argument: JSON {"target": frames per second, "frames": [timing or null,
...]} where a timing is {"gpu": ms, "cpu": ms, "present": ticks,
"complete": ticks}, the one the platform reports after that frame's
capture. Prints the scale factor after each frame as a list.
Plain Python in double; the factor is stored as a 32-bit float.
"""
import json
import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def clamp01(x):
    return min(max(x, 0.0), 1.0)


def run(target, frames):
    desired = 1000.0 / target
    scale = f32(1.0)
    can_update, done_init, until_init = False, False, 1
    frame_count, gpu, delta, counter = 0, 0.0, 0.0, 0
    history, pending, out = [], [], []
    for timing in frames:
        if timing is not None:
            pending.append(timing)
        if not done_init:
            if until_init == 0:
                can_update, done_init = True, True
            until_init -= 1
        if can_update:
            if frame_count == 0:
                frame_count = 1
            else:
                history += pending
                pending = []
                latest = history[-1] if history else None
                if latest is not None and latest["complete"] >= latest["present"]:
                    if gpu != 0:
                        delta = latest["gpu"] - gpu
                    gpu = latest["gpu"]
            headroom = desired - gpu
            if headroom < 0:
                counter = 0
                scale = f32(clamp01(scale + headroom / desired))
            elif delta > headroom:
                counter = 0
                scale = f32(clamp01(scale - delta / desired))
            else:
                if delta < 0:
                    counter += 10
                elif headroom > 0.06 * desired and delta < 0.035 * desired:
                    counter += 3
                if counter >= 360:
                    counter = 0
                    r = headroom / desired
                    t = 0.0 if r < 0.1 else (min(r, 0.5) - 0.1) / 0.4
                    scale = f32(clamp01(scale + 0.035 * (0.25 + 0.75 * clamp01(t))))
        out.append(scale)
    return out


args = json.loads(sys.argv[1])
json.dump(run(args["target"], args["frames"]), sys.stdout)
