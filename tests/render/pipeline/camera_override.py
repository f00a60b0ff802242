"""Reference of a render-objects pass's camera override, in plain Python.

Argument: one JSON object with "fov" (degrees), "width", "height" (the pixel
rect), "near", "far", "view" (the camera's view matrix, rows), "offset"
(four numbers added to the view's fourth column), "flip" (y flipped for a
texture target) and "reversed_z". Prints JSON with "projection" (GPU form,
clip depth 0..1, 1..0 when reversed) and "view", both as rows.
"""
import json
import math
import sys


def perspective(fov, aspect, n, f):
    t = 1 / math.tan(math.radians(fov) / 2)
    return [
        [t / aspect, 0, 0, 0],
        [0, t, 0, 0],
        [0, 0, -(f + n) / (f - n), -2 * f * n / (f - n)],
        [0, 0, -1, 0],
    ]


def gpu(p, flip, reversed_z):
    p = [row[:] for row in p]
    if flip:
        p[1] = [-v for v in p[1]]
    scale = -0.5 if reversed_z else 0.5
    p[2] = [scale * a + 0.5 * b for a, b in zip(p[2], p[3])]
    return p


def main():
    a = json.loads(sys.argv[1])
    projection = gpu(perspective(a["fov"], a["width"] / a["height"], a["near"], a["far"]), a["flip"], a["reversed_z"])
    view = [row[:] for row in a["view"]]
    for r in range(4):
        view[r][3] += a["offset"][r]
    print(json.dumps({"projection": projection, "view": view}))


main()
