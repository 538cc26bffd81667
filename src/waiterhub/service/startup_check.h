#pragma once
// What keeps the gateway from starting: a program folder that is not there (it would serve an
// empty menu), a radaru.ini it cannot read or make sense of, a port setting that is no port, a
// window handle that is no number. Going on would serve the wrong port, or nothing, in silence.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::waiterhub::service {

// The reason the gateway must not start (UTF-8, without the program's name), or nullopt. Reads
// nothing but the folder's entry and radaru.ini, and creates nothing.
std::optional<std::string> StartupProblem(const std::filesystem::path& programFolder,
                                          const std::vector<std::string>& arguments);

// Appends "启动失败。" and the problem, under the program's name, to the daily log, when the
// program folder exists (a missing one is not created for it).
void LogStartupProblem(const std::filesystem::path& programFolder, const std::string& problem);

}  // namespace orvanta::waiterhub::service
