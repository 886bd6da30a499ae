#!/usr/bin/env python3
"""Prints a version resource (wrestool --raw -t 16) as lines "name=value": the fixed numbers as
FILEVERSION and PRODUCTVERSION, then every string of its StringFileInfo."""
import struct
import sys


def blocks(data, start, end):
    """The child blocks of a VS_VERSIONINFO-style block: (key, value bytes, children span)."""
    offset = start
    while offset + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            break
        key_end = offset + 6
        while data[key_end : key_end + 2] != b"\0\0":
            key_end += 2
        key = data[offset + 6 : key_end].decode("utf-16-le")
        value_start = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = data[value_start : value_start + value_size]
        children = ((value_start + value_size + 3) & ~3, offset + length)
        yield key, kind, value, children
        offset = (offset + length + 3) & ~3


def main():
    data = sys.stdin.buffer.read()
    (root,) = list(blocks(data, 0, len(data)))[:1]
    key, _, fixed, (start, end) = root
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        sys.exit("not a version resource")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", fixed, 8)
    number = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    print(f"FILEVERSION={number(file_ms, file_ls)}")
    print(f"PRODUCTVERSION={number(product_ms, product_ls)}")
    for key, _, _, (s, e) in blocks(data, start, end):
        if key != "StringFileInfo":
            continue
        for table, _, _, (ts, te) in blocks(data, s, e):
            for name, _, value, _ in blocks(data, ts, te):
                print(f"{table}.{name}={value.decode('utf-16-le').rstrip(chr(0))}")


main()
