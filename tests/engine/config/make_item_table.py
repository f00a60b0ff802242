#!/usr/bin/python3
"""Writes the item table fixture in its two stored forms.

Binary: u32 row count, then per row: i32 id, u32 name length, UTF-8 name,
f32 price, u8 stackable. JSON: a list of objects with the same members.
Usage: make_item_table.py OUT_FOLDER
"""
import json
import struct
import sys

ROWS = [
    (1, "sword", 12.5, False),
    (2, "potion", 0.75, True),
    (3, "écu", 3.0, True),
]

out = sys.argv[1]
with open(out + "/items.bytes", "wb") as f:
    f.write(struct.pack("<I", len(ROWS)))
    for ident, name, price, stackable in ROWS:
        encoded = name.encode("utf-8")
        f.write(struct.pack("<iI", ident, len(encoded)))
        f.write(encoded)
        f.write(struct.pack("<fB", price, 1 if stackable else 0))
with open(out + "/items.json", "w", encoding="utf-8") as f:
    json.dump([{"id": i, "name": n, "price": p, "stackable": s} for i, n, p, s in ROWS], f, ensure_ascii=False)
