/*
 * Keeps a table of records in memory as a data set: fields over the columns of a relation, a
 * filtered, ranged and sorted view of its records, a cursor in that view and an editing cycle with
 * cached changes. A field holds no value; it reads and writes its own column at the slot
 * ActiveBuffer picks from the state. Edit, Append and Insert fill a scratch slot, and Post brings
 * it into the relation and repairs the view or leaves it for a rebuild. Moving the cursor or
 * changing index or range first settles an open edit through CheckBrowseMode. Changed view
 * settings mark the view dirty, and EnsureView rebuilds it at the next read.
 */
#include "platform/zelmar5/uStaticSet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <span>

#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uGroupData.h"
#include "platform/zelmar5/uNumberFormat.h"
#include "platform/zelmar5/uSetScopes.h"
#include "platform/zelmar5/uSpareStorage.h"

namespace mv {

namespace {

// The names of a list separated by ";" or ",", trimmed, empty ones left out: views into `text`.
std::vector<std::string_view> SplitNames(std::string_view text) {
  // Locates split their names at every call: one pass over the bytes.
  std::vector<std::string_view> names;
  size_t start = 0;
  // The loop runs one step past the last byte, so that the end of the text closes the last name as
  // a separator would. "ID; -Name," gives "ID" and "-Name"; the empty piece after the last comma
  // is dropped.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ';' && text[i] != ',') continue;
    if (const std::string_view name = TrimView(text.substr(start, i - start)); !name.empty()) names.push_back(name);
    start = i + 1;
  }
  return names;
}

}  // namespace

// Takes from the format only the number of decimals and whether to group the thousands. With
// "#,##0.00" the value 1234567.891 is printed as "1234567.89", its whole part becomes "1 234 567",
// and the two digits follow after the process's decimal separator.
std::string FormatNumber(double v, const std::string& format) {
  const size_t point = format.find('.');
  int decimals = 0;
  if (point != std::string::npos)
    for (size_t i = point + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i) ++decimals;
  // Without a point in the format `point` is npos, so a comma anywhere turns grouping on; with a
  // point the comma must stand before it.
  const bool groups = format.find(',') < point;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string text = buf;
  const size_t dot = text.find('.');
  std::string whole = text.substr(0, dot == std::string::npos ? text.size() : dot);
  std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  if (groups) {
    // The sign is taken off first, so that it is not counted as a digit: "-123456" would otherwise
    // get a space right after the minus.
    const bool negative = !whole.empty() && whole[0] == '-';
    std::string digits = negative ? whole.substr(1) : whole;
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
      // A space goes before a digit when the number of digits left is a multiple of three: with 7
      // digits that is before index 1 (6 left) and index 4 (3 left). The test for i > 0 keeps a
      // space from leading a number of 3 or 6 digits.
      if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
      grouped += digits[i];
    }
    whole = (negative ? "-" : "") + grouped;
  }
  return frac.empty() ? whole : whole + ProcessNumberFormat().decimalSeparator + frac;
}

// =============================================================================================
// TField

TField::TField(std::string name, FieldType type, int size, FieldKind kind)
    : name_(std::move(name)), type_(type), size_(size), kind_(kind) {}

// Field and column each hold the size, so a field that belongs to a set passes the change on; the
// fit check on writing asks the column, while its message quotes the field.
void TField::SetSize(int size) {
  size_ = size;
  if (set_) set_->rel_.ColumnAt(column_).SetSize(size);
}

// The sector points into the set's relation by column number, so it is tied to the field's place
// at the time of the call.
TSector TField::Sector() const {
  if (!set_) throw EStaticSetError("Поле " + name_ + " не принадлежит набору данных", "Sector");
  return TSector(&set_->rel_, column_);
}

bool TField::IsNull() const {
  if (!set_) return true;
  const RecBuf b = set_->ActiveBuffer();
  return b == kNoBuffer || set_->rel_.ColumnAt(column_).IsNull(b);
}

// The frame shared by the typed readers: without a set or an active record the field answers with
// the `empty` value instead of throwing. The buffer is asked for at each read, so the same field
// follows the cursor, the edit copy, the key row or a temporary record.
#define MV_FIELD_READ(expr, empty)                                  \
  if (!set_) return empty;                                          \
  const RecBuf b = set_->ActiveBuffer();                            \
  if (b == kNoBuffer) return empty;                                 \
  const Column& col = set_->rel_.ColumnAt(column_);                 \
  return expr;

Variant TField::Value() const { MV_FIELD_READ(col.Get(b), Variant::Null()) }
std::string TField::AsString() const { MV_FIELD_READ(col.GetString(b), std::string()) }
int64_t TField::AsInteger() const { MV_FIELD_READ(col.GetInt(b), int64_t{0}) }
double TField::AsFloat() const { MV_FIELD_READ(col.GetFloat(b), 0.0) }
bool TField::AsBoolean() const { MV_FIELD_READ(col.GetBool(b), false) }
// The null test comes before the conversion, so that a null date gives 0.0 rather than being
// converted.
double TField::AsDateTime() const { MV_FIELD_READ(col.IsNull(b) ? 0.0 : col.Get(b).AsDate(), 0.0) }
#undef MV_FIELD_READ

// Reads the old values of the record under the cursor and not of the edit copy. A record being
// inserted has none, so the result is null then.
Variant TField::OldValue() const {
  if (!set_) return Variant::Null();
  const RecBuf b = set_->OldData();
  return b == kNoBuffer ? Variant::Null() : set_->rel_.ColumnAt(column_).Get(b);
}

std::string TField::Text() const {
  std::string text = AsString();
  if (OnGetText) OnGetText(const_cast<TField&>(*this), text, false);
  return text;
}

// The handler comes before the display format: once OnGetText is set, the format is not applied,
// even when the handler leaves the text as it was. The last argument tells the handler whether the
// text is for display (true) or comes from Text (false).
std::string TField::DisplayText() const {
  if (OnGetText) {
    std::string text = AsString();
    OnGetText(const_cast<TField&>(*this), text, true);
    return text;
  }
  if (!displayFormat_.empty() && IsNumeric() && !IsNull()) return FormatNumber(AsFloat(), displayFormat_);
  return AsString();
}

namespace {
void CheckValidChars(const TField& field, std::string_view text) {
  if (!field.RestrictsChars()) return;
  size_t offset = 0;
  for (char32_t cp : ToCodePoints(text)) {
    // The code points carry no byte lengths, so the length is found again by counting the
    // continuation bytes (10xxxxxx) that follow. It is needed to quote the whole refused character
    // in the message: a Cyrillic letter takes two bytes, and cutting after one would break the
    // text.
    size_t len = 1;
    while (offset + len < text.size() && (static_cast<unsigned char>(text[offset + len]) & 0xC0) == 0x80) ++len;
    if (field.ValidChars().find(cp) == std::u32string::npos)
      throw EStaticSetError("Недопустимый символ '" + std::string(text.substr(offset, len)) + "' в значении поля " +
                                field.FieldName(),
                            "SetValue");
    offset += len;
  }
}

// The column would cut a longer text to its size and the rest would be lost without a word.
void CheckFits(const TField& field, const Column& column, std::string_view text) {
  if (column.Fits(text)) return;
  throw EStaticSetError("Текст длиной " + std::to_string(ToCodePoints(text).size()) + " не помещается в поле " +
                            field.FieldName() + " размером " + std::to_string(field.Size()),
                        "SetValue");
}

// The database keeps only the days of the years 1 to 9999; anything else would be refused at save.
void CheckStorableDate(const TField& field, const Column& column, RecBuf b) {
  // Runs after the value is written, on the number the column really holds; a null passes, since
  // it clears the date.
  if (column.IsNull(b) || IsStorableDateTime(column.GetFloat(b))) return;
  throw EStaticSetError("Недопустимая дата в значении поля " + field.FieldName() +
                            ": допустимы даты с 01.01.0001 по 31.12.9999",
                        "SetValue");
}
}  // namespace

// The one way the setters put a value into a field: check that writing is allowed, write to the
// active buffer, check the result, then announce it. A value refused by the date check or by
// OnValidate is put back before the exception goes on, and FieldWritten is not reached.
template <class WriteFn>
void TField::Write(WriteFn write) {
  if (!set_) throw EStaticSetError("Поле " + name_ + " не принадлежит набору данных", "SetValue");
  set_->CheckEditing(*this);
  const RecBuf b = set_->ActiveBuffer();
  Column& col = set_->rel_.ColumnAt(column_);
  const bool validate = set_->EventsEnabled(SetEvents::FieldChanges) && OnValidate;
  // A date is known to be out of range only once it is converted, so the old value comes back then.
  const bool date = IsDateType(type_);
  Variant old;
  // The old value is fetched only when something after the write may refuse the new one; other
  // writes are spared the copy.
  if (validate || date) old = col.Get(b);
  // The write stands outside the try block: CheckFits throws before the column is touched, so
  // there is nothing to put back.
  write(col, b);
  try {
    if (date) CheckStorableDate(*this, col, b);
    // The handler sees the new value already in the field, which is why validation follows the
    // write.
    if (validate) OnValidate(*this);
  } catch (...) {
    col.Set(b, old);
    throw;
  }
  set_->FieldWritten(*this);
}

void TField::SetValue(const Variant& v) {
  // Only texts are checked for allowed characters and length; a number or date given to a text
  // field goes straight to the column.
  if (!v.IsString()) {
    Write([&](Column& col, RecBuf b) { col.Set(b, v); });
    return;
  }
  const std::string text = v.AsString();
  // The characters are checked before Write, so a bad character is reported even when the set is
  // not being edited. The length needs the column and is therefore checked inside.
  CheckValidChars(*this, text);
  Write([&](Column& col, RecBuf b) {
    CheckFits(*this, col, text);
    col.Set(b, v);
  });
}
void TField::SetAsString(std::string_view v) {
  CheckValidChars(*this, v);
  Write([&](Column& col, RecBuf b) {
    CheckFits(*this, col, v);
    col.SetString(b, v);
  });
}
void TField::SetAsInteger(int64_t v) {
  Write([&](Column& col, RecBuf b) { col.SetInt(b, v); });
}
void TField::SetAsFloat(double v) {
  Write([&](Column& col, RecBuf b) { col.SetFloat(b, v); });
}
void TField::SetAsBoolean(bool v) {
  Write([&](Column& col, RecBuf b) { col.SetBool(b, v); });
}
void TField::SetAsDateTime(double v) {
  Write([&](Column& col, RecBuf b) { col.Set(b, Variant::FromDate(v)); });
}
void TField::SetText(std::string_view text) {
  // A handler takes the text over completely: nothing is written here, so the handler has to set
  // the field itself if the text is to arrive.
  if (OnSetText) {
    OnSetText(*this, std::string(text));
    return;
  }
  SetAsString(text);
}
void TField::Clear() {
  // Clearing is a write like the others, so it needs an editing state and goes through OnValidate
  // and OnChange.
  Write([](Column& col, RecBuf b) { col.SetNull(b); });
}

// =============================================================================================
// TStaticSet: fields

TStaticSet::TStaticSet() = default;
TStaticSet::~TStaticSet() {
  for (auto& f : fields_) f->set_ = nullptr;
  // A large view's memory goes to the spare storage for the next set; one below kMinBytes is left
  // alone there and freed with the set.
  SpareStorage<RecBuf>::Give(std::move(view_));
}

void TStaticSet::ReindexFields() {
  // Field i must describe column i of the relation, because FindField uses a column number as an
  // index into fields_ and a field reads its column by column_. Run this after any change that
  // shifts fields.
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->column_ = static_cast<int>(i);
}

// The counter is shared by all sets and atomic, so two sets never get the same stamp, even from
// different threads. The first one handed out is 1.
uint64_t TStaticSet::NewFieldsStamp() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// Has to follow every change of the columns. A compiled filter is bound to the columns as they
// were, and the index holds column numbers, so both are worked out again from their texts; an
// index field that no longer exists drops out of the index.
void TStaticSet::StructureChanged() {
  fieldsStamp_ = NewFieldsStamp();
  filterStale_ = filterExpr_ != nullptr || !filterText_.empty();
  ParseIndex();
  viewDirty_ = true;
  Notify(SetNotify::LayoutChanged);
}

// Takes ownership of the field and gives it a column at the same position. A position below 0 or
// beyond the end means the end.
TField& TStaticSet::AttachField(std::unique_ptr<TField> field, int position) {
  if (!field) throw EIllegalArgumentException("TStaticSet", "Пустое поле", "AttachField");
  if (position < 0 || position > FieldCount()) position = FieldCount();
  // Every field has its column: the relation refuses a name taken, before anything changes.
  rel_.InsertColumn(position, field->FieldName(), field->DataType(), field->Size());
  field->set_ = this;
  TField& ref = *field;
  // Must be worked out before the insertion, since afterwards FieldCount is one higher and no
  // position would equal it.
  const bool appended = position == FieldCount();
  fields_.insert(fields_.begin() + position, std::move(field));
  // An appended field moves no other: only its own column is new.
  if (appended) ref.column_ = position;
  else ReindexFields();
  StructureChanged();
  return ref;
}

TField& TStaticSet::AddField(std::string name, FieldType type, int size, bool required) {
  if (type == FieldType::Unknown) throw EStaticSetError("Неизвестный тип поля " + name, "AddField");
  TField& f = AttachField(std::make_unique<TField>(std::move(name), type, size));
  f.SetRequired(required);
  return f;
}

TField& TStaticSet::AddCalcField(std::string name, FieldType type, int size) {
  return AttachField(std::make_unique<TField>(std::move(name), type, size, FieldKind::Calculated));
}

// Removes the field together with its column and hands it to the caller, unbound: its readers then
// give empty values and its setters throw. The values in the column are lost.
std::unique_ptr<TField> TStaticSet::DetachField(TField& field) {
  if (field.set_ != this) throw EIllegalArgumentException("TStaticSet", "Поле не принадлежит набору", "DetachField");
  const int i = field.column_;
  // An open edit is dropped, not posted, before the column goes.
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Cancel();
  std::unique_ptr<TField> out = std::move(fields_[static_cast<size_t>(i)]);
  fields_.erase(fields_.begin() + i);
  rel_.RemoveColumn(i);
  out->set_ = nullptr;
  out->column_ = -1;
  ReindexFields();
  StructureChanged();
  return out;
}

void TStaticSet::RemoveField(std::string_view name) { DetachField(FieldByName(name)); }

void TStaticSet::ClearFields() {
  while (!fields_.empty()) DetachField(*fields_.back());
}

void TStaticSet::MoveField(TField& field, int position) {
  if (field.set_ != this) throw EIllegalArgumentException("TStaticSet", "Поле не принадлежит набору", "MoveField");
  const int from = field.column_;
  // The target is the field's number after the move. Field and column are moved by the same pair
  // of numbers, so that they stay matched.
  position = std::clamp(position, 0, FieldCount() - 1);
  if (from == position) return;
  auto f = std::move(fields_[static_cast<size_t>(from)]);
  fields_.erase(fields_.begin() + from);
  fields_.insert(fields_.begin() + position, std::move(f));
  rel_.MoveColumn(from, position);
  ReindexFields();
  StructureChanged();
}

// A field of the same name, type, size, kind and presentation, belonging to no set.
std::unique_ptr<TField> TStaticSet::CopyOfField(const TField& source) {
  auto f = std::make_unique<TField>(source.FieldName(), source.DataType(), source.Size(), source.Kind());
  f->label_ = source.label_;
  f->required_ = source.required_;
  f->readOnly_ = source.readOnly_;
  f->visible_ = source.visible_;
  f->editMask_ = source.editMask_;
  f->displayFormat_ = source.displayFormat_;
  f->editFormat_ = source.editFormat_;
  f->validChars_ = source.validChars_;
  f->restrictsChars_ = source.restrictsChars_;
  f->tag_ = source.tag_;
  return f;
}

// Takes the structure of another set, without its records. The present fields go first, so the
// result does not mix the two structures.
void TStaticSet::AssignFields(const TStaticSet& source, std::string_view fieldNames) {
  if (Active()) throw EStaticSetError("Набор данных должен быть закрыт", "AssignFields");
  const std::vector<std::string_view> wanted = SplitNames(fieldNames);
  ClearFields();
  if (wanted.empty()) {
    // Every field: the columns come with their name index, which is not built again name by name.
    rel_.CopyColumnsOf(source.rel_);
    fields_.reserve(source.fields_.size());
    for (const auto& src : source.fields_) {
      auto f = CopyOfField(*src);
      f->set_ = this;
      f->column_ = static_cast<int>(fields_.size());
      fields_.push_back(std::move(f));
    }
    StructureChanged();
    return;
  }
  // The fields come in the source's order, not in the order of the names given, and a name the
  // source does not have is passed over. With source fields A, B, C the list "C;A" gives A, C.
  for (const auto& src : source.fields_) {
    if (std::none_of(wanted.begin(), wanted.end(), [&](std::string_view n) { return SameText(n, src->FieldName()); }))
      continue;
    AttachField(CopyOfField(*src));
  }
}

TField* TStaticSet::FindField(std::string_view name) const {
  // The relation's name lookup serves the fields as well, because a column number is also the
  // field's index.
  const int i = rel_.FindColumn(name);
  return i < 0 ? nullptr : fields_[static_cast<size_t>(i)].get();
}

TField& TStaticSet::FieldByName(std::string_view name) const {
  TField* f = FindField(name);
  if (!f) throw EStaticSetError("Поле \"" + std::string(name) + "\" не найдено", "FieldByName");
  return *f;
}

std::vector<std::string> TStaticSet::FieldNames() const {
  std::vector<std::string> names;
  for (const auto& f : fields_) names.push_back(f->FieldName());
  return names;
}

// =============================================================================================
// Opening

void TStaticSet::CheckActive(const char* method) const {
  if (state_ == DataSetState::Inactive) throw EStaticSetError("Набор данных закрыт", method);
}

void TStaticSet::CheckCanModify(const char* method) const {
  CheckActive(method);
  if (readOnly_) throw EStaticSetError("Набор данных только для чтения", method);
}

// Decides whether a write to the field is allowed now; Write calls it before touching the column.
void TStaticSet::CheckEditing(const TField& field) const {
  CheckActive("SetValue");
  // A calculated field may be written in any open state, provided there is a record to write to:
  // OnCalcFields fills it after the post, when the set is back in Browse.
  if (field.IsCalculated()) {
    if (ActiveBuffer() == kNoBuffer) throw EStaticSetError("Нет текущей записи", "SetValue");
    return;
  }
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert && state_ != DataSetState::SetKey)
    throw EStaticSetError("Набор данных не в режиме редактирования или вставки (поле " + field.FieldName() + ")",
                          "SetValue");
  // In the SetKey state the write goes to the key row and not to a record, so a read-only field
  // may be given a value to search for.
  if (field.ReadOnly() && state_ != DataSetState::SetKey)
    throw EStaticSetError("Поле " + field.FieldName() + " только для чтения", "SetValue");
}

void TStaticSet::SetState(DataSetState state) {
  // Setting the state it already has is silent, so listeners hear real changes only.
  if (state_ == state) return;
  state_ = state;
  Notify(SetNotify::StateChanged);
}

void TStaticSet::Open() {
  if (Active()) return;
  FireBefore(SetAction::Open);
  // The set counts as open before its statements run, so that code called from InternalOpen can
  // use it. If they fail, the records loaded so far are dropped and the set is closed again,
  // without the after event.
  state_ = DataSetState::Browse;
  try {
    InternalOpen();
  } catch (...) {
    rel_.ClearRecords();
    state_ = DataSetState::Inactive;
    throw;
  }
  DoAfterOpen();
  viewDirty_ = true;
  // Together with cursor 0 this makes the rebuild put the cursor on the first record instead of
  // looking for one from an earlier opening.
  current_ = kNoBuffer;
  cursor_ = 0;
  EnsureView();
  // A freshly opened set stands at its beginning; when the view is empty it is at the end as well.
  bof_ = true;
  eof_ = view_.empty();
  FireAfter(SetAction::Open);
  Notify(SetNotify::ActiveChanged);
}

// Closes without posting: an open edit is freed with its scratch slot and lost, as are cached
// changes not yet saved.
void TStaticSet::Close() {
  if (!Active()) return;
  FireBefore(SetAction::Close);
  // Scratch slots are not records, so they are given back by themselves before the records are
  // cleared.
  if (editBuf_ != kNoBuffer) rel_.FreeSlot(editBuf_);
  if (keyBuf_ != kNoBuffer) rel_.FreeSlot(keyBuf_);
  editBuf_ = keyBuf_ = kNoBuffer;
  tempBuffers_.clear();
  // Listeners hear this while the records are still there, so they can let go of what they hold;
  // ActiveChanged follows once the set is empty and inactive.
  Notify(SetNotify::ReleaseAll);
  rel_.ClearRecords();
  state_ = DataSetState::Inactive;
  view_.clear();
  current_ = kNoBuffer;
  cursor_ = 0;
  bof_ = eof_ = true;
  viewDirty_ = true;
  FireAfter(SetAction::Close);
  Notify(SetNotify::ActiveChanged);
}

// =============================================================================================
// View

void TStaticSet::CompileFilter() const {
  filterStale_ = false;
  filterExpr_.reset();
  if (TrimView(filterText_).empty()) return;
  // The expression is bound to this relation's columns and to the case rule of the moment, which
  // is why a change of either has to mark it stale. A blank text leaves no expression, and then
  // the text filter passes every record.
  TRelationBinder binder(const_cast<TRelation&>(rel_), filterNoCase_);
  filterExpr_ = TExpression::Compile(filterText_, binder);
}

// Turns "Year;-Name" into the keys Year ascending and Name descending. A name without a column is
// skipped here without an error; SetIndexFieldNames refuses such names beforehand.
void TStaticSet::ParseIndex() {
  index_.clear();
  for (std::string_view name : SplitNames(indexNames_)) {
    bool descending = false;
    if (!name.empty() && (name.front() == '-' || name.front() == '+')) {
      descending = name.front() == '-';
      name = TrimView(name.substr(1));
    }
    const int column = rel_.FindColumn(name);
    if (column >= 0) index_.push_back({column, descending});
  }
}

bool TStaticSet::PassesFilterCallback(RecBuf record) const {
  auto* self = const_cast<TStaticSet*>(this);
  // The record is made the active buffer for the length of the call, so that a handler reading the
  // set's fields sees the record under test and not the current one. It has to come off on an
  // exception too, or the fields would go on reading it.
  self->tempBuffers_.push_back(record);
  bool accept;
  try {
    accept = onFilterRecord_(*self, record);
  } catch (...) {
    self->tempBuffers_.pop_back();
    throw;
  }
  self->tempBuffers_.pop_back();
  return accept;
}

// Tests each key against its own bounds, not the keys as one combined value: with low {2020, 3}
// and high {2021, 6} the record (2021, 1) is out, because 1 is below 3. Both bounds are inclusive,
// and a side with fewer values leaves the later keys open on that side.
bool TStaticSet::InRange(RecBuf record) const {
  for (size_t i = 0; i < index_.size(); ++i) {
    if (i >= rangeLow_.size() && i >= rangeHigh_.size()) break;
    const Variant v = rel_.ColumnAt(index_[i].column).Get(record);
    if (i < rangeLow_.size() && v.Compare(rangeLow_[i]) < 0) return false;
    if (i < rangeHigh_.size() && v.Compare(rangeHigh_[i]) > 0) return false;
  }
  return true;
}

// The full test for one record, used when a single record is placed or checked again. RebuildView
// applies the same conditions in batches; a condition added to one has to be added to the other,
// or a posted record would be judged differently from a rebuilt view.
bool TStaticSet::Visible(RecBuf record) const {
  if ((rel_.StatusBits()[record] & kinds_) == 0) return false;
  if (hasRange_ && !InRange(record)) return false;
  if (filtered_) {
    if (filterStale_) CompileFilter();
    if (filterExpr_ && !filterExpr_->Test(record)) return false;
    if (onFilterRecord_ && !PassesFilterCallback(record)) return false;
  }
  return true;
}

// Orders two records by the index keys from `fromKey` on; callers that have settled the leading
// keys themselves start later. A handler answering false leaves that key to the column's own
// comparison. Zero means a tie, which the sorts resolve by the order the records already have.
int TStaticSet::CompareRecords(RecBuf a, RecBuf b, size_t fromKey) const {
  for (size_t i = fromKey; i < index_.size(); ++i) {
    const IndexKey& key = index_[i];
    int c;
    if (!OnCompareValues ||
        !OnCompareValues(const_cast<TStaticSet&>(*this), *fields_[static_cast<size_t>(key.column)], a, b, c))
      c = rel_.ColumnAt(key.column).CompareBuffers(a, b);
    if (c != 0) return key.descending ? -c : c;
  }
  return 0;
}

// Compares a record with the leading index keys given as values. The sign is turned for descending
// keys just as in CompareRecords, since FindKey searches the view by halves and needs the same
// order the view was sorted in.
int TStaticSet::CompareToKey(RecBuf record, const std::vector<Variant>& key) const {
  for (size_t i = 0; i < key.size() && i < index_.size(); ++i) {
    const IndexKey& indexKey = index_[i];
    const Column& column = rel_.ColumnAt(indexKey.column);
    // Where a NULL meets a value, the compare handler places it as it did in the view (it may
    // put NULL first whichever way a key runs); FindKey wrote the key into the key row for it.
    const bool nullMeetsValue = OnCompareValues && column.IsNull(record) != key[i].IsNull() &&
                                column.IsNull(keyBuf_) == key[i].IsNull();
    int c;
    if (!nullMeetsValue ||
        !OnCompareValues(const_cast<TStaticSet&>(*this), *fields_[static_cast<size_t>(indexKey.column)], record, keyBuf_, c))
      c = column.Get(record).Compare(key[i]);
    if (c != 0) return indexKey.descending ? -c : c;
  }
  return 0;
}

namespace {

// A run shorter than this is compared rather than counted.
constexpr size_t kMinCountedRun = 32;

// The least and greatest value of a whole-number column over records, nulls left out; false when
// they lie too far apart for a count per value to pay (or there is no value).
template <class T>
bool CountableSpan(const T* data, const uint64_t* nulls, const RecBuf* first, const RecBuf* last, int64_t& low,
                   int64_t& high) {
  // The bounds start crossed, so a run of nulls leaves low above high and is turned down.
  low = INT64_MAX;
  high = INT64_MIN;
  for (const RecBuf* r = first; r != last; ++r) {
    if (NullFlags::IsNull(nulls, *r)) continue;
    low = std::min<int64_t>(low, data[*r]);
    high = std::max<int64_t>(high, data[*r]);
  }
  if (low > high) return false;
  // The difference is taken unsigned because it may not fit in a signed 64-bit number. The limit
  // ties the number of buckets to the run: 100 records with years 1990 to 2024 span 34, well under
  // 4 * 100 + 1024 = 1424, and are counted.
  const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
  return span <= 4 * static_cast<uint64_t>(last - first) + 1024;
}

// Sorts the runs of a view whose leading keys are equal, keeping the order of ties. A key of
// whole numbers that lie close together (years, codes, levels) is counted in one stable pass and
// each run of equal values goes on to the next key; any other key is compared.
class TRunSorter {
 public:
  struct Key {
    const Column* column;
    bool descending;
  };
  // `compare` orders two records by the keys from the given one on, as the set's index does.
  using Compare = std::function<int(RecBuf, RecBuf, size_t fromKey)>;
  TRunSorter(std::vector<Key> keys, Compare compare) : keys_(std::move(keys)), compare_(std::move(compare)) {}

  void Sort(RecBuf* first, RecBuf* last, size_t key) {
    // Ends for a run of one record, when the keys are used up, or when the run has been counted,
    // in which case Count has already handled the later keys. Otherwise the run is compared by
    // this key and all later ones at once.
    if (last - first < 2 || key >= keys_.size() || TryCount(first, last, key)) return;
    auto less = [&](RecBuf a, RecBuf b) { return compare_(a, b, key) < 0; };
    // Runs are often in order already, and checking costs one pass. The stable sort keeps ties in
    // their present order, as counting does.
    if (!std::is_sorted(first, last, less)) std::stable_sort(first, last, less);
  }

  // Counts a run by its key when that pays; false (nothing moved) otherwise.
  bool TryCount(RecBuf* first, RecBuf* last, size_t key) {
    if (static_cast<size_t>(last - first) < kMinCountedRun) return false;
    const Column& column = *keys_[key].column;
    if (column.Kind() == StorageKind::Int32) return Count(column.Int32Data(), first, last, key);
    if (column.Kind() == StorageKind::Int64) return Count(column.Int64Data(), first, last, key);
    return false;
  }

 private:
  template <class T>
  bool Count(const T* data, RecBuf* first, RecBuf* last, size_t key) {
    // Counts how many records fall in each bucket, turns the counts into starting places, drops
    // the records there and then sorts each bucket by the next key.
    const uint64_t* nulls = keys_[key].column->NullWords();
    int64_t low, high;
    if (!CountableSpan(data, nulls, first, last, low, high)) return false;
    // Bucket 0 holds the nulls (first, as the index has them; last when descending), bucket
    // 1 + (v - low) a value.
    const size_t buckets = static_cast<size_t>(static_cast<uint64_t>(high) - static_cast<uint64_t>(low)) + 2;
    const bool descending = keys_[key].descending;
    auto bucketOf = [&](RecBuf r) -> size_t {
      const size_t b = NullFlags::IsNull(nulls, r) ? 0 : static_cast<size_t>(static_cast<int64_t>(data[r]) - low) + 1;
      // Reversing the bucket numbers turns the order around while records of equal value keep
      // their order; reversing the finished run would turn the ties around too.
      return descending ? buckets - 1 - b : b;
    };
    // Counts are stored one place further on, so that the running sum gives each bucket's start.
    // For the keys 2021, null, 2020, 2021 there are 3 buckets and `starts` becomes 0, 1, 2, 4: the
    // null goes to place 0, 2020 to place 1 and both 2021 to places 2 and 3.
    std::vector<uint32_t> starts(buckets + 1, 0);
    for (const RecBuf* r = first; r != last; ++r) ++starts[bucketOf(*r) + 1];
    for (size_t b = 1; b <= buckets; ++b) starts[b] += starts[b - 1];
    const auto n = static_cast<size_t>(last - first);
    if (scratch_.size() < n) scratch_.resize(n);
    // The places to fill move on in a copy, because `starts` is needed unchanged below to find the
    // runs.
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    for (const RecBuf* r = first; r != last; ++r) scratch_[next[bucketOf(*r)]++] = *r;
    // The result is copied back before the next keys are sorted: the deeper calls use the same
    // scratch_ and would overwrite it.
    std::copy(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(n), first);
    for (size_t b = 0; b < buckets; ++b)
      if (starts[b + 1] - starts[b] > 1) Sort(first + starts[b], first + starts[b + 1], key + 1);
    return true;
  }

  std::vector<Key> keys_;
  Compare compare_;
  std::vector<RecBuf> scratch_;
};

}  // namespace

namespace {

// Whether every whole number of a 64-bit column is held exactly by a double: beyond 2^53 distinct
// keys would tie as doubles and be ordered by the later keys.
bool FirstKeyFitsDouble(const Column& first, const std::vector<RecBuf>& records) {
  if (first.Kind() != StorageKind::Int64) return true;
  constexpr int64_t kExact = int64_t{1} << 53;
  // A column of 32-bit numbers, doubles or booleans needs no scan. For a 64-bit one a single value
  // beyond the limit sends the whole sort to the general comparison: 2^53 and 2^53 + 1 are the
  // same double.
  return std::all_of(records.begin(), records.end(), [&](RecBuf r) {
    if (first.IsNull(r)) return true;
    const int64_t v = first.GetInt(r);
    return v >= -kExact && v <= kExact;
  });
}

}  // namespace

// Tries the cheaper ways first: nothing when the order is right, counting when the first key
// allows it, a sort on prepared numeric keys, and last a stable sort with full comparisons. They
// must agree on the order, because single records are later placed with CompareRecords. A compare
// handler rules out the two middle ways, since the order is then the handler's own.
void TStaticSet::SortView(std::vector<RecBuf>& records) const {
  if (index_.empty()) return;
  // Records are often kept in key order already (loaded ordered, or the index set again): one
  // pass finds that out, and ties stay as they are, as the sort would keep them.
  const auto outOfOrder = [this](RecBuf a, RecBuf b) { return CompareRecords(a, b) > 0; };
  if (std::adjacent_find(records.begin(), records.end(), outOfOrder) == records.end()) return;
  if (!OnCompareValues) {
    std::vector<TRunSorter::Key> keys;
    for (const IndexKey& key : index_) keys.push_back({&rel_.ColumnAt(key.column), key.descending});
    TRunSorter runs(std::move(keys), [this](RecBuf a, RecBuf b, size_t fromKey) { return CompareRecords(a, b, fromKey); });
    // When the first key can be counted, the sorter has put the whole view in order, later keys
    // included. When it answers false nothing has moved, and the next way starts from the same
    // list.
    if (runs.TryCount(records.data(), records.data() + records.size(), 0)) return;
  }
  const Column& first = rel_.ColumnAt(index_[0].column);
  const bool numericFirst = !OnCompareValues && (first.Kind() == StorageKind::Int32 || first.Kind() == StorageKind::Float64 ||
                                                  first.Kind() == StorageKind::Int64 || first.Kind() == StorageKind::Bool);
  if (numericFirst && FirstKeyFitsDouble(first, records)) {
    // Decorate with the first key as a number (nulls lowest) and the storage position (ties keep
    // their order); the other keys are compared only on ties of the first.
    struct Item {
      double key;
      std::string_view text;  // the second key when it is a text
      bool noText;            // the second key is null (or not a text)
      uint32_t order;
      RecBuf record;
    };
    std::vector<Item> items(records.size());
    const bool desc = index_[0].descending;
    const Column* second = index_.size() > 1 ? &rel_.ColumnAt(index_[1].column) : nullptr;
    if (second && second->Kind() != StorageKind::Text) second = nullptr;
    const bool secondDesc = second && index_[1].descending;
    for (size_t i = 0; i < records.size(); ++i) {
      const RecBuf r = records[i];
      // Minus infinity puts nulls before the numbers. Descending keys are negated, so 5, null, 7
      // become -5, +infinity, -7 and sort as 7, 5, null.
      const double k = first.IsNull(r) ? -HUGE_VAL : first.GetFloat(r);
      const bool noText = !second || second->IsNull(r);
      items[i] = {desc ? -k : k, noText ? std::string_view() : second->Text(r), noText, static_cast<uint32_t>(i),
                  r};  // descending puts nulls last
    }
    // The number of leading keys the items themselves settle; CompareRecords is asked only about
    // the ones after them.
    const size_t rest = second ? 2 : 1;
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      if (a.key != b.key) return a.key < b.key;
      if (second) {
        // A null text comes before any text and equals another null; for a descending second key
        // the sign is turned for nulls and texts alike.
        const int c = a.noText ? (b.noText ? 0 : -1) : b.noText ? 1 : a.text.compare(b.text);
        if (c != 0) return secondDesc ? c > 0 : c < 0;
      }
      const int c = CompareRecords(a.record, b.record, rest);
      // std::sort does not keep equal items in order by itself, so the position in the storage
      // order decides last.
      return c != 0 ? c < 0 : a.order < b.order;
    });
    for (size_t i = 0; i < records.size(); ++i) records[i] = items[i].record;
    return;
  }
  std::stable_sort(records.begin(), records.end(), [&](RecBuf a, RecBuf b) { return CompareRecords(a, b) < 0; });
}

void TStaticSet::EnsureView() const {
  // The view is stale when its settings changed or when the relation's version moved on. Code that
  // repairs the view itself takes the new version over, so that its change does not lead to a full
  // rebuild.
  if (viewDirty_ || viewVersion_ != rel_.Version()) RebuildView();
}

void TStaticSet::RebuildView() const {
  viewDirty_ = false;  // set first: a callback reading the set must not start another rebuild
  viewVersion_ = rel_.Version();
  if (state_ == DataSetState::Inactive) {
    view_.clear();
    viewPositionsKnown_ = false;
    return;
  }
  if (filterStale_) CompileFilter();
  const std::vector<RecBuf>& order = rel_.Order();
  const uint8_t* bits = rel_.StatusBits().data();
  const bool useExpr = filtered_ && filterExpr_;
  const bool useCallback = filtered_ && static_cast<bool>(onFilterRecord_);
  // A range without an index has no keys to apply to and is left out.
  const bool useRange = hasRange_ && !index_.empty();
  const uint8_t kinds = static_cast<uint8_t>(kinds_);
  // Room for every record, so that the view never grows while it is filled; fresh storage gets a
  // quarter more, so that a view rebuilt as records are added still fits in it. The storage the
  // view replaces goes back for the next rebuild of any set (a large view's to the spare storage,
  // a small one's to the allocator's free lists): a set filtered and unfiltered again and again
  // (a dereference pass) takes no fresh memory from the system for its view.
  std::vector<RecBuf> view = SpareStorage<RecBuf>::Take(order.size(), order.size() + order.size() / 4);
  // Without pending changes every record is unchanged: the kinds shown take all or none of them.
  const bool allOfKind = rel_.PendingCount() == 0 && (kinds & UpdateKinds::Unmodified) != 0;
  constexpr size_t kBatch = 1024;
  RecBuf cand[kBatch], sel[kBatch];
  for (size_t start = 0; start < order.size(); start += kBatch) {
    const size_t n = std::min(kBatch, order.size() - start);
    size_t k = 0;
    if (allOfKind) {
      std::copy_n(order.data() + start, n, cand);
      k = n;
    } else {
      for (size_t i = 0; i < n; ++i) {
        const RecBuf r = order[start + i];
        cand[k] = r;
        // The record is written in any case and the count moves on only when its kind is shown,
        // which avoids a branch. The next record overwrites a rejected one, and k never passes i,
        // so the batch cannot overflow.
        k += static_cast<size_t>((bits[r] & kinds) != 0);
      }
    }
    if (useRange) {
      size_t w = 0;
      for (size_t i = 0; i < k; ++i)
        if (InRange(cand[i])) cand[w++] = cand[i];
      k = w;
    }
    const RecBuf* src = cand;
    if (useExpr) {
      // The expression gets only the records left by the kinds and the range, and writes those it
      // accepts to the second buffer.
      k = filterExpr_->Select(cand, k, sel);
      src = sel;
    }
    if (useCallback) {
      for (size_t i = 0; i < k; ++i)
        if (PassesFilterCallback(src[i])) view.push_back(src[i]);
    } else {
      view.insert(view.end(), src, src + k);
    }
  }
  SortView(view);
  // The new view replaces the old one only when it is filled and sorted: callbacks and comparisons
  // running before this still see the former view.
  view_.swap(view);
  viewPositionsKnown_ = false;
  SpareStorage<RecBuf>::Give(std::move(view));
  // Keep the cursor on the same record when it is still visible.
  if (view_.empty()) {
    cursor_ = 0;
    current_ = kNoBuffer;
    return;
  }
  // The record the cursor stood on may have moved or gone. If it has gone, the cursor keeps its
  // place number, lowered to the last row when the view got shorter.
  if (current_ != kNoBuffer) {
    auto it = std::find(view_.begin(), view_.end(), current_);
    if (it != view_.end()) {
      cursor_ = static_cast<size_t>(it - view_.begin());
      return;
    }
  }
  cursor_ = std::min(cursor_, view_.size() - 1);
  current_ = view_[cursor_];
}

void TStaticSet::Synchronize() {
  viewDirty_ = true;
  EnsureView();
  Notify(SetNotify::Refill);
}

// The place after the last record that does not sort later, so a new record joins the end of its
// equals, as it would in a stable sort. The record itself must not be in the view, and the view
// must be in order.
size_t TStaticSet::SortedPosition(RecBuf record) const {
  auto it = std::upper_bound(view_.begin(), view_.end(), record,
                             [&](RecBuf a, RecBuf b) { return CompareRecords(a, b) < 0; });
  return static_cast<size_t>(it - view_.begin());
}

// Finds a record's row without searching the view: first the cursor's row, which is asked for most
// simply, then the table of positions, built on first need. The view's size means not found.
size_t TStaticSet::ViewPosition(RecBuf record) const {
  if (cursor_ < view_.size() && view_[cursor_] == record) return cursor_;
  if (!viewPositionsKnown_) IndexViewPositions();
  if (record < viewPositions_.size()) {
    const size_t pos = viewPositions_[record];
    // An entry of a record no longer shown may be stale: it counts only when the view agrees.
    if (pos < view_.size() && view_[pos] == record) return pos;
  }
  return view_.size();
}

void TStaticSet::IndexViewPositions() const {
  // The table is indexed by slot number, so it is sized by the highest slot shown. It only grows,
  // and entries of records no longer in the view are left in it.
  const RecBuf highest = view_.empty() ? 0 : *std::max_element(view_.begin(), view_.end());
  if (viewPositions_.size() <= highest) viewPositions_.resize(static_cast<size_t>(highest) + 1);
  for (size_t i = 0; i < view_.size(); ++i) viewPositions_[view_[i]] = static_cast<uint32_t>(i);
  viewPositionsKnown_ = true;
}

// Puts the cursor on a row, at most the last one, and makes that row's record the one to find
// again after a rebuild. Both end flags are cleared, so callers wanting them set do so afterwards.
void TStaticSet::SetCursor(size_t position) {
  if (view_.empty()) {
    cursor_ = 0;
    current_ = kNoBuffer;
    bof_ = eof_ = true;
    return;
  }
  cursor_ = std::min(position, view_.size() - 1);
  current_ = view_[cursor_];
  bof_ = eof_ = false;
}

// Puts a record (not in the view) at its place when it is visible; the cursor goes to it.
// When it is not visible the cursor stays at `preferred` (on the record that now holds it).
void TStaticSet::PlaceInView(RecBuf record, size_t preferred) {
  if (Visible(record)) {
    // Without an index the wanted place is kept, at most the end of the view: an appended record
    // comes with SIZE_MAX and lands after the last row. With an index the sort order alone
    // decides.
    const size_t pos = index_.empty() ? std::min(preferred, view_.size()) : SortedPosition(record);
    view_.insert(view_.begin() + static_cast<std::ptrdiff_t>(pos), record);
    if (pos + 1 < view_.size()) {
      viewPositionsKnown_ = false;  // the records after it moved
    } else if (viewPositionsKnown_) {
      // A record added at the end moves no other, so the table of positions stays good with one
      // more entry. Doubling its size keeps a long series of appends from growing it each time.
      if (record >= viewPositions_.size()) viewPositions_.resize(std::max<size_t>(record + 1, viewPositions_.size() * 2));
      viewPositions_[record] = static_cast<uint32_t>(pos);
    }
    SetCursor(pos);
  } else {
    SetCursor(preferred);
  }
  // The view already contains the change, so the relation's version is taken over; otherwise the
  // next EnsureView would rebuild everything for one record.
  viewVersion_ = rel_.Version();
}

void TStaticSet::RemoveFromView(size_t position) {
  if (position < view_.size()) {
    view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(position));
    if (position < view_.size()) viewPositionsKnown_ = false;  // the records after it moved
  }
  // The cursor stays at the same place number, now on the record that followed, or on the new last
  // row when the last one was removed.
  SetCursor(position);
  viewVersion_ = rel_.Version();
}

// The current record changed its values or status: it stays, moves to its place or leaves the view.
void TStaticSet::RecheckCurrent() {
  if (view_.empty() || cursor_ >= view_.size()) return;
  const RecBuf record = view_[cursor_];
  const size_t pos = cursor_;
  if (!Visible(record)) {
    RemoveFromView(pos);
    return;
  }
  // The other rows are still in order among themselves, so the two neighbours are enough to tell
  // whether the record is in its place. A tie with a neighbour counts as in place.
  const bool inPlace = index_.empty() ||
                       ((pos == 0 || CompareRecords(view_[pos - 1], record) <= 0) &&
                        (pos + 1 >= view_.size() || CompareRecords(record, view_[pos + 1]) <= 0));
  if (!inPlace) {
    // Taken out before it is placed again, because SortedPosition searches by halves and one
    // record out of order could mislead it.
    view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(pos));
    viewPositionsKnown_ = false;
    PlaceInView(record, pos);
    return;
  }
  SetCursor(pos);
  viewVersion_ = rel_.Version();
}

// Inside an update bracket an indexed view is not kept in order record by record: it is rebuilt
// (sorted once) when it is next read.
bool TStaticSet::DeferViewUpkeep() const {
  // Without an index a new record can be placed cheaply, so the upkeep goes on inside the bracket
  // as well, unless the view is already due for a rebuild.
  return (updateDepth_ > 0 || controlsOff_ > 0) && (!index_.empty() || viewDirty_);
}

std::vector<RecBuf> TStaticSet::VisibleRecords() const { return ViewRecords(); }

const std::vector<RecBuf>& TStaticSet::ViewRecords() const {
  EnsureView();
  return view_;
}

void TStaticSet::SetIndexFieldNames(std::string_view names) {
  CheckBrowseMode();
  // Every name is checked before anything is set, so an unknown field leaves the present index as
  // it is.
  for (std::string_view name : SplitNames(names)) {
    if (!name.empty() && (name.front() == '-' || name.front() == '+')) name = TrimView(name.substr(1));
    if (rel_.FindColumn(name) < 0)
      throw EStaticSetError("Поле индекса \"" + std::string(name) + "\" не найдено", "SetIndexFieldNames");
  }
  indexNames_ = std::string(names);
  ParseIndex();
  viewDirty_ = true;
  Notify(SetNotify::Refill);
}

void TStaticSet::SetRange(const std::vector<Variant>& low, const std::vector<Variant>& high) {
  // The bounds belong to the index keys by position, so there has to be an index first. A later
  // change of the index keeps the bounds and applies them to the new keys.
  if (index_.empty()) throw EStaticSetError("Диапазон требует индекса", "SetRange");
  CheckBrowseMode();
  rangeLow_ = low;
  rangeHigh_ = high;
  hasRange_ = true;
  viewDirty_ = true;
  Notify(SetNotify::Refill);
}

void TStaticSet::CancelRange() {
  if (!hasRange_) return;
  CheckBrowseMode();
  hasRange_ = false;
  rangeLow_.clear();
  rangeHigh_.clear();
  viewDirty_ = true;
  Notify(SetNotify::Refill);
}

void TStaticSet::SetFilter(std::string_view text) {
  // Compiled before anything changes: a text with an error throws here and leaves the former
  // filter and an open edit untouched.
  std::unique_ptr<TExpression> compiled;
  if (!TrimView(text).empty()) {
    TRelationBinder binder(rel_, filterNoCase_);
    compiled = TExpression::Compile(text, binder);
  }
  CheckBrowseMode();
  FireBefore(SetAction::Filter);
  filterText_ = std::string(text);
  filterExpr_ = std::move(compiled);
  filterStale_ = false;
  // While filtering is switched off the text is only stored, and the view stays valid.
  if (filtered_) {
    viewDirty_ = true;
    Notify(SetNotify::Refill);
  }
  FireAfter(SetAction::Filter);
}

void TStaticSet::SetFiltered(bool filtered) {
  if (filtered_ == filtered) return;
  CheckBrowseMode();
  FireBefore(SetAction::Filter);
  filtered_ = filtered;
  viewDirty_ = true;
  Notify(SetNotify::Refill);
  FireAfter(SetAction::Filter);
}

void TStaticSet::SetFilterCaseInsensitive(bool v) {
  if (filterNoCase_ == v) return;
  filterNoCase_ = v;
  // The rule is built into the compiled expression, so it has to be compiled again; the next
  // rebuild or record check does that.
  filterStale_ = true;
  if (filtered_) viewDirty_ = true;
}

void TStaticSet::SetOnFilterRecord(FilterRecordHandler handler) {
  onFilterRecord_ = std::move(handler);
  if (filtered_) {
    viewDirty_ = true;
    Notify(SetNotify::Refill);
  }
}

// Removes for good the records that the filter or the range keeps out of the view. Records of a
// kind not shown, such as deleted ones still waiting to be saved, are kept.
void TStaticSet::ClearHide() {
  CheckBrowseMode();
  EnsureView();
  // One flag per slot answers "is it shown" directly; looking each record up in the view would
  // take a pass per record.
  std::vector<uint8_t> shown(rel_.SlotCapacity(), 0);
  for (RecBuf r : view_) shown[r] = 1;
  const uint8_t* bits = rel_.StatusBits().data();
  const uint8_t kinds = static_cast<uint8_t>(kinds_);
  rel_.RemoveRecordsIf([&](RecBuf r) { return (bits[r] & kinds) != 0 && !shown[r]; });
  viewDirty_ = true;
  Notify(SetNotify::Refill);
}

void TStaticSet::Clear() {
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Cancel();
  FireBefore(SetAction::Clear);
  // With an active filter or range only the records in view are cleared, and the hidden ones stay.
  // Otherwise the whole relation is emptied, which costs no view.
  const bool restricted = (filtered_ && (filterExpr_ || !filterText_.empty() || onFilterRecord_)) || hasRange_;
  if (restricted && Active()) {
    EnsureView();
    std::vector<uint8_t> shown(rel_.SlotCapacity(), 0);
    for (RecBuf r : view_) shown[r] = 1;
    rel_.RemoveRecordsIf([&](RecBuf r) { return shown[r] != 0; });
  } else {
    rel_.ClearRecords();
  }
  // After the removal the view is rebuilt at once and not at the next read, so that the after
  // handler finds the cursor and its flags in order.
  viewDirty_ = true;
  current_ = kNoBuffer;
  cursor_ = 0;
  EnsureView();
  SetCursor(0);
  bof_ = true;
  eof_ = view_.empty();
  FireAfter(SetAction::Clear);
  Notify(SetNotify::Refill);
}

// Saves the settings that make up the view, not the view itself or the cursor. Each call should be
// matched by a PopView, which takes back the latest one.
void TStaticSet::PushView() {
  viewStack_.push_back({filterText_, filtered_, filterNoCase_, onFilterRecord_, kinds_, indexNames_, hasRange_,
                        rangeLow_, rangeHigh_});
}

void TStaticSet::PopView() {
  if (viewStack_.empty()) throw EStaticSetError("Стек представлений пуст", "PopView");
  ViewState s = std::move(viewStack_.back());
  viewStack_.pop_back();
  // An open edit is settled under the settings still in force, before the saved ones replace them.
  CheckBrowseMode();
  filterText_ = std::move(s.filterText);
  filtered_ = s.filtered;
  filterNoCase_ = s.filterNoCase;
  onFilterRecord_ = std::move(s.onFilterRecord);
  kinds_ = s.kinds;
  indexNames_ = std::move(s.indexNames);
  hasRange_ = s.hasRange;
  rangeLow_ = std::move(s.low);
  rangeHigh_ = std::move(s.high);
  // The saved state holds the filter's text only, so the expression is compiled again when first
  // needed.
  filterStale_ = true;
  ParseIndex();
  viewDirty_ = true;
  Notify(SetNotify::Refill);
}

void TStaticSet::ResetView(int options) {
  CheckBrowseMode();
  if (options & ViewReset::Index) {
    indexNames_.clear();
    index_.clear();
  }
  // Switches filtering off but keeps the text, so SetFiltered(true) brings the same filter back.
  if (options & ViewReset::Filter) filtered_ = false;
  if (options & ViewReset::Range) {
    hasRange_ = false;
    rangeLow_.clear();
    rangeHigh_.clear();
  }
  if (options & ViewReset::UpdateKinds) kinds_ = UpdateKinds::Live;
  if (options & ViewReset::FilterRecord) onFilterRecord_ = nullptr;
  viewDirty_ = true;
  Notify(SetNotify::Refill);
}

void TStaticSet::SetUpdateRecordTypes(uint32_t kinds) {
  CheckBrowseMode();
  kinds_ = kinds & UpdateKinds::All;
  viewDirty_ = true;
  Notify(SetNotify::Refill);
}

// =============================================================================================
// Navigation

bool TStaticSet::IsEmpty() const {
  EnsureView();
  return view_.empty();
}

int TStaticSet::RecordCount() const {
  if (!Active()) return 0;
  EnsureView();
  return static_cast<int>(view_.size());
}

int TStaticSet::RecNo() const {
  if (!Active()) return 0;
  EnsureView();
  return view_.empty() ? 0 : static_cast<int>(cursor_) + 1;
}

void TStaticSet::MoveCursor(size_t position, bool bof, bool eof) {
  FireBefore(SetAction::CursorMove);
  // SetCursor clears both end flags, so they are set after it. On an empty view both are true,
  // whatever was asked.
  SetCursor(position);
  bof_ = bof || view_.empty();
  eof_ = eof || view_.empty();
  FireAfter(SetAction::CursorMove);
}

void TStaticSet::SetRecNo(int recNo) {
  CheckActive("SetRecNo");
  CheckBrowseMode();
  EnsureView();
  if (view_.empty()) return;
  MoveCursor(static_cast<size_t>(std::clamp(recNo, 1, static_cast<int>(view_.size())) - 1), false, false);
}

void TStaticSet::First() {
  CheckActive("First");
  CheckBrowseMode();
  EnsureView();
  MoveCursor(0, true, view_.empty());
}

void TStaticSet::Last() {
  CheckActive("Last");
  CheckBrowseMode();
  EnsureView();
  MoveCursor(view_.empty() ? 0 : view_.size() - 1, view_.empty(), true);
}

void TStaticSet::Next() {
  CheckActive("Next");
  CheckBrowseMode();
  EnsureView();
  if (view_.empty()) {
    bof_ = eof_ = true;
    return;
  }
  // The flag rises only when a step beyond the last row is tried, so a loop until eof handles the
  // last row too. The cursor does not move then, and no move events fire.
  if (cursor_ + 1 < view_.size()) MoveCursor(cursor_ + 1, false, false);
  else eof_ = true;
}

void TStaticSet::Prior() {
  CheckActive("Prior");
  CheckBrowseMode();
  EnsureView();
  if (view_.empty()) {
    bof_ = eof_ = true;
    return;
  }
  if (cursor_ > 0) MoveCursor(cursor_ - 1, false, false);
  else bof_ = true;
}

int TStaticSet::MoveBy(int distance) {
  CheckActive("MoveBy");
  CheckBrowseMode();
  EnsureView();
  if (view_.empty() || distance == 0) return 0;
  // With 10 rows and the cursor on row 8 (counted from 0), a distance of 5 aims at 13, stops at
  // row 9, sets eof and returns 1, the rows really moved.
  const long target = static_cast<long>(cursor_) + distance;
  const long clamped = std::clamp<long>(target, 0, static_cast<long>(view_.size()) - 1);
  const int moved = static_cast<int>(clamped - static_cast<long>(cursor_));
  MoveCursor(static_cast<size_t>(clamped), target < 0, target >= static_cast<long>(view_.size()));
  return moved;
}

// =============================================================================================
// Records

RecBuf TStaticSet::CurrentRecord() const {
  if (state_ == DataSetState::Inactive) return kNoBuffer;
  EnsureView();
  if (view_.empty()) return kNoBuffer;
  if (cursor_ >= view_.size()) cursor_ = view_.size() - 1;
  return view_[cursor_];
}

// The slot the fields read and write now. A temporary buffer comes before the state, so while a
// callback works on one record the fields show that record even in the middle of an edit; the last
// one pushed counts.
RecBuf TStaticSet::ActiveBuffer() const {
  if (!tempBuffers_.empty()) return tempBuffers_.back();
  switch (state_) {
    case DataSetState::Inactive: return kNoBuffer;
    case DataSetState::Edit:
    case DataSetState::Insert: return editBuf_;
    case DataSetState::SetKey: return keyBuf_;
    case DataSetState::Browse: return CurrentRecord();
  }
  return kNoBuffer;
}

RecBuf TStaticSet::OldData() const {
  if (state_ == DataSetState::Insert) return kNoBuffer;
  const RecBuf r = CurrentRecord();
  return r == kNoBuffer ? kNoBuffer : rel_.OldOf(r);
}

// Pushes and pops have to be paired, on exceptions as well: a buffer left behind would keep
// redirecting every field read.
void TStaticSet::InitTempBuffer(RecBuf buffer) { tempBuffers_.push_back(buffer); }

void TStaticSet::DoneTempBuffer() {
  if (!tempBuffers_.empty()) tempBuffers_.pop_back();
}

namespace {

// Whether the record being edited holds a value in a field open to writing: what the set gives a
// new record itself goes into read-only fields (identifiers, system values).
bool HoldsUserValues(TStaticSet& set) {
  for (int i = 0; i < set.FieldCount(); ++i) {
    TField& field = set.Fields(i);
    if (!field.ReadOnly() && !field.IsCalculated() && !field.IsNull()) return true;
  }
  return false;
}

}  // namespace

// A new record nothing was given to (every field open to writing still empty) is dropped rather
// than posted as an empty record.
void TStaticSet::CheckBrowseMode() {
  // Brings the set back to Browse before an action that needs it: a filled record or an edit is
  // posted, an empty new record or a key entry is dropped. Posting may throw, and then the
  // caller's action does not take place.
  if (state_ == DataSetState::Insert && !HoldsUserValues(*this)) Cancel();
  else if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  else if (state_ == DataSetState::SetKey) Cancel();
}

void TStaticSet::Append() {
  CheckCanModify("Append");
  CheckBrowseMode();
  // Inside an update bracket an indexed view is left stale, so adding many records does not sort
  // it for each one.
  if (!DeferViewUpkeep()) EnsureView();
  BeginNewRecord(kNoBuffer, SIZE_MAX);  // at the end
}

void TStaticSet::Insert() {
  CheckCanModify("Insert");
  CheckBrowseMode();
  EnsureView();
  // Remembers two places: the record to stand before in the storage order and the row to take in
  // the view. They can differ when the view is filtered or sorted.
  BeginNewRecord(view_.empty() ? kNoBuffer : view_[cursor_], view_.empty() ? 0 : cursor_);
}

void TStaticSet::BeginNewRecord(RecBuf before, size_t at) {
  FireBefore(SetAction::Insert);
  // The new record lives in a scratch slot outside the relation until it is posted, so cancelling
  // only has to free it. The before handler has run by then; if it throws, no slot is taken.
  editBuf_ = rel_.NewScratch();
  insertBefore_ = before;
  insertAt_ = at;
  SetState(DataSetState::Insert);
  // Called in the Insert state, so the handler can fill fields through their ordinary setters.
  if (OnNewRecord && EventsEnabled(SetEvents::NewRecord)) OnNewRecord(*this);
  Notify(SetNotify::EnterCurrent);
  FireAfter(SetAction::Insert);
}

void TStaticSet::Edit() {
  CheckCanModify("Edit");
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
  if (state_ == DataSetState::SetKey) Cancel();
  EnsureView();
  // There is no record to edit, so a new one is begun instead; the state is then Insert and not
  // Edit.
  if (view_.empty()) {
    Append();
    return;
  }
  FireBefore(SetAction::Edit);
  const RecBuf record = view_[cursor_];
  editBuf_ = rel_.NewScratch();
  // The edit works on a copy. The record keeps its old values until Post, so views, comparisons
  // and Cancel can rely on them.
  rel_.CopySlot(record, editBuf_);
  current_ = record;
  SetState(DataSetState::Edit);
  Notify(SetNotify::EnterCurrent);
  FireAfter(SetAction::Edit);
}

// Calculated fields are left out, as they follow from the others and are no change of the data.
bool TStaticSet::SameDataValues(RecBuf a, RecBuf b) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (!fields_[i]->IsCalculated() && !rel_.ColumnAt(static_cast<int>(i)).SameValue(a, b)) return false;
  return true;
}

bool TStaticSet::EditChangedValues() const {
  if (state_ == DataSetState::Insert) return true;
  if (state_ != DataSetState::Edit) return false;
  EnsureView();
  return !SameDataValues(editBuf_, view_[cursor_]);
}

void TStaticSet::Post() {
  CheckActive("Post");
  if (state_ == DataSetState::SetKey) {
    Cancel();
    return;
  }
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  // Runs before the required fields are checked, so a derived set can still fill in a value, as
  // TGenStaticSet does with its ID.
  DoBeforePost();
  if (HasOption(SetOptions::CheckRequired)) {
    for (const auto& f : fields_)
      if (f->Required() && !f->IsCalculated() && rel_.ColumnAt(f->column_).IsNull(editBuf_))
        throw EStaticSetError("Поле \"" + f->DisplayLabel() + "\" должно иметь значение", "Post");
  }
  FireBefore(SetAction::Post);
  const bool cached = HasOption(SetOptions::CachedUpdates);
  RecBuf record;
  if (state_ == DataSetState::Insert) {
    const bool defer = DeferViewUpkeep();
    if (!defer) EnsureView();
    record = editBuf_;
    // The scratch slot itself becomes the record; forgetting it here keeps it from being freed
    // later as an edit copy.
    editBuf_ = kNoBuffer;
    // When no record was named, or it is gone by now, the position is negative and the new record
    // goes to the end of the storage order.
    const int before = insertBefore_ == kNoBuffer ? -1 : rel_.PositionOf(insertBefore_);
    const size_t pos = before < 0 ? rel_.RecordCount() : static_cast<size_t>(before);
    rel_.AdoptRecord(record, pos, cached ? UpdateStatus::Inserted : UpdateStatus::Unmodified);
    state_ = DataSetState::Browse;
    if (defer) {
      viewDirty_ = true;
      current_ = record;  // the cursor lands on it when the view is rebuilt, if it is visible
    } else {
      PlaceInView(record, insertAt_);
    }
  } else {
    EnsureView();
    record = view_[cursor_];
    // Whether the edit changed a value matters only to a record not yet modified: a record edited
    // again and again before a save (a balance row every posted line moves) is not compared.
    if (cached && rel_.StatusOf(record) == UpdateStatus::Unmodified &&
        (!HasOption(SetOptions::TrackRealChanges) || !SameDataValues(editBuf_, record)))
      rel_.MarkModified(record);
    // The values go back into the record's own slot, so the record keeps its slot number and its
    // place in the storage order.
    rel_.CopySlot(editBuf_, record);
    rel_.FreeSlot(editBuf_);
    editBuf_ = kNoBuffer;
    state_ = DataSetState::Browse;
    RecheckCurrent();
    viewVersion_ = rel_.Version();
  }
  // The state was set directly and is announced only now, when the record is in its place and
  // listeners can read a consistent set.
  Notify(SetNotify::StateChanged);
  if (OnCalcFields && EventsEnabled(SetEvents::CalcFields)) {
    // The posted record is named explicitly because it may not be the current one: a filter can
    // hide it, or the view may not be rebuilt yet.
    InitTempBuffer(record);
    try {
      OnCalcFields(*this);
    } catch (...) {
      DoneTempBuffer();
      throw;
    }
    DoneTempBuffer();
  }
  FireAfter(SetAction::Post);
  Notify(SetNotify::RecordChanged);
}

void TStaticSet::Cancel() {
  if (state_ == DataSetState::SetKey) {
    // The key row is not freed; the next SetKey or FindKey uses it again, and Close gives it back.
    SetState(DataSetState::Browse);
    return;
  }
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  FireBefore(SetAction::Cancel);
  rel_.FreeSlot(editBuf_);
  editBuf_ = kNoBuffer;
  SetState(DataSetState::Browse);
  FireAfter(SetAction::Cancel);
  Notify(SetNotify::RecordChanged);
}

void TStaticSet::Delete() {
  CheckCanModify("Delete");
  // A record not posted yet exists only as a scratch slot, so deleting it is the same as
  // cancelling it.
  if (state_ == DataSetState::Insert) {
    Cancel();
    return;
  }
  if (state_ == DataSetState::Edit) Cancel();
  EnsureView();
  if (view_.empty()) throw EStaticSetError("Нельзя удалить запись из пустого набора данных", "Delete");
  FireBefore(SetAction::Delete);
  // The before handler may have changed the set, so the view is brought up to date before the
  // cursor's row is read.
  EnsureView();
  const RecBuf record = view_[cursor_];
  const UpdateStatus status = rel_.StatusOf(record);
  const size_t pos = cursor_;
  // Without cached updates, or for a record the database has never had, the record is really
  // removed. Any other is only marked Deleted and stays in the relation, so that the save can
  // still delete it in the database.
  if (!HasOption(SetOptions::CachedUpdates) || status == UpdateStatus::Inserted) {
    rel_.RemoveRecord(record);
    RemoveFromView(pos);
  } else {
    if (status != UpdateStatus::Deleted) rel_.SetStatus(record, UpdateStatus::Deleted);
    if (!Visible(record)) {
      RemoveFromView(pos);
    } else if (pos + 1 < view_.size()) {
      SetCursor(pos + 1);  // a deleted record that stays shown: go on to the next one
    } else {
      // The last row has none after it: the cursor stays, and eof ends a loop that deletes until
      // the end.
      eof_ = true;
    }
  }
  viewVersion_ = rel_.Version();
  FireAfter(SetAction::Delete);
  Notify(SetNotify::RecordChanged);
}

// =============================================================================================
// Bookmarks

TBookmark TStaticSet::GetBookmark() const {
  const RecBuf r = CurrentRecord();
  // A slot may be used again by another record, so the bookmark also carries the slot's
  // generation, which BookmarkValid compares.
  return r == kNoBuffer ? TBookmark{} : TBookmark{r, rel_.Generation(r)};
}

bool TStaticSet::BookmarkValid(const TBookmark& bookmark) const {
  if (bookmark.Empty() || !rel_.IsRecord(bookmark.record) || rel_.Generation(bookmark.record) != bookmark.generation)
    return false;
  EnsureView();
  // A record that still exists but is hidden by the filter or the range cannot be gone to, so its
  // bookmark is not valid at the moment.
  return ViewPosition(bookmark.record) < view_.size();
}

bool TStaticSet::GotoRecord(RecBuf record) {
  CheckActive("GotoRecord");
  CheckBrowseMode();
  EnsureView();
  const size_t pos = ViewPosition(record);
  if (pos == view_.size()) return false;
  MoveCursor(pos, false, false);
  return true;
}

void TStaticSet::GotoBookmark(const TBookmark& bookmark) {
  // GotoRecord settles an open edit first, which can move a record out of the view after
  // BookmarkValid found it there, so its answer is checked as well.
  if (!BookmarkValid(bookmark) || !GotoRecord(bookmark.record))
    throw EStaticSetError("Запись по закладке не найдена", "GotoBookmark");
}

// =============================================================================================
// Cached updates

UpdateStatus TStaticSet::GetUpdateStatus() const {
  if (state_ == DataSetState::Insert) return UpdateStatus::Inserted;
  const RecBuf r = CurrentRecord();
  return r == kNoBuffer ? UpdateStatus::Unmodified : rel_.StatusOf(r);
}

void TStaticSet::SetUpdateStatus(UpdateStatus status) {
  CheckActive("SetUpdateStatus");
  CheckBrowseMode();
  EnsureView();
  const RecBuf r = CurrentRecord();
  if (r == kNoBuffer) throw EStaticSetError("Нет текущей записи", "SetUpdateStatus");
  rel_.SetStatus(r, status);
  // The new status may be of a kind the view does not show, in which case the record leaves it and
  // the cursor goes to the next one.
  RecheckCurrent();
  viewVersion_ = rel_.Version();
}

void TStaticSet::CommitUpdates() {
  CheckBrowseMode();
  SettleAllUpdates(SetAction::CommitUpdates, true);
}

void TStaticSet::CancelUpdates() {
  // An open edit is dropped and not posted, unlike in CommitUpdates: it would be undone right
  // afterwards.
  Cancel();
  SettleAllUpdates(SetAction::CancelUpdates, false);
}

void TStaticSet::SettleAllUpdates(int action, bool accept) {
  FireBefore(action);
  if (accept)
    rel_.AcceptAll();
  else
    rel_.RevertAll();
  viewDirty_ = true;
  EnsureView();
  FireAfter(action);
  Notify(SetNotify::Refill);
}

void TStaticSet::RevertRecord() {
  CheckActive("RevertRecord");
  Cancel();
  EnsureView();
  const RecBuf r = CurrentRecord();
  if (r == kNoBuffer) return;
  FireBefore(SetAction::Revert);
  EnsureView();
  const size_t pos = cursor_;
  // False means the record did not survive the return to its old state and is gone from the
  // relation, so its row is taken out as well.
  if (rel_.RevertRecord(r)) {
    RecheckCurrent();
  } else {
    RemoveFromView(pos);
  }
  viewVersion_ = rel_.Version();
  FireAfter(SetAction::Revert);
  Notify(SetNotify::RecordChanged);
}

// =============================================================================================
// Grouping and pumping

void TStaticSet::PumpData(TStaticSet& source, UpdateStatus status) {
  CheckActive("PumpData");
  CheckBrowseMode();
  // The source may be edited too; its open record is settled first, so that the pump reads
  // finished values. With the set as its own source this is already done.
  if (&source != this) source.CheckBrowseMode();
  ApplyPumpData(*this, source, status);
}

void TStaticSet::GroupData(TStaticSet* source, std::string_view options) {
  CheckActive("GroupData");
  CheckBrowseMode();
  if (source && source != this) source->CheckBrowseMode();
  ApplyGroupData(*this, source, options);
}

// =============================================================================================
// Key lookups

bool TStaticSet::FindKey(const std::vector<Variant>& values) {
  // Goes to the first record whose leading index keys equal the values. Fewer values than keys are
  // enough: with an index of Year and Month the single value 2024 finds the first record of that
  // year. When nothing matches, the cursor stays where it was.
  CheckActive("FindKey");
  if (index_.empty()) throw EStaticSetError("Поиск по ключу требует индекса", "FindKey");
  CheckBrowseMode();
  EnsureView();
  if (OnCompareValues) {
    // The key row, where the compare handler reads the key (CompareToKey). A value the column
    // cannot take stays NULL there and is compared as a value.
    if (keyBuf_ == kNoBuffer) keyBuf_ = rel_.NewScratch();
    for (size_t i = 0; i < values.size() && i < index_.size(); ++i) {
      Column& column = rel_.ColumnAt(index_[i].column);
      column.SetNull(keyBuf_);
      try {
        if (!values[i].IsNull()) column.Set(keyBuf_, values[i]);
      } catch (const std::exception&) {
        column.SetNull(keyBuf_);
      }
    }
  }
  // The first row not before the key, in the order of the view; it is a hit only if it compares
  // equal, since otherwise it is merely where the key would stand.
  auto it = std::lower_bound(view_.begin(), view_.end(), values,
                             [&](RecBuf r, const std::vector<Variant>& key) { return CompareToKey(r, key) < 0; });
  if (it == view_.end() || CompareToKey(*it, values) != 0) return false;
  MoveCursor(static_cast<size_t>(it - view_.begin()), false, false);
  return true;
}

void TStaticSet::SetKey() {
  CheckActive("SetKey");
  CheckBrowseMode();
  if (keyBuf_ == kNoBuffer) keyBuf_ = rel_.NewScratch();
  // The row is used again from call to call, so values of an earlier search have to be wiped out.
  for (int i = 0; i < rel_.ColumnCount(); ++i) rel_.ColumnAt(i).SetNull(keyBuf_);
  SetState(DataSetState::SetKey);
}

bool TStaticSet::GotoKey() {
  if (state_ != DataSetState::SetKey) throw EStaticSetError("Набор данных не в режиме ключа", "GotoKey");
  std::vector<Variant> key;
  // The key is copied out of the key row first, because FindKey may write that row again for the
  // compare handler.
  for (const IndexKey& k : index_) key.push_back(rel_.ColumnAt(k.column).Get(keyBuf_));
  // Trailing keys left empty do not take part.
  while (!key.empty() && key.back().IsNull()) key.pop_back();
  // Must come before FindKey, whose CheckBrowseMode would otherwise treat the key entry as
  // something to cancel.
  SetState(DataSetState::Browse);
  return FindKey(key);
}

namespace {

void CheckLocateCounts(size_t fields, size_t values) {
  if (fields == 0) throw EIllegalArgumentException("TStaticSet", "Не заданы поля для поиска", "Locate");
  if (values != fields) throw EIllegalArgumentException("TStaticSet", "Число значений не совпадает с числом полей", "Locate");
}

}  // namespace

// Resolves the names and the value or values and leaves the search to the overload below. An array
// must have as many items as there are names; a single value stands for one field.
bool TStaticSet::Locate(std::string_view fieldNames, const Variant& values, LocateOptions options) {
  CheckActive("Locate");
  const std::vector<std::string_view> names = SplitNames(fieldNames);
  // The values are read where they lie: one value, or the items of an array.
  const std::span<const Variant> wanted =
      values.IsArray() ? std::span<const Variant>(values.Array().Items()) : std::span<const Variant>(&values, 1);
  CheckLocateCounts(names.size(), wanted.size());
  std::vector<TField*> fields;
  fields.reserve(names.size());
  for (std::string_view name : names) fields.push_back(&FieldByName(name));
  return Locate(fields, wanted, options);
}

bool TStaticSet::Locate(std::span<TField* const> fields, std::span<const Variant> wanted, LocateOptions options) {
  CheckActive("Locate");
  CheckLocateCounts(fields.size(), wanted.size());

  // What is known about one field's search value before the scan: it is converted once here and
  // not again for every record.
  struct Matcher {
    const Column* col;
    const Variant* value;
    bool isNull;
    bool numeric;  // compare as numbers
    double number;
    std::string text;  // folded when case-insensitive
    bool never;        // a value that can never match this column
  };
  std::vector<Matcher> matchers;
  matchers.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i]) throw EIllegalArgumentException("TStaticSet", "Не заданы поля для поиска", "Locate");
    if (fields[i]->set_ != this)
      throw EStaticSetError("Поле " + fields[i]->FieldName() + " не принадлежит набору данных", "Locate");
    const Column& col = rel_.ColumnAt(fields[i]->column_);
    // A value that IsNullOrEmpty accepts looks for records where the column is null; no conversion
    // is tried for it.
    Matcher m{&col, &wanted[i], wanted[i].IsNullOrEmpty(), false, 0, {}, false};
    if (!m.isNull) {
      if (col.Kind() == StorageKind::Text) {
        m.text = wanted[i].AsString();
        if (options.caseInsensitive) m.text = FoldCase(m.text);
      } else if (col.Kind() != StorageKind::Var) {
        m.numeric = true;
        double d;
        // A text that is no number is still read as a date when the column holds dates. Anything
        // else cannot equal a number, so `never` makes the record test fail at once instead of the
        // call throwing.
        if (wanted[i].TryAsDouble(d)) m.number = d;
        else if (wanted[i].IsString() && IsDateType(col.Type())) m.number = wanted[i].AsDate();
        else m.never = true;
      }
    }
    matchers.push_back(std::move(m));
  }
  auto matches = [&](RecBuf r) {
    for (const Matcher& m : matchers) {
      if (m.never) return false;
      const bool isNull = m.col->IsNull(r);
      if (m.isNull) {
        if (!isNull) return false;
        continue;
      }
      if (isNull) return false;
      if (m.numeric) {
        if (m.col->GetFloat(r) != m.number) return false;
      } else if (m.col->Kind() == StorageKind::Text) {
        const std::string_view s = m.col->Text(r);
        if (options.caseInsensitive) {
          const std::string folded = FoldCase(s);
          // For a partial key the start of the record's text is compared: "Iva" finds "Ivanov". A
          // text shorter than the key does not match, since the part compared is then shorter too.
          if (options.partialKey ? folded.compare(0, m.text.size(), m.text) != 0 : folded != m.text) return false;
        } else if (options.partialKey ? s.compare(0, m.text.size(), m.text) != 0 : s != m.text) {
          return false;
        }
      } else if (m.col->Get(r).Compare(*m.value) != 0) {
        return false;
      }
    }
    return true;
  };

  // The arguments have been checked by now, so a wrong field or value throws while an open edit is
  // still untouched.
  CheckBrowseMode();
  EnsureView();
  const size_t count = view_.size();
  const size_t start = options.fromCursor && cursor_ < count ? cursor_ : 0;
  // The position of the first row from `start` on (wrapping around) that `hit` accepts; count
  // when none does.
  const auto scan = [&](const auto& hit) {
    for (size_t step = 0; step < count; ++step) {
      // With 5 rows and a start of 3 the steps visit rows 3, 4, 0, 1, 2: the first two lie before
      // the end, and the rest count on from 0. The search includes the start row itself.
      const size_t i = step < count - start ? start + step : step - (count - start);
      if (hit(view_[i])) return i;
    }
    return count;
  };
  size_t found;
  const Matcher& m0 = matchers[0];
  if (matchers.size() == 1 && m0.numeric && !m0.never && !m0.isNull && m0.col->Kind() == StorageKind::Int32) {
    // One integer column: a tight loop.
    const int32_t* data = m0.col->Int32Data();
    const uint64_t* nulls = m0.col->NullWords();
    const double target = m0.number;
    // A null slot still has some number in the data array, so an equal number counts only after
    // the null flag is checked. Equality is tested first because it rejects most rows without
    // reading the flags.
    found = scan([&](RecBuf r) { return data[r] == target && !NullFlags::IsNull(nulls, r); });
  } else {
    found = scan(matches);
  }
  if (found == count) return false;
  MoveCursor(found, false, false);
  return true;
}

// =============================================================================================
// Events

void TStaticSet::BeginUpdate() { ++updateDepth_; }

void TStaticSet::EndUpdate() {
  // Only the outermost end speaks, and only if something was held. If the controls are still off,
  // the held mark stays, and EnableControls sends the refill. A surplus call does nothing.
  if (updateDepth_ > 0 && --updateDepth_ == 0 && controlsOff_ == 0 && heldNotify_) {
    heldNotify_ = false;
    Notify(SetNotify::Refill);
  }
}

void TStaticSet::DisableControls() { ++controlsOff_; }

void TStaticSet::EnableControls() {
  if (controlsOff_ > 0 && --controlsOff_ == 0 && updateDepth_ == 0 && heldNotify_) {
    heldNotify_ = false;
    Notify(SetNotify::Refill);
  }
}

void TStaticSet::DisableEvents(int kind) {
  if (kind < 0 || kind >= SetEvents::Count)
    throw EIllegalArgumentException("TStaticSet", "Неизвестный вид событий " + std::to_string(kind), "DisableEvents");
  // Counted, not switched, so that nested callers can turn the same kind off and on without
  // undoing one another.
  ++eventsOff_[static_cast<size_t>(kind)];
}

void TStaticSet::EnableEvents(int kind) {
  if (kind < 0 || kind >= SetEvents::Count)
    throw EIllegalArgumentException("TStaticSet", "Неизвестный вид событий " + std::to_string(kind), "EnableEvents");
  int& n = eventsOff_[static_cast<size_t>(kind)];
  if (n > 0) --n;
}

bool TStaticSet::EventsEnabled(int kind) const {
  // A kind outside the table has no counter and is taken as enabled.
  return kind < 0 || kind >= SetEvents::Count || eventsOff_[static_cast<size_t>(kind)] == 0;
}

void TStaticSet::FireBefore(int action) {
  const int kind = action == SetAction::CursorMove ? SetEvents::CursorMove : SetEvents::Actions;
  if (BeforeAction && EventsEnabled(kind)) BeforeAction(*this, action);
}

void TStaticSet::FireAfter(int action) {
  const int kind = action == SetAction::CursorMove ? SetEvents::CursorMove : SetEvents::Actions;
  // For a cursor move this also silences OnCursorMove and the Scrolled notice, so a loop with move
  // events off does not disturb the listeners.
  if (!EventsEnabled(kind)) return;
  if (AfterAction) AfterAction(*this, action);
  if (action == SetAction::CursorMove) {
    if (OnCursorMove) OnCursorMove(*this);
    Notify(SetNotify::Scrolled);
  }
}

void TStaticSet::Notify(int kind) {
  if (listeners_.empty() || !EventsEnabled(SetEvents::Notifications)) return;
  if (updateDepth_ > 0 || controlsOff_ > 0) {
    // What was changed is not remembered, only that something was. One Refill at the end of the
    // bracket stands for all of it. With notifications disabled this line is not reached, so those
    // changes are dropped and not caught up.
    heldNotify_ = true;
    return;
  }
  // A listener may remove itself or add others: each pass calls the listeners there were when
  // it began, through copies. One listener (the usual case) is copied alone, without a list.
  if (listeners_.size() == 1) {
    const NotifyHandler handler = listeners_.front().second;
    handler(*this, kind);
    return;
  }
  const auto listeners = listeners_;
  for (const auto& [id, handler] : listeners) handler(*this, kind);
}

void TStaticSet::FieldWritten(TField& field) {
  // The field's own handler runs first, so listeners already find what it may have changed in
  // other fields.
  if (field.OnChange && EventsEnabled(SetEvents::FieldChanges)) field.OnChange(field);
  Notify(SetNotify::FieldChanged);
}

int TStaticSet::AddNotifyListener(NotifyHandler handler) {
  // Numbers are not given out twice by a set, so an old id cannot remove a listener added later.
  listeners_.emplace_back(nextListener_, std::move(handler));
  return nextListener_++;
}

void TStaticSet::RemoveNotifyListener(int id) {
  std::erase_if(listeners_, [id](const auto& item) { return item.first == id; });
}

// While the hook runs the fields read and write the pumped record, so a listener that knows only
// the set (a layer's event) works on that record as on the current one.
void TStaticSet::FireRecordPumped(RecBuf buffer, int index, int count) {
  if (!OnRecordPumped || !EventsEnabled(SetEvents::Pumped)) return;
  InitTempBuffer(buffer);
  try {
    OnRecordPumped(*this, buffer, index, count);
  } catch (...) {
    DoneTempBuffer();
    throw;
  }
  DoneTempBuffer();
}

void TStaticSet::CalculateFields() {
  if (!OnCalcFields || !EventsEnabled(SetEvents::CalcFields)) return;
  // A copy, so that a handler that adds or removes records does not upset the loop.
  const std::vector<RecBuf> records = rel_.Order();
  {
    // The values go in record by record unheard: the listeners hear once, at the end, that fields
    // changed, not once for every value of every record.
    TSetEventsOff quiet(*this, SetEvents::Notifications);
    for (RecBuf r : records) {
      TRecordScope record(*this, r);
      OnCalcFields(*this);
    }
  }
  if (!records.empty()) Notify(SetNotify::FieldChanged);
}

void TStaticSet::SetParam(std::string_view name, std::string value) { params_[std::string(name)] = std::move(value); }

std::string TStaticSet::GetParam(std::string_view name) const {
  auto it = params_.find(name);
  return it == params_.end() ? std::string() : it->second;
}

bool TStaticSet::HasParam(std::string_view name) const { return params_.find(name) != params_.end(); }

// =============================================================================================
// Statements

void TStaticSet::SetQueryManager(ComPtr<IQueryManager> manager) { queryManager_ = std::move(manager); }

void TStaticSet::SetSQL(std::string_view script) {
  // Parsed before the text is stored: a script that cannot be parsed throws and leaves the former
  // script and text together.
  script_ = TStatementScript::Parse(script);
  sql_ = std::string(script);
}

void TStaticSet::SetMacro(std::string_view name, std::string text, std::vector<Variant> values) {
  // Values are matched to the ? marks by position, so a differing number is refused here, when the
  // macro is set, and not when a statement runs.
  const int placeholders = CountPlaceholders(text);
  if (placeholders != static_cast<int>(values.size()))
    throw EStatementError("В тексте макроса @" + std::string(name) + " знаков ? " + std::to_string(placeholders) +
                              ", а значений " + std::to_string(values.size()),
                          "SetMacro");
  macros_[std::string(name)] = TStatementMacro{std::move(text), std::move(values)};
}

void TStaticSet::ClearParams() {
  params_.clear();
  macros_.clear();
}

const TStatementMacro* TStaticSet::FindMacro(std::string_view name) const {
  auto it = macros_.find(name);
  return it == macros_.end() ? nullptr : &it->second;
}

void TStaticSet::InternalOpen() { RunPumpStatements(*this); }

void TStaticSet::Reopen() {
  Close();
  Open();
}

void TStaticSet::FetchData() {
  if (!Active()) return Open();
  CheckBrowseMode();
  // An open set is filled without being closed: this method clears no records and fires no open or
  // close events, and Synchronize then rebuilds the view.
  RunPumpStatements(*this);
  Synchronize();
}

void TStaticSet::ApplyUpdates() {
  CheckActive("ApplyUpdates");
  // Posts an open edit first, so that it is among the changes written.
  CheckBrowseMode();
  RunChangeStatements(*this);
}

// Ends a save: on commit the written records are accepted, otherwise they keep their pending
// changes. The value copies made while writing are freed in both cases, also when accepting
// throws.
void TStaticSet::SettleWrittenChanges(bool committed) {
  // The list is taken out of written_ first, so handlers called below find it empty and cannot
  // settle the same records twice.
  const std::vector<TWrittenChanges::Written> records = std::move(written_->records);
  written_->records.clear();
  auto freeCopies = [&] {
    for (const TWrittenChanges::Written& written : records) rel_.FreeSlot(written.values);
  };
  try {
    if (committed) AcceptCommittedChanges(records);
  } catch (...) {
    freeCopies();
    throw;
  }
  freeCopies();
}

void TStaticSet::AcceptCommittedChanges(const std::vector<TWrittenChanges::Written>& records) {
  try {
    // The database has already committed, so a handler's refusal cannot undo anything; it is
    // logged, and the set is brought in line all the same.
    FireBefore(SetAction::CommitUpdates);
  } catch (const std::exception& e) {
    Log::Format(LogLevel::Warning, "TStaticSet", "Сохраненные изменения приняты вопреки отказу: {}", e.what());
  }
  std::vector<uint8_t> leaving(rel_.SlotCapacity(), 0);
  bool anyLeaving = false;
  for (const TWrittenChanges::Written& written : records) {
    const RecBuf record = written.record;
    if (!rel_.IsRecord(record) || rel_.Generation(record) != written.generation) continue;  // gone from the set
    const UpdateStatus status = rel_.StatusOf(record);
    // A record may have been changed again between writing and commit. It counts as settled only
    // if it is still deleted as written, or still has the very values written; otherwise the
    // difference stays pending.
    const bool asWritten = written.status == UpdateStatus::Deleted
                               ? status == UpdateStatus::Deleted
                               : status != UpdateStatus::Deleted && rel_.SameValues(record, written.values);
    if (!asWritten) {
      KeepPendingAgainstWritten(written);
    } else if (status == UpdateStatus::Deleted) {
      leaving[record] = 1;
      anyLeaving = true;
    } else {
      rel_.SetStatus(record, UpdateStatus::Unmodified);
    }
  }
  // Removed together after the loop, in one pass, so that the records still to be checked keep
  // their slots meanwhile.
  if (anyLeaving) rel_.RemoveRecordsIf([&](RecBuf r) { return leaving[r] != 0; });
  if (rel_.PendingCount() == 0) rel_.AcceptAll();  // forgets the change order as well
  viewDirty_ = true;
  EnsureView();
  FireAfter(SetAction::CommitUpdates);
  Notify(SetNotify::Refill);
}

// The database now holds the record as written: what the set shows differs from that and is
// what the next save has to write.
void TStaticSet::KeepPendingAgainstWritten(const TWrittenChanges::Written& written) {
  const RecBuf record = written.record;
  if (written.status == UpdateStatus::Deleted) {  // the row left the database, the set has it again
    rel_.SetStatus(record, UpdateStatus::Inserted);
    return;
  }
  const UpdateStatus status =
      rel_.StatusOf(record) == UpdateStatus::Deleted ? UpdateStatus::Deleted : UpdateStatus::Modified;
  rel_.SetStatus(record, UpdateStatus::Unmodified);  // drops the old values
  rel_.SetStatus(record, status);                    // takes a fresh copy of them
  // The old values must be what the database holds now. A record written as 10 and then changed to
  // 12 gets the old value 10, so the next save compares with the right row.
  rel_.CopySlot(written.values, rel_.OldOf(record));
}

// Copies the records' values, old values and status, so that SettleImages can bring them back. A
// record already copied is skipped, so the earliest image stands, and the result names only the
// records this call added.
std::vector<RecBuf> TStaticSet::KeepImages(const std::vector<RecBuf>& records) {
  std::vector<RecBuf> kept;
  for (RecBuf record : records) {
    if (!rel_.IsRecord(record) || written_->images.contains(record)) continue;
    const RecBuf values = rel_.NewScratch();
    rel_.CopySlot(record, values);
    const RecBuf old = rel_.OldOf(record);
    RecBuf oldValues = kNoBuffer;
    // Without old values of its own a record has nothing more to copy; kNoBuffer then marks the
    // image accordingly.
    if (old != kNoBuffer && old != record) {
      oldValues = rel_.NewScratch();
      rel_.CopySlot(old, oldValues);
    }
    written_->images.emplace(record, TWrittenChanges::Image{rel_.Generation(record), rel_.StatusOf(record), values, oldValues});
    kept.push_back(record);
  }
  return kept;
}

// Ends the images of these records: puts them back when `restore` is set, and frees the copies
// either way. A record without an image is passed over.
void TStaticSet::SettleImages(const std::vector<RecBuf>& records, bool restore) {
  bool restored = false;
  for (RecBuf record : records) {
    const auto found = written_->images.find(record);
    if (found == written_->images.end()) continue;
    // Copied out, because erasing the entry would leave a reference to it dangling.
    const TWrittenChanges::Image image = found->second;
    written_->images.erase(found);
    // The generation tells whether the slot still holds the record the image was made of; another
    // record in the same slot must not be overwritten.
    if (restore && rel_.IsRecord(record) && rel_.Generation(record) == image.generation) {
      RestoreImage(record, image);
      restored = true;
    }
    rel_.FreeSlot(image.values);
    if (image.oldValues != kNoBuffer) rel_.FreeSlot(image.oldValues);
  }
  if (!restored) return;
  rel_.Touch();
  viewDirty_ = true;
  EnsureView();
  Notify(SetNotify::Refill);
}

// The status comes first, since changing it replaces the old values by whatever the record holds
// at that moment. The saved values and old values are then written over both.
void TStaticSet::RestoreImage(RecBuf record, const TWrittenChanges::Image& image) {
  if (rel_.StatusOf(record) != image.status) {
    rel_.SetStatus(record, UpdateStatus::Unmodified);  // drops old values taken since
    if (image.status != UpdateStatus::Unmodified) rel_.SetStatus(record, image.status);
  }
  rel_.CopySlot(image.values, record);
  if (image.oldValues != kNoBuffer) rel_.CopySlot(image.oldValues, rel_.OldOf(record));
}

// =============================================================================================

void TGenStaticSet::DoBeforePost() {
  // Gives a new record a temporary number when its ID is still empty. It writes straight to the
  // column, so a read-only ID field is no hindrance and no field events fire. An ID already given
  // is kept, and a set without an ID column is left alone.
  if (State() != DataSetState::Insert) return;
  const int column = Relation().FindColumn("ID");
  if (column < 0) return;
  Column& id = Relation().ColumnAt(column);
  const RecBuf b = ActiveBuffer();
  if (b != kNoBuffer && id.IsNull(b)) id.SetInt(b, NextTemporaryID());
}

}  // namespace mv
