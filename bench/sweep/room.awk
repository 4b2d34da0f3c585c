# A recording for the trace tool's benchmarks, one line per 10 ms tick:
# periods of 30 s, each a quiet room, a marked walk past (up by 250 for
# 1.5 s) and a smaller disturbance (up by 60 for 2 s), always the same.
#   awk -v periods=N -f room.awk
BEGIN {
    srand(16)
    pi = atan2(0, -1)
    for (period = 0; period < periods; ++period) {
        for (i = 0; i < 1000; ++i) print 511 + int(rand() * 7) - 3
        print "# mark"
        for (i = 0; i < 150; ++i) print int(511 + 250 * sin(pi * i / 150) + rand() * 13 - 6)
        for (i = 0; i < 850; ++i) print 511 + int(rand() * 7) - 3
        for (i = 0; i < 200; ++i) print int(511 + 60 * sin(pi * i / 200) + rand() * 9 - 4)
        for (i = 0; i < 800; ++i) print 511 + int(rand() * 7) - 3
    }
}
