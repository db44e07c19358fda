/*
 * Sends each log line to up to three places: standard error, an optional file that rotates by
 * size, and a bounded list in memory. One shared state object holds all of it, and Write, Deferred
 * and the file settings take its mutex. Deferred lines wait in a second list and later pass
 * through the same Write as any other line.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;  // the log may be written from worker threads of the platform
  std::deque<LogLine> lines;
  std::vector<LogLine> deferred;
  std::FILE* file = nullptr;
  std::string filePath;
  std::size_t fileBytes = 0;  // size of the open file, as written so far
  std::size_t rotateBytes = Log::kRotateBytes;
  int keptFiles = Log::kKeptFiles;
  LogLevel stderrLevel = LogLevel::Info;
};

// Built on first use, so a line logged while another source file's statics are being set up still
// finds a live log.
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

void OpenFile(LogState& s, const char* mode) {
  s.file = std::fopen(s.filePath.c_str(), mode);
  s.fileBytes = 0;
  // Append mode can open a file that already has content, so the count starts from its real size
  // and the limit covers earlier runs too.
  if (s.file && std::fseek(s.file, 0, SEEK_END) == 0) {
    long end = std::ftell(s.file);
    if (end > 0) s.fileBytes = std::size_t(end);
  }
}

// Shifts FILE.k to FILE.k+1 (dropping the oldest), FILE to FILE.1, and starts a new FILE.
void Rotate(LogState& s) {
  std::fclose(s.file);
  s.file = nullptr;
  auto numbered = [&](int k) { return s.filePath + "." + std::to_string(k); };
  if (s.keptFiles > 0) {
    std::remove(numbered(s.keptFiles).c_str());
    // Runs from the highest number down so that each target name is already free. With two kept
    // files, FILE.2 is removed, FILE.1 becomes FILE.2, then FILE becomes FILE.1.
    for (int k = s.keptFiles - 1; k >= 1; --k) std::rename(numbered(k).c_str(), numbered(k + 1).c_str());
    std::rename(s.filePath.c_str(), numbered(1).c_str());
  }
  OpenFile(s, "w");
}

void WriteToFile(LogState& s, LogLevel level, std::string_view text) {
  // The extra byte is the newline: a 10-character warning counts 10 + 10 + 1 = 21.
  std::size_t bytes = std::strlen(Prefix(level)) + text.size() + 1;
  // An empty file is not rotated, so a line longer than the whole limit is still written.
  if (s.fileBytes > 0 && s.fileBytes + bytes > s.rotateBytes) Rotate(s);
  if (!s.file) return;
  std::fprintf(s.file, "%s%.*s\n", Prefix(level), int(text.size()), text.data());
  std::fflush(s.file);
  s.fileBytes += bytes;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The explicit length is needed because a string_view need not end in a null character.
  if (level >= s.stderrLevel) std::fprintf(stderr, "%s%.*s\n", Prefix(level), int(text.size()), text.data());
  if (s.file) WriteToFile(s, level, text);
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
    // Takes the queue under the lock but writes after releasing it: Write locks the same
    // non-recursive mutex.
    pending.swap(s.deferred);
  }
  for (auto& l : pending) Write(l.level, l.text);
}

void Log::SetFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.filePath = path;
  if (!path.empty()) OpenFile(s, "a");
}

void Log::SetFileRotation(std::size_t maxBytes, int keptFiles) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.rotateBytes = maxBytes;
  s.keptFiles = keptFiles < 0 ? 0 : keptFiles;
}

void Log::SetStderrLevel(LogLevel level) { State().stderrLevel = level; }

const std::deque<LogLine>& Log::Lines() { return State().lines; }

void Log::ClearLines() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.lines.clear();
  // Queued lines go too, so they reach neither the file nor standard error.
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
