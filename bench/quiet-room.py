#!/usr/bin/env python3
# A quiet room for the CPU benchmarks: noise of a few counts around
# mid-scale, one sample a line (one line per 10 ms tick), always the same.
#   quiet-room.py TICKS FILE
import random
import sys

ticks, path = int(sys.argv[1]), sys.argv[2]
random.seed(7)
with open(path, "w") as f:
    f.write("# quiet room for the CPU benchmark\n")
    for _ in range(ticks):
        f.write(f"{511 + random.randint(-6, 6)}\n")
