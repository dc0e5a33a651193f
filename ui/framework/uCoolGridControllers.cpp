/*
 * Lets metadata drive grid views through controllers that take their grids and values from a
 * parameter collection. Two of them make a second grid mirror a main one: the state passes as text
 * through DeriveFurtherGridState, then the columns are reordered, all inside one layout update.
 * Four store, load, set or clear the filter texts of column titles, with "Фильтры" as the format
 * shared by storing and loading. The last installs a drawing handler and is the one controller
 * that keeps state between calls.
 */
#include "ui/framework/uCoolGridControllers.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/adapters/uViewControllers.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"

namespace mv {

namespace {

// Footer is a bit position, not a mask, hence the shift.
constexpr uint32_t kClearedFurtherOptions = (1u << GridOption::Footer) | 1u;
// The system colour of button faces.
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000F);

TCoolGrid& GridOf(IParamValues* params, const char* name) { return *ControlOfView<TCoolGrid>(params, name, "TCoolGrid"); }

// Puts the further grid's columns into the main grid's order; columns it lacks are skipped.
void FollowColumnOrder(TCoolGrid& main, TCoolGrid& further) {
  TCoolGridColumns& mainColumns = main.GetActiveColumns();
  TCoolGridColumns& furtherColumns = further.GetActiveColumns();
  // Position i is settled before i + 1, so a move does not disturb the columns already placed:
  // with A, B, C in the main grid, C, A, B becomes A, C, B and then A, B, C.
  for (int32_t i = 0; i < mainColumns.Count() && i < furtherColumns.Count(); ++i) {
    TCoolGridColumn* column = furtherColumns.ColumnByFieldName(mainColumns.Column(i).FieldName());
    if (column) furtherColumns.Move(furtherColumns.IndexOf(column), i);
  }
}

void CopyDerivedState(TCoolGrid& main, TCoolGrid& further) { further.LoadState(DeriveFurtherGridState(main.SaveState())); }

}  // namespace

std::string DeriveFurtherGridState(const std::string& mainState) {
  std::vector<std::pair<std::string, std::string>> entries = ParseNamedCommaText(mainState);
  // Answers a reference into entries, appending an empty entry for a missing name. Appending may
  // move the vector's storage, so a reference must not be held across a later call.
  auto valueOf = [&](const char* name) -> std::string& {
    for (auto& [key, value] : entries)
      if (key == name) return value;
    return entries.emplace_back(name, "").second;
  };
  valueOf("TitleSize") = "5";
  std::string& options = valueOf("Options");
  // With Footer at bit 23, "8388613" (bits 23, 2 and 0) becomes "4".
  const auto bits = static_cast<uint32_t>(Variant(options).AsInt64());
  options = std::to_string(bits & ~kClearedFurtherOptions);
  return NamedCommaText(entries);
}

void TPrepareFurtherGrid::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ГлавныйГрид", "ДобавочныйГрид"});
  TCoolGrid& main = GridOf(params, "ГлавныйГрид");
  TCoolGrid& further = GridOf(params, "ДобавочныйГрид");
  TCoolGridColumns& columns = further.GetActiveColumns();
  // Each BeginLayout needs its EndLayout, so the catch block below also ends the update before it
  // passes the exception on.
  further.BeginLayout();
  try {
    columns.Assign(main.GetActiveColumns());
    // The copies show the raw values on a button-face background.
    for (int32_t i = 0; i < columns.Count(); ++i) {
      TGridColumn& description = columns.Column(i).description;
      description.displayText = nullptr;
      description.color = kButtonFace;
    }
    CopyDerivedState(main, further);
    // Runs after the state is loaded, so the reordering has the last word whatever the state did
    // to the columns.
    FollowColumnOrder(main, further);
  } catch (...) {
    further.EndLayout();
    throw;
  }
  further.EndLayout();
}

void TSynchronizeFurtherGrid::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ГлавныйГрид", "ДобавочныйГрид"});
  TCoolGrid& main = GridOf(params, "ГлавныйГрид");
  TCoolGrid& further = GridOf(params, "ДобавочныйГрид");
  further.BeginLayout();
  try {
    CopyDerivedState(main, further);
    TCoolGridColumns& columns = further.GetActiveColumns();
    // A column whose field the main grid does not have keeps its own options.
    for (int32_t i = 0; i < columns.Count(); ++i)
      if (TCoolGridColumn* source = main.ColumnByFieldName(columns.Column(i).FieldName()))
        columns.Column(i).description.options = source->description.options;
    FollowColumnOrder(main, further);
  } catch (...) {
    further.EndLayout();
    throw;
  }
  further.EndLayout();
}

void TGridStoreFilterState::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Грид"});
  TCoolGridColumns& columns = GridOf(params, "Грид").GetActiveColumns();
  auto filters = MakeCom<TInterfaceMap>();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    // Text left in a filter that is switched off is not stored. Trimming serves the blank test
    // only; the text is stored with its spaces.
    if (HasOrdinal(column.description.titleOptions, TitleOption::FilterInUse) && !Trim(column.filterText).empty())
      filters->Put(column.FieldName(), PackValue(Variant(column.filterText)));
  }
  // Written even when no column qualifies, so the caller then gets an empty map, not a leftover
  // value.
  params->Set_Value("Фильтры", Variant(ComPtr<IInterfaceMap>(filters.Get())));
}

void TGridLoadFilterState::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Грид"});
  TCoolGrid& grid = GridOf(params, "Грид");
  // Without a filter map the grid is still filtered, by the texts its columns already hold;
  // columns that the map does not name keep theirs too.
  if (params->HasValue("Фильтры"))
    if (auto filters = params->Get_AsItf("Фильтры").As<IInterfaceMap>())
      for (int32_t i = 0; i < filters->Count(); ++i) {
        TCoolGridColumn* column = grid.ColumnByFieldName(filters->Key(i));
        if (!column) continue;
        IncludeOrdinal(column->description.titleOptions, TitleOption::FilterInUse);
        column->filterText = UnpackValue(filters->Value(i).Get()).AsString();
      }
  grid.ApplyColumnsFilter();
}

void TSetFilterOnGridColumn::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Грид", "ИмяПоля", "Фильтр"});
  TCoolGrid& grid = GridOf(params, "Грид");
  TCoolGridColumn* column = grid.ColumnByFieldName(params->Get_AsString("ИмяПоля"));
  if (!column) return;
  column->filterText = params->Get_AsString("Фильтр");
  grid.ApplyColumnsFilter();
}

void TResetFilterOnGridColumn::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Грид", "Кнопка"});
  TCoolGrid& grid = GridOf(params, "Грид");
  // The button is resolved before any text is cleared, so a wrong button raises while the filters
  // are still intact.
  auto* button = ControlOfView<TGridToolButton>(params, "Кнопка", "TGridToolButton");
  TCoolGridColumns& columns = grid.GetActiveColumns();
  // The in-use flags stay as they are; TGridStoreFilterState passes these columns over because
  // their text is blank.
  for (int32_t i = 0; i < columns.Count(); ++i) columns.Column(i).filterText.clear();
  grid.ApplyColumnsFilter();
  button->SetVisible(false);
}

void TPaintRecordByIDController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Грид", "СписокID", "Цвет"});
  if (params->Get_Value("Грид").IsNullOrEmpty()) return;
  std::set<std::string> ids;
  for (const std::string& id : ParseCommaText(params->Get_AsString("СписокID"))) ids.insert(id);
  const int32_t color = ColorValueOfText(params->Get_AsString("Цвет"));
  // Stored only after both texts have been read, so a colour that cannot be read leaves the former
  // list and colour in force.
  ids_ = std::move(ids);
  color_ = color;
  ViewParamAs<IView>(params, "Грид", "IView");
  TCoolGrid& grid = GridOf(params, "Грид");
  // The handler holds a reference that keeps the controller alive as long as the grid keeps the
  // handler. It reads the list and colour at drawing time, which is why a later call for another
  // grid also affects this one.
  grid.OnDrawRow = [self = ComPtr<TPaintRecordByIDController>(this)](TCoolGrid& painted, TRowDrawInfo& info) {
    self->PaintRecordByID(painted, info);
  };
}

void TPaintRecordByIDController::PaintRecordByID(TCoolGrid& grid, TRowDrawInfo& info) {
  TStaticSet* set = grid.GetActiveDataSet();
  if (!set) return;
  TField* id = set->FindField("ID");
  // IDs are compared as decimal text, so 7 matches the entry "7" but not "07". A row without a
  // match keeps its font untouched.
  if (!id || !ids_.contains(std::to_string(id->AsInteger()))) return;
  if (auto* font = ResolveHandleAs<TRowFont>(info.font)) font->color = color_;
}

void RegisterCoolGridControllers() {
  // RegisterUiControllers takes the whole array, so a further controller needs only its own row
  // here.
  const TUiControllerRow rows[] = {
      SharedUiController<TPrepareFurtherGrid>("Платформа.Представления.Грид.СинхронизацияГридов.ПодготовитьДобавочныйГрид"),
      SharedUiController<TSynchronizeFurtherGrid>("Платформа.Представления.Грид.СинхронизацияГридов.СинхронизироватьГрид"),
      SharedUiController<TGridStoreFilterState>("Платформа.Представления.Грид.СохранитьФильтрНаКолонках"),
      SharedUiController<TGridLoadFilterState>("Платформа.Представления.Грид.УстановитьФильтрНаКолонках"),
      SharedUiController<TPaintRecordByIDController>("Платформа.Представления.Грид.ПодсветитьЗаписиПоID"),
      SharedUiController<TSetFilterOnGridColumn>("Платформа.Представления.Грид.УстановитьФильтрНаКолонку"),
      SharedUiController<TResetFilterOnGridColumn>("Платформа.Представления.Грид.СброситьФильтр"),
  };
  RegisterUiControllers(rows);
}

}  // namespace mv
