#pragma once
// How a handbook grid inside a request paints its records: row colours by request status,
// changed cells, dimmed cells the user may not touch, and hints with the old value of a changed
// field. The grid's hooks (refdata/qt) ask TRequestRecordStyle for each row and cell.
//
// The style holds the handbook and its change layer through their stubs: once either is freed it
// answers with the colours and hints it was given (the row colours still follow the record).
//
// Threads: the GUI thread, while painting; it reads datasets and writes nothing.

#include <optional>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "refdata/uRequestRecordStatus.h"

namespace mv::requests {

inline constexpr uint32_t kChangedCellColor = 0x00E8EF9E;
// The system colour of the button face; the grid shows the palette's button colour for it.
inline constexpr uint32_t kButtonFaceColor = 0x8000000F;
inline constexpr double kDimmedShift = 60;
inline constexpr size_t kHintLineLength = 100;

// The row colour of the current record of `data` ("UpdateStatus", its dataset update status and
// "КоличествоИзмененныхЗаписейДетали"); none keeps the row's own.
std::optional<uint32_t> RowColor(TStaticSet& data);

// "Старое значение: \r\n" and the old value wrapped at word boundaries to lines of at most 100
// characters.
std::string OldValueHint(const std::string& oldValue);
// The caption, CR LF, and the value wrapped the same way.
std::string ValueHint(const std::string& caption, const std::string& value);

// The hint shown: the old-value text alone when the hint is a default or empty, else appended
// after an empty line.
std::string CombineHint(const std::string& hint, bool isDefault, const std::string& oldValueHint);

class TRequestRecordStyle {
 public:
  // Set up for the handbook level `handbook` (its header must exist) whose context holds the
  // change layer "ИсторияИзменений"; writes the header state into its context as
  // "СостояниеЗаголовка". `fieldChanges` yields the field-change rows of the current change row.
  TRequestRecordStyle(ILayer& handbook, FieldChangesOfChange fieldChanges);

  // The background of the cell of `fieldName` on the current record of `data`, given the colour
  // the grid would use (`incoming`, 0x00BBGGRR or a system colour). `editable`: the column lets
  // users edit the cell.
  uint32_t CellColor(TStaticSet& data, const std::string& fieldName, uint32_t incoming, bool currentRecord,
                     bool editable);
  // The old-value text of the cell, or empty when the field has no recorded change.
  std::string OldValueHintOf(TStaticSet& data, const std::string& fieldName);

 private:
  ComPtr<ILayer> Handbook();
  ComPtr<ILayer> Changes();
  // The old value of the field-change row of the record's change row for the field; false when
  // there is none or the change row's status is not one of `statuses`.
  bool LocateFieldChange(TStaticSet& data, const std::string& fieldName, std::initializer_list<int64_t> statuses,
                         Variant& oldValue);

  FieldChangesOfChange fieldChanges_;
  ComPtr<ILayerStub> handbook_;
  ComPtr<ILayerStub> changes_;
  std::string alias_;
  std::string headerKeyPath_;
  int32_t headerState_ = 0;
};

}  // namespace mv::requests
