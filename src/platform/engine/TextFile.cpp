#include "platform/engine/TextFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace engine {

namespace fs = std::filesystem;

std::string TextFile::Size(unsigned long long bytes) {
  if (bytes >= (1ull << 20)) return std::to_string((bytes + (1ull << 19)) >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string TextFile::Read(const std::string& path, std::size_t maxBytes, const std::string& what, std::string& text) {
  text.clear();
  const std::string named = what + " " + path;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return "cannot read " + named + ": no such file";
  if (status.type() == fs::file_type::directory) return named + " is a folder, not a file";
  // A regular file's size is known before reading; pipes and devices are read up to the limit.
  if (status.type() == fs::file_type::regular) {
    const auto size = fs::file_size(path, ec);
    if (!ec && size > maxBytes) return named + " is larger than " + Size(maxBytes) + " (" + Size(size) + ")";
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + named;
  // Read in pieces up to one byte past the limit: the text grows with what the
  // file holds, not with the limit (a large limit is not filled in advance).
  char piece[16384];
  while (text.size() <= maxBytes) {
    const std::size_t want = std::min(sizeof piece, maxBytes + 1 - text.size());
    in.read(piece, std::streamsize(want));
    if (in.bad()) {
      text.clear();
      return "cannot read " + named;
    }
    const auto got = std::size_t(in.gcount());
    text.append(piece, got);
    if (got < want) break;
  }
  if (text.size() > maxBytes) {
    text.clear();
    return named + " is larger than " + Size(maxBytes);
  }
  return {};
}

}  // namespace engine
