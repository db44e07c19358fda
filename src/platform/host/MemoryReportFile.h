#pragma once
// A device memory report of chosen figures, for scripted runs: writes a memory
// report file in the host's format (MemTotal, MemAvailable) and points the
// activity manager at it, so every memory check of the game reads those figures
// from then on. The file goes, and the activity manager reads the host's own
// report again, when the object is destroyed.
#include <string>

namespace host {

class MemoryReportFile {
 public:
  MemoryReportFile();
  ~MemoryReportFile();
  MemoryReportFile(const MemoryReportFile&) = delete;
  MemoryReportFile& operator=(const MemoryReportFile&) = delete;

  // The device has `totalMB` of memory, `freeMB` of it available, from now on
  // (the reading kept from before is dropped).
  void Set(double totalMB, double freeMB);

 private:
  std::string path_;
  bool set_ = false;
};

}  // namespace host
