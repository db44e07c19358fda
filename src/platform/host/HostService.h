#pragma once
// Base of the host's system services reached through HostActivity::GetSystemService.
namespace host {

class HostService {
 public:
  virtual ~HostService() = default;
};

}  // namespace host
