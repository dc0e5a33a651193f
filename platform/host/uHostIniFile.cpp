/*
 * Parses ini text into sections of keys and answers typed reads from them. Open passes a file's
 * whole text to FromText, which builds the two-level map once. Each read goes through Find, so an
 * absent key is told from an empty value before any conversion.
 */
#include "platform/host/uHostIniFile.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

std::unique_ptr<THostIniFile> THostIniFile::Open(const std::filesystem::path& file) {
  std::error_code error;
  // The error_code overload keeps a failed lookup from throwing; it counts as no file, as does a
  // directory.
  if (!std::filesystem::is_regular_file(file, error)) return std::make_unique<THostIniFile>();
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf()))
    throw EBaseException("THostIniFile", "Не удалось прочитать файл " + file.string(), "Open");
  return FromText(text.str());
}

std::unique_ptr<THostIniFile> THostIniFile::FromText(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // With the mark left in place, a header on the first line would not start with "[" and its keys
  // would be dropped.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  auto ini = std::make_unique<THostIniFile>();
  Keys* section = nullptr;
  for (const auto& rawLine : SplitText(text, '\n')) {
    const std::string_view line = TrimView(rawLine);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      // A repeated header reopens its section and adds to it. The pointer stays good because
      // std::map never moves its elements.
      section = &ini->sections_[Trim(line.substr(1, line.size() - 2))];
      continue;
    }
    const size_t equals = line.find('=');
    if (!section || equals == std::string_view::npos) continue;
    section->emplace(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
  }
  return ini;
}

const std::string* THostIniFile::Find(std::string_view section, std::string_view key) const {
  auto keys = sections_.find(section);
  if (keys == sections_.end()) return nullptr;
  auto value = keys->second.find(key);
  return value == keys->second.end() ? nullptr : &value->second;
}

bool THostIniFile::HasKey(std::string_view section, std::string_view key) const { return Find(section, key); }

std::string THostIniFile::ReadString(std::string_view section, std::string_view key,
                                     const std::string& defaultValue) const {
  const std::string* value = Find(section, key);
  return value ? *value : defaultValue;
}

int32_t THostIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
  const std::string* value = Find(section, key);
  if (!value) return defaultValue;
  int32_t number = 0;
  const char* end = value->data() + value->size();
  auto [stop, error] = std::from_chars(value->data(), end, number);
  // The whole value must be a number in range: "12px" gives the default.
  return error == std::errc() && stop == end ? number : defaultValue;
}

bool THostIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  const std::string* value = Find(section, key);
  if (!value) return defaultValue;
  if (SameText(*value, "true")) return true;
  if (SameText(*value, "false")) return false;
  // The default goes in as 1 or 0, so "yes" with a default of true comes back as 1 and reads true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

}  // namespace mv
