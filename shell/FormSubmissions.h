#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace web {
class TFormResults;
}

namespace shell {

class TPages;
class TResultsWindowHost;
struct TWindowContext;

// Forms submitted on a page: their results dispatched as the form's
// ACTION says, with the program's dialogs, printer and mail. The template
// pages results are printed through come from the store or beside the page.
class TFormSubmissions {
public:
    TFormSubmissions(TWindowContext& context, TPages& pages);
    ~TFormSubmissions();

    void Submit(const std::string& action, const std::string& method,
                std::vector<std::string> results);
    // The mail server of e-mailed results outside a web: the one of the last
    // compile of this run.
    void SetMailServer(std::string server) { mailServer_ = std::move(server); }

private:
    // The dispatcher, made on first use.
    web::TFormResults& Results();
    std::optional<std::vector<std::string>> Template(const std::string& name);

    TWindowContext& context_;
    TPages& pages_;
    std::string mailServer_;
    std::unique_ptr<TResultsWindowHost> host_;
    std::unique_ptr<web::TFormResults> results_;
};

} // namespace shell
