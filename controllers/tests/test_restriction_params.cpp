// The restriction parameters turned into a condition and the detail-key filler over layers of a
// throw-away database, and the handbook source filter over a handbook handler double.

#include <gmock/gmock.h>

#include "controllers/uConvertLayerParamsToConditionWithNull.h"
#include "controllers/uFillNullKeysInDetailFromCaption.h"
#include "controllers/uLayerHelpers.h"
#include "controllers/uLayerLinkedFieldSetSourceFilter.h"
#include "engine/fields/tests/uHandbookHandlerDouble.h"
#include "engine/layer/uDetailRefFieldInfo.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

constexpr const char* kFixture = R"(
CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, YEAR_NO INTEGER, ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, DOC_REF INTEGER, YEAR_NO INTEGER, MARK VARCHAR(20), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO DOCS (ID, YEAR_NO) VALUES (7, NULL);
INSERT INTO LINES (ID, DOC_REF, YEAR_NO, MARK) VALUES (11, NULL, 2020, 'старая');
INSERT INTO LINES (ID, DOC_REF, YEAR_NO, MARK) VALUES (12, 3, 2021, NULL);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (20, 'Документы', 'DOCS', 'Док');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (21, 'Строки', 'LINES', 'Док.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (201, 20, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (202, 20, 'Год', 'YEAR_NO', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (211, 21, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (212, 21, 'Документ', 'DOC_REF', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (213, 21, 'Год', 'YEAR_NO', 1, 1, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (214, 21, 'Метка', 'MARK', 3, 2, 20, 4);
)";

class HeaderAndDetail : public ::testing::Test {
 protected:
  // Both layers are opened here, so a test can go straight to Execute. Passing no context means
  // that no variables restrict what they load.
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    header_ = manager_->CreateLayer(Variant("Док"));
    header_->Open(nullptr, false);
    detail_ = manager_->CreateLayer(Variant("Док.Строки"));
    detail_->Open(nullptr, false);
    detail_->GetData()->SetIndexFieldNames("ID");
  }
  // The layers are released before the manager that created them, and all three before the globals
  // are freed. The project and the database follow later, when the fixture object itself is
  // destroyed.
  void TearDown() override {
    detail_.Reset();
    header_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // The header's ID into "Документ", its year into "Год", the literal "новая" into "Метка".
  ComPtr<IParamValues> Params(const std::string& detailName) {
    // The last flag decides how the third argument is read: with false it names a field of the
    // header, with true it is the text to write. So "ID" yields 7, while "новая" is written as it
    // stands.
    auto links = MakeCom<TArrayList>();
    links->Add(MakeCom<TDetailRefFieldInfo>("Документ", true, "ID", false));
    links->Add(MakeCom<TDetailRefFieldInfo>("Год", true, "Год", false));
    links->Add(MakeCom<TDetailRefFieldInfo>("Метка", false, "новая", true));
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Заголовок", header_);
    params->Set_Value("Детализация", detail_);
    // The name is passed separately from the detail layer, so a test can change the name that is
    // checked against the list and still watch the same rows.
    params->Set_Value("ИмяДетализации", detailName);
    params->Set_AsItf("ОписаниеСвязи", links);
    return params;
  }

  // Each row as "Документ/Год/Метка".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    TStaticSet& data = *detail_->GetData();
    for (data.First(); !data.Eof(); data.Next())
      rows.push_back(data.FieldByName("Документ").AsString() + "/" + data.FieldByName("Год").AsString() + "/" +
                     data.FieldByName("Метка").AsString());
    return rows;
  }

  // Declared first, the database is constructed before the project that takes it and destroyed
  // after every other member.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> header_, detail_;
};

TEST_F(HeaderAndDetail, EveryRowTakesTheHeadersValuesAndTheLiteralsButNoNullOfTheHeader) {
  MakeCom<TFillNullKeysInDetailFromCaption>()->Execute(Params("Строки").Get());
  EXPECT_THAT(Rows(), ::testing::ElementsAre("7/2020/новая", "7/2021/новая"))
      << "a filled key is overwritten too; the header's null year leaves the rows' years";
}

TEST_F(HeaderAndDetail, OnlyTheDetailsNamedInTheListAreFilled) {
  auto filler = MakeCom<TFillNullKeysInDetailFromCaption>();
  // Taking this snapshot leaves the cursor at the end of the detail. The last check of the test
  // still expects every row filled, so the filler has to find the first row by itself.
  const std::vector<std::string> untouched = Rows();
  // The list decides only when it is given: the test above passes none and the detail is filled.
  // Here "Прочее" is not among "Строки,Итоги", so nothing is written.
  auto other = Params("Прочее");
  other->Set_Value("ИменаОбрабатываемыхДетализаций", "Строки,Итоги");
  filler->Execute(other.Get());
  EXPECT_EQ(Rows(), untouched);

  // The name is in lower case on purpose: "строки" has to match "Строки" in the list regardless of
  // case.
  auto named = Params("строки");
  named->Set_Value("ИменаОбрабатываемыхДетализаций", "Строки,Итоги");
  filler->Execute(named.Get());
  EXPECT_THAT(Rows(), ::testing::Each(::testing::EndsWith("/новая")));
}

TEST_F(HeaderAndDetail, MissingParametersAndFieldsAreErrors) {
  auto filler = MakeCom<TFillNullKeysInDetailFromCaption>();
  auto params = Params("Строки");
  params->RemoveValue("ОписаниеСвязи");
  EXPECT_THROW(filler->Execute(params.Get()), EIllegalArgumentException);

  // The new list puts back the parameter removed above. Its header field "ID" exists, so the
  // unknown detail field is what makes the call fail.
  auto links = MakeCom<TArrayList>();
  links->Add(MakeCom<TDetailRefFieldInfo>("НетТакого", true, "ID", false));
  params->Set_AsItf("ОписаниеСвязи", links);
  EXPECT_ANY_THROW(filler->Execute(params.Get()));
  EXPECT_NE(detail_->GetData()->State(), DataSetState::Edit) << "the refused row is not left in editing";
}

TEST_F(HeaderAndDetail, LayerValuesBecomeARestrictionThatLetsEmptyFieldsThrough) {
  auto constructor = ConditionConstructor();
  // Builds the plain field-equals-value condition from which both the earlier condition and the
  // expected one are composed.
  auto equal = [&](const char* field, const Variant& value) {
    return constructor->CreateCondition(coEqual, {Variant(constructor->CreateFieldOperand(field)), value});
  };
  ComPtr<IVariables> layerParams = CoVariables::Create();
  // Each name misses the form "$Layer.<field>" in its own way: a further part after the field, a
  // field the header lacks, no field at all, and no prefix.
  for (const char* name : {"$Layer.Год.Ограничение", "$Layer.Нет", "$Layer", "Прочее"})
    layerParams->Set(name, Variant(">="));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", header_);
  params->Set_AsItf("ПараметрыСлоя", layerParams);
  auto controller = MakeCom<TConvertLayerParamsToConditionWithNull>();
  controller->Execute(params.Get());
  EXPECT_EQ(layerParams->Count(), 4) << "nothing qualifies: all stay, no condition";

  layerParams->Set("$Layer.Год", Variant(int32_t{2025}));
  layerParams->Set("$Layer.ID", Variant(int32_t{7}));
  // A condition already stored under "Condition" has to survive, joined with the new one rather
  // than replaced by it.
  ComPtr<IDocCondition> earlier = equal("Код", Variant("A"));
  layerParams->Set("Condition", Variant(earlier));
  controller->Execute(params.Get());
  EXPECT_FALSE(layerParams->Has("$Layer.Год"));
  EXPECT_FALSE(layerParams->Has("$Layer.ID"));
  // Four unqualified names, two field values and "Condition" make seven; the two values turned
  // into conditions are removed, which leaves five.
  EXPECT_EQ(layerParams->Count(), 5);
  // Each equality is widened by ConditionOrNull, so a record whose field is empty passes as well.
  // The comparison is by text, which makes order count: "Год" before "ID", and the earlier
  // condition ahead of the nested new pair.
  ComPtr<IDocCondition> built = constructor->CreateCondition(
      coAnd, {Variant(ConditionOrNull(equal("Год", Variant(int32_t{2025})).Get(), "Год")),
              Variant(ConditionOrNull(equal("ID", Variant(int32_t{7})).Get(), "ID"))});
  EXPECT_EQ(layerParams->Get("Condition").AsInterface<IDocCondition>()->Text(),
            constructor->CreateCondition(coAnd, {Variant(earlier), Variant(built)})->Text());
}

TEST(HandbookSourceFilter, SetsTheFilterOfTheHandbookOfTheNamedFieldOnly) {
  auto handbook = MakeCom<mv::testing::THandbookHandlerDouble>(nullptr, "Справочник");
  handbook->SetMainFieldName("Код");
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("ОбработчикСправочника", ComPtr<ILinkedFieldHandler>(handbook.Get()));
  // The handbook's main field is "Код", so a request for another field must leave its filter
  // empty.
  params->Set_Value("ИмяПоля", "ДругоеПоле");
  params->Set_Value("Фильтр", "Уровень = 2");
  auto controller = MakeCom<TLayerLinkedFieldSetSourceFilter>();
  controller->Execute(params.Get());
  EXPECT_EQ(handbook->handbookFilter, "");

  // Lower-case "код" still finds the main field "Код", so field names are compared without regard
  // to case.
  params->Set_Value("ИмяПоля", "код");
  controller->Execute(params.Get());
  EXPECT_EQ(handbook->handbookFilter, "Уровень = 2");

  // A parameter bag is a valid object but does not offer the handler interface, so the call has to
  // fail instead of passing over it silently.
  params->Set_AsItf("ОбработчикСправочника", MakeCom<TParamValues>());
  EXPECT_THROW(controller->Execute(params.Get()), EComError) << "no linked-field handler";
  FreeGlobalVars();
}

}  // namespace
