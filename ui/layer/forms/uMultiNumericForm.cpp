/*
 * Builds the dialog's controls in code and carries a text value into them and back out. Load picks
 * the mode from the text and fills the editors and the list set; Result reads back the controls of
 * the checked mode alone. The mode is stored nowhere else: Mode asks the radio buttons, and
 * UpdateControls enables and colours whatever belongs to the answer. The set of allowed characters
 * is shared by the editors' validators, the list field's check and the stepping of numbers, so
 * Load replaces it before it writes any text.
 */
#include "ui/layer/forms/uMultiNumericForm.h"

#include <QRadioButton>
#include <QValidator>
#include <algorithm>
#include <charconv>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TfMultiNumericForm";
constexpr const char* kValueField = "Value";
constexpr std::u32string_view kDigits = U"0123456789";
// Both values have the high bit set and exceed a signed 32-bit int, hence the casts; Paint passes
// them to ColorOfWindowsValue.
constexpr int kWindow = static_cast<int>(0x80000005);
constexpr int kButtonFace = static_cast<int>(0x8000000F);

// An empty text passes, because all_of over nothing is true; this is what lets an editor be
// cleared.
bool AllAllowed(const std::u32string& allowed, std::u32string_view text) {
  return std::ranges::all_of(text, [&](char32_t c) { return allowed.find(c) != std::u32string::npos; });
}

// Typing refuses characters outside the allowed set.
class TAllowedCharsValidator : public QValidator {
 public:
  TAllowedCharsValidator(QObject* parent, const std::u32string& allowed) : QValidator(parent), allowed_(allowed) {}
  // The answer is never Intermediate: one character outside the set makes the whole input Invalid,
  // and the line edit then drops the change.
  State validate(QString& input, int&) const override {
    return AllAllowed(allowed_, ToCodePoints(input.toStdString())) ? Acceptable : Invalid;
  }

 private:
  // A reference, not a copy: the validators are made once in the constructor, while Load changes
  // the set for each value. The string must stay alive as long as text can be typed.
  const std::u32string& allowed_;
};

// The Qt button is wrapped in a plain TControl, so its state is reached by casting Widget() back.
// Qt makes radio buttons under one parent exclusive, which Mode relies on.
TControl* MakeRadio(TWinControl* form, const char* caption, int top) {
  auto* radio = new TControl(new QRadioButton(QString::fromUtf8(caption)));
  radio->SetParent(form);
  radio->SetBounds(8, top, 120, 17);
  return radio;
}

TButton* MakeButton(TWinControl* form, const char* caption, int left, int top, int width, int height) {
  auto* button = new TButton(form);
  button->SetCaption(QString::fromUtf8(caption));
  button->SetBounds(left, top, width, height);
  return button;
}

// The cast is unchecked: pass only controls made by MakeRadio.
bool IsChecked(const TControl* radio) { return static_cast<QRadioButton*>(radio->Widget())->isChecked(); }

void Paint(TControl& control, int color) {
  QPalette palette = control.Widget()->palette();
  palette.setColor(QPalette::Base, ColorOfWindowsValue(color));
  control.Widget()->setPalette(palette);
}

}  // namespace

TfMultiNumericForm::TfMultiNumericForm() {
  SetCaption("Ввод числовых значений");
  SetPosition(TPosition::poScreenCenter);
  Widget()->setWindowFlags(Qt::Dialog);
  Widget()->setFixedSize(280, 288);
  ShowMessage = [](const std::string& text) { ShowMessageViaHost(text, "", 5000, false); };
  rbSingle = MakeRadio(this, "Одиночное значение", 8);
  edSingle = MakeEditor(136, 6);
  rbRange = MakeRadio(this, "Диапазон", 36);
  edRangeFirst = MakeEditor(136, 34);
  edRangeLast = MakeEditor(136, 62);
  for (const auto& [caption, top] : {std::pair{"C", 36}, std::pair{"По", 64}}) {
    auto* label = new TLabel(this);
    label->Label()->setText(QString::fromUtf8(caption));
    label->SetBounds(112, top, 22, 17);
  }
  rbMulti = MakeRadio(this, "Перечисление", 92);
  // Checked before the signals are connected, because UpdateControls also touches cgMulti, which
  // is created further down.
  static_cast<QRadioButton*>(rbSingle->Widget())->setChecked(true);
  for (TControl* radio : {rbSingle, rbRange, rbMulti})
    QObject::connect(static_cast<QRadioButton*>(radio->Widget()), &QRadioButton::toggled, this, [this] { UpdateControls(); });

  TField& value = ssMulti.AddField(kValueField, FieldType::String, 255);
  // The list has no validator of its own, so text typed into the grid and items written by
  // AppendListValue are both checked through the field.
  value.OnValidate = [this](TField& field) { CheckAllowed(field.AsString()); };
  ssMulti.Open();
  dsMulti_.SetDataSet(&ssMulti);
  cgMulti = new TCoolGrid(this);
  cgMulti->SetBounds(8, 114, 232, 134);
  cgMulti->GetActiveColumns().Add().fieldName = kValueField;
  cgMulti->SetDataSource(&dsMulti_);
  cgMulti->SetReadOnly(true);
  btnUp = MakeButton(this, "\u25b4", 246, 114, 26, 26);
  btnUp->OnClick = [this](TControl&) { MoveListValue(-1); };
  btnAdd = MakeButton(this, "+", 246, 146, 26, 26);
  btnAdd->OnClick = [this](TControl&) { AddListRow(); };
  btnDel = MakeButton(this, "\u2212", 246, 178, 26, 26);
  btnDel->OnClick = [this](TControl&) { DeleteListRow(); };
  btnDown = MakeButton(this, "\u25be", 246, 210, 26, 26);
  btnDown->OnClick = [this](TControl&) { MoveListValue(1); };
  btnOK = MakeButton(this, "ОК", 116, 256, 75, 25);
  btnOK->OnClick = [this](TControl&) { Confirm(); };
  btnOK->SetDefault(true);
  btnCancel = MakeButton(this, "Отмена", 197, 256, 75, 25);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetCancel(true);
  btnCancel->OnClick = [this](TControl&) { SetModalResult(mrCancel); };
  // The initial check of rbSingle raised no connected signal, so the controls are brought in step
  // here.
  UpdateControls();
}

TfMultiNumericForm::~TfMultiNumericForm() {
  // The grid outlives the source and the set it shows (its widget goes with the form's).
  cgMulti->SetDataSource(nullptr);
}

TButtonEdit* TfMultiNumericForm::MakeEditor(int left, int top) {
  auto* editor = new TButtonEdit(this);
  editor->SetBounds(left, top, 104, 21);
  editor->SetEditStyle(ebUpDown);
  // The line edit is the validator's parent and deletes it.
  editor->Edit()->setValidator(new TAllowedCharsValidator(editor->Edit(), allowed_));
  editor->OnUpDown = [this](TButtonEdit& edit, int step) { StepEditor(edit, step); };
  return editor;
}

// The caller's text is written only on mrOk; a cancelled dialog or an exception from Load leaves
// it as it was.
int TfMultiNumericForm::EditValue(std::string& value, const std::u32string& allowed) {
  Load(value, allowed);
  const int result = ShowModal();
  if (result == mrOk) value = Result();
  return result;
}

void TfMultiNumericForm::Load(const std::string& value, const std::u32string& allowed) {
  if (value.size() > kMaxNumericValueLength)
    throw EBaseException(kClassName, "Значение длиннее " + std::to_string(kMaxNumericValueLength) + " байт", "EditValue");
  // A text with n commas has n + 1 comma-separated items, so 9999 commas pass and 10000 are
  // refused. Counting first avoids splitting an oversized text.
  if (static_cast<size_t>(std::ranges::count(value, ',')) >= kMaxNumericItems)
    throw EBaseException(kClassName, "Значений больше " + std::to_string(kMaxNumericItems), "EditValue");
  // Must precede the writes below, since each of them is checked against allowed_.
  allowed_ = allowed.empty() ? std::u32string(kDigits) : allowed;
  // Reopening drops the rows of a value loaded earlier.
  ssMulti.Close();
  ssMulti.Open();
  try {
    const std::string trimmed = Trim(value);
    // The comma is tested before the hyphen, so "1-3,5" is a list with the items "1-3" and "5";
    // with digits alone allowed, the first item then fails the check.
    if (value.find(',') != std::string::npos) {
      const std::vector<std::string> items = ReadCommaList(trimmed);
      for (const std::string& item : items) AppendListValue(item);
      SetAllEditors(items.empty() ? std::string() : items.front());
      SetMode(TNumericMode::List);
    } else if (const size_t dash = trimmed.find('-'); dash != std::string::npos) {
      // "1-10" gives "1" and "10". "5-" loads with an empty last bound, which Confirm later
      // refuses. "1-2-3" leaves "2-3" as the last bound, valid only if the hyphen is an allowed
      // character.
      const std::string first = trimmed.substr(0, dash);
      SetEditorText(*edSingle, first);
      SetEditorText(*edRangeFirst, first);
      SetEditorText(*edRangeLast, trimmed.substr(dash + 1));
      // The first bound also goes to the list and the single editor, so switching the mode starts
      // from it.
      AppendListValue(first);
      SetMode(TNumericMode::Range);
    } else {
      SetAllEditors(trimmed);
      SetMode(TNumericMode::Single);
    }
  } catch (const std::exception&) {
    // Replaces the message of whatever failed, including the one from CheckAllowed, with one that
    // quotes the whole value.
    throw EBaseException(kClassName, "Неверный формат строки: " + value, "EditValue");
  }
  // Appending leaves the cursor on the last row.
  ssMulti.First();
  UpdateControls();
}

std::string TfMultiNumericForm::Result() {
  switch (Mode()) {
    case TNumericMode::List: {
      // Settles a row still being edited before the rows are read.
      ssMulti.CheckBrowseMode();
      std::vector<std::string> values;
      TField& field = ssMulti.FieldByName(kValueField);
      const int current = ssMulti.RecNo();
      // The walk moves the grid's cursor, so the position is saved and put back. Rows added but
      // never filled are null and left out: 3, null, 2 give "3,2".
      for (ssMulti.First(); !ssMulti.Eof(); ssMulti.Next())
        if (!field.IsNull()) values.push_back(field.AsString());
      if (current > 0) ssMulti.SetRecNo(current);
      return JoinText(values, ",");
    }
    case TNumericMode::Range: {
      const std::string first = edRangeFirst->Text().toStdString(), last = edRangeLast->Text().toStdString();
      // The bounds are compared as text: "5" and "5" give "5", while "05" and "5" give "05-5".
      return first == last ? first : first + "-" + last;
    }
    case TNumericMode::Single: break;
  }
  return edSingle->Text().toStdString();
}

TNumericMode TfMultiNumericForm::Mode() const {
  if (IsChecked(rbMulti)) return TNumericMode::List;
  return IsChecked(rbRange) ? TNumericMode::Range : TNumericMode::Single;
}

void TfMultiNumericForm::SetMode(TNumericMode mode) {
  TControl* radio = mode == TNumericMode::List ? rbMulti : mode == TNumericMode::Range ? rbRange : rbSingle;
  static_cast<QRadioButton*>(radio->Widget())->setChecked(true);
  // Called directly because toggled is not emitted when the button was already checked.
  UpdateControls();
}

void TfMultiNumericForm::Confirm() {
  if (Mode() == TNumericMode::Range && (edRangeFirst->Text().isEmpty() || edRangeLast->Text().isEmpty()))
    return ShowMessage("Необходимо задать границы диапазона");
  SetModalResult(mrOk);
}

// Swaps the values of two rows, not the rows themselves. With 3, 1, 2, the cursor on row 1 and
// step 1, row 2 receives 3, row 1 receives 1, and the cursor ends on row 2: 1, 3, 2.
void TfMultiNumericForm::MoveListValue(int step) {
  if (Mode() != TNumericMode::List || ssMulti.IsEmpty()) return;
  ssMulti.CheckBrowseMode();
  const int from = ssMulti.RecNo(), to = from + step;
  // Row numbers start at 1; a step past either end does nothing.
  if (to < 1 || to > ssMulti.RecordCount()) return;
  TField& field = ssMulti.FieldByName(kValueField);
  const Variant moved = field.Value();
  ssMulti.SetRecNo(to);
  const Variant other = field.Value();
  ssMulti.Edit();
  field.SetValue(moved);
  ssMulti.Post();
  ssMulti.SetRecNo(from);
  ssMulti.Edit();
  field.SetValue(other);
  ssMulti.Post();
  ssMulti.SetRecNo(to);
}

void TfMultiNumericForm::AddListRow() {
  if (Mode() != TNumericMode::List) return;
  ssMulti.Insert();
}

void TfMultiNumericForm::DeleteListRow() {
  if (Mode() == TNumericMode::List && !ssMulti.IsEmpty()) ssMulti.Delete();
}

void TfMultiNumericForm::CheckAllowed(const std::string& text) const {
  if (!AllAllowed(allowed_, ToCodePoints(text)))
    throw EBaseException(kClassName, "Значение содержит недопустимые символы", "CheckAllowed");
}

// QLineEdit applies its validator to typing, not to text set from code, so such text is checked
// here.
void TfMultiNumericForm::SetEditorText(TButtonEdit& editor, const std::string& text) {
  CheckAllowed(text);
  editor.SetText(QString::fromStdString(text));
}

void TfMultiNumericForm::SetAllEditors(const std::string& text) {
  for (TButtonEdit* editor : {edSingle, edRangeFirst, edRangeLast}) SetEditorText(*editor, text);
}

void TfMultiNumericForm::AppendListValue(const std::string& text) {
  ssMulti.Append();
  ssMulti.FieldByName(kValueField).SetAsString(text);
  ssMulti.Post();
}

void TfMultiNumericForm::StepEditor(TButtonEdit& editor, int step) {
  const std::string text = editor.Text().toStdString();
  int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must parse as a number above 0. "12" steps to "13" and "1" down to "0", from
  // which neither button moves on.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number <= 0) return;
  const std::string stepped = std::to_string(number + step);
  // The allowed set may lack some digits: with "012" allowed, stepping "2" up would give "3", so
  // the text stays.
  if (AllAllowed(allowed_, ToCodePoints(stepped))) editor.SetText(QString::fromStdString(stepped));
}

void TfMultiNumericForm::UpdateControls() {
  const TNumericMode mode = Mode();
  edSingle->SetEnabled(mode == TNumericMode::Single);
  edRangeFirst->SetEnabled(mode == TNumericMode::Range);
  edRangeLast->SetEnabled(mode == TNumericMode::Range);
  for (TButtonEdit* editor : {edSingle, edRangeFirst, edRangeLast})
    Paint(*editor, editor->Enabled() ? kWindow : kButtonFace);
  const bool list = mode == TNumericMode::List;
  cgMulti->SetReadOnly(!list);
  // Outside the list mode the grid is left out of keyboard focus as well as read-only.
  cgMulti->View()->setFocusPolicy(list ? Qt::StrongFocus : Qt::NoFocus);
  Paint(*cgMulti, list ? kWindow : kButtonFace);
  cgMulti->View()->viewport()->update();
}

}  // namespace mv
