// SPDX-License-Identifier: MIT
// Runs part of a test as a user without rights, so that file modes refuse reads as
// they refuse them to users: tests may run as root, whom modes do not stop. As root
// the part runs as nobody; as any other user it runs as that user.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "support/shell.h"

namespace unprivileged {

constexpr unsigned kNobody = 65534;
constexpr int kCannotDrop = 77;

// The text `part` returns, made in a child process of this one; none when the child
// could not give up root (the caller skips). The child starts with this process's
// state, so a library that keeps one per process must not have been used before.
inline std::optional<std::string> Run(const std::function<std::string()>& part) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(kCannotDrop);
        const std::string text = part();
        const bool written =
            ::write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child process failed (status " + std::to_string(status) + ")";
    return text;
}

// What runs a command line without rights: as root, setpriv (util-linux) to
// nobody; none when that cannot run `probe` here (the caller skips).
inline std::optional<std::string> CommandPrefix(const std::string& probe) {
    if (::geteuid() != 0) return "";
    const std::string prefix = "setpriv --reuid=" + std::to_string(kNobody) +
                               " --regid=" + std::to_string(kNobody) + " --clear-groups ";
    if (shelltest::Shell(prefix + probe + " >/dev/null").status != 0) return std::nullopt;
    return prefix;
}

}  // namespace unprivileged
