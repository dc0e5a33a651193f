#pragma once
// The numeric values dialog "Ввод числовых значений" (TfMultiNumericForm): a set of numbers
// written as text, edited as one value, a range ("1-10") or a list ("3,1,2").
//
// Loading a value: a text with a comma is a list (split as comma text: commas and blanks
// separate items, double quotes enclose one), shown in the list grid, its first item also in the
// editors; else a text with a hyphen is a range cut at the first hyphen; else a single value.
// Every character must be one of the allowed ones (the ten digits when none are given): typing
// another is refused, and a text holding one raises "Значение содержит недопустимые символы". A
// value that cannot be loaded raises "Неверный формат строки: <value>" and nothing is shown. The
// value is outside text: one longer than kMaxNumericValueLength bytes, or with more than
// kMaxNumericItems items, is refused with its own message before anything is read.
//
// The result on OK: the list's non-empty values joined by ","; a range's bounds joined by "-"
// (one bound alone when they are equal); the single value. OK on a range with an empty bound
// says "Необходимо задать границы диапазона" and the dialog stays open.
//
// Up and down buttons of an editor add or take 1 from a whole number above 0. The list's buttons
// act only in the list mode: add an empty row before the current one, delete the current row,
// swap the current value with the one above or below (the cursor moves with it).
//
// TMultiNumericDialog is the dialog as the layer grid asks for it (IMultiNumericForm,
// registered under kMultiNumericFormName by RegisterLayerForms). Threads: the GUI thread.

#include <functional>
#include <string>

#include "engine/layer/uMultiNumericFormItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/qt/uButtonEdit.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uStdControls.h"

namespace mv {

inline constexpr size_t kMaxNumericValueLength = 64 * 1024;
inline constexpr size_t kMaxNumericItems = 10000;

enum class TNumericMode { Single, Range, List };

class TfMultiNumericForm : public TForm {
 public:
  TfMultiNumericForm();
  ~TfMultiNumericForm() override;

  // Loads the value, shows the dialog modally and, on OK, replaces the value with the result.
  int EditValue(std::string& value, const std::u32string& allowed);
  // The first half of EditValue: the value into the controls (errors as above).
  void Load(const std::string& value, const std::u32string& allowed);
  // The text OK gives.
  std::string Result();
  TNumericMode Mode() const;
  void SetMode(TNumericMode mode);
  // OK: closes with OK unless a range lacks a bound.
  void Confirm();
  void MoveListValue(int step);
  void AddListRow();
  void DeleteListRow();

  // Shows a message to the user; the host's notification by default.
  std::function<void(const std::string&)> ShowMessage;

  TControl* rbSingle;
  TControl* rbRange;
  TControl* rbMulti;
  TButtonEdit* edSingle;
  TButtonEdit* edRangeFirst;
  TButtonEdit* edRangeLast;
  TCoolGrid* cgMulti;
  TStaticSet ssMulti;
  TButton* btnUp;
  TButton* btnAdd;
  TButton* btnDel;
  TButton* btnDown;
  TButton* btnOK;
  TButton* btnCancel;

 private:
  TButtonEdit* MakeEditor(int left, int top);
  void CheckAllowed(const std::string& text) const;
  void SetEditorText(TButtonEdit& editor, const std::string& text);
  void SetAllEditors(const std::string& text);
  void AppendListValue(const std::string& text);
  void StepEditor(TButtonEdit& editor, int step);
  void UpdateControls();

  std::u32string allowed_;
  TDataSource dsMulti_;
};

class TMultiNumericDialog : public ComImplements<TBaseObject, IMultiNumericForm> {
 public:
  int32_t EditValue(std::string& value, const std::u32string& allowed) override { return form_.EditValue(value, allowed); }

 private:
  TfMultiNumericForm form_;
};

}  // namespace mv
