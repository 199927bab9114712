// Outcomes of requests to the platform game service and the advertising platform, as their
// completions report them. The service managers only log them.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace services {

// Success, or failure with the error's full message text.
struct ServiceResult {
  bool success = true;
  std::string errorMessage;

  static ServiceResult ok() { return {}; }
  static ServiceResult failure(std::string message) { return {false, std::move(message)}; }
};

using Completion = std::function<void(const ServiceResult&)>;

// Advertising errors carry a short text (for a log line) and a full one (with the details).
struct AdResult {
  bool success = true;
  std::string shortMessage;
  std::string fullMessage;

  static AdResult ok() { return {}; }
  static AdResult failure(std::string shortText, std::string fullText) {
    return {false, std::move(shortText), std::move(fullText)};
  }
};

using AdCompletion = std::function<void(const AdResult&)>;

}  // namespace services
