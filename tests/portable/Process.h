#pragma once

#include "tests/support/Files.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace portabletest {

// A program started with its output caught in files, optionally in a mount
// namespace of its own where the given folders are hidden behind empty
// mounts (that needs root).
class Process {
public:
    struct Options {
        std::vector<std::string> args;          // args[0] is the file started
        std::map<std::string, std::string> env; // set over ours; "" removes
        std::filesystem::path out, err;         // standard output and error
        std::vector<std::string> hidden;        // folders to hide, deepest first
    };

    explicit Process(const Options& o) {
        // Everything the child needs is made before fork: after it, in a
        // process with threads, only system calls are safe.
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (!o.env.count(name)) envText.push_back(entry);
        }
        for (const auto& [name, value] : o.env)
            if (!value.empty()) envText.push_back(name + "=" + value);
        std::vector<char*> argv, envp;
        for (const auto& a : o.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string out = o.out.string(), err = o.err.string();
        pid_ = ::fork();
        if (pid_ != 0) return;
        const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fdOut < 0 || fdErr < 0) ::_exit(126);
        ::dup2(fdOut, 1);
        ::dup2(fdErr, 2);
        if (!o.hidden.empty()) {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                ::_exit(125);
            for (const auto& folder : o.hidden)
                if (::access(folder.c_str(), F_OK) == 0 &&
                    ::mount("none", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
                    ::_exit(124);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ~Process() {
        if (!done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The exit status, or nothing when it runs on after `limit`.
    std::optional<int> wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done_) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                done_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (std::chrono::steady_clock::now() > end) {
                return std::nullopt;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return status_;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool done_ = false;
    int status_ = -1;
};

// Waits until `file` holds `line` as one of its lines.
inline bool waitForLine(const std::filesystem::path& file, const std::string& line,
                        std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        std::istringstream lines(testsupport::slurp(file));
        for (std::string l; std::getline(lines, l);)
            if (l == line) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace portabletest
