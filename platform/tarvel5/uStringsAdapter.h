#pragma once
// A list of names shared between its owner and the scripts that see it: TNameList holds the
// texts, and the strings adapter serves it by name to automation clients as a live view, so a
// script's Add or Delete changes the owner's list and the owner's changes show at once.
//
// A sorted list keeps its texts in order without regard to case and ignores a text it already
// holds (without regard to case); an unsorted one keeps the order of Add and takes duplicates.
//
// Adapter members (names without regard to case):
//   Count                 the number of texts;
//   Item(Индекс)          the text at a position from 0, read and assigned (an assignment to a
//                         sorted list removes the old text and adds the new one);
//   Add(Текст)            adds a text, answers its position (-1 when a sorted list ignored it);
//   Delete(Индекс)        removes the text at a position;
//   IndexOf(Текст)        the position of a text without regard to case, -1 when absent;
//   Clear                 removes every text;
//   CommaText             the texts joined by commas, read and assigned.
// A position outside the list raises EIndexOutOfBoundsException.
//
// Threads: the owner's thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/uDispatch.h"

namespace mv {

class TNameList {
 public:
  explicit TNameList(bool sorted = false) : sorted_(sorted) {}

  bool Sorted() const { return sorted_; }
  int Count() const { return static_cast<int>(texts_.size()); }
  const std::string& At(int index) const;
  const std::vector<std::string>& Texts() const { return texts_; }
  // The position the text was put at; -1 when a sorted list already holds it.
  int Add(std::string text);
  void Delete(int index);
  // Removes the text (without regard to case) when present; answers whether it was.
  bool Remove(std::string_view text);
  int IndexOf(std::string_view text) const;
  bool Contains(std::string_view text) const { return IndexOf(text) >= 0; }
  void Clear() { texts_.clear(); }
  void Put(int index, std::string text);
  std::string CommaText() const;
  // Replaces the texts by the comma-separated items of `text` (blank items are skipped).
  void SetCommaText(std::string_view text);

 private:
  void CheckIndex(int index) const;

  bool sorted_;
  std::vector<std::string> texts_;
};

// The live view of `list` for scripts; it keeps the list alive while a script holds it.
ComPtr<IDispatch> GetStringsAdapter(std::shared_ptr<TNameList> list);

}  // namespace mv
