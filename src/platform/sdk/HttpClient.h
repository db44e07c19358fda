#pragma once
// The blocking HTTP(S) GET and POST behind the stand-ins that fetch, probe or
// deliver batches over the network: one request with a whole-request time limit and a cap on the reply
// body. Called from their worker threads; another thread can abandon a request
// in flight, and it then returns at once.
#include <cstddef>
#include <mutex>
#include <string>

namespace sdk {

// Ends a request in flight from another thread (the owner's shutdown, say).
class HttpAbort {
 public:
  // Abandons the request now running under this handle, and any later one. Any thread.
  void Abort();
  bool aborted();

 private:
  friend class HttpClient;
  std::mutex mutex_;
  bool aborted_ = false;
  void* multi_ = nullptr;  // the running request's transfer set, woken by Abort
};

class HttpClient {
 public:
  struct Reply {
    bool transferred = false;  // the request completed without a transfer error
    bool abandoned = false;    // the request was abandoned through its HttpAbort
    std::string error;         // why it did not (empty when transferred)
    long status = 0;           // HTTP status of the reply; 0 when no server answered
    std::string body;          // the reply body, cut where it passed the cap
    bool tooLarge = false;     // the body passed the cap and the transfer was stopped there
  };

  // Fetches `url` (http and https only) within `timeoutSeconds`, keeping at most
  // `maxBodyBytes` of the body. With `abort`, another thread can end it early.
  static Reply Get(const std::string& url, float timeoutSeconds, std::size_t maxBodyBytes, HttpAbort* abort = nullptr);

  // The URL as it may be written to a log: scheme, host, port and path only (no
  // user, password, query or fragment). A URL that cannot be read gives "(unreadable URL)".
  static std::string LoggableUrl(const std::string& url);
  // Posts `body` as `contentType` to `url` (http and https only) within `timeoutSeconds`.
  static Reply Post(const std::string& url, const std::string& body, const std::string& contentType,
                    float timeoutSeconds, std::size_t maxBodyBytes, HttpAbort* abort = nullptr);

 private:
  // One GET, or a POST of `postBody` when it is given.
  static Reply Perform(const std::string& url, const std::string* postBody, const std::string& contentType,
                       float timeoutSeconds, std::size_t maxBodyBytes, HttpAbort* abort);
};

}  // namespace sdk
