#pragma once
// Runs a program the way a player's shell would, for tests of the command
// line: arguments, an exact environment, stdout and stderr caught.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test {

struct RunResult {
    /// Exit status, or 128 + the signal that ended it.
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs `program` with `args` and exactly `env` (plus the sanitizer options
/// of the test's own environment), waiting for it; its output passes through
/// files in `scratch`.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::filesystem::path& scratch);

/// The whole file, empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace test
