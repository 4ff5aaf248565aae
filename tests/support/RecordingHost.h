#pragma once

#include "layout/DocumentHost.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A document host for tests: pictures come from Images (none: the document
// reads its files), and what the document tells it is kept.
struct RecordingHost : layout::TDocumentHost {
    struct Submission {
        std::string Action, Method;
        std::vector<std::string> Results;
    };
    std::function<std::optional<TImage>(const std::string& Source)> Images;
    std::vector<std::string> Errors;
    std::vector<Submission> Submissions;
    std::vector<platform::Colour> Backgrounds;

    std::optional<TImage> ImageFor(const std::string& Source) override {
        return Images ? Images(Source) : std::nullopt;
    }
    void ShowError(const std::string& Message) override { Errors.push_back(Message); }
    void Submit(const std::string& Action, const std::string& Method,
                std::vector<std::string> Results) override {
        Submissions.push_back({Action, Method, std::move(Results)});
    }
    void BackgroundChanged(platform::Colour Colour) override { Backgrounds.push_back(Colour); }
};

} // namespace testsupport
