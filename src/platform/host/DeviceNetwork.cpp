/*
 * Derives one reachability answer from the system's interface list and keeps it briefly per
 * engine. A query returns the override if there is one, then a fresh enough reading, and otherwise
 * lists the interfaces and classifies them. Setting or clearing the override also discards the
 * reading.
 */
#include "platform/host/DeviceNetwork.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <chrono>
#include <map>
#include <string_view>

#include "platform/engine/Services.h"

namespace host {
namespace {

// The override and the last reading: one per engine.
struct State {
  std::optional<NetworkReachability> override;
  std::optional<NetworkReachability> last;
  std::chrono::steady_clock::time_point at;
};

State& S() { return engine::Services::Current().Get<State>(); }

bool IsCarrier(std::string_view name) {
  for (std::string_view prefix : {"wwan", "rmnet", "ppp", "ccmni"})
    if (name.substr(0, prefix.size()) == prefix) return true;
  return false;
}

}  // namespace

const char* NetworkReachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "unknown";
}

std::vector<NetworkInterface> DeviceNetwork::Interfaces() {
  std::map<std::string, NetworkInterface> byName;
  ifaddrs* list = nullptr;
  // A failed listing gives an empty vector, which Classify reports as NotReachable.
  if (getifaddrs(&list) != 0) return {};
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    // The system lists an interface once per address, so entries with the same name are merged:
    // each flag stays true once one entry has set it.
    NetworkInterface& i = byName[a->ifa_name];
    i.name = a->ifa_name;
    i.up = i.up || (a->ifa_flags & IFF_UP);
    i.running = i.running || (a->ifa_flags & IFF_RUNNING);
    i.loopback = i.loopback || (a->ifa_flags & IFF_LOOPBACK);
    // The address can be null, and entries of other families, such as link-layer ones, do not
    // count as an address.
    if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) i.hasAddress = true;
  }
  freeifaddrs(list);
  std::vector<NetworkInterface> out;
  out.reserve(byName.size());
  for (auto& [name, i] : byName) out.push_back(i);
  return out;
}

NetworkReachability DeviceNetwork::Classify(const std::vector<NetworkInterface>& interfaces) {
  bool carrier = false;
  for (const NetworkInterface& i : interfaces) {
    if (i.loopback || !i.up || !i.running || !i.hasAddress) continue;
    // The first usable interface without a carrier prefix decides; carrier ones are only
    // remembered. With rmnet0 and wlan0 both usable, the answer is local area in either order.
    if (!IsCarrier(i.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
    carrier = true;
  }
  return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

NetworkReachability DeviceNetwork::Reachability() {
  State& s = S();
  if (s.override) return *s.override;
  auto now = std::chrono::steady_clock::now();
  if (!s.last || std::chrono::duration<double>(now - s.at).count() >= kMaxAgeSeconds) {
    s.last = Classify(Interfaces());
    s.at = now;
  }
  return *s.last;
}

void DeviceNetwork::SetOverride(std::optional<NetworkReachability> reachability) {
  State& s = S();
  s.override = reachability;
  // Without this, clearing the override could return a reading taken before it was set, for up to
  // kMaxAgeSeconds.
  s.last.reset();
}

}  // namespace host
