#include "platform/engine/JsonReader.h"

#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace engine {
namespace {

using json = nlohmann::json;

// What a byte is to the reader.
enum Class : unsigned char {
  kOther = 0,
  kSpace = 1,  // whitespace between tokens
  kPlain = 2,  // a byte a string holds as written (ASCII, not a control, quote or backslash)
  kDigit = 4,
};

constexpr std::array<unsigned char, 256> Classes() {
  std::array<unsigned char, 256> k{};
  for (char c : {' ', '\t', '\n', '\r'}) k[static_cast<unsigned char>(c)] = kSpace;
  for (std::size_t c = 0x20; c < 0x80; ++c)
    if (c != '"' && c != '\\') k[c] |= kPlain;
  for (std::size_t c = '0'; c <= '9'; ++c) k[c] |= kDigit;
  return k;
}
constexpr std::array<unsigned char, 256> kClass = Classes();

// The value of a hexadecimal digit, or kNotHex.
constexpr unsigned char kNotHex = 16;
constexpr std::array<unsigned char, 256> HexDigits() {
  std::array<unsigned char, 256> h{};
  for (auto& d : h) d = kNotHex;
  for (std::size_t c = 0; c < 10; ++c) h['0' + c] = static_cast<unsigned char>(c);
  for (std::size_t c = 0; c < 6; ++c) {
    h['a' + c] = static_cast<unsigned char>(10 + c);
    h['A' + c] = static_cast<unsigned char>(10 + c);
  }
  return h;
}
constexpr std::array<unsigned char, 256> kHex = HexDigits();

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = kEachByte * 0x80;

// The high bit of each byte of `w` that is zero. A byte above a flagged one
// may be flagged wrongly (a borrow runs into it), but never one below the
// first: the lowest flagged byte is the first zero byte.
constexpr std::uint64_t ZeroBytes(std::uint64_t w) { return (w - kEachByte) & ~w & kHighBits; }

// The high bit of each byte of `w` that a string cannot hold as written (a
// quote, a backslash, a control character or a byte outside ASCII), exact up
// to and including the first such byte.
constexpr std::uint64_t NotPlain(std::uint64_t w) {
  const std::uint64_t control = (w - kEachByte * 0x20) & ~w & kHighBits;
  return ZeroBytes(w ^ (kEachByte * '"')) | ZeroBytes(w ^ (kEachByte * '\\')) | control | (w & kHighBits);
}

class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool Document(json& doc) {
    SkipSpace();
    if (!Value(doc, 0)) return false;
    SkipSpace();
    return p_ == end_;
  }

 private:
  // Eight bytes from p as one word, the first in its lowest byte on any
  // machine (one load where the machine is little-endian).
  static std::uint64_t Load8(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
      std::uint64_t swapped = 0;
      for (int i = 0; i < 8; ++i, word >>= 8) swapped = (swapped << 8) | (word & 0xFF);
      word = swapped;
    }
    return word;
  }

  // The index of the first nonzero byte of a nonzero word from Load8.
  static std::ptrdiff_t FirstNonzero(std::uint64_t word) { return std::countr_zero(word) / 8; }

  void SkipSpace() {
    while (p_ != end_ && (kClass[Byte(*p_)] & kSpace) != 0) {
      ++p_;
      // After a line break comes indentation: spaces, taken eight at a time.
      while (end_ - p_ >= 8) {
        const std::uint64_t other = Load8(p_) ^ kEachByte * ' ';
        if (other != 0) {
          p_ += FirstNonzero(other);
          break;
        }
        p_ += 8;
      }
    }
  }

  bool At(char c) const { return p_ != end_ && *p_ == c; }

  bool Digit() const { return p_ != end_ && (kClass[Byte(*p_)] & kDigit) != 0; }

  void SkipDigits() {
    while (Digit()) ++p_;
  }

  bool Word(std::string_view word) {
    if (std::size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  // Reads the value at p_ (no whitespace before it) into `out`, a null value;
  // `depth` is the number of arrays and objects around it.
  bool Value(json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return Object(out, depth + 1);
      case '[': return Array(out, depth + 1);
      case '"':
        ++p_;
        out = json::value_t::string;
        return String(*out.get_ptr<json::string_t*>());
      case 't': out = true; return Word("true");
      case 'f': out = false; return Word("false");
      case 'n': return Word("null");
      default: return Number(out);
    }
  }

  bool Object(json& out, int depth) {
    if (depth > kJsonReaderMaxDepth) return false;
    ++p_;
    out = json::value_t::object;
    json::object_t& members = *out.get_ptr<json::object_t*>();
    SkipSpace();
    if (At('}')) {
      ++p_;
      return true;
    }
    for (;;) {
      if (!At('"')) return false;
      ++p_;
      std::string key;
      if (!String(key)) return false;
      SkipSpace();
      if (!At(':')) return false;
      ++p_;
      SkipSpace();
      auto [at, fresh] = members.try_emplace(std::move(key));
      // Of two equal keys the later one's value stands, read afresh.
      if (!fresh) at->second = json();
      if (!Value(at->second, depth)) return false;
      SkipSpace();
      if (At(',')) {
        ++p_;
        SkipSpace();
        continue;
      }
      if (!At('}')) return false;
      ++p_;
      return true;
    }
  }

  // The elements are read in place; room for a short list (most are
  // coordinates) is made at once, and a longer one grows as usual.
  bool Array(json& out, int depth) {
    if (depth > kJsonReaderMaxDepth) return false;
    ++p_;
    out = json::value_t::array;
    json::array_t& items = *out.get_ptr<json::array_t*>();
    SkipSpace();
    if (At(']')) {
      ++p_;
      return true;
    }
    items.reserve(4);
    for (;;) {
      if (!Value(items.emplace_back(), depth)) return false;
      SkipSpace();
      if (At(',')) {
        ++p_;
        SkipSpace();
        continue;
      }
      if (!At(']')) return false;
      ++p_;
      return true;
    }
  }

  // Reads a string's bytes after its opening quote into `out` (empty), up to
  // and past the closing quote. Runs without escapes are copied whole.
  bool String(std::string& out) {
    const char* run = p_;
    for (;;) {
      // Eight bytes at a time up to the first that is not plain.
      while (end_ - p_ >= 8) {
        const std::uint64_t flags = NotPlain(Load8(p_));
        if (flags != 0) {
          p_ += FirstNonzero(flags);
          break;
        }
        p_ += 8;
      }
      while (p_ != end_ && (kClass[Byte(*p_)] & kPlain) != 0) ++p_;
      if (p_ == end_) return false;
      const unsigned char c = Byte(*p_);
      if (c == '"') {
        out.append(run, p_);
        ++p_;
        return true;
      }
      if (c >= 0x80) {
        if (!Utf8Sequence()) return false;
        continue;
      }
      if (c != '\\') return false;  // a control character
      out.append(run, p_);
      ++p_;
      if (p_ == end_) return false;
      switch (*p_++) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (!Escape(out)) return false;
          break;
        default: return false;
      }
      run = p_;
    }
  }

  // Steps over one well-formed UTF-8 sequence of two to four bytes at p_
  // (no overlong form, no surrogate, nothing beyond U+10FFFF).
  bool Utf8Sequence() {
    const unsigned char c = Byte(*p_);
    std::ptrdiff_t follow = 0;  // bytes after the first
    unsigned char low = 0x80;   // the range of the second byte
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      follow = 1;
    } else if (c == 0xE0) {
      follow = 2;
      low = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
      follow = 2;
    } else if (c == 0xED) {
      follow = 2;
      high = 0x9F;
    } else if (c == 0xF0) {
      follow = 3;
      low = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
      follow = 3;
    } else if (c == 0xF4) {
      follow = 3;
      high = 0x8F;
    } else {
      return false;
    }
    if (end_ - p_ <= follow) return false;
    const unsigned char second = Byte(p_[1]);
    if (second < low || second > high) return false;
    for (std::ptrdiff_t i = 2; i <= follow; ++i)
      if ((Byte(p_[i]) & 0xC0) != 0x80) return false;
    p_ += follow + 1;
    return true;
  }

  bool Hex4(std::uint32_t& code) {
    if (end_ - p_ < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const unsigned char d = kHex[Byte(*p_++)];
      if (d == kNotHex) return false;
      code = code * 16 + d;
    }
    return true;
  }

  // A \u escape after its "\u": one code unit, or a surrogate pair written as
  // two escapes; appended as UTF-8.
  bool Escape(std::string& out) {
    std::uint32_t code = 0;
    if (!Hex4(code)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (!At('\\')) return false;
      ++p_;
      if (!At('u')) return false;
      ++p_;
      std::uint32_t low = 0;
      if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return false;
    }
    std::array<char, 4> bytes{};
    std::size_t n = 0;
    if (code < 0x80) {
      bytes[n++] = static_cast<char>(code);
    } else if (code < 0x800) {
      bytes[n++] = static_cast<char>(0xC0 | (code >> 6));
      bytes[n++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      bytes[n++] = static_cast<char>(0xE0 | (code >> 12));
      bytes[n++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      bytes[n++] = static_cast<char>(0xF0 | (code >> 18));
      bytes[n++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (code & 0x3F));
    }
    out.append(bytes.data(), n);
    return true;
  }

  // A number as the library types it: without a fraction or an exponent, a
  // signed integer when it starts with a minus sign and an unsigned one
  // otherwise, as long as it fits; a double in every other case.
  bool Number(json& out) {
    const char* start = p_;
    if (At('-')) ++p_;
    if (At('0')) {
      ++p_;
    } else if (Digit()) {
      SkipDigits();
    } else {
      return false;
    }
    bool real = false;
    if (At('.')) {
      ++p_;
      if (!Digit()) return false;
      SkipDigits();
      real = true;
    }
    if (At('e') || At('E')) {
      ++p_;
      if (At('+') || At('-')) ++p_;
      if (!Digit()) return false;
      SkipDigits();
      real = true;
    }
    if (!real) {
      if (*start == '-') {
        std::int64_t v = 0;
        auto [end, ec] = std::from_chars(start, p_, v);
        if (ec == std::errc() && end == p_) {
          out = v;
          return true;
        }
      } else {
        std::uint64_t v = 0;
        auto [end, ec] = std::from_chars(start, p_, v);
        if (ec == std::errc() && end == p_) {
          out = v;
          return true;
        }
      }
    }
    double v = 0;
    auto [end, ec] = std::from_chars(start, p_, v);
    if (ec == std::errc() && end == p_) {
      out = v;
      return true;
    }
    if (ec != std::errc::result_out_of_range) return false;
    return OutOfRange(start, out);
  }

  // A number whose value rounds beyond a double's range, read as the library
  // reads it (strtod, with the locale's decimal point): one that rounds to
  // zero or a subnormal keeps that value; one that overflows is the
  // library's error to report.
  bool OutOfRange(const char* start, json& out) const {
    std::string token(start, p_);
    const std::lconv* locale = std::localeconv();
    const char point = locale && locale->decimal_point && *locale->decimal_point ? *locale->decimal_point : '.';
    for (char& c : token)
      if (c == '.') c = point;
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (end != token.c_str() + token.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
  }

  const char* p_;
  const char* const end_;
};

}  // namespace

bool ReadJson(std::string_view text, nlohmann::json& doc) {
  doc = json();
  return Reader(text).Document(doc);
}

}  // namespace engine
