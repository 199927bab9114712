// Requests wait in a list; completing one takes it out before its completion runs.
#include "services/ScriptedAdvertising.h"

#include <algorithm>

namespace services {

// Hands out this same object whatever the platform, so requests made through different platforms
// share one list and one pair of flags.
AdsClient& ScriptedAdvertising::client(AdPlatform platform) {
  clientRequests.push_back(platform);
  return *this;
}

void ScriptedAdvertising::initialize(AdCompletion done) {
  history.push_back(Kind::Initialize);
  pending_.push_back(Pending{Kind::Initialize, std::move(done), nullptr});
}

void ScriptedAdvertising::load(AdCompletion done) {
  history.push_back(Kind::Load);
  pending_.push_back(Pending{Kind::Load, std::move(done), nullptr});
}

void ScriptedAdvertising::show(std::function<void(RewardedShowResult)> done) {
  history.push_back(Kind::Show);
  // Cleared when the show is requested, not when it closes, so isReady() is already false while
  // the show waits. Closing it with Failed does not set it again; that takes another successful
  // load.
  ready = false;
  // Only one of the two callbacks is filled, and the kind tells which, so completeAt() and
  // closeAt() check the kind before they call one.
  pending_.push_back(Pending{Kind::Show, nullptr, std::move(done)});
}

size_t ScriptedAdvertising::count(Kind kind) const {
  return static_cast<size_t>(std::count(history.begin(), history.end(), kind));
}

size_t ScriptedAdvertising::oldest(Kind kind) const {
  for (size_t i = 0; i < pending_.size(); ++i)
    if (pending_[i].kind == kind) return i;
  // One past the last index means none found; the range checks in completeAt() and closeAt() turn
  // it into false.
  return pending_.size();
}

bool ScriptedAdvertising::completeAt(size_t index, const AdResult& result) {
  if (index >= pending_.size() || pending_[index].kind == Kind::Show) return false;
  // Moved out first because the completion may call load() or show(), which can reallocate
  // pending_ and would invalidate a reference into it.
  Pending p = std::move(pending_[index]);
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  // Set before the completion runs, so that a completion asking isReady() or isInitialized() sees
  // the new state. A failure leaves the flags as they were, so a video loaded earlier stays ready.
  if (result.success) (p.kind == Kind::Initialize ? initialized : ready) = true;
  p.done(result);
  return true;
}

bool ScriptedAdvertising::succeedAt(size_t index) {
  return completeAt(index, AdResult::ok());
}

bool ScriptedAdvertising::failAt(size_t index, std::string shortMessage, std::string fullMessage) {
  return completeAt(index, AdResult::failure(std::move(shortMessage), std::move(fullMessage)));
}

bool ScriptedAdvertising::closeAt(size_t index, RewardedShowResult result) {
  // The index counts waiting requests of all kinds: with a Load and then a Show waiting,
  // closeAt(0) returns false and closeAt(1) closes the show.
  if (index >= pending_.size() || pending_[index].kind != Kind::Show) return false;
  Pending p = std::move(pending_[index]);
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  p.shown(result);
  return true;
}

bool ScriptedAdvertising::succeed(Kind kind) {
  return succeedAt(oldest(kind));
}

bool ScriptedAdvertising::fail(Kind kind, std::string shortMessage, std::string fullMessage) {
  return failAt(oldest(kind), std::move(shortMessage), std::move(fullMessage));
}

bool ScriptedAdvertising::close(RewardedShowResult result) {
  return closeAt(oldest(Kind::Show), result);
}

}  // namespace services
