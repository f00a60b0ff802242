"""Reference of the component player's root motion, in plain Python.

Plays clip 0, then cross-fades to clip 1, stepping the player's clock, and
prints the owner's final position and rotation (x, y, z, w) as JSON. Each
step moves along the owner's own axes, then turns about them by Euler
degrees (z, then x, then y); during the fade the two clips' steps are
blended by progress / duration.

Arguments: one JSON object with "yaw" (start, degrees), "dt", "before"
(steps before the fade), "duration", "after" (steps after it) and "clips"
([{"position": [..], "rotation": [..]}, ..]).
"""
import json
import math
import sys


def mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return [aw * bx + ax * bw + ay * bz - az * by,
            aw * by + ay * bw + az * bx - ax * bz,
            aw * bz + az * bw + ax * by - ay * bx,
            aw * bw - ax * bx - ay * by - az * bz]


def axis_angle(axis, degrees):
    half = math.radians(degrees) / 2
    return [a * math.sin(half) for a in axis] + [math.cos(half)]


def add(a, b):
    return [x + y for x, y in zip(a, b)]


def scale(a, s):
    return [x * s for x in a]


def euler(angles):
    x, y, z = angles
    return mul(axis_angle([0, 1, 0], y), mul(axis_angle([1, 0, 0], x), axis_angle([0, 0, 1], z)))


def rotate(q, v):
    conjugate = [-q[0], -q[1], -q[2], q[3]]
    return mul(mul(q, list(v) + [0.0]), conjugate)[:3]


args = json.loads(sys.argv[1])
clips = [(c["position"], c["rotation"]) for c in args["clips"]]
dt = args["dt"]
position = [0.0, 0.0, 0.0]
rotation = axis_angle([0, 1, 0], args["yaw"])
last, curr, duration, progress = None, 0, 0.0, 0.0


def step():
    global position, rotation, duration, progress
    blending = last is not None and duration > 0 and duration >= progress
    to_v, to_r = clips[curr]
    if blending:
        f = min(max(progress / duration, 0.0), 1.0)
        from_v, from_r = clips[last]
        v = [a * dt + (b * dt - a * dt) * f for a, b in zip(from_v, to_v)]
        r = [a * dt + (b * dt - a * dt) * f for a, b in zip(from_r, to_r)]
    else:
        v, r = scale(to_v, dt), scale(to_r, dt)
    position = add(position, rotate(rotation, v))
    rotation = mul(rotation, euler(r))
    rotation = scale(rotation, 1 / math.sqrt(sum(x * x for x in rotation)))
    if blending:
        progress += dt
    else:
        duration = progress = 0.0


for _ in range(args["before"]):
    step()
last, curr, duration, progress = 0, 1, args["duration"], 0.0
for _ in range(args["after"]):
    step()
print(json.dumps({"position": position, "rotation": rotation}))
