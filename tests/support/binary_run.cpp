/*
 * Runs a program in a child process and hands back its exit status and what it wrote. RunProgram
 * lays out the argument and environment arrays, forks, and the child points its two output streams
 * at files before it becomes the program. The parent reads those files through ReadFile only after
 * the wait, so long output cannot stall the child as a full pipe would.
 */
#include "binary_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace test {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::filesystem::path& scratch) {
    const std::filesystem::path outPath = scratch / "stdout", errPath = scratch / "stderr";
    // Everything the child needs is made before the fork.
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    // The sanitizer settings the suite runs under hold for the programs it
    // starts too: the leak suppressions, and the runtime's own workarounds.
    std::map<std::string, std::string> all = env;
    // emplace keeps an entry already there, so a value the caller put in `env` wins over the
    // suite's own.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) all.emplace(name, value);
    std::vector<std::string> envText;
    for (const auto& [k, v] : all) envText.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    // These pointers lead into the strings themselves, so argText and envText must stay unchanged
    // until execve.
    for (std::string& a : argText) argv.push_back(a.data());
    for (std::string& e : envText) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails; _exit keeps the child from running the test process's
        // exit handlers or flushing its copied buffers.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    // A program ended by signal 11 gives 139.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

}  // namespace test
