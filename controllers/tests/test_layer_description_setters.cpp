// The layer-description setters on a throw-away database: the budget lines of
// uBudgetLinesFixture.h with a detail field "Коды" over the handbook, the enumeration "Отметки"
// described by "Платформа.Слои.ОписанияПеречислений", and the applied type "ИНН".

#include "controllers/tests/uBudgetLinesFixture.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using mv::testing::BudgetLinesTest;
using mv::testing::MakeController;

namespace {

// Changes the description of an opened layer through controllers and reads it back from the
// layer's own field description. The SQL adds what the setters look up by name: a detail field, an
// enumeration and an applied type. SetUp inserts it, refreshes the manager's cache and only then
// opens the lines, so that the new field is part of their description. SetField passes a field
// name and some parameters to the controller, and Field finds the row again for the checks. The
// changes stay with the opened layer, while the stored metadata keep their values.
const char* const kDescriptionFixture[] = {
    "insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,"
    " AggregationType) values (718, 710, 'Коды', 14, 4, 7, 'Справочник.КБК', 'Код=КодКБК', 2)",
    "create table ENUMS_VIEW (ID integer not null primary key, NAME varchar(255), LayerRef integer,"
    " NaturalKey varchar(255), ControlResult integer, ControlMessage varchar(255))",
    "insert into ENUMS_VIEW (ID, NAME) values (6, 'Отметки')",
    "insert into Layers (ID, Name, TableName, Alias) values (730, 'Перечисления', 'ENUMS_VIEW',"
    " 'Платформа.Слои.ОписанияПеречислений')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (731, 730, 'id', 'ID', 1, 0, 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (732, 730, 'Имя', 'NAME', 3, 2, 2, 255)",
    "insert into LAYERFIELDTYPES (ID, Alias) values (1, 'ИНН')",
    "insert into LAYERFIELDTYPESDETAIL (ID, RecordIndex, Alias, Mask, FieldSize, RegExp, MasterFieldType, Context)"
    " values (1, 1, 'ИНН', '999999999999', 12, '[0-9]*', 3, '')",
};

class DescriptionSetters : public BudgetLinesTest {
 protected:
  void SetUp() override {
    BudgetLinesTest::SetUp();
    for (const char* sql : kDescriptionFixture) Execute(sql);
    // The base SetUp has already run against the metadata without these rows, so the cache is
    // refreshed before the lines are opened again.
    manager_->RefreshCache();
    OpenLines();
  }
  // The description works like a cursor: Find moves it to the named row and the getters read the
  // row it stands on. Look the field up again after a call that may have moved it.
  ILayerFieldsDescription& Field(const char* name) {
    ComPtr<ILayerFieldsDescription> fields = lines_->GetDescription()->Fields();
    if (!fields->Find(name)) throw std::runtime_error(std::string("no field ") + name);
    return *fields;
  }
  // Runs "ЗадатьОписаниеПоля" for the field with the further parameters.
  void SetField(const char* name, const std::vector<std::pair<const char*, Variant>>& values) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", lines_);
    params->Set_AsString("Имя", name);
    for (const auto& [key, value] : values) params->Set_Value(key, value);
    Run("Платформа.Слои.ЗадатьОписаниеПоля", params.Get());
  }
  // Changes a row directly, without the controller, to prepare a state for a test. Post ends the
  // edit, so the controller finds the data in browse state.
  void EditField(const char* name, const std::function<void(ILayerFieldsDescription&)>& change) {
    ILayerFieldsDescription& fields = Field(name);
    fields.Edit();
    change(fields);
    fields.Post();
  }
};

TEST_F(DescriptionSetters, AChangedFieldIsShownUnlessToldAndMarkedChanged) {
  // Hidden beforehand, so that a call without "Показать" has something to undo.
  EditField("КодКБК", [](ILayerFieldsDescription& f) { f.SetHidden(true); });
  SetField("КодКБК", {{"Заголовок", Variant("Код")}, {"ГлавноеПоле", Variant("")}, {"Редактируемость", Variant(true)}});
  ILayerFieldsDescription& code = Field("КодКБК");
  EXPECT_FALSE(code.IsHidden()) << "without \"Показать\" the field is shown";
  // Tests one bit by mask; this is the mark of a changed field, and other bits may be set beside
  // it.
  EXPECT_EQ(code.Get_FieldFlags() & 8, 8);
  EXPECT_EQ(code.Get_LinkedField(), 0) << "an empty main field clears the link";
  EXPECT_EQ(code.Get_DisplayLabel(), "Код");
  EXPECT_TRUE(code.IsReadOnly());
  // The open data set follows at once, although no customising of the layer was asked for.
  EXPECT_EQ(Lines().FieldByName("КодКБК").DisplayLabel(), "Код");
  EXPECT_TRUE(Lines().FieldByName("КодКБК").ReadOnly());
  EXPECT_EQ(lines_->GetDescription()->Fields()->Data().State(), DataSetState::Browse);

  // The main field is given by name and stored by ID: "КБК" is field 712.
  SetField("КодКБК", {{"ГлавноеПоле", Variant("КБК")}, {"Показать", Variant(false)}});
  EXPECT_EQ(Field("КодКБК").Get_LinkedField(), 712);
  EXPECT_TRUE(Field("КодКБК").IsHidden());
}

TEST_F(DescriptionSetters, TheNaturalKeyIsTheSmallestNumberNoFieldUses) {
  int key = 0;
  for (const char* name : {"ID", "КБК", "Сумма"}) {
    // Gives "ID" 1 and "КБК" 2, then skips to 4 for "Сумма". The gap at 3 is what the controller
    // must find; counting on from the largest key would give 5.
    key = key == 2 ? 4 : key + 1;
    EditField(name, [&](ILayerFieldsDescription& f) { f.Set_NaturalKey(key); });
  }
  SetField("Двойная", {{"НатуральныйКлюч", Variant(true)}});
  EXPECT_EQ(Field("Двойная").Get_NaturalKey(), 3);
}

TEST_F(DescriptionSetters, AnInsertedFieldIsMarkedNewAndSavedByItsRole) {
  SetField("Примечание", {{"Вставить", Variant(true)}, {"РольПоля", Variant(2)}, {"ТипПоля", Variant(3)},
                          {"РазмерПоля", Variant(50)}, {"ВыполнитьПеренастройкуСлоя", Variant(true)}});
  // An exact comparison: a new field carries 4 alone, without the 8 of a changed one.
  EXPECT_EQ(Field("Примечание").Get_FieldFlags(), 4);
  EXPECT_EQ(Field("Примечание").Get_SaveIntoDB(), 1);
  ASSERT_TRUE(Lines().FindField("Примечание")) << "the layer was customised again";
  EXPECT_EQ(Lines().FieldByName("Примечание").Size(), 50);
  // The same insertion with role 4 in place of 2 is not saved to the database, so SaveIntoDB
  // follows from the role when it is not given.
  SetField("Вычисляемое", {{"Вставить", Variant(true)}, {"РольПоля", Variant(4)}});
  EXPECT_EQ(Field("Вычисляемое").Get_SaveIntoDB(), 0);
}

TEST_F(DescriptionSetters, EnumerationsAndAppliedTypesAreFoundByName) {
  SetField("Двойная", {{"ИмяПеречисления", Variant("Отметки")}});
  // The name is looked up in the descriptions of enumerations, where "Отметки" has ID 6.
  EXPECT_EQ(Field("Двойная").Get_EnumRef(), 6);
  // Sets the substituted-type mark by hand. The next call must clear that 1 and add the 8 of a
  // changed field, so the flags end at exactly 8.
  EditField("Двойная", [](ILayerFieldsDescription& f) { f.Set_FieldFlags(1); });
  SetField("Двойная", {{"ТипПоля", Variant(1)}});
  EXPECT_EQ(Field("Двойная").Get_FieldFlags(), 8) << "another type drops the substituted-type mark";

  SetField("Двойная", {{"ТипПоля", Variant(21)}, {"ИмяПрикладногоТипа", Variant("ИНН")}, {"Формула", Variant("1+1")}});
  ILayerFieldsDescription& typed = Field("Двойная");
  EXPECT_EQ(typed.Get_FieldTypeRef(), 1);
  // Type 21 asks for an applied type and is not kept: the field takes the base type 3, the mask
  // and the reference 1 from the rows of "ИНН".
  EXPECT_EQ(typed.Get_FieldType(), 3) << "the applied type's base type";
  EXPECT_EQ(typed.Get_Mask(), "999999999999");
  EXPECT_EQ(typed.Get_FieldFlags() & 1, 1);
  EXPECT_EQ(typed.Get_Formula(), "1+1") << "what follows the type is applied too";
}

TEST_F(DescriptionSetters, FailuresNameWhatWasNotFound) {
  // The cases fail at different points: finding the field, its main field, the enumeration, then
  // the applied type's name. "сумма" fails although "Сумма" exists, so field names are matched
  // with their case.
  struct Case {
    const char* field;
    std::vector<std::pair<const char*, Variant>> values;
    const char* message;
  } cases[] = {
      {"сумма", {}, "Не удалость найти поле сумма"},
      {"Нет", {}, "Не удалость найти поле Нет"},
      {"Сумма", {{"ГлавноеПоле", Variant("Нет")}}, "Не удалость найти главное поле с именем Нет"},
      {"Сумма", {{"ИмяПеречисления", Variant("Нет")}}, "Не найдено перечисление с именем Нет"},
      {"Сумма", {{"ТипПоля", Variant(21)}}, "Не задано имя прикладного типа при задании описания поля!"},
      {"Сумма", {{"ТипПоля", Variant(21)}, {"ИмяПрикладногоТипа", Variant("Нет")}}, "Не найден прикладной тип с именем Нет"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The whole message is compared, so changing a single letter of it in the controller breaks
    // this test.
    EXPECT_EQ(FailureOf([&] { SetField(c.field, c.values); }), c.message);
    EXPECT_EQ(lines_->GetDescription()->Fields()->Data().State(), DataSetState::Browse) << "no row is left in edit";
  }
}

TEST_F(DescriptionSetters, TheLayersOwnDescriptionRowIsChanged) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", lines_);
  params->Set_AsString("Наименование", "Другие строки");
  params->Set_AsInteger("ТолькоЧтение", 1);
  Run("Платформа.Слои.ЗадатьОписаниеСлоя", params.Get());
  EXPECT_EQ(lines_->GetDescription()->Get_Name(), "Другие строки");
  EXPECT_EQ(lines_->GetDescription()->Get_ReadOnly(), 1);
  // A second layer opened on the same alias takes its description from the metadata and still has
  // the old name.
  EXPECT_EQ(OpenLayer(mv::testing::kLinesAlias)->GetDescription()->Get_Name(), "Строки бюджета")
      << "the metadata stay as they are";
}

TEST_F(DescriptionSetters, DetailFieldsAreDroppedRetargetedAndMapped) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", lines_);
  params->Set_AsString("ИмяПоля", "Коды");
  Run("Платформа.Слои.ПолучитьСписокПолейОграниченияДетализации", params.Get());
  EXPECT_EQ(params->Get_AsString("АлиасСлоя"), mv::testing::kHandbookAlias);
  ComPtr<IVariables> mapping = params->Get_Value("МаппингПолей").AsInterface<IVariables>();
  ASSERT_TRUE(mapping);
  // The detail's LinkedName "Код=КодКБК" is split at the equals sign: the handbook's field becomes
  // the variable's name and the field of the lines its value.
  ASSERT_EQ(mapping->Count(), 1);
  EXPECT_EQ(mapping->NameAt(0), "Код");
  EXPECT_EQ(mapping->ValueAt(0).AsString(), "КодКБК");
  // The parameters still hold the alias answered for "Коды", so the controller has to overwrite it
  // with an empty one for a field that is no detail.
  params->Set_AsString("ИмяПоля", "Сумма");
  Run("Платформа.Слои.ПолучитьСписокПолейОграниченияДетализации", params.Get());
  EXPECT_EQ(params->Get_AsString("АлиасСлоя"), "");

  // The same replacement is tried on a detail and on an ordinary field; for the second it must do
  // nothing and not fail.
  for (const char* name : {"Коды", "Сумма"}) {
    auto replace = MakeCom<TParamValues>();
    replace->Set_Value("Слой", lines_);
    replace->Set_AsString("ИмяДетализации", name);
    replace->Set_AsString("НовыйАлиасСлоя", mv::testing::kLinesAlias);
    replace->Set_AsInteger("НовыйТипВключения", 3);
    Run("Платформа.Слои.ЗаменитьСлойДетализацииВОписанииСлоя", replace.Get());
  }
  EXPECT_EQ(Field("Коды").Get_ClsName(), mv::testing::kLinesAlias);
  EXPECT_EQ(Field("Коды").Get_AggregationType(), 3);
  EXPECT_EQ(Field("Сумма").Get_ClsName(), "") << "no detail: left alone";

  auto drop = MakeCom<TParamValues>();
  drop->Set_Value("Слой", lines_);
  // One list mixes a detail, an ordinary field and a name that no field has; the detail alone is
  // dropped and the unknown name raises nothing.
  drop->Set_AsString("ИменаДетализаций", "Коды, Сумма,Нет");
  Run("Платформа.Слои.УдалитьДетализацииИзОписанияСлоя", drop.Get());
  EXPECT_FALSE(lines_->GetDescription()->Fields()->Find("Коды"));
  EXPECT_TRUE(lines_->GetDescription()->Fields()->Find("Сумма")) << "not a detail";
}

TEST_F(DescriptionSetters, AnAspectIsConnectedOnlyToTheDetailNamed) {
  int calls = 0;
  // Registered under the name the controller under test calls, it counts how often the aspect
  // would be connected. It refers to the local counter, so it may be called only within this test.
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.ПодключитьАспект",
                                                        MakeController([&](IParamValues*) { ++calls; }));
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("ИмяДетализации", "Коды");
  // Differs from "Коды" by case alone and still matches, unlike the field names of
  // "ЗадатьОписаниеПоля"; "Строки" does not match, which leaves one call.
  params->Set_AsString("ИмяТекущейДетализации", "КОДЫ");
  Run("Платформа.Слои.ПодключитьАспектКДетализацииПоИмени", params.Get());
  params->Set_AsString("ИмяТекущейДетализации", "Строки");
  Run("Платформа.Слои.ПодключитьАспектКДетализацииПоИмени", params.Get());
  EXPECT_EQ(calls, 1);
}

}  // namespace
