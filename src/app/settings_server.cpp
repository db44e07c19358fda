// Development settings server: serves a remote settings document on loopback as
// the remote settings service would, one JSON object whose key "RemoteJsonValues"
// holds the document text. The file is read again for every request, so an
// author can edit it while the game runs.
//
//   settings_server --document settings.json [--port 0] [--key RemoteJsonValues]
//
// Prints "settings server listening on http://127.0.0.1:<port>/" once it accepts
// requests (port 0 picks a free one). Runs until it is terminated. The document
// travels inside a JSON string, so it must be UTF-8 text: a file that is not is
// refused at start, and a request that finds it edited into something else gets
// a 500 whose body says where the bad byte is.
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/CommandLine.h"

namespace {

constexpr const char* kUsage =
    "usage: settings_server --document FILE [--port N] [--key NAME]\n"
    "  --document FILE  the settings document served (read again for every request; UTF-8 text)\n"
    "  --port N         loopback port to listen on (0, the default, picks a free one)\n"
    "  --key NAME       the remote key that holds the document (default RemoteJsonValues)\n";

// The offset of the first byte that does not belong to well-formed UTF-8 (no
// overlong forms, no surrogates, nothing past U+10FFFF), or npos.
std::size_t FirstBadUtf8Byte(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) length = 2;
    else if (b == 0xE0) length = 3, low = 0xA0;
    else if (b == 0xED) length = 3, high = 0x9F;
    else if (b >= 0xE1 && b <= 0xEF) length = 3;
    else if (b == 0xF0) length = 4, low = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) length = 4;
    else if (b == 0xF4) length = 4, high = 0x8F;
    else return i;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= text.size()) return i;
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

// The document's text, or nullopt when the file cannot be read.
std::optional<std::string> ReadDocument(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string NotUtf8(const std::string& path, std::size_t at) {
  return "\"" + path + "\" is not UTF-8 text (bad byte at offset " + std::to_string(at) +
         "); a settings document must be UTF-8";
}

}  // namespace

int main(int argc, char** argv) {
  engine::CommandLine cl(argc, argv);
  if (cl.Has("help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  auto unknown = cl.Unknown({"document", "port", "key"});
  std::string path = cl.Get("document");
  if (!unknown.empty() || path.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string key = cl.Get("key", "RemoteJsonValues");
  int port = cl.GetInt("port", 0);

  // A file that is there at start must be servable; one that is not yet there may come later.
  if (auto text = ReadDocument(path))
    if (std::size_t bad = FirstBadUtf8Byte(*text); bad != std::string_view::npos) {
      std::fprintf(stderr, "settings server: %s\n", NotUtf8(path, bad).c_str());
      return 2;
    }

  httplib::Server server;
  server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    std::optional<std::string> text = ReadDocument(path);
    if (!text) {
      res.status = 404;
      res.set_content("no document at " + path + "\n", "text/plain");
      std::fprintf(stderr, "settings server: cannot read \"%s\"\n", path.c_str());
      return;
    }
    if (std::size_t bad = FirstBadUtf8Byte(*text); bad != std::string_view::npos) {
      res.status = 500;
      res.set_content(NotUtf8(path, bad) + "\n", "text/plain");
      std::fprintf(stderr, "settings server: %s\n", NotUtf8(path, bad).c_str());
      return;
    }
    nlohmann::json body = nlohmann::json::object();
    body[key] = std::move(*text);
    res.set_content(body.dump(), "application/json");
  });
  // Anything else that goes wrong answers a plain 500; the failure goes to standard error only.
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, const std::exception_ptr& ep) {
    std::string what = "unknown error";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {}
    std::fprintf(stderr, "settings server: request failed: %s\n", what.c_str());
    res.status = 500;
    res.set_content("settings server: the request failed (see the server's output)\n", "text/plain");
  });

  int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    std::fprintf(stderr, "settings server: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("settings server listening on http://127.0.0.1:%d/\n", bound);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
