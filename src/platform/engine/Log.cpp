#include "platform/engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;  // the log may be written from worker threads of the platform
  std::deque<LogLine> lines;
  std::vector<LogLine> deferred;
  std::FILE* file = nullptr;
  LogLevel stderrLevel = LogLevel::Info;
};

LogState& State() {
  static LogState s;
  return s;
}

const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "[debug] ";
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (level >= s.stderrLevel) std::fprintf(stderr, "%s%.*s\n", Prefix(level), int(text.size()), text.data());
  if (s.file) {
    std::fprintf(s.file, "%s%.*s\n", Prefix(level), int(text.size()), text.data());
    std::fflush(s.file);
  }
  s.lines.push_back({level, std::string(text)});
  if (s.lines.size() > kKeptLines) s.lines.pop_front();
}

void Log::Deferred(LogLevel level, std::string text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.deferred.push_back({level, std::move(text)});
}

void Log::FlushDeferred() {
  std::vector<LogLine> pending;
  {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    pending.swap(s.deferred);
  }
  for (auto& l : pending) Write(l.level, l.text);
}

void Log::SetFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Log::SetStderrLevel(LogLevel level) { State().stderrLevel = level; }

const std::deque<LogLine>& Log::Lines() { return State().lines; }

void Log::ClearLines() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.lines.clear();
  s.deferred.clear();
}

int Log::Count(std::string_view needle) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int n = 0;
  for (auto& l : s.lines)
    if (l.text.find(needle) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
