#!/usr/bin/env python3
"""Holds every #include of the tree to the layers of cmake/Atelier.cmake.

- No include climbs with '..': includes are written from the top of the tree.
- A file of a layer includes only headers of the layers it sees (ATELIER_LAYER_SEES_<layer>).
- Inside a layer a folder includes only itself and the folders before it in ATELIER_LAYER_ORDER_<layer>;
  a folder not listed comes after the listed ones, in name order; files at the top of a layer see
  every folder of it.

The compiler's include folders already stop an upward include by folder name; this also catches the
spellings they let through ('../../game/...', a same-layer cycle). Prints each offence as
FILE:LINE: why, and exits 1 when there is one.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TOP_FOLDERS = ("app", "common", "engine", "game", "server", "tools", "tests", "bench", "fuzz")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def cmake_lists(prefix):
    """{layer: [items]} from the set(<prefix><layer> ...) lines of cmake/Atelier.cmake."""
    text = open(os.path.join(ROOT, "cmake", "Atelier.cmake"), encoding="utf-8").read()
    found = {}
    for layer, items in re.findall(r"^\s*set\(" + prefix + r"(\w+)((?:\s+[\w-]+)*)\s*\)", text, re.M):
        found[layer] = items.split()
    return found


def sources():
    try:
        # Files not yet added count too, so a local run sees a new file before it is committed.
        out = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "*.cpp", "*.h",
                              "*.hpp", "*.cc"], cwd=ROOT, check=True, capture_output=True, text=True).stdout.split()
        return [f for f in out if f.split("/")[0] in TOP_FOLDERS]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for top in TOP_FOLDERS:
            for folder, _, names in os.walk(os.path.join(ROOT, top)):
                files += [os.path.relpath(os.path.join(folder, n), ROOT) for n in names
                          if n.endswith((".cpp", ".h", ".hpp", ".cc"))]
        return files


def main():
    sees = cmake_lists("ATELIER_LAYER_SEES_")
    orders = cmake_lists("ATELIER_LAYER_ORDER_")

    def rank(layer, parts):
        """Where a file's folder stands in its layer: files at the top of the layer stand last."""
        if len(parts) < 3:
            return (2, "")
        listed = orders.get(layer, [])
        if parts[1] in listed:
            return (0, listed.index(parts[1]))
        return (1, parts[1])

    offences = []
    for path in sorted(sources()):
        parts = path.split("/")
        layer = parts[0] if parts[0] in sees else None
        try:
            lines = open(os.path.join(ROOT, path), encoding="utf-8", errors="replace").read().splitlines()
        except OSError:
            continue
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(2).strip()
            where = f"{path}:{number}"
            if ".." in included.split("/"):
                offences.append(f"{where}: #include \"{included}\" climbs with '..'; write it from the top of "
                                f"the tree")
                continue
            if not layer:
                continue
            target = included.split("/")
            if target[0] not in TOP_FOLDERS or not os.path.exists(os.path.join(ROOT, included)):
                continue  # a system or third-party header, or one beside the file
            if target[0] not in sees[layer]:
                offences.append(f"{where}: {included} is in {target[0]}/, which the {layer} layer does not see "
                                f"(it sees {', '.join(sees[layer])})")
            elif target[0] == layer and len(target) >= 3 and target[1] != parts[1]:
                if rank(layer, target) > rank(layer, parts):
                    offences.append(f"{where}: {layer}/{parts[1]} includes {included}, which stands above it in "
                                    f"the {layer} layer ({' < '.join(orders.get(layer, []))})")
    for offence in offences:
        print(offence)
    if offences:
        print(f"layers: {len(offences)} includes break the layers (cmake/Atelier.cmake, CONTRIBUTING.md)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
