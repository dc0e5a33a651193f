/*
 * Binds a grid column and its field to a drop-down list by installing handlers on both. The shared
 * constructor chooses the column to serve and sets its style; the enumeration constructor then
 * reads the list, and the derived classes replace the handlers that must act differently. The
 * handlers hold pointers to the column's own pick list, so that list has to stay where it is while
 * the object lives. The period kind also takes over the change handler of the year field, to keep
 * both fields in step.
 */
#include "metaeditors/documents/uPickListEnums.h"

#include <ctime>

#include "engine/fields/uEnumStore.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv::documents {

namespace {

// `code` is the last three digits of a stored period: the hundreds are the quarter, the last two
// digits the month. 412 is December in the fourth quarter, 400 that quarter as a whole.
struct TPeriodEntry {
  const char* name;
  int32_t code;
};

// Every period in the order a list shows them.
constexpr TPeriodEntry kPeriods[] = {
    {"Год", 0},        {"I квартал", 100}, {"Январь", 101},     {"Февраль", 102}, {"Март", 103},   {"II квартал", 200},
    {"Апрель", 204},   {"Май", 205},       {"Июнь", 206},       {"III квартал", 300}, {"Июль", 307}, {"Август", 308},
    {"Сентябрь", 309}, {"IV квартал", 400}, {"Октябрь", 410},   {"Ноябрь", 411},  {"Декабрь", 412},
};
constexpr int32_t kPeriodCount = static_cast<int32_t>(std::size(kPeriods));
constexpr int32_t kMaskBits = 32;

// Chooses the column that gets the handlers: the grid's own column of the same field, if there is
// a different one, otherwise the configured one. The settings are copied before the caller changes
// the style, so later changes land on the returned column only.
TDocColumn& ServedColumn(TDocColumnSet* grid, TDocColumn& configured) {
  TDocColumn* shown = grid ? grid->FindField(configured.grid.fieldName) : nullptr;
  if (!shown || shown == &configured) return configured;
  *shown = configured;
  return *shown;
}

// Null counts as an empty mask, so the first tick on an empty field starts from 0.
uint32_t MaskOf(TField& field) { return field.IsNull() ? 0u : static_cast<uint32_t>(field.AsInteger()); }

std::vector<TPickItem> ReadEnumeration(const ComPtr<IQueryManager>& queries, const std::string& enumName) {
  TEnumStore store;
  store.SetQueryManager(queries);
  std::vector<TPickItem> items;
  // The order of the store is kept, because a check list uses an entry's position as its bit
  // number.
  for (const auto& [name, value] : FillStringsFromTableStore(store, enumName)) items.push_back({name, value});
  return items;
}

// Letter case is ignored, the first of several equal names wins, and -1 means the name is unknown.
int32_t IndexOfName(const std::vector<TPickItem>& items, const std::string& name) {
  for (size_t i = 0; i < items.size(); ++i)
    if (SameText(items[i].text, name)) return static_cast<int32_t>(i);
  return -1;
}

TPeriodEnums::TYearMonth LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become January 2024.
  return {local.tm_year + 1900, local.tm_mon + 1};
}

}  // namespace

// column_ must be initialised before field_, since the field is looked up by the name of the
// column actually served.
TPickListEnums::TPickListEnums(TDocColumnSet* grid, TDocColumn& column, TStaticSet& data)
    : column_(&ServedColumn(grid, column)), field_(data.FieldByName(column_->grid.fieldName)) {
  IncludeOrdinal(column_->grid.editStyle, kPickListStyle);
  column_->grid.readOnly = true;
  column_->grid.listWhenReadOnly = true;
}

TPickListEnums::TPickListEnums(ComPtr<IQueryManager> queries, TDocColumnSet* grid, const std::string& enumName,
                               TDocColumn& column, TStaticSet& data)
    : TPickListEnums(grid, column, data) {
  column_->grid.pickList = ReadEnumeration(queries, enumName);
  // The handlers keep the address of the vector, not of its elements, so the list may be refilled
  // but the column must not be moved or destroyed.
  const std::vector<TPickItem>* items = &column_->grid.pickList;
  // A value that no entry has is shown as blank. When several entries share a value, the last
  // one's name is shown.
  field_.OnGetText = [items](TField& field, std::string& text, bool) {
    text.clear();
    if (field.IsNull()) return;
    for (const TPickItem& item : *items)
      if (item.value == field.AsInteger()) text = item.text;
  };
  column_->grid.pick = [items](TField& field, int index) {
    if (index < 0 || index >= static_cast<int>(items->size())) return;
    EnsureEditing(*field.DataSet());
    field.SetAsInteger((*items)[static_cast<size_t>(index)].value);
  };
  // An unknown name leaves the field as it was.
  field_.OnSetText = [items](TField& field, const std::string& text) {
    const int32_t index = IndexOfName(*items, text);
    if (index >= 0) field.SetAsInteger((*items)[static_cast<size_t>(index)].value);
  };
}

// Clears the handlers of the derived classes too, since they sit in the same slots. Left in place,
// they would go on using pointers into the column after this object is gone.
TPickListEnums::~TPickListEnums() {
  field_.OnGetText = nullptr;
  field_.OnSetText = nullptr;
  column_->grid.pick = nullptr;
  column_->grid.ticked = nullptr;
  column_->grid.toggle = nullptr;
}

// A record already being edited or inserted keeps its state; Edit is called only from the other
// states.
void TPickListEnums::EnsureEditing(TStaticSet& data) {
  const DataSetState state = data.State();
  if (state != DataSetState::Edit && state != DataSetState::Insert && state != DataSetState::SetKey) data.Edit();
}

// The base constructor has already read the list and installed the handlers for a single value;
// the text and pick handlers are replaced here, and the tick handlers added.
TCheckPickListEnums::TCheckPickListEnums(ComPtr<IQueryManager> queries, TDocColumnSet* grid, const std::string& enumName,
                                         TDocColumn& column, TStaticSet& data)
    : TPickListEnums(std::move(queries), grid, enumName, column, data) {
  TGridColumn& shown = Column().grid;
  IncludeOrdinal(shown.editStyle, kCheckListStyle);
  const std::vector<TPickItem>* items = &shown.pickList;
  // Joins the names of the set bits: mask 5 (bits 0 and 2) shows the first and third entries with
  // "; " between them. A mask with bit 31 set is negative as a 32-bit integer and shows nothing.
  Field().OnGetText = [items](TField& field, std::string& text, bool) {
    text.clear();
    const auto value = static_cast<int32_t>(MaskOf(field));
    if (value <= 0) return;
    for (size_t i = 0; i < items->size() && i < kMaskBits; ++i)
      if (value & (int64_t{1} << i)) text += (text.empty() ? "" : "; ") + (*items)[i].text;
  };
  shown.ticked = [](TField& field, int item) {
    if (item < 0 || item >= kMaskBits) return false;
    return static_cast<int32_t>(MaskOf(field) & (1u << item)) > 0;
  };
  // Sets or clears one bit and leaves the others: with mask 5, ticking item 1 gives 7 and
  // unticking item 0 gives 4. States other than 0 and 1 are ignored.
  shown.toggle = [](TField& field, int item, int state, bool) {
    if (item < 0 || item >= kMaskBits || (state != 0 && state != 1)) return;
    EnsureEditing(*field.DataSet());
    const uint32_t bit = 1u << item;
    const uint32_t mask = state == 1 ? MaskOf(field) | bit : MaskOf(field) & ~bit;
    field.SetAsInteger(static_cast<int32_t>(mask));
  };
  // The tick marks do the work: choosing an entry changes nothing.
  shown.pick = [](TField&, int) {};
  // The reverse of the text shown: names are split at ";" and trimmed of the blank after it, and
  // unknown names are dropped. The mask is built anew, so a text without a known name stores 0,
  // not null.
  Field().OnSetText = [items](TField& field, const std::string& text) {
    uint32_t mask = 0;
    for (const std::string& name : SplitText(text, ';')) {
      const int32_t index = IndexOfName(*items, Trim(name));
      if (index >= 0 && index < kMaskBits) mask |= 1u << index;
    }
    EnsureEditing(*field.DataSet());
    field.SetAsInteger(static_cast<int32_t>(mask));
  };
}

// year_ is a reference and so has to be found in the initialiser list. If the field is missing,
// the exception leaves after the base part is complete, and the base destructor runs.
TPeriodEnums::TPeriodEnums(TDocColumn& column, TDocColumnSet* grid, TStaticSet& data, int32_t options,
                           const std::string& yearField, std::function<TYearMonth()> today)
    : TPickListEnums(grid, column, data),
      year_([&]() -> TField& {
        TField* found = data.FindField(yearField);
        if (!found) throw EBaseException("TPeriodEnums", "TPeriodEnums.Create: не найдено поле " + yearField, "Create");
        return *found;
      }()),
      options_(options),
      today_(today ? std::move(today) : LocalToday) {
  std::vector<TPickItem>& items = Column().grid.pickList;
  items.clear();
  for (const TPeriodEntry& period : kPeriods) {
    // Code 0 is the year, 200 a quarter (divisible by 100), 204 a month. With quarters and months
    // but no year, the list has 16 entries.
    const bool year = period.code == 0, quarter = period.code % 100 == 0 && !year, month = period.code % 100 != 0;
    if ((year && (options & kPeriodYear)) || (quarter && (options & kPeriodQuarters)) || (month && (options & kPeriodMonths)))
      items.push_back({period.name, period.code});
  }
  Field().OnGetText = [](TField& field, std::string& text, bool) {
    text = field.IsNull() ? std::string() : PeriodName(field.AsInteger());
  };
  TField* yearOfPeriod = &year_;
  Column().grid.pick = [yearOfPeriod, &items](TField& field, int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    // The period is cleared before the error is raised, so no period stays behind without a year.
    if (yearOfPeriod->IsNull()) {
      EnsureEditing(*field.DataSet());
      field.Clear();
      throw EBaseException("TPeriodEnums", "Необходимо ввести значение в поле \"" + yearOfPeriod->DisplayLabel() + "\"",
                           "PickPeriod");
    }
    EnsureEditing(*field.DataSet());
    char code[8];
    // Three digits are needed because the code is appended to the year as text: code 0 becomes
    // "000" and gives 2024000, where a bare "0" would give 20240.
    std::snprintf(code, sizeof code, "%03d", static_cast<int>(items[static_cast<size_t>(index)].value));
    field.SetText(yearOfPeriod->Text() + code);
  };
  // Done last, so that a failure earlier in the constructor leaves the year field's handler
  // untouched. The former handler is kept but not called while this object lives.
  formerYearHandler_ = std::move(year_.OnChange);
  year_.OnChange = [this](TField&) { YearChanged(); };
}

TPeriodEnums::~TPeriodEnums() { year_.OnChange = std::move(formerYearHandler_); }

// Computes the index in kPeriods, where each quarter stands before its three months. 2024204 has
// month 4: 4 + 3 / 3 + 1 = 6, April. 2024200 gives 4 * 2 - 3 = 5, the second quarter. 2024000
// stays at 0, the year. Month 13 gives 18, beyond the table, and so an empty name.
std::string TPeriodEnums::PeriodName(int64_t value) {
  if (value == 0) return {};
  const int64_t code = value % 1000;
  int64_t position = 0;
  if (code % 100 != 0) {
    const int64_t month = code % 100;
    position = month + (month - 1) / 3 + 1;
  } else if (code != 0) {
    position = 4 * (code / 100) - 3;
  }
  return position >= 0 && position < kPeriodCount ? kPeriods[position].name : std::string();
}

// Quarter and month add up to one code: in May of the current year 200 + 5 = 205, for another year
// 100 + 1 = 101. With the year option alone the code is 0.
int32_t TPeriodEnums::DefaultCode(int64_t year) const {
  const TYearMonth today = today_();
  const bool current = year == today.year;
  int32_t code = 0;
  if (options_ & kPeriodQuarters) code += current ? ((today.month - 1) / 3 + 1) * 100 : 100;
  if (options_ & kPeriodMonths) code += current ? today.month : 1;
  return code;
}

void TPeriodEnums::YearChanged() {
  if (year_.IsNull()) return;
  const int64_t year = year_.AsInteger();
  TField& period = Field();
  // Only the year part is replaced: 2024205 with the new year 2025 becomes 2025205. An empty
  // period gets the default code.
  period.SetAsInteger(period.IsNull() ? year * 1000 + DefaultCode(year) : year * 1000 + period.AsInteger() % 1000);
}

}  // namespace mv::documents
