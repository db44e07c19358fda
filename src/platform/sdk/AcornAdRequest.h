#pragma once
// One ad request of the first network's SDK stand-in: keywords for targeting
// and a map of extra parameters that the caller may fill before loading. Built
// with AcornAdRequest::Builder; every load takes a request.
#include <map>
#include <string>
#include <vector>

namespace sdk {

class AcornAdRequest {
 public:
  std::vector<std::string> Keywords;
  std::map<std::string, std::string> Extras;

  class Builder;
};

class AcornAdRequest::Builder {
 public:
  // Adds a keyword (an empty one is ignored; a repeated one is kept once).
  Builder& AddKeyword(const std::string& keyword);
  Builder& AddExtra(const std::string& key, const std::string& value);
  AcornAdRequest Build() const { return request_; }

 private:
  AcornAdRequest request_;
};

}  // namespace sdk
