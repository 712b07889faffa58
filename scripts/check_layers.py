#!/usr/bin/env python3
"""Checks the one-way layering of src/: every #include "dir/..." of a source
file must name a layer that its own layer may use. Run by `make test`.

The allowed directions, stated once (a layer may always use itself):

    layer          may include
    platform       state
    state          -
    ui             platform, state
    archive/zip    state
    archive        archive/zip, ui, platform, state
    description    archive, ui, platform, state
    instructions   ui, platform, state
    app            every layer
"""
import pathlib
import re
import sys

ALLOWED = {
    "platform": {"state"},
    "state": set(),
    "ui": {"platform", "state"},
    "archive/zip": {"state"},
    "archive": {"archive/zip", "ui", "platform", "state"},
    "description": {"archive", "ui", "platform", "state"},
    "instructions": {"ui", "platform", "state"},
    "app": {"platform", "state", "ui", "archive/zip", "archive", "description", "instructions"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(relative: str) -> str | None:
    """The layer of a path below src/ (the longest matching layer name)."""
    for name in sorted(ALLOWED, key=len, reverse=True):
        if relative == name or relative.startswith(name + "/"):
            return name
    return None


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        own = layer_of(path.relative_to(src).as_posix())
        if own is None:
            problems.append(f"{path}: not in any layer")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = layer_of(match.group(1))
            if target is None:
                problems.append(f"{path}:{number}: includes {match.group(1)}, which is in no layer")
            elif target != own and target not in ALLOWED[own]:
                problems.append(f"{path}:{number}: {own} may not include {target} ({match.group(1)})")
    for problem in problems:
        print(problem)
    print(f"layering: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
