#!/usr/bin/python3
"""Writes seeded grid maps and scenarios in the grid-benchmark text format.

Usage: grid_maps.py OUTPUT_FOLDER [small|all]

Maps (.map): "type octile", "height H", "width W", "map", then H rows of
'.' (open) and '@' (blocked); row r is grid y = r. Scenarios (.scen):
"version 1", then tab-separated lines of bucket, map file, width, height,
start x, start y, goal x, goal y and the optimal length, from a Dijkstra
with straight steps 1 and diagonal steps sqrt(2) that cuts no corner.
"""
import heapq
import math
import os
import random
import sys

SQRT2 = math.sqrt(2.0)
STEPS = [(0, 1, 1.0), (1, 1, SQRT2), (1, 0, 1.0), (1, -1, SQRT2),
         (0, -1, 1.0), (-1, -1, SQRT2), (-1, 0, 1.0), (-1, 1, SQRT2)]


def random_map(rng, w, h, blocked):
    return [[rng.random() >= blocked for _ in range(w)] for _ in range(h)]


def maze_map(rng, w, h):
    """Corridors one cell wide, carved by a depth-first walk on odd cells."""
    grid = [[False] * w for _ in range(h)]
    cw, ch = (w - 1) // 2, (h - 1) // 2
    seen = [[False] * cw for _ in range(ch)]
    stack = [(0, 0)]
    seen[0][0] = True
    grid[1][1] = True
    while stack:
        x, y = stack[-1]
        options = [(dx, dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                   if 0 <= x + dx < cw and 0 <= y + dy < ch and not seen[y + dy][x + dx]]
        if not options:
            stack.pop()
            continue
        dx, dy = rng.choice(options)
        nx, ny = x + dx, y + dy
        seen[ny][nx] = True
        grid[2 * y + 1 + dy][2 * x + 1 + dx] = True
        grid[2 * ny + 1][2 * nx + 1] = True
        stack.append((nx, ny))
    return grid


def room_map(rng, w, h, room):
    """Square rooms behind walls, each wall with a few doors."""
    grid = [[True] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if x % room == 0 or y % room == 0:
                grid[y][x] = False
    for y in range(0, h, room):
        for x0 in range(0, w, room):
            for _ in range(2):
                x = x0 + rng.randrange(1, room)
                if x < w:
                    grid[y][x] = True
    for x in range(0, w, room):
        for y0 in range(0, h, room):
            for _ in range(2):
                y = y0 + rng.randrange(1, room)
                if y < h:
                    grid[y][x] = True
    return grid


def dijkstra(grid, sx, sy):
    h, w = len(grid), len(grid[0])
    dist = {(sx, sy): 0.0}
    queue = [(0.0, sx, sy)]
    done = set()
    while queue:
        d, x, y = heapq.heappop(queue)
        if (x, y) in done:
            continue
        done.add((x, y))
        for dx, dy, cost in STEPS:
            nx, ny = x + dx, y + dy
            if not (0 <= nx < w and 0 <= ny < h) or not grid[ny][nx]:
                continue
            if dx and dy and not (grid[y][nx] and grid[ny][x]):
                continue
            nd = d + cost
            if nd < dist.get((nx, ny), math.inf):
                dist[(nx, ny)] = nd
                heapq.heappush(queue, (nd, nx, ny))
    return dist


def open_cell(rng, grid):
    h, w = len(grid), len(grid[0])
    while True:
        x, y = rng.randrange(w), rng.randrange(h)
        if grid[y][x]:
            return x, y


def write(folder, name, grid, rng, sources, goals):
    h, w = len(grid), len(grid[0])
    with open(os.path.join(folder, name + ".map"), "w") as f:
        f.write("type octile\nheight %d\nwidth %d\nmap\n" % (h, w))
        for row in grid:
            f.write("".join("." if c else "@" for c in row) + "\n")
    with open(os.path.join(folder, name + ".scen"), "w") as f:
        f.write("version 1\n")
        for _ in range(sources):
            sx, sy = open_cell(rng, grid)
            dist = dijkstra(grid, sx, sy)
            reachable = sorted(dist)
            for _ in range(goals):
                gx, gy = reachable[rng.randrange(len(reachable))]
                length = dist[(gx, gy)]
                f.write("%d\t%s.map\t%d\t%d\t%d\t%d\t%d\t%d\t%.8f\n"
                        % (int(length // 4), name, w, h, sx, sy, gx, gy, length))


def main():
    folder = sys.argv[1]
    which = sys.argv[2] if len(sys.argv) > 2 else "all"
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(20261227)
    write(folder, "random64", random_map(rng, 64, 64, 0.10), rng, 3, 10)
    write(folder, "random128", random_map(rng, 128, 96, 0.25), rng, 2, 10)
    write(folder, "maze63", maze_map(rng, 63, 63), rng, 2, 10)
    write(folder, "rooms128", room_map(rng, 128, 128, 16), rng, 2, 10)
    if which == "all":
        write(folder, "random512", random_map(rng, 512, 512, 0.40), rng, 1, 10)
        write(folder, "maze512", maze_map(rng, 511, 511), rng, 1, 10)
        write(folder, "rooms512", room_map(rng, 512, 512, 32), rng, 1, 10)


if __name__ == "__main__":
    main()
