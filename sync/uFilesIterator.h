#pragma once
// TFilesIterator: IFilesIterator (uFilesIteratorItf.h) over a folder of the file system.
//
// A folder's entries are taken in name order. Files are returned by their full names; with the
// recursive flag the files of a subfolder come at the subfolder's place, before the entries that
// follow it. Entries whose names begin with a dot count as hidden and are never listed; symbolic
// links are neither returned nor walked, so a link loop cannot trap the walk, and folders nested
// deeper than kMaxFolderDepth below the start are passed over. A folder that does not exist or
// cannot be read yields nothing.
//
// Threads: the caller's; the folder is read when the walk reaches it.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "sync/uFilesIteratorItf.h"

namespace mv {

class TFilesIterator : public ComImplements<TBaseObject, IFilesIterator> {
 public:
  static constexpr int kMaxFolderDepth = 64;

  TFilesIterator(const std::filesystem::path& folder, bool recursive, int depth = 0);

  bool HasNext() override;
  std::string Next() override;
  void Delete() override;

 private:
  // Moves to the next file at or after the current entry: a file of this folder, or a subfolder
  // that has one.
  void Settle();

  std::filesystem::path folder_;
  bool recursive_;
  int depth_;
  std::vector<std::filesystem::directory_entry> entries_;
  size_t position_ = 0;
  ComPtr<TFilesIterator> subfolder_;
};

}  // namespace mv
