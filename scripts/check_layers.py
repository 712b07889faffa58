#!/usr/bin/env python3
"""Checks the one-way layering of src/: every #include "dir/..." of a source
file must name a layer that its own layer may use. Run by `make test`.

The floors, top first, and what each layer may include (a layer may always
use itself):

    layer          may include
    app            every layer
    screens        ui, archive, description, instructions, platform, state
    ui             platform, state
    archive        archive/zip, platform, state
    description    platform, state
    instructions   platform, state
    archive/zip    state
    platform       state
    state          -

The screens are the only code above ui/ that draws. archive, description and
instructions stand side by side below the screens: none of them includes
another, ui/ or screens/.

`python3 check_layers.py --self-test` checks the checker on made-up trees.
"""
import pathlib
import re
import sys
import tempfile

ALLOWED = {
    "platform": {"state"},
    "state": set(),
    "ui": {"platform", "state"},
    "archive/zip": {"state"},
    "archive": {"archive/zip", "platform", "state"},
    "description": {"platform", "state"},
    "instructions": {"platform", "state"},
    "screens": {"ui", "archive/zip", "archive", "description", "instructions", "platform", "state"},
    "app": {"platform", "state", "ui", "archive/zip", "archive", "description", "instructions", "screens"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(relative: str) -> str | None:
    """The layer of a path below src/ (the longest matching layer name)."""
    for name in sorted(ALLOWED, key=len, reverse=True):
        if relative == name or relative.startswith(name + "/"):
            return name
    return None


def problems_in(src: pathlib.Path) -> list[str]:
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        relative = path.relative_to(src).as_posix()
        own = layer_of(relative)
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
            elif target == own or target in ALLOWED[own]:
                continue
            else:
                problems.append(f"{path}:{number}: {own} may not include {target} ({match.group(1)})")
    return problems


def self_test() -> int:
    """Each case: files of a made-up src/ and whether the layering holds."""
    cases = [
        ("the floors as they stand", {"screens/a.cpp": "ui/b.h description/c.h archive/d.h"}, True),
        ("description into ui", {"description/a.cpp": "ui/b.h"}, False),
        ("description into screens", {"description/a.h": "screens/b.h"}, False),
        ("archive into ui", {"archive/a.cpp": "ui/b.h"}, False),
        ("archive into screens", {"archive/a.cpp": "screens/b.h"}, False),
        ("instructions into ui", {"instructions/a.cpp": "ui/b.h"}, False),
        ("description into archive", {"description/a.cpp": "archive/b.h"}, False),
        ("archive into description", {"archive/a.cpp": "description/b.h"}, False),
        ("ui into screens", {"ui/a.cpp": "screens/b.h"}, False),
        ("screens into app", {"screens/a.cpp": "app/b.h"}, False),
        ("the archiver runs draw nothing", {"archive/run_archiver.cpp": "ui/modal.h"}, False),
    ]
    failed = 0
    for what, files, holds in cases:
        with tempfile.TemporaryDirectory() as root:
            src = pathlib.Path(root)
            for name, includes in files.items():
                (src / name).parent.mkdir(parents=True, exist_ok=True)
                (src / name).write_text("".join(f'#include "{target}"\n' for target in includes.split()))
            found = problems_in(src)
        if (not found) != holds:
            failed += 1
            print(f"self-test: {what}: expected {'no problem' if holds else 'a problem'}, found {found}")
    print(f"layering self-test: {failed} of {len(cases)} case(s) failed")
    return 1 if failed else 0


def main() -> int:
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        return self_test()
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = problems_in(src)
    for problem in problems:
        print(problem)
    print(f"layering: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
