"""Writes the generated sources of the HarborKeeper package into a folder:
the module name lists, the English dictionary and the filler files tagged
for predownload (the same bytes on every build)."""
import hashlib
import shutil
import struct
import sys


def name_list(names):
    data = struct.pack('<i', len(names))
    for name in names:
        raw = name.encode('utf-8')
        data += struct.pack('<i', len(raw)) + raw
    return data


def dictionary(entries):
    data = b''
    for key, value in entries:
        for text in (key, value):
            raw = text.encode('utf-8')
            data += struct.pack('<i', len(raw)) + raw
    return data


def filler(seed, size):
    out = bytearray()
    block = seed.encode('utf-8')
    while len(out) < size:
        block = hashlib.sha256(block).digest()
        out += block
    return bytes(out[:size])


def main(source, module, out):
    shutil.copyfile(source + '/description.json', out + '/description.json')
    shutil.copyfile(module, out + '/GameStart.so')
    files = {
        'assembly_aotinfo.bytes': b'',
        'assembly_names.bytes': name_list(['GameStart']),
        'Sample_English.bytes': dictionary([('greeting', 'Welcome aboard, {0}! The harbour lights are on.')]),
        'seascape_near.bytes': filler('near', 1536 * 1024),
        'seascape_mid.bytes': filler('mid', 1024 * 1024),
        'seascape_far.bytes': filler('far', 512 * 1024),
    }
    for name, data in files.items():
        with open(out + '/' + name, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(*sys.argv[1:4])
