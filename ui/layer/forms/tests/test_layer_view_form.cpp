// The layer view form, its modal window and the user's grid settings on a throw-away database:
// a layer of incomes with a money field, control rules and the optional system columns.

#include <gtest/gtest.h>

#include <functional>

#include "engine/components/uProjectUtils.h"
#include "engine/components/uVariablesUtils.h"
#include "platform/belmaro/uProperties.h"
#include "platform/tarvel5/uVariables.h"
#include "engine/fields/uLayerCalculator.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostUsers.h"
#include "platform/zelmar5/uQueryManager.h"
#include "ui/controls/uForm.h"
#include "ui/framework/uUserInterfaceRegistrations.h"
#include "ui/layer/forms/uLayerRemoteReg.h"
#include "ui/layer/forms/uLayerResultForm.h"
#include "ui/layer/forms/uLayerViewForm.h"

namespace mv {
namespace {

constexpr const char* kFixture = R"(
CREATE TABLE INCOMES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), AMOUNT NUMERIC(18,2), Author VARCHAR(40),
  LayerVersion INTEGER, ControlResult INTEGER, ControlMessage VARCHAR(255));
INSERT INTO INCOMES (ID, CODE, AMOUNT) VALUES (5, '0101', 100);
INSERT INTO INCOMES (ID, CODE, AMOUNT) VALUES (6, '0102', 200);
INSERT INTO INCOMES (ID, CODE, AMOUNT) VALUES (7, '0103', 300);
INSERT INTO INCOMES (ID, CODE, AMOUNT) VALUES (8, '0104', 400);
INSERT INTO INCOMES (ID, CODE, AMOUNT) VALUES (9, '0105', -500);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'Доходы', 'INCOMES', 'Бюджет.Доходы');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (8, 'Доходы Х', 'INCOMES', 'Бюджет.Доходы.Х');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9, 'Коды', 'INCOMES', 'Коды');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (71, 7, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (72, 7, 'Код', 'CODE', 3, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (73, 7, 'Сумма', 'AMOUNT', 4, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (74, 7, 'Author', 'Author', 3, 4, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (75, 7, 'LayerVersion', 'LayerVersion', 1, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (76, 7, 'ControlResult', 'ControlResult', 1, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (77, 7, 'ControlMessage', 'ControlMessage', 3, 4, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (81, 8, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (82, 8, 'Код', 'CODE', 3, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (91, 9, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (92, 9, 'Код', 'CODE', 3, 1, 40);
INSERT INTO LayerControlRules (RecordIndex, ControlRule, ControlMessage, SoftControl) VALUES (7, 'Сумма > 0', 'Сумма не положительна', 0);
)";

class LayerViewFormTest : public ::testing::Test {
 protected:
  LayerViewFormTest() {
    project_ = testing::TestHostProject(db_, "tester", dialogs_);
    testing::RegisterTestUser(db_);
    InstallUserInterfaceRegistrations();
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    view_ = new TfLayerView();
    window_.reset(view_->Widget());
  }
  ~LayerViewFormTest() override {
    SetModalRunner(nullptr);
    window_.reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  ComPtr<ILayer> Open(const char* alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, false);
    return layer;
  }
  bool OnBar(TControl* button) const { return button->Parent() == view_->tbLayerView; }
  bool ColumnVisible(const char* field) const {
    TCoolGridColumn* column = view_->cgLayerView->ColumnByFieldName(field);
    return column && column->Visible();
  }
  ComPtr<IRegistryNode> Registry(const std::string& path) { return project_->Root()->FindNode(path); }
  std::string UserNode() { return "Бюджет\\Пользователи\\" + OperatingSystemLogin() + "\\Слои\\"; }

  TestDatabase db_{kFixture};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  TfLayerView* view_;
  std::unique_ptr<QWidget> window_;
};

TEST_F(LayerViewFormTest, OptionsOfferTheButtonsAndColumnsTheLayerCanUse) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  view_->SetLayer(layer, 0);
  ASSERT_TRUE(view_->cgLayerView->ColumnByFieldName("ControlMessage"));
  for (TControl* button : std::initializer_list<TControl*>{view_->tbDivider2, view_->btnCalc, view_->btnCheckLayer,
                                                           view_->tbDivider3, view_->btnExportData, view_->btnImportData,
                                                           view_->tbDivider4, view_->btnLayerRemoteReg})
    EXPECT_FALSE(OnBar(button)) << button->Name();
  for (const char* field : {"ControlMessage", "Author", "LayerVersion"}) EXPECT_FALSE(ColumnVisible(field)) << field;
  EXPECT_TRUE(ColumnVisible("Сумма"));
  EXPECT_EQ(view_->sbLayer->PanelText(1), "5");
  EXPECT_EQ(view_->sbLayer->PanelText(3), "---");

  view_->SetLayer(layer, 243);
  for (TControl* button : std::initializer_list<TControl*>{view_->tbDivider2, view_->btnCalc, view_->btnCheckLayer,
                                                           view_->btnLayerRemoteReg})
    EXPECT_TRUE(OnBar(button)) << button->Name();
  EXPECT_FALSE(OnBar(view_->tbDivider4)) << "no exchange button is shown";
  EXPECT_FALSE(OnBar(view_->btnExportData));
  for (const char* field : {"ControlMessage", "Author", "LayerVersion"}) EXPECT_TRUE(ColumnVisible(field)) << field;

  view_->SetLayer(Open("Коды"), 243);  // no money field, no rules
  EXPECT_FALSE(OnBar(view_->btnCalc));
  EXPECT_FALSE(OnBar(view_->btnCheckLayer));
  EXPECT_TRUE(OnBar(view_->btnLayerRemoteReg));
  view_->SetLayer(nullptr, 0);
  EXPECT_EQ(view_->sbLayer->PanelText(1), "---");
  EXPECT_FALSE(view_->btnCalc->Enabled());
}

TEST_F(LayerViewFormTest, ExportSeesOnlyTheMarkedRecordsAndTheOldFilterAfter) {
  ComPtr<IRegistryNode> node = project_->Root()->CreateNode("Бюджет\\Ресурсы\\Макросы\\Слои\\ЭкспортИмпортДанных\\Экспорт");
  node->SetValueType(rvtMacro);
  node->SetValue(Variant(std::string(
      "Экспорт(П: вариант);\nпеременные К, Д: вариант;\nначало\n  К := П.Значение(\"LayerContext\");\n"
      "  Д := П.Значение(\"LayerData\");\n  К.Значение(\"Строк\") := Д.RecordCount;\nконец.")));
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  TStaticSet& data = *layer->GetData();
  data.SetFilter("ID > 5");
  data.SetFiltered(true);
  view_->SetLayer(layer, 0);
  QAction* item = view_->pmExportData.addAction("Экспорт");
  item->setData(2);
  for (int row : {1, 3}) view_->cgLayerView->SelectRow(row, true);  // IDs 7 and 9
  view_->ExchangeClick(item);
  EXPECT_EQ(layer->GetContextParams()->Get("Строк").AsInt32Or(-1), 2);
  EXPECT_EQ(data.Filter(), "ID > 5");
  EXPECT_TRUE(data.Filtered());
  EXPECT_EQ(data.RecordCount(), 4);
  for (int row : {1, 3}) view_->cgLayerView->SelectRow(row, false);
  view_->ExchangeClick(item);
  EXPECT_EQ(layer->GetContextParams()->Get("Строк").AsInt32Or(-1), 5) << "no mark: every record, filtered or not";
}

TEST_F(LayerViewFormTest, ImportIntoALayerNotInEditModeIsRefused) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  view_->SetLayer(layer, 0);
  layer->GetCustomizer()->SetEditMode(0);
  QAction* item = view_->pmImportData.addAction("Импорт");
  try {
    view_->ExchangeClick(item);
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Вставка запрещена");
  }
}

TEST_F(LayerViewFormTest, ColumnTitlesTakeTheContextsValuesOfTheirPlaceholders) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  layer->GetData()->FieldByName("Сумма").SetDisplayLabel("Сумма <Год>, <Нет>");
  layer->GetData()->FieldByName("Код").SetDisplayLabel("Код <Год");
  // Placeholders are the contextual properties of the applied-types context the layer works in.
  layer->GetContextParams()->Set("Контекст", Variant("Проект"));
  ComPtr<IVariables> project = CoVariables::Create();
  project->Set("Контекст", Variant("Проект"));
  ContextualProperties().SetInContext("Год", static_cast<IParamValues*>(MakeCom<TVariablesObject>(project).Get()), "2027");
  view_->SetLayer(layer, 0);
  EXPECT_EQ(view_->cgLayerView->ColumnByFieldName("Сумма")->description.caption, "Сумма 2027, <Нет>");
  EXPECT_EQ(view_->cgLayerView->ColumnByFieldName("Код")->description.caption, "Код <Год");
}

TEST_F(LayerViewFormTest, SettingsOfAnAliasAreSavedLoadedAndDeletedWithoutTouchingLongerAliases) {
  ComPtr<ILayer> longer = Open("Бюджет.Доходы.Х");
  view_->SetLayer(longer, 0);
  view_->cgLayerView->ColumnByFieldName("Код")->description.width = 133;
  TLayerRemoteReg(longer, "cgLayerView").SaveViewSettings(*view_->cgLayerView);

  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  view_->SetLayer(layer, 0);
  view_->cgLayerView->GetActiveColumns().Move(0, 2);
  view_->cgLayerView->SetSortedColumns("-Код");
  view_->SaveSettingsClick();
  EXPECT_EQ(dialogs_->ShownMessages().back().text, "Настройки сохранены");
  ComPtr<IRegistryNode> node = Registry(UserNode() + "Бюджет\\Доходы");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->FindNode("cgLayerView_Sort")->Value().AsString(), "\"Код=2\"");
  EXPECT_EQ(node->FindNode("cgLayerView_State")->ValueType(), rvtString);

  view_->SetLayer(nullptr, 0);
  view_->SetLayer(Open("Бюджет.Доходы"), 0);
  EXPECT_EQ(view_->cgLayerView->GetActiveColumns().Column(2).FieldName(), "ID");
  EXPECT_EQ(view_->cgLayerView->GetSortedColumns(), "-Код");

  view_->DeleteSettingsClick();
  EXPECT_EQ(dialogs_->ShownMessages().back().text, "Настройки удалены");
  EXPECT_FALSE(Registry(UserNode() + "Бюджет\\Доходы\\cgLayerView_State"));
  EXPECT_TRUE(Registry(UserNode() + "Бюджет\\Доходы\\Х\\cgLayerView_State")) << "the longer alias keeps its settings";
  view_->SetLayer(Open("Бюджет.Доходы.Х"), 0);
  EXPECT_EQ(view_->cgLayerView->ColumnByFieldName("Код")->description.width, 133);
}

// The host project seen without its settings registry: every other interface is the project's.
class TProjectWithoutRegistry : public ComObjectRoot {
 public:
  explicit TProjectWithoutRegistry(ComPtr<IUnknown> project) : project_(std::move(project)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IUnknown::IID) return ComObjectRoot::QueryInterface(iid, out);
    if (iid == IRegistry::IID) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return project_->QueryInterface(iid, out);
  }

 private:
  ComPtr<IUnknown> project_;
};

TEST_F(LayerViewFormTest, WithoutARegistryLoadingIsQuietAndSavingAndDeletingSayWhy) {
  manager_.Reset();
  FreeGlobalVars();
  auto bare = MakeCom<TProjectWithoutRegistry>(ComPtr<IUnknown>(static_cast<IRegistry*>(project_.Get())));
  manager_ = GetLayersManager(static_cast<IUnknown*>(bare.Get()));
  EXPECT_NO_THROW(view_->SetLayer(Open("Бюджет.Доходы"), 64));
  for (const auto& command : {std::function<void()>([&] { view_->SaveSettingsClick(); }),
                              std::function<void()>([&] { view_->DeleteSettingsClick(); })}) {
    try {
      command();
      ADD_FAILURE() << "no error";
    } catch (const EBaseException& e) {
      EXPECT_STREQ(e.what(), kRemoteRegistryError);
    }
  }
}

TEST_F(LayerViewFormTest, CalculatorTotalsShowInTheModalWindow) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  std::vector<std::string> shown;
  SetModalRunner([&](TForm& form) {
    shown.push_back(form.Caption().toStdString());
    auto* view = dynamic_cast<TfLayerView*>(TControl::Of(form.Widget()->findChild<QWidget*>("fLayerView")));
    if (view && view->Layer()) shown.push_back(view->sbLayer->PanelText(1).toStdString());
    form.SetModalResult(mrOk);
  });
  TLayerCalculator calculator(layer);
  calculator.CalcSumLayer("5,7");
  EXPECT_EQ(calculator.ShowModal("Суммы"), mrOk);
  EXPECT_EQ(shown, (std::vector<std::string>{"Суммы", "1"}));
}

}  // namespace
}  // namespace mv
