#pragma once
// Reads a small text file that a flag names (an input script, a settings file),
// bounded in size, so that a wrong path gives a clear message instead of a
// silent empty read or gigabytes held in memory.
#include <cstddef>
#include <string>

namespace engine {

class TextFile {
 public:
  // Reads at most `maxBytes` of `path` into `text`. Returns an error text, or empty:
  // "cannot read <what> <path>: no such file", "<what> <path> is a folder, not a file",
  // "cannot read <what> <path>", "<what> <path> is larger than <limit> (<size>)".
  static std::string Read(const std::string& path, std::size_t maxBytes, const std::string& what, std::string& text);
  // A byte count for messages: "512 bytes", "64 KiB", "300 MiB".
  static std::string Size(unsigned long long bytes);
};

}  // namespace engine
