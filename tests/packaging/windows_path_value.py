#!/usr/bin/env python3
"""The user's PATH as regedit imports and exports it, so that a value of any length and its type
pass between the test and Wine's registry exactly, unit for unit.
  windows_path_value.py write <REG_SZ|REG_EXPAND_SZ|absent> <value file> <out.reg>
      a file for `regedit /S` that sets HKCU\\Environment's Path to the value file's text (UTF-8)
  windows_path_value.py read <exported.reg>
      prints the type of Path in a `regedit /E` export of HKCU\\Environment ("absent" without
      one), a line feed, and the value as UTF-8"""
import re
import sys

KEY = "[HKEY_CURRENT_USER\\Environment]"


def hex_of(text):
    data = (text + "\0").encode("utf-16-le")
    return ",".join(f"{b:02x}" for b in data)


def write(kind, value_file, out):
    text = open(value_file, encoding="utf-8").read()
    if kind == "absent":
        line = '"Path"=-'
    elif kind == "REG_SZ":
        line = f'"Path"=hex(1):{hex_of(text)}'
    elif kind == "REG_EXPAND_SZ":
        line = f'"Path"=hex(2):{hex_of(text)}'
    else:
        sys.exit(f"unknown type {kind}")
    with open(out, "w", encoding="utf-16") as f:
        f.write(f"Windows Registry Editor Version 5.00\r\n\r\n{KEY}\r\n{line}\r\n\r\n")


def unquote(text):
    return re.sub(r"\\(.)", r"\1", text)


def read(exported):
    raw = open(exported, "rb").read()
    text = raw.decode("utf-16") if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else raw.decode()
    text = re.sub(r"\\\r?\n\s*", "", text)  # continued lines
    inside = False
    for line in text.splitlines():
        if line.startswith("["):
            inside = line.strip().lower() == KEY.lower()
            continue
        if not inside or not line.lower().startswith('"path"='):
            continue
        value = line[len('"path"=') :]
        if value.startswith('"'):
            kind, text = "REG_SZ", unquote(value[1:-1])
        else:
            match = re.fullmatch(r"hex\((1|2)\):([0-9a-fA-F,]*)", value)
            if not match:
                sys.exit(f"Path is neither text nor expandable text: {value[:40]}")
            kind = "REG_SZ" if match.group(1) == "1" else "REG_EXPAND_SZ"
            data = bytes(int(b, 16) for b in match.group(2).split(",") if b)
            text = data.decode("utf-16-le")
            if text.endswith("\0"):
                text = text[:-1]
        sys.stdout.buffer.write(f"{kind}\n{text}".encode())
        return
    sys.stdout.write("absent\n")


if sys.argv[1] == "write":
    write(*sys.argv[2:5])
else:
    read(sys.argv[2])
