/*
 * Turns the text of a session script into a time-ordered list of events plus the settings of the
 * run. Load reads the file and passes its folder on to Parse, which splits each line into words,
 * checks them against the event table and stops at the first bad line. Parse fills a local script
 * and hands it over only at the end, so a bad line leaves the caller's script as it was.
 */
#include "ads/SessionScript.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/engine/TextFile.h"

namespace {

// Each event and how many values it takes.
const std::map<std::string, int>& Arity() {
  // The simulator's driver indexes an event's values without checking, so these counts must match
  // what it reads.
  static const std::map<std::string, int> arity = {
      {"win", 0},      {"restart", 0},   {"mission-start", 0}, {"character-panel", 0},
      {"rewarded", 1}, {"placement", 1}, {"background", 0},    {"foreground", 0},
      {"ram", 2},      {"offline", 0},   {"online", 0},        {"remove-ads", 1},
      {"end", 0},
  };
  return arity;
}

// The whole word must be one finite number: "1.5" passes, while "1.5s" stops short of the end and
// "inf" fails the last test.
bool Number(const std::string& word, double& out) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

}  // namespace

double SessionScript::Length() const {
  if (end >= 0) return end;
  return events.empty() ? 10.0 : events.back().time + 10.0;
}

bool SessionScript::Parse(const std::string& text, const std::string& name, const std::string& folder,
                          SessionScript& out, std::string& error) {
  SessionScript s;
  std::istringstream lines(text);
  std::string raw;
  int n = 0;
  double last = 0;
  // Captures n by reference, so the message carries the line being read at the time of the call.
  auto fail = [&](const std::string& why) {
    error = name + ":" + std::to_string(n) + ": " + why;
    return false;
  };
  while (std::getline(lines, raw)) {
    ++n;
    // The cut comes before the split into words, so no value can contain a "#".
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    if (w[0] == "hold-under-ads") {
      if (w.size() != 1) return fail("hold-under-ads takes no value");
      s.holdUnderAds = true;
      continue;
    }
    if (w[0] == "profile" || w[0] == "seed") {
      if (w.size() != 2) return fail(w[0] + " takes one value");
      if (w[0] == "profile") {
        // An absolute path replaces the folder instead of being joined to it.
        s.profilePath = (std::filesystem::path(folder) / w[1]).string();
      } else {
        // An unsigned target makes "-1" fail, and a number too large for it sets ec.
        const auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), s.seed);
        if (ec != std::errc() || end != w[1].data() + w[1].size())
          return fail("seed: expected a whole number, got \"" + w[1] + "\"");
      }
      continue;
    }
    SessionEvent e;
    e.line = n;
    if (!Number(w[0], e.time)) return fail("expected a time in seconds or profile/seed, got \"" + w[0] + "\"");
    if (e.time < 0) return fail("times count from app start and cannot be negative, got " + w[0]);
    // Equal times pass, and such events keep their order in the file.
    if (e.time < last) return fail("times must not decrease (" + w[0] + " after " + std::to_string(last) + ")");
    if (w.size() < 2) return fail("an event follows the time");
    e.kind = w[1];
    auto arity = Arity().find(e.kind);
    if (arity == Arity().end()) return fail("unknown event \"" + e.kind + "\" (see --help)");
    e.values.assign(w.begin() + 2, w.end());
    if (int(e.values.size()) != arity->second)
      return fail(e.kind + " takes " + std::to_string(arity->second) + (arity->second == 1 ? " value" : " values") +
                  ", got " + std::to_string(e.values.size()));
    double v = 0;
    // The count check above guarantees both values exist here.
    if (e.kind == "ram" && (!Number(e.values[0], v) || v < 0 || !Number(e.values[1], v) || v < 0))
      return fail("ram: expected total and free memory in MB, got \"" + e.values[0] + " " + e.values[1] + "\"");
    if (e.kind == "remove-ads" && e.values[0] != "0" && e.values[0] != "1")
      return fail("remove-ads: expected 0 or 1, got \"" + e.values[0] + "\"");
    last = e.time;
    // The end is kept as a time and not as an event, so Length prefers it to the last event.
    if (e.kind == "end") {
      s.end = e.time;
      continue;
    }
    if (s.end >= 0) return fail("an event after the end");
    s.events.push_back(std::move(e));
  }
  out = std::move(s);
  return true;
}

bool SessionScript::Load(const std::string& path, SessionScript& out, std::string& error) {
  std::string text;
  if (std::string e = engine::TextFile::Read(path, 4u << 20, "session script", text); !e.empty()) {
    error = e;
    return false;
  }
  // For "runs/a.txt" the folder is "runs", so "profile p.json" becomes "runs/p.json".
  return Parse(text, path, std::filesystem::path(path).parent_path().string(), out, error);
}
