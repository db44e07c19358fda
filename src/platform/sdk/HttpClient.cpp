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
  if (body->text.size() + bytes > body->limit) {
    body->tooLarge = true;
    return 0;  // stops the transfer
  }
  body->text.append(data, bytes);
  return bytes;
}

HttpClient::Reply Perform(const std::string& url, const std::string* postBody, const std::string& contentType,
                          float timeoutSeconds, std::size_t maxBodyBytes) {
  static const bool init = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)init;
  HttpClient::Reply reply;
  CURL* curl = curl_easy_init();
  if (!curl) {
    reply.error = "cannot start a request";
    return reply;
  }
  Body body{reply.body, maxBodyBytes};
  const long timeoutMs = long(timeoutSeconds * 1000);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // The URL comes from settings: only web requests are made with it.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_slist* headers = nullptr;
  if (postBody) {
    headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
  }
  CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  reply.transferred = code == CURLE_OK;
  if (!reply.transferred) reply.error = curl_easy_strerror(code);
  reply.tooLarge = body.tooLarge;
  return reply;
}

}  // namespace

HttpClient::Reply HttpClient::Get(const std::string& url, float timeoutSeconds, std::size_t maxBodyBytes) {
  return Perform(url, nullptr, {}, timeoutSeconds, maxBodyBytes);
}

HttpClient::Reply HttpClient::Post(const std::string& url, const std::string& body, const std::string& contentType,
                                   float timeoutSeconds, std::size_t maxBodyBytes) {
  return Perform(url, &body, contentType, timeoutSeconds, maxBodyBytes);
}

}  // namespace sdk
