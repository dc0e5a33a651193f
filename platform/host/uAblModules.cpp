/*
 * Resolvers that turn a module path from a script into the module's text or the name of a native
 * library. Paths are split into parts, so the kind and number of separators do not matter. A
 * folder resolver walks the disk one part at a time, a native one looks up a folded key, and a
 * chain asks its members in order. Each resolver owns its data and can outlive the call that made
 * it.
 */
#include "platform/host/uAblModules.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/belmaro/uText.h"
#include "platform/host/uAblErrors.h"

namespace mv {

namespace {

std::vector<std::string> PathParts(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

bool IsSafePart(std::string_view part) {
  return part != "." && part != ".." && part.find(':') == std::string_view::npos &&
         part.find('\0') == std::string_view::npos;
}

// The entry of `folder` named `part` without regard to case; none when absent. (Paths are UTF-8
// on this platform, so names pass through std::string unchanged.)
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& folder, const std::string& part) {
  std::error_code error;
  const std::filesystem::path exact = folder / part;
  // An exact match spares the scan and wins over entries that differ from it only by case.
  if (std::filesystem::exists(exact, error)) return exact;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (SameText(entry.path().filename().string(), part)) return entry.path();
  return std::nullopt;
}

bool IsWithin(const std::filesystem::path& file, const std::filesystem::path& root) {
  std::error_code error;
  // Links are resolved before comparing, so a link below the root that leads elsewhere fails.
  // Whole components are compared: /scripts2 is not inside /scripts.
  const auto canonicalFile = std::filesystem::weakly_canonical(file, error);
  const auto canonicalRoot = std::filesystem::weakly_canonical(root, error);
  auto [rootEnd, fileAt] =
      std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), canonicalFile.begin(), canonicalFile.end());
  return rootEnd == canonicalRoot.end();
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string AblModuleKey(std::string_view path) {
  std::string key;
  // "A/b" and "\a\\B" both give the key "\a\b".
  for (const auto& part : PathParts(path)) key += "\\" + FoldCase(part);
  return key;
}

TAblModuleResolver AblFolderResolver(std::filesystem::path root) {
  return [root = std::move(root)](const std::string& path) -> std::optional<TAblModuleSource> {
    const std::vector<std::string> parts = PathParts(path);
    std::filesystem::path current = root;
    for (const auto& part : parts) {
      // Checked before the part reaches the disk: ".." names an existing entry and would be
      // followed upwards.
      if (!IsSafePart(part)) throw EAblError("Недопустимый путь модуля \"" + path + "\"", E_INVALIDARG);
      auto entry = FindEntry(current, part);
      if (!entry) return std::nullopt;
      current = *entry;
    }
    std::error_code error;
    // A path without parts would leave `current` at the root itself, which is no module.
    if (parts.empty() || !std::filesystem::is_regular_file(current, error)) return std::nullopt;
    if (!IsWithin(current, root)) throw EAblError("Недопустимый путь модуля \"" + path + "\"", E_INVALIDARG);
    return TAblModuleSource{path, ReadFile(current), {}};
  };
}

TAblModuleResolver AblNativeModuleResolver(std::vector<std::pair<std::string, std::string>> pathsToLibraries) {
  std::unordered_map<std::string, std::string> libraries;
  // emplace keeps the first of two pairs whose paths give the same key.
  for (auto& [path, library] : pathsToLibraries) libraries.emplace(AblModuleKey(path), std::move(library));
  return [libraries = std::move(libraries)](const std::string& path) -> std::optional<TAblModuleSource> {
    auto it = libraries.find(AblModuleKey(path));
    if (it == libraries.end()) return std::nullopt;
    return TAblModuleSource{path, {}, it->second};
  };
}

TAblModuleResolver AblChainResolvers(std::vector<TAblModuleResolver> resolvers) {
  return [resolvers = std::move(resolvers)](const std::string& path) -> std::optional<TAblModuleSource> {
    // A resolver that throws ends the search: a refused path is not offered to the next one.
    for (const auto& resolve : resolvers)
      if (auto source = resolve(path)) return source;
    return std::nullopt;
  };
}

}  // namespace mv
