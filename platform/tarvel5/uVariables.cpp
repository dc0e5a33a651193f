#include "platform/tarvel5/uVariables.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
// Names equal without regard to case have as many characters.
uint64_t LengthBit(std::string_view name) { return uint64_t{1} << (CharacterCount(name) % 64); }
}  // namespace

TVariables::Entries::iterator TVariables::Find(std::string_view name) {
  if ((lengths_ & LengthBit(name)) == 0) return entries_.end();
  auto found = positions_.find(name);
  return found == positions_.end() ? entries_.end() : entries_.begin() + static_cast<ptrdiff_t>(found->second);
}

void TVariables::Reindex() {
  positions_.clear();
  lengths_ = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    positions_.emplace(entries_[i].first, i);
    lengths_ |= LengthBit(entries_[i].first);
  }
}

void TVariables::Clear() {
  entries_.clear();
  positions_.clear();
  lengths_ = 0;
}

std::pair<std::string, Variant>& TVariables::Entry(int32_t index) {
  if (index < 0 || index >= Count())
    throw EIndexOutOfBoundsException("TVariables", "Индекс переменной вне границ: " + std::to_string(index), "Entry");
  return entries_[static_cast<size_t>(index)];
}

Variant TVariables::Get(std::string_view name) {
  auto found = Find(name);
  return found == entries_.end() ? Variant::Null() : found->second;
}

void TVariables::Set(std::string_view name, const Variant& value) {
  RefuseSelfHolding(static_cast<IVariables*>(this), name, value);
  auto found = Find(name);
  if (found == entries_.end()) {
    positions_.emplace(std::string(name), entries_.size());
    entries_.emplace_back(std::string(name), value);
    lengths_ |= LengthBit(name);
  } else
    found->second = value;
}

void TVariables::Remove(std::string_view name) {
  auto found = Find(name);
  if (found == entries_.end()) return;
  entries_.erase(found);
  Reindex();
}

void TVariables::Assign(IVariables* source) {
  Entries copy;
  for (int32_t i = 0; source && i < source->Count(); ++i) {
    copy.emplace_back(source->NameAt(i), source->ValueAt(i));
    RefuseSelfHolding(static_cast<IVariables*>(this), copy.back().first, copy.back().second);
  }
  entries_ = std::move(copy);
  Reindex();
}

void TVariables::VisitValues(const std::function<void(const std::string& name, const Variant& value)>& visit) {
  for (const auto& [name, value] : entries_) visit(name, value);
}

void CopyVariables(IVariables* source, IVariables* target) {
  if (!source || !target || source == target) return;
  for (int32_t i = 0; i < source->Count(); ++i) target->Set(source->NameAt(i), source->ValueAt(i));
}

}  // namespace mv
