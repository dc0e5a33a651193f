#pragma once
// An initialisation file: "[Section]" headers and "Key=Value" lines (UTF-8). Section and key
// names compare without regard to case; blanks around names and values are dropped; lines that
// begin with ";" or "#" are comments. A key given twice in a section keeps its first value.
//
// An object made without a file answers every key with the default it is asked with.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/belmaro/uText.h"

namespace mv {

class THostIniFile {
 public:
  // No file: every read answers its default.
  THostIniFile() = default;
  // The file's settings when it exists, else none (reads answer their defaults); raises
  // EBaseException when an existing file cannot be read.
  static std::unique_ptr<THostIniFile> Open(const std::filesystem::path& file);
  static std::unique_ptr<THostIniFile> FromText(std::string_view text);

  bool HasKey(std::string_view section, std::string_view key) const;
  // The value as written (without surrounding blanks), or `defaultValue` when the key is absent.
  std::string ReadString(std::string_view section, std::string_view key, const std::string& defaultValue) const;
  // A whole number, or `defaultValue` when the key is absent or not a number.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  // A number (true when not 0) or "true" / "false" in any case; else `defaultValue`.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

 private:
  using Keys = std::map<std::string, std::string, TextLessNoCase>;
  const std::string* Find(std::string_view section, std::string_view key) const;
  std::map<std::string, Keys, TextLessNoCase> sections_;
};

}  // namespace mv
