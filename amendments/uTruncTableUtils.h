#pragma once
// Field-description routines the tables that show generated columns beside a layer's own fields
// share (the amendments table and the amendments balancing table): clearing the generated
// descriptions of an earlier preparation, clearing every linked-field reference, and locking the
// layer's own fields except named ones. They keep no state: each works on the fields description
// it is given and leaves its filter and range as it found them.
//
// Generated columns take positions from kGeneratedPositionBase upward; the header column sits at
// exactly that position.
//
// Threads: the host thread. Errors: the dataset's (an edit refused, a description without the
// columns named here).

#include <cstdint>
#include <string>

#include "engine/manager/uLayerDescriptionItf.h"

namespace mv {

inline constexpr int32_t kGeneratedPositionBase = 990000000;
inline constexpr int32_t kLastFieldPosition = 2147483647;

// Read-only codes of a field description ("ReadOnly"): 1 and 2 lock a field; a field of role 4
// may be edited only with code 3.
namespace ReadOnlyCode {
inline constexpr int32_t Editable = 0;
inline constexpr int32_t Locked = 1;
inline constexpr int32_t RunTimeLocked = 2;
inline constexpr int32_t DataEditable = 3;
}  // namespace ReadOnlyCode

// The attributes of a generated description (type 4, role 4, locked, width 100 unless set).
struct TNewColumn {
  int32_t id = 0;
  std::string name;
  int32_t position = 0;
  int32_t type = 4;
  int32_t role = 4;
  std::string label;
  int32_t readOnly = ReadOnlyCode::Locked;
  bool hidden = false;
  int32_t width = 100;
  std::string aggregate;
  std::string handler;
  int32_t linkedField = 0;
  std::string linkedName;
};

// Appends the description unless one of the name exists (the cursor then stays where Find left
// it, on that description). A link role without a linked field is stored too.
void AppendColumn(ILayerFieldsDescription& fields, const TNewColumn& column);

// Writes the read-only code of the current description (posting the edit).
void SetReadOnlyCode(ILayerFieldsDescription& fields, int32_t code);

// Removes every description whose position lies in 990000001 … 2147483647, whatever its type;
// the header column at exactly 990000000 stays.
void DeleteGeneratedFieldDescriptions(ILayerFieldsDescription& fields);

// Clears (makes null) "LinkedField" on every description.
void ClearAllLinkedFields(ILayerFieldsDescription& fields);

// Makes read-only (code 1) every description whose role is neither 0 nor -1, whose position lies
// in low … high (both included) and whose name is not in `exceptNames` (comma list, compared
// without regard to case).
void LockFieldsInRangeExcept(ILayerFieldsDescription& fields, int32_t low, int32_t high, const std::string& exceptNames);

}  // namespace mv
