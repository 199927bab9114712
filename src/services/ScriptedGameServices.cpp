// Requests wait in a list; completing one takes it out before its completion runs, so the
// completion may make new requests.
#include "services/ScriptedGameServices.h"

#include <algorithm>

namespace services {

namespace {

// Wraps a completion that takes no score in one that does, so that a single list can hold every
// request. The score is dropped: one passed to succeed() for a sign-in reaches nobody.
ScoreCompletion plain(Completion done) {
  return [done = std::move(done)](const ServiceResult& r, const LeaderboardScore&) { done(r); };
}

}  // namespace

void ScriptedGameServices::add(Request request, ScoreCompletion done) {
  // The history takes its copy first, because the next line moves the request away.
  history.push_back(request);
  pending_.push_back(Pending{std::move(request), std::move(done)});
}

void ScriptedGameServices::signIn(Completion done) {
  add(Request{Kind::SignIn, {}}, plain(std::move(done)));
}

void ScriptedGameServices::loadCurrentPlayerScore(const std::string& leaderboardId,
                                                  LeaderboardTimeSpan span,
                                                  LeaderboardCollection collection,
                                                  ScoreCompletion done) {
  // Score and context keep their zero defaults here, just as a submitted score keeps the default
  // span and collection; tests should read only the fields that belong to the kind.
  Request r{Kind::LoadScore, leaderboardId};
  r.span = span;
  r.collection = collection;
  add(std::move(r), std::move(done));
}

void ScriptedGameServices::submitScore(const std::string& leaderboardId, int64_t score,
                                       int32_t context, Completion done) {
  Request r{Kind::SubmitScore, leaderboardId};
  r.score = score;
  r.context = context;
  add(std::move(r), plain(std::move(done)));
}

void ScriptedGameServices::showAllLeaderboards(Completion done) {
  // No single leaderboard is meant, so the id stays empty, as it does for a sign-in.
  add(Request{Kind::ShowLeaderboards, {}}, plain(std::move(done)));
}

void ScriptedGameServices::unlock(const std::string& achievementId, Completion done) {
  add(Request{Kind::Unlock, achievementId}, plain(std::move(done)));
}

size_t ScriptedGameServices::count(Kind kind) const {
  return static_cast<size_t>(std::count_if(history.begin(), history.end(),
                                           [kind](const Request& r) { return r.kind == kind; }));
}

size_t ScriptedGameServices::oldest(Kind kind) const {
  for (size_t i = 0; i < pending_.size(); ++i)
    if (pending_[i].request.kind == kind) return i;
  // With no match the result is the list's size, which complete() refuses as out of range;
  // succeed() and fail() then return false and call nothing.
  return pending_.size();
}

// The one way out of the list for successes and failures alike. Later requests move down one
// place: after completing index 0, the former index 1 is the new 0.
bool ScriptedGameServices::complete(size_t index, const ServiceResult& result,
                                    const LeaderboardScore& score) {
  if (index >= pending_.size()) return false;
  // The completion may add requests and so reallocate pending_, hence the local copy that outlives
  // the erase.
  Pending p = std::move(pending_[index]);
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  // Changed before the completion is called, so that playerState() already answers SignedIn inside
  // it. A failed sign-in leaves the state alone, even if it was SignedIn before.
  if (p.request.kind == Kind::SignIn && result.success) state = PlayerState::SignedIn;
  p.done(result, score);
  return true;
}

bool ScriptedGameServices::succeedAt(size_t index, LeaderboardScore score) {
  return complete(index, ServiceResult::ok(), score);
}

bool ScriptedGameServices::failAt(size_t index, std::string message) {
  // A failure still has to pass a score, so it passes a default one.
  return complete(index, ServiceResult::failure(std::move(message)), LeaderboardScore{});
}

bool ScriptedGameServices::succeed(Kind kind, LeaderboardScore score) {
  return succeedAt(oldest(kind), score);
}

bool ScriptedGameServices::fail(Kind kind, std::string message) {
  return failAt(oldest(kind), std::move(message));
}

}  // namespace services
