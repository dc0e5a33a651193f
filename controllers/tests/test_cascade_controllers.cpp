// The controllers of the saving road's cascades on the references fixture: sorting layers by
// their dependencies and switching cascades on for fields of a layer.

#include "controllers/uEnableCascadeUpdates.h"
#include "engine/dataaccess/tests/uReferencesFixture.h"
#include "engine/dataaccess/uCascadeOptions.h"
#include "platform/tarvel5/uDataSetAdapter.h"

using namespace mv;
using mv::testing::ReferencesFixture;

namespace {

// Expense lines, a detail of the expenses ("Строки").
const char* const kLines[] = {
    "CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, HEADER_REF INTEGER, ControlResult INTEGER, "
    "ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255))",
    "INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (40, 'Строки', 'LINES', 'Бюджет.Строки')",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) "
    "VALUES (401, 40, 'ID', 'ID', 1, 0, 0)",
    "INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, ClsName) "
    "VALUES (207, 20, 'Строки', 'ID', 14, 0, 0, 'Бюджет.Строки')",
};

// Adds a third layer to the references fixture, so that sorting has a handbook, a header referring
// to it and a detail of that header. The helpers run the controllers by name with a new controller
// for each call, so whatever carries over between calls lives in the parameters or in the layer.
class CascadeControllers : public ReferencesFixture {
 protected:
  void SetUp() override {
    // The table and layer descriptions are written before the base SetUp, so whatever it opens
    // already finds "Бюджет.Строки" and the field of the expenses pointing to it.
    for (const char* statement : kLines) Execute(statement);
    ReferencesFixture::SetUp();
  }
  // "Слои" after sorting the listed aliases with the options given as "name=1" items.
  std::string Sorted(const std::string& aliases, std::initializer_list<const char*> options = {}) {
    // "Слои" is both input and output: the controller overwrites the given list with the sorted
    // one. Options not listed are left unset, not set to false.
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("Слои", aliases);
    for (const char* option : options) params->Set_AsBoolean(option, true);
    CreateController("Платформа.Слои.СортировкаСлоевПоЗависимостям")->Execute(params.Get());
    return params->Get_AsString("Слои");
  }
  ComPtr<IParamValues> SwitchParams() {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(handbook_));
    return params;
  }
  void Switch(IParamValues* params) { CreateController("Платформа.Слои.КаскадноеОбновление_Включить")->Execute(params); }
  // Read from the layer's live description, which is where the switching controller writes the
  // flags.
  int32_t FlagsOf(const char* field) {
    return handbook_->GetDescription()->Fields()->FindByName(field)->Get_FieldFlags();
  }
};

}  // namespace

// The first two cases give the same pair in both orders and expect one result, so the order comes
// from the references and not from the list. Three spellings of one alias, differing in case and a
// leading space, come out as one entry.
TEST_F(CascadeControllers, AReferredLayerComesBeforeTheLayersReferringToItInEitherListOrder) {
  struct Case {
    const char* listed;
    std::initializer_list<const char*> options;
    const char* sorted;
  } cases[] = {
      {"Бюджет.Расходы,Справочники.КБК", {}, "Справочники.КБК,Бюджет.Расходы"},
      {"Справочники.КБК,Бюджет.Расходы", {}, "Справочники.КБК,Бюджет.Расходы"},
      {"Справочники.КБК,Бюджет.Расходы", {"Обратить"}, "Бюджет.Расходы,Справочники.КБК"},
      {"Бюджет.Расходы,бюджет.расходы, Бюджет.Расходы", {}, "Бюджет.Расходы"},
      {"", {}, ""},
      // The header before its detail; an unlisted detail only with "ДобавитьВсе".
      {"Бюджет.Строки,Бюджет.Расходы", {}, "Бюджет.Расходы,Бюджет.Строки"},
      {"Бюджет.Расходы", {}, "Бюджет.Расходы"},
      {"Бюджет.Расходы", {"ДобавитьВсе"}, "Бюджет.Расходы,Бюджет.Строки"},
      // Following references reaches the handbook, placed first.
      {"Бюджет.Расходы", {"ДобавитьВсе", "Рекурсивно"}, "Справочники.КБК,Бюджет.Расходы,Бюджет.Строки"},
  };
  // Failures are labelled by the input list alone, so several cases starting from "Бюджет.Расходы"
  // are told apart by their expected results.
  for (const Case& c : cases) EXPECT_EQ(Sorted(c.listed, c.options), c.sorted) << c.listed;
}

TEST_F(CascadeControllers, TheDatasetGetsEachRecordsPlaceAndKeepsItsRows) {
  auto set = std::make_unique<TStaticSet>();
  set->AddField("Alias", FieldType::String, 255);
  set->Open();
  // The records cover a repeated alias and one left unset. The repeat must get the same place as
  // its first occurrence, and the unset one must get -1.
  for (const char* alias : {"Бюджет.Расходы", "", "Справочники.КБК", "Бюджет.Расходы"}) {
    set->Append();
    if (alias[0]) set->FieldByName("Alias").SetAsString(alias);
    set->Post();
  }
  auto params = MakeCom<TParamValues>();
  // The data set is passed as its handle in an integer, so the set must stay alive until the
  // controller has finished.
  params->Set_Value("Датасет", Variant(int32_t{set->ObjectHandle()}));
  params->Set_AsString("ИмяПоля", "Alias");
  CreateController("Платформа.Слои.СортировкаСлоевПоЗависимостям")->Execute(params.Get());
  // The sorted list is returned in "Слои" although the aliases came from the data set, with the
  // repeat and the empty one left out.
  EXPECT_EQ(params->Get_AsString("Слои"), "Справочники.КБК,Бюджет.Расходы");
  std::vector<int64_t> places;
  for (set->First(); !set->Eof(); set->Next()) places.push_back(set->FieldByName("Layers_DependencyOrder").AsInteger());
  EXPECT_EQ(places, (std::vector<int64_t>{1, -1, 0, 1})) << "the field was added with the rows kept";
  TStaticSet* list = DataSetOfValue(params->Get_Value("Список"));
  ASSERT_TRUE(list);
  // One record for each distinct layer, in sorted order: the handbook first, then the expenses,
  // whose single dependency is the handbook, held between commas.
  ASSERT_EQ(list->RecordCount(), 2);
  list->First();
  EXPECT_EQ(list->FieldByName("Alias").AsString(), "Справочники.КБК");
  list->Next();
  EXPECT_EQ(list->FieldByName("Objects").AsString(), ",Справочники.КБК,");
  EXPECT_EQ(list->FieldByName("NumDependencies").AsInteger(), 1);
}

TEST_F(CascadeControllers, AnAliasNamingNoLayerStopsTheRunAndWritesNothing) {
  auto params = MakeCom<TParamValues>();
  // The first alias is valid, so output written before the second one is looked up would show in
  // the checks below.
  params->Set_AsString("Слои", "Справочники.КБК,Нет.Такого");
  EXPECT_THAT(FailureOf([&] { CreateController("Платформа.Слои.СортировкаСлоевПоЗависимостям")->Execute(params.Get()); }),
              ::testing::HasSubstr("Нет.Такого"));
  EXPECT_EQ(params->Get_AsString("Слои"), "Справочники.КБК,Нет.Такого");
  EXPECT_FALSE(params->HasValue("Список"));
}

// The flags are sums of one bit for each position. First: Y 1, N 2, 0 4. Second: Y 8, N 16, C 32,
// 0 64. Third: Y 128, 0 512. So "N,C,0" gives 2 + 32 + 512 = 546. A C in the first place, small
// letters and a fourth letter add nothing.
TEST(CascadeLetters, EachPositionHasItsBitsAndOtherLettersAddNothing) {
  struct Case {
    const char* letters;
    bool given;
    int32_t flags;
  } cases[] = {{"Y,Y,Y", true, 137}, {"Y,N,Y", true, 145}, {"N,C,0", true, 546}, {"0,0,0", true, 580},
               {"C,Y", true, 8},    {"y,n,Y", true, 128}, {"Y,Y,Y,Y", true, 137}, {"", false, 0}};
  for (const Case& c : cases) {
    // Starts from -1, so a call that left the output untouched would fail even for the empty text,
    // where 0 is expected.
    int32_t flags = -1;
    EXPECT_EQ(CascadeLettersToFlags(c.letters, flags), c.given) << c.letters;
    EXPECT_EQ(flags, c.flags) << c.letters;
  }
}

TEST_F(CascadeControllers, LettersAskingToUpdateAcceptedDocumentsWithAZeroDateAreRefusedBeforeAnythingChanges) {
  ComPtr<IParamValues> params = SwitchParams();
  params->Set_AsString("ОбновлениеЗапрос", "Y,Y,Y");
  // The update letters are acceptable; the refusal comes from these, and the message quotes them.
  // Both the options and the field flags must still be as they were.
  params->Set_AsString("УдалениеЗапрос", "Y,N,Y");
  params->Set_AsInteger("Обновление", 1);
  try {
    Switch(params.Get());
    FAIL() << "refused";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(),
                 "TEnableCascadeUpdates. Несовместимые варианты выбора (обновление утверждённых и простановка нулевой "
                 "даты): Y,N,Y");
  }
  EXPECT_EQ(FindCascadeOptions(*handbook_), nullptr);
  EXPECT_EQ(FlagsOf("Код") & 0x10, 0);
}

TEST_F(CascadeControllers, ConfirmationLettersAreOredOntoTheNamedFieldsOnly) {
  ComPtr<IParamValues> params = SwitchParams();
  params->Set_AsString("Поля", "Код, Наименование");
  params->Set_AsString("ОбновлениеЗапрос", "N");
  params->Set_AsInteger("МоментВызова", 2);
  Switch(params.Get());
  // The same parameters are reused, so moment 2 still holds. "Код" had 2 from the letter N, and
  // "0,Y" adds 4 + 8, giving 14. "Наименование" is not named this time and keeps 2 with no delete
  // confirmation.
  params->Set_AsString("Поля", "Код");
  params->Set_AsString("ОбновлениеЗапрос", "0,Y");
  params->Set_AsString("УдалениеЗапрос", "Y");
  Switch(params.Get());
  TStaticSet* options = FindCascadeOptions(*handbook_);
  ASSERT_TRUE(options);
  std::vector<std::string> rows;
  for (options->First(); !options->Eof(); options->Next())
    rows.push_back(options->FieldByName("FieldName").AsString() + ":" +
                   options->FieldByName("ConfirmOnUpdate").AsString() + ":" +
                   options->FieldByName("ConfirmOnDelete").AsString());
  EXPECT_EQ(rows, (std::vector<std::string>{"Код:14:1", "Наименование:2:"}));
  EXPECT_EQ(FlagsOf("Код"), 0) << "moment 2 leaves the field flags alone";
  EXPECT_EQ(handbook_->GetDescription()->Fields()->Data().Filter(), "") << "the selection is removed";
}

TEST_F(CascadeControllers, ModesAndOptionsReplaceTheirOwnBitsOnTheNamedOrAllFields) {
  // Starts with two update bits, 0x10 and 0x800, and the delete bit 0x80, to show that an update
  // mode does not touch the delete side.
  SetCodeFlags(0x10 | 0x800 | 0x80);
  ComPtr<IParamValues> params = SwitchParams();
  params->Set_AsString("Поля", "Код");
  params->Set_AsInteger("Обновление", 3);
  params->Set_AsBoolean("ОбновлениеНеРасширяя", true);
  Switch(params.Get());
  EXPECT_EQ(FlagsOf("Код"), 0x40 | 0x4000 | 0x80) << "16 and 2048 cleared, 64 and 16384 set, delete bits kept";
  EXPECT_EQ(FlagsOf("Наименование"), 0);

  // A new parameter set, so the mode and the option of the first call are not applied again.
  params = SwitchParams();
  params->Set_AsString("Поля", "*");
  params->Set_AsInteger("Удаление", 9);  // outside 1 to 4: clears only
  params->Set_AsInteger("Обновление", 4);
  Switch(params.Get());
  // The mask leaves out 0x800 and 0x4000, so the option bit set on "Код" by the first call is not
  // judged. Within the mask just 0x400 of mode 4 remains: 0x40 was replaced and 0x80 cleared.
  for (const char* field : {"ID", "Код", "Наименование"}) EXPECT_EQ(FlagsOf(field) & 0x17F0, 0x400) << field;
}
