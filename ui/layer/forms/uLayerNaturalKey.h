#pragma once
// The order of the fields that make up a layer's natural key, as a layer-description designer
// edits it: a field table (one record per field) holds each field's position in the key in an
// integer column (0: not in the key).
//
// TfrmNaturalKey lists the key fields by position, with the current field of the table added at
// the first free position when it is not in the key yet; "Вверх"/"Вниз" exchange a field's
// position with its neighbour's (positions are never renumbered). The caller prepares it, shows
// it modally and on OK applies the order to the table. Threads: the GUI thread.

#include <memory>
#include <string>

#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uStdControls.h"

namespace mv {

// The smallest n >= 1 that no record of the set's store holds in the integer column, whatever
// the set's filter.
int32_t FindFreeNaturalKeyNumber(TStaticSet& set, const std::string& column);

class TfrmNaturalKey {
 public:
  TfrmNaturalKey();
  TfrmNaturalKey(const TfrmNaturalKey&) = delete;
  TfrmNaturalKey& operator=(const TfrmNaturalKey&) = delete;

  // Lists the key fields of `table` (field names in `nameColumn`, positions in `keyColumn`) and
  // the table's current field; the caption is "\"<captionWord>\" для \"<current field>\"".
  void Prepare(TStaticSet& table, const std::string& captionWord, const std::string& keyColumn,
               const std::string& nameColumn);
  // The modal result: mrOk from "OK", else mrCancel.
  int ShowModal() { return form->ShowModal(); }
  // Writes the listed positions into the table's records of those fields (names not found are
  // skipped); the table's and the list's current records stay.
  void ApplyOrder();
  void UpClick();
  void DownClick();

  TForm* form;
  TCoolGrid* cgNKeys;
  TButton *bbUp, *bbDown, *bbOk, *bbCancel;
  TStaticSet ssNKeys;  // "FieldName", "NaturalKey", ordered by "NaturalKey"

 private:
  // Exchanges the positions of two listed rows.
  void SwapKeys(const TBookmark& first, const TBookmark& second);
  void UpdateButtons();

  // Declared before the window: the grid lets go of it when the window takes the grid down.
  TDataSource dsNKeys;
  std::unique_ptr<QWidget> window_;  // the form and its controls die with it
  TStaticSet* table_ = nullptr;
  std::string keyColumn_, nameColumn_;
};

}  // namespace mv
