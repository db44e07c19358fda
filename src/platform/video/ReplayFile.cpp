/*
 * Checks replay JSON and turns it into a ReplayFile, or into one error text. Small readers each
 * handle one key and return an empty string on success; Parse stops at the first text that is not
 * empty and puts the source, frame and shape in front of it. The result is built in a local value,
 * so a refused file hands back no partial data.
 */
#include "platform/video/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/engine/Concat.h"

namespace video {

namespace {

using json = nlohmann::json;

std::string Expected(const char* what, const json& v) {
  return std::string("expected ") + what + ", got " + v.type_name();
}

// A number that reads as a finite float.
bool FiniteFloat(const json& v) {
  // Compared as a double before any narrowing: 1e39 is a valid JSON number but lies beyond the
  // float range, so it is refused.
  return v.is_number() && std::abs(v.get<double>()) <= double(std::numeric_limits<float>::max());
}

// Reads the optional number `key` of `o`; empty, or what is wrong with it.
std::string ReadFloat(const json& o, const char* key, float& out) {
  // A missing key leaves `out` at its default. The test must come first, because operator[] on a
  // const object needs an existing key.
  if (!o.contains(key)) return {};
  const json& v = o[key];
  if (!FiniteFloat(v)) return std::string("\"") + key + "\": " + Expected("a finite number", v);
  out = v.get<float>();
  return {};
}

// Reads the optional picture size `key`, kept within the allowed sizes.
std::string ReadSize(const json& o, const char* key, int& out) {
  if (!o.contains(key)) return {};
  const json& v = o[key];
  if (!v.is_number()) return std::string("\"") + key + "\": " + Expected("a number", v);
  // Clamped as a double so that a huge value cannot overflow the int conversion: 1e12 becomes
  // 2048, 3 becomes 8 and 99.9 is cut to 99.
  out = int(std::clamp(v.get<double>(), double(ReplayFile::kMinSize), double(ReplayFile::kMaxSize)));
  return {};
}

std::string ReadShape(const json& s, ReplayShape& r) {
  if (!s.is_object()) return Expected("a shape object", s);
  if (s.contains("shape")) {
    if (!s["shape"].is_string()) return "\"shape\": " + Expected("text (circle or box)", s["shape"]);
    // Text other than "circle" is taken as a box, not refused.
    r.circle = s["shape"].get<std::string>() == "circle";
  }
  for (auto [key, out] : {std::pair{"x", &r.x}, {"y", &r.y}, {"w", &r.w}, {"h", &r.h}})
    if (auto e = ReadFloat(s, key, *out); !e.empty()) return e;
  if (s.contains("color")) {
    const json& c = s["color"];
    if (!c.is_array() || c.size() < 3 || c.size() > 4) return "\"color\": " + Expected("[r, g, b]", c);
    float rgba[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < c.size(); ++i) {
      // A fourth element must be a finite number too, although its value is not used.
      if (!FiniteFloat(c[i])) return "\"color\": element " + std::to_string(i) + ": " + Expected("a number", c[i]);
      rgba[i] = c[i].get<float>();
    }
    // Replays are drawn opaque.
    r.color = {rgba[0], rgba[1], rgba[2], 1};
  }
  return {};
}

}  // namespace

std::optional<ReplayFile> ReplayFile::Parse(std::string_view text, const std::string& source, std::string& error) {
  // With exceptions off, a syntax error comes back as a discarded value, which is tested next.
  json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    error = source + ": not valid JSON";
    return std::nullopt;
  }
  if (!j.is_object() || !j.contains("frames") || !j["frames"].is_array()) {
    error = source + ": a replay holds a list of \"frames\"";
    return std::nullopt;
  }
  ReplayFile out;
  // Each later read runs only while `e` is empty, so the first bad key is the one reported.
  std::string e = ReadFloat(j, "fps", out.frameRate);
  if (e.empty()) e = ReadSize(j, "width", out.width);
  if (e.empty()) e = ReadSize(j, "height", out.height);
  if (!e.empty()) {
    error = source + ": " + e;
    return std::nullopt;
  }
  const json& frames = j["frames"];
  out.frames.reserve(frames.size());
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const json& shapes = frames[f];
    if (!shapes.is_array()) {
      error = source + ": frame " + std::to_string(f) + ": " + Expected("a list of shapes", shapes);
      return std::nullopt;
    }
    std::vector<ReplayShape> frame(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i)
      if (auto se = ReadShape(shapes[i], frame[i]); !se.empty()) {
        error = engine::Concat({source, ": frame ", std::to_string(f), ", shape ", std::to_string(i), ": ", se});
        return std::nullopt;
      }
    out.frames.push_back(std::move(frame));
  }
  return out;
}

}  // namespace video
