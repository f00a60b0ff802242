"""Reference of the cover specular light direction, with NumPy.

Each case gives the main light's Euler angles (degrees; none without a
light) and the height and rotation offsets. The light's rotation matrix is
composed about z, then x, then y; its angles are read back from that matrix
in 0..360, the offsets added to x and y, and the negated forward axis
(0, 0, 1) turned by the matrix of (x, y, 0) is printed, one [x, y, z] per
case, as JSON.

Argument: JSON list of {"light": [x, y, z] or null, "height": h, "rotation": r}.
"""
import json
import sys

import numpy as np


def rx(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def ry(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def rz(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def euler_matrix(x, y, z):
    x, y, z = np.radians([x, y, z])
    return ry(y) @ rx(x) @ rz(z)


def read_euler(m):
    x = np.arcsin(np.clip(-m[1, 2], -1.0, 1.0))
    y = np.arctan2(m[0, 2], m[2, 2])
    return np.degrees(x) % 360.0, np.degrees(y) % 360.0


out = []
for case in json.loads(sys.argv[1]):
    height, rotation = case["height"], case["rotation"]
    if case["light"] is not None:
        lx, ly = read_euler(euler_matrix(*case["light"]))
        height, rotation = height + lx, rotation + ly
    d = -(euler_matrix(height, rotation, 0.0) @ np.array([0.0, 0.0, 1.0]))
    out.append([float(v) for v in d])
print(json.dumps(out))
