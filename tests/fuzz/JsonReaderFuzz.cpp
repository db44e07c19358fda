// Fuzz target: the fast JSON reader against the library's parser. On any input
// the reader either leaves the text to the library or builds exactly the
// document the library builds from it (kinds, double bits, bytes, key order,
// the same dump). The input buffer is exactly the text, so a read past its end
// is caught by the address sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../support/SameJson.h"
#include "platform/engine/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json mine;
  if (!engine::ReadJson(text, mine)) return 0;
  const nlohmann::json theirs = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                                                      /*ignore_comments=*/true);
  if (theirs.is_discarded()) std::abort();  // read what the library refuses
  if (!testing_support::JsonDifference(mine, theirs).empty()) std::abort();
  if (mine.dump() != theirs.dump()) std::abort();
  return 0;
}
