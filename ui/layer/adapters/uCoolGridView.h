#pragma once
// TCoolGridView: the view of a grid (view kind "Платформа.Представления.Грид").
//
// Properties (Russian = English): "ТолькоЧтение" = "ReadOnly", "РазвернутыйВид" = "PlaneView",
// "Размеры.ПанельИндикаторов" = "Dimensions.IndicatorSize", "Размеры.ВысотаЗаголовков" =
// "Dimensions.TitleSize", "Размеры.ПанельМаркеров" = "Dimensions.MarkerSize",
// "Размеры.ВысотаСтрок" = "Dimensions.RowHeight", "Размеры.РазмерКнопок" =
// "Dimensions.ButtonSize", "КартинкиДляЗаписей" = "RecordImages", "ЧислоВыделенныхЗаписей" =
// "SelectionCount", "Опции" = "Options", "ИмяВыделеннойКолонки" = "SelectedColumnName",
// "Колонки" = "Columns" (an accessor with "Текущая", the current column's accessor with
// "Зафиксирована"), "КнопкиУправления" = "KeyMissions", "Слой" = "Layer" (kept and returned),
// and "Dataset": the dataset the grid shows, as an object handle. Setting "Dataset" to an active
// set in browse state moves it to its first record; a handle that names no live dataset raises.
//
// Events, in table order (kGridViewEvents): each binding replaces the grid's handler of that
// event. The grid's notifications reach "ВыделениеЗаписей" (7), "ВыборКолонки" (1),
// "ОтменаВыбораКолонки" (0), "ДоВставкиЗаписей" (24), "ПослеВставкиЗаписей" (25) and
// "ФильтроватьДанныеПоКолонкам" (32, with "Фильтр"); codes 1, 11, 12 and 19 fire
// "ИзменениеНастроекКолонок" with "ВидИзменения" after the column's own event.
//
// Keys: the view takes the grid's key handler at construction and chains the one the grid had;
// Ctrl with L, Alt+P, ";", "[", "]" and "'" move between the screen's grids and detail tabs
// (uViewSysKeyEvent.h); every other key, and any key whose handling fails, goes on to the
// previous handler.

#include <array>
#include <functional>
#include <string_view>

#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uControlView.h"
#include "platform/orvanta/uGridSelectionItf.h"

namespace mv {

inline constexpr std::array<std::string_view, 21> kGridViewEvents = {
    "ДвойнойКлик",
    "НажатиеКнопкиМыши",
    "ОтпусканиеКнопкиМыши",
    "ПеремещениеМыши",
    "ПолучениеИндексаКартинки",
    "СортировкаПоКолонкам",
    "ВыделениеЗаписей",
    "ВыборКолонки",
    "ОтменаВыбораКолонки",
    "ИзменениеСостоянияДанных",
    "ДействиеГрида",
    "УточнитьИндексДляСортировки",
    "ИзменениеНастроекКолонок",
    "ПостроениеСпискаФильтрацииНаКолонке",
    "ЗакрытиеСпискаФильтрацииНаКолонке",
    "УстановитьФильтрПоКолонкам",
    "ФильтроватьДанныеПоКолонкам",
    "ДоВставкиЗаписей",
    "ПослеВставкиЗаписей",
    "ОтрисовкаСтроки",
    "ПоказХинта",
};

// A list of texts with integers that travels as an object handle ("СписокИндексов", "Список").
class TTextList : public HandleOwner {
 public:
  std::vector<std::pair<std::string, int64_t>> items;
};

class TCoolGridView : public ComImplements<TControlCompositeView, IGridSelection> {
 public:
  TCoolGridView(TControl* control, bool owns);
  ~TCoolGridView() override;

  // IGridSelection: the grid's marks.
  int32_t SelectionCount() override { return GetGrid().SelectionCount(); }
  void ForSelection(const std::function<void(TStaticSet&)>& visit) override { GetGrid().ForSelection(true, visit); }

  // The grid; the invalid-cast error for a control of another class.
  TCoolGrid& GetGrid() const { return ControlAs<TCoolGrid>("TCoolGrid"); }
  TDataSource& DataSource();

  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  void SetDataset(const Variant& value);
  ComPtr<IControllerDelegate> NotifyDelegate(const std::string& eventName);
  void GridNotify(int code);
  void GridKeyDown(TCoolGrid& grid, int& key, Qt::KeyboardModifiers shift);
  ComPtr<IObjectPropsAccessor> ColumnsAccessor();
  static void UnbindGridEvent(TCoolGrid& grid, int event);

  std::unique_ptr<TDataSource> source_;
  ComPtr<IInterfaceMap> notifyDelegates_;
  ComPtr<IObjectPropsAccessor> columns_;
  ComPtr<IUnknown> layer_;
  std::function<void(TCoolGrid&, int&, Qt::KeyboardModifiers)> previousKeyDown_;
  uint32_t bound_ = 0;  // a bit per event of kGridViewEvents whose grid handler this view set
};

// The grid's columns ("Текущая": the current column) and one column ("Зафиксирована": "да"
// fixes it, anything else unfixes it; a fixed column's title is bold).
class TGridColumnsAccessAdapter : public ComImplements<TBaseObject> {
 public:
  explicit TGridColumnsAccessAdapter(TCoolGrid& grid) : grid_(&grid) {}
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string&, const Variant&) override {}
  ComPtr<IList> EnumProps() override;

 private:
  QPointer<TCoolGrid> grid_;
};

class TGridColumnAccessAdapter : public ComImplements<TBaseObject> {
 public:
  TGridColumnAccessAdapter(TCoolGrid& grid, TCoolGridColumn& column) : grid_(&grid), column_(column.ObjectHandle()) {}
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

 private:
  TCoolGridColumn* Column() const;
  QPointer<TCoolGrid> grid_;
  int32_t column_;
};

}  // namespace mv
