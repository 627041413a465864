// The number of physical processor cores the process may run on, from the
// affinity mask and the sysfs topology of each of its processors.

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <utility>

#include "Foundation/Util.h"

namespace {

// Reads one integer from a sysfs file; -1 when it cannot be read.
long readNumber(const char* path) {
    FILE* file = fopen(path, "re");
    if (!file)
        return -1;
    long value = -1;
    if (fscanf(file, "%ld", &value) != 1)
        value = -1;
    fclose(file);
    return value;
}

int32_t countCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? static_cast<int32_t>(online) : 1;
    }
    const int logical = CPU_COUNT(&set);
    std::set<std::pair<long, long>> cores;
    char path[128];
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &set))
            continue;
        snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%d/topology/physical_package_id",
                 cpu);
        const long package = readNumber(path);
        snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%d/topology/core_id", cpu);
        const long core = readNumber(path);
        if (package < 0 || core < 0)
            return logical > 0 ? logical : 1;  // no topology: count processors
        cores.emplace(package, core);
    }
    return cores.empty() ? 1 : static_cast<int32_t>(cores.size());
}

}  // namespace

int32_t Util::getProcessorCount() noexcept {
    static const int32_t count = countCores();
    return count;
}
