// A profiler told to look at chosen ticks only. ZORVA_PERF_CONTROL names perf record's control
// fifo, or its control and acknowledgement fifos as "CTL,ACK" (perf record --delay=-1
// --control=fifo:CTL[,ACK]); with an acknowledgement fifo each change waits until perf has made it.
// "callgrind" counts instructions instead (valgrind --tool=callgrind --instr-atstart=no).
#pragma once

class CPerfControl {
public:
    // A profiler is named.
    static bool IsNamed();
    // Sampling on or off from here; only a change reaches the profiler.
    static void Enable(bool bOn);
};
