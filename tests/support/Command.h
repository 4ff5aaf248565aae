#pragma once

#include "tests/support/Files.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace testsupport {

struct CommandResult {
    int status; // -1 when the command did not end by itself
    std::string out, err;
};

// Runs a shell command line, its standard output and error caught in the
// files "stdout" and "stderr" of the folder.
inline CommandResult runCommand(const std::string& command, const std::filesystem::path& folder) {
    const std::filesystem::path out = folder / "stdout", err = folder / "stderr";
    const std::string line = command + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

} // namespace testsupport
