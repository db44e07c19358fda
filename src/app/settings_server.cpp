// Development settings server: serves a remote settings document on loopback as
// the remote settings service would, one JSON object whose key "RemoteJsonValues"
// holds the document text. The file is read again for every request, so an
// author can edit it while the game runs.
//
//   settings_server --document settings.json [--port 0] [--key RemoteJsonValues]
//
// Prints "settings server listening on http://127.0.0.1:<port>/" once it accepts
// requests (port 0 picks a free one). Runs until it is terminated.
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/CommandLine.h"

int main(int argc, char** argv) {
  engine::CommandLine cl(argc, argv);
  auto unknown = cl.Unknown({"document", "port", "key"});
  std::string path = cl.Get("document");
  if (!unknown.empty() || path.empty()) {
    std::fprintf(stderr, "usage: settings_server --document FILE [--port N] [--key NAME]\n");
    return 2;
  }
  std::string key = cl.Get("key", "RemoteJsonValues");
  int port = cl.GetInt("port", 0);

  httplib::Server server;
  server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      res.status = 404;
      res.set_content("no document at " + path + "\n", "text/plain");
      std::fprintf(stderr, "settings server: cannot read \"%s\"\n", path.c_str());
      return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json body = nlohmann::json::object();
    body[key] = text.str();
    res.set_content(body.dump(), "application/json");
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
