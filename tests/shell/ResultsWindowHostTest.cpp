// Form results sent from the window's dialogs, against loopback servers.
#include "shell/ResultsWindowHost.h"

#include "platform/Exception.h"
#include "tests/mail/ServerProcess.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

// A message the server refuses is not sent: the reader hears so, with the
// server's words, and the answers wait to be sent again.
TEST(ResultsWindowHost, AMessageNotSentKeepsTheAnswersToSendAgain) {
    testsupport::TempDir dir{"qp-results-mail"};
    mailtest::ServerProcess refusing(
        "fault_server.py", {"--log", (dir / "log").string(), "220 hi", "250 hello", "550 Go away"});
    mailtest::ServerProcess accepting("smtp_server.py", {"--dir", dir.path().string()});
    testsupport::MessageBoxes boxes; // "Transmission complete" is answered
    shell::TResultsWindowHost host(nullptr);
    std::string server = refusing.address();
    host.ServerAddr = [&] { return server; };
    Lines shown;
    host.LoadPage = [&](const std::string& name) { shown.push_back(name); };
    web::TFormResults results(host);
    const std::string action = "EMAILC?orders@example.com+thanks.htm";

    std::string error;
    try {
        results.ViewerFormSubmit(action, "Get", {"Name=Ann"});
    } catch (const platform::Exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error.rfind("The message was not sent: ", 0), 0u) << error;
    EXPECT_NE(error.find("Go away"), std::string::npos) << error;
    EXPECT_EQ(web::CollectResults(results.ResultStack()), Lines{"Name=Ann"});
    EXPECT_EQ(shown, Lines{});

    server = accepting.address();
    results.ViewerFormSubmit(action, "Get", {"Name=Ann"});
    EXPECT_EQ(results.ResultStack(), nullptr);
    EXPECT_EQ(shown, Lines{"thanks.htm"});
    EXPECT_NE(testsupport::slurp(dir / "1.eml").find("Name=Ann"), std::string::npos);
}

} // namespace
