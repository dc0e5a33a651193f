// The links editor's logic over the field descriptions of a throw-away database: links of every
// kind written and read back, the questions about subordinate fields, key fields taken from the
// linked layer, and what a failed save leaves behind.

#include <gmock/gmock.h>

#include "devtools/designer/tests/uLinksFixture.h"
#include "devtools/designer/uLinkEditorModel.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {



// A test loads a model over the field descriptions, edits its two grids, Links and Fields, and
// then saves. Save writes into the layer fields_, and the commit on header_ takes the changes on
// to the database, where the SQL checks read them. manager_, dialogs_ and db_ come from the base
// class.
class LinkEditorModel : public mv::testing::LinksWorkplaceTest {
 protected:
  void SetUp() override { OpenDocumentFields(); }
  // Releases what uses before what is used: the model was loaded from fields_, and fields_ is a
  // detail of header_.
  void TearDown() override {
    model_.reset();
    fields_.Reset();
    header_.Reset();
  }

  // The field descriptions of "Тест.Документ", as the designer's detail holds them.
  void OpenDocumentFields() {
    header_ = manager_->CreateLayer(Variant("Платформа.Слои.ОписанияСлоев"));
    header_->Open(nullptr, false);
    // The detail follows the header's current row, so the header must stand on "Тест.Документ"
    // before its fields are taken.
    ASSERT_TRUE(header_->GetData()->Locate("АлиасСлоя", Variant("Тест.Документ")));
    fields_ = header_->GetDetail("Поля", false, false);
  }
  TLinkEditorModel& Load() {
    // Each call makes a new model with the present dialogs_ and destroys the former one, so a
    // reference got from Links() or Fields() earlier must not be used after it.
    model_ = std::make_unique<TLinkEditorModel>(manager_, dialogs_);
    model_->Load(*fields_);
    return *model_;
  }
  // The links editor's OK, then the caller's commit, then the descriptions read anew.
  void SaveAndCommit() {
    // Save alone doesn't reach the database; it fills the layer that the commit then writes.
    // Afterwards model_ is still the one from before, so a test that reads the links back calls
    // Load() first.
    ASSERT_TRUE(model_->Save());
    header_->CommitUpdates(false);
    OpenDocumentFields();
  }
  void AddLink(const std::string& name, int kind, const std::string& alias, const std::string& filter = {},
               const std::string& deref = {}) {
    // Leaves the links grid on the new link, so the AddFieldRow calls that follow add to that
    // link. The name and alias are set before the kind, because choosing the kind posts the row.
    TStaticSet& links = model_->Links();
    links.Append();
    links.FieldByName("LinkName").SetAsString(name);
    links.FieldByName("Alias").SetAsString(alias);
    // An empty argument leaves the column unset and doesn't write an empty text into it.
    if (!filter.empty()) links.FieldByName("Filter").SetAsString(filter);
    if (!deref.empty()) links.FieldByName("Deref").SetAsString(deref);
    model_->ChooseLinkType(kind);  // as the type column's pick list does: stored and posted
  }
  // A row of the fields grid as the user fills it: its type, then the two fields.
  void AddFieldRow(int match, const std::string& target, const std::string& source) {
    // The row goes to the link on which the links grid stands. Mind the parameters: the target
    // comes before the source, as in the texts of FieldRows().
    TStaticSet& rows = model_->Fields();
    rows.Append();
    rows.FieldByName("MatchType").SetAsInteger(match);
    rows.FieldByName("Source").SetAsString(source);
    rows.FieldByName("TargetField").SetAsString(target);
    rows.Post();
  }
  // Moving the links grid also changes what the fields grid shows, so this comes before any look
  // at a link's rows.
  bool GotoLink(const std::string& name) { return model_->Links().Locate("LinkName", Variant(name)); }
  // Reads the database tables, not the model's grids.
  std::string Text(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsString(); }
  // The fields grid's rows as "type:target<-source".
  std::vector<std::string> FieldRows() {
    // Runs the grid to its end, so a test that needs a certain row afterwards has to locate it
    // again.
    std::vector<std::string> rows;
    TStaticSet& f = model_->Fields();
    for (f.First(); !f.Eof(); f.Next())
      rows.push_back(TLinkEditorModel::TypeText(f.FieldByName("MatchType").Value(), TLinkEditorModel::MatchTypeTexts()) + ":" +
                     f.FieldByName("TargetField").AsString() + "<-" + f.FieldByName("Source").AsString());
    return rows;
  }
  // The links grid's rows as "name|type|alias|filter|deref".
  std::vector<std::string> LinkRows() {
    // Moves the links grid to its end too; call GotoLink() before working with one link's fields.
    std::vector<std::string> rows;
    TStaticSet& l = model_->Links();
    for (l.First(); !l.Eof(); l.Next())
      rows.push_back(l.FieldByName("LinkName").AsString() + "|" + l.FieldByName("LinkType").AsString() + "|" +
                     l.FieldByName("Alias").AsString() + "|" + l.FieldByName("Filter").AsString() + "|" +
                     l.FieldByName("Deref").AsString());
    return rows;
  }

  // Declared in this order so that, even without TearDown, the model would be destroyed first and
  // header_ last.
  ComPtr<ILayer> header_, fields_;
  std::unique_ptr<TLinkEditorModel> model_;
};

// The grids join two sources: a key row comes from a field record of its own, a filter row from
// the link's text. "Код=Сумма" has the source on the left and shows as "Фильтр:Сумма<-Код".
TEST_F(LinkEditorModel, StoredLinksLoadIntoTheGridsWithTheirFields) {
  Load();
  EXPECT_THAT(LinkRows(), ElementsAre("Справочник|0|Тест.Справочник|Код=Сумма|", "Свободная|5|Тест.Справочник||",
                                      "Плохая||Тест.Товары||"));
  // A link with a wrong inclusion kind still loads, with an empty type, and is reported once
  // instead of stopping the load.
  ASSERT_EQ(dialogs_->ShownMessages().size(), 1u);
  EXPECT_EQ(dialogs_->ShownMessages()[0].caption, "Предупреждение");
  EXPECT_EQ(dialogs_->ShownMessages()[0].text, "Неправильный тип включения у детализации Плохая");
  ASSERT_TRUE(GotoLink("Справочник"));
  EXPECT_THAT(FieldRows(), ElementsAre("Ключ:СправочникКод<-Код", "Фильтр:Сумма<-Код"));
  EXPECT_NE(model_->LinkedLayer(), nullptr);
  EXPECT_THAT(model_->SourcePickList(), ElementsAre("Код", "Наименование"));
  EXPECT_THAT(model_->AliasPickList(), ::testing::Contains("Тест.Товары"));
  ASSERT_TRUE(GotoLink("Свободная"));
  // A free link has no key fields; its one row is the link's own field with an empty source.
  EXPECT_THAT(FieldRows(), ElementsAre("Ключ:Свободная<-"));
  EXPECT_TRUE(model_->TargetLocked()) << "a free link's own field";
}

// Writes one link of each kind, compares the stored columns, then loads them into a new model, so
// writing and reading are checked separately as well as together.
TEST_F(LinkEditorModel, SevenKindsOfLinksAreWrittenAndReadBack) {
  Load();
  AddLink("Объект1", LinkKind::Object, "Тест.Товары");
  AddFieldRow(MatchKind::Filter, "Сумма", "Артикул");
  // The value itself holds a comma. It is stored inside quotes with ";" in its place, "Цена=1; 2",
  // so that it isn't taken for two filter items, and it reads back as "1, 2".
  AddFieldRow(MatchKind::Filter, "1, 2", "Цена");
  // An autofill row doesn't go into the filter: it is stored apart, in LinkedName, as
  // "Цена=Сумма".
  AddFieldRow(MatchKind::AutoFill, "Сумма", "Цена");
  AddLink("ДетЭл", LinkKind::DetailElement, "Тест.Товары");
  AddFieldRow(MatchKind::Filter, "Сумма", "Артикул");
  AddFieldRow(MatchKind::Filter, "5", "Цена");
  AddLink("ДетОб", LinkKind::DetailObject, "Тест.Товары");
  AddLink("ДинЭл", LinkKind::DynamicDetailElement, "Тест.Товары");
  AddLink("ДинОб", LinkKind::DynamicDetailObject, "Тест.Товары");
  AddLink("Своб2", LinkKind::FreeLink, "Тест.Товары");
  AddFieldRow(MatchKind::Filter, "Сумма", "Цена");
  AddLink("Влад", LinkKind::Owner, "Тест.Справочник");
  SaveAndCommit();

  // The columns that may be NULL go through coalesce, because in SQL joining with one NULL would
  // make the whole text NULL.
  const auto row = [&](const std::string& name) {
    return Text("select FieldType || '/' || FieldRole || '/' || coalesce(AggregationType, '-') || '/' || coalesce(ClsName, '-') "
                "|| '/' || coalesce(Formula1, '-') || '/' || coalesce(LinkedName, '-') || '/' || coalesce(HandlerName, '-') "
                "from LayerFields where RecordIndex = 500 and FieldName = '" + name + "'");
  };
  EXPECT_EQ(row("Объект1"), "13/5/1/Тест.Товары/@Артикул=Сумма;\"Цена=1; 2\"/Цена=Сумма/-") << "an object link's filter items apart by \";\"";
  EXPECT_EQ(row("ДетЭл"), "14/5/2/Тест.Товары/-/Артикул=Сумма,Цена=5/-") << "a detail's filter keeps its \",\"";
  EXPECT_EQ(row("ДетОб"), "14/5/1/Тест.Товары/-/-/-");
  EXPECT_EQ(row("ДинЭл"), "19/5/2/Тест.Товары/-/-/-");
  EXPECT_EQ(row("ДинОб"), "19/5/1/Тест.Товары/-/-/-");
  // A free link is stored as an ordinary field: the alias and the filter share Formula1 as
  // "@alias:filter", and the class name stays empty.
  EXPECT_EQ(row("Своб2"), "1/2/-/-/@Тест.Товары:Цена=Сумма/-/LayerData");
  EXPECT_EQ(row("Влад"), "13/5/3/Тест.Справочник/-/-/-");
  EXPECT_EQ(Text("select count(*) from LayerFields where RecordIndex = 500 and LinkedField = "
                 "(select ID from LayerFields where RecordIndex = 500 and FieldName = 'Влад') and FieldName = 'Код'"),
            "1") << "the owner link's natural key came along, tied to the saved link";

  // A fresh service goes to the new model through Load(), apart from anything the first one
  // recorded.
  dialogs_ = MakeCom<THeadlessDialogService>();
  Load();
  const std::vector<std::string> links = LinkRows();
  // Compared as a superset because the links that the database held at the start are in the grid
  // too. The second part of each text is the kind, 0 to 6.
  EXPECT_THAT(links, ::testing::IsSupersetOf({"Объект1|0|Тест.Товары|Артикул=Сумма;\"Цена=1; 2\"|Цена=Сумма",
                                              "ДетЭл|1|Тест.Товары|Артикул=Сумма,Цена=5|", "ДетОб|2|Тест.Товары||",
                                              "ДинЭл|3|Тест.Товары||", "ДинОб|4|Тест.Товары||",
                                              "Своб2|5|Тест.Товары|Цена=Сумма|", "Влад|6|Тест.Справочник||"}));
  ASSERT_TRUE(GotoLink("Объект1"));
  // The test added no key row; "Артикул" came with the linked layer when the link was made and was
  // saved as a field.
  EXPECT_THAT(FieldRows(), ElementsAre("Ключ:Артикул<-Артикул", "Фильтр:Сумма<-Артикул", "Фильтр:1, 2<-Цена",
                                       "Автопростановка:Сумма<-Цена"));
}

// Without a filter the formula is "@" and the alias, with no ":" after it. Renaming the link must
// change the name in record 505 and leave that text whole.
TEST_F(LinkEditorModel, AFreeLinkWithoutAFilterKeepsItsFormula) {
  Load();
  ASSERT_TRUE(GotoLink("Свободная"));
  TStaticSet& links = model_->Links();
  links.Edit();
  links.FieldByName("LinkName").SetAsString("Свободная2");
  links.Post();
  SaveAndCommit();
  EXPECT_EQ(Text("select Formula1 from LayerFields where ID = 505"), "@Тест.Справочник");
  EXPECT_EQ(Text("select FieldName from LayerFields where ID = 505"), "Свободная2");
}

// The answer decides about the rows, not about the alias: after No the link already points to
// "Тест.Товары" while its old rows remain.
TEST_F(LinkEditorModel, ChangingAnObjectLinksAliasAsksBeforeDroppingItsKeys) {
  Load();
  ASSERT_TRUE(GotoLink("Справочник"));
  // Queued before the edit, because the question comes up while the alias is being changed.
  dialogs_->Expect(dbNo, "Подтверждение", "Удалить существующие подчинённые поля?");
  TStaticSet& links = model_->Links();
  links.Edit();
  links.FieldByName("Alias").SetAsString("Тест.Товары");
  links.Post();
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_THAT(FieldRows(), ElementsAre("Ключ:СправочникКод<-Код", "Фильтр:Сумма<-Код")) << "No keeps the rows, adds no keys";

  // Going back to "Тест.Справочник" is again a change of alias, so the question is asked a second
  // time.
  dialogs_->Expect(dbYes, "Подтверждение", "Удалить существующие подчинённые поля?");
  links.Edit();
  links.FieldByName("Alias").SetAsString("Тест.Справочник");
  links.Post();
  EXPECT_THAT(FieldRows(), ElementsAre("Ключ:Код<-Код")) << "the new layer's key came instead";
  SaveAndCommit();
  EXPECT_EQ(Text("select count(*) from LayerFields where ID = 504"), "0") << "the old key field is gone";
  // The new key is tied to its link twice, by the link's name and by its record ID, 503.
  EXPECT_EQ(Text("select MainFieldName || '/' || LinkedField from LayerFields where RecordIndex = 500 and FieldName = 'Код'"),
            "Справочник/503");
}

// A key row stands for a field record, here 504, so deleting the row deletes that record on
// saving. The filter is kept in the link's own record and must not change.
TEST_F(LinkEditorModel, DeletingAKeyRowDeletesItsFieldWhenSaved) {
  Load();
  ASSERT_TRUE(GotoLink("Справочник"));
  TStaticSet& rows = model_->Fields();
  ASSERT_TRUE(rows.Locate("TargetField", Variant("СправочникКод")));
  rows.Delete();
  EXPECT_EQ(model_->Links().FieldByName("Filter").AsString(), "Код=Сумма");
  SaveAndCommit();
  EXPECT_EQ(Text("select count(*) from LayerFields where ID = 504"), "0");
  // In the table the filter has "@" in front, which the grid leaves out.
  EXPECT_EQ(Text("select Formula1 from LayerFields where ID = 503"), "@Код=Сумма");
}

// The test sets a type and two names, yet the saved field also needs role 4, the ID and name of
// its link, and a label. Without the tie to 503 it would no longer belong to "Справочник".
TEST_F(LinkEditorModel, AKeyFieldAddedToAStoredLinkKeepsItsMainField) {
  Load();
  ASSERT_TRUE(GotoLink("Справочник"));
  TStaticSet& rows = model_->Fields();
  rows.Append();
  rows.FieldByName("MatchType").SetAsInteger(MatchKind::Dereference);
  rows.FieldByName("Source").SetAsString("Наименование");
  rows.FieldByName("TargetField").SetAsString("СправочникИмя");
  rows.Post();
  SaveAndCommit();
  EXPECT_EQ(Text("select FieldRole || '/' || LinkedField || '/' || MainFieldName || '/' || LinkedName || '/' || DisplayLabel "
                 "from LayerFields where RecordIndex = 500 and FieldName = 'СправочникИмя'"),
            "4/503/Справочник/Наименование/Название");
}

TEST_F(LinkEditorModel, KeyFieldsTakeAFreeNameAndMayReuseADeletedOne) {
  Load();
  ASSERT_TRUE(GotoLink("Справочник"));
  TStaticSet& rows = model_->Fields();
  ASSERT_TRUE(rows.Locate("TargetField", Variant("СправочникКод")));
  rows.Delete();
  // A live field already named like the key: the key takes "Код_", then "Код__".
  AddLink("Влад", LinkKind::Owner, "Тест.Справочник");
  EXPECT_THAT(FieldRows(), ElementsAre("Ключ:Код<-Код"));
  AddLink("Влад2", LinkKind::Owner, "Тест.Справочник");
  EXPECT_THAT(FieldRows(), ElementsAre("Ключ:Код_<-Код"));
  // The fields grid shows one link at a time, so the test returns to "Влад" to delete its key.
  ASSERT_TRUE(GotoLink("Влад"));
  ASSERT_TRUE(model_->Fields().Locate("TargetField", Variant("Код")));
  model_->Fields().Delete();
  AddLink("Влад3", LinkKind::Owner, "Тест.Справочник");
  EXPECT_THAT(FieldRows(), ElementsAre("Ключ:Код<-Код")) << "a deleted field's name is free again";
}

// A key or dereference row carries its field record's pending change: a stored field edited
// through the row is modified, a key added from the linked layer inserted, a filter item never
// marked; showing the link again marks the rows the same way.
TEST_F(LinkEditorModel, FieldRowsCarryTheirFieldRecordsPendingChanges) {
  // Gives each row's update status as a number: 0 unchanged, 1 modified, 2 inserted.
  const auto statuses = [&] {
    std::vector<std::string> rows;
    TStaticSet& f = model_->Fields();
    for (f.First(); !f.Eof(); f.Next())
      rows.push_back(f.FieldByName("TargetField").AsString() + ":" + std::to_string(static_cast<int>(f.GetUpdateStatus())));
    return rows;
  };
  Load();
  ASSERT_TRUE(GotoLink("Справочник"));
  EXPECT_THAT(statuses(), ElementsAre("СправочникКод:0", "Сумма:0"));
  TStaticSet& rows = model_->Fields();
  ASSERT_TRUE(rows.Locate("TargetField", Variant("СправочникКод")));
  rows.Edit();
  rows.FieldByName("Source").SetAsString("Наименование");
  rows.Post();
  // Adds "Код" as a new record beside the edited key, which is why one row reads 2 while the other
  // reads 1.
  model_->AddLinkedLayerKeyFields();
  AddFieldRow(MatchKind::Filter, "1", "Наименование");
  EXPECT_THAT(statuses(), ElementsAre("СправочникКод:1", "Сумма:0", "Код:2", "1:0"));
  // Leaving the link and coming back rebuilds the rows, so their marks must come from the field
  // records and not from the earlier grid.
  ASSERT_TRUE(GotoLink("Свободная"));
  EXPECT_THAT(statuses(), ElementsAre("Свободная:0"));
  ASSERT_TRUE(GotoLink("Справочник"));
  // The order differs from before: rebuilt rows show the fields first and then the filter items,
  // so "Код" moves ahead of "Сумма".
  EXPECT_THAT(statuses(), ElementsAre("СправочникКод:1", "Код:2", "Сумма:0", "1:0")) << "shown again";
}

TEST_F(LinkEditorModel, AFailedSaveLeavesItsEarlierWritesInTheLayerAndARetryDoesNotAppendThemTwice) {
  Load();
  // This link is written before the save reaches the missing record, which gives the retry
  // something it could append twice.
  AddLink("Новая", LinkKind::DetailObject, "Тест.Товары");
  ASSERT_TRUE(GotoLink("Справочник"));
  TStaticSet& rows = model_->Fields();
  ASSERT_TRUE(rows.Locate("TargetField", Variant("СправочникКод")));
  rows.Edit();
  rows.FieldByName("Source").SetAsString("Наименование");
  rows.Post();
  // Another hand removed the key field's record from the layer's data meanwhile.
  TStaticSet& data = *fields_->GetData();
  ASSERT_TRUE(data.Locate("ID", Variant(504)));
  data.Delete();

  // The failure comes back as false with a message shown, and the model keeps its edits for
  // another attempt.
  EXPECT_FALSE(model_->Save());
  ASSERT_FALSE(dialogs_->ShownMessages().empty());
  EXPECT_EQ(dialogs_->ShownMessages().back().caption, "Ошибка");
  EXPECT_EQ(dialogs_->ShownMessages().back().text, "Не найдена запись с ID 504");
  EXPECT_EQ(dialogs_->ShownMessages().back().icon, TDialogIcon::Error);
  EXPECT_TRUE(data.Locate("ИмяПоля", Variant("Новая"))) << "written before the failure and left in the caller's layer";
  // A save that stops midway must not leave the layer's data in the middle of an edit.
  EXPECT_EQ(data.State(), DataSetState::Browse);

  // Deleted records are hidden until asked for, and RevertRecord works on the current one, so it
  // takes this order: show them, locate 504, revert, show the live ones again.
  data.SetUpdateRecordTypes(UpdateKinds::Deleted);  // the key field's record comes back
  ASSERT_TRUE(data.Locate("ID", Variant(504)));
  data.RevertRecord();
  data.SetUpdateRecordTypes(UpdateKinds::Live);
  EXPECT_TRUE(model_->Save());
  // Counts over all rows, because Locate would find the first match and not notice a second.
  int named = 0;
  for (data.First(); !data.Eof(); data.Next()) named += data.FieldByName("ИмяПоля").AsString() == "Новая";
  EXPECT_EQ(named, 1) << "the record written by the failed attempt is edited, not appended again";
  ASSERT_TRUE(data.Locate("ID", Variant(504)));
  // The change that failed the first time is written by the retry, without being entered again.
  EXPECT_EQ(data.FieldByName("ТипРазыменовки").AsString(), "Наименование");
}

// Adding and deleting links touch the model's own copy until Save is called, so dropping the model
// is all that a cancel needs.
TEST_F(LinkEditorModel, CancelledEditsLeaveTheLayerUntouched) {
  Load();
  AddLink("Новая", LinkKind::DetailObject, "Тест.Товары");
  ASSERT_TRUE(GotoLink("Справочник"));
  dialogs_->Expect(dbYes, "Подтверждение", "Удалить существующие подчинённые поля?");
  // Deleting a link that has key fields asks the same question as changing its alias; Yes takes
  // record 504 along.
  model_->Links().Delete();
  EXPECT_FALSE(model_->Work().Locate("ID", Variant(504))) << "its key field went with it, in the copy";
  EXPECT_FALSE(GotoLink("Справочник"));
  model_.reset();
  EXPECT_FALSE(fields_->GetData()->UpdatesPending());
}

// Filter texts as a stored description may hold them, however broken: the link still loads, its
// rows come from what can be read, and nothing hangs.
TEST_F(LinkEditorModel, BrokenFilterTextsLoadWithoutHarm) {
  // Among them are unclosed quotes, separators with nothing between them and items without a name.
  // A run of 511 quotes is odd, so its last one has no partner.
  const std::string texts[] = {"@\"", "@\"\"\"", "@,,,;;;", "@=", "@a=\"b", "@" + std::string(500, ';'),
                               "@" + std::string(511, '"'), "@=;=;\"=\";x==y"};
  TStaticSet& data = *fields_->GetData();
  for (const std::string& text : texts) {
    // Names the text in a failure report, cut to 40 bytes because two of them run to hundreds of
    // characters.
    SCOPED_TRACE(text.substr(0, 40));
    ASSERT_TRUE(data.Locate("ID", Variant(503)));
    data.Edit();
    data.FieldByName("Формула").SetAsString(text);
    data.Post();
    // Loads a new model each time, since the formula was changed in the layer's data behind the
    // former one.
    Load();
    ASSERT_TRUE(GotoLink("Справочник"));
    // The text is kept exactly as stored, less its leading "@", even where no filter rows can be
    // read from it.
    EXPECT_EQ(model_->Links().FieldByName("Filter").AsString(), text.substr(1));
    EXPECT_FALSE(FieldRows().empty()) << "the key row at least";
  }
}

// The kinds run from 0 to 6, so 6 has an entry and 9 doesn't. An unknown kind stays visible as its
// number and isn't shown as empty, which is what NULL gives.
TEST_F(LinkEditorModel, TypeTextsShowNothingTheEntryOrTheNumber) {
  const auto& kinds = TLinkEditorModel::LinkTypeTexts();
  EXPECT_EQ(TLinkEditorModel::TypeText(Variant::Null(), kinds), "");
  EXPECT_EQ(TLinkEditorModel::TypeText(Variant(6), kinds), "Владелец");
  EXPECT_EQ(TLinkEditorModel::TypeText(Variant(9), kinds), "9");
}

}  // namespace
