#include "platform/zelmar5/uColumnNameIndex.h"

namespace mv {

namespace {

// A data access names a set's columns after a result's and back for every read: the entry is
// moved to the new name, not freed and made again.
template <class Map>
void MoveEntry(Map& index, const std::string& from, const std::string& to, int position) {
  auto entry = index.extract(from);
  if (entry.empty()) {
    index.emplace(to, position);
    return;
  }
  entry.key() = to;
  entry.mapped() = position;
  index.insert(std::move(entry));
}

template <class Map>
void ShiftPositions(Map& index, int from, int by) {
  for (auto& [name, position] : index)
    if (position >= from) position += by;
}

}  // namespace

int TColumnNameIndex::Find(std::string_view name) const {
  if (auto it = spelled_.find(name); it != spelled_.end()) return it->second;
  auto it = anyCase_.find(name);
  return it == anyCase_.end() ? -1 : it->second;
}

void TColumnNameIndex::Add(const std::string& name, int position) {
  spelled_.emplace(name, position);
  anyCase_.emplace(name, position);
}

void TColumnNameIndex::Remove(const std::string& name) {
  spelled_.erase(name);
  anyCase_.erase(name);
}

void TColumnNameIndex::Rename(const std::string& from, const std::string& to, int position) {
  MoveEntry(spelled_, from, to, position);
  MoveEntry(anyCase_, from, to, position);
}

void TColumnNameIndex::Shift(int from, int by) {
  ShiftPositions(spelled_, from, by);
  ShiftPositions(anyCase_, from, by);
}

void TColumnNameIndex::Clear() {
  spelled_.clear();
  anyCase_.clear();
}

}  // namespace mv
