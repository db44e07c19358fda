// Development analytics collector: receives event batches from the game's
// analytics queue on loopback and writes them as NDJSON, one file per service
// (OUT/<service>.ndjson), one object per line, in the order received. Each event
// carries a stable id; an id already written (in this run or, from the files, in
// an earlier one) is dropped, so a batch sent again after a kill or a lost reply
// is stored once.
//
//   analytics_collector --out DIR [--port 0]
//
// POST any path with {"events": [{"id", "time", "service", "name", "params"}, ...]}:
// 200 {"accepted": n, "duplicates": m} once the new events are on disk; 400 for a
// malformed batch. Prints "analytics collector listening on http://127.0.0.1:<port>/"
// once it accepts requests (port 0 picks a free one). Runs until it is terminated.
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/CommandLine.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxBatchBytes = 8 << 20;

// Service names become file names: lower-case letters and underscores only.
bool SafeServiceName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  return true;
}

class Store {
 public:
  explicit Store(fs::path dir) : dir_(std::move(dir)) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
      if (entry.path().extension() != ".ndjson") continue;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("id") && j["id"].is_string()) seen_.insert(j["id"].get<std::string>());
      }
    }
  }

  // Writes the new events of a batch; returns {accepted, duplicates}, or an error text.
  std::string Take(const nlohmann::ordered_json& events, int& accepted, int& duplicates) {
    std::lock_guard lock(mutex_);
    std::map<std::string, std::string> lines;
    std::set<std::string> batchIds;
    for (const auto& e : events) {
      if (!e.is_object() || !e.contains("id") || !e["id"].is_string() || !e.contains("service") ||
          !e["service"].is_string() || !e.contains("name") || !e["name"].is_string())
        return "an event needs text fields id, service and name";
      if (!SafeServiceName(e["service"].get<std::string>()))
        return "a service name is lower-case letters and underscores";
    }
    for (const auto& e : events) {
      const std::string id = e["id"].get<std::string>();
      if (seen_.count(id) || !batchIds.insert(id).second) {
        ++duplicates;
        continue;
      }
      nlohmann::ordered_json out;
      out["id"] = id;
      out["time"] = e.value("time", std::string());
      out["service"] = e["service"];
      out["name"] = e["name"];
      out["params"] = e.contains("params") ? e["params"] : nlohmann::ordered_json::object();
      lines[e["service"].get<std::string>()] +=
          out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
      ++accepted;
    }
    for (const auto& [service, text] : lines) {
      const std::string path = (dir_ / (service + ".ndjson")).string();
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (fd < 0) return "cannot open " + path;
      std::size_t done = 0;
      while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += std::size_t(n);
      }
      ::fsync(fd);
      ::close(fd);
      if (done < text.size()) return "cannot write " + path;
    }
    seen_.insert(batchIds.begin(), batchIds.end());
    return {};
  }

 private:
  fs::path dir_;
  std::mutex mutex_;
  std::set<std::string> seen_;
};

}  // namespace

int main(int argc, char** argv) {
  engine::CommandLine cl(argc, argv);
  auto unknown = cl.Unknown({"out", "port"});
  const std::string out = cl.Get("out");
  if (!unknown.empty() || out.empty()) {
    std::fprintf(stderr, "usage: analytics_collector --out DIR [--port N]\n");
    return 2;
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  if (!fs::is_directory(out, ec)) {
    std::fprintf(stderr, "analytics collector: cannot create \"%s\"\n", out.c_str());
    return 1;
  }
  const int port = cl.GetInt("port", 0);
  Store store(out);

  httplib::Server server;
  server.set_payload_max_length(kMaxBatchBytes);
  server.Post(".*", [&](const httplib::Request& req, httplib::Response& res) {
    auto batch = nlohmann::ordered_json::parse(req.body, nullptr, false);
    if (batch.is_discarded() || !batch.is_object() || !batch.contains("events") || !batch["events"].is_array()) {
      res.status = 400;
      res.set_content("{\"error\":\"expected {\\\"events\\\": [...]}\"}", "application/json");
      return;
    }
    int accepted = 0, duplicates = 0;
    if (std::string e = store.Take(batch["events"], accepted, duplicates); !e.empty()) {
      res.status = e.rfind("cannot", 0) == 0 ? 500 : 400;
      res.set_content(nlohmann::json{{"error", e}}.dump(), "application/json");
      std::fprintf(stderr, "analytics collector: %s\n", e.c_str());
      return;
    }
    res.set_content(nlohmann::json{{"accepted", accepted}, {"duplicates", duplicates}}.dump(), "application/json");
  });

  const int bound =
      port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    std::fprintf(stderr, "analytics collector: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("analytics collector listening on http://127.0.0.1:%d/\n", bound);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
