#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// What the command line asks for before any window is made: --help (-h)
// and --version print on Out, an option the program does not know is
// refused on Err. None when the program is to start; otherwise its exit
// status. Program is the name the usage shows. Options of one dash are
// left alone: "-1" is a context number, and Qt takes its own ("-style").
std::optional<int> RunStartCommand(const std::vector<std::string>& Args, const std::string& Program,
                                   std::ostream& Out, std::ostream& Err);

} // namespace shell
