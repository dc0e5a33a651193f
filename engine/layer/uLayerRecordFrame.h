#pragma once
// Work on another record of a layer's data without the move being seen: the frame moves the data
// to the record with a given "ID" with its cursor-move events and bound controls suspended, and
// when it goes puts the data back on the record it was on and lets events and controls run again
// (also when the work in between fails).

#include <cstdint>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// Writes a value into a field of the record being edited, a field kept read-only for users (link
// and system fields) included; a Null or empty value clears it.
void WriteFieldValue(TField& field, const Variant& value);

// The "ID" of the data's current record (the edit buffer while editing); 0 when it has none.
int64_t CurrentRecordID(TStaticSet& data);

class TLayerRecordFrame {
 public:
  // Stays on the current record when `recordID` is 0 or already the current record's.
  TLayerRecordFrame(TStaticSet& data, int64_t recordID);
  ~TLayerRecordFrame();
  TLayerRecordFrame(const TLayerRecordFrame&) = delete;
  TLayerRecordFrame& operator=(const TLayerRecordFrame&) = delete;

  // Whether the data stand on the record asked for.
  bool Found() const { return found_; }

 private:
  void Restore() noexcept;

  TStaticSet& data_;
  TBookmark position_;
  bool moved_ = false;
  bool found_ = true;
};

}  // namespace mv
