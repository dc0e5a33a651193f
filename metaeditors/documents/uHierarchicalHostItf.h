#pragma once
// Services the hierarchical document form asks of the host project beyond those of
// uHostInterfaces.h: the access rights of the form, the document-state control, the locked-date
// rule, the classifier check, the classifier's hint of a code and the workplace's notification.
// A host
// answers the ones it has; the form says at each use what it does when one is missing (the rule
// does not apply).
// Threads: the host's GUI thread.

#include <cstdint>
#include <string>

#include "platform/com/uUnknown.h"

namespace mv::documents {

// The access rights of the form's interface, by the names of the form's access list
// ("Права администратора", "Отклонение документов", ...).
struct IFormAccessRights : virtual IUnknown {
  MV_INTERFACE("{B3E5D7A2-6C41-4F8E-9D03-2A7F1C5E8B64}", IUnknown);
  // Whether the user holds the right; `defaultValue` when the host does not know it.
  virtual bool HasAccessRight(const std::string& name, bool defaultValue) = 0;
};

// The document-state control of the interface's documents.
struct IStateDocControl : virtual IUnknown {
  MV_INTERFACE("{5D1C8E37-A2F4-4B69-8E50-C7B3D91F2A46}", IUnknown);
  // The state-work mode of the interface (the form applies the state rules in mode 3).
  virtual int32_t StateWorkMode() = 0;
  // The workflow's begin state for `option` (the form asks with 1); -1 when there is none.
  virtual int32_t BeginState(int32_t option) = 0;
  // The kind of state `state` (0 and 4 let details take new rows).
  virtual int32_t StateKind(int32_t state) = 0;
  // Whether `fieldName` of detail number `detailNumber` may be changed in state `state`.
  virtual bool CanModifyField(const std::string& fieldName, int32_t detailNumber, int32_t state) = 0;
};

// The host's rule of locked (closed) dates.
struct ILockedDates : virtual IUnknown {
  MV_INTERFACE("{E8A4C2F1-3B7D-4E95-A016-9F2D5C8B7E13}", IUnknown);
  // Whether the whole day number (days since 1899-12-30) lies in a closed period.
  virtual bool IsLockedDate(int32_t day) = 0;
};

// The classifier service's check of a code.
struct IClsCheck : virtual IUnknown {
  MV_INTERFACE("{C4D7A1E9-5F28-4B36-90E2-8B1F3A6D7C05}", IUnknown);
  // 0 when `code` is a valid code of classifier kind `kind`.
  virtual int32_t CheckCode(int32_t kind, int64_t code, int32_t option) = 0;
};

// The classifier service's hint of a code.
struct IClsHint : virtual IUnknown {
  MV_INTERFACE("{8F2B6D14-C3A9-4E71-B5D8-1A6E9C0F4B37}", IUnknown);
  // What the cell of a code `code` of classifier kind `kind` tells when pointed at ("" nothing).
  virtual std::string CodeHint(int64_t code, int32_t kind) = 0;
};

// The host workplace's notification, asked of the project's parameter collection: the form tells
// it that a handbook dialog may have changed what the workplace shows.
struct IWorkPlaceNotif : virtual IUnknown {
  MV_INTERFACE("{2C7E9A41-5B8D-4F36-A1E4-9D0B3F6C8E52}", IUnknown);
  // `code` 2: a handbook of a document form was shown.
  virtual void Notify(int32_t code) = 0;
};

}  // namespace mv::documents
