#!/usr/bin/env python3
"""The layering check: every include in src/ runs downward.

A file in src/<folder>/ may include headers of its own folder and of the folders
listed before it in LAYERS; src/main.cpp sits above them all. The README's layout
section and docs/architecture.md must name the folders in the same order.
Prints each upward include and exits 1 when there is one (or when an order differs).
Usage: check_layers.py [ROOT] (default: the tree this script belongs to).
"""
import re
import sys
from pathlib import Path

# The subsystem folders, lowest first. This table is the one statement of the order.
LAYERS = [
    "base",
    "core",
    "language",
    "options",
    "unify",
    "index",
    "clause",
    "inference",
    "simplify",
    "formula",
    "proof",
    "strategy",
    "search",
    "front",
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def upward_includes(src):
    """(file, line, text) of every include that is not downward."""
    rank = {name: i for i, name in enumerate(LAYERS)}
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        parts = path.relative_to(src).parts
        if len(parts) == 1:
            own = len(LAYERS)  # main.cpp and its kind: above every folder
        elif parts[0] in rank:
            own = rank[parts[0]]
        else:
            found.append((path, 0, f"folder {parts[0]} is not in the layer table"))
            continue
        for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or "/" not in m.group(1):
                continue
            target = m.group(1).split("/")[0]
            if target not in rank:
                if (src / target).is_dir():
                    found.append((path, n, f"{m.group(1)}: folder not in the layer table"))
                continue
            if rank[target] > own:
                found.append((path, n, f"includes {m.group(1)} from a higher layer"))
    return found


def stated_order(text, heading):
    """The layer names in backquotes in the section under heading, first mention order."""
    m = re.search(r"^#+ " + re.escape(heading) + r"\s*$(.*?)(?=^#+ |\Z)", text, re.M | re.S)
    if not m:
        return None
    names = []
    for word in re.findall(r"`(?:src/)?([a-z_]+)/?`", m.group(1)):
        if word in LAYERS and word not in names:
            names.append(word)
    return names


def main():
    # The tree to check: the one this script sits in, or the one given.
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    found = upward_includes(root / "src")
    for path, n, what in found:
        print(f"{path.relative_to(root)}:{n}: {what}")
    bad_docs = 0
    for doc, heading in (("README.md", "Layout"), ("docs/architecture.md", "Layers")):
        p = root / doc
        stated = stated_order(p.read_text(), heading) if p.exists() else None
        if stated != LAYERS:
            print(f"{doc}: the '{heading}' section does not name the layers in the order "
                  f"{' '.join(LAYERS)} (it names: {' '.join(stated or [])})")
            bad_docs += 1
    print(f"{len(found)} upward include(s)")
    return 1 if found or bad_docs else 0


if __name__ == "__main__":
    sys.exit(main())
