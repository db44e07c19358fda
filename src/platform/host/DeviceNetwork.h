#pragma once
// The device's network reachability, from the operating system's network
// interfaces: a carrier-data interface (wwan, rmnet, ppp, ...) that is up with an
// address, or any other non-loopback interface that is up with an address (Wi-Fi,
// cable). Tests and the desktop build can set the answer instead.
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

const char* NetworkReachabilityName(NetworkReachability r);

// One interface as the operating system lists it.
struct NetworkInterface {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool hasAddress = false;  // an IPv4 or IPv6 address is assigned
};

class DeviceNetwork {
 public:
  // The reachability now: the override when set, else from the interfaces. The
  // operating system is asked at most every kMaxAgeSeconds: the game asks every
  // frame, and listing the interfaces costs a system call.
  static NetworkReachability Reachability();
  static constexpr double kMaxAgeSeconds = 0.25;
  // The interfaces the operating system lists, one entry per name.
  static std::vector<NetworkInterface> Interfaces();
  // Reachability from a list of interfaces: a local-area interface wins over carrier data.
  static NetworkReachability Classify(const std::vector<NetworkInterface>& interfaces);
  // Fixes the current engine's answer (nullopt: ask the operating system again).
  // The override and the last reading are each engine's own (engine/Services.h).
  static void SetOverride(std::optional<NetworkReachability> reachability);
};

}  // namespace host
