/*
 * Runs another program to its end by fork and exec, with both its output streams sent to a
 * temporary file that is read back after the wait. Unlike a pipe, a file needs no reader
 * meanwhile, so a child that writes much does not block.
 */
#include "RunProgram.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace Bench {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    const std::unique_ptr<std::FILE, FileCloser> output(std::tmpfile());
    if (!output)
        throw std::runtime_error("cannot create a temporary file");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr); // else the child could write out what this process still buffers
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork");
    if (child == 0) {
        const int fd = ::fileno(output.get());
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        // Reached only if execv failed. _Exit skips the exit handlers and stream flushing that
        // were copied from the parent.
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ProgramRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The child's writes moved the file offset, which the two processes share, so reading must
    // start again from the front.
    std::rewind(output.get());
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output.get())) > 0;)
        run.output.append(buffer, got);
    return run;
}

} // namespace Bench
