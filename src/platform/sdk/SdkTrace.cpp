/*
 * Turns trace entries into JSON lines, appends them to the open file and keeps them in a bounded
 * memory list. Write builds the line first and takes the mutex just for the output, so file and
 * memory have the same order; Lines and Find read from memory. The placement is a process-wide
 * string outside that mutex, changed by PlacementScope objects.
 */
#include "platform/sdk/SdkTrace.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace sdk {
namespace {

std::string& Placement() {
  static std::string current;
  return current;
}

}  // namespace

SdkTrace& SdkTrace::Get() { return engine::Services::Current().Get<SdkTrace>(); }

bool SdkTrace::Open(const std::string& path, std::string& error) {
  std::lock_guard lock(mutex_);
  // Closed first because opening an already open stream fails. After a failure no file is written,
  // but Write still fills the memory copy.
  if (file_.is_open()) file_.close();
  file_.open(path, std::ios::out | std::ios::trunc);
  if (!file_) {
    error = "cannot write the trace file " + path;
    return false;
  }
  return true;
}

void SdkTrace::Close() {
  std::lock_guard lock(mutex_);
  if (file_.is_open()) file_.close();
}

bool SdkTrace::isOpen() const {
  std::lock_guard lock(mutex_);
  return file_.is_open();
}

void SdkTrace::Write(const SdkTraceEntry& entry) {
  // Written in a fixed key order, the common keys first, so lines read alike.
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  engine::Engine* e = engine::Engine::TryGet();
  // Milliseconds are enough to order and read the trace; fewer digits keep it short.
  line["t"] = e ? double(std::llround(e->realTime() * 1000.0)) / 1000.0 : 0.0;
  line["frame"] = e ? e->frameCount() : 0;
  line["network"] = entry.network;
  if (!entry.format.empty()) line["format"] = entry.format;
  if (!entry.unit.empty()) line["unit"] = entry.unit;
  line["event"] = entry.event;
  // An empty placement with inheritPlacement false leaves the key out.
  const std::string& placement =
      entry.placement.empty() && entry.inheritPlacement ? CurrentPlacement() : entry.placement;
  if (!placement.empty()) line["placement"] = placement;
  // Added last, so a field named like a common key, such as "unit", replaces its value.
  for (const auto& [key, value] : entry.fields.items()) line[key] = value;

  std::lock_guard lock(mutex_);
  if (file_.is_open()) {
    // Flushed per line: a killed run keeps everything up to its last event.
    file_ << line.dump() << '\n';
    file_.flush();
  }
  kept_.push_back(std::move(line));
  if (kept_.size() > kKeptLines) kept_.pop_front();
}

std::vector<nlohmann::json> SdkTrace::Lines() const {
  std::lock_guard lock(mutex_);
  std::vector<nlohmann::json> out;
  out.reserve(kept_.size());
  // Plain JSON objects sort their keys, so the written order is lost here.
  for (const nlohmann::ordered_json& l : kept_) out.emplace_back(l);
  return out;
}

std::vector<nlohmann::json> SdkTrace::Find(const std::string& event, const std::string& network) const {
  std::vector<nlohmann::json> out;
  std::lock_guard lock(mutex_);
  for (const auto& l : kept_)
    if (l.value("event", "") == event && (network.empty() || l.value("network", "") == network)) out.push_back(l);
  return out;
}

void SdkTrace::ClearLines() {
  std::lock_guard lock(mutex_);
  kept_.clear();
}

// Scopes must end in reverse order: with B opened inside A, B's end restores A and A's end
// restores what came before.
SdkTrace::PlacementScope::PlacementScope(std::string placement) : previous_(std::move(Placement())) {
  Placement() = std::move(placement);
}

SdkTrace::PlacementScope::~PlacementScope() { Placement() = std::move(previous_); }

const std::string& SdkTrace::CurrentPlacement() { return Placement(); }

}  // namespace sdk
