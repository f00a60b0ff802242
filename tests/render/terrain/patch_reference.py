"""Reference of the ten terrain patch grids, in float32 with NumPy.

Argument: a JSON list of resolutions R. Prints {R: {type name: {"vertices":
[x, y, z, ...], "colors": [r, g, b, a, ...], "triangles": [...], "bounds":
[cx, cy, cz, ex, ey, ez]}}} built from the grid formulas.
"""
import json
import sys

import numpy as np

f32 = np.float32

# name, lower, x, z, last column pushed out, last row pushed out
SHAPES = [
    ("Interior", 0, 0, 0, False, False),
    ("Fat", 1, 1, 1, False, False),
    ("FatX", 0, 1, 0, False, False),
    ("FatXSlimZ", 0, 1, -1, False, False),
    ("FatXOuter", 0, 1, 0, True, False),
    ("FatXZ", 0, 1, 1, False, False),
    ("FatXZOuter", 0, 1, 1, True, True),
    ("SlimX", 0, -1, 0, False, False),
    ("SlimXZ", 0, -1, -1, False, False),
    ("SlimXFatZ", 0, -1, 1, False, False),
]

PALETTE = np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]], dtype=f32)


def lines(n, lo, hi, outer):
    idx = np.arange(n, dtype=f32)
    out = lo + (hi - lo) * idx / f32(n - 1)
    if outer:
        out[-1] = out[-1] * f32(100)
    return out.astype(f32)


def patch(r, lower, ax, bz, outer_x, outer_z):
    c = f32(1) / f32(r)
    nz, nx = r + 1 + lower + bz, r + 1 + lower + ax
    zs = lines(nz, f32(-0.5) - c * f32(lower), f32(0.5) + c * f32(bz), outer_z)
    xs = lines(nx, f32(-0.5) - c * f32(lower), f32(0.5) + c * f32(ax), outer_x)
    gx, gz = np.meshgrid(xs, zs)  # rows are z, columns x
    verts = np.stack([gx.ravel(), np.zeros(nx * nz, dtype=f32), gz.ravel()], axis=1)
    w = np.repeat(np.arange(nz), nx)
    k = np.tile(np.arange(nx), nz)
    o = 2 * ((w - lower + 2) % 2)
    colors = PALETTE[(o + k - lower + 4) % 4]
    tris = []
    for i in range(nz - 1):
        for q in range(nx - 1):
            t = i * nx + q
            v, u = t + 1, t + nx
            tris += [u + 1, v, t, t, u, u + 1] if (i + q) % 2 == 0 else [u + 1, v, u, t, u, v]
    lo, hi = verts.min(axis=0), verts.max(axis=0)
    centre = (lo + hi) * f32(0.5)
    ext = (hi - lo) * f32(0.5)
    ext[0] += c
    ext[2] += c
    ext[1] = f32(100)
    return {
        "vertices": [float(v) for v in verts.ravel()],
        "colors": [float(v) for v in colors.ravel()],
        "triangles": tris,
        "bounds": [float(v) for v in np.concatenate([centre, ext])],
    }


def main():
    out = {}
    for r in json.loads(sys.argv[1]):
        out[str(r)] = {s[0]: patch(r, *s[1:]) for s in SHAPES}
    json.dump(out, sys.stdout)


main()
