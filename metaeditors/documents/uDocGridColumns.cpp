/*
 * Holds a form's columns in display order and finds, moves and marks them. Each column is a
 * separate heap object owned by the set, so references from Add, Items and FindField survive later
 * additions and moves, though indexes do not. Searches run from the front, so the first of several
 * columns with the same field is found.
 */
#include "metaeditors/documents/uDocGridColumns.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv::documents {

TDocColumn& TDocColumnSet::Add() {
  columns_.push_back(std::make_unique<TDocColumn>());
  return *columns_.back();
}

TDocColumn& TDocColumnSet::Items(int32_t index) const {
  if (index < 0 || index >= Count())
    throw EIndexOutOfBoundsException("TDocColumnSet", "Индекс колонки вне диапазона: " + std::to_string(index), "Items");
  return *columns_[static_cast<size_t>(index)];
}

int32_t TDocColumnSet::IndexOfField(const std::string& fieldName) const {
  const std::string wanted = Trim(fieldName);
  for (int32_t i = 0; i < Count(); ++i)
    if (SameText(Trim(columns_[static_cast<size_t>(i)]->grid.fieldName), wanted)) return i;
  return -1;
}

TDocColumn* TDocColumnSet::FindField(const std::string& fieldName) const {
  const int32_t index = IndexOfField(fieldName);
  return index < 0 ? nullptr : columns_[static_cast<size_t>(index)].get();
}

// Compares addresses, so a copy of a column is not found.
int32_t TDocColumnSet::IndexOf(const TDocColumn& column) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (columns_[static_cast<size_t>(i)].get() == &column) return i;
  return -1;
}

void TDocColumnSet::Move(TDocColumn& column, int32_t position) {
  const int32_t from = IndexOf(column);
  if (from < 0) return;
  // The position is the index after the move: with A B C D, moving A to 2 gives B C A D.
  const int32_t to = std::clamp(position, 0, Count() - 1);
  auto moved = std::move(columns_[static_cast<size_t>(from)]);
  columns_.erase(columns_.begin() + from);
  columns_.insert(columns_.begin() + to, std::move(moved));
}

void TDocColumnSet::SetTitleMark(TDocColumn& column, bool mark) {
  if (column.titleMark == mark) return;
  // Stored before the handler runs, so a handler that sets the same mark again returns at once
  // instead of recursing.
  column.titleMark = mark;
  if (column.onMarkChanged) column.onMarkChanged(*this, column);
}

}  // namespace mv::documents
