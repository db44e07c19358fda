#pragma once
// The engine's log: plain text lines to standard error and to a log file.
// Every line is also kept in a bounded in-memory list so tests can read what
// was logged. `Deferred` lines are written during the next frame (see Engine).
// The log file is rotated at a size: when a line would take it past the limit
// it becomes FILE.1 (FILE.1 becomes FILE.2, and so on; the oldest kept file is
// dropped) and a new FILE starts, so a long session keeps a bounded tail.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Write(LogLevel level, std::string_view text);
  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  // Queues a line that is written when the engine next drains its queue (next frame).
  static void Deferred(LogLevel level, std::string text);
  // Writes the queued deferred lines; called once a frame by the engine.
  static void FlushDeferred();

  // Opens (appends to) a log file; an empty path closes it.
  static void SetFile(const std::string& path);
  // The size at which the log file is rotated and how many old files are kept
  // (0: the file just starts afresh). Applies to the open file and later ones.
  static void SetFileRotation(std::size_t maxBytes, int keptFiles);
  // Lines below this level are not printed to standard error (they still reach the file).
  static void SetStderrLevel(LogLevel level);

  // The most recent lines (at most kKeptLines), oldest first. An engine made
  // while no other engine is live clears them, so they start with its run.
  static const std::deque<LogLine>& Lines();
  static void ClearLines();
  // Number of kept lines containing `needle`.
  static int Count(std::string_view needle);
  static bool Contains(std::string_view needle) { return Count(needle) > 0; }

  static constexpr std::size_t kKeptLines = 20000;
  static constexpr std::size_t kRotateBytes = 4 << 20;
  static constexpr int kKeptFiles = 2;
};

}  // namespace engine
