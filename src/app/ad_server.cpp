// Development ad server: answers the game's ad loads over HTTP on loopback from
// a fill profile, as the embedded exchange would, so real time-outs and refused
// connections can be played and tested (the game's --ad-server URL).
//
//   ad_server [--profile FILE] [--port 0]
//
// Without --profile every request fills after a short latency. A bad profile
// gives one line naming the file and the field, and exit code 2. Prints
// "ad server listening on http://127.0.0.1:<port>/" once it accepts requests
// (port 0 picks a free one). Runs until it is terminated.
#include <httplib.h>

#include <cstdio>
#include <string>

#include "platform/engine/CommandLine.h"
#include "platform/sdk/AcornAds.h"
#include "platform/sdk/AdServer.h"

int main(int argc, char** argv) {
  engine::CommandLine cl(argc, argv);
  auto unknown = cl.Unknown({"profile", "port", "help"});
  if (!unknown.empty() || cl.Has("help") || !cl.positional().empty()) {
    std::fprintf(stderr, "usage: ad_server [--profile FILE] [--port N]\n");
    return cl.Has("help") ? 0 : 2;
  }
  sdk::AdProfile profile = sdk::AdProfile::Embedded();
  if (cl.Has("profile")) {
    std::string error;
    auto loaded = sdk::AdProfile::LoadFile(cl.Get("profile"), error);
    if (!loaded) {
      std::fprintf(stderr, "ad server: %s\n", error.c_str());
      return 2;
    }
    profile = std::move(*loaded);
  }
  sdk::AdServer ads(std::move(profile));
  for (const std::string& unit : sdk::AcornAds::TestUnits()) ads.AddTestUnit(unit);

  httplib::Server server;
  ads.Install(server);
  const int port = cl.GetInt("port", 0);
  const int bound =
      port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    std::fprintf(stderr, "ad server: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("ad server listening on http://127.0.0.1:%d/\n", bound);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
