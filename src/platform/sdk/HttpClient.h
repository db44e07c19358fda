#pragma once
// The blocking HTTP(S) GET and POST behind the stand-ins that fetch or probe over the
// network or deliver batches: one request with a whole-request time limit and a cap on the reply
// body. Called from their worker threads.
#include <cstddef>
#include <string>

namespace sdk {

class HttpClient {
 public:
  struct Reply {
    bool transferred = false;  // the request completed without a transfer error
    std::string error;         // why it did not (empty when transferred)
    long status = 0;           // HTTP status of the reply; 0 when no server answered
    std::string body;          // the reply body, cut where it passed the cap
    bool tooLarge = false;     // the body passed the cap and the transfer was stopped there
  };

  // Fetches `url` (http and https only) within `timeoutSeconds`, keeping at most `maxBodyBytes` of the body.
  static Reply Get(const std::string& url, float timeoutSeconds, std::size_t maxBodyBytes);
  // Posts `body` as `contentType` to `url` (http and https only) within `timeoutSeconds`.
  static Reply Post(const std::string& url, const std::string& body, const std::string& contentType,
                    float timeoutSeconds, std::size_t maxBodyBytes);
};

}  // namespace sdk
