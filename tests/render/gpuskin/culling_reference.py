"""References of the GPU skinning culling, in NumPy.

"boxes": for each local box (centre, extents) and 4x4 matrix (rows), the
axis-aligned box enclosing its eight transformed corners.
"frustum": a perspective view-projection matrix (OpenGL clip depth) made
here from a look-at view and a field of view, and points classified by
the clip-space test -w <= x, y, z <= w; points within a small margin of a
face are left out.

Argument: "boxes" or "frustum"; prints JSON.
"""
import itertools
import json
import sys

import numpy as np


def trs(t, axis, degrees, s):
    axis = np.asarray(axis, float) / np.linalg.norm(axis)
    a = np.radians(degrees)
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    r = np.eye(3) + np.sin(a) * k + (1 - np.cos(a)) * k @ k
    m = np.eye(4)
    m[:3, :3] = r @ np.diag(s)
    m[:3, 3] = t
    return m


def boxes():
    cases = [
        ([0, 0, 0], [1, 1, 1], trs([0, 0, 0], [0, 1, 0], 0, [1, 1, 1])),
        ([1, 2, 3], [0.5, 1, 2], trs([10, -4, 2], [0, 1, 0], 45, [1, 1, 1])),
        ([0, 1, 0], [1, 2, 0.25], trs([0, 0, -5], [1, 1, 0], 30, [2, 0.5, 3])),
        ([-2, 0, 1], [3, 0.1, 1], trs([1, 1, 1], [0.2, -1, 0.7], 123, [-1, 2, 1])),
    ]
    out = []
    for c, e, m in cases:
        c, e = np.array(c, float), np.array(e, float)
        corners = [c + e * np.array(signs) for signs in itertools.product([-1, 1], repeat=3)]
        world = np.array([(m @ np.append(p, 1.0))[:3] for p in corners])
        lo, hi = world.min(axis=0), world.max(axis=0)
        out.append({"center": c.tolist(), "extents": e.tolist(), "matrix": m.tolist(),
                    "expectCenter": ((lo + hi) / 2).tolist(), "expectExtents": ((hi - lo) / 2).tolist()})
    return out


def frustum():
    eye, target, up = np.array([3.0, 2.0, 8.0]), np.array([0.0, 0.5, 0.0]), np.array([0.0, 1.0, 0.0])
    f = target - eye
    f /= np.linalg.norm(f)
    s = np.cross(f, up)
    s /= np.linalg.norm(s)
    u = np.cross(s, f)
    view = np.eye(4)
    view[0, :3], view[1, :3], view[2, :3] = s, u, -f
    view[:3, 3] = -view[:3, :3] @ eye
    fov, aspect, near, far = np.radians(60.0), 16 / 9, 0.5, 40.0
    t = 1 / np.tan(fov / 2)
    proj = np.array([[t / aspect, 0, 0, 0], [0, t, 0, 0],
                     [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)], [0, 0, -1, 0]])
    vp = proj @ view
    rng = np.random.default_rng(7)
    points = []
    for p in rng.uniform(-30, 30, size=(3000, 3)):
        clip = vp @ np.append(p, 1.0)
        w = clip[3]
        margin = min(w - abs(clip[0]), w - abs(clip[1]), w - abs(clip[2]))
        if abs(margin) < 1e-2 * max(1.0, abs(w)):
            continue
        points.append({"p": p.tolist(), "inside": bool(margin > 0)})
    return {"matrix": vp.tolist(), "points": points}


print(json.dumps(boxes() if sys.argv[1] == "boxes" else frustum()))
