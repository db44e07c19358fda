/*
 * Writes a memory report to a temporary file unique to this object and makes the current activity
 * manager read it. The destructor undoes this in reverse: it restores the default source first,
 * then deletes the file.
 */
#include "platform/host/MemoryReportFile.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/host/ActivityManager.h"
#include "platform/host/HostActivity.h"

namespace host {

namespace {

ActivityManager* Manager() { return HostActivity::Current().GetSystemService<ActivityManager>("activity"); }

}  // namespace

MemoryReportFile::MemoryReportFile() {
  // One file per object and process: tests may hold several in turn.
  static std::atomic<int> serial{0};
  path_ = (std::filesystem::temp_directory_path() /
           ("rg-meminfo-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
              .string();
}

MemoryReportFile::~MemoryReportFile() {
  // An object whose Set never reached a manager leaves the source as it is.
  if (set_)
    if (ActivityManager* m = Manager()) m->SetSource({});
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

void MemoryReportFile::Set(double totalMB, double freeMB) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // manager is pointed at it. 1.5 MB is written as 1536 kB.
  std::ofstream(path_) << "MemTotal:       " << static_cast<long long>(totalMB * 1024)
                       << " kB\nMemFree:        1000 kB\nMemAvailable:   " << static_cast<long long>(freeMB * 1024)
                       << " kB\n";
  if (ActivityManager* m = Manager()) {
    m->SetSource(path_);  // also drops the reading kept from before
    set_ = true;
  }
}

}  // namespace host
