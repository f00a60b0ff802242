"""Reference of the entity version's root motion, in NumPy.

Plays clip 0 for some steps, then fades to clip 1, and prints the entity's
final position and rotation (x, y, z, w) as JSON. Each step moves along the
rotation before the step, then applies the Euler increment (radians, z then
x then y) on the left of the rotation, so the turn is about the parent's
axes. During the fade the two clips' steps are blended by progress /
duration.

Argument: one JSON object with "rotation" (start, x y z w), "dt", "before",
"duration", "after" and "clips" ([{"position": [..], "rotation": [..]}, ..]).
"""
import json
import sys

import numpy as np


def mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return np.array([aw * bx + ax * bw + ay * bz - az * by,
                     aw * by + ay * bw + az * bx - ax * bz,
                     aw * bz + az * bw + ax * by - ay * bx,
                     aw * bw - ax * bx - ay * by - az * bz])


def axis_angle(axis, radians):
    return np.append(np.asarray(axis, float) * np.sin(radians / 2), np.cos(radians / 2))


def euler(a):
    # z first, then x, then y, composed as rotations (not from the formula).
    return mul(axis_angle([0, 1, 0], a[1]), mul(axis_angle([1, 0, 0], a[0]), axis_angle([0, 0, 1], a[2])))


def rotate(q, v):
    conjugate = np.array([-q[0], -q[1], -q[2], q[3]])
    return mul(mul(q, np.append(v, 0.0)), conjugate)[:3]


args = json.loads(sys.argv[1])
clips = [(np.array(c["position"], float), np.array(c["rotation"], float)) for c in args["clips"]]
dt = args["dt"]
position = np.zeros(3)
rotation = np.array(args["rotation"], float)
last, curr, duration, progress = None, 0, 0.0, 0.0


def step():
    global position, rotation, progress
    to_v, to_r = clips[curr]
    blending = last is not None and duration > 0 and duration >= progress
    if blending:
        f = min(max(progress / duration, 0.0), 1.0)
        from_v, from_r = clips[last]
        v = from_v * dt + (to_v * dt - from_v * dt) * f
        a = from_r * dt + (to_r * dt - from_r * dt) * f
        progress += dt
    else:
        v, a = to_v * dt, to_r * dt
    position = position + rotate(rotation, v)
    rotation = mul(euler(a), rotation)


for _ in range(args["before"]):
    step()
last, curr, duration, progress = 0, 1, args["duration"], 0.0
for _ in range(args["after"]):
    step()
print(json.dumps({"position": position.tolist(), "rotation": rotation.tolist()}))
