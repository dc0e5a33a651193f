#pragma once
// TRecordFinder: Locate over a set by a text field, through a hash of that field's values built
// once, for an operation that finds a record for each of many rows (each change row its handbook
// record) while it edits and appends records of the same set. TStaticSet::Locate walks the view
// for every call.
//
// Locate answers as TStaticSet::Locate (no options) would at the moment of the call: the first
// record in view order whose fields hold the values exactly, the cursor moved to it; false, the
// cursor left alone, when no visible record does. Each candidate the hash gives is checked against
// its current values and against the view, so records edited, deleted or hidden since are never
// answered wrongly. What the hash cannot know is a record that took a leading value it did not
// have when it was noted: the caller notes every record it appends or whose leading value it may
// have written (Note), or the finder would miss it.
//
// A search the hash cannot answer the same way (a null or empty value, a leading field that is not
// a text, other fields first) goes to TStaticSet::Locate.
//
// Threads: the thread that owns the set. Errors: those of TStaticSet::Locate and FieldByName.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TRecordFinder {
 public:
  // Hashes every record of the set by `leadingField` (a set without it, or where it is not a text,
  // has every search go to Locate).
  TRecordFinder(TStaticSet& set, std::string_view leadingField);

  // As set.Locate(fieldNames, values).
  bool Locate(std::string_view fieldNames, const Variant& values);

  // The record (appended, or written to) holds its leading value now: it is found by it.
  void Note(RecBuf record);

 private:
  bool Hashed(const std::vector<std::string>& names, const std::vector<Variant>& values) const;
  bool Matches(RecBuf record, const std::vector<const Column*>& columns, const std::vector<std::string>& texts) const;

  TStaticSet& set_;
  std::string leadingField_;
  const Column* leading_ = nullptr;  // null: not a text field, every search goes to Locate
  std::unordered_map<std::string, std::vector<RecBuf>> records_;
};

}  // namespace mv
