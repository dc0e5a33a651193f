/*
 * Walks a folder as a flat sequence of files by reading and sorting its entries at once and
 * nesting one iterator for each subfolder being walked. The position rests on a file to return, on
 * a subfolder that still has one, or at the end; the constructor and Next restore this through
 * Settle, and HasNext relies on it.
 */
#include "sync/uFilesIterator.h"

#include <algorithm>
#include <system_error>

namespace mv {

namespace {

bool IsHidden(const std::filesystem::directory_entry& entry) {
  return entry.path().filename().string().starts_with('.');
}

// Looks at the entry itself, not at a link's target. A failed query gives neither a regular file
// nor a directory, so the entry is passed over.
std::filesystem::file_type OwnType(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  return entry.symlink_status(error).type();
}

}  // namespace

TFilesIterator::TFilesIterator(const std::filesystem::path& folder, bool recursive, int depth)
    : folder_(folder), recursive_(recursive), depth_(depth) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error))
    if (!IsHidden(*it)) entries_.push_back(*it);
  std::sort(entries_.begin(), entries_.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  Settle();
}

void TFilesIterator::Settle() {
  for (; position_ < entries_.size(); ++position_) {
    const std::filesystem::file_type type = OwnType(entries_[position_]);
    if (type == std::filesystem::file_type::regular) return;
    if (type != std::filesystem::file_type::directory || !recursive_ || depth_ >= kMaxFolderDepth) continue;
    auto inner = MakeCom<TFilesIterator>(entries_[position_].path(), true, depth_ + 1);
    if (inner->HasNext()) {
      subfolder_ = inner;
      return;
    }
  }
}

bool TFilesIterator::HasNext() { return position_ < entries_.size(); }

// With a, b/x, b/y and c, the position stays on b while x is returned and moves on with y, once
// the inner iterator is empty.
std::string TFilesIterator::Next() {
  if (!HasNext()) return {};
  std::string name;
  if (subfolder_) {
    name = subfolder_->Next();
    if (subfolder_->HasNext()) return name;
    subfolder_.Reset();
  } else {
    name = entries_[position_].path().string();
  }
  ++position_;
  Settle();
  return name;
}

void TFilesIterator::Delete() {
  if (subfolder_) return subfolder_->Delete();
  if (!HasNext()) return;
  // Only a plain file of this folder: the entry was listed from it and is no link.
  if (OwnType(entries_[position_]) != std::filesystem::file_type::regular) return;
  std::error_code ignored;
  std::filesystem::remove(entries_[position_].path(), ignored);
}

}  // namespace mv
