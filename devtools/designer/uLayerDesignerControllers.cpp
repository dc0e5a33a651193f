/*
 * Configures the grid in which field descriptions are edited and keeps its rows consistent, as a
 * set of controllers that take everything they work on from a parameter bag. Some set up a grid
 * column once, giving it styles, pick lists and callbacks that run later against the row in hand.
 * Others react to a change of the field named in "ИмяПоля" and derive or clear dependent values in
 * the same row. The rest check, relink or lock values over the row set. The list of database
 * columns must be filled before the controller that derives a field type from it can act, since it
 * travels between them as a parameter.
 */
#include "devtools/designer/uLayerDesignerControllers.h"

#include <algorithm>
#include <memory>
#include <set>

#include "controllers/uControllerParams.h"
#include "devtools/designer/uDesignerFieldRules.h"
#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerSolveInfo.h"
#include "engine/fields/uSolveInfoBuilder.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManager.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uObjectCache.h"
#include "metaeditors/uLayerFieldRules.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uObjectHandles.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uGridColumnItf.h"
#include "platform/zelmar5/uStaticSet.h"
#include "workflow/locks/uDetailLockAspect.h"
#include "workflow/locks/uLockChecks.h"

namespace mv {

namespace {

constexpr const char* kFieldDescriptions = "Платформа.Слои.ОписанияПолей";
constexpr const char* kClearItem = "Очистить";
// These are bit positions for the column's style and option sets, not masks: they go through
// IncludeOrdinal or a shift such as 1u << kStylePickList.
constexpr int kStyleCheck = 0, kStylePickList = 1, kStyleEllipsis = 2;
constexpr int kOptionEditing = 0;

// Carries the table's columns, with their database types, from the controller that reads the
// catalogue to the one that derives a field type, so the second needs no query of its own.
class TDBColumnNames : public ComImplements<TBaseObject, IDBColumnNames> {
 public:
  explicit TDBColumnNames(std::vector<TTableColumn> columns) : columns_(std::move(columns)) {}
  const std::vector<TTableColumn>& Columns() override { return columns_; }

 private:
  std::vector<TTableColumn> columns_;
};

// An absent column gives `missing` instead of raising. The default of -1 matches none of the type
// and role codes tested here, so such a row falls into the "other" branch.
int RowInt(const TStaticSet& data, const char* name, int missing = -1) {
  const TField* field = data.FindField(name);
  return field ? field->Value().AsInt32Or(missing) : missing;
}

bool IsFieldDescriptions(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  return description && SameText(description->Get_Alias(), kFieldDescriptions);
}

// A row already in Edit or Insert is left as it is, so a controller can call this before each
// change without disturbing an edit in progress.
void EnsureEditing(TStaticSet& data) {
  if (data.State() != DataSetState::Edit && data.State() != DataSetState::Insert) data.Edit();
}

// The flag is a parameter of the row set itself. While it is "1", the controllers that derive a
// type or a mask leave the pasted values alone; RelinkPastedMainFields sets it back to "0".
bool InPaste(const TStaticSet& data) { return data.GetParam("InPasteMode") == "1"; }

// Null until SetGridColumnsOfView is called; until then a view that does not answer IGridColumns
// itself is refused by RequiredGrid.
TGridColumnsOfView gridColumnsOfView = nullptr;

// The grid's columns: a view the screens know, an object answering IGridColumns, or its handle.
IGridColumns& RequiredGrid(const std::string& className, IParamValues* params) {
  const Variant value = params->Get_Value("Грид");
  IGridColumns* grid = nullptr;
  if (value.IsUnknown()) {
    grid = QueryAs<IGridColumns>(value.IfUnknown()).Get();
    if (!grid && gridColumnsOfView) grid = gridColumnsOfView(value.IfUnknown());
  }
  else if (!value.IsNullOrEmpty())
    grid = ResolveHandleAs<IGridColumns>(value.AsInt64());
  // A null or empty parameter, an unknown object and a handle that resolves to nothing all end
  // here, so callers receive a usable reference.
  if (!grid) throw EIllegalArgumentException(className, className + ".Perform: в Грид требуется грид", "Perform");
  return *grid;
}

// Answers null for a missing column, which lets a controller skip a grid that does not show it;
// RequiredGridColumn is for columns that must be there.
TGridColumn* FindGridColumn(IGridColumns& grid, std::string_view fieldName) {
  for (int32_t i = 0; i < grid.Count(); ++i)
    if (SameText(grid.Items(i).fieldName, fieldName)) return &grid.Items(i);
  return nullptr;
}

TGridColumn& RequiredGridColumn(const std::string& className, IGridColumns& grid, const std::string& fieldName) {
  TGridColumn* column = FindGridColumn(grid, fieldName);
  if (!column) throw EBaseException(className, "Поле " + fieldName + " не найдено.", "Perform");
  return *column;
}

std::vector<TPickItem> PickItems(const std::vector<std::string>& texts) {
  std::vector<TPickItem> items;
  // The value of an item is its position, counted from 0: the texts "A" and "B" get 0 and 1.
  // AggregationTypeItems differs, as its values are codes.
  for (const std::string& text : texts) items.push_back({text, static_cast<int64_t>(items.size())});
  return items;
}

// Answers the smallest positive number no row holds in the column: with 1, 2 and 4 in use it gives
// 3, with no keys at all 1. The record buffers are read through the sector, so the current row
// does not move.
int32_t FreeNaturalKeyNumber(TStaticSet& data, const std::string& column) {
  const TSector key = data.SectorByName(column);
  std::set<int64_t> used;
  for (RecBuf record : data.RecordBuffers())
    if (!key.IsNull(record)) used.insert(key.AsInteger(record));
  int32_t free = 1;
  while (used.contains(free)) ++free;
  return free;
}

// The IDs of the query's first column.
std::vector<std::string> FetchNames(IQueryManager& queries, const std::string& sql, const std::vector<Variant>& values) {
  TStaticSet rows;
  queries.FetchInto(sql, values, rows);
  std::vector<std::string> names;
  // The Active test comes first so that a fetch which leaves the row set closed gives an empty
  // list.
  for (rows.First(); rows.Active() && !rows.Eof(); rows.Next()) names.push_back(rows.Fields(0).AsString());
  return names;
}

// "Очистить" (value 0) and the texts of `codes`, each item valued by its code.
std::vector<TPickItem> AggregationTypeItems(std::initializer_list<int> codes) {
  std::vector<TPickItem> items{{kClearItem, 0}};
  for (int code : codes) items.push_back({AggregationTypeText(code), code});
  return items;
}

std::string RowText(const TStaticSet& data, const char* name) {
  const TField* field = data.FindField(name);
  return field ? field->AsString() : std::string();
}

// The fields a row of the field descriptions may dereference: for a detail (type 14) the
// reference fields of the detail layer that point back at this layer, for a subordinate field
// every field of the layer its main field refers to; none for a row tied to nothing.
std::vector<std::string> LinkedFieldNames(const TStaticSet& data) {
  const int type = RowInt(data, "ТипПоля");
  const TField* mainName = data.FindField("ГлавноеПолеИмя");
  const std::string subType = RowText(data, "ИмяСубТипа");
  // "Tied to nothing" needs all three: no main field name, a type other than 14 and an empty
  // subtype. Leaving here also spares the query.
  if ((!mainName || mainName->IsNull()) && type != 14 && subType.empty()) return {};
  IQueryManager& queries = *RequiredLayersManager("TTuneColumnLinkedNameController")->GetQueryManager();
  // For a detail the subtype cell holds the alias of the detail layer. Its fields of type 13
  // qualify when their ClsName is this layer's alias in any letter case.
  if (type == 14)
    return FetchNames(queries,
                      "select lf.FieldName from LayerFields lf inner join Layers l on (lf.RecordIndex = l.ID) "
                      "where (l.Alias = ?) and (lf.FieldType = ?) and (upper(lf.ClsName) = upper(?))",
                      {Variant(subType), Variant(13), Variant(RowText(data, "СлойАлиас"))});
  // The path takes two queries: first the layer alias the main field refers to, then that layer's
  // fields. A main field that is not of type 13 or 14 gives no alias, and so no names. A row
  // without a main field ID asks for ID 0.
  const std::vector<std::string> referred =
      FetchNames(queries, "select ClsName from LayerFields where (ID = ?) and (FieldType in (13, 14))",
                 {Variant(RowInt(data, "ГлавноеПолеИД", 0))});
  if (referred.empty() || referred[0].empty()) return {};
  return FetchNames(queries,
                    "select lf.FieldName from LayerFields lf inner join Layers l on (lf.RecordIndex = l.ID) "
                    "where (upper(l.Alias) = upper(?))",
                    {Variant(referred[0])});
}

}  // namespace

void TFillDBFieldNamesListController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TFillDBFieldNamesListController";
  CheckRequiredParams(kClassName, params, {"Грид", "Слой", "ГлавныйСлой"});
  TGridColumn& column = RequiredGridColumn(kClassName, RequiredGrid(kClassName, params), "ИмяПоляБД");
  IncludeOrdinal(column.editStyle, kStylePickList);
  // Emptied before the table is looked at, so names of a table chosen earlier cannot remain if a
  // later step raises.
  column.pickList.clear();
  ComPtr<ILayer> header = RequiredLayerParam(kClassName, params, "ГлавныйСлой");
  std::string table = Trim(header->GetData()->FieldByName("ТаблицаБД").AsString());
  // "CalcData" is replaced by "LayerData" here, so the names offered for such a layer are the
  // columns of LayerData.
  if (table == "CalcData") table = "LayerData";
  std::vector<TTableColumn> columns;
  // An empty name or one with a point is not looked up; the list is then empty, but the parameter
  // below is still set.
  if (!table.empty() && table.find('.') == std::string::npos) {
    try {
      // When the catalogue answers no value for the table, value_or keeps the empty list.
      columns = ReadTableColumns(*RequiredLayersManager(kClassName)->GetQueryManager(), table).value_or(columns);
    } catch (const std::exception&) {
      // A table that cannot be read offers no names.
      columns.clear();
    }
  }
  std::vector<std::string> names;
  // The names are copied out before `columns` is moved into the shared object below; after that
  // move the vector must not be read.
  for (const TTableColumn& tableColumn : columns) names.push_back(tableColumn.name);
  column.pickList = PickItems(names);
  // Set on each run, even with no columns, so TSetFieldTypeByDBFieldNameController does not match
  // a cell against the previous table.
  params->Set_AsItf("ИменаПолейБД", MakeCom<TDBColumnNames>(std::move(columns)));
}

void TSetFieldTypeByDBFieldNameController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TSetFieldTypeByDBFieldNameController";
  CheckRequiredParams(kClassName, params, {"Слой", "Поле", "ИменаПолейБД"});
  auto names = QueryAs<IDBColumnNames>(params->Get_AsItf("ИменаПолейБД"));
  // Only a change of the database column cell counts; a change of another field, or a parameter
  // that holds no column list, is ignored.
  if (!names || !params->HasValue("ИмяПоля") || params->Get_AsString("ИмяПоля") != "ИмяПоляБД") return;
  ComPtr<ILayer> layer = RequiredLayerParam(kClassName, params);
  TStaticSet& data = *layer->GetData();
  // The old value is tested, not the current one: a type the row had before this edit is kept,
  // while a type set during the edit may be replaced when another column is chosen.
  if (InPaste(data) || !data.FieldByName("ТипПоля").OldValue().IsNull()) return;
  const std::string cell = RequiredFieldParam(kClassName, params).AsString();
  for (const TTableColumn& column : names->Columns()) {
    if (!SameText(column.name, cell)) continue;
    const int type = FieldTypeByDBDataType(column.type, column.name);
    // -1 means the database type has no matching field type; the type cell is then left untouched,
    // and no edit is started.
    if (type != -1) {
      EnsureEditing(data);
      data.FieldByName("ТипПоля").SetAsInteger(type);
    }
    return;
  }
}

// Shows the key number as a check box: ticking a row gives it a number, clearing the tick removes
// it. TCheckNaturalKeyController later checks the numbers of all rows together.
void TTuneColumnNatutalKeyController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TTuneColumnNatutalKeyController";
  CheckRequiredParams(kClassName, params, {"Грид"});
  TGridColumn& column = RequiredGridColumn(kClassName, RequiredGrid(kClassName, params), "НатуральныйКлюч");
  IncludeOrdinal(column.editStyle, kStyleCheck);
  IncludeOrdinal(column.editStyle, kStyleEllipsis);
  column.options = 1u << kOptionEditing;
  // Null and 0 both show as unticked; a number other than 0 shows as ticked, whatever its value.
  column.ticked = [](TField& field, int) { return !field.IsNull() && field.AsInteger() != 0; };
  column.toggle = [](TField& field, int item, int state, bool) {
    // Only a toggle reported with item -1 on an integer field is handled; others leave the row
    // alone.
    if (item != -1 || (field.DataType() != FieldType::Integer && field.DataType() != FieldType::LargeInt)) return;
    TStaticSet& data = *field.DataSet();
    EnsureEditing(data);
    // With keys 1 and 3 in other rows, ticking this one stores 2: gaps are filled before the
    // numbering grows.
    if (state == 1)
      field.SetAsInteger(FreeNaturalKeyNumber(data, field.FieldName()));
    else
      field.Clear();
    // Posted at once, so each toggle is a finished edit and the number is in the row before
    // another row asks for a free one.
    data.Post();
  };
}

void TTuneColumnSubTypeNameController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TTuneColumnSubTypeNameController";
  CheckRequiredParams(kClassName, params, {"Грид"});
  TGridColumn* column = FindGridColumn(RequiredGrid(kClassName, params), "ИмяСубТипа");
  if (!column) return;
  IncludeOrdinal(column->editStyle, kStylePickList);
  std::vector<std::string> names{kClearItem};
  for (const TClassifierKind& kind : ClassifierKinds()) names.push_back(kind.name);
  // Only a classifier field (types 6 and 22) takes a classifier; any other row may only clear
  // the cell. The chosen text goes into the cell, and "Маска" follows it (TSetMaskByClsController).
  column->dropDown = [names](TGridColumn& shown, TField& field) {
    // Read at drop-down time, because the column is shared by all rows and the type belongs to the
    // row being edited.
    const int type = RowInt(*field.DataSet(), "ТипПоля");
    shown.pickList = PickItems(type == 6 || type == 22 ? names : std::vector<std::string>{kClearItem});
  };
}

void TSetMaskByClsController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TSetMaskByClsController";
  CheckRequiredParams(kClassName, params, {"Поле", "ИмяПоля", "Слой"});
  // Runs for changes of the classifier cell only. Its own write to "Маска" arrives under another
  // field name and would stop here.
  if (params->Get_AsString("ИмяПоля") != "ИмяСубТипа") return;
  ComPtr<ILayer> layer = RequiredLayerParam(kClassName, params);
  TStaticSet& data = *layer->GetData();
  if (InPaste(data)) return;
  TField& cell = RequiredFieldParam(kClassName, params);
  EnsureEditing(data);
  // The pick list puts the chosen text itself into the cell, so "Очистить" is stored there first
  // and has to be turned into null, together with the mask.
  if (cell.AsString() != kClearItem) {
    data.FieldByName("Маска").SetAsString(GetClassifierMask(cell.AsString()));
  } else {
    cell.Clear();
    data.FieldByName("Маска").Clear();
  }
}

// The cell stores the handler's name while the grid shows its caption, so displayText and pick
// translate in opposite directions. Both rely on the pick list keeping the order of
// DereferenceHandlers().
void TTuneColumnHandlerNameController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TTuneColumnHandlerNameController";
  CheckRequiredParams(kClassName, params, {"Грид"});
  TGridColumn* column = FindGridColumn(RequiredGrid(kClassName, params), "ОбработчикРазыменовок");
  if (!column) return;
  IncludeOrdinal(column->editStyle, kStylePickList);
  ExcludeOrdinal(column->editStyle, kStyleEllipsis);
  std::vector<std::string> captions{kClearItem};
  for (const THandlerKind& handler : DereferenceHandlers()) captions.push_back(handler.caption);
  column->pickList = PickItems(captions);
  column->displayText = [](TField& field) { return HandlerCaption(field.AsString()); };
  column->pick = [](TField& field, int item) {
    EnsureEditing(*field.DataSet());
    const auto& handlers = DereferenceHandlers();
    // Item 0 is "Очистить", so handler n sits at item n + 1: item 1 is handlers[0]. An index
    // outside the list clears the cell as well.
    if (item <= 0 || item > static_cast<int>(handlers.size()))
      field.Clear();
    else
      field.SetAsString(handlers[static_cast<size_t>(item - 1)].name);
  };
}

void TTuneColumnLinkedNameController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TTuneColumnLinkedNameController";
  CheckRequiredParams(kClassName, params, {"Грид"});
  TGridColumn* column = FindGridColumn(RequiredGrid(kClassName, params), "ТипРазыменовки");
  if (!column) return;
  IncludeOrdinal(column->editStyle, kStylePickList);
  ExcludeOrdinal(column->editStyle, kStyleEllipsis);
  column->pickList.clear();
  // The names are queried each time the list opens, as they depend on the type, main field and
  // subtype of that row.
  column->dropDown = [](TGridColumn& shown, TField& field) {
    shown.pickList = PickItems(LinkedFieldNames(*field.DataSet()));
  };
}

void TTuneColumnAggregationTypeController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TTuneColumnAggregationTypeController";
  CheckRequiredParams(kClassName, params, {"Грид"});
  TGridColumn* column = FindGridColumn(RequiredGrid(kClassName, params), "ТипВключения");
  if (!column) return;
  // Assigned rather than included: any other style the column had, such as the ellipsis button, is
  // dropped.
  column->editStyle = 1u << kStylePickList;
  column->pickList = AggregationTypeItems({1, 2, 3, 4, 5, 6});
  column->displayText = [](TField& field) { return field.IsNull() ? std::string() : AggregationTypeText(static_cast<int>(field.AsInteger())); };
  // The list a row dropped down last; a pick names an item of it.
  auto shown = std::make_shared<std::vector<TPickItem>>(column->pickList);
  // The list is kept in shared storage because `pick` gets only an item index, and that index
  // means something only in the list last shown.
  column->dropDown = [shown, every = column->pickList](TGridColumn& column, TField& field) {
    const TStaticSet& data = *field.DataSet();
    const int type = RowInt(data, "ТипПоля"), role = RowInt(data, "РольПоля");
    // Tested before `context`, so a linked type gets its list whatever the role is.
    const bool linked = type == 6 || type == 13 || type == 14 || type == 19 || type == 22;
    const bool context = (role == 1 || role == 2) && (type == 1 || type == 3 || type == 5 || type == 10 || type == 12);
    // Any other row is offered every code, not the list a row before it narrowed.
    *shown = linked ? AggregationTypeItems({1, 2, 3, 5, 6}) : context ? AggregationTypeItems({4}) : every;
    column.pickList = *shown;
  };
  column->pick = [shown](TField& field, int item) {
    if (item < 0 || item >= static_cast<int>(shown->size())) return;
    EnsureEditing(*field.DataSet());
    // The index is not the code: for type 6 the list holds the values 0, 1, 2, 3, 5, 6, so item 4
    // stores code 5. For role 2 and type 1 it holds 0 and 4, so item 1 stores 4.
    const int64_t code = (*shown)[static_cast<size_t>(item)].value;
    if (code == 0)
      field.Clear();
    else
      field.SetAsInteger(code);
  };
}

void TClearLockedFieldsController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TClearLockedFieldsController";
  CheckRequiredParams(kClassName, params, {"Слой", "ИмяПоля"});
  const std::string changed = params->Get_AsString("ИмяПоля");
  // Applicability depends on role and type alone, so a change of another field cannot make a value
  // obsolete.
  if (changed != "РольПоля" && changed != "ТипПоля") return;
  TStaticSet& data = *RequiredLayerParam(kClassName, params)->GetData();
  // Both are read once, before the loop, so clearing a field does not change the rule for the
  // fields after it.
  const int role = RowInt(data, "РольПоля"), type = RowInt(data, "ТипПоля");
  for (int i = 0; i < data.FieldCount(); ++i) {
    TField& field = data.Fields(i);
    if (IsFieldPropertyApplicable(field.FieldName(), role, type) || field.IsNull()) continue;
    // Editing starts at the first value to clear; a row with nothing to clear is not put into
    // Edit.
    EnsureEditing(data);
    field.Clear();
  }
}

void TCheckNaturalKeyController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TCheckNaturalKeyController";
  CheckRequiredParams(kClassName, params, {"Слой"});
  TStaticSet& data = *RequiredLayerParam(kClassName, params)->GetData();
  const TField* key = data.FindField("НатуральныйКлюч");
  if (!key) return;
  std::vector<Variant> keys;
  // The temporary buffer makes the field read the given record without moving the current one. It
  // is closed before the next record is opened, and null keys are collected too.
  for (RecBuf record : data.RecordBuffers()) {
    data.InitTempBuffer(record);
    keys.push_back(key->Value());
    data.DoneTempBuffer();
  }
  CheckNaturalKeysUnique(keys);
}

void TLockFieldPropertyController::Execute(IParamValues* params) {
  CheckRequiredParams(className_, params, {"Слой"});
  params->Set_AsBoolean("Результат", true);
  ComPtr<ILayer> layer = RequiredLayerParam(className_, params);
  if (!IsFieldDescriptions(*layer)) return;
  TStaticSet& data = *layer->GetData();
  // The answer is true when the property does not apply to the row's role and type, the same rule
  // by which TClearLockedFieldsController clears values. For a layer other than the field
  // descriptions the true set above stands.
  params->Set_AsBoolean("Результат", !IsFieldPropertyApplicable(property_, RowInt(data, "РольПоля"), RowInt(data, "ТипПоля")));
}

void TConnectAspectToDetailController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TConnectAspectToDetailController";
  constexpr const char* kBindName = "Платформа.Слои.Интерфейс.АспектКСлою";
  // One message serves both failures: no definition under this name, and a bind that does not
  // connect.
  const std::string missing = std::string("Не удалось найти связь ") + kBindName;
  CheckRequiredParams(kClassName, params, {"Слой", "Кэш", "ГлавныйСлой"});
  ComPtr<ILayer> layer = RequiredLayerParam(kClassName, params);
  if (!IsFieldDescriptions(*layer)) return;
  auto cache = ObjectValueAs<IObjectCache>(params->Get_Value("Кэш"));
  if (!cache) throw EIllegalArgumentException(kClassName, std::string(kClassName) + ".Perform: в Кэш требуется кэш объектов", "Perform");
  auto definition = FindBindDef(kBindName);
  if (!definition) throw EBaseException(kClassName, missing, "Perform");
  ComPtr<IObjectsBind> bind = TStdObjectsBind::Create(definition.Get());
  // A growing key: a bind never takes the place of another one in the cache.
  cache->Put(NextDetailBindKey(), Variant(bind), true);
  // Both objects must be in place before Connect, which is called last.
  bind->Set_Obj("Объект", layer);
  bind->Set_Obj("ГлавныйСлой", RequiredLayerParam(kClassName, params, "ГлавныйСлой"));
  if (!bind->Connect()) throw EBaseException(kClassName, missing, "Perform");
}

void TSetFieldTypeForAppliedTypeController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TSetFieldTypeForAppliedTypeController";
  CheckRequiredParams(kClassName, params, {"Слой", "Поле"});
  if (!params->HasValue("ИмяПоля") || params->Get_Value("ИмяПоля").AsString() != "ПрикладнойТипНазвание") return;
  TStaticSet& data = *RequiredLayerParam(kClassName, params)->GetData();
  // As with the type taken from a database column, pasted rows and rows that already had a type
  // keep theirs.
  if (InPaste(data) || !data.FieldByName("ТипПоля").OldValue().IsNull()) return;
  EnsureEditing(data);
  data.FieldByName("ТипПоля").SetAsInteger(21);
}

namespace {


// The ID of the live row of layer `layerID` whose field is named like the field `fieldID` was
// (a live row of that ID, else the stored description); 0 when none.
int32_t ResolveMainField(TStaticSet& data, int32_t layerID, int32_t fieldID) {
  std::string name;
  // Locate may move the current record, so a caller that is walking the rows has to go back to its
  // own one afterwards.
  if (data.Locate("ID", Variant(fieldID))) name = data.FieldByName("ИмяПоля").AsString();
  // Also reached when a live row has the ID but no name; the stored description is then asked for
  // it.
  if (name.empty()) {
    ComPtr<ILayersManager> manager = RequiredLayersManager("TCheckLinkedFieldInDescr");
    std::vector<std::string> stored =
        FetchNames(*manager->GetQueryManager(), "select FieldName from LayerFields where ID = ?", {Variant(fieldID)});
    if (!stored.empty()) name = stored[0];
  }
  if (name.empty()) return 0;
  for (RecBuf record : data.VisibleRecords()) {
    data.InitTempBuffer(record);
    // The name must match exactly, letter case included, and the row must belong to the same
    // layer, since different layers may have fields of one name.
    const bool match = RowInt(data, "СлойИД", 0) == layerID && data.FieldByName("ИмяПоля").AsString() == name;
    // The ID is taken while the temporary buffer is open, and the return waits until it is closed.
    const int32_t id = RowInt(data, "ID", 0);
    data.DoneTempBuffer();
    if (match) return id;
  }
  return 0;
}

}  // namespace

// Makes each visible row's main field a row of its own layer. Example: a row of layer 20 refers to
// ID 7, which is field "A" of layer 10; if layer 20 has its own "A" with ID 31, the reference
// becomes 31. When no such row exists, the reference is cleared with a warning and the walk goes
// on.
void TCheckLinkedFieldInDescr::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TCheckLinkedFieldInDescr";
  CheckRequiredParams(kClassName, params, {"Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam(kClassName, params);
  if (!IsFieldDescriptions(*layer)) return;
  TStaticSet& data = *layer->GetData();
  data.BeginUpdate();
  try {
    for (RecBuf record : data.VisibleRecords()) {
      data.GotoRecord(record);
      const int32_t mainID = RowInt(data, "ГлавноеПолеИД", 0);
      if (data.FieldByName("ГлавноеПолеИД").IsNull()) continue;
      const int32_t layerID = RowInt(data, "СлойИД", 0);
      bool found = false;
      for (RecBuf other : data.VisibleRecords()) {
        data.InitTempBuffer(other);
        // The layer is compared as well as the ID: a row with the right ID in another layer does
        // not count, which is what leads to the lookup by name.
        found = found || (RowInt(data, "СлойИД", 0) == layerID && RowInt(data, "ID", 0) == mainID);
        data.DoneTempBuffer();
      }
      if (found) continue;
      const int32_t resolved = ResolveMainField(data, layerID, mainID);
      // ResolveMainField may have left another record current, and without this step the edit
      // would land on that one.
      data.GotoRecord(record);
      data.Edit();
      if (resolved != 0) {
        data.FieldByName("ГлавноеПолеИД").SetAsInteger(resolved);
      } else {
        data.FieldByName("ГлавноеПолеИД").Clear();
        auto warning = MakeCom<TParamValues>();
        warning->Set_AsString("Текст", "Не найдено главное поле для поля " + data.FieldByName("ИмяПоля").AsString() +
                                           ", слой " + std::to_string(layerID) + "\r\nЗначение сброшено");
        warning->Set_AsInteger("Время", 10000);
        CreateController(kShowWarningController)->Execute(warning.Get());
      }
      data.Post();
    }
  } catch (...) {
    // BeginUpdate needs its EndUpdate on the failing path too; the error then goes on to the
    // caller.
    data.EndUpdate();
    throw;
  }
  data.EndUpdate();
}

void TCheckFormulaController::Execute(IParamValues* params) {
  constexpr const char* kClassName = "TCheckFormulaController";
  CheckRequiredParams(kClassName, params, {"Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam(kClassName, params);
  TStaticSet& data = *layer->GetData();
  const std::string formula = data.FieldByName("Формула").AsString();
  if (formula.empty()) {
    ShowWarning("Текущее поле не содержит формулы", kClassName);
    return;
  }
  ComPtr<ILayersManager> manager = RequiredLayersManager(kClassName);
  auto* concrete = dynamic_cast<TLayersManager*>(manager.Get());
  // A manager of another class gives no script server, and the compilation is called with null in
  // its place.
  ComPtr<IABLScriptExecutor> server = concrete ? concrete->GetABLServer() : nullptr;
  TLayerSolveOperations operations;
  // Compiled only as a test: `operations` is dropped at the end. An exception passes to the
  // caller, so the message below appears only when the call returns normally.
  TSolveInfoBuilder::CompileExpression(GetProjectServer().Get(), server.Get(), layer.Get(), operations, formula,
                                       data.FieldByName("ИмяПоля").AsString());
  ShowWarning("Формула корректна", kClassName);
}

void SetGridColumnsOfView(TGridColumnsOfView resolver) { gridColumnsOfView = resolver; }

// Reconnects pasted rows to their main fields by name, because the main field ID they carry may
// belong to the rows they were copied from. Example: a pasted row with main name "A" and ID 7 gets
// 31 when the first row named "A" here has ID 31.
void RelinkPastedMainFields(TStaticSet& rows) {
  rows.SetParam("InPasteMode", "0");
  // Filter and record kinds are changed below; the matching PopView on both ways out gives the
  // caller its view back.
  rows.PushView();
  rows.BeginUpdate();
  try {
    // Taken off before the names are gathered, so a main field hidden by the filter can still be
    // found.
    rows.SetFiltered(false);
    // Gathered before the view is narrowed to inserted rows, since the main field of a pasted row
    // may be one that was there already.
    std::vector<std::pair<std::string, int32_t>> live;
    for (RecBuf record : rows.VisibleRecords()) {
      rows.InitTempBuffer(record);
      live.emplace_back(rows.FieldByName("ИмяПоля").AsString(), RowInt(rows, "ID", 0));
      rows.DoneTempBuffer();
    }
    // From here only inserted rows are walked, so references of the other rows are not touched.
    rows.SetUpdateRecordTypes(UpdateKinds::Inserted);
    for (RecBuf record : rows.VisibleRecords()) {
      rows.GotoRecord(record);
      const std::string mainName = rows.FieldByName("ГлавноеПолеИмя").AsString();
      // Without a main name there is nothing to look up, and the row is left as it is.
      if (mainName.empty()) continue;
      // Letter case does not matter here, and when several rows share the name the first one
      // gathered wins.
      auto match = std::find_if(live.begin(), live.end(), [&](const auto& item) { return SameText(item.first, mainName); });
      rows.Edit();
      if (match != live.end()) {
        rows.FieldByName("ГлавноеПолеИД").SetAsInteger(match->second);
      } else {
        // ID and name are cleared together, so the row does not keep half of a reference.
        rows.FieldByName("ГлавноеПолеИД").Clear();
        rows.FieldByName("ГлавноеПолеИмя").Clear();
      }
      rows.Post();
    }
  } catch (...) {
    // The update bracket closes before the view is restored, in the same order as on the normal
    // way out.
    rows.EndUpdate();
    rows.PopView();
    throw;
  }
  rows.EndUpdate();
  rows.PopView();
}

}  // namespace mv
