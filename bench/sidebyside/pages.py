#!/usr/bin/env python3
"""Pages of memory a process has touched since its referenced bits were
cleared (echo 1 > /proc/PID/clear_refs), by kind, from /proc/PID/smaps.

Usage: pages.py PID OWN_DIR
Prints: private heap-and-stack, private library data, own code (files
under OWN_DIR: the program and the simulated sensor), shared library code.
The kernel marks a file page referenced for every process that maps it, so
the last figure also counts what other processes touched in those
libraries; the first three are the process's own.
"""
import re
import sys

pid, own_dir = sys.argv[1], sys.argv[2].rstrip("/") + "/"
kinds = {"private": 0, "library data": 0, "own code": 0, "shared code": 0}
kind = None
header = re.compile(r"^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$")
with open(f"/proc/{pid}/smaps") as smaps:
    for line in smaps:
        m = header.match(line)
        if m:
            perms, path = m.group(1), m.group(2)
            if not path.startswith("/"):
                kind = "private"          # heap, anonymous, stack, vdso
            elif path.startswith(own_dir):
                kind = "own code" if "w" not in perms else "library data"
            elif "w" in perms:
                kind = "library data"
            else:
                kind = "shared code"
        elif line.startswith("Referenced:") and kind:
            kinds[kind] += int(line.split()[1]) // 4
print(" ".join(f"{value}" for value in kinds.values()))
