// How many cores this process may run on.
#ifndef VIMORATAG_TOOLS_COMMON_USABLE_CORES_H
#define VIMORATAG_TOOLS_COMMON_USABLE_CORES_H

namespace vimoratag_tool {

// The cores of the process's affinity mask (taskset, a cluster's allocation),
// else the machine's; at least 1.
int UsableCores();

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_COMMON_USABLE_CORES_H
