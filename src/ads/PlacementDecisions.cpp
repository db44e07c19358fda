/*
 * Keeps a bounded queue of decisions whose ids rise by one, so an id converts straight to a queue
 * position. Ask opens an entry, a Scope puts its id on a stack, and DecideCurrent and NoteCurrent
 * act on the top of that stack without being handed an id. An entry changes only while its outcome
 * is Open; closing it writes the trace line and then calls the listener.
 */
#include "ads/PlacementDecisions.h"

#include <vector>

#include "platform/engine/Engine.h"

namespace {

// The ids of the live scopes, innermost last.
std::vector<std::uint64_t>& Scopes() {
  static std::vector<std::uint64_t> scopes;
  return scopes;
}

double Now() {
  engine::Engine* e = engine::Engine::TryGet();
  // Times are 0 when no engine exists.
  return e ? e->realTime() : 0.0;
}

}  // namespace

const char* AdOutcomeText(AdOutcome o) {
  switch (o) {
    case AdOutcome::Open: return "waiting";
    case AdOutcome::Shown: return "shown";
    case AdOutcome::SwitchOff: return "switch off";
    case AdOutcome::RamGate: return "RAM gate";
    case AdOutcome::GearUpTimer: return "gear-up timer";
    case AdOutcome::DelayAdTimer: return "delay-ad timer";
    case AdOutcome::AdsRemoved: return "ads removed";
    case AdOutcome::AnotherAdUp: return "another ad up";
    case AdOutcome::NoFill: return "no fill";
    case AdOutcome::BackOff: return "back-off";
    case AdOutcome::TimerAd: return "TimerAd shows nothing";
    case AdOutcome::Replaced: return "replaced by a later request";
  }
  return "unknown";
}

PlacementDecisions& PlacementDecisions::Get() { return engine::Services::Current().Get<PlacementDecisions>(); }

std::uint64_t PlacementDecisions::Ask(const std::string& placement, const std::string& format) {
  PlacementDecision d;
  // Pre-increment makes the first id 1, which leaves 0 free to mean no decision.
  d.id = ++next_;
  d.askedAt = Now();
  d.placement = placement;
  d.format = format;
  recent_.push_back(d);
  // The 4097th entry pushes out the oldest, even one that is still open; its id is then unknown to
  // Find.
  if (recent_.size() > kKept) recent_.pop_front();
  last_[placement] = d.id;
  sdk::SdkTrace::Get().Write({"placements", "ask", format, "", placement, {{"decision", d.id}}});
  return d.id;
}

PlacementDecision* PlacementDecisions::Find(std::uint64_t id) {
  if (id == 0 || recent_.empty() || id < recent_.front().id || id > recent_.back().id) return nullptr;
  // Ids in the queue have no gaps: with 5 at the front, id 7 is at index 2.
  return &recent_[std::size_t(id - recent_.front().id)];
}

void PlacementDecisions::Decide(std::uint64_t id, AdOutcome outcome, const std::string& network,
                                const std::string& unit) {
  PlacementDecision* d = Find(id);
  if (!d || d->outcome != AdOutcome::Open || outcome == AdOutcome::Open) return;
  d->outcome = outcome;
  d->network = network;
  d->unit = unit;
  d->decidedAt = Now();
  nlohmann::json fields = {{"decision", d->id}, {"outcome", AdOutcomeText(outcome)}};
  if (!network.empty()) fields["via"] = network;
  if (!d->detail.empty()) fields["detail"] = d->detail;
  sdk::SdkTrace::Get().Write({"placements", "decision", d->format, unit, d->placement, fields});
  if (listener_) listener_(*d);
}

void PlacementDecisions::DecideCurrent(AdOutcome outcome, const std::string& network, const std::string& unit) {
  if (std::uint64_t id = Current()) Get().Decide(id, outcome, network, unit);
}

void PlacementDecisions::NoteCurrent(const std::string& note) {
  PlacementDecision* d = Get().Find(Current());
  if (!d || d->outcome != AdOutcome::Open) return;
  // Remarks are joined in order with "; " and reach the trace when the decision closes.
  d->detail += (d->detail.empty() ? "" : "; ") + note;
}

std::uint64_t PlacementDecisions::Current() { return Scopes().empty() ? 0 : Scopes().back(); }

PlacementDecisions::Scope::Scope(std::uint64_t id) {
  // Pushed even if the id is unknown or 0, so the destructor's pop always matches. A Scope with id
  // 0 hides the outer one, and calls inside it record nothing.
  Scopes().push_back(id);
  if (const PlacementDecision* d = Get().Find(id)) trace_.emplace(d->placement);
}

PlacementDecisions::Scope::~Scope() {
  trace_.reset();
  Scopes().pop_back();
}

const PlacementDecision* PlacementDecisions::Last(const std::string& placement) const {
  auto it = last_.find(placement);
  if (it == last_.end()) return nullptr;
  // Null as well when the placement's latest entry has dropped out of the queue. The cast is only
  // needed because Find is not const; it changes nothing.
  return const_cast<PlacementDecisions*>(this)->Find(it->second);
}

void PlacementDecisions::Reset() {
  // next_ keeps counting, so an id from before the reset cannot match a new entry.
  recent_.clear();
  last_.clear();
  listener_ = nullptr;
}
