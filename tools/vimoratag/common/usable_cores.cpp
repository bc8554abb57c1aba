/*
 * Counts the cores in the affinity mask, then tries hardware_concurrency(), which may return 0
 * when the number is unknown.
 */
#include "tools/vimoratag/common/usable_cores.h"

#include <sched.h>

#include <thread>

namespace vimoratag_tool {

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

}  // namespace vimoratag_tool
