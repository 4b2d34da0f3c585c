#!/usr/bin/env python3
"""Pages of memory processes have touched since their referenced bits were
cleared (echo 1 > /proc/PID/clear_refs), by kind, from /proc/PID/smaps.

Usage: pages.py OWN_DIR < lines of "LABEL PID"
Prints the mean over the processes of each label: private heap, stack and
anonymous memory; libraries' private data; own code (files under OWN_DIR:
the program and the simulated sensor); shared library code. The kernel
marks a file page referenced for every process that maps it, so the last
figure also counts what other processes touched in those libraries; the
first three are each process's own.
"""
import re
import sys

KINDS = ("private", "library data", "own code", "shared code")
HEADER = re.compile(r"^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$")


def pages(pid, own_dir):
    counts = dict.fromkeys(KINDS, 0)
    kind = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            m = HEADER.match(line)
            if m:
                perms, path = m.group(1), m.group(2)
                if not path.startswith("/"):
                    kind = "private"          # heap, anonymous, stack, vdso
                elif "w" in perms:
                    kind = "library data"
                elif path.startswith(own_dir):
                    kind = "own code"
                else:
                    kind = "shared code"
            elif line.startswith("Referenced:") and kind:
                counts[kind] += int(line.split()[1]) // 4
    return [counts[k] for k in KINDS]


own_dir = sys.argv[1].rstrip("/") + "/"
groups = {}
for line in sys.stdin:
    label, pid = line.rsplit(" ", 1)
    groups.setdefault(label, []).append(pages(pid.strip(), own_dir))
print("pages of 4 kB touched in 2 s, mean of the copies: private (heap, stack, anonymous) /"
      " libraries' private data / own code / shared library code (also counts other processes)")
for label, rows in groups.items():
    means = [sum(column) / len(rows) for column in zip(*rows)]
    print(f"  {label:60s} " + " / ".join(f"{m:.0f}" for m in means))
