#!/usr/bin/env python3
"""Fails when the program's static libraries need each other in a cycle.

Usage: check_layers.py NM NAME=ARCHIVE...

Reads each archive's symbols with nm: a library needs another when one of
its undefined symbols is defined (not weakly) there. It prints each such
arrow with its symbol count, and fails when the arrows close a cycle,
naming the cycle and a few of the symbols that make it."""

import subprocess
import sys


def symbols(nm, archive):
    """The archive's undefined and strongly defined symbols."""
    out = subprocess.run([nm, "--defined-only", "-g", "-P", archive], check=True,
                         capture_output=True, text=True).stdout
    defined = set()
    for line in out.splitlines():
        fields = line.split()
        # Lines of the archive's members ("name.o[member]:") have no type.
        if len(fields) >= 2 and fields[1] in "TDBRSGC":
            defined.add(fields[0])
    out = subprocess.run([nm, "--undefined-only", "-g", "-P", archive], check=True,
                         capture_output=True, text=True).stdout
    undefined = {line.split()[0] for line in out.splitlines()
                 if len(line.split()) >= 2 and line.split()[1] == "U"}
    # One member's reference to another member of the same library.
    return undefined - defined, defined


def arrows(libraries):
    """{(user, used): [symbols]} over the named libraries."""
    result = {}
    for user, (undefined, _) in libraries.items():
        for used, (_, defined) in libraries.items():
            if used != user:
                needed = sorted(undefined & defined)
                if needed:
                    result[(user, used)] = needed
    return result


def find_cycle(names, edges):
    """A list of names that closes a cycle, or None."""
    out = {name: sorted(used for user, used in edges if user == name) for name in names}
    state = {}  # name -> "open" while on the path, "done" after

    def visit(name, path):
        state[name] = "open"
        path.append(name)
        for used in out[name]:
            if state.get(used) == "open":
                return path[path.index(used):] + [used]
            if used not in state:
                found = visit(used, path)
                if found:
                    return found
        path.pop()
        state[name] = "done"
        return None

    for name in sorted(names):
        if name not in state:
            found = visit(name, [])
            if found:
                return found
    return None


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    nm = argv[1]
    libraries = {}
    for arg in argv[2:]:
        name, _, archive = arg.partition("=")
        libraries[name] = symbols(nm, archive)
    edges = arrows(libraries)
    for (user, used), needed in sorted(edges.items()):
        print(f"{user} -> {used}: {len(needed)}")
    cycle = find_cycle(libraries, edges)
    if cycle:
        print("FAIL: the libraries need each other in a cycle: " + " -> ".join(cycle))
        for user, used in zip(cycle, cycle[1:]):
            needed = edges[(user, used)]
            print(f"  {user} needs from {used}: " + ", ".join(needed[:5])
                  + (" ..." if len(needed) > 5 else ""))
        return 1
    print("no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
