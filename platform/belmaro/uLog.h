#pragma once
// The log facility: one process-wide level (the per-user setting "УровеньЛога"), the switch that
// adds controller parameters to entries ("УровеньЛогаПоказатьПараметры") and per-layer levels.
// Entries go to a sink; by default standard error, one line each.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace mv {

enum class LogLevel : int { Off = 0, Error = 1, Warning = 2, Info = 3, Debug = 4, Trace = 5 };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view category, std::string_view message)>;

  static void SetLevel(int level);
  static LogLevel Level();
  static bool Enabled(LogLevel level);
  static void SetShowParams(bool show);
  static bool ShowParams();

  // A layer's own level (overrides the process level for entries about that layer); -1 removes it.
  static void SetLayerLevel(const std::string& layer, int level);
  static bool LayerEnabled(std::string_view layer, LogLevel level);

  // Replaces the sink (an empty one restores standard error).
  static void SetSink(Sink sink);
  static void Write(LogLevel level, std::string_view category, std::string_view message);

  template <class... Args>
  static void Format(LogLevel level, std::string_view category, fmt::format_string<Args...> format, Args&&... args) {
    if (Enabled(level)) Write(level, category, fmt::format(format, std::forward<Args>(args)...));
  }
};

}  // namespace mv
