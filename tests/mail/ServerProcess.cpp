/*
 * Runs the Python helper scripts of the mail tests as child processes, either as a server that
 * lives as long as its object or as a single run that is waited for. A server is tied to the test
 * by two pipes: its port number comes back on standard output, and closing its standard input
 * tells it to end. The other functions give a port that refuses connections and strip the changing
 * header lines from a message.
 */
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace mailtest {

namespace {

// A negative in or out leaves that stream shared with the test. The caller must wait for the
// returned process. argv points into the strings of words, so words must not change once argv is
// filled.
int spawn(const std::string& script, const std::vector<std::string>& args, int in, int out) {
    std::vector<std::string> words = {QP_PYTHON, std::string(QP_MAIL_TEST_DIR) + "/" + script};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made on descriptors 0 and 1 lose the close-on-exec flag and stay open in the
    // script, while the pipe ends themselves close.
    if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, 0);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + words[0] + ": " + std::strerror(rc));
    return pid;
}

} // namespace

ServerProcess::ServerProcess(const std::string& script, const std::vector<std::string>& args) {
    int in[2], out[2];
    // Without O_CLOEXEC a second server would inherit the write end of this one's input, and
    // closing it here would no longer give this server an end of file.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The child's ends are closed here afterwards, so a script that dies shows up as end of file
    // below.
    pid_ = spawn(script, args, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];

    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The line may arrive in pieces; polling for 200 ms at a time keeps the 20-second deadline in
    // force.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buffer[256];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // The destructor does not run when a constructor throws, so the child is stopped here first.
    if (line.rfind("PORT ", 0) != 0) {
        stop();
        throw std::runtime_error(script + " did not start: " + line);
    }
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
}

ServerProcess::~ServerProcess() {
    stop();
}

// Gives the script 40 waits of 50 ms, about 2 seconds, to end by itself before killing it; both
// ways reap the process. A second call does nothing.
void ServerProcess::stop() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
    if (pid_ < 0) return;
    for (int i = 0; i < 40; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Binding to port 0 makes the system choose a free port, which getsockname reads back; without
// listen, connections to it are refused.
std::uint16_t closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

int runPython(const std::string& script, const std::vector<std::string>& args) {
    int pid = spawn(script, args, -1, -1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A script ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> withoutDateAndMessageId(std::string message) {
    static const std::regex date("(^|\r\n)Date:     (Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{2} "
                                 "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} "
                                 "[0-9]{2}:[0-9]{2}:[0-9]{2} [-+][0-9]{4}(?=\r\n)");
    static const std::regex id("\r\nMessage-ID: <[0-9a-f]+\\.[0-9a-f]+@[-.a-zA-Z0-9]+>(?=\r\n)");
    // The lookahead leaves the CRLF after a line in place, so the next line keeps its own break.
    for (const std::regex* line : {&date, &id}) {
        std::smatch found;
        if (!std::regex_search(message, found, *line)) return std::nullopt;
        // The line goes with the line break before it, or after it at the start.
        const bool first = found.position(0) == 0 && found.length(1) == 0;
        message.erase(static_cast<std::size_t>(found.position(0)),
                      static_cast<std::size_t>(found.length(0)) + (first ? 2 : 0));
    }
    return message;
}

} // namespace mailtest
