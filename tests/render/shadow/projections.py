"""Reference of the shadow, mirror and ghost projections, in plain Python.

Argument: one JSON object with "kind" and its inputs; prints JSON. Matrices
go in and out as lists of rows. Clip depth is -1..1, view space looks
down -z.

- "ortho_fit": "min", "max" (world box), "light_rotation" (x, y, z, w),
  "light_position", "bound_scale", "y_offset" -> "projection", "position"
  (shadow camera, world).
- "reflection": "plane" (nx, ny, nz, d) -> "matrix".
- "frustum": "corners" (view space), "near", "far" -> "projection".
- "oblique_depths": "projection", "plane" (camera space, n.p + d = 0) ->
  "depths": NDC depth of points on the plane in front of the camera.
"""
import itertools
import json
import math
import sys


def matmul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(len(b))) for c in range(len(b[0]))] for r in range(len(a))]


def apply(m, v):
    return [sum(m[r][k] * v[k] for k in range(len(v))) for r in range(len(m))]


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def rotation_matrix(q):
    x, y, z, w = q
    return [
        [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
        [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
        [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)],
    ]


def ortho(l, r, b, t, n, f):
    return [
        [2 / (r - l), 0, 0, -(r + l) / (r - l)],
        [0, 2 / (t - b), 0, -(t + b) / (t - b)],
        [0, 0, -2 / (f - n), -(f + n) / (f - n)],
        [0, 0, 0, 1],
    ]


def frustum(l, r, b, t, n, f):
    return [
        [2 * n / (r - l), 0, (r + l) / (r - l), 0],
        [0, 2 * n / (t - b), (t + b) / (t - b), 0],
        [0, 0, -(f + n) / (f - n), -2 * f * n / (f - n)],
        [0, 0, -1, 0],
    ]


def ortho_fit(a):
    rot = rotation_matrix(a["light_rotation"])
    rot_t = [list(col) for col in zip(*rot)]
    pos = a["light_position"]
    lo, hi = a["min"], a["max"]
    local = [apply(rot_t, [c[i] - pos[i] for i in range(3)]) for c in itertools.product(*zip(lo, hi))]
    mn = [min(p[i] for p in local) for i in range(3)]
    mx = [max(p[i] for p in local) for i in range(3)]
    s = a["bound_scale"]
    top = (mx[1] - mn[1]) * 0.5 * s
    right = (mx[0] - mn[0]) * 0.5 * s
    far = (mx[2] - mn[2]) + 0.1
    yo = min(max(a["y_offset"], 0.0), 1.0)
    camera_local = [(mx[0] + mn[0]) / 2, mn[1] + (mx[1] - mn[1]) * yo, mn[2] - 0.1]
    world = apply(rot, camera_local)
    return {"projection": ortho(-right, right, -top, top, 0.1, far),
            "position": [world[i] + pos[i] for i in range(3)]}


def reflection(a):
    n = a["plane"][:3]
    d = a["plane"][3]
    m = [[(1.0 if r == c else 0.0) - 2 * n[r] * n[c] for c in range(3)] + [-2 * d * n[r]] for r in range(3)]
    return {"matrix": m + [[0.0, 0.0, 0.0, 1.0]]}


def fitted_frustum(a):
    n = a["near"]
    xs = [n * c[0] / c[2] for c in a["corners"]]
    ys = [n * c[1] / c[2] for c in a["corners"]]
    return {"projection": frustum(-max(xs), -min(xs), -max(ys), -min(ys), n, a["far"])}


def oblique_depths(a):
    p = a["projection"]
    n, d = a["plane"][:3], a["plane"][3]
    # Two directions in the plane and its point nearest the origin.
    base = [-d * x / dot(n, n) for x in n]
    u = cross(n, [1.0, 0, 0] if abs(n[0]) < 0.9 else [0, 1.0, 0])
    u = [x / math.sqrt(dot(u, u)) for x in u]
    v = cross(n, u)
    depths = []
    for i, j in itertools.product(range(-2, 3), repeat=2):
        point = [base[k] + 0.5 * i * u[k] + 0.5 * j * v[k] for k in range(3)]
        if point[2] >= -1e-3:
            continue
        clip = apply(p, point + [1.0])
        depths.append(clip[2] / clip[3])
    return {"depths": depths}


KINDS = {"ortho_fit": ortho_fit, "reflection": reflection, "frustum": fitted_frustum,
         "oblique_depths": oblique_depths}

if __name__ == "__main__":
    request = json.loads(sys.argv[1])
    print(json.dumps(KINDS[request["kind"]](request)))
