#include "engine/dataaccess/uResultShapes.h"

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {
// Past this many texts the table starts over: a program reads few layer texts over and over.
constexpr size_t kMaxShapes = 256;
}  // namespace

TResultShape TResultShapes::Remember(const std::string& sql, const TStaticSet& result) {
  TResultShape shape;
  shape.reserve(static_cast<size_t>(result.FieldCount()));
  for (int i = 0; i < result.FieldCount(); ++i)
    shape.push_back({result.Fields(i).FieldName(), result.Fields(i).DataType(), result.Fields(i).Size()});
  std::lock_guard lock(mutex_);
  if (shapes_.size() >= kMaxShapes && !shapes_.contains(sql)) shapes_.clear();
  shapes_[sql] = shape;
  return shape;
}

std::optional<TResultShape> TResultShapes::Find(const std::string& sql) const {
  std::lock_guard lock(mutex_);
  const auto it = shapes_.find(sql);
  if (it == shapes_.end()) return std::nullopt;
  return it->second;
}

void TResultShapes::Clear() {
  std::lock_guard lock(mutex_);
  shapes_.clear();
}

}  // namespace mv
