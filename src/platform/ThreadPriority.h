#pragma once

// Background work (reports, exports, downloads) yields to the threads the
// equipment waits for: on a machine with few cores a report running flat
// out would otherwise take the core the bus's poll cycle needs, and its
// ticks would come late. The calling thread gets a lower scheduling priority
// (nice BACKGROUND_NICE); it still gets all the CPU nobody else wants.
constexpr int BACKGROUND_NICE = 10;
void LowerCurrentThreadPriority();
