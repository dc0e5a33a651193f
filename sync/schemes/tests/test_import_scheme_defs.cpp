// Import-scheme metadata read through its entity lists and named factories, as registered by the
// product's start-up.

#include <gmock/gmock.h>

#include "engine/components/uFactoryMetadataSourceItf.h"
#include "engine/components/uMetadataRowFactory.h"
#include "sync/schemes/tests/uImportSchemesFixture.h"
#include "sync/schemes/uImportSchemeDefsItf.h"

namespace mv::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

// Helpers that reach the metadata by the two routes under test: a layer's entity list, searched by
// number, and a named factory, asked by name.
class ImportSchemeDefs : public ImportSchemesFixture {
 protected:
  ComPtr<ILayerEntityList> List(const char* layer) {
    return SystemEntityManager("тест", "List")->GetEntityList(layer);
  }
  // Finds a row by its number and returns it as interface I. The expectation is not fatal: a
  // missing row is reported with its layer and number, and the test goes on.
  template <class I>
  ComPtr<I> ByID(const char* layer, int32_t id) {
    ComPtr<IUnknown> row;
    EXPECT_TRUE(List(layer)->FindByKey({Variant(id)}, I::IID, row)) << layer << " " << id;
    return QueryAs<I>(row);
  }
  // The object a named factory hands out for `name`, through its single-instance child.
  template <class I>
  ComPtr<I> FromFactory(const char* factory, const std::string& name) {
    // The factory first gives a child for the name, and the child then creates the object; an
    // unknown name already fails at GetChild, as the last test checks.
    ComPtr<IUnknown> object;
    EXPECT_TRUE(ObjectFactory()->GetFactory(factory)->GetChild(name)->CreateObjectGetItf(name, I::IID, object));
    return QueryAs<I>(object);
  }
  // Keeps the list's own order, so callers can compare the sequence and not just the set of names.
  static std::vector<std::string> ParityNames(const ComPtr<IList>& parities) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < parities->Size(); ++i) names.push_back(QueryAs<IDocsParityDef>(parities->Get(i))->Get_Name());
    return names;
  }
};

TEST_F(ImportSchemeDefs, ASchemeListsItsParitiesInTheOrderOfItsEntries) {
  auto scheme = FromFactory<IImportSchemeDef>(kImportSchemesFactoryName, "Импорт.Бюджет");
  ASSERT_TRUE(scheme);
  EXPECT_EQ(scheme->Get_ID(), 1);
  ComPtr<IList> entries = scheme->Get_Entries();
  std::vector<int32_t> orders;
  // The entries' own order numbers are checked apart from the parity names below, so a wrong
  // sequence can be traced either to the entries or to the step from entry to parity.
  for (int32_t i = 0; i < entries->Size(); ++i) orders.push_back(QueryAs<IParityInSchemeDef>(entries->Get(i))->Get_Order());
  EXPECT_THAT(orders, ElementsAre(1, 2, 3));
  EXPECT_THAT(ParityNames(scheme->Get_Parities()), ElementsAre("Расходы", "Доходы", "Кадры"));
  // A scheme without entries answers an empty list, not an error.
  EXPECT_EQ(FromFactory<IImportSchemeDef>(kImportSchemesFactoryName, "Пустая")->Get_Parities()->Size(), 0);
}

TEST_F(ImportSchemeDefs, AnEntryWithoutItsParityFailsTheSchemesParitiesByNumber) {
  auto broken = FromFactory<IImportSchemeDef>(kImportSchemesFactoryName, "Сломанная");
  try {
    // Finding the scheme succeeds; the failure comes only when its parities are resolved. The
    // method name expected below is GetParity, so the error of the single entry passes through
    // Get_Parities unchanged.
    broken->Get_Parities();
    FAIL() << "the missing parity 99 went unnoticed";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Невозможно найти соответствие ID=99");
    EXPECT_EQ(e.MethodName(), "GetParity");
  }
  // Entry 3 is read straight from its list, without going through a scheme. Its update and insert
  // flags differ, 0 and 1, so swapping the two would be noticed.
  auto entry = ByID<IParityInSchemeDef>(kParitiesInSchemeLayer, 3);
  EXPECT_EQ(entry->Get_ParityName(), "Доходы");
  EXPECT_EQ(entry->Get_UpdateAllowed(), 0);
  EXPECT_EQ(entry->Get_InsertAllowed(), 1);
  // The entry leads to the parity object itself, number 20, besides giving its name.
  EXPECT_EQ(QueryAs<IDocsParityDef>(entry->GetParity())->Get_ID(), 20);
}

TEST_F(ImportSchemeDefs, ADocumentParityReadsItsFieldsMappingsAndAreas) {
  auto parity = FromFactory<IDocsParityDef>(kDocsParityFactoryName, "Расходы");
  ASSERT_TRUE(parity);
  EXPECT_EQ(parity->Get_TargetAlias(), "Бюджет.Расходы");
  EXPECT_EQ(parity->Get_SourceAlias(), "Внешний.Расходы");
  EXPECT_EQ(parity->Get_SourceFilter(), "Год=2020");
  EXPECT_FALSE(parity->Get_CaptionParity()) << "a document parity heads itself";
  ComPtr<IList> mappings = parity->Get_FieldsMappings();
  // A fatal check, since the loop and the comparison after it mean little with another count.
  ASSERT_EQ(mappings->Size(), 2);
  std::vector<std::string> keys;
  for (int32_t i = 0; i < mappings->Size(); ++i) {
    auto mapping = QueryAs<IFieldsMappingDef>(mappings->Get(i));
    // Folds a mapping into one text, so target, value and key flag are compared together: a key
    // field Год gives "Год=Источник.Год ключ", a plain Сумма gives "Сумма=Источник.Сумма".
    keys.push_back(mapping->Get_TargetField() + "=" + mapping->Get_Value() + (mapping->Get_Key() ? " ключ" : ""));
  }
  // The order of the mappings is left open here, unlike that of a scheme's parities.
  EXPECT_THAT(keys, ::testing::UnorderedElementsAre("Год=Источник.Год ключ", "Сумма=Источник.Сумма"));
  ComPtr<IList> areas = parity->Get_Areas();
  ASSERT_EQ(areas->Size(), 1);
  EXPECT_EQ(QueryAs<IDocAreaParityDef>(areas->Get(0))->Get_TargetPath(), "Кварталы");
  // Both parity kinds answer the common interface.
  EXPECT_TRUE(QueryAs<IParityDef>(parity));
  EXPECT_TRUE(QueryAs<IParityDef>(areas->Get(0)));
}

TEST_F(ImportSchemeDefs, AnAreasCaptionIsAnAreaFirstThenADocumentParity) {
  // Area 101 hangs under 20, which is both an area and a document parity: the area wins.
  auto nested = ByID<IDocAreaParityDef>(kDocAreaParitiesLayer, 101);
  ComPtr<IParityDef> caption = nested->Get_CaptionParity();
  ASSERT_TRUE(caption);
  // Number 20 exists in both layers, so the interface is what tells which one answered; the target
  // path below confirms that it is the area.
  EXPECT_TRUE(QueryAs<IDocAreaParityDef>(caption)) << "the area of ИД 20, not the document parity";
  EXPECT_EQ(QueryAs<IDocAreaParityDef>(caption)->Get_TargetPath(), "Кварталы");
  EXPECT_EQ(nested->Get_SourceSubstituteName(), "Месяцы");
  EXPECT_EQ(nested->Get_SourceFilter(), "Месяц>0");
  // Area 20 hangs under 10, which only a document parity has.
  auto area = ByID<IDocAreaParityDef>(kDocAreaParitiesLayer, 20);
  // No area has number 10, so the search falls through to the document parities and finds
  // "Расходы".
  EXPECT_EQ(QueryAs<IDocsParityDef>(area->Get_CaptionParity())->Get_Name(), "Расходы");
  EXPECT_EQ(area->Get_FieldsMappings()->Size(), 1) << "its own mappings, by its ИД";
  try {
    // The caption is looked up on request: area 102 itself is found without trouble, and only
    // asking for its caption throws.
    ByID<IDocAreaParityDef>(kDocAreaParitiesLayer, 102)->Get_CaptionParity();
    FAIL() << "an orphan area found a caption";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Невозможно найти заглавное соответствие");
    EXPECT_EQ(e.MethodName(), "Get_CaptionParity");
  }
}

TEST_F(ImportSchemeDefs, TheFactoriesNameEverySchemeAndRefuseAnUnknownOne) {
  ComPtr<IDynamicObjectFactory> schemes = ObjectFactory()->GetFactory(kImportSchemesFactoryName);
  // A superset is enough, so the fixture may gain schemes without breaking this test. "Двойник" is
  // asked for once, which holds whether the list names it once or twice.
  EXPECT_THAT(schemes->GetSupportedClassNames(),
              IsSupersetOf({"Импорт.Бюджет", "Пустая", "Сломанная", "a\"b", "Двойник"}));
  // The factory also tells which layer and which field its names come from.
  auto source = QueryAs<IFactoryMetadataSource>(schemes);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->MetadataLayerName(), kImportSchemesLayer);
  EXPECT_EQ(source->NameFieldName(), "Название");
  EXPECT_EQ(QueryAs<IFactoryMetadataSource>(ObjectFactory()->GetFactory(kDocsParityFactoryName))->MetadataLayerName(),
            kDocsParitiesLayer);
  struct TCase {
    const char* factory;
    const char* message;
  };
  // Each factory words its refusal differently, so the whole message is compared, with the unknown
  // name "Нет" inside it.
  for (const TCase& c : {TCase{kImportSchemesFactoryName, "Схема импорта под названием Нет отсутствует"},
                         TCase{kDocsParityFactoryName, "Соответствие документов под названием Нет отсутствует"}}) {
    try {
      ObjectFactory()->GetFactory(c.factory)->GetChild("Нет");
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the second factory is still tried
      // when the first one answers.
      ADD_FAILURE() << c.factory << " answered an unknown name";
    } catch (const EBaseException& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.MethodName(), "GetChild");
    }
  }
  // A name holding a quote is found by its value.
  EXPECT_EQ(FromFactory<IDocsParityDef>(kDocsParityFactoryName, "a\"b")->Get_ID(), 40);
}

}  // namespace
}  // namespace mv::testing
