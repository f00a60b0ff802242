#!/usr/bin/python3
"""Writes a behaviour-tree configuration asset from a JSON description.

Usage: bt_encode.py DESCRIPTION_JSON [OUTPUT_FILE]   (stdout when no file)
       bt_encode.py @DESCRIPTION_FILE [OUTPUT_FILE]

{"root": 1, "count": <records by default>, "tail": "<hex>",
 "records": [{"config": "Framework.BehaviourTree.WaitConfig", "id": 1,
              "node": "Framework.BehaviourTree.Wait", "childs": [2, 3],
              "fields": [["f", 100.0], ["s", "text"], ["i", 7]],
              "configLength": <override>, "nodeLength": <override>,
              "childCount": <override>}]}
A field ["L", n] writes a bare 32-bit length n (for strings that lie).
"""
import json
import struct
import sys


def text(value, length=None):
    data = value.encode("utf-8")
    return struct.pack("<i", len(data) if length is None else length) + data


def record(r):
    out = text(r["config"], r.get("configLength"))
    out += struct.pack("<i", r["id"])
    out += text(r["node"], r.get("nodeLength"))
    childs = r.get("childs", [])
    out += struct.pack("<i", r.get("childCount", len(childs)))
    for child in childs:
        out += struct.pack("<i", child)
    for kind, value in r.get("fields", []):
        if kind == "f":
            out += struct.pack("<f", value)
        elif kind == "i":
            out += struct.pack("<i", value)
        elif kind == "L":
            out += struct.pack("<i", value)
        elif kind == "s":
            out += text(value)
        else:
            raise ValueError("unknown field kind " + kind)
    return out


def encode(description):
    records = description.get("records", [])
    out = struct.pack("<i", description.get("root", 0))
    out += struct.pack("<i", description.get("count", len(records)))
    for r in records:
        out += record(r)
    return out + bytes.fromhex(description.get("tail", ""))


def main():
    text = sys.argv[1]
    if text.startswith("@"):
        with open(text[1:], encoding="utf-8") as f:
            text = f.read()
    data = encode(json.loads(text))
    if len(sys.argv) > 2:
        with open(sys.argv[2], "wb") as f:
            f.write(data)
    else:
        sys.stdout.buffer.write(data)


if __name__ == "__main__":
    main()
