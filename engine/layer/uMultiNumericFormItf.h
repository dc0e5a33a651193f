#pragma once
// The dialog in which a set of numbers written as text is edited: one value ("5"), a range
// ("1-10") or a list ("3,1,2"). The screens register it in the object factory under
// kMultiNumericFormName; the grid's edit button of a multi-numeric field (type 20) opens it.
// Threads: the GUI thread; the dialog is modal.

#include <cstdint>
#include <string>

#include "platform/com/uComPtr.h"

namespace mv {

inline constexpr const char* kMultiNumericFormName = "TfMultiNumericForm";
// The modal result of a confirmed dialog.
inline constexpr int32_t kModalResultOk = 1;

struct IMultiNumericForm : virtual IUnknown {
  MV_INTERFACE("{8E0F7C1A-5B3D-4C29-9A61-2D7E4F0B83C5}", IUnknown);
  // Shows `value` for editing; the characters a value may hold are `allowed` (the ten digits
  // when empty). Answers the modal result; only OK (1) replaces `value`. Raises, without
  // showing anything, "Неверный формат строки: <value>" when the value cannot be shown, and a
  // clear error for a value too long or with too many items.
  virtual int32_t EditValue(std::string& value, const std::u32string& allowed) = 0;
};

}  // namespace mv
