#pragma once

#include "tests/support/Files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mailtest {

// A loopback server script run with Debian's python3 for one test: started
// in the constructor, which waits for its "PORT n" line, and stopped in the
// destructor (its standard input closes; it is killed if it lingers).
class ServerProcess {
public:
    ServerProcess(const std::string& script, const std::vector<std::string>& args);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    void stop();

    int pid_ = -1;
    int stdin_ = -1;
    std::uint16_t port_ = 0;
};

// A loopback port that nothing listens on.
std::uint16_t closedPort();

using testsupport::slurp;
using testsupport::spit;

// A message (or what a server received) without its Date and Message-ID
// lines, which differ from message to message; none when either is missing
// or not of its form (RFC 5322, the Message-ID at a domain).
std::optional<std::string> withoutDateAndMessageId(std::string message);

// Runs Debian's python3 with a script and arguments; returns its exit status.
int runPython(const std::string& script, const std::vector<std::string>& args);

} // namespace mailtest
