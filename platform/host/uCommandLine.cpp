/*
 * Answers the host's command line and program path from one of two argument lists: a replacement
 * set by the host, or the process's own, read from /proc and split once. The replacement wins for
 * as long as it is set, and changing or dropping it raises a counter by which callers can tell
 * that what they derived is stale.
 */
#include "platform/host/uCommandLine.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>

namespace mv {

namespace {

std::optional<std::vector<std::string>>& ChosenArguments() {
  static std::optional<std::vector<std::string>> arguments;
  return arguments;
}

std::vector<std::string> ProcessArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::string current;
  for (char c : raw) {
    // Each argument ends in a zero byte, so an empty one survives: "a\0\0b\0" gives "a", "" and
    // "b".
    if (c == '\0') {
      arguments.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) arguments.push_back(std::move(current));
  return arguments;
}

// Read once: the process's own command line does not change while it runs, and asking for it is
// on the road of every generator value a layer draws.
const std::vector<std::string>& OwnArguments() {
  static const std::vector<std::string> arguments = ProcessArguments();
  return arguments;
}

const std::vector<std::string>& Arguments() { return ChosenArguments() ? *ChosenArguments() : OwnArguments(); }

std::atomic<uint64_t> generation{1};

}  // namespace

void SetHostCommandLine(std::vector<std::string> arguments) {
  if (arguments.empty())
    ChosenArguments().reset();
  else
    ChosenArguments() = std::move(arguments);
  generation.fetch_add(1, std::memory_order_release);
}

uint64_t HostCommandLineGeneration() { return generation.load(std::memory_order_acquire); }

std::string HostCommandLine() {
  std::string line;
  for (const auto& argument : Arguments()) {
    if (!line.empty()) line += ' ';
    line += argument.find(' ') == std::string::npos ? argument : '"' + argument + '"';
  }
  return line;
}

std::filesystem::path HostExecutablePath() {
  std::error_code error;
  // The process's link names its own program, so it is asked only when no replacement is set; if
  // it can't be read, argument 0 is resolved against the current directory.
  if (!ChosenArguments()) {
    auto own = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return own;
  }
  const std::vector<std::string> arguments = Arguments();
  if (arguments.empty()) return {};
  return std::filesystem::absolute(arguments.front(), error);
}

}  // namespace mv
