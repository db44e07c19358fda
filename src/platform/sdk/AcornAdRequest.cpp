/*
 * Fills an ad request step by step; both adders return the builder, so calls can be chained.
 */
#include "platform/sdk/AcornAdRequest.h"

#include <algorithm>

namespace sdk {

AcornAdRequest::Builder& AcornAdRequest::Builder::AddKeyword(const std::string& keyword) {
  auto& k = request_.Keywords;
  if (!keyword.empty() && std::find(k.begin(), k.end(), keyword) == k.end()) k.push_back(keyword);
  return *this;
}

AcornAdRequest::Builder& AcornAdRequest::Builder::AddExtra(const std::string& key, const std::string& value) {
  // A key given twice keeps its last value.
  request_.Extras[key] = value;
  return *this;
}

}  // namespace sdk
