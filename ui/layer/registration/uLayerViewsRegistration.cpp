/*
 * Fills the factories from which screens get their views and controllers and engine code gets its
 * forms. Two static tables carry the data: a view-kind row pairs a control maker with an adapter
 * maker, and a controller row pairs a name with a maker and a lifetime flag. The small templates
 * at the top turn a class into such makers, and the registering functions hand the makers to the
 * factories. Controls are made when a lookup runs a maker, while shared controllers are made
 * during registration. RegisterLayerViews runs the whole sequence.
 */
#include "ui/layer/registration/uLayerViewsRegistration.h"

#include "engine/layer/uLayerCommitProgress.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uBlockTree.h"
#include "platform/zelmar5/qt/uButtonEdit.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/uDataSetHolder.h"
#include "platform/controls/uControlClasses.h"
#include "platform/controls/uCoolBar.h"
#include "platform/controls/uFictiveForm.h"
#include "platform/controls/uFramerControl.h"
#include "platform/controls/uListControls.h"
#include "ui/framework/construction/uLayoutFactoryWrapper.h"
#include "ui/framework/construction/uPopupMenuControllers.h"
#include "ui/framework/construction/uValueParsers.h"
#include "ui/framework/construction/uViewPlacementControllers.h"
#include "ui/framework/uDialogControllers.h"
#include "ui/framework/uFormControllers.h"
#include "ui/framework/uFormView.h"
#include "ui/framework/uMenuView.h"
#include "ui/framework/uPopupMenuFactory.h"
#include "ui/framework/uSplitPane.h"
#include "ui/framework/uViewResources.h"
#include "ui/layer/adapters/uButtonEditView.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/adapters/uDataControlViews.h"
#include "ui/layer/adapters/uEditViews.h"
#include "ui/layer/adapters/uGridStateControllers.h"
#include "ui/layer/adapters/uListViews.h"
#include "ui/layer/adapters/uParamsInspectorExView.h"
#include "ui/layer/adapters/uParamsInspectorView.h"
#include "ui/layer/adapters/uSpeedButtonView.h"
#include "ui/layer/adapters/uTabControlView.h"
#include "ui/layer/adapters/uTreeViews.h"
#include "ui/layer/adapters/uViewControllers.h"
#include "ui/layer/forms/uClsTreeHandbookForm.h"
#include "ui/layer/forms/uControlForm.h"
#include "ui/layer/forms/uLayerResultForm.h"
#include "ui/layer/forms/uMultiNumericForm.h"
#include "ui/layer/forms/uSetUserPasswordForm.h"
#include "ui/layer/forms/uTruncTableOperationFormView.h"
#include "ui/layer/registration/uAlertControllers.h"
#include "ui/layer/registration/uCheckListControllers.h"
#include "ui/layer/registration/uDetailControllers.h"
#include "ui/layer/registration/uGridCopyDetailHandler.h"
#include "ui/layer/registration/uGridTotalsControllers.h"
#include "ui/layer/registration/uHighlightChangesInGrid.h"
#include "ui/layer/registration/uInterfaceBlockControllers.h"
#include "ui/layer/registration/uLayerDataControllers.h"
#include "ui/layer/registration/uLayerGridControllers.h"
#include "ui/layer/registration/uLayerVisualizerControllers.h"
#include "ui/layer/registration/uSplitPaneControllers.h"
#include "ui/layer/registration/uLayerModalForm.h"
#include "ui/layer/registration/uToolButtonControllers.h"
#include "ui/layer/registration/uWorkplaceDefFactory.h"

namespace mv {

namespace {

// A control of a standard class of the control-class registry.
TControlMaker Standard(const char* className) {
  // The maker keeps the bare pointer, so className must outlive it; the tables pass string
  // literals. Nothing is looked up until a control is wanted, so a table can be built before the
  // standard classes are registered.
  return [className] {
    // Runs ahead of the lookup each time, so the registry is filled whichever standard control is
    // asked for first.
    RegisterStandardControlClasses();
    // className must be one the registry knows, since its entry is used directly.
    return FindControlClass(className)->create();
  };
}

// A control of its own class, known by `className`.
template <class Control>
TControlMaker Own(const char* className) {
  // Only the pointer is captured here too. Control must be constructible without arguments;
  // TLayerModalForm fits because its owner defaults to null.
  return [className] {
    TControl* control = new Control();
    // Set on the finished object, so that one template serves controls of many classes. The name
    // has to equal the row's controlClass column, which stands for what ClassName gives.
    control->SetClassName(className);
    return control;
  };
}

// Turns an adapter class into a maker that wraps a control already made. View must convert to
// TControlView; a kind that needs no adapter class of its own passes TControlView itself, as the
// label and check box rows do.
template <class View>
TViewMaker Adapter() {
  // The return type is spelled out so that each View comes back as the base pointer TViewMaker
  // works with, whatever class the row names.
  return [](TControl* control) -> ComPtr<TControlView> { return MakeCom<View>(control, true); };
}

// Forwards to the header's template under a short name, so that a row of the table shows its
// lifetime at its start: Shared here, PerLookup below.
template <class Controller>
TUiControllerRow Shared(const char* name) {
  return SharedUiController<Controller>(name);
}

// A controller that keeps state for whoever looked it up: a new instance per lookup.
template <class Controller>
TUiControllerRow PerLookup(const char* name) {
  // The closing true makes RegisterUiControllers register the maker itself instead of one finished
  // object. The instance passes through IController before it becomes an IUnknown, as in
  // SharedUiController, so both lifetimes hand out the same interface.
  return {name, [] { return ComPtr<IUnknown>(ComPtr<IController>(MakeCom<Controller>())); }, true};
}

// Registers up to three names per row. The check box row gives "TCheckBox" and
// "_Платформа.Представления.Чек" for the bare control and "Платформа.Представления.Чек" for the
// adapter. The row "Платформа.Представления.ПанельПараметровНовая" has underClassName false, so it
// gives only the last two.
void RegisterViewKinds() {
  ComPtr<IDynamicObjectFactory> views = EnsureViewsFactory();
  // Registered by hand because no row carries this name: the form kind's control class is
  // TLayerModalForm, so the loop below adds that name and not "TForm".
  views->RegisterClass("TForm", MakeCom<TControlsFactory>(Standard("TForm")));
  for (const TViewKindRow& row : LayerViewKinds()) {
    // The class name and the underscored kind get the same maker, so a lookup by either one leads
    // to the same class of control.
    if (row.underClassName) views->RegisterClass(row.controlClass, MakeCom<TControlsFactory>(row.makeControl));
    // The underscore keeps the bare control's name apart from the adapter's, which takes the kind
    // unchanged on the next line.
    views->RegisterClass(std::string("_") + row.kind, MakeCom<TControlsFactory>(row.makeControl));
    if (row.makeView) views->RegisterClass(row.kind, MakeCom<TControlViewsFactory>(row.makeView));
  }
}

}  // namespace

// Walks the rows once. If making a shared controller fails, the rows before it stay registered and
// the later ones are not reached. Each row needs a filled make, whatever its lifetime.
void RegisterUiControllers(std::span<const TUiControllerRow> rows) {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  for (const TUiControllerRow& row : rows) {
    // The maker is copied into the callback, so the registration does not depend on the span once
    // this function has returned. The lookup's parameters are dropped here: a controller gets its
    // values later, through Execute. The other branch calls make at once and registers that one
    // object.
    if (row.perLookup) registrator->RegisterClass(row.name, [make = row.make](IParamValues*) { return make(); });
    else registrator->RegisterInstance(row.name, row.make());
  }
}

// The table is built on the first call and lives until the program ends, so the span may be kept,
// and the names in it, being literals, stay valid with it.
std::span<const TViewKindRow> LayerViewKinds() {
  // Columns: view kind, control class name, control maker, adapter maker, and whether the class
  // name is registered as well. Standard takes the class from the control-class registry; Own
  // constructs it directly and names it, so an Own row states its class name twice and both must
  // agree. The two menu controls and the operations form have lambdas of their own, which set no
  // class name here.
  static const TViewKindRow kinds[] = {
      {"Платформа.Представления.Форма", "TLayerModalForm", Own<TLayerModalForm>("TLayerModalForm"),
       Adapter<TFormView>(), true},
      {"Платформа.Представления.Панель", "TPanel", Standard("TPanel"), Adapter<TControlCompositeView>(), true},
      {"Платформа.Представления.Кнопка", "TButton", Standard("TButton"), Adapter<TButtonView>(), true},
      {"Платформа.Представления.ПанельИнструментов.Кнопка", "TToolButton", Standard("TToolButton"),
       Adapter<TToolButtonView>(), true},
      {"Платформа.Представления.КнопкаСКартинкой", "TSpeedButton", Standard("TSpeedButton"), Adapter<TSpeedButtonView>(),
       true},
      {"Платформа.Представления.ОкноВвода", "TEdit", Standard("TEdit"), Adapter<TEditView>(), true},
      {"Платформа.Представления.Метка", "TLabel", Standard("TLabel"), Adapter<TControlView>(), true},
      {"Платформа.Представления.Чек", "TCheckBox", Standard("TCheckBox"), Adapter<TControlView>(), true},
      {"Платформа.Представления.КнопкаВыбора", "TRadioButton", Standard("TRadioButton"), Adapter<TControlView>(), true},
      {"Платформа.Представления.ОкноСписка", "TListBox", Standard("TListBox"), Adapter<TListBoxView>(), true},
      {"Платформа.Представления.ОкноСпискаЧек", "TCheckListBox", Own<TCheckListBox>("TCheckListBox"),
       Adapter<TCheckBoxListView>(), true},
      {"Платформа.Представления.ОкноВводаСВыбором", "TComboBox", Standard("TComboBox"), Adapter<TComboBoxView>(), true},
      {"Платформа.Представления.Прокрутка", "TScrollBar", Standard("TScrollBar"), Adapter<TControlView>(), true},
      {"Платформа.Представления.Грид", "TCoolGrid", Own<TCoolGrid>("TCoolGrid"), Adapter<TCoolGridView>(), true},
      {"Платформа.Представления.Грид.КнопкаУправления", "TGridToolButton", Own<TGridToolButton>("TGridToolButton"),
       Adapter<TGridToolButtonView>(), true},
      {"Платформа.Представления.ПанельИнструментов", "TToolBar", Standard("TToolBar"), Adapter<TToolBarView>(), true},
      {"Платформа.Представления.РасширеннаяПанельИнструментов", "TCoolBar", Own<TCoolBar>("TCoolBar"),
       Adapter<TControlCompositeView>(), true},
      {"Платформа.Представления.ПанельСтатуса", "TStatusBar", Standard("TStatusBar"), Adapter<TStatusBarView>(), true},
      {"Платформа.Представления.НавигаторДанных", "TDBNavigatorEx", Own<TDBNavigatorEx>("TDBNavigatorEx"),
       Adapter<TDBNavigatorView>(), true},
      {"Платформа.Представления.ДеревоБлоков", "TBlockTree", Own<TBlockTree>("TBlockTree"), Adapter<TBlockTreeView>(),
       true},
      {"Платформа.Представления.КонтейнерРазделитель", "TSplitPane", Own<TSplitPane>("TSplitPane"),
       Adapter<TControlCompositeView>(), true},
      {"Платформа.Представления.Дерево", "TTreeView", Standard("TTreeView"), Adapter<TStdTreeView>(), true},
      {"Платформа.Представления.РедакторТекста", "TMemo", Standard("TMemo"), Adapter<TMemoView>(), true},
      {"Платформа.Представления.ОффисныйБраузер", "TFramerControl", Own<TFramerControl>("TFramerControl"),
       Adapter<TFramerView>(), true},
      {"Платформа.Представления.ПанельЗакладок", "TTabControl", Standard("TTabControl"), Adapter<TTabControlView>(),
       true},
      {"Платформа.Представления.ГлавноеМеню", "TMainMenuControl", [] { return new TMainMenuControl(); },
       Adapter<TMenuView>(), true},
      {"Платформа.Представления.КонтекстноеМеню", "TPopupMenuControl", [] { return new TPopupMenuControl(); },
       Adapter<TMenuView>(), true},
      {"Платформа.Представления.ПанельПараметров", "TParamsObjectInspector",
       Own<TParamsObjectInspector>("TParamsObjectInspector"), Adapter<TParamsObjectInspectorView>(), true},
      {"Платформа.Представления.ПанельПараметровНовая", "TParamsObjectInspectorEx",
       Own<TParamsObjectInspectorEx>("TParamsObjectInspectorEx"), Adapter<TParamsObjectInspectorExView>(), false},
      {"Платформа.Представления.КнопкаРедактор", "TButtonEdit", Own<TButtonEdit>("TButtonEdit"),
       Adapter<TButtonEditView>(), true},
      {"РеестрПоправок.ТаблицаБалансировкиПоправок.ПредставлениеРедакторСпискаОпераций", "TTruncTableOperationForm",
       [] { return static_cast<TControl*>(TTruncTableOperationForm::Create()); }, Adapter<TTruncTableOperationFormView>(),
       true},
  };
  // The array converts to a span over its rows in the order written, without copying them.
  return kinds;
}

// Built once on first use, like the view kinds. Building it makes no controller, since a row holds
// only a maker; the shared objects appear when RegisterUiControllers goes through the rows.
std::span<const TUiControllerRow> LayerUiControllers() {
  // Shared suits a controller that keeps nothing for its caller between two Execute calls, because
  // one object then answers for all who look it up. A controller that does keep something must be
  // PerLookup, as the change highlighter and the copy-detail handler are; as Shared, two grids
  // would work on the same state. Some names are constants, such as kShowAlertName, so that other
  // code can use the same text without repeating it.
  static const TUiControllerRow controllers[] = {
      Shared<TUnVisibleButtons>("Платформа.Представления.ОтключитьВидимостьКнопок"),
      Shared<TSaveLayerInQuestion>("Платформа.Слои.ЗапросНаСохранениеИзменений"),
      Shared<TSortDataInLayer>("Платформа.Слои.СортироватьДанные"),
      Shared<TGetImageIndexForControlRecord>("Платформа.Слои.Грид.ПолучениеИндексаКартинкиКонтроля"),
      Shared<TLayerApplyUpdates>("Платформа.Слои.ПринятьИзменения"),
      Shared<TLayerCancelUpdates>("Платформа.Слои.ОтменитьИзменения"),
      Shared<TLayerDetailsCount>("Платформа.Слои.ПолучитьКоличествоДетализаций"),
      Shared<TGridKeyMissionForLayer>("Платформа.Слои.Грид.ОбработкаДействияГрида"),
      Shared<TOpenLayerData>("Платформа.Слои.ОткрытьДанные"),
      Shared<TOpenLayerDataIfNotActive>("Платформа.Слои.ОткрытьДанныеЕслиНеОткрыты"),
      Shared<TCreateLayerVisualizer>("Платформа.Слои.СоздатьВизуализаторСлоя"),
      Shared<TLayerIsEmpty>("Платформа.Слои.ПроверитьСлойНаПустоту"),
      Shared<TShowTotalsLayerInGrid>("Платформа.Слои.Грид.ПоказатьИтогиВГриде"),
      Shared<TUpdateTotalInGrid>("Платформа.Слои.Грид.ОбновитьЗначениеИтогаВГриде"),
      Shared<TClearTotalsInGrid>("Платформа.Слои.Грид.ОчиститьИтогиВГриде"),
      Shared<TGetSelectionValuesInGrid>("Платформа.Слои.Грид.ПолучитьЗначенияПолейПоВыделеннымДокументам"),
      Shared<TShowDirDialog>(kShowDirDialogName),
      Shared<TShowOpenFileDialog>(kShowOpenFileDialogName),
      Shared<TViewSourceStringParser>("Платформа.Представления.ПарсерСтрокиИсточника"),
      Shared<TPlaceViewToCompositeView>("Платформа.Представления.ПоместитьПредставление"),
      Shared<TRemoveViewFromCompositeView>("Платформа.Представления.УбратьПредставление"),
      Shared<TInstallLayoutController>("Платформа.Представления.УстановитьРаскладку"),
      Shared<TLayoutContainerController>("Платформа.Представления.Раскладки.ВыполнитьРаскладку"),
      Shared<TConnectViewToModel>("Платформа.Представления.СвязатьСМоделью"),
      Shared<TRemoveVisualizer>("Платформа.Слои.УдалитьВизуализаторСлоя"),
      Shared<TFinalizeViewController>("Платформа.ФинализироватьПредставление"),
      Shared<TDestroyViewInCacheController>("Платформа.Представления.УдалитьПредставлениеВКэше"),
      Shared<TDisconnectGridFromData>("Платформа.Представления.Грид.ОтвязатьОтДанных"),
      Shared<TGetGridRecordCount>("Платформа.Представления.Грид.ПолучитьЧислоЗаписей"),
      Shared<TGridCheckModifyStatus>("Платформа.Представления.Грид.УточнитьСтатусИзменения"),
      Shared<TConnectGridToLayer>("Платформа.Слои.Грид.СвязатьСлойСГридом"),
      Shared<TDisconnectGridFromLayer>("Платформа.Слои.Грид.ОтвязатьСлойОтГрида"),
      Shared<TRefreshParamsInGridColumnTitles>("Платформа.Слои.Грид.ПодставитьКонстантыВЗаголовкиКолонок"),
      Shared<TCrystalTurnOn>("Платформа.Представления.Грид.КнопкаУправления.ЗажечьКристалл"),
      Shared<TCrystalTurnOff>("Платформа.Представления.Грид.КнопкаУправления.ПогаситьКристалл"),
      Shared<TDisconnectNavigatorFromData>("Платформа.Представления.Навигатор.ОтвязкаДанных"),
      Shared<TConnectNavigatorToLayer>("Платформа.Представления.Навигатор.ПривязкаДанныхКСлою"),
      Shared<TSetTextToStatusPanel>("Платформа.Представления.ПанельСтатуса.УстановкаТекста"),
      Shared<TDetailsBlockCreator>("Платформа.Интерфейсы.РедакторДокументов.Слои.ЗаполнитьСписокДетализаций"),
      Shared<TDetailsTabCreator>("Платформа.Интерфейсы.РедакторДокументов.Слои.ЗаполнитьТабыДетализаций"),
      Shared<TGetCurrentDetail>("Платформа.Интерфейсы.РедакторДокументов.Слои.ПолучитьТекущуюДеталь"),
      Shared<TGetCurrentDetailByID>("Платформа.Интерфейсы.РедакторДокументов.Слои.ПолучитьТекущуюДетальПоИД"),
      Shared<TInterfaceBlocksCreator>("Платформа.Интерфейсы.РабочиеМеста.ЗаполнитьБлоки"),
      Shared<TCreateDetailsCascadeEvent>(
          "Платформа.Интерфейсы.РедакторДокументов.Слои.ВызватьСобытиеСозданиеДетализации"),
      PerLookup<THighlightChangesInGrid>("Платформа.Интерфейсы.ПодсветкаИзмененийВСлое"),
      Shared<TShowAlertController>(kShowAlertName),
      Shared<TSaveAlertController>("Платформа.Подсказки.СохранитьТекст"),
      Shared<TGetAlertController>("Платформа.Подсказки.ПолучитьТекст"),
      Shared<TFlushAlertController>("Платформа.Подсказки.СброситьКонтекст"),
      Shared<TSetNoCopyGridColumn>("Платформа.Интерфейсы.НастроитьНекопируемыеПоляИнтерфейса"),
      Shared<TSetNameSpaceFilter>("Платформа.Разработка.УстановитьФильтрНаИнтерфейс"),
      Shared<TClearBlockTree>("Платформа.Представления.ДеревоБлоков.ОчиститьДеревоБлоков"),
      Shared<TGetCurrentInterfaceName>("Платформа.Интерфейсы.РабочиеМеста.ПолучитьИмяТекущегоИнтерфейса"),
      Shared<TClearTreeView>("Платформа.Представления.Дерево.Очистить"),
      Shared<TSetTextInLayer>("Платформа.Представления.РедакторТекста.ИзменитьЗначениеВПоле"),
      Shared<TSetMemoTextFromLayer>("Платформа.Представления.РедакторТекста.ВывестиЗначениеПоля"),
      Shared<TRefreshCurrentDetail>("Платформа.Интерфейсы.РедакторДокументов.Слои.ОбновитьТекущуюДеталь"),
      Shared<TAddTabInTabControl>("Платформа.Представления.ПанельЗакладок.ДобавитьЗакладку"),
      Shared<THighLightItemTabControl>("Платформа.Представления.ПанельЗакладок.ПодсветкаВкладки"),
      Shared<TPutItfAsDetailView>("Платформа.Интерфейсы.РедакторДокументов.ВыложитьИнтерфейсКакДеталь"),
      Shared<TGetLayerRefAtLevel>("Платформа.Интерфейсы.РедакторДокументов.Слои.ПолучитьСлойТекущейДетали"),
      Shared<TViewMenu>(kViewMenuControllerName),
      Shared<TShowPopupMenuForStrings>("Платформа.Представления.Меню.СоздатьИПоказатьМенюСНаборомСтрок"),
      Shared<TShowPopupMenuEx>("Платформа.Представления.Меню.СоздатьИПоказатьМенюРасширенное"),
      Shared<TToolButtonClick>("Платформа.Представления.ПанельИнструментов.Кнопка.НажатьКнопку"),
      Shared<TCoolGridSaveState>("Платформа.Представления.Грид.СохранитьСостояние"),
      Shared<TCoolGridLoadState>("Платформа.Представления.Грид.ЗагрузитьСостояние"),
      Shared<TCoolGridResetState>("Платформа.Представления.Грид.СброситьСостояние"),
      Shared<TCoolGridRefreshView>("Платформа.Представления.Грид.ОбновитьПредставление"),
      Shared<TCoolGridCalcSelectionSumms>("Платформа.Представления.Грид.ПересчитатьСуммуВыделенныхЗаписей"),
      Shared<TLoadToolBarImagesController>("Платформа.Представления.ПанельИнструментов.ЗагрузитьКартинки"),
      Shared<TChangeDetailButtonHint>("Платформа.Интерфейсы.РедакторДокументов.НастроитьКнопкуДетализации"),
      Shared<TBtnEditSetCheckStateListController>("Платформа.Представления.КнопкаРедактор.УстановитьЧекВСписке"),
      Shared<TBtnEditGetCheckStateListController>("Платформа.Представления.КнопкаРедактор.ПолучитьЧекВСписке"),
      Shared<TCreateCheckListController>("Платформа.Представления.ОкноСпискаЧек.СоздатьСписокЧек"),
      Shared<TCollapseParentSplitsIfNeeded>(
          "Платформа.Интерфейсы.РедакторДокументов.СкрытьДетализацииВерхнегоУровняЕслиНужно"),
      Shared<TButtonResetFilter>("Платформа.Представления.Грид.КнопкаСбросаФильтров"),
      Shared<TButtonVisibleResetFilter>("Платформа.Представления.Грид.ВидимостьКнопкиСбросаФильтраНаГриде"),
      PerLookup<TGridCopyDetailHandler>("Платформа.Представление.Грид.ОбработчикиКопированияДетали"),
  };
  return controllers;
}

// Stores one callback per name in the root object factory, so a form is made when it is asked for
// and not before. Each callback hands the form out through an interface, so the asker needs the
// interface and the name but not the form's class.
void RegisterLayerForms() {
  ComPtr<IClassRegistrator> registrator = ObjectFactory()->Registrator();
  // The new object becomes an ILayerResultView first and only then an IUnknown. The same two steps
  // repeat below, each with the interface that belongs to the name.
  registrator->RegisterClass(kLayerResultViewName, [](IParamValues*) {
    return ComPtr<IUnknown>(ComPtr<ILayerResultView>(MakeCom<TLayerResultForm>()));
  });
  registrator->RegisterClass(kControlFormName, [](IParamValues*) {
    return ComPtr<IUnknown>(ComPtr<IControlForm>(MakeCom<TfControlForm>()));
  });
  registrator->RegisterClass(kSetUserPasswordFormName, [](IParamValues*) {
    return ComPtr<IUnknown>(ComPtr<ISetUserPasswordForm>(MakeCom<TSetUserPasswordDialog>()));
  });
  registrator->RegisterClass(kMultiNumericFormName, [](IParamValues*) {
    return ComPtr<IUnknown>(ComPtr<IMultiNumericForm>(MakeCom<TMultiNumericDialog>()));
  });
  // The one entry here that reads the lookup's parameters; the others ignore them.
  registrator->RegisterClass(kHandbookFormName, [](IParamValues* params) {
    // Null parameters, a missing "Контрольная" and a value for which AsBoolOr falls back to its
    // default all give false. The tests run from left to right, so params is not touched when it
    // is null.
    const bool control = params && params->HasValue("Контрольная") && params->Get_Value("Контрольная").AsBoolOr(false);
    // The flag is a constructor argument, so the asker must put it in the lookup's parameters; it
    // is not read from them afterwards.
    return ComPtr<IUnknown>(ComPtr<IHandbookForm>(MakeCom<TfLayerHandbookForm>(control)));
  });
  registrator->RegisterClass(kClsTreeHandbookFormName, [](IParamValues*) {
    return ComPtr<IUnknown>(ComPtr<IClsTreeHandbookForm>(MakeCom<TfClsTreeHandbookForm>()));
  });
  // A root layer's reporter: its saves show in a progress window when RunWithCommitProgress runs them.
  registrator->RegisterClass(kLayerCommitProgressName, [](IParamValues*) {
    // Each lookup makes its own reporter, so two saves that each look one up do not report into
    // the same object.
    return ComPtr<IUnknown>(ComPtr<ILayerCommitProgress>(MakeCom<TLayerCommitProgress>()));
  });
}

// Runs the steps one after another with no undoing: if one throws, what the earlier steps put into
// the factories stays there and the later steps do not run.
void RegisterLayerViews() {
  RegisterLayoutsFactory();
  RegisterViewKinds();
  RegisterFictiveForm();
  // A finished object is registered here, not a maker, so lookups of this name share one holder.
  // The holder takes ownership of the TStaticSet through the unique_ptr.
  ObjectFactory()->RegisterObject(kFictiveDatasetName, MakeCom<TDataSetHolder>(std::make_unique<TStaticSet>()));
  // The shared controllers are constructed during this call, after the layouts, view kinds and
  // fictive objects are registered. Their constructors must therefore not look up anything that
  // the steps below register.
  RegisterUiControllers(LayerUiControllers());
  RegisterViewResources();
  RegisterFormControllers();
  ObjectFactory()->RegisterFactory(kWorkplaceDefsFactoryName, MakeCom<TWorkplaceDefFactory>(), "Описания.РабочиеМеста");
  // Only callbacks are stored, so no form or dialog is constructed while the registration runs.
  RegisterLayerForms();
}

}  // namespace mv
