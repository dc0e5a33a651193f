/*
 * Remembers the data's place with a bookmark before moving to another record and goes back to it
 * on destruction, so every suspension of events and controls is paired with one release.
 */
#include "engine/layer/uLayerRecordFrame.h"

#include "platform/zelmar5/uFieldWriteGuard.h"

namespace mv {

void WriteFieldValue(TField& field, const Variant& value) {
  TFieldWriteGuard writable(field);
  if (value.IsNullOrEmpty()) field.Clear();
  else field.SetValue(value);
}

int64_t CurrentRecordID(TStaticSet& data) {
  const TField* id = data.Active() ? data.FindField("ID") : nullptr;
  return id && !id->IsNull() ? id->AsInteger() : 0;
}

TLayerRecordFrame::TLayerRecordFrame(TStaticSet& data, int64_t recordID) : data_(data) {
  if (recordID == 0 || CurrentRecordID(data) == recordID) return;
  position_ = data.GetBookmark();
  data.DisableEvents(SetEvents::CursorMove);
  data.DisableControls();
  moved_ = true;
  try {
    found_ = data.Locate("ID", Variant(recordID));
  } catch (...) {
    // A constructor that throws gets no destructor call, so events and controls must be released
    // here.
    Restore();
    throw;
  }
}

TLayerRecordFrame::~TLayerRecordFrame() { Restore(); }

void TLayerRecordFrame::Restore() noexcept {
  if (!moved_) return;
  moved_ = false;
  try {
    // Work inside the frame may have removed the bookmarked record; the data then stay where they
    // are.
    if (data_.BookmarkValid(position_)) data_.GotoBookmark(position_);
  } catch (...) {
    // The position is lost; events and controls come back regardless.
  }
  data_.EnableControls();
  data_.EnableEvents(SetEvents::CursorMove);
}

}  // namespace mv
