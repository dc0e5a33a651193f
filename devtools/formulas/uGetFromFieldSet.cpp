/*
 * Carries the builder's state between a field set and the mapping structure. Loading parses the
 * current row's formula; for a multi-row call it then scans the visible rows and collects each one
 * whose call has the same source, keys and filter. Applying goes the other way: it locates
 * destination rows by name, builds each call from the mapping and posts row by row. What loading
 * recorded (the edited field's name, its old formula and its shape) decides in applying which
 * formulas are cleared, refused or replaced, so both calls belong to one editing session.
 */
#include "devtools/formulas/uGetFromFieldSet.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv::devtools {

namespace {

std::string TextOf(const TStaticSet& set, const std::string& column) {
  const TField* field = set.FindField(column);
  return field && !field->IsNull() ? field->AsString() : std::string();
}

// An absent column and a null both give -1, so without a type column IsNumericType is false and
// RowOf applies no SUM default.
int IntOf(const TStaticSet& set, const std::string& column) {
  const TField* field = set.FindField(column);
  return field && !field->IsNull() ? static_cast<int>(field->AsInteger()) : -1;
}

bool IsNumericType(int type) { return type == 1 || type == 2 || type == 4 || type == 23; }

void EnsureEditing(TStaticSet& set) {
  if (set.State() != DataSetState::Edit && set.State() != DataSetState::Insert) set.Edit();
}

// Empty text is stored as null, which TextOf reads back as empty; a column the set lacks is
// skipped silently.
void Write(TStaticSet& set, const std::string& column, const std::string& text) {
  TField* field = set.FindField(column);
  if (!field) return;
  if (text.empty()) field->Clear();
  else field->SetAsString(text);
}

// The destination row a field of the same multi-row mapping gives.
TGetFromDestRow RowOf(const TStaticSet& fields, const TGetFromColumns& columns, const TGetFromCall& call) {
  std::string aggregate = TextOf(fields, columns.aggregate);
  const int role = IntOf(fields, columns.role);
  if (aggregate.empty() && (role == 2 || role == 3) && IsNumericType(IntOf(fields, columns.type))) aggregate = "SUM";
  return {TextOf(fields, columns.name), call.fields, call.CanInsert(), aggregate};
}

// The kind is not compared: a call without a filter matches a filtered call whose filter is empty.
bool SameMapping(const TGetFromCall& a, const TGetFromCall& b) {
  return a.IsMultiRow() && b.IsMultiRow() && SameText(a.sourceAlias, b.sourceAlias) && SameText(a.keys, b.keys) &&
         SameText(a.filter, b.filter);
}

void WriteBuilt(TStaticSet& fields, const TGetFromColumns& columns, const TGetFromMapping& mapping,
                const std::string& name) {
  // When no destination row names the field, the built formula is empty and the write below clears
  // the field's formula.
  const TGetFromBuilt built = BuildGetFromFormula(mapping, name);
  EnsureEditing(fields);
  Write(fields, columns.formula, built.formula);
  // A field that left the mapping keeps the aggregate it had: the builder has none for it.
  if (!built.formula.empty()) Write(fields, columns.aggregate, built.aggregate);
}

}  // namespace

TGetFromLoaded LoadGetFromMapping(TStaticSet& fields, const TGetFromColumns& columns) {
  TGetFromLoaded loaded;
  loaded.editedField = TextOf(fields, columns.name);
  loaded.originalFormula = TextOf(fields, columns.formula);
  // An unreadable formula in the edited field raises out of here, whereas unreadable formulas of
  // other rows are skipped in the scan below.
  const TGetFromCall call = ParseGetFromFormula(loaded.originalFormula);
  if (!call.IsGetFrom()) return loaded;
  TGetFromMapping& mapping = loaded.mapping;
  mapping.sourceAlias = call.sourceAlias;
  mapping.keyRows = KeyRowsOf(call.keys);
  mapping.filter = call.filter;
  loaded.wasSingleLine = !call.IsMultiRow();
  if (loaded.wasSingleLine) {
    mapping.singleLine = true;
    mapping.destRows = SingleLineRowsOf(call);
    mapping.priority = std::to_string(call.priority);
    return loaded;
  }
  for (RecBuf record : fields.VisibleRecords()) {
    // TextOf and RowOf read through the set's fields, so each record is put into the temporary
    // buffer first. The catch sits inside the pair so that a bad formula still reaches
    // DoneTempBuffer.
    fields.InitTempBuffer(record);
    try {
      const TGetFromCall other = ParseGetFromFormula(TextOf(fields, columns.formula));
      if (SameMapping(call, other)) mapping.destRows.push_back(RowOf(fields, columns, other));
    } catch (const EBaseException&) {
      // A field whose formula cannot be read belongs to no mapping.
    }
    fields.DoneTempBuffer();
  }
  return loaded;
}

std::vector<std::string> CurrentFieldPickList(TStaticSet& fields, const TGetFromColumns& columns) {
  const TSector name = fields.SectorByName(columns.name), role = fields.FindSector(columns.role);
  std::vector<std::string> names;
  for (RecBuf record : fields.VisibleRecords()) {
    // A null role does not count as system, so such a field is offered.
    const bool system = role && !role.IsNull(record) && (role.AsInteger(record) == -1 || role.AsInteger(record) == 0);
    if (!system) names.push_back(name.AsString(record));
  }
  return names;
}

void ApplyGetFromMapping(TStaticSet& fields, const TGetFromColumns& columns, const TGetFromMapping& mapping,
                         const TGetFromLoaded& loaded) {
  bool editedWritten = false;
  // Skipped only when a single-line call stays single-line: then no row but the edited one
  // changes.
  if (!mapping.singleLine || !loaded.wasSingleLine) {
    for (const TGetFromDestRow& row : mapping.destRows) {
      if (!fields.Locate(columns.name, Variant(row.currentField), LocateOptions{true, false})) continue;
      EnsureEditing(fields);
      const std::string name = TextOf(fields, columns.name);
      if (mapping.singleLine) {
        // Only members of the group the builder was opened on lose their call; a destination with
        // another formula keeps it.
        if (IsSameGetFromGroup(TextOf(fields, columns.formula), loaded.originalFormula)) Write(fields, columns.formula, {});
      } else {
        const bool edited = name == loaded.editedField;
        editedWritten = editedWritten || edited;
        // The edited field is exempt because its formula is the very single-line call being split
        // up.
        if (!edited && loaded.wasSingleLine && !TextOf(fields, columns.formula).empty())
          throw EBaseException("TfFormulaGetIn",
                               "Ошибка денормализации однострочного ВзятьИз: в поле " + name +
                                   " уже задана формула вычисления!",
                               "Execute");
        WriteBuilt(fields, columns, mapping, row.currentField);
      }
      fields.Post();
    }
  }
  // Locate must stay the first operand: it brings the current row back to the edited field even
  // when nothing more is written. Past this point there is either a single-line call to store, or
  // a former single-line call whose field is no longer a destination, and WriteBuilt then clears
  // it.
  if (!fields.Locate(columns.name, Variant(loaded.editedField), LocateOptions{}) ||
      (!mapping.singleLine && !loaded.wasSingleLine) || editedWritten)
    return;
  WriteBuilt(fields, columns, mapping, loaded.editedField);
  fields.Post();
}

}  // namespace mv::devtools
