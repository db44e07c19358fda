/*
 * Performs blocking GET and POST requests with curl, with a time limit, a size limit and an
 * optional abort from another thread. Get and Post both go through Perform, which drives a single
 * transfer and returns its outcome in a Reply instead of throwing on network errors. HttpAbort and
 * Perform share a flag and the running multi handle, both guarded by the abort object's mutex.
 */
#include "platform/sdk/HttpClient.h"

#include <curl/curl.h>

namespace sdk {
namespace {

struct Body {
  std::string& text;
  std::size_t limit;
  bool tooLarge = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t n, void* user) {
  auto* body = static_cast<Body*>(user);
  std::size_t bytes = size * n;
  // A body of exactly the limit is accepted. With a limit of 10 and 8 bytes held, a 3-byte chunk
  // is refused whole and the 8 stay in the reply.
  if (body->text.size() + bytes > body->limit) {
    body->tooLarge = true;
    // Returning fewer bytes than offered makes curl fail the transfer with a write error, so such
    // a reply has tooLarge set and isn't marked transferred.
    return 0;  // stops the transfer
  }
  body->text.append(data, bytes);
  return bytes;
}

// The longest wait for network activity before the loop looks again (an abort wakes it sooner).
constexpr int kPollMs = 1000;

// One URL part, or empty.
std::string Part(CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(u, part, &value, flags) != CURLUE_OK || !value) return {};
  std::string out(value);
  // curl allocated the string, so it must be released with curl_free once copied.
  curl_free(value);
  return out;
}

}  // namespace

void HttpAbort::Abort() {
  std::lock_guard lock(mutex_);
  aborted_ = true;
  // The handle is set only while Perform runs a transfer. Waking it under the lock keeps Perform
  // from destroying it during the call.
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

bool HttpAbort::aborted() {
  std::lock_guard lock(mutex_);
  return aborted_;
}

HttpClient::Reply HttpClient::Perform(const std::string& url, const std::string* postBody,
                                      const std::string& contentType, float timeoutSeconds, std::size_t maxBodyBytes,
                                      HttpAbort* abort) {
  // The static initialiser runs once, even when several threads make their first request together.
  static const bool init = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)init;
  Reply reply;
  CURL* curl = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!curl || !multi) {
    if (curl) curl_easy_cleanup(curl);
    if (multi) curl_multi_cleanup(multi);
    reply.error = "cannot start a request";
    return reply;
  }
  Body body{reply.body, maxBodyBytes};
  // Fractions of a millisecond are cut off: 2.5 seconds gives 2500. curl reads 0 as no overall
  // time limit.
  const long timeoutMs = long(timeoutSeconds * 1000);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // The URL comes from settings: only web requests are made with it.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  // Stops curl from using signals for timeouts, which would be a problem in a multithreaded
  // program.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_slist* headers = nullptr;
  if (postBody) {
    headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // curl keeps this pointer without copying, which works because the caller's string outlives
    // this blocking call. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
  }
  curl_multi_add_handle(multi, curl);

  // The transfer runs in a wait loop rather than one blocking call, so that an
  // abort from another thread can wake it and end it without waiting for the network.
  if (abort) {
    // Reading the flag and publishing the handle under one lock leaves no gap: an earlier abort is
    // seen here, and a later one finds a handle to wake.
    std::lock_guard lock(abort->mutex_);
    reply.abandoned = abort->aborted_;
    abort->multi_ = multi;
  }
  CURLcode code = CURLE_OK;
  bool done = false;
  while (!done && !reply.abandoned) {
    int running = 0;
    if (CURLMcode mc = curl_multi_perform(multi, &running); mc != CURLM_OK) {
      reply.error = curl_multi_strerror(mc);
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
      if (msg->msg == CURLMSG_DONE) {
        code = msg->data.result;
        done = true;
      }
    if (done) break;
    curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    if (abort) reply.abandoned = abort->aborted();
  }
  if (abort) {
    // The handle must be withdrawn before the cleanup below, or an abort could wake a destroyed
    // one.
    std::lock_guard lock(abort->mutex_);
    abort->multi_ = nullptr;
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_multi_remove_handle(multi, curl);
  curl_easy_cleanup(curl);
  curl_multi_cleanup(multi);
  // The header list is freed after the easy handle that refers to it.
  curl_slist_free_all(headers);
  reply.tooLarge = body.tooLarge;
  if (reply.abandoned) {
    reply.error = "abandoned";
  } else if (done) {
    // Transferred means the exchange completed, whatever the HTTP status: a 404 counts, with its
    // code in `status`.
    reply.transferred = code == CURLE_OK;
    if (!reply.transferred) reply.error = curl_easy_strerror(code);
  }
  return reply;
}

HttpClient::Reply HttpClient::Get(const std::string& url, float timeoutSeconds, std::size_t maxBodyBytes,
                                  HttpAbort* abort) {
  return Perform(url, nullptr, {}, timeoutSeconds, maxBodyBytes, abort);
}

HttpClient::Reply HttpClient::Post(const std::string& url, const std::string& body, const std::string& contentType,
                                   float timeoutSeconds, std::size_t maxBodyBytes, HttpAbort* abort) {
  return Perform(url, &body, contentType, timeoutSeconds, maxBodyBytes, abort);
}

// Rebuilds the URL from scheme, host, port and path, so user name, password, query and fragment
// stay out of logs. An https URL without a port is shown with 443.
std::string HttpClient::LoggableUrl(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return "(unreadable URL)";
  std::string out = "(unreadable URL)";
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    std::string scheme = Part(u, CURLUPART_SCHEME), host = Part(u, CURLUPART_HOST);
    std::string port = Part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT), path = Part(u, CURLUPART_PATH);
    if (!scheme.empty() && !host.empty()) out = scheme + "://" + host + (port.empty() ? "" : ":" + port) + path;
  }
  curl_url_cleanup(u);
  return out;
}

}  // namespace sdk
