#pragma once

#include "tests/portable/Process.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace portabletest {

namespace fs = std::filesystem;

// The demonstration web compiled portable and normal, once for the tests of
// a program; each test starts them with a cache folder of its own.
class PortableWeb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        webs_ = std::make_unique<testsupport::TempDir>("qp-portable");
        for (const auto& [name, extra] :
             {std::pair<const char*, const char*>{"portable", "--portable"}, {"normal", ""}}) {
            const std::string line = std::string(QP_COMPILE_TOOL) +
                                     " '" QP_DEMO_WEB "/quillpost.htm' -o '" +
                                     (*webs_ / name).string() + "' --print-all --stub '" +
                                     QP_QUILLPOST "' " + extra + " >/dev/null";
            ASSERT_EQ(std::system(line.c_str()), 0) << line;
        }
    }
    static void TearDownTestSuite() { webs_.reset(); }

    static fs::path web(const char* name) { return *webs_ / name; }

    // Starts a web with this test's cache and settings; output in NAME.out/.err.
    std::unique_ptr<Process> start(const fs::path& file, std::vector<std::string> args,
                                   const std::string& name, std::vector<std::string> hidden = {},
                                   std::map<std::string, std::string> env = {}) {
        args.insert(args.begin(), file.string());
        env.emplace("XDG_CACHE_HOME", (tmp / "cache").string());
        env.emplace("XDG_CONFIG_HOME", (tmp / "config").string());
        env.emplace("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<Process>(Process::Options{
            args, env, tmp / (name + ".out"), tmp / (name + ".err"), std::move(hidden)});
    }
    // Runs a web to its end: its status, or -1 when it did not end.
    int run(const fs::path& file, std::vector<std::string> args, const std::string& name,
            std::vector<std::string> hidden = {}, std::map<std::string, std::string> env = {}) {
        return start(file, std::move(args), name, std::move(hidden), std::move(env))
            ->wait()
            .value_or(-1);
    }
    std::string out(const std::string& name) const {
        return testsupport::slurp(tmp / (name + ".out"));
    }
    std::string err(const std::string& name) const {
        return testsupport::slurp(tmp / (name + ".err"));
    }

    // What the cache holds: the names in $XDG_CACHE_HOME/quillpost.
    std::vector<std::string> cached() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(tmp / "cache" / "quillpost", ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir tmp{"qp-portable-run"};

private:
    static inline std::unique_ptr<testsupport::TempDir> webs_;
};

inline constexpr const char* StartPageReport =
    "mode=web page=quillpost.htm title=Welcome to Quillpost";

} // namespace portabletest
