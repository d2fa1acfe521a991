#!/usr/bin/env python3
"""Checks the include rules between the top folders of the tree.

    tools/check_layers.py [ROOT]      check the tree at ROOT (default: the repository)
    tools/check_layers.py --self-test check this script on planted violations

The rules:
  1. Only platform/ (and its tests, tests/platform/) includes SDL, OpenGL,
     EGL, curl, FreeType, fontconfig or epoxy headers.
  2. Nothing under vm/ includes system/.  Nothing under system/ includes vm/,
     except the script-library API and the machine's own libraries in vm/hll/
     (a script library written in system/ and the list of built-in libraries
     need them); everything else system/ needs of the machine goes through
     interfaces/.
  3. interfaces/ includes only base/ and interfaces/.
  4. base/ includes only base/ and platform/; platform/ only platform/.
  5. The include graph between the top folders has no loop.
  6. The engine's lower folders (platform/, base/, interfaces/, exdata/,
     media/, graphics/, vm/) include none of the upper subsystems: parts/,
     sound/, movie/, scene3d/.  One exception: graphics/ may include the 3D
     parameter sets (SHARED_3D_HEADERS), which the screen transitions draw
     with; those headers are header-only and include only base/ and
     interfaces/, so they add no edge to the folder graph.
  7. scene3d/ reaches the graphics engine only through interfaces/: it
     includes nothing of graphics/.
  8. Inside each folder of LOOP_FREE_FOLDERS the include graph between its
     subfolders has no loop (scene3d/: math and common at the bottom, then
     render, resources, model, particles, and scene on top; parts/: surface
     at the bottom, then core, the kind folders sprites, construction and
     flat, then gui, and scriptlib on top).

Each violation is printed as "file:line: message"; the exit status is 1 when
there is any, 0 otherwise.
"""

import os
import re
import shutil
import sys
import tempfile

SOURCE_FOLDERS = [
    "platform", "base", "interfaces", "exdata", "media", "graphics", "system", "vm", "scriptlibs", "devtools",
    "parts", "sound", "movie", "scene3d",
]
LOWER_FOLDERS = ("platform", "base", "interfaces", "exdata", "media", "graphics", "vm")
UPPER_FOLDERS = ("parts", "sound", "movie", "scene3d")
# Folders whose subfolders include each other in no loop.
LOOP_FREE_FOLDERS = ("scene3d", "parts")
# Folders whose sources are checked for rule 1 only.
OTHER_FOLDERS = ["tests", "bench", "fuzz", "tools", "samples"]
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".c")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
THIRD_PARTY = re.compile(
    r"^(SDL2?/|SDL[_.]|SDL$|GL/|GLES\d*/|EGL/|KHR/|curl/|ft2build\.h|freetype2?/|fontconfig/|epoxy/)")
# Header-only 3D parameter sets the graphics engine's transitions use.
SHARED_3D_HEADERS = (
    "scene3d/render/drawparam.h",
    "scene3d/render/renderparam.h",
    "scene3d/render/shaderparam.h",
)


def top_folder(path):
    return path.split("/", 1)[0]


def source_files(root):
    for folder in SOURCE_FOLDERS + OTHER_FOLDERS:
        base = os.path.join(root, folder)
        for directory, _, names in os.walk(base):
            for name in sorted(names):
                if name.endswith(EXTENSIONS):
                    full = os.path.join(directory, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/")


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1) == "<", match.group(2)


def check(root):
    problems = []
    edges = {}  # (from folder, to folder) -> first place
    inner_edges = {folder: {} for folder in LOOP_FREE_FOLDERS}  # folder -> (from, to subfolder) -> first place
    for path in sorted(source_files(root)):
        folder = top_folder(path)
        in_platform = folder == "platform" or path.startswith("tests/platform/")
        for number, system_include, target in includes(root, path):
            where = "%s:%d" % (path, number)
            if system_include or "/" not in target:
                if THIRD_PARTY.match(target) and not in_platform:
                    problems.append("%s: <%s> outside platform/" % (where, target))
                continue
            if folder not in SOURCE_FOLDERS:
                continue
            to = top_folder(target)
            if to not in SOURCE_FOLDERS:
                continue
            if folder == "vm" and to == "system":
                problems.append("%s: vm/ includes %s (go through interfaces/)" % (where, target))
            if folder == "system" and to == "vm" and not target.startswith("vm/hll/"):
                problems.append("%s: system/ includes %s (go through interfaces/)" % (where, target))
            if folder == "interfaces" and to not in ("interfaces", "base"):
                problems.append("%s: interfaces/ includes %s (only base/ and interfaces/)" % (where, target))
            if folder == "base" and to not in ("base", "platform"):
                problems.append("%s: base/ includes %s (only base/ and platform/)" % (where, target))
            if folder == "platform" and to != "platform":
                problems.append("%s: platform/ includes %s (only platform/)" % (where, target))
            shared = folder == "graphics" and target in SHARED_3D_HEADERS
            if folder in LOWER_FOLDERS and to in UPPER_FOLDERS and not shared:
                problems.append("%s: %s/ includes %s (a lower folder never reaches up)" % (where, folder, target))
            if path in SHARED_3D_HEADERS and to not in ("base", "interfaces"):
                problems.append("%s: %s is shared with graphics/ and includes only base/ and interfaces/" %
                                (where, path))
            if folder == "scene3d" and to == "graphics":
                problems.append("%s: scene3d/ includes %s (reach the graphics engine through interfaces/)" %
                                (where, target))
            if to != folder and not shared:
                edges.setdefault((folder, to), where)
            if to == folder and folder in inner_edges:
                source_sub, target_sub = sub_folder(path), sub_folder(target)
                if source_sub and target_sub and source_sub != target_sub:
                    inner_edges[folder].setdefault((source_sub, target_sub), where)
    problems.extend(loops(edges))
    for folder in LOOP_FREE_FOLDERS:
        problems.extend(loops(inner_edges[folder], "subfolders of %s/" % folder))
    return problems


def sub_folder(path):
    """The subfolder of the top folder a path lies in, or None for a file
    directly in the top folder."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 else None


def loops(edges, what="folders"):
    graph = {}
    for (a, b) in edges:
        graph.setdefault(a, set()).add(b)
    found = []
    state = {}  # folder -> 1 visiting, 2 done

    def visit(node, trail):
        state[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                cycle = trail[trail.index(nxt):] + [nxt]
                steps = ", ".join("%s -> %s at %s" % (a, b, edges[(a, b)]) for a, b in zip(cycle, cycle[1:]))
                found.append("include loop between %s: %s" % (what, steps))
            elif state.get(nxt) is None:
                visit(nxt, trail + [nxt])
        state[node] = 2

    for node in sorted(graph):
        if state.get(node) is None:
            visit(node, [node])
    return found


# ---- self-test -------------------------------------------------------------------
# Each planted line goes into a copy of the tree; the check must pass on the
# copy before and fail with it.
PLANTS = [
    ("system/hostapi/clipboard.cpp", "#include <SDL.h>", "outside platform/"),
    ("tests/system/mainsystem/boot_test.cpp", "#include <curl/curl.h>", "outside platform/"),
    ("vm/pages/page.cpp", '#include "system/mainsystem/mainsystem.h"', "vm/ includes"),
    ("system/mainsystem/mainsystem.cpp", '#include "vm/machine/jaffavm.h"', "system/ includes"),
    ("interfaces/ivm.h", '#include "vm/pages/page.h"', "interfaces/ includes"),
    ("base/path.cpp", '#include "interfaces/ivm.h"', "base/ includes"),
    ("devtools/debugfile/debugfile.cpp", '#include "system/mainsystem/mainsystem.h"', "include loop"),
    ("graphics/engine/graphengine.cpp", '#include "parts/core/partsnumber.h"', "never reaches up"),
    ("graphics/engine/graphengine.cpp", '#include "scene3d/render/shaderbinder.h"', "never reaches up"),
    ("scene3d/render/shaderbinder.cpp", '#include "graphics/engine/graphengine.h"', "scene3d/ includes"),
    ("scene3d/render/drawparam.h", '#include "scene3d/resources/polydata.h"', "shared with graphics/"),
    # Loops inside scene3d/: each planted include points down-up against an
    # edge the tree has.
    ("scene3d/render/frustum.cpp", '#include "scene3d/scene/scene.h"', "loop between subfolders of scene3d/"),
    ("scene3d/common/camera.cpp", '#include "scene3d/render/frustum.h"', "loop between subfolders of scene3d/"),
    ("scene3d/math/bezier.cpp", '#include "scene3d/render/shaderbinder.h"', "loop between subfolders of scene3d/"),
    ("scene3d/resources/polydata.cpp", '#include "scene3d/particles/particleeffect.h"',
     "loop between subfolders of scene3d/"),
    ("scene3d/model/mesh.cpp", '#include "scene3d/scene/scene.h"', "loop between subfolders of scene3d/"),
    # Loops inside parts/, the same way.
    ("parts/surface/coverage.cpp", '#include "parts/core/component.h"', "loop between subfolders of parts/"),
    ("parts/core/component.cpp", '#include "parts/sprites/cgsprite.h"', "loop between subfolders of parts/"),
    ("parts/core/engine.cpp", '#include "parts/flat/flatfilemanager.h"', "loop between subfolders of parts/"),
    ("parts/core/llparts.cpp", '#include "parts/construction/constructionsprite.h"',
     "loop between subfolders of parts/"),
    ("parts/sprites/cgsprite.cpp", '#include "parts/gui/button.h"', "loop between subfolders of parts/"),
    ("parts/flat/flatsprite.cpp", '#include "parts/gui/button.h"', "loop between subfolders of parts/"),
    ("parts/gui/button.cpp", '#include "parts/scriptlib/widgetaccess.h"', "loop between subfolders of parts/"),
    ("parts/core/component.cpp", '#include "parts/scriptlib/widgetaccess.h"', "loop between subfolders of parts/"),
]


def self_test(root):
    failures = []
    with tempfile.TemporaryDirectory(prefix="tazre-layers-") as work:
        for folder in SOURCE_FOLDERS + OTHER_FOLDERS:
            source = os.path.join(root, folder)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(work, folder),
                                ignore=lambda d, names: [n for n in names if os.path.isfile(os.path.join(d, n))
                                                         and not n.endswith(EXTENSIONS)])
        clean = check(work)
        if clean:
            failures.append("the copy of the tree does not pass: %s" % clean[0])
        # A planted loop needs an edge back: devtools -> system exists only
        # with system -> devtools, which the tree has.
        for path, line, expected in PLANTS:
            full = os.path.join(work, path)
            with open(full, encoding="utf-8") as f:
                original = f.read()
            with open(full, "w", encoding="utf-8") as f:
                f.write(line + "\n" + original)
            found = check(work)
            if not any(expected in problem for problem in found):
                failures.append("planting %r in %s was not reported as %r" % (line, path, expected))
            with open(full, "w", encoding="utf-8") as f:
                f.write(original)
    for failure in failures:
        print("self-test: " + failure)
    print("layering self-test: %d passed, %d failed" % (len(PLANTS) + 1 - len(failures), len(failures)))
    return 1 if failures else 0


def main(argv):
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test(here)
    root = argv[1] if len(argv) > 1 else here
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print("layering check: %d problem(s)" % len(problems))
        return 1
    print("layering check: the include rules hold")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
