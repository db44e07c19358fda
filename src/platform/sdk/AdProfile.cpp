/*
 * Turns a JSON text into the terms that apply to ad requests, then picks the terms for one
 * request. LoadFile hands the whole file to Parse, which fills a local AdProfile and returns it
 * only after its checks pass, so a caller gets either a complete profile or an error text. The
 * Read helpers return an empty string on success and leave their target alone when a key is
 * absent, which is how defaults carry through. RuleFor searches the rules and TermsFor turns its
 * index into terms.
 */
#include "platform/sdk/AdProfile.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Concat.h"

namespace sdk {
namespace {

using nlohmann::json;

// Reads one number term in [min, max]; an error text naming `where`, or empty.
std::string ReadNumber(const json& obj, const char* key, double min, double max, double& out,
                       const std::string& where) {
  // An absent key is no error: `out` keeps the value the caller put there.
  if (!obj.contains(key)) return {};
  const json& v = obj[key];
  if (!v.is_number()) return where + "." + key + ": expected a number";
  const double d = v.get<double>();
  // The negated test also refuses a NaN, for which both comparisons are false; the bounds
  // themselves are allowed.
  if (!(d >= min && d <= max))
    return where + "." + key + ": " + std::to_string(d) + " is outside " + std::to_string(min) + ".." +
           std::to_string(max);
  out = d;
  return {};
}

std::string ReadText(const json& obj, const char* key, std::string& out, const std::string& where) {
  if (!obj.contains(key)) return {};
  if (!obj[key].is_string()) return where + "." + key + ": expected a text";
  out = obj[key].get<std::string>();
  return {};
}

// Overwrites only the terms present in `obj`, so `t` must hold the fallback values beforehand. On
// an error `t` may be partly changed; Parse then drops the whole profile.
std::string ReadTerms(const json& obj, AdFillTerms& t, const std::string& where) {
  static const char* const known[] = {"network", "format",  "unit",     "fill",      "latency",  "timeout",
                                      "error",   "revenue", "currency", "precision", "duration", "closeAfter"};
  // An unknown key is refused, so a misspelled term cannot silently leave the default in force.
  // The list includes network, format and unit because rule objects come through here whole.
  for (const auto& [key, value] : obj.items()) {
    bool ok = false;
    for (const char* k : known) ok = ok || key == k;
    if (!ok) return engine::Concat({where, ".", key, ": unknown field"});
  }
  constexpr double kLong = 3600;
  std::string e;
  if (!(e = ReadNumber(obj, "fill", 0, 1, t.fill, where)).empty()) return e;
  if (!(e = ReadNumber(obj, "latency", 0, kLong, t.latency, where)).empty()) return e;
  if (!(e = ReadNumber(obj, "timeout", 0, 1, t.timeout, where)).empty()) return e;
  if (!(e = ReadNumber(obj, "revenue", 0, 1e6, t.revenue, where)).empty()) return e;
  if (!(e = ReadNumber(obj, "duration", 0, kLong, t.duration, where)).empty()) return e;
  if (!(e = ReadNumber(obj, "closeAfter", 0, kLong, t.closeAfter, where)).empty()) return e;
  if (!(e = ReadText(obj, "currency", t.currency, where)).empty()) return e;
  std::string name;
  if (obj.contains("error")) {
    if (!(e = ReadText(obj, "error", name, where)).empty()) return e;
    auto code = AdErrorCodeFromName(name);
    // "None" is a name the lookup accepts, but an unfilled request needs a real error, so it is
    // refused here.
    if (!code || *code == AdErrorCode::None) return where + ".error: unknown error code \"" + name + "\"";
    t.error = *code;
  }
  if (obj.contains("precision")) {
    if (!(e = ReadText(obj, "precision", name, where)).empty()) return e;
    auto p = AdPrecisionFromName(name);
    if (!p) return where + ".precision: unknown precision \"" + name + "\"";
    t.precision = *p;
  }
  return {};
}

}  // namespace

// Comparison is exact and case-sensitive; a rule with all three fields empty matches every
// request.
bool AdFillRule::Matches(const std::string& n, const std::string& f, const std::string& u) const {
  return (network.empty() || network == n) && (format.empty() || format == f) && (unit.empty() || unit == u);
}

// Ranges from 0 to 3 and ranks matching rules in RuleFor.
int AdFillRule::specificity() const { return int(!network.empty()) + int(!format.empty()) + int(!unit.empty()); }

AdProfile AdProfile::Embedded() {
  AdProfile p;
  p.defaults.fill = 1;
  p.defaults.latency = 0.3;
  return p;
}

std::optional<AdProfile> AdProfile::Parse(const std::string& text, const std::string& name, std::string& error) {
  // With exceptions off, malformed text yields a discarded value instead of a throw.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = name + ": not a JSON document";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = name + ": expected a JSON object";
    return std::nullopt;
  }
  AdProfile p;
  for (const auto& [key, value] : doc.items())
    if (key != "seed" && key != "default" && key != "rules" && key != "testUnits") {
      error = engine::Concat({name, ": ", key, ": unknown field"});
      return std::nullopt;
    }
  if (doc.contains("seed")) {
    // The parser stores non-negative integers as unsigned, so 7 passes while -1 and 7.0 are
    // refused.
    if (!doc["seed"].is_number_unsigned()) {
      error = name + ": seed: expected a whole number of at least 0";
      return std::nullopt;
    }
    p.seed = doc["seed"].get<std::uint64_t>();
  }
  // Must be read before the rules, since each rule starts as a copy of these defaults.
  if (doc.contains("default")) {
    if (!doc["default"].is_object()) {
      error = name + ": default: expected an object";
      return std::nullopt;
    }
    // ReadTerms would accept these three keys, so they have to be caught before it runs.
    for (const char* k : {"network", "format", "unit"})
      if (doc["default"].contains(k)) {
        error = name + ": default." + k + ": the default matches every request";
        return std::nullopt;
      }
    if (auto e = ReadTerms(doc["default"], p.defaults, "default"); !e.empty()) {
      error = name + ": " + e;
      return std::nullopt;
    }
  }
  if (doc.contains("rules")) {
    if (!doc["rules"].is_array()) {
      error = name + ": rules: expected a list";
      return std::nullopt;
    }
    for (std::size_t i = 0; i < doc["rules"].size(); ++i) {
      const json& r = doc["rules"][i];
      const std::string where = "rules[" + std::to_string(i) + "]";
      if (!r.is_object()) {
        error = engine::Concat({name, ": ", where, ": expected an object"});
        return std::nullopt;
      }
      AdFillRule rule;
      // With a default latency of 0.3, a rule that gives only fill 0.5 ends up with fill 0.5 and
      // latency 0.3.
      rule.terms = p.defaults;
      std::string e;
      // The chain stops at the first error, so `e` holds that one message, and the terms are read
      // only after all three texts were accepted.
      if ((e = ReadText(r, "network", rule.network, where)).empty() &&
          (e = ReadText(r, "format", rule.format, where)).empty() &&
          (e = ReadText(r, "unit", rule.unit, where)).empty())
        e = ReadTerms(r, rule.terms, where);
      if (!e.empty()) {
        error = engine::Concat({name, ": ", e});
        return std::nullopt;
      }
      p.rules.push_back(std::move(rule));
    }
  }
  if (doc.contains("testUnits")) {
    const json& t = doc["testUnits"];
    bool ok = t.is_array();
    // Stops at the first entry that is not a text; an empty list passes. The conversion below
    // relies on this check, as it would throw on another type.
    for (std::size_t i = 0; ok && i < t.size(); ++i) ok = t[i].is_string();
    if (!ok) {
      error = name + ": testUnits: expected a list of texts";
      return std::nullopt;
    }
    p.testUnits = t.get<std::vector<std::string>>();
  }
  return p;
}

std::optional<AdProfile> AdProfile::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the ad profile " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path, error);
}

// The strict comparison keeps the earlier rule on a tie. If rule 0 names the network and rule 1
// the network and format, a request matching both moves `best` from 0 to 1, because 2 > 1; a later
// rule that also scores 2 changes nothing.
int AdProfile::RuleFor(const std::string& network, const std::string& format, const std::string& unit) const {
  int best = -1;
  for (std::size_t i = 0; i < rules.size(); ++i)
    if (rules[i].Matches(network, format, unit) &&
        (best < 0 || rules[i].specificity() > rules[std::size_t(best)].specificity()))
      best = int(i);
  return best;
}

// The reference points into this profile, so it must not be used after the profile is gone or its
// rules change.
const AdFillTerms& AdProfile::TermsFor(const std::string& network, const std::string& format,
                                       const std::string& unit) const {
  const int i = RuleFor(network, format, unit);
  return i < 0 ? defaults : rules[std::size_t(i)].terms;
}

}  // namespace sdk
