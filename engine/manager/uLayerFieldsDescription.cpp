/*
 * Keeps the field rows of one layer, or of all layers, in memory and gives access to them by two
 * routes: a cursor over the current row, and per-row objects bound to a row's buffer. Open reads
 * the rows from LayerFields; the copying routines pump them from another description. Both ways
 * normalise masks and aggregates and then build a name index that Find relies on. Change
 * notifications keep that index, the cached linked-field lists and the row objects in step with
 * the rows. An object whose row is released loses its owner and from then on reads as empty and
 * ignores writes.
 */
#include "engine/manager/uLayerFieldsDescription.h"

#include <functional>

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// Counted in characters, not bytes, and equal to the size DefineFieldColumns gives Formula1.
// SplitFormula cuts here, and Set_Formula uses it again when it works out a wider Formula2.
constexpr size_t kFormula1Size = 512;
// A group's own field stands on a multiple of this step and its members follow within the step:
// the group at 20000000 owns positions 20000001 to 29999999.
constexpr int32_t kGroupPositionStep = 10000000;

// Column list of the field statements; the mask is selected apart as a 255-character text.
constexpr const char* kFieldColumns =
    "ID,FieldName,DisplayLabel,DBName,FieldType,FieldRole,DefaultValue,ReadOnly,Required,Hidden,FieldSize,Mask,"
    "ClsName,EnumRef,HandlerName, LinkedField,LinkedName,AggregateFunc,Formula1,Formula2,FieldPosition,Width,"
    "ValidateValues,AGGREGATIONTYPE,NaturalKey,ClsStoredName, FIELDTYPEREF";

// The statements in Open select Mask again through a cast, so the plain column has to leave the
// list or the result would hold the name twice. Matching the commas on both sides keeps the
// replacement to that whole column name.
std::string FieldColumnsWithoutMask() {
  std::string list = kFieldColumns;
  ReplaceTextAll(list, ",Mask,", ",");
  return list;
}

// The columns of a field row with the types and sizes of LayerFields.
void DefineFieldColumns(TStaticSet& set) {
  // Integer columns carry size 0; only the text columns have a length.
  struct Column {
    const char* name;
    FieldType type;
    int size;
  };
  // Covers the columns both statements of Open select, including RecordIndex, which only the
  // all-layers statement delivers. InitFields looks the columns up by these names, so a name
  // changed here has to change there too.
  static const Column columns[] = {
      {"ID", FieldType::Integer, 0},           {"FieldName", FieldType::String, 255},
      {"DisplayLabel", FieldType::String, 255}, {"DBName", FieldType::String, 255},
      {"FieldType", FieldType::Integer, 0},    {"FieldRole", FieldType::Integer, 0},
      {"DefaultValue", FieldType::String, 255}, {"ReadOnly", FieldType::Integer, 0},
      {"Required", FieldType::Integer, 0},     {"Hidden", FieldType::Integer, 0},
      {"FieldSize", FieldType::Integer, 0},    {"ClsName", FieldType::String, 255},
      {"EnumRef", FieldType::Integer, 0},      {"HandlerName", FieldType::String, 255},
      {"LinkedField", FieldType::Integer, 0},  {"LinkedName", FieldType::String, 255},
      {"AggregateFunc", FieldType::String, 20}, {"Formula1", FieldType::String, 512},
      {"Formula2", FieldType::String, 512},    {"FieldPosition", FieldType::Integer, 0},
      {"Width", FieldType::Integer, 0},        {"ValidateValues", FieldType::Integer, 0},
      {"AGGREGATIONTYPE", FieldType::Integer, 0}, {"NaturalKey", FieldType::Integer, 0},
      {"ClsStoredName", FieldType::String, 255}, {"FIELDTYPEREF", FieldType::Integer, 0},
      {"Mask", FieldType::String, 255},        {"SaveIntoDB", FieldType::Integer, 0},
      {"RecordIndex", FieldType::Integer, 0},  {"EntityRef", FieldType::Integer, 0},
      {"RegExpress", FieldType::String, 2048}, {"FieldFlags", FieldType::Integer, 0},
  };
  for (const Column& c : columns) set.AddField(c.name, c.type, c.size);
}


// The formula split after 512 characters (counted in characters).
std::pair<std::string, std::string> SplitFormula(const std::string& text) {
  // Works on code points so that a character of several UTF-8 bytes is not cut in half. A text of
  // 600 characters gives parts of 512 and 88; one of exactly 512 stays whole with an empty second
  // part, which callers take as "no Formula2".
  const std::u32string chars = ToCodePoints(text);
  if (chars.size() <= kFormula1Size) return {text, {}};
  return {FromCodePoints(chars.substr(0, kFormula1Size)), FromCodePoints(chars.substr(kFormula1Size))};
}

// The read-only rules of a field row, shared by the cursor and the field objects. "ReadOnly"
// holds 0 editable, 1 read-only by metadata, 2 read-only at run time, 3 editable data field.
bool EffectiveReadOnly(int32_t stored, int32_t role) {
  // A data field is read-only unless 3 is stored: role Data with 0 gives true, with 3 false. For
  // another role, 0 and 3 both mean editable.
  return stored == 1 || stored == 2 || (role == FieldRole::Data && stored != 3);
}
// The stored value after SetReadOnly: a run-time mark (above 1) survives clearing.
int32_t ReadOnlyAfterSet(int32_t stored, bool readOnly) { return readOnly ? 1 : (stored > 1 ? stored : 0); }
// The stored value after SetRunTimeReadOnly: metadata's read-only (1) is never changed.
int32_t ReadOnlyAtRunTime(int32_t stored, int32_t role, bool readOnly) {
  // Clearing the mark must store 3 for a data field, because EffectiveReadOnly would read 0 there
  // as read-only. Other roles go back to 0.
  if (stored == 1) return 1;
  return readOnly ? 2 : (role == FieldRole::Data ? 3 : 0);
}

}  // namespace

// =============================================================================================
// Free routines

std::string MapClsName(const std::string& stored) {
  // The comparison is exact and case-sensitive: "FactCls" becomes "Fact", while "factcls" is
  // returned unchanged, as is a name outside the table.
  static const std::pair<const char*, const char*> mapped[] = {
      {"FacialAccCls", "FacialAcc_Cls"}, {"FinTypeCls", "FinType"},     {"MeansTypeCls", "MeansType"},
      {"FactCls", "Fact"},               {"FinSourceCls", "NotifyTypes"}, {"SubKESR", "KESRSubCode"}};
  for (const auto& [from, to] : mapped)
    if (stored == from) return to;
  return stored;
}

// Expands the short form, a leading 'n' followed by digit counts and literal characters, into runs
// of zeros. "n3.2" gives "000.00": 3 is counted, the point writes three zeros and itself, and the
// final 2 is written after the loop. A mask without the leading 'n' is returned as it is, and "n"
// alone becomes empty.
std::string ExpandShortMask(const std::string& mask) {
  if (mask.empty() || mask.front() != 'n') return mask;
  std::string out;
  // A count beyond the column's size means nothing; it is bounded so that no text can ask for
  // an endless run of zeros.
  constexpr int64_t kMaxRun = 255;
  // Holds the number read so far. It starts at 0, so a literal with no digits before it adds no
  // zeros.
  int64_t count = 0;
  for (size_t i = 1; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c >= '0' && c <= '9') {
      // Bounding at each digit also keeps the multiplication from overflowing on a long run of
      // digits: "n9999" goes 9, 99, 255, 255.
      count = std::min<int64_t>(count * 10 + (c - '0'), kMaxRun);
      continue;
    }
    out.append(static_cast<size_t>(count), '0');
    out += c;
    count = 0;
  }
  // A count at the end of the mask has no literal after it to trigger the write, so it is written
  // here. Without this "n3.2" would lose its decimals.
  out.append(static_cast<size_t>(count), '0');
  return out;
}

// A code outside the list, 0 included, counts as not numeric.
bool IsNumericFieldType(int32_t typeCode) {
  switch (typeCode) {
    case 1: case 2: case 4: case 6: case 7: case 15: return true;
    default: return false;
  }
}

namespace {

// The rows of the description that `chosen` picks, as records (the cursor is free afterwards).
std::vector<RecBuf> RowsWhere(ILayerFieldsDescription& fields, const std::function<bool(ILayerFieldsDescription&)>& chosen) {
  // Collecting the rows first lets callers edit rows and change the filter afterwards without
  // disturbing the walk. The walk goes through the cursor, so `chosen` sees each row as the
  // current one, and the cursor ends up past the last row.
  std::vector<RecBuf> rows;
  for (fields.First(); !fields.Eof(); fields.Next())
    if (chosen(fields)) rows.push_back(fields.Data().CurrentRecord());
  return rows;
}

// Whether a shown field (Hidden 0, or no value, as IsHidden reads it) stands in the group of
// positions after `position`; the cursor is not kept.
bool GroupHasShownField(TStaticSet& data, int64_t position) {
  // The caller has to return to its own row afterwards, since the filter moves the cursor. PopView
  // runs on the error path too, otherwise the temporary filter would stay on the description.
  bool shown = false;
  data.PushView();
  try {
    // For position 20000000 the range is 20000001 to 29999999, so neither the group's own row nor
    // the next group is counted. `position` is 64-bit, which keeps the additions from overflowing
    // for a high 32-bit position.
    data.SetFilter("((Hidden = 0) or (Hidden is null)) and (FieldPosition between " + std::to_string(position + 1) + " and " +
                   std::to_string(position + kGroupPositionStep - 1) + ")");
    data.SetFiltered(true);
    shown = data.RecordCount() > 0;
  } catch (...) {
    data.PopView();
    throw;
  }
  data.PopView();
  return shown;
}

// Position 0 passes this test as well, being a multiple of the step.
bool IsGroupPosition(ILayerFieldsDescription& fields) { return fields.Get_FieldPosition() % kGroupPositionStep == 0; }

}  // namespace

// Hides each visible group header that has no shown field among its positions. Headers of types 14
// and 19 and those handled by "ClsTree" are left alone. Hiding one header cannot change the answer
// for another, because GroupHasShownField looks only between multiples of the step, where no
// header chosen here stands.
void HideEmptyGroupFields(ILayerFieldsDescription* fields) {
  TStaticSet& data = fields->Data();
  const std::vector<RecBuf> groups = RowsWhere(*fields, [](ILayerFieldsDescription& f) {
    const int32_t type = f.Get_FieldType();
    return f.Get_FieldRole() == FieldRole::GroupHeader && !f.IsHidden() && type != 14 && type != 19 &&
           !SameText(f.Get_HandlerName(), "ClsTree") && IsGroupPosition(f);
  });
  for (RecBuf group : groups) {
    // The second GotoRecord is needed because GroupHasShownField leaves the cursor elsewhere, and
    // Edit would otherwise change the wrong row. A row that can no longer be reached is skipped.
    if (!data.GotoRecord(group) || GroupHasShownField(data, fields->Get_FieldPosition()) || !data.GotoRecord(group)) continue;
    fields->Edit();
    fields->SetHidden(true);
    fields->Post();
  }
}

// The counterpart of HideEmptyGroupFields for classifier fields: one that has shown fields among
// its positions gets Hidden = 2. IsHidden is still false for such a row, and IsHiddenMark becomes
// true. Rows already hidden or marked are not chosen, so running it twice changes nothing more.
void MarkClsFieldsWithVisibleParts(ILayerFieldsDescription* fields) {
  TStaticSet& data = fields->Data();
  const std::vector<RecBuf> classifiers = RowsWhere(*fields, [](ILayerFieldsDescription& f) {
    const int32_t type = f.Get_FieldType();
    const std::string handler = f.Get_HandlerName();
    // Either the field type or the handler name is enough to make a row a classifier; the handler
    // is compared without regard to case.
    const bool classifier = type == 6 || type == 22 || SameText(handler, "Cls") || SameText(handler, "ClsTree");
    return classifier && !f.IsHidden() && !f.IsHiddenMark() && IsGroupPosition(f);
  });
  for (RecBuf classifier : classifiers) {
    // As in HideEmptyGroupFields, the cursor is put back on the row after the group was examined
    // and before Edit.
    if (!data.GotoRecord(classifier) || !GroupHasShownField(data, fields->Get_FieldPosition()) || !data.GotoRecord(classifier))
      continue;
    fields->Edit();
    fields->SetHiddenMark(true);
    fields->Post();
  }
}

// =============================================================================================
// TLayerFieldsDescription

TLayerFieldsDescription::TLayerFieldsDescription(bool readOnly) : ComImplements(true) {
  // The columns are defined before the hook is set, since RecordPumped works on them. With
  // `readOnly` no listener is attached: later row changes do not reach OnNotify, and the name
  // index is what Open built.
  DefineFieldColumns(Data());
  Data().OnRecordPumped = [this](TStaticSet&, RecBuf buffer, int, int) { RecordPumped(buffer); };
  if (!readOnly) HookNotifications();
}

// The copy follows its notifications once it is filled (CopyFields).
TLayerFieldsDescription::TLayerFieldsDescription(const TStaticSet& columnsOf) : ComImplements(true) {
  // Takes the columns of the given set instead of the fixed list, so columns beyond that list are
  // carried into the copy as well.
  Data().AssignFields(columnsOf);
  Data().OnRecordPumped = [this](TStaticSet&, RecBuf buffer, int, int) { RecordPumped(buffer); };
}

// Builds the description of one layer from a template that holds the rows of many, without a query
// of its own. The template needs an index that begins with the layer's ID; Open(-1) leaves it on
// RecordIndex for this.
TLayerFieldsDescription::TLayerFieldsDescription(ILayerFieldsDescription* templateFields, int32_t layerId)
    : ComImplements(true) {
  HookNotifications();
  TStaticSet& source = templateFields->Data();
  Data().AssignFields(source);
  Data().Open();
  {
    // The scope is put on the template itself, which others share, so the guard is confined to
    // this block and ends as soon as the rows are pumped.
    TRangeGuard range(source);
    source.SetScope({Variant(layerId)});
    Data().PumpData(source, UpdateStatus::Unmodified);
  }
  Data().SetIndexFieldNames("FieldPosition");
  Data().First();
  RefillNameIndex();
  // The listener was attached before the rows came in, so filling may have set the mark. It is
  // cleared here so that a fresh description counts as unchanged.
  changed_ = false;
  if (auto internal = ComPtr<ILayerFieldsDescription>(templateFields).As<ILayerFieldsDescriptionInternal>())
    blobManager_ = internal->GetQueryManager();
}

// Row objects can outlive the description when a caller still holds them, so they are released
// first and lose their pointer to it. The listener and the pump hook both capture `this` and are
// taken off before the members go.
TLayerFieldsDescription::~TLayerFieldsDescription() {
  ReleaseAllRows();
  if (listenerId_) Data().RemoveNotifyListener(listenerId_);
  Data().OnRecordPumped = nullptr;
}

// The listener's ID is kept so that the destructor can remove it. `rowChanges_` is raised before
// OnNotify runs, so it is already current while the notification is handled.
void TLayerFieldsDescription::HookNotifications() {
  listenerId_ = Data().AddNotifyListener([this](TStaticSet&, int kind) {
    if (kind != SetNotify::Scrolled) ++rowChanges_;  // a cursor move changes no row
    OnNotify(kind);
  });
}

void TLayerFieldsDescription::InitFields() {
  TStaticSet& d = Data();
  // The values are given by position, so their order has to follow the members of Columns; two
  // swapped entries of the same pointer type would compile and read the wrong column. A column the
  // set lacks is left as a null pointer, which RecordPumped, Writable and the row objects test
  // for.
  cols_ = Columns{d.FindField("ID"),            d.FindField("FieldName"),     d.FindField("DisplayLabel"),
                  d.FindField("DBName"),        d.FindField("FieldType"),     d.FindField("FieldRole"),
                  d.FindField("DefaultValue"),  d.FindField("ReadOnly"),      d.FindField("Required"),
                  d.FindField("Hidden"),        d.FindField("FieldSize"),     d.FindField("Mask"),
                  d.FindField("ClsName"),       d.FindField("EnumRef"),       d.FindField("HandlerName"),
                  d.FindField("LinkedField"),   d.FindField("LinkedName"),    d.FindField("AggregateFunc"),
                  d.FindField("Formula1"),      d.FindField("Formula2"),      d.FindField("FieldPosition"),
                  d.FindField("Width"),         d.FindField("ValidateValues"), d.FindField("AGGREGATIONTYPE"),
                  d.FindField("NaturalKey"),    d.FindField("ClsStoredName"), d.FindField("FIELDTYPEREF"),
                  d.FindField("SaveIntoDB"),    d.FindField("RecordIndex"),   d.FindField("RegExpress"),
                  d.FindField("FieldFlags")};
  TGroupDataSet::InitFields();
}

// Column pointers should be reached through this call and not through cols_ directly, as it makes
// sure initialisation has run before they are used.
const TLayerFieldsDescription::Columns& TLayerFieldsDescription::Cols() {
  EnsureInitialized();
  return cols_;
}

// Normalises one row straight in its buffer, without needing the cursor on it. It runs for rows
// pumped in and, called by Open, for rows read by a statement. The caller's own OnRecordPumped
// hook comes last and so finds the row already normalised.
void TLayerFieldsDescription::RecordPumped(RecBuf buffer) {
  ++rowChanges_;
  const Columns& c = Cols();
  if (c.mask) {
    const TSector mask = c.mask->Sector();
    if (!mask.IsNull(buffer)) {
      const std::string text = mask.AsString(buffer);
      const std::string expanded = ExpandShortMask(text);
      // Written only when the expansion changed something; a null mask is left null.
      if (expanded != text) mask.SetString(buffer, expanded);
    }
  }
  if (c.fieldRole && c.aggregateFunc) {
    const int64_t role = c.fieldRole->Sector().AsInteger(buffer);
    const TSector aggregate = c.aggregateFunc->Sector();
    // A value or calculated value without an aggregate is summed. An aggregate already given is
    // kept, and other roles may stay without one.
    if ((role == FieldRole::Value || role == FieldRole::CalculatedValue) && aggregate.AsString(buffer).empty())
      aggregate.SetString(buffer, "sum");
  }
  if (OnRecordPumped) OnRecordPumped();
}

// Cursor setters go through here, so writing to a missing column raises an error. SetInt and
// SetText of the row objects differ: they drop the value silently.
TField& TLayerFieldsDescription::Writable(TField* column, const char* name) {
  if (!column) return Data().FieldByName(name);  // raises: the description has no such column
  return *column;
}

// --- Getters -----------------------------------------------------------------------------------

int32_t TLayerFieldsDescription::Get_ID() { return IntOf(Cols().id); }
std::string TLayerFieldsDescription::Get_FieldName() { return TextOf(Cols().fieldName); }
std::string TLayerFieldsDescription::Get_DisplayLabel() { return TextOf(Cols().displayLabel); }
std::string TLayerFieldsDescription::Get_DBName() { return TextOf(Cols().dbName); }
int32_t TLayerFieldsDescription::Get_FieldType() { return IntOf(Cols().fieldType); }
int32_t TLayerFieldsDescription::Get_FieldRole() { return IntOf(Cols().fieldRole); }
std::string TLayerFieldsDescription::Get_DefaultValue() { return TextOf(Cols().defaultValue); }
// True only for read-only set by metadata. A run-time mark (2), or a data field that is read-only
// by its role, shows only in IsEffectiveReadOnly.
bool TLayerFieldsDescription::IsReadOnly() { return IntOf(Cols().readOnly) == 1; }
int32_t TLayerFieldsDescription::Get_Required() { return IntOf(Cols().required); }
// Hidden holds one of two exclusive states here: 1 is hidden, 2 is the mark
// MarkClsFieldsWithVisibleParts sets. A marked row therefore answers false.
bool TLayerFieldsDescription::IsHidden() { return IntOf(Cols().hidden) == 1; }
bool TLayerFieldsDescription::IsHiddenMark() { return IntOf(Cols().hidden) == 2; }
int32_t TLayerFieldsDescription::Get_FieldSize() { return IntOf(Cols().fieldSize); }
std::string TLayerFieldsDescription::Get_Mask() { return TextOf(Cols().mask); }
// Translates the stored name through MapClsName; Get_ClsNameRaw gives it as stored. Code that
// copies a row needs the raw one, or the translated name would be written back.
std::string TLayerFieldsDescription::Get_ClsName() { return MapClsName(Get_ClsNameRaw()); }
int32_t TLayerFieldsDescription::Get_EnumRef() { return IntOf(Cols().enumRef); }
std::string TLayerFieldsDescription::Get_HandlerName() { return TextOf(Cols().handlerName); }
int32_t TLayerFieldsDescription::Get_LinkedField() { return IntOf(Cols().linkedField); }
std::string TLayerFieldsDescription::Get_LinkedName() { return TextOf(Cols().linkedName); }
std::string TLayerFieldsDescription::Get_AggregateFunc() { return TextOf(Cols().aggregateFunc); }
// Joins the two parts that Set_Formula splits, with nothing between them, so a leftover Formula2
// would show up as a tail of the formula.
std::string TLayerFieldsDescription::Get_Formula() { return TextOf(Cols().formula1) + TextOf(Cols().formula2); }
int32_t TLayerFieldsDescription::Get_FieldPosition() { return IntOf(Cols().fieldPosition); }
int32_t TLayerFieldsDescription::Get_Width() { return IntOf(Cols().width); }
int32_t TLayerFieldsDescription::Get_ValidateValues() { return IntOf(Cols().validateValues); }
int32_t TLayerFieldsDescription::Get_FieldTypeRef() { return IntOf(Cols().fieldTypeRef); }
int32_t TLayerFieldsDescription::Get_FieldFlags() { return IntOf(Cols().fieldFlags); }
std::string TLayerFieldsDescription::Get_RegExpress() { return TextOf(Cols().regExpress); }
int32_t TLayerFieldsDescription::Get_SaveIntoDB() { return IntOf(Cols().saveIntoDB); }
std::string TLayerFieldsDescription::Get_ClsNameRaw() { return TextOf(Cols().clsName); }
std::string TLayerFieldsDescription::Get_ClsStoredName() { return TextOf(Cols().clsStoredName); }
int32_t TLayerFieldsDescription::Get_AggregationType() { return IntOf(Cols().aggregationType); }
int32_t TLayerFieldsDescription::Get_NaturalKey() { return IntOf(Cols().naturalKey); }

bool TLayerFieldsDescription::IsEffectiveReadOnly() {
  return EffectiveReadOnly(IntOf(Cols().readOnly), Get_FieldRole());
}

// A comma in DBName means that it lists more than one column.
bool TLayerFieldsDescription::IsCompositeDBName() { return Get_DBName().find(',') != std::string::npos; }
bool TLayerFieldsDescription::IsBlob() { return Get_FieldType() == 16 || Get_FieldType() == 17; }

// --- Setters -----------------------------------------------------------------------------------

void TLayerFieldsDescription::Set_AggregateFunc(const std::string& v) { Writable(Cols().aggregateFunc, "AggregateFunc").SetAsString(v); }
// Stores the name as given, with no reverse mapping: after setting "FactCls", Get_ClsName answers
// "Fact" and Get_ClsNameRaw "FactCls".
void TLayerFieldsDescription::Set_ClsName(const std::string& v) { Writable(Cols().clsName, "ClsName").SetAsString(v); }
void TLayerFieldsDescription::Set_ClsNameRaw(const std::string& v) { Set_ClsName(v); }
void TLayerFieldsDescription::Set_DBName(const std::string& v) { Writable(Cols().dbName, "DBName").SetAsString(v); }
void TLayerFieldsDescription::Set_DefaultValue(const std::string& v) { Writable(Cols().defaultValue, "DefaultValue").SetAsString(v); }
void TLayerFieldsDescription::Set_DisplayLabel(const std::string& v) { Writable(Cols().displayLabel, "DisplayLabel").SetAsString(v); }
void TLayerFieldsDescription::Set_EnumRef(int32_t v) { Writable(Cols().enumRef, "EnumRef").SetAsInteger(v); }
// During an insert the change mark is not set here; the RecordChanged notification sets it in any
// state.
void TLayerFieldsDescription::Set_FieldName(const std::string& v) {
  Writable(Cols().fieldName, "FieldName").SetAsString(v);
  if (Data().State() != DataSetState::Insert) changed_ = true;
}
void TLayerFieldsDescription::Set_FieldPosition(int32_t v) { Writable(Cols().fieldPosition, "FieldPosition").SetAsInteger(v); }
void TLayerFieldsDescription::Set_FieldRole(int32_t v) { Writable(Cols().fieldRole, "FieldRole").SetAsInteger(v); }
void TLayerFieldsDescription::Set_FieldSize(int32_t v) { Writable(Cols().fieldSize, "FieldSize").SetAsInteger(v); }
void TLayerFieldsDescription::Set_FieldType(int32_t v) { Writable(Cols().fieldType, "FieldType").SetAsInteger(v); }
void TLayerFieldsDescription::Set_HandlerName(const std::string& v) { Writable(Cols().handlerName, "HandlerName").SetAsString(v); }
// Writes 0 or 1 over whatever is stored, so SetHidden(false) also removes the mark 2.
void TLayerFieldsDescription::SetHidden(bool hidden) { Writable(Cols().hidden, "Hidden").SetAsInteger(hidden ? 1 : 0); }
// Passing false does nothing at all; the mark is removed through SetHidden.
void TLayerFieldsDescription::SetHiddenMark(bool mark) {
  if (mark) Writable(Cols().hidden, "Hidden").SetAsInteger(2);
}
void TLayerFieldsDescription::Set_ID(int32_t v) { Writable(Cols().id, "ID").SetAsInteger(v); }
void TLayerFieldsDescription::Set_LinkedField(int32_t v) { Writable(Cols().linkedField, "LinkedField").SetAsInteger(v); }
void TLayerFieldsDescription::Set_LinkedName(const std::string& v) { Writable(Cols().linkedName, "LinkedName").SetAsString(v); }
void TLayerFieldsDescription::Set_Mask(const std::string& v) { Writable(Cols().mask, "Mask").SetAsString(v); }
// From a stored 1, false gives 0; from 2 or 3, false keeps the value, so a field made read-only at
// run time stays so. True stores 1 in each case.
void TLayerFieldsDescription::SetReadOnly(bool readOnly) {
  TField& field = Writable(Cols().readOnly, "ReadOnly");
  field.SetAsInteger(ReadOnlyAfterSet(IntOf(&field), readOnly));
}
void TLayerFieldsDescription::Set_Required(bool v) { Writable(Cols().required, "Required").SetAsInteger(v ? 1 : 0); }
void TLayerFieldsDescription::Set_ValidateValues(bool v) { Writable(Cols().validateValues, "ValidateValues").SetAsInteger(v ? 1 : 0); }
void TLayerFieldsDescription::Set_Width(int32_t v) { Writable(Cols().width, "Width").SetAsInteger(v); }
void TLayerFieldsDescription::Set_FieldTypeRef(int32_t v) { Writable(Cols().fieldTypeRef, "FIELDTYPEREF").SetAsInteger(v); }
void TLayerFieldsDescription::Set_RegExpress(const std::string& v) { Writable(Cols().regExpress, "RegExpress").SetAsString(v); }
void TLayerFieldsDescription::Set_FieldFlags(int32_t v) { Writable(Cols().fieldFlags, "FieldFlags").SetAsInteger(v); }
void TLayerFieldsDescription::Set_SaveIntoDB(int32_t v) { Writable(Cols().saveIntoDB, "SaveIntoDB").SetAsInteger(v); }
void TLayerFieldsDescription::Set_ClsStoredName(const std::string& v) { Writable(Cols().clsStoredName, "ClsStoredName").SetAsString(v); }
// An equal value is not written again, so it causes no change of the row. A null is written even
// when `v` is 0, because null and 0 are different stored states.
void TLayerFieldsDescription::Set_AggregationType(int32_t v) {
  TField& field = Writable(Cols().aggregationType, "AGGREGATIONTYPE");
  if (field.IsNull() || field.AsInteger() != v) field.SetAsInteger(v);
}
// Skips an equal value in the same way as Set_AggregationType.
void TLayerFieldsDescription::Set_NaturalKey(int32_t v) {
  TField& field = Writable(Cols().naturalKey, "NaturalKey");
  if (field.IsNull() || field.AsInteger() != v) field.SetAsInteger(v);
}

// For a data field true stores 2 and false stores 3; for another role false stores 0. A stored 1
// is not even rewritten, so the row is not touched.
void TLayerFieldsDescription::SetRunTimeReadOnly(bool readOnly) {
  TField& field = Writable(Cols().readOnly, "ReadOnly");
  if (IntOf(&field) != 1) field.SetAsInteger(ReadOnlyAtRunTime(IntOf(&field), Get_FieldRole(), readOnly));
}

// Splits the formula over Formula1 and Formula2, widening the second column when both together are
// too small for the text.
void TLayerFieldsDescription::Set_Formula(const std::string& value) {
  TField& formula1 = Writable(Cols().formula1, "Formula1");
  const auto [head, rest] = SplitFormula(value);
  if (rest.empty()) {
    formula1.SetAsString(head);
    // Without clearing, the tail of an earlier longer formula would be joined to the new one by
    // Get_Formula.
    Writable(Cols().formula2, "Formula2").Clear();
    return;
  }
  const size_t length = CharacterCount(value);
  TField& formula2 = Writable(Cols().formula2, "Formula2");
  // With both columns at 512, a formula of 1500 characters exceeds 1024, so Formula2 is widened to
  // 1500 - 412 = 1088. The part stored there has 988 characters, which leaves 100 to spare.
  if (static_cast<size_t>(formula1.Size() + formula2.Size()) < length)
    WidenFormula2(static_cast<int>(length - (kFormula1Size - 100)));
  formula1.SetAsString(head);
  Writable(Cols().formula2, "Formula2").SetAsString(rest);
}

void TLayerFieldsDescription::WidenFormula2(int size) {
  // The dataset keeps its rows when a column grows, so the column's size is all that changes.
  Writable(Cols().formula2, "Formula2").SetSize(size);
}

// --- Reading -----------------------------------------------------------------------------------

void TLayerFieldsDescription::Open(int32_t layerId) {
  // Reads one layer's fields, or those of all layers for -1, and can be called again to read anew.
  TStaticSet& data = Data();
  if (!data.QueryManager())
    throw EBaseException(ClassName(), "TLayerFieldsDescription.Open: объект не соединён с базой данных", "Open");
  // A statement that is already there is kept, whether set by the caller or by an earlier Open.
  // Later calls then change only the parameter and the index.
  if (Trim(data.SQL()).empty()) {
    const std::string columns = FieldColumnsWithoutMask();
    // The all-layers form also selects RecordIndex, by which the rows are told apart by layer.
    // Both forms fill SaveIntoDB, EntityRef, RegExpress and FieldFlags with constants: the
    // statements do not read them from the table.
    if (layerId == -1)
      data.SetSQL("[PumpData] {select " + columns +
                  ", Cast(Mask as VarChar(255)) Mask, Cast(1 as Integer) SaveIntoDB, RecordIndex, Cast(0 as Integer) "
                  "EntityRef, Cast(null as varchar(2048)) RegExpress, Cast(0 as Integer) FieldFlags from LayerFields}");
    else
      data.SetSQL("[PumpData] {select " + columns +
                  ", Cast(Mask as VarChar(255)) Mask, Cast(1 as Integer) SaveIntoDB, Cast(0 as Integer) EntityRef, "
                  "Cast(null as varchar(2048)) RegExpress, Cast(0 as Integer) FieldFlags from LayerFields where "
                  "RecordIndex=@pLayerID}");
  }
  data.SetParam("pLayerID", std::to_string(layerId));
  data.Close();
  // The index is off while the rows are read and then rewritten by RecordPumped, and is set only
  // when they are in their final state.
  data.SetIndexFieldNames("");
  data.Open();
  // Rows read by statements pass the same normalisation as rows pumped in.
  for (RecBuf record : std::vector<RecBuf>(data.RecordBuffers())) RecordPumped(record);
  // All layers are ordered by layer, which the copying constructor's scope depends on; a single
  // layer is ordered by the position of its fields.
  data.SetIndexFieldNames(layerId == -1 ? "RecordIndex" : "FieldPosition");
  data.First();
  RefillNameIndex();
}

// Reads the text kept for a field in LayerBlobs, taking the entry with ValueIndex 0. A work set of
// its own is used, so the description's cursor and rows are untouched. The result is empty when
// there is no query manager or no such row, and a caller cannot tell these apart from a stored
// empty text.
std::string TLayerFieldsDescription::BlobTextOf(int32_t fieldId) {
  if (!blobManager_) return {};
  TStaticSet work;
  // The text-blob field type makes the column the text is read into.
  CreateLayerField(work, 17, "ValueData");
  work.SetQueryManager(blobManager_);
  work.SetSQL("[PumpData] {select ValueData from LayerBlobs where (RecordID=@pRecordID) and (ValueIndex=@pValueIndex)}");
  work.SetParam("pRecordID", std::to_string(fieldId));
  work.SetParam("pValueIndex", "0");
  work.Open();
  work.First();
  return work.Eof() ? std::string() : work.Fields(0).AsString();
}

std::string TLayerFieldsDescription::GetBlobText() { return BlobTextOf(Get_ID()); }

// --- Name index and field objects ----------------------------------------------------------------

void TLayerFieldsDescription::OnNotify(int kind) {
  const bool inserting = Data().State() == DataSetState::Insert;
  switch (kind) {
    case SetNotify::RecordChanged:
      changed_ = true;
      // Anyone still holding the object of the changed row keeps a detached one and has to ask for
      // a new object.
      if (!inserting) ReleaseRow(Data().CurrentRecord());
      break;
    case SetNotify::EnterCurrent:
      if (!inserting) {
        const RecBuf record = Data().CurrentRecord();
        if (record != kNoBuffer && Cols().fieldName)
          nameIndex_[Cols().fieldName->Sector().AsString(record)] = record;
        ReleaseRow(record);
      }
      break;
    case SetNotify::Refill:
      RefillNameIndex();
      break;
    case SetNotify::ReleaseAll:
      // The name index is kept in this case; only objects and linked-field lists go.
      if (!inserting) ReleaseAllRows();
      break;
    default:
      break;
  }
}

// Rebuilds the name index from the rows as they stand. The linked-field lists are dropped with it,
// as their contents depend on the same rows.
void TLayerFieldsDescription::RefillNameIndex() {
  nameIndex_.clear();
  linkedLists_.clear();
  // Objects stay bound to rows that still exist; those of rows gone are released.
  std::vector<RecBuf> gone;
  // The rows to release are collected first, because ReleaseRow erases from the map this loop
  // walks.
  for (const auto& [record, object] : rowObjects_)
    if (!Data().Relation().IsRecord(record)) gone.push_back(record);
  for (RecBuf record : gone) ReleaseRow(record);
  // A closed set, or one without a FieldName column, is left with an empty index.
  if (!Data().Active() || !Cols().fieldName) return;
  const TSector name = Cols().fieldName->Sector();
  // emplace keeps the entry already there, so of several rows with the same name the first in
  // buffer order is found. OnNotify works the other way and lets the latest row win.
  for (RecBuf record : Data().RecordBuffers()) nameIndex_.emplace(name.AsString(record), record);
}

// Detaches the object of a row, if it has one. All linked-field lists are dropped along with it,
// since any of them may contain the object.
void TLayerFieldsDescription::ReleaseRow(RecBuf record) {
  auto it = rowObjects_.find(record);
  if (it == rowObjects_.end()) return;
  // Held while it is released: the linked-field lists may hold its last reference.
  const ComPtr<TLayerFieldDescription> object(it->second);
  // The entry goes before Finalize, so that nothing called from there can find the object through
  // the map again.
  rowObjects_.erase(it);
  linkedLists_.clear();
  object->Finalize();
}

// ReleaseRow erases the entry it handles, so the loop takes the first one anew each time instead
// of moving an iterator.
void TLayerFieldsDescription::ReleaseAllRows() {
  while (!rowObjects_.empty()) ReleaseRow(rowObjects_.begin()->first);
  // Needed even after the loop: when there were no row objects the loop did nothing, yet empty
  // lists may still be cached.
  linkedLists_.clear();
}

void TLayerFieldsDescription::ReleaseFieldDescriptions() { ReleaseAllRows(); }

// Called by an object's destructor. The pointer is compared so that an object going away cannot
// remove the entry of a newer object created for the same row.
void TLayerFieldsDescription::ForgetRowObject(RecBuf record, TLayerFieldDescription* object) {
  auto it = rowObjects_.find(record);
  if (it != rowObjects_.end() && it->second == object) rowObjects_.erase(it);
}

// Gives one object per row for as long as it lives, so repeated calls share it. The map holds a
// plain pointer that the destructor takes out; it is the caller's reference that keeps the object
// alive. Without a row the result is null.
ComPtr<ILayerFieldDescription> TLayerFieldsDescription::ObjectFor(RecBuf record) {
  if (record == kNoBuffer) return {};
  if (auto it = rowObjects_.find(record); it != rowObjects_.end()) return ComPtr<ILayerFieldDescription>(it->second);
  auto object = MakeCom<TLayerFieldDescription>(this, record);
  rowObjects_[record] = object.Get();
  return object;
}

ComPtr<ILayerFieldDescription> TLayerFieldsDescription::GetFieldDescription() { return ObjectFor(Data().CurrentRecord()); }

// Moves the cursor to the field's row: first through the index, then by a case-insensitive Locate.
// The index is treated as a hint only. If a row was renamed from A to B, Find("A") still reaches
// it, sees the name B, drops the entry and searches the rows.
bool TLayerFieldsDescription::Find(const std::string& name) {
  TStaticSet& data = Data();
  if (auto it = nameIndex_.find(name); it != nameIndex_.end()) {
    if (data.GotoRecord(it->second)) {
      if (SameText(Get_FieldName(), name)) return true;
    }
    nameIndex_.erase(name);  // moving to the row may have changed the index: `it` is not kept
  }
  if (!data.Locate("FieldName", Variant(name), LocateOptions{.caseInsensitive = true})) return false;
  // Remembered only while browsing, since during an edit or insert the row is not yet settled.
  if (data.State() == DataSetState::Browse) nameIndex_[name] = data.CurrentRecord();
  return true;
}

// The result is the description itself with its cursor on the field, not a separate object, so the
// next search changes what it shows. The cursor does not move if it is already on that name. An
// unknown name raises.
ILayerFieldsDescription* TLayerFieldsDescription::FindByName(const std::string& name) {
  if (!SameText(Get_FieldName(), name) && !Find(name)) throw FieldNotFoundError(name);
  return this;
}

// Returns the error instead of throwing it, which leaves the throw visible at the place of the
// call.
EBaseException FieldNotFoundError(const std::string& name) {
  return EBaseException("TLayerFieldsDescription",
                        "TLayerFieldsDescription.FindByName: описание поля с именем " + name + " не найдено",
                        "FindByName");
}

// Answers from the name index alone: the cursor stays where it is, and there is no search of the
// rows as in Find.
bool TLayerFieldsDescription::Contains(const std::string& name) { return nameIndex_.contains(name); }

// False without moving when the current row has no link. Otherwise the cursor goes to the row
// whose ID equals LinkedField, and the caller has to restore the position itself if it is needed.
bool TLayerFieldsDescription::GotoLinkedField() {
  if (!Cols().linkedField || Cols().linkedField->IsNull()) return false;
  return Data().Locate("ID", Variant(Get_LinkedField()));
}

// Lists the fields whose LinkedField holds the ID of the named field; an empty name means the
// current one. For a field with ID 7 these are the visible rows with LinkedField 7. The list is
// cached and handed out to later callers as the same object, so a caller that alters it alters it
// for them too.
ComPtr<IList> TLayerFieldsDescription::GetLinkedFieldList(const std::string& fieldName) {
  TStaticSet& data = Data();
  const std::string name = fieldName.empty() ? Get_FieldName() : fieldName;
  // The key is folded, as Find ignores case: "Sum" and "SUM" share one list.
  const std::string key = FoldCase(name);
  if (auto it = linkedLists_.find(key); it != linkedLists_.end()) return it->second;
  auto list = MakeCom<TArrayList>();
  // Find moves the cursor, so the position is restored and the controls enabled again on both the
  // normal and the error path.
  const TBookmark position = data.GetBookmark();
  data.DisableControls();
  try {
    if (Find(name) && Cols().linkedField) {
      const int64_t id = Get_ID();
      const TSector linked = Cols().linkedField->Sector();
      // Rows hidden by a filter are left out. A null link is tested apart, as it must not be taken
      // for a link to an ID of 0.
      for (RecBuf record : data.VisibleRecords())
        if (!linked.IsNull(record) && linked.AsInteger(record) == id) list->Add(ObjectFor(record));
    }
  } catch (...) {
    if (data.BookmarkValid(position)) data.GotoBookmark(position);
    data.EnableControls();
    throw;
  }
  if (data.BookmarkValid(position)) data.GotoBookmark(position);
  data.EnableControls();
  // Stored only once complete, so an exception leaves no partial list behind. An unknown field
  // name caches an empty list.
  linkedLists_[key] = list;
  return list;
}

// Returns a new list on each call, with objects for the rows that pass `filter`, or for those of
// the present view when it is empty. The objects are bound to row buffers and not to the view, so
// they remain usable after the view is restored.
ComPtr<IList> TLayerFieldsDescription::GetFieldList(const std::string& filter) {
  TStaticSet& data = Data();
  auto list = MakeCom<TArrayList>();
  const TBookmark position = data.GetBookmark();
  data.PushView();
  try {
    if (!filter.empty()) {
      data.SetFilter(filter);
      data.SetFiltered(true);
    }
    for (RecBuf record : data.VisibleRecords()) list->Add(ObjectFor(record));
  } catch (...) {
    data.PopView();
    throw;
  }
  data.PopView();
  // Comes after PopView, because the bookmarked row may be absent from the filtered view.
  if (data.BookmarkValid(position)) data.GotoBookmark(position);
  return list;
}

// Copies the rows matching `filter` into a new description and gives it the source's own filter
// and order. An empty filter copies all rows, also those the source's filter hides; they stay
// hidden in the copy until its filter is lifted.
ComPtr<TLayerFieldsDescription> TLayerFieldsDescription::CopyFields(const std::string& filter) {
  TStaticSet& source = Data();
  ComPtr<TLayerFieldsDescription> copy(new TLayerFieldsDescription(source));
  TStaticSet& target = copy->Data();
  target.Open();
  const std::string previousFilter = source.Filter();
  const bool previousFiltered = source.Filtered();
  if (filter.empty() && !previousFiltered) {
    // The rows shown are the rows asked for: the source's view is left as it is, so it is not
    // rebuilt and its readers hear of no change.
    target.PumpData(source, UpdateStatus::Unmodified);
  } else {
    const TBookmark position = source.GetBookmark();
    source.PushView();
    try {
      source.SetFilter(filter);
      // An empty filter turns filtering off, which brings in the rows the source was hiding.
      source.SetFiltered(!filter.empty());
      target.PumpData(source, UpdateStatus::Unmodified);
    } catch (...) {
      source.PopView();
      throw;
    }
    source.PopView();
    if (source.BookmarkValid(position)) source.GotoBookmark(position);
  }
  // The source's former view is laid over the copied rows. After CopyFields("Hidden = 0") from a
  // filtered source, the copy shows only rows that pass both conditions.
  target.SetFilter(previousFilter);
  target.SetFiltered(previousFiltered);
  target.SetIndexFieldNames(source.IndexFieldNames());
  target.First();
  // Filling the copy rebuilt no name index on every step: it is built once, for the rows as they
  // stand, and only then does the copy follow its changes.
  copy->HookNotifications();
  copy->RefillNameIndex();
  // The copy starts as unchanged, whatever the state of the source.
  copy->changed_ = false;
  return copy;
}

ComPtr<ILayerFieldsDescription> TLayerFieldsDescription::CloneFields() { return CopyFields({}); }
ComPtr<ILayerFieldsDescription> TLayerFieldsDescription::CloneFiltered(const std::string& filter) {
  return CopyFields(filter);
}
ComPtr<IObject> TLayerFieldsDescription::Clone() { return CopyFields({}); }

// =============================================================================================
// TLayerFieldDescription

TLayerFieldDescription::TLayerFieldDescription(TLayerFieldsDescription* owner, RecBuf record)
    : owner_(owner), record_(record) {}

// An object released earlier has no owner, so it does not reach back into a description that may
// be gone.
TLayerFieldDescription::~TLayerFieldDescription() {
  if (owner_) owner_->ForgetRowObject(record_, this);
}

// Called from ReleaseRow. Dropping the owner is what turns the methods into harmless no-ops for
// anyone still holding the object.
void TLayerFieldDescription::Finalize() {
  owner_ = nullptr;
  TBaseObject::Finalize();
}

// An empty sector stands both for a released object and for a column the set lacks, so callers
// need a single test.
TSector TLayerFieldDescription::SectorOf(TField* column) {
  if (!owner_ || !column) return {};
  return column->Sector();
}

// The column is named by a member of Columns and looked up through the owner at each call, so no
// column pointer is kept here that could become outdated. Null, a missing column and a released
// object all read as 0.
int32_t TLayerFieldDescription::Int(TField* TLayerFieldsDescription::Columns::*column) {
  const TSector sector = owner_ ? SectorOf(owner_->Cols().*column) : TSector();
  return sector && !sector.IsNull(record_) ? static_cast<int32_t>(sector.AsInteger(record_)) : 0;
}

std::string TLayerFieldDescription::Text(TField* TLayerFieldsDescription::Columns::*column) {
  const TSector sector = owner_ ? SectorOf(owner_->Cols().*column) : TSector();
  return sector ? sector.AsString(record_) : std::string();
}

// Writes to the object's own row wherever the cursor stands, and without Edit and Post. RowWritten
// tells the owner, since this route does not pass through the cursor's fields.
void TLayerFieldDescription::SetInt(TField* TLayerFieldsDescription::Columns::*column, int32_t value) {
  if (const TSector sector = owner_ ? SectorOf(owner_->Cols().*column) : TSector()) {
    sector.SetInteger(record_, value);
    owner_->RowWritten();
  }
}

void TLayerFieldDescription::SetText(TField* TLayerFieldsDescription::Columns::*column, const std::string& value) {
  if (const TSector sector = owner_ ? SectorOf(owner_->Cols().*column) : TSector()) {
    sector.SetString(record_, value);
    owner_->RowWritten();
  }
}

using C = TLayerFieldsDescription::Columns;

// Reads a column by name, also one outside Columns such as EntityRef. A null result may mean a
// null value, a missing column or a released object; HasAttribute tells whether the column is
// there.
Variant TLayerFieldDescription::Get_AttributeValue(const std::string& name) {
  if (!owner_) return Variant::Null();
  const TSector sector = owner_->Data().FindSector(name);
  return sector ? sector.AsVariant(record_) : Variant::Null();
}
void TLayerFieldDescription::Set_AttributeValue(const std::string& name, const Variant& value) {
  if (!owner_) return;
  owner_->Data().SectorByName(name).SetVariant(record_, value);
  owner_->RowWritten();
}
ComPtr<IUnknown> TLayerFieldDescription::Get_Metadata() { return owner_ ? ComPtr<IUnknown>(static_cast<ILayerFieldsDescription*>(owner_)) : nullptr; }
bool TLayerFieldDescription::IsNull(const std::string& name) { return Get_AttributeValue(name).IsNull(); }
bool TLayerFieldDescription::HasAttribute(const std::string& name) {
  return owner_ && owner_->Data().FindSector(name).Valid();
}

int32_t TLayerFieldDescription::Get_ID() { return Int(&C::id); }
std::string TLayerFieldDescription::Get_FieldName() { return Text(&C::fieldName); }
std::string TLayerFieldDescription::Get_DisplayLabel() { return Text(&C::displayLabel); }
std::string TLayerFieldDescription::Get_DBName() { return Text(&C::dbName); }
int32_t TLayerFieldDescription::Get_FieldType() { return Int(&C::fieldType); }
int32_t TLayerFieldDescription::Get_FieldRole() { return Int(&C::fieldRole); }
std::string TLayerFieldDescription::Get_DefaultValue() { return Text(&C::defaultValue); }
// Gives the stored code 0 to 3, unlike the cursor's IsReadOnly, which answers only whether it is
// 1.
int32_t TLayerFieldDescription::Get_ReadOnly() { return Int(&C::readOnly); }
int32_t TLayerFieldDescription::Get_Required() { return Int(&C::required); }
bool TLayerFieldDescription::IsHidden() { return Int(&C::hidden) == 1; }
bool TLayerFieldDescription::IsHiddenMark() { return Int(&C::hidden) == 2; }
int32_t TLayerFieldDescription::Get_FieldSize() { return Int(&C::fieldSize); }
std::string TLayerFieldDescription::Get_Mask() { return Text(&C::mask); }
std::string TLayerFieldDescription::Get_ClsName() { return MapClsName(Text(&C::clsName)); }
int32_t TLayerFieldDescription::Get_EnumRef() { return Int(&C::enumRef); }
std::string TLayerFieldDescription::Get_HandlerName() { return Text(&C::handlerName); }
int32_t TLayerFieldDescription::Get_LinkedField() { return Int(&C::linkedField); }
std::string TLayerFieldDescription::Get_LinkedName() { return Text(&C::linkedName); }
std::string TLayerFieldDescription::Get_AggregateFunc() { return Text(&C::aggregateFunc); }
std::string TLayerFieldDescription::Get_Formula() { return Text(&C::formula1) + Text(&C::formula2); }
int32_t TLayerFieldDescription::Get_FieldPosition() { return Int(&C::fieldPosition); }
int32_t TLayerFieldDescription::Get_Width() { return Int(&C::width); }
int32_t TLayerFieldDescription::Get_ValidateValues() { return Int(&C::validateValues); }
// Uses the same rule as the cursor, so both routes give the same answer for a row.
bool TLayerFieldDescription::IsEffectiveReadOnly() { return EffectiveReadOnly(Get_ReadOnly(), Get_FieldRole()); }
int32_t TLayerFieldDescription::Get_SaveIntoDB() { return Int(&C::saveIntoDB); }
std::string TLayerFieldDescription::Get_ClsNameRaw() { return Text(&C::clsName); }
std::string TLayerFieldDescription::Get_ClsStoredName() { return Text(&C::clsStoredName); }
int32_t TLayerFieldDescription::Get_AggregationType() { return Int(&C::aggregationType); }
int32_t TLayerFieldDescription::Get_NaturalKey() { return Int(&C::naturalKey); }
int32_t TLayerFieldDescription::Get_FieldTypeRef() { return Int(&C::fieldTypeRef); }

void TLayerFieldDescription::Set_AggregateFunc(const std::string& v) { SetText(&C::aggregateFunc, v); }
void TLayerFieldDescription::Set_ClsName(const std::string& v) { SetText(&C::clsName, v); }
void TLayerFieldDescription::Set_DBName(const std::string& v) { SetText(&C::dbName, v); }
void TLayerFieldDescription::Set_DefaultValue(const std::string& v) { SetText(&C::defaultValue, v); }
void TLayerFieldDescription::Set_DisplayLabel(const std::string& v) { SetText(&C::displayLabel, v); }
void TLayerFieldDescription::Set_EnumRef(int32_t v) { SetInt(&C::enumRef, v); }
// The owner's change mark is set explicitly, in addition to the RowWritten that SetText reports.
void TLayerFieldDescription::Set_FieldName(const std::string& v) {
  SetText(&C::fieldName, v);
  if (owner_) owner_->MarkChanged();
}
void TLayerFieldDescription::Set_FieldPosition(int32_t v) { SetInt(&C::fieldPosition, v); }
void TLayerFieldDescription::Set_FieldRole(int32_t v) { SetInt(&C::fieldRole, v); }
void TLayerFieldDescription::Set_FieldSize(int32_t v) { SetInt(&C::fieldSize, v); }
void TLayerFieldDescription::Set_FieldType(int32_t v) { SetInt(&C::fieldType, v); }
void TLayerFieldDescription::Set_Formula(const std::string& value) {
  const auto [head, rest] = SplitFormula(value);
  SetText(&C::formula1, head);
  if (rest.empty()) {
    if (const TSector sector = owner_ ? SectorOf(owner_->Cols().formula2) : TSector()) {
      // Sets Formula2 to null, so that Get_Formula does not append the tail of an earlier, longer
      // formula.
      sector.Clear(record_);
      owner_->RowWritten();
    }
  } else {
    SetText(&C::formula2, rest);
  }
}
void TLayerFieldDescription::Set_HandlerName(const std::string& v) { SetText(&C::handlerName, v); }
void TLayerFieldDescription::SetHidden(bool hidden) { SetInt(&C::hidden, hidden ? 1 : 0); }
// As with the cursor, false is ignored and SetHidden(false) removes the mark.
void TLayerFieldDescription::SetHiddenMark(bool mark) {
  if (mark) SetInt(&C::hidden, 2);
}
void TLayerFieldDescription::Set_ID(int32_t v) { SetInt(&C::id, v); }
void TLayerFieldDescription::Set_LinkedField(int32_t v) { SetInt(&C::linkedField, v); }
void TLayerFieldDescription::Set_LinkedName(const std::string& v) { SetText(&C::linkedName, v); }
void TLayerFieldDescription::Set_Mask(const std::string& v) { SetText(&C::mask, v); }
void TLayerFieldDescription::SetReadOnly(bool readOnly) { SetInt(&C::readOnly, ReadOnlyAfterSet(Get_ReadOnly(), readOnly)); }
void TLayerFieldDescription::Set_Required(bool v) { SetInt(&C::required, v ? 1 : 0); }
void TLayerFieldDescription::Set_ValidateValues(bool v) { SetInt(&C::validateValues, v ? 1 : 0); }
void TLayerFieldDescription::Set_Width(int32_t v) { SetInt(&C::width, v); }
// A stored 1 stays 1 but, unlike in the cursor's version, is written again, so the owner is told
// of a write.
void TLayerFieldDescription::SetRunTimeReadOnly(bool readOnly) {
  SetInt(&C::readOnly, ReadOnlyAtRunTime(Get_ReadOnly(), Get_FieldRole(), readOnly));
}
void TLayerFieldDescription::Set_SaveIntoDB(int32_t v) { SetInt(&C::saveIntoDB, v); }
void TLayerFieldDescription::Set_ClsNameRaw(const std::string& v) { SetText(&C::clsName, v); }
void TLayerFieldDescription::Set_ClsStoredName(const std::string& v) { SetText(&C::clsStoredName, v); }
void TLayerFieldDescription::Set_AggregationType(int32_t v) { SetInt(&C::aggregationType, v); }
void TLayerFieldDescription::Set_NaturalKey(int32_t v) { SetInt(&C::naturalKey, v); }
void TLayerFieldDescription::Set_FieldTypeRef(int32_t v) { SetInt(&C::fieldTypeRef, v); }
bool TLayerFieldDescription::IsCompositeDBName() { return Get_DBName().find(',') != std::string::npos; }
bool TLayerFieldDescription::IsBlob() { return Get_FieldType() == 16 || Get_FieldType() == 17; }
// The owner does the reading, since it holds the query manager; a released object gives an empty
// text.
std::string TLayerFieldDescription::GetBlobText() { return owner_ ? owner_->BlobTextOf(Get_ID()) : std::string(); }

}  // namespace mv
