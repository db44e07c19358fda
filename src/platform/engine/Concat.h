#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Joins pieces of text into one string, allocated once: the form for messages
// built from several named strings, where a chain of + copies the text so far
// at every step.
inline std::string Concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view p : parts) size += p.size();
  std::string out;
  out.reserve(size);
  for (std::string_view p : parts) out += p;
  return out;
}

}  // namespace engine
