// SPDX-License-Identifier: MIT
// Runs a command line as a user would, for the tests of the command-line tool.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace shelltest {

struct Output {
    int status = -1;  // the exit status, or -1 when the command did not exit
    std::string out;
    std::string err;
};

// Runs `command` with sh; standard error is collected apart from standard output.
inline Output Shell(const std::string& command) {
    char errPath[] = "/tmp/tarvex-test-err-XXXXXX";
    const int errFd = ::mkstemp(errPath);
    if (errFd < 0) return {};
    ::close(errFd);
    Output result;
    if (FILE* pipe = ::popen((command + " 2>" + errPath).c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
        const int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream err(errPath);
    result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    ::unlink(errPath);
    return result;
}

}  // namespace shelltest
