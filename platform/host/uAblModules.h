#pragma once
// Where the texts of scripts come from. Scripts name modules by paths ("\Библиотеки\LibRu.lib"
// in `включить`, a macro's branch and name when a macro is loaded); the host answers through a
// resolver with the module's text, or with the name of the native library the path stands for.
// Paths compare without regard to case, "\" and "/" alike, a leading separator or none.
//
// Scripts reach no files themselves: a module folder answers only for files below its root, and
// refuses paths that climb out of it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv {

struct TAblModuleSource {
  std::string name;           // how messages name the module
  std::string text;           // the module's text
  std::string nativeLibrary;  // when set, the path stands for this native library (no text)
};

// No value for a path the resolver does not know; a raised exception for a path it refuses.
using TAblModuleResolver = std::function<std::optional<TAblModuleSource>(const std::string& path)>;

// The form under which two spellings of a path name one module.
std::string AblModuleKey(std::string_view path);

// Modules written in the language, as files below `root`.
TAblModuleResolver AblFolderResolver(std::filesystem::path root);
// Paths that stand for native libraries: pairs of path and library class name.
TAblModuleResolver AblNativeModuleResolver(std::vector<std::pair<std::string, std::string>> pathsToLibraries);
// Asks each resolver in turn; the first that knows the path answers.
TAblModuleResolver AblChainResolvers(std::vector<TAblModuleResolver> resolvers);

}  // namespace mv
