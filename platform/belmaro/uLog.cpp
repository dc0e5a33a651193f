/*
 * Decides which log entries pass and hands written ones to a sink or to standard error. The
 * process-wide level and the parameter switch are atomics, while layer levels and the sink sit
 * behind a mutex in the same state object. Write does not test the level itself: callers ask
 * Enabled or LayerEnabled first, as Format does.
 */
#include "platform/belmaro/uLog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "platform/belmaro/uText.h"

namespace mv {

namespace {
// Level and switch are read on every event firing: atomics keep those reads free of the lock.
struct LogState {
  // Guards layerLevels and sink.
  std::mutex lock;
  std::atomic<LogLevel> level{LogLevel::Error};
  std::atomic<bool> showParams{false};
  std::unordered_map<std::string, LogLevel, TextHashNoCase, TextEqualNoCase> layerLevels;
  Log::Sink sink;
};

LogState& State() {
  // Never deleted, so code that logs during static teardown still finds a live state.
  static LogState* state = new LogState;
  return *state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return "ERROR";
    case LogLevel::Warning: return "WARN";
    case LogLevel::Info: return "INFO";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Trace: return "TRACE";
    default: return "";
  }
}

// Out-of-range settings go to the nearest level: 9 becomes Trace (5) and -3 becomes Off (0).
LogLevel Clamp(int level) { return static_cast<LogLevel>(std::clamp(level, 0, static_cast<int>(LogLevel::Trace))); }
}  // namespace

void Log::SetLevel(int level) { State().level.store(Clamp(level), std::memory_order_relaxed); }

LogLevel Log::Level() { return State().level.load(std::memory_order_relaxed); }

// Off is 0 and would pass the comparison at any level, hence the separate test. At Warning (2),
// Error (1) passes and Info (3) does not.
bool Log::Enabled(LogLevel level) { return level != LogLevel::Off && level <= Level(); }

void Log::SetShowParams(bool show) { State().showParams.store(show, std::memory_order_relaxed); }

bool Log::ShowParams() { return State().showParams.load(std::memory_order_relaxed); }

void Log::SetLayerLevel(const std::string& layer, int level) {
  std::lock_guard guard(State().lock);
  // Tested before Clamp, which would turn -1 into Off and silence the layer instead of removing
  // its level.
  if (level < 0)
    State().layerLevels.erase(layer);
  else
    State().layerLevels[layer] = Clamp(level);
}

bool Log::LayerEnabled(std::string_view layer, LogLevel level) {
  std::lock_guard guard(State().lock);
  const auto& levels = State().layerLevels;
  // Asked at every layer event: without levels of their own the name is not even hashed.
  auto it = levels.empty() ? levels.end() : levels.find(layer);
  // A layer's level works in both directions: Debug lets its debug entries through while the
  // process level is Error, and Off mutes the layer entirely.
  const LogLevel limit = it == levels.end() ? State().level.load() : it->second;
  return level != LogLevel::Off && level <= limit;
}

void Log::SetSink(Sink sink) {
  std::lock_guard guard(State().lock);
  State().sink = std::move(sink);
}

void Log::Write(LogLevel level, std::string_view category, std::string_view message) {
  // The sink is copied under the lock and called outside it, so a sink may log or call SetSink
  // without deadlocking. A sink just replaced can therefore still receive an entry already under
  // way.
  Sink sink;
  {
    std::lock_guard guard(State().lock);
    sink = State().sink;
  }
  if (sink) {
    sink(level, category, message);
    return;
  }
  // The views need not end in a null character, so their lengths are passed as precisions.
  std::fprintf(stderr, "[%s] %.*s: %.*s\n", LevelName(level), static_cast<int>(category.size()), category.data(),
               static_cast<int>(message.size()), message.data());
}

}  // namespace mv
