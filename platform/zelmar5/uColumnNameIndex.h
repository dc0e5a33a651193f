#pragma once
// The positions of a set's columns by name, found in any letter case.
//
// Most lookups name a column exactly as it was spelled: those are answered by a hash of the
// bytes, several times cheaper than folding the name's letters; any other spelling goes through
// the case-insensitive index. Not synchronized: the set's own thread.

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/belmaro/uText.h"

namespace mv {

class TColumnNameIndex {
 public:
  // The position of the column named `name` in any letter case; -1 when none.
  int Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) >= 0; }

  // Adds `name` at `position`. The caller has checked that no column has the name already.
  void Add(const std::string& name, int position);
  void Remove(const std::string& name);
  // The column at `position` now has the name `to` (its former name `from`).
  void Rename(const std::string& from, const std::string& to, int position);
  // Every position from `from` on moves by `by` (a column inserted or removed before them).
  void Shift(int from, int by);
  void Clear();

 private:
  struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, BytesHash, std::equal_to<>> spelled_;
  std::unordered_map<std::string, int, TextHashNoCase, TextEqualNoCase> anyCase_;
};

}  // namespace mv
