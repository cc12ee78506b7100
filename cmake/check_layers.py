#!/usr/bin/env python3
"""Fails when a source file under src/ includes a header of a layer above it,
of a sibling folder on its own floor, or one its folder may never see.

The layers, bottom to top, are the FLOORS below; a file may include headers of
its own folder and of lower floors only. Headers are included by base name, so
every base name under src/ must be unique. Known violations that are still
being taken apart are listed in layer-exceptions.txt ("file -> header" per
line); a listed violation that is gone must be taken out of the list too, so
the list only ever shrinks.
"""
import pathlib
import re
import sys

FLOORS = [
    ["platform"],
    ["core"],
    ["dispensing"],
    ["database"],
    ["serial", "units", "exchange", "watchdog"],
    ["connectors", "reports", "dataview", "simulator"],
    ["hub"],
    # The window and the web interface: two views of the hub, side by side.
    ["gui", "web"],
    ["programs"],
]
# Folders that may not see a lower folder all the same.
NEVER = {("connectors", "serial"), ("connectors", "units")}

RANK = {folder: rank for rank, floor in enumerate(FLOORS) for folder in floor}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path: pathlib.Path, src: pathlib.Path) -> str:
    return path.relative_to(src).parts[0]


def main() -> int:
    src = pathlib.Path(sys.argv[1]).resolve()
    exceptions_file = pathlib.Path(sys.argv[2])
    stamp = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else None

    files = [p for p in src.rglob("*") if p.suffix in (".h", ".cpp") and p.is_file()]
    by_name: dict[str, list[pathlib.Path]] = {}
    for p in files:
        by_name.setdefault(p.name, []).append(p)

    problems = []
    for name, paths in sorted(by_name.items()):
        if len(paths) > 1 and name != "main.cpp":
            problems.append(f"two headers share the base name {name}: "
                            + ", ".join(str(p.relative_to(src)) for p in paths))

    unknown = sorted({folder_of(p, src) for p in files} - RANK.keys())
    for folder in unknown:
        problems.append(f"src/{folder} is on no floor: add it to FLOORS in {pathlib.Path(__file__).name}")

    allowed = set()
    if exceptions_file.exists():
        for line in exceptions_file.read_text().splitlines():
            line = line.split("#", 1)[0].strip()
            if line:
                allowed.add(line)

    seen_exceptions = set()
    for p in sorted(files):
        own = folder_of(p, src)
        if own not in RANK:
            continue
        for header in INCLUDE.findall(p.read_text(errors="replace")):
            targets = by_name.get(pathlib.PurePath(header).name)
            if not targets:
                continue  # generated (ui_*.h, moc) or outside src/
            other = folder_of(targets[0], src)
            if other == own or other not in RANK:
                continue
            upward = RANK[other] > RANK[own]
            sideways = RANK[other] == RANK[own]
            if not (upward or sideways or (own, other) in NEVER):
                continue
            key = f"{p.relative_to(src)} -> {pathlib.PurePath(header).name}"
            if key in allowed:
                seen_exceptions.add(key)
                continue
            how = "upwards" if upward else ("sideways" if sideways else "into a folder it may not see")
            problems.append(f"src/{p.relative_to(src)} includes {header} ({other}) {how}")

    for gone in sorted(allowed - seen_exceptions):
        problems.append(f"{exceptions_file.name} lists '{gone}', which no longer occurs: take it out")

    if problems:
        print("Layer check failed:", file=sys.stderr)
        for line in problems:
            print("  " + line, file=sys.stderr)
        return 1
    if stamp:
        stamp.write_text("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
