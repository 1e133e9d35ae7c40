#!/usr/bin/env python3
"""Checks the console's library layers.

Reads every CMakeLists.txt of the program folders (the libraries, their
sources and their links) and every quoted #include of their sources, and
fails when
  - two libraries link each other, directly or through others (a cycle);
  - a source includes a header of a library that its library does not link
    (directly, or through a PUBLIC link of a linked library);
  - a library links or includes a library of a higher layer than its own;
  - a library links the application library (nothing links it);
  - a library links a library (or a Qt module) PUBLIC that none of its
    headers includes, or PRIVATE one that a header of it includes: a link
    is PUBLIC exactly when the library's own headers need it.

Usage: tools/check-layers.py [--root FOLDER] [--qt-headers FOLDER]

The Qt modules' scope is checked when Qt's headers are found (--qt-headers,
else the usual places of a Debian install).

To add a library: put it in a folder that LAYERS already names and it takes
that folder's layer. A new folder gets a line in LAYERS, at the height it
belongs; a library that sits apart from its folder's layer is named in
LAYERS by its target name.
"""

import argparse
import os
import re
import sys

# The layers, lowest first. A library may use libraries of its own layer and
# of the layers below it, never those above. Each layer is selected by
# folders (relative to the top of the repository, ending in "/") and by target
# names; the most specific selector wins: a target name before a folder, a
# deeper folder before a shallower one. Folders that do not exist yet are
# fine: libraries added there later take their place here.
LAYERS = [
    ("core",      ["tessra_core", "resources/"]),
    ("platform",  ["src/platform/"]),
    ("link",      ["src/hw/"]),
    # The services of src/main/core that need the link's channel capacity,
    # and the undo stack that every subsystem pushes onto.
    ("services",  ["src/main/core/", "tessra_undo"]),
    ("fixtures",  ["src/main/fixtures/"]),
    ("memories",  ["src/main/memories/"]),
    ("engine",    ["src/main/engine/", "src/main/effects/"]),
    ("net",       ["src/main/net/", "src/main/streaming/"]),
    ("scheduler", ["src/main/scheduler/"]),
    ("gui",       ["src/gui/"]),
    ("simulator", ["src/hw/sim/"]),
    ("app",       ["src/main/app/"]),
    ("programs",  ["Test/src/"]),
]

# The folders whose CMakeLists.txt files are read; tests and benchmarks may
# link and include anything.
PROGRAM_FOLDERS = ["resources", "src", "Test/src"]

# The one library that wires the program; no library links it.
APP_LIBRARY = "tessra_app"

SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".ui", ".qrc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE_RE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.MULTILINE)
QT_HEADER_PLACES = ["/usr/include/x86_64-linux-gnu/qt5", "/usr/include/aarch64-linux-gnu/qt5",
                    "/usr/include/arm-linux-gnueabihf/qt5", "/usr/include/qt5"]
COMMAND_RE = re.compile(r"\b(set|add_library|add_executable|target_link_libraries|target_sources)\s*\(([^()]*)\)",
                        re.IGNORECASE | re.DOTALL)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}


class Target:
    def __init__(self, name, folder, kind):
        self.name = name
        self.folder = folder  # relative to the root, with "/" separators
        self.kind = kind  # "library" or "program"
        self.sources = []  # relative paths
        self.links = {}  # target name -> "PUBLIC" / "PRIVATE" / "INTERFACE"
        self.layer = None


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] if not line.lstrip().startswith("#") else "" for line in text.splitlines())


def read_targets(root):
    targets = {}
    problems = []
    for top in PROGRAM_FOLDERS:
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for folder, _, files in sorted(os.walk(base)):
            if "CMakeLists.txt" not in files:
                continue
            rel_folder = os.path.relpath(folder, root).replace(os.sep, "/")
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                text = strip_comments(f.read())
            variables = {"PROJECT_SOURCE_DIR": root, "CMAKE_SOURCE_DIR": root, "CMAKE_CURRENT_SOURCE_DIR": folder}
            for command, args in COMMAND_RE.findall(text):
                words = [expand(word, variables) for word in args.split()]
                if not words:
                    continue
                command = command.lower()
                name = words[0]
                if command == "set":
                    if len(words) == 2:
                        variables[name] = words[1]
                elif command in ("add_library", "add_executable"):
                    if name in targets:
                        problems.append(f"{rel_folder}/CMakeLists.txt: target {name} is defined twice")
                    target = Target(name, rel_folder, "library" if command == "add_library" else "program")
                    targets[name] = target
                    add_sources(target, root, folder, words[1:])
                elif command == "target_sources" and name in targets:
                    add_sources(targets[name], root, folder, words[1:])
                elif command == "target_link_libraries" and name in targets:
                    scope = "PUBLIC"
                    for word in words[1:]:
                        if word.upper() in LINK_KEYWORDS:
                            scope = word.upper()
                        else:
                            targets[name].links[word] = scope
    return targets, problems


def expand(word, variables):
    """Expands the ${NAME} references that the file set to one value."""
    return re.sub(r"\$\{(\w+)\}", lambda m: variables.get(m.group(1), m.group(0)), word)


def add_sources(target, root, folder, words):
    for word in words:
        if word.upper() in ("STATIC", "SHARED", "OBJECT", "INTERFACE", "PUBLIC", "PRIVATE", "WIN32", "EXCLUDE_FROM_ALL"):
            continue
        path = word if os.path.isabs(word) else os.path.join(folder, word)
        if word.endswith(SOURCE_EXTENSIONS):
            target.sources.append(os.path.relpath(os.path.normpath(path), root).replace(os.sep, "/"))


def layer_of(target):
    """The layer index of a target, or None when no selector matches."""
    best = None  # (specificity, index)
    for index, (_, selectors) in enumerate(LAYERS):
        for selector in selectors:
            if selector.endswith("/"):
                if (target.folder + "/").startswith(selector):
                    specificity = len(selector)
                else:
                    continue
            elif selector == target.name:
                specificity = 10000
            else:
                continue
            if best is None or specificity > best[0]:
                best = (specificity, index)
    return None if best is None else best[1]


def header_listers(targets):
    """Maps each header's file name to the targets that list it."""
    listers = {}
    for target in targets.values():
        for source in target.sources:
            name = os.path.basename(source)
            if name.endswith(".ui"):
                name = "ui_" + name[:-3] + ".h"
            elif not name.endswith((".h", ".hpp")):
                continue
            listers.setdefault(name, {})[target.name] = os.path.dirname(source)
    return listers


def header_owners(root, targets, listers, problems):
    """Maps each header's file name to the library that owns it: the one of
    its folder that lists it, else the one library of its folder, else the
    one that lists it. (The hardware test program compiles the link's
    sources a second time; those headers stay the link's.)"""
    by_folder = {}
    for target in targets.values():
        if target.kind == "library":
            by_folder.setdefault(target.folder, []).append(target)
    owners = {}
    for name, listed in listers.items():
        homes = set(listed.values())
        home_listers = [targets[t] for t, home in listed.items() if targets[t].folder == home]
        if len(home_listers) > 1:
            problems.append(f"{home_listers[0].folder}/{name}: header listed by "
                            + " and ".join(t.name for t in home_listers))
        if home_listers:
            owners[name] = home_listers[0]
            continue
        home_libraries = [t for home in homes for t in by_folder.get(home, [])]
        owners[name] = home_libraries[0] if len(home_libraries) == 1 else targets[sorted(listed)[0]]
    # A header that no library lists belongs to the one library of its folder.
    for folder, folder_targets in by_folder.items():
        path = os.path.join(root, folder)
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".hpp")) or name in owners:
                continue
            if len(folder_targets) == 1:
                owners[name] = folder_targets[0]
            else:
                problems.append(f"{folder}/{name}: header of no library; list it in one of "
                                + ", ".join(t.name for t in folder_targets))
    return owners


def find_cycles(targets):
    """Every cycle of the link graph, each as a list of target names."""
    cycles = []
    state = {}
    stack = []

    def visit(name):
        state[name] = "open"
        stack.append(name)
        for dep in sorted(targets[name].links):
            if dep not in targets:
                continue
            if state.get(dep) == "open":
                cycles.append(stack[stack.index(dep):] + [dep])
            elif dep not in state:
                visit(dep)
        stack.pop()
        state[name] = "done"

    for name in sorted(targets):
        if name not in state:
            visit(name)
    return cycles


def visible_libraries(targets, name):
    """The libraries whose headers a target may include: itself, what it
    links, and what those pass on through PUBLIC or INTERFACE links."""
    visible = {name}
    pending = list(targets[name].links)
    while pending:
        dep = pending.pop()
        if dep in visible or dep not in targets:
            continue
        visible.add(dep)
        pending.extend(d for d, scope in targets[dep].links.items() if scope != "PRIVATE")
    return visible


def includes_of(root, source, pattern=INCLUDE_RE):
    """(line, included name) of each include of a source; none when the
    source is missing."""
    path = os.path.join(root, source)
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    return [(text.count("\n", 0, m.start()) + 1, m.group(1)) for m in pattern.finditer(text)]


def find_qt_headers(given):
    """Qt's header folder (the one holding QtCore/, QtWidgets/, ...), or None."""
    for place in ([given] if given else QT_HEADER_PLACES):
        if place and os.path.isdir(os.path.join(place, "QtCore")):
            return place
    return None


def qt_modules_of(qt_headers, header, cache):
    """The Qt link targets ("Qt5::Widgets", ...) whose module holds header."""
    if header not in cache:
        modules = set()
        for module in os.listdir(qt_headers):
            if module.startswith("Qt") and os.path.isfile(os.path.join(qt_headers, module, header)):
                modules.add("Qt5::" + module[2:])
        cache[header] = modules
    return cache[header]


def own_headers(root, target, owners, listers):
    """The headers a library offers: those it lists, and those of its folder
    that belong to it without being listed."""
    headers = [s for s in target.sources if s.endswith((".h", ".hpp"))]
    path = os.path.join(root, target.folder)
    if os.path.isdir(path):
        for name in sorted(os.listdir(path)):
            if name.endswith((".h", ".hpp")) and name not in listers and owners.get(name) is target:
                headers.append(f"{target.folder}/{name}")
    return headers


def check_link_scopes(root, targets, owners, listers, qt_headers):
    """A link is PUBLIC exactly when a header of the library includes a
    header of the linked library (its users then need it too); a program's
    links are all PRIVATE."""
    problems = []
    qt_cache = {}
    for target in sorted(targets.values(), key=lambda t: t.name):
        links = {dep: scope for dep, scope in target.links.items()
                 if dep in targets or (qt_headers and dep.startswith("Qt5::"))}
        if target.kind == "program":
            for dep in sorted(d for d, scope in links.items() if scope != "PRIVATE"):
                problems.append(f"{target.folder}/CMakeLists.txt: program {target.name} links {dep} {links[dep]}; "
                                "a program's links are PRIVATE")
            continue
        needed = {}  # linked dependency -> first "header:line includes X" that needs it
        for header in own_headers(root, target, owners, listers):
            for line, included in includes_of(root, header):
                name = os.path.basename(included)
                owner = owners.get(name)
                if owner is None or owner is target or target.name in listers.get(name, {}):
                    continue
                for dep in set(listers.get(name, {})) | {owner.name}:
                    if dep in links and dep not in needed:
                        needed[dep] = f"{header}:{line} includes {name}"
            for line, included in (includes_of(root, header, SYSTEM_INCLUDE_RE) if qt_headers else []):
                for dep in qt_modules_of(qt_headers, included, qt_cache):
                    if dep in links and dep not in needed:
                        needed[dep] = f"{header}:{line} includes <{included}>"
        for dep in sorted(links):
            if links[dep] == "PRIVATE" and dep in needed:
                problems.append(f"{needed[dep]} of {dep}, which {target.name} links PRIVATE; "
                                "a dependency of a header is linked PUBLIC")
            elif links[dep] != "PRIVATE" and dep not in needed:
                problems.append(f"{target.folder}/CMakeLists.txt: {target.name} links {dep} {links[dep]}, "
                                "but no header of it includes one of that library; link it PRIVATE")
    return problems


def check(root, qt_headers=None):
    targets, problems = read_targets(root)
    if not targets:
        return [f"no libraries found under {root}"]

    for target in targets.values():
        target.layer = layer_of(target)
        if target.layer is None:
            problems.append(f"{target.folder}: {target.name} has no layer; add its folder or name to LAYERS "
                            f"in {os.path.relpath(__file__, root) if __file__.startswith(root) else 'check-layers.py'}")

    for cycle in find_cycles(targets):
        problems.append("link cycle: " + " -> ".join(cycle))

    def describe(target):
        return f"{target.name} (layer {LAYERS[target.layer][0]})" if target.layer is not None else target.name

    for target in sorted(targets.values(), key=lambda t: t.name):
        for dep_name in sorted(target.links):
            dep = targets.get(dep_name)
            if dep is None:
                continue
            if dep.name == APP_LIBRARY and target.kind == "library":
                problems.append(f"{target.folder}/CMakeLists.txt: {target.name} links {APP_LIBRARY}; "
                                "nothing links the application, it wires everything")
            if target.layer is not None and dep.layer is not None and dep.layer > target.layer:
                problems.append(f"{target.folder}/CMakeLists.txt: {describe(target)} links {describe(dep)}, "
                                "a layer above it")

    listers = header_listers(targets)
    owners = header_owners(root, targets, listers, problems)
    folders = {t.folder for t in targets.values()}
    for target in sorted(targets.values(), key=lambda t: t.name):
        visible = visible_libraries(targets, target.name)
        for source in target.sources:
            if source.endswith((".ui", ".qrc")):
                continue
            # A source compiled a second time elsewhere is checked with the
            # library of its own folder.
            if os.path.dirname(source) != target.folder and os.path.dirname(source) in folders:
                continue
            for line, included in includes_of(root, source):
                header = os.path.basename(included)
                owner = owners.get(header)
                if owner is None or target.name in listers.get(header, {}):
                    continue
                where = f"{source}:{line}: {target.name} includes {header} of {describe(owner)}"
                if target.layer is not None and owner.layer is not None and owner.layer > target.layer:
                    problems.append(f"{where}, a layer above {LAYERS[target.layer][0]}")
                elif not visible & (set(listers.get(header, {})) | {owner.name}):
                    problems.append(f"{where}, which {target.name} does not link")
    problems.extend(check_link_scopes(root, targets, owners, listers, qt_headers))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="top folder of the repository")
    parser.add_argument("--qt-headers", help="Qt's header folder (the one holding QtCore/)")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    qt_headers = find_qt_headers(args.qt_headers)
    problems = check(root, qt_headers)
    if problems:
        print(f"Layer check FAILED: {len(problems)} problem(s) in {root}")
        for problem in problems:
            print("  " + problem)
        print("Layers, lowest first: " + " < ".join(name for name, _ in LAYERS))
        print("A library may use its own layer and those below it (see LAYERS in tools/check-layers.py).")
        return 1
    if not qt_headers:
        print("Qt's headers not found: the scope of the Qt links is not checked")
    print("Layer check passed: " + " < ".join(name for name, _ in LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
