/*
 * Builds the columns of a layer's grid from the layer description and then answers the grid's
 * questions about single cells: whether they can be edited, how they are coloured, what their
 * drop-down list, edit button and hint offer. CustomizeGrid comes first, because the options, edit
 * styles and state fields it leaves on the columns are what the cell methods read later. Field
 * descriptions are read through a cursor: Find, First and Next move it and the getters answer for
 * the row it stands on, so a nested walk disturbs an outer one unless it works on CloneFields.
 * Handbook behaviour comes from the customizer's map of linked field handlers, queried for the
 * interface needed.
 */
#include "engine/layer/uLayerGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uAmountInWords.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uMultiNumericFormItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/host/uHandBookCollectionItf.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uFieldClasses.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayerCustomizer";

// Column option and title option ordinals the layer sets.
constexpr int kEditing = 0;        // column option 0x01
// These constants are bit positions, not masks: 7 stands for 1 << 7 = 0x80. They go through
// IncludeOrdinal, ExcludeOrdinal and HasOrdinal and must not be or-ed into the options directly.
constexpr int kHidden = 7;         // column option 0x80
constexpr int kInvisible = 8;      // column option 0x100: not drawn until the user shows it
constexpr int kReadOnlyMark = 9;   // column option 0x200
constexpr int kTitleMarked = 4;    // title option 0x10

// A system column: shown when the description has the field and, for most, when the display
// switch of the initialisation file is on.
struct SystemColumn {
  // Compared literally with "ControlMessage" and "LayerVersion" in AddSystemColumns, so renaming
  // an entry here also switches off its special case there.
  const char* field;
  int iniSwitch;  // LayersIniSwitch; 0: no switch decides
  int32_t fieldType;
  int32_t width;
  const char* caption;
  bool teal;
  int32_t titleLevel;
};

// The order of the rows is the order in which the columns are appended, after the described ones.
constexpr SystemColumn kSystemColumns[] = {
    {"DocStateRef", LayersIniSwitch::ShowDocStateRef, 1, 70, "DocStateRef", false, 0},
    {"NaturalKey", LayersIniSwitch::ShowNaturalKey, 3, 100, "NaturalKey", false, 0},
    {"AcceptDate", LayersIniSwitch::ShowAcceptDate, 5, 70, "AcceptDate", false, 0},
    {"RejectDate", LayersIniSwitch::ShowRejectDate, 5, 70, "RejectDate", false, 0},
    {"FacialAccCls", LayersIniSwitch::ShowFacialAcc, 1, 70, "FacialAccCls", false, 0},
    {"UpdateGroupIndex", LayersIniSwitch::ShowUpdateGroupIndex, 1, 70, "UpdateGroupIndex", false, 0},
    {"BudgetRef", LayersIniSwitch::ShowBudgetRef, 1, 50, "BudgetRef", false, 0},
    {"RVersion", LayersIniSwitch::ShowRVersion, 1, 50, "RVersion", false, 0},
    {"LayerVersion", 0, 1, 70, "Версия слоя", false, 0},
    {"ControlMessage", 0, 3, 200, "Результат контроля", true, 0},
    {"Author", 0, 3, 70, "Авторизация", true, 0},
    {"CreaterUser", 0, 3, 70, "Автор", true, 1},
    {"CreateDate", 0, 11, 70, "Дата создания", true, 1},
    {"UpdaterUser", 0, 3, 70, "Изменил", true, 1},
    {"UpdateDate", 0, 11, 70, "Дата изменения", true, 1},
};

// A display switch of the host's initialisation file; off for a layer without a manager.
bool IniSwitchOn(ILayer* layer, int index) { return layer && LayersIniSwitchOn(layer->GetManager().Get(), index); }

// A column only the layer fills: not editable, not hidden, marked read-only, of the given width.
void FixWidth(TGridColumn& column, int32_t width) {
  ExcludeOrdinal(column.options, kEditing);
  ExcludeOrdinal(column.options, kHidden);
  IncludeOrdinal(column.options, kReadOnlyMark);
  column.width = width;
}

// The name is compared without regard to case. Null is an ordinary answer: a hidden field gets no
// column when hidden columns are not shown, so callers test the result.
TGridColumn* ColumnOf(IGridColumns& columns, const std::string& fieldName) {
  for (int32_t i = 0; i < columns.Count(); ++i)
    if (SameText(columns.Items(i).fieldName, fieldName)) return &columns.Items(i);
  return nullptr;
}

// Edit styles of handbook columns.
constexpr int kPickList = 1;      // 0x02
constexpr int kEditButton = 2;    // 0x04

// Field types whose values are classifier codes typed with a mask.
constexpr int32_t kTypeClsCode = 6;
constexpr int32_t kTypeMaskedCode = 22;

// A handbook's display fields stop after a long text: it fills the list's width alone.
bool IsLongText(ILayerFieldsDescription& row) {
  // The limit is exclusive: a string of size 256 is still short, one of 257 is long. A mask makes
  // a string short whatever its size.
  constexpr int32_t kTypeString = 3;
  return row.Get_FieldType() == kTypeString && row.Get_FieldSize() > 256 && row.Get_Mask().empty();
}

// The item text of the handbook's current record: the display fields' texts joined by " - ",
// on one line.
std::string ListItemOf(TStaticSet& data, const std::vector<std::string>& displayFields) {
  // The separator depends on the text gathered so far, not on the field's position: texts "", "A",
  // "" give "A - ", with no leading separator but a trailing one.
  std::string item;
  for (const std::string& name : displayFields) {
    if (!item.empty()) item += " - ";
    item += data.FieldByName(name).DisplayText();
  }
  // Line breaks are dropped, not replaced by a space, so two lines "ab" and "cd" become "abcd".
  std::erase_if(item, [](char c) { return c == '\n' || c == '\r'; });
  return item;
}

// The pointer is borrowed from the manager and must not be deleted. Without a layer or a manager
// it is null, and the described columns are then added without an enum store.
TEnumStore* EnumStoreOf(ILayer* layer) {
  auto manager = layer ? QueryAs<ILayersManager>(layer->GetManager().Get()) : nullptr;
  return manager ? &manager->GetEnumStore() : nullptr;
}

// Whether every required described field of the current record holds a value; the handbook's
// main field and the fields it fills do not count, since the choice fills them.
bool RequiredFieldsFilled(TLayerCustomizer& customizer, TStaticSet& dataset, const std::string& mainField) {
  auto fields = customizer.GetLayerDescription()->Fields();
  // Zero means that the description lacks the main field. The link test below is then skipped, so
  // that fields whose LinkedField is 0 are not mistaken for fields the handbook fills.
  int32_t mainID = 0;
  if (fields->Find(mainField)) mainID = fields->Get_ID();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (!fields->Get_Required() || SameText(fields->Get_FieldName(), mainField)) continue;
    if (mainID != 0 && fields->Get_LinkedField() == mainID) continue;
    // A required field that the dataset does not carry is passed over; it cannot be filled here
    // and must not block the choice of several records.
    const TField* field = dataset.FindField(fields->Get_FieldName());
    if (field && field->IsNull()) return false;
  }
  return true;
}

// The handbook dialog lets the user mark several records: the first fills the current record,
// each further one a new record that starts as a copy of the current one (its described fields
// of a role above 0, type 15 and the details excepted: a new line has details of its own).
void InsertChosenRecords(TLayerCustomizer& customizer, IHandbookMultiselect& handler, const std::string& mainField,
                         TStaticSet& dataset) {
  auto options = MakeCom<TParamValues>();
  options->Set_Value("NeedDateFilter", Variant(int32_t{1}));
  // The dialog gets the present text of the main field, or an empty string when the dataset has no
  // such field.
  const TField* edited = dataset.FindField(mainField);
  options->Set_AsString("OldValue", edited ? edited->Text() : std::string());
  auto fields = customizer.GetLayerDescription()->Fields();
  options->Set_AsString("FieldName", fields->Find(mainField) ? fields->Get_LinkedName() : std::string());
  ComPtr<IList> chosen;
  handler.ShowHandbookForMultiselect(dataset, mainField, chosen, options.Get(), true);
  // With nothing chosen the current record stays as it was, since no AutoFill has run yet.
  if (!chosen || chosen->Size() == 0) return;
  // The values are taken before the first AutoFill and before any Append. Append makes the new
  // record current, after which the original values could no longer be read through the dataset,
  // and reading after AutoFill would carry the first choice into the copies.
  std::vector<std::pair<std::string, Variant>> copied;
  constexpr int32_t kNotCopiedTypes[] = {14, 15, 19};  // details, and type 15
  auto copiedType = [&](int32_t type) { return std::ranges::find(kNotCopiedTypes, type) == std::end(kNotCopiedTypes); };
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_FieldRole() > 0 && copiedType(fields->Get_FieldType()))
      if (const TField* field = dataset.FindField(fields->Get_FieldName()))
        copied.emplace_back(fields->Get_FieldName(), field->Value());
  // The first choice goes into the record being edited, which is not posted here. Three chosen
  // records thus mean one filled record and two appended ones.
  handler.AutoFill(chosen->Get(0).Get());
  for (int32_t i = 1; i < chosen->Size(); ++i) {
    dataset.Append();
    // The busy flag covers just the copying of values. It is lowered before AutoFill, which
    // therefore runs with the customizer in its normal state.
    customizer.SetBusy(true);
    try {
      for (const auto& [name, value] : copied) dataset.FieldByName(name).SetValue(value);
      customizer.SetBusy(false);
      handler.AutoFill(chosen->Get(i).Get());
    } catch (...) {
      // The flag must come down on failure too, or the customizer would stay busy after the
      // exception. The record being added is left unposted.
      customizer.SetBusy(false);
      throw;
    }
    dataset.Post();
  }
}

}  // namespace

// Turns a position into a title level from 0 to 4: the number is written with nine digits, and the
// index of its last nonzero digit is halved. For example 10000 becomes 000010000, the last nonzero
// digit has index 4, so the level is 2; position 1 gives index 8 and level 4; 100000000 gives
// level 0.
int32_t TitleLevelOfPosition(int32_t position) {
  // The widening to 64 bits comes before abs, because the smallest 32-bit integer has no positive
  // counterpart in 32 bits.
  std::string digits = std::to_string(std::abs(static_cast<int64_t>(position)));
  // A 32-bit number can have ten digits; the leading one is dropped, so 1200000000 is judged as
  // 200000000.
  if (digits.size() > 9) digits = digits.substr(digits.size() - 9);
  digits.insert(0, 9 - digits.size(), '0');
  const size_t last = digits.find_last_not_of('0');
  // Position 0 has no nonzero digit and belongs to level 0.
  return last == std::string::npos ? 0 : static_cast<int32_t>(last) / 2;
}

void TLayerGrid::CustomizeGrid(IUnknown* grid) {
  auto columns = QueryAs<IGridColumns>(grid);
  if (!columns) throw EBaseException(kSender, "TLayerCustomizer.CustomizeGrid: нужен TCoolGrid", "CustomizeGrid");
  // Both events carry the layer and the grid under the same parameter names. A customizer without
  // a layer has no connection points, so nothing is fired.
  auto fireGridEvent = [&](const char* name) {
    if (!layer_) return;
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", ComPtr<ILayer>(layer_));
    params->Set_Value("Грид", ComPtr<IUnknown>(grid));
    layer_->Get_ConnectionPoints()->FireEvent(name, params.Get());
  };
  // Fired before the columns are cleared: what a handler does to the old columns does not survive,
  // while the second event below lets it change the finished ones.
  fireGridEvent("ДоНастройкиГрида");
  const bool showHidden = IniSwitchOn(layer_, LayersIniSwitch::ShowHiddenColumns);
  if (!customizer_.GetLayerDescription())
    throw EBaseException(kSender, "TLayerCustomizer.CustomizeData: описание слоя не определено", "CustomizeGrid");
  // The columns are cleared after the description has been checked, so the exception above leaves
  // the grid with the columns it had.
  columns->Clear();
  AddDescribedColumns(*columns, showHidden);
  AddSystemColumns(*columns, showHidden);
  // Runs over the described and system columns together, once both sets exist. A column gets a
  // state field when the layer's dataset has a field of the same name with "$State" added;
  // GetCellColors reads it.
  for (int32_t i = 0; i < columns->Count(); ++i) {
    TGridColumn& column = columns->Items(i);
    column.titleCollapsed = false;
    if (TStaticSet* data = layer_ ? layer_->GetData() : nullptr)
      if (data->FindField(column.fieldName + "$State")) column.stateField = column.fieldName + "$State";
  }
  // Must follow the loop above, because it replaces the state field of linked columns with that of
  // their main field.
  SetUpLinkedColumns(*columns);
  fireGridEvent("ПослеНастройкиГрида");
  // Waits for an open dataset; a grid set up over a closed layer gets the column event alone.
  if (layer_ && layer_->GetData() && layer_->GetData()->Active()) FireCellPropsEvent(*layer_, "ПослеНастройкиГрида");
}

void TLayerGrid::AddDescribedColumns(IGridColumns& columns, bool showHidden) {
  auto fields = customizer_.GetLayerDescription()->Fields();
  TEnumStore* enums = EnumStoreOf(layer_);
  for (fields->First(); !fields->Eof(); fields->Next()) {
    // Kept for the whole pass, since a hidden field that is shown anyway is treated differently in
    // three places below.
    const bool hidden = fields->IsHidden();
    if (hidden && !showHidden) continue;
    // The field type object creates the column from the row the cursor stands on, which is why the
    // description itself is passed.
    TGridColumn& column = LayerFieldTypes().GetFieldType(fields->Get_FieldType()).AddColumn(columns, *fields, enums);
    const int32_t role = fields->Get_FieldRole();
    column.titleLevel = TitleLevelOfPosition(fields->Get_FieldPosition());
    if (fields->IsReadOnly() || role == FieldRole::System || hidden) IncludeOrdinal(column.options, kReadOnlyMark);
    // A hidden field shown through the switch gets a grey title with white text, and its name when
    // the caption is empty, so that the user can tell it from the regular columns. The three
    // excluded roles fall through to the hidden mark test.
    if (showHidden && hidden && role != FieldRole::System && role != FieldRole::GroupHeader &&
        role != FieldRole::HiddenSystem) {
      ExcludeOrdinal(column.options, kHidden);
      if (column.caption.empty()) column.caption = fields->Get_FieldName();
      column.titleColor = GridColor::Grey;
      column.titleFontColor = GridColor::White;
    } else if (fields->IsHiddenMark()) {
      IncludeOrdinal(column.options, kHidden);
    }
    IncludeOrdinal(column.titleOptions, kTitleMarked);
    if (role == FieldRole::GroupHeader && !fields->Get_Formula().empty()) {
      ExcludeOrdinal(column.titleOptions, kTitleMarked);
      // SetUpLinkedColumns reads this flag: a read-only column gets the clearing list and not the
      // typed search.
      column.readOnly = true;
    }
  }
}

void TLayerGrid::AddSystemColumns(IGridColumns& columns, bool showHidden) {
  auto description = customizer_.GetLayerDescription();
  auto fields = description->Fields();
  for (const SystemColumn& system : kSystemColumns) {
    const std::string field = system.field;
    // The control message column is always there; a description without it is an error.
    if (field != "ControlMessage" && !fields->Contains(field)) continue;
    // A layer that does not use versions gets no version column even if its description has the
    // field.
    if (field == "LayerVersion" && description->Get_UseVersions() == 0) continue;
    if (system.iniSwitch != 0 && !IniSwitchOn(layer_, system.iniSwitch)) continue;
    // The field type comes from the table above, not from the description, so a system column is
    // formed alike in every layer. No enum store is passed.
    TGridColumn& column =
        LayerFieldTypes().GetFieldType(system.fieldType).AddColumn(columns, *fields->FindByName(field), nullptr);
    // Follows AddColumn because it overrides the options and width the field type may have set.
    FixWidth(column, system.width);
    column.caption = system.caption;
    if (system.teal) column.titleColor = GridColor::Teal;
    column.titleLevel = system.titleLevel;
  }
  // The record IDs are columns of their own for those who see hidden columns.
  if (!showHidden) return;
  for (const char* idField : {"ID", "ИД"}) {
    // IsHidden answers for the row that Find has just reached, so the two tests cannot change
    // places.
    if (!fields->Find(idField) || !fields->IsHidden()) continue;
    // "ID" is shown as type 1 whatever the description says, while "ИД" keeps its described type
    // and loses its title options below unless that type is 1 as well.
    const int32_t type = std::string(idField) == "ID" ? 1 : fields->Get_FieldType();
    TGridColumn& column = LayerFieldTypes().GetFieldType(type).AddColumn(columns, *fields, nullptr);
    FixWidth(column, 70);
    IncludeOrdinal(column.options, kInvisible);
    column.caption = idField;
    column.titleColor = GridColor::Teal;
    if (type != 1) column.titleOptions = 0;
  }
}

void TLayerGrid::SetUpLinkedColumns(IGridColumns& columns) {
  // The dataset is needed just for finding state fields; without one the handbook columns still
  // get their button and lists.
  TStaticSet* data = layer_ ? layer_->GetData() : nullptr;
  auto description = customizer_.GetLayerDescription();
  ComPtr<IStringKeyMap> handlers = customizer_.LinkedFieldsList();
  if (!description || !handlers) return;
  auto fields = description->Fields();
  for (const std::string& key : handlers->Keys()) {
    auto handler = QueryAs<ILinkedFieldHandler>(handlers->Get(key).Get());
    if (!handler) continue;
    const std::string main = handler->GetMainFieldName();
    // One state field serves the whole group: the main field and the fields linked to it are
    // coloured alike. An empty string means that the dataset has no such field.
    const std::string state = data && data->FindField(main + "$State") ? main + "$State" : std::string();
    std::vector<std::string> linked;
    ComPtr<IList> rows = fields->GetLinkedFieldList(main);
    for (int32_t i = 0; i < rows->Size(); ++i)
      if (auto row = QueryAs<ILayerFieldDescription>(rows->Get(i).Get())) linked.push_back(row->Get_FieldName());
    // A handler that is no handbook has nothing to choose from, so its linked columns receive the
    // state field and nothing else.
    if (!QueryAs<ILayerHandbookObject>(handler)) {
      if (state.empty()) continue;
      for (const std::string& name : linked)
        if (TGridColumn* column = ColumnOf(columns, name)) column->stateField = state;
      continue;
    }
    // The handbook's columns: the main field and the fields the handbook fills.
    linked.insert(linked.begin(), main);
    // A linked field without a column, such as one left out as hidden, is passed over.
    for (const std::string& name : linked) {
      TGridColumn* column = ColumnOf(columns, name);
      if (!column) continue;
      IncludeOrdinal(column->editStyle, kEditButton);
      // A cell that cannot be typed into still lets the user empty it: its list has the single
      // item "Очистить", which clears the field. listWhenReadOnly keeps that list available
      // although the column is read-only.
      if (column->readOnly || !HasOrdinal(column->options, kEditing)) {
        IncludeOrdinal(column->editStyle, kPickList);
        column->pickList = {{"Очистить", 0}};
        column->listWhenReadOnly = true;
        column->pick = [](TField& cleared, int) { cleared.Clear(); };
      } else {
        // The callback outlives this method, so it holds a counted reference to the customizer and
        // its own copy of the field name. It does not capture this object.
        column->editChange = [customizer = ComPtr<TLayerCustomizer>(&customizer_), name](TEditDropDown& list) {
          customizer->ColumnEditChange(name, list);
        };
      }
      if (!state.empty()) column->stateField = state;
    }
  }
}

void TLayerGrid::ColumnEditChange(const std::string& fieldName, TEditDropDown& list) {
  int32_t type = 0;
  // The list is filled at the first keystroke and reused afterwards. A load that fails leaves
  // loaded false, so the next change tries again.
  if (!list.loaded) LoadHandbookList(fieldName, list, type);
  if (!list.loaded) return;
  if (type == 0) {
    // Reached when the list was already loaded, since then nobody has set the type. The clone
    // leaves the shared cursor where it was.
    ComPtr<ILayerFieldsDescription> fields = customizer_.GetLayerDescription()->Fields()->CloneFields();
    if (fields->Find(fieldName)) type = fields->Get_FieldType();
  }
  list.searchText = list.text;
  list.matchMode = 0;
  if (type == kTypeClsCode || type == kTypeMaskedCode) {
    std::replace(list.searchText.begin(), list.searchText.end(), '_', '?');
    list.searchText += '*';
    list.matchMode = 2;
  }
  // An existing selection is kept; otherwise the first item is preselected.
  if (list.selected < 0 && !list.items.empty()) list.selected = 0;
}

void TLayerGrid::LoadHandbookList(const std::string& fieldName, TEditDropDown& list, int32_t& fieldType) {
  auto description = customizer_.GetLayerDescription();
  if (!description) return;
  // A copy: the dataset's notifications may walk the description meanwhile.
  ComPtr<ILayerFieldsDescription> fields = description->Fields()->CloneFields();
  if (!fields->Find(fieldName)) return;
  fieldType = fields->Get_FieldType();
  // Has to be read before GotoLinkedField moves the cursor from the edited field to its main
  // field.
  const std::string displayName = fields->Get_LinkedName();
  fields->GotoLinkedField();
  // The handlers are keyed by the main field's name, so the edited field's own name would miss for
  // a field the handbook fills.
  ComPtr<IUnknown> handler = customizer_.LinkedFieldsList()->Get(fields->Get_FieldName());
  auto lookup = QueryAs<ILayerHandbookLookup>(handler.Get());
  auto records = QueryAs<ILayerHandbookRecords>(handler.Get());
  auto manager = QueryAs<ILayersManager>(layer_ ? layer_->GetManager().Get() : nullptr);
  if (!lookup || !records || !manager) return;
  // The handbook's records go into a layer of their own, opened empty and then filled. It lives
  // until this method returns, so the list keeps strings and no references to its data.
  ComPtr<ILayer> handbook = manager->CreateLayer(Variant(lookup->GetHandbookAlias()));
  handbook->OpenEmpty();
  records->FillLayerFromHandbook(*handbook);
  TStaticSet& data = *handbook->GetData();

  std::vector<std::string> displayFields;
  ComPtr<ILayerFieldsDescription> shown = handbook->GetDescription()->Fields()->CloneFields();
  bool goOn = true;
  // The field the edited column displays leads the item text. Find also places the cursor for
  // IsLongText, which judges the current row.
  if (data.FindField(displayName) && shown->Find(displayName)) {
    displayFields.push_back(displayName);
    goOn = !IsLongText(*shown);
  }
  // Counts the fields added after the leading one, so an item has at most six parts.
  constexpr int kMoreFields = 5;
  int more = 0;
  for (shown->First(); goOn && more < kMoreFields && !shown->Eof(); shown->Next()) {
    const int32_t role = shown->Get_FieldRole();
    const std::string name = shown->Get_FieldName();
    // The role bounds rely on the numeric order of the FieldRole values; both ends are included.
    // The leading field is skipped so that it does not appear twice.
    if (shown->IsHidden() || role < FieldRole::Key || role > FieldRole::CalculatedValue || SameText(name, displayName) ||
        !data.FindField(name))
      continue;
    displayFields.push_back(name);
    ++more;
    // The long text itself is still included; it just ends the search for further fields.
    goOn = !IsLongText(*shown);
  }
  if (displayFields.empty()) return;
  list.items.clear();
  TPositionGuard position(data);
  for (data.First(); !data.Eof(); data.Next()) list.items.push_back(ListItemOf(data, displayFields));
  // Set even when the handbook has no records: an empty list counts as loaded and is not fetched
  // again.
  list.loaded = true;
}

// Both the customizer and the column must agree. System columns had the editing option removed by
// FixWidth, so the second test refuses them whatever the customizer says.
bool TLayerGrid::CanEditCell(const TGridColumn& column, TStaticSet& dataset) {
  return customizer_.CanModifyField(column.fieldName, &dataset, true) && HasOrdinal(column.options, kEditing);
}

void TLayerGrid::GetCellColors(const TGridColumn& column, TStaticSet& dataset, TCellColors& colors) {
  // The colouring goes from general to specific, and later steps overwrite earlier ones:
  // editability, record state, negative result, then the layer's painter.
  if (!CanEditCell(column, dataset)) colors.background = GridColor::ButtonFace;
  if (TField* state = column.stateField.empty() ? nullptr : dataset.FindField(column.stateField);
      state && !state->IsNull()) {
    // Font styles are added to those the grid passed in, while the font colour is replaced. States
    // 5 to 7 change the style alone.
    switch (state->AsInteger()) {
      case 1: colors.font = GridColor::Blue; break;
      case 2: colors.font = GridColor::Red; colors.fontStyle |= FontStyle::StrikeOut; break;
      case 3: colors.font = GridColor::Red; break;
      case 4: colors.font = GridColor::Maroon; colors.fontStyle |= FontStyle::Bold; break;
      case 5: case 6: case 7: colors.fontStyle |= FontStyle::Bold; break;
      default: break;
    }
  }
  TField* field = dataset.FindField(column.fieldName);
  // The threshold is half a hundredth, so a calculated -0.004, which rounds to zero at two
  // decimals, keeps its colour and -0.01 turns red. The cast of a null field yields null, so a
  // missing field ends the condition there.
  if (dynamic_cast<TExpressionField*>(field) && !field->IsNull() && field->AsFloat() < -0.005) colors.font = GridColor::Red;
  if (layer_ && layer_->HasPainter()) ApplyPaintedCell(column, dataset, colors);
}

void TLayerGrid::ApplyPaintedCell(const TGridColumn& column, TStaticSet& dataset, TCellColors& colors) {
  // The painter's interfaces and the property object are obtained once and reused for later cells.
  // If a query fails, paintProps_ stays null and the next cell tries again.
  if (!paintProps_) {
    painter_ = QueryAs<ILayerPainter>(layer_->GetPainter().Get());
    paintCells_ = QueryAs<ILayerPainterInternal>(painter_.Get());
    if (!painter_ || !paintCells_) return;
    paintProps_ = painter_->PropsNew();
  }
  TField* id = dataset.FindField("ID");
  // LocateCell sets the painter's position and Fetch below reads from that position, so the two
  // belong together in this order. A record without an ID, or a cell that is not located, keeps
  // the colours found so far.
  if (!id || id->IsNull() || !paintCells_->LocateCell(id->AsInteger(), column.fieldName)) return;
  painter_->Fetch(paintProps_.Get());
  // A set bit means that the painter has no value for that property. Mask 5, for example, has bits
  // 1 and 4 set: the background and font name stay, the font colour and style are taken over.
  const uint32_t nulls = paintProps_->NullMask();
  if (!(nulls & 1)) colors.background = paintProps_->Get_BgColor();
  if (!(nulls & 2)) colors.font = paintProps_->Get_TextColor();
  if (!(nulls & 4)) colors.fontName = paintProps_->Get_TextFont();
  // Replaces the style built up before, including bold or strike-out from the record state; the
  // low four option bits are the style.
  if (!(nulls & 8)) colors.fontStyle = static_cast<uint8_t>(paintProps_->OptionBits() & 15);
}

// Answers whether an action is allowed and, given a button mask, switches the matching button.
// Actions outside the range from Insert to Append are refused without touching the mask.
bool TLayerGrid::CanNavigatorAction(int action, TStaticSet* dataset, const TGridColumn* selected,
                                    uint32_t* disabledButtons) {
  if (action < GridAction::Insert || action > GridAction::Append) return false;
  const bool changesRows = action != GridAction::Edit;
  if (changesRows) {
    // The lock context is reset before the checks below, so that the reason ExplainRefusal later
    // asks for under the same "$Locks" key belongs to this question and not to an earlier one.
    try {
      auto params = MakeCom<TParamValues>();
      params->Set_AsString("Контекст", "$Locks");
      CreateController("Платформа.Подсказки.СброситьКонтекст")->Execute(params.Get());
    } catch (const std::exception&) {
      // Lock hints are a help, not a condition.
    }
  }
  auto description = customizer_.GetLayerDescription();
  const bool writable = description && description->Get_ReadOnly() == 0 && customizer_.GetEditMode() == 1;
  bool answer = false;
  switch (action) {
    case GridAction::Insert: answer = writable && customizer_.CanInsert(); break;
    // Without a dataset the record lock is not tested and CanDelete decides.
    case GridAction::Delete: answer = writable && !(dataset && customizer_.RecordLocked(*dataset)) && customizer_.CanDelete(); break;
    // Editing is judged for the selected cell by CanEditCell and does not use writable.
    case GridAction::Edit: answer = selected && dataset && CanEditCell(*selected, *dataset); break;
    default: answer = writable; break;
  }
  // A refused edit gives no message, since merely moving across locked cells would otherwise raise
  // one.
  if (!answer && changesRows) ExplainRefusal(action);
  if (disabledButtons && action != GridAction::Append) {
    // The button's bit is 0x10 shifted by the action's number, so an action numbered 1 uses 0x20.
    // Append has no bit here.
    const uint32_t bit = 0x10u << action;
    // The button asks for more than the answer does: an active dataset with records whose current
    // one is not deleted. The returned answer is not affected by this.
    const bool usable = answer && dataset && dataset->Active() && !dataset->IsEmpty() &&
                        dataset->GetUpdateStatus() != UpdateStatus::Deleted;
    *disabledButtons = usable ? (*disabledButtons & ~bit) : (*disabledButtons | bit);
  }
  return answer;
}

void TLayerGrid::ExplainRefusal(int action) {
  try {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("Контекст", "$Locks");
    // Asks for the context to be reset as the text is read.
    params->Set_AsInteger("Сбросить", 1);
    CreateController("Платформа.Подсказки.ПолучитьТекст")->Execute(params.Get());
    const std::string reason = params->HasValue("Результат") ? params->Get_AsString("Результат") : std::string();
    // No recorded reason means no message; the action is refused silently.
    if (reason.empty()) return;
    const std::string text = (action == GridAction::Delete ? "Удаление блокировано: " : "Добавление блокировано: ") + reason;
    ShowMessageViaHost(text, "Схема блокировки", 5000, true);
  } catch (const std::exception&) {
    // The explanation is a help; the refusal stands without it.
  }
}

// --- the edit button ---

// A layer handbook, once the record's other required fields hold values, offers several records
// ("NeedDateFilter" 1, "OldValue", "FieldName"): the first chosen fills the record, each further
// one a new record copied from it (described fields of a role above 0, type 15 excepted), posted.
bool TLayerGrid::EditButtonClick(const TGridColumn& column, TStaticSet& dataset, IUnknown* grid) {
  // Handlers of the event come first. One that reports "ОбработчикСработал" ends the click here,
  // before the dataset is put into edit mode.
  if (layer_) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", ComPtr<ILayer>(layer_));
    // The dataset travels as a 64-bit object handle, not as an interface like the layer and the
    // grid.
    params->Set_Value("Датасет", Variant(static_cast<int64_t>(dataset.ObjectHandle())));
    params->Set_AsString("ИмяПоля", column.fieldName);
    params->Set_Value("Грид", ComPtr<IUnknown>(grid));
    layer_->Get_ConnectionPoints()->FireEvent("НажатиеКнопкиРедактирования", params.Get());
    if (params->HasValue("ОбработчикСработал") && params->Get_Value("ОбработчикСработал").AsBoolOr(false)) return true;
  }
  auto handler = QueryAs<ILinkedFieldHandler>(LinkedFieldHandlerOf(customizer_, column.fieldName).Get());
  // A field without a linked handler can still be a multi-number field with a form of its own. For
  // other fields the answer is false.
  if (!handler) return IsMultiNumeric(column.fieldName) && EditMultiNumeric(column.fieldName, dataset);
  // The handbook writes into the current record, so one must exist and be in an editing state. A
  // record already being edited or inserted is left as it is.
  if (dataset.IsEmpty()) dataset.Append();
  else if (dataset.State() == DataSetState::Browse) dataset.Edit();
  const std::string mainField = handler->GetMainFieldName();
  auto multiselect = QueryAs<IHandbookMultiselect>(handler.Get());
  // A handbook that offers several records falls back to the single choice while other required
  // fields are empty, because the further records would be posted as incomplete copies.
  if (multiselect && RequiredFieldsFilled(customizer_, dataset, mainField))
    InsertChosenRecords(customizer_, *multiselect, mainField, dataset);
  else handler->ShowHandbook(dataset, mainField, grid);
  return true;
}

bool TLayerGrid::IsMultiNumeric(const std::string& fieldName) {
  constexpr int32_t kTypeMultiNumeric = 20;
  auto fields = customizer_.GetLayerDescription()->Fields();
  return fields->Find(fieldName) && fields->Get_FieldType() == kTypeMultiNumeric;
}

bool TLayerGrid::EditMultiNumeric(const std::string& fieldName, TStaticSet& dataset) {
  TField* field = dataset.FindField(fieldName);
  if (!field) return false;
  auto form = CreateObjectAs<IMultiNumericForm>(kMultiNumericFormName);
  if (!form) throw EClassNotSupported(kMultiNumericFormName);
  std::string text = field->Text();
  // The dataset enters edit mode after the form was confirmed, so cancelling leaves the record and
  // its state untouched.
  if (form->EditValue(text, field->ValidChars()) != kModalResultOk) return false;
  if (dataset.IsEmpty()) dataset.Append();
  else if (dataset.State() == DataSetState::Browse) dataset.Edit();
  field->SetText(text);
  return true;
}

// --- hints ---

std::string TLayerGrid::StdGridHint(const TGridColumn& column, TStaticSet& dataset) {
  TField* field = dataset.FindField(column.fieldName);
  if (!field) return {};
  try {
    // Building the hint may raise, for example when ClassifierName finds no handbook. The plain
    // field text is then shown, so a hint cannot break the grid.
    return WrapText(BuildHint(column, dataset, *field), 100);
  } catch (const std::exception&) {
    return WrapText(field->Text(), 100);
  }
}

// Each source may replace the text of the one before: the value by type, the handbook's record
// text, then the layer's own hint. The formula and the lock explanation are appended.
std::string TLayerGrid::BuildHint(const TGridColumn& column, TStaticSet&, TField& field) {
  constexpr int32_t kTypeMoney = 4, kTypeDate = 5, kTypeCls = 6, kTypeSet = 7, kTypeEnum = 8, kTypeTextCls = 22;
  std::string hint;
  auto fields = customizer_.GetLayerDescription()->Fields();
  if (fields->Find(column.fieldName)) {
    hint = field.Text();
    const int32_t type = fields->Get_FieldType();
    if (type == kTypeDate && !field.IsNull()) {
      const DateParts date = DecodeDateTime(field.AsDateTime());
      // The date is packed as year, month and day in one number: 5 March 2024 becomes 20240305.
      hint = ConvertToLongDateEx(date.year * 10000 + date.month * 100 + date.day);
    }
    if (type == kTypeMoney && !field.IsNull()) hint = NumToWord(field.AsFloat());
    if ((type == kTypeCls || type == kTypeTextCls) && !field.IsNull() && !fields->Get_ClsName().empty())
      if (std::string name = ClassifierName(fields->Get_ClsName(), field.AsInteger()); !name.empty()) hint = name;
    // Type and formula are held in locals because FormulaHint looks up names through the
    // description and moves the cursor away from this field.
    const std::string formula = fields->Get_Formula();
    if (fields->Get_FieldRole() == FieldRole::CalculatedValue && !formula.empty() && formula[0] != '@' &&
        fields->Get_LinkedName() != "СкрытьФормулу")
      hint += "\r\nФОРМУЛА=" + FormulaHint(formula);
    if ((type == kTypeEnum || type == kTypeSet) && !field.IsNull())
      hint = column.displayText ? column.displayText(field) : field.DisplayText();
  }
  // No value means that the field belongs to no handbook and the hint stands. An empty text means
  // that it does but the handbook has nothing to say, and the plain field text is used.
  if (std::optional<std::string> handbook = HandbookHint(column.fieldName))
    hint = handbook->empty() ? field.Text() : *handbook;
  AppendLockHint(column.fieldName, hint);
  // Comes last so that the layer sees the finished hint, lock line included, and may replace it as
  // a whole.
  if (auto hints = QueryAs<ILayerCellHints>(layer_)) {
    std::string own;
    if (hints->GetCellHint(column.fieldName, hint, own, 0, nullptr)) hint = own;
  }
  return hint;
}

std::string TLayerGrid::ClassifierName(const std::string& classifier, int64_t code) {
  auto handbooks = QueryAs<IHandBookCollection>(customizer_.GetProjectObject().Get());
  if (!handbooks)
    throw EBaseException(kSender, "TLayerCustomizer.StdGridHint: не могу получить интерфейс IHandBookCollection",
                         "StdGridHint");
  ComPtr<IHandBook> handbook = handbooks->GetHandBook(classifier);
  if (!handbook) throw EBaseException(kSender, "Нет справочника " + classifier, "StdGridHint");
  const Variant name = handbook->GetValue(code, "Name");
  // An empty name tells BuildHint to keep the code's own text.
  return name.IsNullOrEmpty() ? std::string() : name.AsString();
}

namespace {
constexpr const char* kLockHintPrefix = "БЛОКИРОВКА: ";
}  // namespace

// Empty when there is no layer or no delegate for "МожноРедактироватьПоле"; both callers take that
// as no lock.
ComPtr<ICanModifyFieldDelegate> TLayerGrid::LockObject() {
  if (!layer_) return {};
  return QueryAs<ICanModifyFieldDelegate>(layer_->Get_ConnectionPoints()->FindDelegate("МожноРедактироватьПоле"));
}

void TLayerGrid::AppendLockHint(const std::string& fieldName, std::string& hint) {
  auto locks = LockObject();
  // The switch for lock hints governs this text alone; LockRefusal does not ask it.
  if (!locks || !AreLockHintsEnabled()) return;
  const std::string explanation = locks->GetHint(layer_, fieldName);
  if (explanation.empty()) return;
  if (!hint.empty()) hint += "\r\n";
  hint += kLockHintPrefix + explanation;
}

// An empty string means that the field may be changed. A refusal has a text in every case: the
// lock's explanation or, without one, a sentence naming the field.
std::string TLayerGrid::LockRefusal(const std::string& fieldName) {
  auto locks = LockObject();
  if (!locks || locks->CanModify(layer_, fieldName, true)) return {};
  const std::string explanation = locks->GetHint(layer_, fieldName);
  return kLockHintPrefix + (explanation.empty() ? "поле «" + fieldName + "» закрыто для изменения" : explanation);
}

std::optional<std::string> TLayerGrid::HandbookHint(const std::string& fieldName) {
  ComPtr<IStringKeyMap> handlers = customizer_.LinkedFieldsList();
  if (!handlers) return std::nullopt;
  // First the field is tried as a main field, the key of the map; the search by reverse link
  // follows when that finds nothing.
  ComPtr<IUnknown> handler = handlers->Get(fieldName);
  // A field the handbook fills is explained by the handbook of its main field.
  if (!handler)
    for (const std::string& key : handlers->Keys())
      if (auto linked = QueryAs<ILinkedFieldHandler>(handlers->Get(key).Get()); linked && linked->IsReverseLink(fieldName)) {
        handler = linked;
        break;
      }
  auto records = QueryAs<ILayerHandbookRecords>(handler.Get());
  if (!records) return std::nullopt;
  return records->GetHandbookRecordText();
}

// Rewrites a formula for the reader by replacing field names with their labels. With the labels
// "Quantity" and "Unit price", Qty*Price becomes "Quantity* [Unit price] "; the brackets keep a
// label with spaces recognisable as one operand.
std::string TLayerGrid::FormulaHint(const std::string& formula) {
  auto fields = customizer_.GetLayerDescription()->Fields();
  auto context = layer_ ? layer_->GetContextParams() : nullptr;
  auto isNameChar = [](char32_t c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '\\' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0x0400 && c <= 0x04FF);
  };
  // The scan works on code points, because a Cyrillic letter takes two bytes in UTF-8 and a test
  // of single bytes would split names.
  const std::u32string text = ToCodePoints(formula);
  std::string result;
  for (size_t i = 0; i < text.size();) {
    size_t end = i;
    while (end < text.size() && isNameChar(text[end])) ++end;
    // Operators, brackets and spaces are copied one at a time; the step forward here keeps the
    // loop moving.
    if (end == i) {
      result += FromCodePoints(text.substr(i, 1));
      ++i;
      continue;
    }
    std::string name = FromCodePoints(text.substr(i, end - i));
    // The whole run is looked up, dots and backslashes included. Numbers and function names are
    // runs as well and pass unchanged unless a field has that name.
    if (fields->Find(name)) {
      name = fields->Get_DisplayLabel().empty() ? name : fields->Get_DisplayLabel();
      // Macros are expanded before the test for a space, since the expanded text may contain one.
      if (context) ExpandContextMacros(name, context.Get());
      if (name.find(' ') != std::string::npos) name = " [" + name + "] ";
    }
    result += name;
    i = end;
  }
  return result;
}

std::string TLayerGrid::AuthorGridHint(const TGridColumn& column, TStaticSet& dataset) {
  TField* field = dataset.FindField(column.fieldName);
  if (!field) return {};
  const std::string login = field->Text();
  // The wrapped login is the answer whenever the user cannot be found or the lookup fails.
  std::string hint = WrapText(login, 100);
  if (column.fieldName != "CreaterUser" && column.fieldName != "UpdaterUser") return hint;
  try {
    TStaticSet* users = customizer_.UsersLayerData();
    if (!users || !users->Locate("ЛогинПользователя", Variant(login))) return hint;
    std::string name;
    // Missing or null parts are skipped, and the space goes in just before a part that follows
    // another, so a user with a surname alone gets no leading space.
    for (const char* part : {"ИмяПользователя", "ФамилияПользователя", "ОтчествоПользователя"})
      if (TField* value = users->FindField(part); value && !value->IsNull())
        name += (name.empty() ? "" : " ") + value->AsString();
    if (TField* note = users->FindField("Примечание"); note && !note->IsNull() && !note->AsString().empty())
      name += " \r\n " + note->AsString();
    // A user record without a name or note says nothing, so the login is shown. The composed text
    // is returned without wrapping.
    return Trim(name).empty() ? hint : name;
  } catch (const std::exception&) {
    return hint;
  }
}

}  // namespace mv
