#pragma once

#include <QString>

#include <filesystem>

namespace platform {

// The environment variable through which the portable launcher names the
// file the reader started; the program itself then runs from the unpacked
// runtime, started by the carried dynamic loader.
inline constexpr const char* ProgramFileVariable = "QUILLPOST_PROGRAM_FILE";

// Takes the launcher's note out of the environment, so programs started
// from here (a browser, a called program) do not inherit it. Call first
// thing in main; later calls change nothing.
void TakeLauncherNote();

// The file the reader started, which carries the web when there is one:
// the portable file for a portable web, else the program's own file. Every
// look at "our own file" (the web's trailer, the hand-off socket's name, a
// second window, security libraries beside it) goes through here.
QString ProgramFile();

// The folder of ProgramFile().
QString ProgramFolder();

// The folder of the unpacked runtime of a portable web, empty otherwise.
QString RuntimeFolder();

// The program image a portable web is appended to, belonging to `program`:
// beside it, or in ../lib/quillpost/ as installed. Empty when there is none.
std::filesystem::path PortableStub(const std::filesystem::path& program);

// Where data installed with the program lies (the demonstration web):
// beside the program in a build, ../share/quillpost as installed.
std::filesystem::path ProgramDataFolder(const std::filesystem::path& program);

} // namespace platform
