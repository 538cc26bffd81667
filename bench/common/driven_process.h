#pragma once
// The programs a benchmark driver starts: started with their output in a file, watched through
// /proc, and stopped as the front desk would stop them.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::bench {

// Starts `args` (the first one the program's path) with standard output and standard error
// written to `output` (emptied first). The process id, or -1 when it cannot start.
pid_t SpawnWithOutput(std::vector<std::string> args, const std::filesystem::path& output);

// A line of /proc/<pid>/status after "field:" (empty when the process or the field is not there).
std::string StatusField(pid_t pid, const std::string& field);

// A memory field of the status (VmRSS: resident now, VmHWM: the most it ever held) in MB.
double StatusMb(pid_t pid, const std::string& field);

// True while the process runs; one that has ended but is not yet reaped (a zombie) does not.
bool Running(pid_t pid);

// SIGINT, up to 5 s to end, then SIGKILL; the child is reaped in any case.
void StopChild(pid_t child);

}  // namespace orvanta::bench
