// The layer user interface's registration on a started engine (screens_fixture.sql): view kinds
// by name, bare controls, layout managers, the controllers' instances, the fictive objects, the
// modal form as a view host and the workplace descriptions.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <string_view>
#include <vector>

#include "controllers/uSetUserPasswordFormItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/layer/uMultiNumericFormItf.h"
#include "engine/manager/uLayersManagerRegistrations.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/uDataSetHolder.h"
#include "platform/controls/uFictiveForm.h"
#include "platform/controls/uStdControls.h"
#include "ui/framework/construction/tests/uScreenTestSupport.h"
#include "ui/framework/construction/uLayoutFactoryWrapper.h"
#include "ui/framework/construction/uPopupMenuControllers.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/registration/uLayerModalForm.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"
#include "ui/layer/registration/uWorkplaceDefFactory.h"

using namespace mv;
using namespace mv::testing;

namespace {

using LayerRegistration = ScreenTest;

// A missing row and a row whose procedure is null fail alike: the flag starts false and is set
// only from the matching row's pointer.
TEST_F(LayerRegistration, TheStartUpFillsTheTablesSlot) {
  bool installed = false;
  for (const auto& procedure : RegistrationProcedures())
    if (std::string(procedure.name) == "RegisterLayerViews") installed = procedure.run != nullptr;
  EXPECT_TRUE(installed);
}

TEST_F(LayerRegistration, EveryViewKindIsItsAdapterOverANewControl) {
  // Several kinds share an adapter: labels, check boxes, radio buttons and scroll bars all answer
  // TControlView. The adapter's name alone would not show a kind bound to the wrong control, so
  // each row also names the control's class.
  struct Case {
    const char *kind, *adapter, *control;
  };
  const Case cases[] = {
      {"Платформа.Представления.Панель", "TControlCompositeView", "TPanel"},
      {"Платформа.Представления.Кнопка", "TButtonView", "TButton"},
      {"Платформа.Представления.ПанельИнструментов.Кнопка", "TToolButtonView", "TToolButton"},
      {"Платформа.Представления.КнопкаСКартинкой", "TSpeedButtonView", "TSpeedButton"},
      {"Платформа.Представления.ОкноВвода", "TEditView", "TEdit"},
      {"Платформа.Представления.Метка", "TControlView", "TLabel"},
      {"Платформа.Представления.Чек", "TControlView", "TCheckBox"},
      {"Платформа.Представления.КнопкаВыбора", "TControlView", "TRadioButton"},
      {"Платформа.Представления.ОкноСписка", "TListBoxView", "TListBox"},
      {"Платформа.Представления.ОкноСпискаЧек", "TCheckBoxListView", "TCheckListBox"},
      {"Платформа.Представления.ОкноВводаСВыбором", "TComboBoxView", "TComboBox"},
      {"Платформа.Представления.Прокрутка", "TControlView", "TScrollBar"},
      {"Платформа.Представления.Грид", "TCoolGridView", "TCoolGrid"},
      {"Платформа.Представления.Грид.КнопкаУправления", "TGridToolButtonView", "TGridToolButton"},
      {"Платформа.Представления.ПанельИнструментов", "TToolBarView", "TToolBar"},
      {"Платформа.Представления.РасширеннаяПанельИнструментов", "TControlCompositeView", "TCoolBar"},
      {"Платформа.Представления.ПанельСтатуса", "TStatusBarView", "TStatusBar"},
      {"Платформа.Представления.НавигаторДанных", "TDBNavigatorView", "TDBNavigatorEx"},
      {"Платформа.Представления.ДеревоБлоков", "TBlockTreeView", "TBlockTree"},
      {"Платформа.Представления.КонтейнерРазделитель", "TControlCompositeView", "TSplitPane"},
      {"Платформа.Представления.Дерево", "TStdTreeView", "TTreeView"},
      {"Платформа.Представления.РедакторТекста", "TMemoView", "TMemo"},
      {"Платформа.Представления.ОффисныйБраузер", "TFramerView", "TFramerControl"},
      {"Платформа.Представления.ПанельЗакладок", "TTabControlView", "TTabControl"},
      {"Платформа.Представления.ГлавноеМеню", "TMenuView", "TMainMenuControl"},
      {"Платформа.Представления.КонтекстноеМеню", "TMenuView", "TPopupMenuControl"},
      {"Платформа.Представления.ПанельПараметров", "TParamsObjectInspectorView", "TParamsObjectInspector"},
      {"Платформа.Представления.КнопкаРедактор", "TButtonEditView", "TButtonEdit"},
  };
  for (const Case& c : cases) {
    auto view = CreateObjectAs<IView>(c.kind);
    // Stops the test at the first kind that gives no view, because the next lines dereference it.
    ASSERT_TRUE(view) << c.kind;
    EXPECT_EQ(view->GetClass(), c.adapter) << c.kind;
    TControl* control = view.As<IViewControl>()->GetControl();
    EXPECT_EQ(control->ClassName(), c.control) << c.kind;
    // The first view is finalized only at the end of the pass, so its control is still there while
    // a second one is made. Different addresses therefore mean different controls, not a reused
    // block of memory.
    EXPECT_NE(CreateObjectAs<IView>(c.kind).As<IViewControl>()->GetControl(), control) << c.kind;
    // The control alone, under "_" + kind and under its class name.
    for (const std::string& name : {std::string("_") + c.kind, std::string(c.control)}) {
      // For the button kind the two names are "_Платформа.Представления.Кнопка" and "TButton".
      // Both must give a holder of a TButton, without the adapter.
      auto holder = CreateObjectAs<IControlHolder>(name);
      ASSERT_TRUE(holder) << name;
      EXPECT_EQ(holder->GetControl()->ClassName(), c.control) << name;
    }
    view->Finalize();
  }
  // ClassName() is only what a control reports about itself; the casts check the real C++ type.
  // The modal form is checked here and not in the table, since it is asked for as a control holder
  // and not as a view.
  EXPECT_TRUE(dynamic_cast<TCoolGrid*>(CreateObjectAs<IControlHolder>("TCoolGrid")->GetControl()));
  EXPECT_TRUE(dynamic_cast<TLayerModalForm*>(CreateObjectAs<IControlHolder>("_Платформа.Представления.Форма")->GetControl()));
  EXPECT_TRUE(dynamic_cast<TLayerModalForm*>(CreateObjectAs<IControlHolder>("TLayerModalForm")->GetControl()));
}

// This kind can't be a row of the table above, whose loop expects each control to be found by its
// class name too. Here the "_" name gives a holder and the class name gives an empty pointer.
TEST_F(LayerRegistration, TheNewerParameterPanelsControlIsNotKnownByItsClassName) {
  auto view = CreateObjectAs<IView>("Платформа.Представления.ПанельПараметровНовая");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->GetClass(), "TParamsObjectInspectorExView");
  EXPECT_EQ(view.As<IViewControl>()->GetControl()->ClassName(), "TParamsObjectInspectorEx");
  view->Finalize();
  EXPECT_TRUE(CreateObjectAs<IControlHolder>("_Платформа.Представления.ПанельПараметровНовая"));
  EXPECT_FALSE(CreateObjectAs<IControlHolder>("TParamsObjectInspectorEx"));
}

TEST_F(LayerRegistration, TheDialogsEngineCodeAsksForAreNewPerLookup) {
  auto password = CreateObjectAs<ISetUserPasswordForm>(kSetUserPasswordFormName);
  ASSERT_TRUE(password);
  // The first form is still held by `password`, so a second lookup can't return the same address
  // unless it returns the same object.
  EXPECT_NE(CreateObjectAs<ISetUserPasswordForm>(kSetUserPasswordFormName).Get(), password.Get());
  EXPECT_TRUE(CreateObjectAs<IMultiNumericForm>(kMultiNumericFormName));
}

TEST_F(LayerRegistration, PlainControlsServeAsViewsOnlyAsFarAsTheyCan) {
  auto label = CreateObjectAs<IView>("TLabel");
  ASSERT_TRUE(label) << "a plain control asked as a view is wrapped";
  // The wrapper must say the same whether it is queried afterwards or asked for the interface at
  // creation: a label is no composite view either way. A lookup for an interface the object can't
  // serve gives an empty pointer and does not throw, as the panel asked as a controller shows.
  EXPECT_FALSE(label.As<ICompositeView>());
  EXPECT_FALSE(CreateObjectAs<ICompositeView>("TLabel")) << "a control that holds none is no composite view";
  EXPECT_TRUE(CreateObjectAs<ICompositeView>("TPanel"));
  EXPECT_FALSE(CreateObjectAs<IController>("TPanel"));
  // Calling the child factory directly, with no interface named, raises even for a kind it knows.
  // Views are obtained by asking for an interface, as the lines above do.
  EXPECT_THROW(ViewsFactory()->FindChild("Платформа.Представления.Грид")->CreateObject("Платформа.Представления.Грид"),
               ENotImplemented);
}

TEST_F(LayerRegistration, ControllersAreSharedUnlessTheirRowSaysPerLookup) {
  for (const TUiControllerRow& row : LayerUiControllers()) {
    // Held through the second lookup, so that a per-lookup controller can't be freed and its
    // successor built at the same address, which would make the two look shared.
    ComPtr<IController> first = CreateController(row.name);
    // The `else` can follow without braces because the gtest macros are written to be used as a
    // single statement; other statements put here would need braces.
    if (row.perLookup) EXPECT_NE(CreateController(row.name).Get(), first.Get()) << row.name;
    else EXPECT_EQ(CreateController(row.name).Get(), first.Get()) << row.name;
  }
  // A row made for the test checks the per-lookup case whatever rows the real table has. Its last
  // field is the perLookup flag.
  const TUiControllerRow perLookup[] = {
      {"Тест.КаждыйРаз", [] { return ComPtr<IUnknown>(ComPtr<IController>(MakeCom<TShowPopupMenuEx>())); }, true}};
  RegisterUiControllers(perLookup);
  // Both temporary pointers live until the comparison is done, so the two controllers exist at the
  // same time and their addresses can be compared.
  EXPECT_NE(CreateController("Тест.КаждыйРаз").Get(), CreateController("Тест.КаждыйРаз").Get());
}

// The menu controllers are registered between the detail's layer and the tool button's click,
// the view's own menu first.
TEST_F(LayerRegistration, TheMenuControllersStandInTheirOrder) {
  std::vector<std::string> names;
  // Collected as strings, so that the search and the comparison below work on the text of the
  // names and not on pointers.
  for (const TUiControllerRow& row : LayerUiControllers()) names.push_back(row.name);
  const auto from =
      std::find(names.begin(), names.end(), "Платформа.Интерфейсы.РедакторДокументов.Слои.ПолучитьСлойТекущейДетали");
  // If the first name is not found, `from` equals end() and the distance is 0. The assertion then
  // stops the test before `from + 5` runs past the end of the vector.
  ASSERT_GE(std::distance(from, names.end()), 5);
  EXPECT_EQ(std::vector<std::string>(from, from + 5),
            (std::vector<std::string>{"Платформа.Интерфейсы.РедакторДокументов.Слои.ПолучитьСлойТекущейДетали",
                                      "Платформа.Представления.Меню.УстановитьКонтекстноеМеню",
                                      "Платформа.Представления.Меню.СоздатьИПоказатьМенюСНаборомСтрок",
                                      "Платформа.Представления.Меню.СоздатьИПоказатьМенюРасширенное",
                                      "Платформа.Представления.ПанельИнструментов.Кнопка.НажатьКнопку"}));
}

// The source string is a key here: "Значение" holds "Ключ", "ИсходныйОбъект" holds the map to look
// it up in, and "Результат" must be the very object stored under that key, not a copy.
TEST_F(LayerRegistration, TheSourceParserControllerReadsFromItsObject) {
  auto context = MakeCom<TInterfaceMap>();
  auto value = MakeCom<TInterfaceMap>();
  context->Put("Ключ", value);
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("Значение", "Ключ");
  params->Set_AsItf("ИсходныйОбъект", context);
  CreateController("Платформа.Представления.ПарсерСтрокиИсточника")->Execute(params.Get());
  // Both sides are compared as IUnknown, because pointers to different interfaces of one object
  // need not be equal.
  EXPECT_EQ(params->Get_AsItf("Результат").Get(), ComPtr<IUnknown>(value).Get());
}

TEST_F(LayerRegistration, LayoutManagersByNameAndTheFictiveObjects) {
  ComPtr<ILayoutFactory> layouts = LayoutsFactory();
  ComPtr<ILayoutManager> border = layouts->GetLayoutManager("Платформа.Представления.РаскладчикПоБордюрам");
  ASSERT_TRUE(border);
  EXPECT_NE(layouts->GetLayoutManager("Платформа.Представления.РаскладчикПоБордюрам").Get(), border.Get())
      << "every lookup is a new manager";
  // Unlike CreateObjectAs, which gives an empty pointer for an unknown name, this factory raises.
  EXPECT_THROW(layouts->GetLayoutManager("Нет"), EBaseException);
  auto dynamic = ObjectFactory()->GetFactory(kLayoutsFactoryName);
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kLayoutsFactoryName), "Раскладки");
  // Reached through the object factory, the layouts factory lists its names but refuses
  // CreateObject even for a name it lists; managers come from GetLayoutManager.
  EXPECT_THROW(dynamic->CreateObject("Платформа.Представления.РаскладчикПоБордюрам"), ECreateObjectNotSupported);
  // The border manager stands twice, first as a registered name and last from the metadata. The
  // two sources are joined in that order and duplicates are kept.
  EXPECT_EQ(dynamic->GetSupportedClassNames(),
            (std::vector<std::string>{"Платформа.Представления.РаскладчикПоБордюрам",
                                      "Платформа.Представления.РаскладчикПанелиИнструментов",
                                      "Платформа.Представления.РаскладчикДвойнойПанели",
                                      "Платформа.Представления.РаскладчикПанелейИнструментов",
                                      "Платформа.Представления.РаскладчикПоБордюрам"}))
      << "the registered names, then the metadata's";

  TWinControl* form = FictiveForm();
  ASSERT_TRUE(form);
  EXPECT_FALSE(form->Widget()->isVisible());
  EXPECT_TRUE(CreateObjectAs<IDataSetHolder>(kFictiveDatasetName));
}

// The controls are nested as form, tab control, page, editor and grid. The key is pressed in the
// innermost one, so the tab can only move if the press is handled on behalf of the tab control
// above it. With two tabs, one step from the first gives index 1.
TEST_F(LayerRegistration, CtrlBracketInAModalFormStepsTheDetailTab) {
  auto* form = static_cast<TLayerModalForm*>(CreateControlByName("_Платформа.Представления.Форма"));
  auto* tabs = new TTabControl(form);
  tabs->SetName("syelyektordyetalizacii");
  for (const char* tab : {"Первая", "Вторая"}) tabs->Tabs()->addTab(tab);
  auto* page = new TPanel(tabs);
  auto* editor = new TPanel(page);
  editor->SetName("ryedaktortablicy");
  auto* grid = new TCoolGrid(editor);
  grid->SetName("grid");
  auto view = MakeCom<TCoolGridView>(grid, false);

  QTest::keyClick(grid->View(), Qt::Key_BracketRight, Qt::ControlModifier);
  // Lets work queued by the key press run before the index is read. After the second key press
  // this matters just as much: without it a late change would go unnoticed.
  QApplication::processEvents();
  EXPECT_EQ(tabs->TabIndex(), 1);
  QTest::keyClick(grid->View(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(tabs->TabIndex(), 1) << "the host command changes nothing here";
  EXPECT_FALSE(form->Widget()->isVisible());
  // The adapter works on a grid that sits inside the form, so it is finalized while the grid still
  // exists, before the form's widget is deleted.
  view->Finalize();
  delete form->Widget();
}

TEST_F(LayerRegistration, WorkplaceDescriptionsByName) {
  auto factory = ObjectFactory()->GetFactory(kWorkplaceDefsFactoryName);
  ASSERT_TRUE(factory);
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kWorkplaceDefsFactoryName), "Описания.РабочиеМеста");
  // Answers -1 when there is no layer at all, which keeps that case apart from 0, a layer without
  // records. An unknown name gives 0: a layer is still made, but it is empty.
  auto rows = [&](const std::string& name) {
    auto layer = CreateObjectAs<ILayer>(name, nullptr, factory.Get());
    return layer ? layer->GetData()->RecordCount() : -1;
  };
  EXPECT_EQ(rows("Бюджет"), 1);
  EXPECT_EQ(rows("Нет такого"), 0);
  EXPECT_EQ(rows("x' or 1=1 or 'a'='a"), 0) << "the name is a bound value, not SQL";
  EXPECT_NE(CreateObjectAs<ILayer>("Бюджет", nullptr, factory.Get()).Get(),
            CreateObjectAs<ILayer>("Бюджет", nullptr, factory.Get()).Get());
  // The factory says yes to any name, so SupportsClass does not tell whether a description exists;
  // the record count or the list of names does. This is also why root lookups must not reach it:
  // it would claim every name.
  EXPECT_TRUE(factory->SupportsClass("Бюджет"));
  EXPECT_TRUE(factory->SupportsClass("что угодно"));
  EXPECT_EQ(factory->GetSupportedClassNames(), (std::vector<std::string>{"Бюджет", "Отчеты"}));
  EXPECT_FALSE(ObjectFactory()->SupportsClass("Отчеты")) << "names asked at the root do not come here";
  // Descriptions are created only by asking for a layer with this factory passed in, as `rows`
  // does. A bare CreateObject raises, and so does asking for a registrator.
  EXPECT_THROW(factory->CreateObject("Бюджет"), ECreateObjectNotSupported);
  EXPECT_EQ(ScreenTest::MessageOf([&] { factory->Registrator(); }), "Не реализовано");
}

}  // namespace
