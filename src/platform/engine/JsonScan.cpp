#include "platform/engine/JsonScan.h"

#include <array>

namespace engine {
namespace {

// A cursor over the text. Each reader leaves `p` after what it read and
// returns false on anything outside the plain form.
struct Cursor {
  const char* p;
  const char* end;

  void SkipSpace() {
    while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
  }

  // A string, `p` on its opening quote; its text goes to `out` when given.
  bool String(std::string* out) {
    ++p;
    if (out) out->clear();
    while (p != end) {
      const unsigned char c = static_cast<unsigned char>(*p++);
      if (c == '"') return true;
      if (c < 0x20 || c >= 0x80) return false;  // a control character (an error), or text outside ASCII
      char kept = static_cast<char>(c);
      if (c == '\\') {
        if (p == end) return false;
        switch (*p++) {
          case '"': kept = '"'; break;
          case '\\': kept = '\\'; break;
          case '/': kept = '/'; break;
          case 'b': kept = '\b'; break;
          case 'f': kept = '\f'; break;
          case 'n': kept = '\n'; break;
          case 'r': kept = '\r'; break;
          case 't': kept = '\t'; break;
          default: return false;  // \u, or not an escape at all
        }
      }
      if (out) out->push_back(kept);
    }
    return false;
  }

  bool Digits() {
    const char* start = p;
    while (p != end && *p >= '0' && *p <= '9') ++p;
    return p != start;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)? whose whole part is short enough to stay a
  // finite double (the parser refuses a number that does not); a number with
  // an exponent is left to the parser.
  bool Number() {
    if (*p == '-') ++p;
    if (p == end) return false;
    const char* whole = p;
    if (*p == '0') ++p;
    else if (!Digits()) return false;
    if (p - whole > 300) return false;
    if (p != end && *p == '.') {
      ++p;
      if (!Digits()) return false;
    }
    return p == end || (*p != 'e' && *p != 'E');
  }

  bool Word(std::string_view w) {
    if (std::size_t(end - p) < w.size() || std::string_view(p, w.size()) != w) return false;
    p += w.size();
    return true;
  }
};

}  // namespace

JsonScanResult ScanTopLevelText(std::string_view text, std::string_view key, std::string& value) {
  Cursor r{text.data(), text.data() + text.size()};
  r.SkipSpace();
  if (r.p == r.end || *r.p != '{') return JsonScanResult::Unsure;

  // The brackets open around the cursor; deeper text is left to the parser.
  constexpr int kMaxDepth = 512;
  std::array<char, kMaxDepth> open{};
  int depth = 0;
  JsonScanResult result = JsonScanResult::Absent;
  std::string member;   // the key of the top-level member being read
  bool wanted = false;  // the value being read is the top-level member `key`

  // A member's key and colon, the cursor before the key.
  auto readKey = [&]() {
    r.SkipSpace();
    if (r.p == r.end || *r.p != '"') return false;
    const bool top = depth == 1;
    if (!r.String(top ? &member : nullptr)) return false;
    wanted = top && member == key;
    r.SkipSpace();
    if (r.p == r.end || *r.p != ':') return false;
    ++r.p;
    return true;
  };

  for (;;) {
    // A value.
    r.SkipSpace();
    if (r.p == r.end) return JsonScanResult::Unsure;
    const char c = *r.p;
    if (c == '{' || c == '[') {
      if (depth == kMaxDepth) return JsonScanResult::Unsure;
      if (wanted) result = JsonScanResult::Absent;  // the member holds no text
      wanted = false;
      open[std::size_t(depth++)] = c;
      ++r.p;
      r.SkipSpace();
      const char close = c == '{' ? '}' : ']';
      if (r.p != r.end && *r.p == close) {
        ++r.p;
        --depth;
      } else if (c == '{') {
        if (!readKey()) return JsonScanResult::Unsure;
        continue;
      } else {
        continue;
      }
    } else {
      bool ok = false;
      if (c == '"') ok = r.String(wanted ? &value : nullptr);
      else if (c == '-' || (c >= '0' && c <= '9')) ok = r.Number();
      else if (c == 't') ok = r.Word("true");
      else if (c == 'f') ok = r.Word("false");
      else if (c == 'n') ok = r.Word("null");
      if (!ok) return JsonScanResult::Unsure;
      if (wanted) result = c == '"' ? JsonScanResult::Found : JsonScanResult::Absent;
      wanted = false;
    }

    // After a value: closing brackets, then a comma before the next value, or the end.
    for (;;) {
      r.SkipSpace();
      if (depth == 0) return r.p == r.end ? result : JsonScanResult::Unsure;
      if (r.p == r.end) return JsonScanResult::Unsure;
      const char d = *r.p++;
      const bool inObject = open[std::size_t(depth - 1)] == '{';
      if (d == (inObject ? '}' : ']')) {
        --depth;
        continue;
      }
      if (d != ',') return JsonScanResult::Unsure;
      if (inObject && !readKey()) return JsonScanResult::Unsure;
      break;
    }
  }
}

}  // namespace engine
