// Layer extensions on a throw-away database: extension rows kept in LayerData change the layer
// and field rows of the descriptions in memory, in priority order, and leave no change marks.

#include "engine/manager/tests/uEntitiesFixture.h"
#include "engine/manager/uLayerExtensions.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

// Checks how stored extension rows alter layer descriptions, their field rows and plain system
// data sets once these are in memory. Two tests go through the manager's LoadDescription; the
// other two build a small set with Codes, hand it to LoadLayerExtensions and compare the outcome
// through Rows. Configuration errors are looked for in the fixture's dialogs_, because they are
// shown as messages and not thrown.
class LayerExtensions : public mv::testing::EntitiesTest {};

}  // namespace

TEST_F(LayerExtensions, ExtensionRowsChangeLayerAndFieldRowsInMemory) {
  ComPtr<ILayerDescription> description = manager_->LoadDescription(400, false);
  EXPECT_EQ(description->Get_Name(), "Счета (5)") << "priority 10 first, then 5; the disabled row is never read";
  EXPECT_FALSE(description->Data().UpdatesPending()) << "no change marks";

  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  ILayerFieldsDescription* note = fields->FindByName("Примечание");
  EXPECT_EQ(note->Get_DisplayLabel(), "Комментарий");
  // Masks a single bit, so the row's other flags may change without failing the check.
  EXPECT_EQ(note->Get_FieldFlags() & 8, 8) << "an existing row the extension matched";
  ILayerFieldsDescription* added = fields->FindByName("Новое");
  EXPECT_EQ(added->Get_DisplayLabel(), "Новое поле");
  EXPECT_EQ(added->Get_FieldType(), 3);
  EXPECT_EQ(added->Get_FieldFlags() & 4, 4) << "a row the extension added";
  EXPECT_LT(added->Get_ID(), 0) << "with an ID of its own";
  EXPECT_FALSE(fields->Data().UpdatesPending());
  EXPECT_FALSE(fields->Find("Поле")) << "a row for an unknown layer adds nothing";

  EXPECT_EQ(manager_->LoadDescription(300, false)->Get_Name(), "Виды") << "other layers are left alone";
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Счета"));
  layer->Open(nullptr, false);
  EXPECT_TRUE(layer->GetData()->FindField("Новое")) << "the layer is built from the extended description";
}

TEST_F(LayerExtensions, AnExtensionLayerWithoutItsPriorityIsReportedAndApplied) {
  // The row is deleted through a second query manager, without manager_ knowing, hence the
  // RefreshCache before the description is loaded.
  MakeCom<TQueryManager>(db_.Settings())->Execute("delete from LayerFields where ID = 602", {});
  manager_->RefreshCache();
  EXPECT_EQ(manager_->LoadDescription(400, false)->Get_Name(), "Счета") << "the layer rows stay as stored";
  ASSERT_EQ(dialogs_->ShownMessages().size(), 1u) << "reported once";
  EXPECT_EQ(dialogs_->ShownMessages()[0].caption, "Ошибка настройки системных данных");
  EXPECT_EQ(dialogs_->ShownMessages()[0].text,
            "В слое расширений Платформа.ДескрипторыБлоков.РасширенияСлоев отсутствует обязательное поле "
            "Extensions_Приоритет");
  EXPECT_EQ(manager_->LoadDescription(400, false)->Fields()->FindByName("Примечание")->Get_DisplayLabel(),
            "Комментарий")
      << "the field extensions still apply";
}

namespace {

// A system data set of codes and names, with the engine's query manager.
std::unique_ptr<TStaticSet> Codes(ILayersManager& manager) {
  auto codes = std::make_unique<TStaticSet>();
  codes->AddField("ID", FieldType::Integer);
  codes->AddField("CODE", FieldType::String, 10);
  codes->AddField("NAME", FieldType::String, 40);
  codes->Open();
  for (const auto& [id, code, name] : {std::tuple{1, "A", "Альфа"}, std::tuple{2, "B", "Бета"}}) {
    codes->Append();
    codes->FieldByName("ID").SetAsInteger(id);
    codes->FieldByName("CODE").SetAsString(code);
    codes->FieldByName("NAME").SetAsString(name);
    codes->Post();
  }
  // Clears the marks left by the two appended rows, so that a later UpdatesPending speaks for the
  // extension load alone.
  codes->CommitUpdates();
  codes->SetQueryManager(manager.GetQueryManager());
  return codes;
}

// Walks the whole set, which leaves the cursor at its end, and sorts the lines so that row order
// does not matter. The suffix marks a negative ID: code C, name Гамма and ID -1 give "C=Гамма
// (новая)".
std::vector<std::string> Rows(TStaticSet& set) {
  std::vector<std::string> rows;
  for (set.First(); !set.Eof(); set.Next())
    rows.push_back(set.FieldByName("CODE").AsString() + "=" + set.FieldByName("NAME").AsString() +
                   (set.FieldByName("ID").AsInteger() < 0 ? " (новая)" : ""));
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

TEST_F(LayerExtensions, SystemDataIsOverriddenAddedAndDeletedByItsKeys) {
  auto codes = Codes(*manager_);
  EXPECT_TRUE(LoadLayerExtensions(LayerExtensionKind::SystemData, *codes, "тест.коды", false));
  // A gets its new name in place and keeps a non-negative ID, hence no suffix; C is a row of its
  // own with a negative one.
  EXPECT_THAT(Rows(*codes), ::testing::ElementsAre("A=Альфа+", "C=Гамма (новая)"))
      << "keys match ignoring case; B is deleted";
  EXPECT_FALSE(codes->UpdatesPending());
  EXPECT_FALSE(LoadLayerExtensions(LayerExtensionKind::SystemData, *codes, "Нет.Такого", false))
      << "a data set the handbook does not name";
}

TEST_F(LayerExtensions, AFormulaThatDoesNotParseIsReportedAndNothingChanges) {
  auto codes = Codes(*manager_);
  EXPECT_FALSE(LoadLayerExtensions(LayerExtensionKind::SystemData, *codes, "Тест.Плохие", false));
  // False alone would not tell a refused load from one broken off halfway, so the rows are
  // compared with the starting ones too.
  EXPECT_THAT(Rows(*codes), ::testing::ElementsAre("A=Альфа", "B=Бета"));
  // Asserted, because back() on an empty list is undefined.
  ASSERT_FALSE(dialogs_->ShownMessages().empty());
  EXPECT_EQ(dialogs_->ShownMessages().back().text,
            "Ошибка в формулах полей расширения для слоя: Тест.Плохие: \r\nОшибка при разборе формулы: "
            "РазыменоватьДо(\r\n");
}
