#!/usr/bin/env python3
"""Prints every character the game can show: printable ASCII, and each other character of the
packaged resources' texts and of the sources' string literals (the status texts are in the code).
The browser build's font is cut down to these."""
import pathlib
import sys

chars = {chr(c) for c in range(0x20, 0x7F)}
for top in sys.argv[1:]:
    for path in pathlib.Path(top).rglob("*"):
        if path.suffix not in {".txt", ".json", ".cpp", ".h"} or not path.is_file():
            continue
        try:
            text = path.read_text(encoding="utf-8")
        except UnicodeDecodeError:
            continue
        chars.update(c for c in text if ord(c) > 0x7F and c.isprintable())
sys.stdout.write("".join(sorted(chars)))
