// Applied types on a throw-away database: the detail chosen for a context, its substitution into
// the descriptions the manager hands out, and the check of values against the whole regular
// expression of their field.

#include "engine/components/uProjectUtils.h"
#include "engine/manager/tests/uEntitiesFixture.h"
#include "engine/manager/uLayerAppliedTypes.h"
#include "engine/manager/uValidateFieldByRegExp.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Follows an applied type from its stored rows to the dataset of a layer. The cache picks the
// detail for a context, falling back to the default row; the detail's type, mask and size are
// written into the field descriptions of layer 400 or into a copy of one field row; a layer opened
// from such a description takes them over and refuses values that do not fit the expression. The
// fixture adds a shortcut to the manager's cache, and the user's context comes from a setting that
// a test may change. The RegExpPatterns tests need no database and call the pattern functions
// directly.
class AppliedTypes : public mv::testing::EntitiesTest {
 protected:
  TAppliedTypesCache& Cache() { return Manager().AppliedTypes(); }
};

// Ids of applied types in the fixture data. kAccount has a default row besides the rows of "А" and
// "Б", kCode goes by the name "Код", and kOnlyA has a row for "А" but no default row, which makes
// it the one for the failing lookups.
constexpr int32_t kAccount = 1, kCode = 2, kOnlyA = 3;

}  // namespace

TEST_F(AppliedTypes, TheDetailOfAContextFallsBackToTheDefaultRow) {
  EXPECT_EQ(Cache().GetFieldTypeFromCache(kAccount, "Б")->Get_Mask(), "9.9");
  EXPECT_EQ(Cache().GetFieldTypeFromCache(kAccount, "А")->Get_FieldSize(), 6);
  EXPECT_EQ(Cache().GetFieldTypeFromCache(kAccount, "X")->Get_Mask(), "99999") << "an unknown context: the default row";
  EXPECT_EQ(Cache().GetFieldTypeFromCache(kOnlyA, "А")->Get_Mask(), "AA");
  try {
    Cache().GetFieldTypeFromCache(kOnlyA, "X");
    FAIL() << "no row for the context and no default row";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(),
                 "TLayersManager.GetFieldTypeFromCache: Не удалось найти контекст прикладного типа \"БезУмолчания\", "
                 "контекст - X");
  }
  // No context is set for the user yet, so "-1" turns into the empty one. kOnlyA has no such row
  // and the lookup fails as it does for "X", but the message spells the empty context out in
  // words.
  EXPECT_THAT([&] { Cache().GetFieldTypeFromCache(kOnlyA, "-1"); },
              ::testing::ThrowsMessage<EBaseException>(HasSubstr("контекст - по умолчанию(\"\")")))
      << "\"-1\" is the user's (empty) context";

  SetContextSetting("Б");
  // The cache is emptied once the setting has changed, so that no answer found under the earlier
  // context can be given for "-1".
  Cache().Clear();
  EXPECT_EQ(Cache().GetFieldTypeFromCache(kAccount, "-1")->Get_Mask(), "9.9") << "the user's own context";

  EXPECT_EQ(Cache().GetAppliedTypeProperty(kCode, "RegExp"), Variant("[0-9]{3}"));
  EXPECT_EQ(Cache().GetAppliedTypeProperty(kCode, "FieldSize"), Variant(int32_t{10}));
  // A property without a value answers a null Variant and raises nothing, so a caller has to test
  // for null.
  EXPECT_TRUE(Cache().GetAppliedTypeProperty(kCode, "Size").IsNull());
  EXPECT_EQ(Cache().GetAppliedTypeIDByName("Код"), kCode);
  // An unknown name answers 0, not an exception; 0 therefore cannot serve as the id of a type.
  EXPECT_EQ(Cache().GetAppliedTypeIDByName("Нет такого"), 0);
}

TEST_F(AppliedTypes, DescriptionsTakeTheTypeOfTheUsersContext) {
  // The second argument decides on the substitution: with true the types of the user's context are
  // written in, with false the field keeps the placeholder type 21 and its stored values.
  ComPtr<ILayerFieldsDescription> fields = manager_->LoadDescription(400, true)->Fields();
  ILayerFieldsDescription* account = fields->FindByName("Счёт");
  EXPECT_EQ(account->Get_FieldType(), 3) << "the placeholder type 21 is replaced";
  EXPECT_EQ(account->Get_Mask(), "99999");
  EXPECT_EQ(account->Get_FieldSize(), 5);
  // The description carries the character list as the type states it; RegExpToPattern is what
  // turns this text into "[0-9]*".
  EXPECT_EQ(account->Get_RegExpress(), "Символы[[0..9]]");
  EXPECT_EQ(account->Get_FieldFlags() & 1, 1) << "marked as substituted";
  EXPECT_EQ(fields->FindByName("Примечание")->Get_Mask(), "ccc") << "other fields are left alone";
  EXPECT_EQ(manager_->LoadDescription(400, false)->Fields()->FindByName("Счёт")->Get_FieldType(), 21);

  ComPtr<ILayerDescription> description = manager_->LoadDescription(400, false);
  // The context is given outright here, so the mask is that of "А" ("999-99") although the user's
  // own context would give "99999".
  Cache().ApplyAppliedTypes(*description, "А");
  EXPECT_EQ(description->Fields()->FindByName("Счёт")->Get_Mask(), "999-99");
}

// FillAppliedTypeFields puts the stored values back, clears the mark in the flags and answers how
// many fields it restored, 2 here. The mask of "Счёт" goes from "99999" to the stored empty text
// and then, with the types of "Б" applied, to "9.9".
TEST_F(AppliedTypes, ASubstitutionIsUndoneForAnotherContext) {
  ComPtr<ILayerDescription> description = manager_->LoadDescription(400, true);
  // Handed over unopened; the call fills it with the rows as they stood before the restore.
  TStaticSet before;
  EXPECT_EQ(Manager().FillAppliedTypeFields(*description, 400, &before), 2);
  ILayerFieldsDescription* account = description->Fields()->FindByName("Счёт");
  EXPECT_EQ(account->Get_FieldType(), 21);
  EXPECT_EQ(account->Get_FieldFlags() & 1, 0);
  EXPECT_EQ(account->Get_Mask(), "") << "the mask as stored";
  EXPECT_EQ(account->Get_FieldSize(), 0);
  EXPECT_EQ(before.RecordCount(), 2) << "the substituted rows as they were";
  // Locate moves the set to the row that the next check reads, so a miss must end the test.
  ASSERT_TRUE(before.Locate("FieldName", Variant("Счёт")));
  EXPECT_EQ(before.FieldByName("Mask").AsString(), "99999");

  Cache().ApplyAppliedTypes(*description, "Б");
  EXPECT_EQ(description->Fields()->FindByName("Счёт")->Get_Mask(), "9.9") << "applied again for the new context";
}

TEST_F(AppliedTypes, ApplyingADetailToAFieldChangesACopyOnly) {
  ComPtr<ILayerDescription> description = manager_->LoadDescription(400, false);
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  // Called for its side effect: it moves the description to the row of "Счёт", and ApplyToField
  // works on the row the description stands on.
  fields->FindByName("Счёт");
  ComPtr<ILayerFieldsDescription> clone = Cache().GetFieldTypeFromCache(kAccount, "А")->ApplyToField(fields.Get());
  EXPECT_EQ(clone->RecordCount(), 1);
  EXPECT_EQ(clone->Get_FieldType(), 3);
  EXPECT_EQ(clone->Get_Mask(), "999-99");
  EXPECT_EQ(fields->Get_FieldType(), 21);
  EXPECT_EQ(fields->Get_Mask(), "");

  // The detail of "А" would bring the mask "999-99" and the size 6, yet the clone keeps "ccc" and
  // 40: what the field states itself goes before the detail.
  fields->FindByName("Примечание");
  clone = Cache().GetFieldTypeFromCache(kAccount, "А")->ApplyToField(fields.Get());
  EXPECT_EQ(clone->Get_FieldType(), 3);
  EXPECT_EQ(clone->Get_Mask(), "ccc") << "a field of its own type and mask keeps them";
  EXPECT_EQ(clone->Get_FieldSize(), 40);
}

TEST_F(AppliedTypes, ADetailWrittenThroughItsSettersIsFoundAndAppliedByItsContext) {
  auto detail = MakeCom<TLayerAppliedTypeDetail>();
  // The detail is used as a dataset of its own, without a query, and must be open before rows can
  // be appended.
  detail->Data().Open();
  // Append starts a record, the setters fill it and Post stores it. The id is written through its
  // column, and RECORDINDEX ties the row to the applied type kAccount.
  const auto add = [&](int32_t id, const std::string& context, const std::string& mask, int32_t size) {
    detail->Append();
    detail->Data().FieldByName("ID").SetAsInteger(id);
    detail->Set_Alias("Счёт " + context);
    detail->Set_Mask(mask);
    detail->Set_FieldSize(size);
    detail->Set_RegExp("[0-9]+");
    detail->Set_MasterFieldType(3);
    detail->Set_note("заметка");
    detail->Set_Context(context);
    detail->Set_RECORDINDEX(kAccount);
    detail->Set_ErrorMessage("только цифры");
    detail->Post();
  };
  // The row with the empty context is the default one; it answers for "Г" below, which has no row
  // of its own.
  add(1, "", "999", 3);
  add(2, "В", "99-99", 5);

  ComPtr<ILayerAppliedTypeDetail> found = detail->FindByContext("В");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Get_ID(), 2);
  EXPECT_EQ(found->Get_Alias(), "Счёт В");
  EXPECT_EQ(found->Get_Mask(), "99-99");
  EXPECT_EQ(found->Get_FieldSize(), 5);
  EXPECT_EQ(found->Get_RegExp(), "[0-9]+");
  EXPECT_EQ(found->Get_MasterFieldType(), 3);
  EXPECT_EQ(found->Get_note(), "заметка");
  EXPECT_EQ(found->Get_Context(), "В");
  EXPECT_EQ(found->Get_RECORDINDEX(), kAccount);
  EXPECT_EQ(found->Get_ErrorMessage(), "только цифры");
  EXPECT_EQ(detail->FindByContext("Г")->Get_Mask(), "999") << "another context: the default row";

  ComPtr<ILayerFieldsDescription> fields = manager_->LoadDescription(400, false)->Fields();
  fields->FindByName("Счёт");
  ComPtr<ILayerFieldsDescription> applied = found->ApplyToField(fields.Get());
  EXPECT_EQ(applied->Get_FieldType(), 3);
  EXPECT_EQ(applied->Get_Mask(), "99-99");
  EXPECT_EQ(applied->Get_FieldSize(), 5);

  // First goes back to the default row, id 1. Once its context is "В", two rows share that context
  // and the earlier one is found; nothing is left for "Г", and FindByContext then answers nil
  // where the cache raises an exception.
  detail->First();
  detail->Edit();
  detail->Set_Context("В");
  detail->Set_FieldSize(7);
  detail->Post();
  EXPECT_EQ(detail->FindByContext("В")->Get_ID(), 1) << "the first row of the context, rewritten";
  EXPECT_FALSE(detail->FindByContext("Г")) << "no default row left";
}

// The check runs at the assignment, before Post. A refused value leaves the field as it was, so
// "456" is still there after two refusals and is what gets posted.
TEST_F(AppliedTypes, AValueMustMatchTheWholeExpression) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Счета"));
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  data.First();
  data.Edit();
  data.FieldByName("Код").SetAsString("456");
  try {
    // A plain search would find "123" inside this text; the whole value has to fit "[0-9]{3}".
    data.FieldByName("Код").SetAsString("x123y");
    FAIL() << "a value that only contains a match is refused";
  } catch (const EBaseException& e) {
    // The comparison is exact, including the two different line breaks, "\n\r" before the
    // expression and "\r\n" before the value.
    EXPECT_EQ(std::string(e.what()), "Код - три цифры\n\rВыражение: [0-9]{3}\r\nЗначение: x123y")
        << "with the applied type's own message, trimmed";
  }
  // Three digits match at the start, but the fourth is left over.
  EXPECT_THROW(data.FieldByName("Код").SetAsString("1234"), EBaseException);
  data.FieldByName("Примечание").SetAsString("что угодно");
  data.Post();
  EXPECT_EQ(data.FieldByName("Код").AsString(), "456");
}

TEST_F(AppliedTypes, TheManagersSmallerServices) {
  EXPECT_EQ(Manager().GetDBType(nullptr), 0) << "the database tells the empty text from NULL";
  // An empty type name is answered at once with an empty mask; a real name has to reach the layer
  // of applied types and fails in this database.
  EXPECT_EQ(Manager().GetMaskForApplyedType("", "-1"), "");
  try {
    Manager().GetMaskForApplyedType("Счёт", "-1");
    FAIL() << "the layer of applied types does not exist here";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayersManager.GetMaskForApplyedType: Ошибка при обращении к слою прикладных типов");
  }
}

TEST(RegExpPatterns, CharacterListsAndWholeMatches) {
  // An ordinary expression passes through unchanged. A character list alone becomes a repeated
  // class, with "0..9" written as "0-9"; when an expression follows the list, that expression
  // alone is the result, so "Символы[[0..9]]\\d{2}" gives "\\d{2}".
  const std::vector<std::pair<std::string, std::string>> patterns{
      {"[A-Z]+", "[A-Z]+"},
      {"Символы[[0..9]]", "[0-9]*"},
      {"Символы[[a..zA..Z_]]", "[a-zA-Z_]*"},
      {"Символы[[0..9]]\\d{2}", "\\d{2}"},
      {"", ""}};
  for (const auto& [expression, pattern] : patterns) EXPECT_EQ(RegExpToPattern(expression), pattern) << expression;

  EXPECT_TRUE(RegExpMatchesWhole("[0-9]*", "0123"));
  EXPECT_FALSE(RegExpMatchesWhole("[0-9]*", "01a23")) << "a character list found inside a longer text is no match";
  EXPECT_FALSE(RegExpMatchesWhole("abc", "xabcx"));
  // Taking "a" and stopping there would leave "bc" unmatched, so the second alternative has to be
  // tried as well.
  EXPECT_TRUE(RegExpMatchesWhole("a|abc", "abc")) << "alternatives are tried against the whole value";
  // The three letters take six bytes, so "{3}" fits only when letters and not bytes are counted.
  EXPECT_TRUE(RegExpMatchesWhole("[а-я]{3}", "где")) << "UTF-8 letters are single characters";
}

TEST(RegExpPatterns, HostilePatternsAreRefusedNotRun) {
  EXPECT_THROW(RegExpMatchesWhole(std::string(10000, '(') + "a" + std::string(10000, ')'), "a"), EBaseException)
      << "nesting beyond the engine's bound";
  // A malformed pattern raises the same exception class as one nested too deeply, so callers need
  // a single handler.
  EXPECT_THROW(RegExpMatchesWhole("([a-z", "a"), EBaseException);
  // Forty letters without the final "b" can be split among the three groups in a huge number of
  // ways. Both outcomes are accepted, a plain "no match" or an exception; what matters is that the
  // call ends.
  const std::string text(40, 'a');
  try {
    EXPECT_FALSE(RegExpMatchesWhole("(a|aa)+(a|aa)+(a|aa)+b", text));
  } catch (const EBaseException&) {
    // the step limit stopped it: refused, not hung
  }
  // A long value with a simple pattern must still get an answer: 100,000 digits fit and the last
  // "x" does not, so the result is false and no exception.
  EXPECT_FALSE(RegExpMatchesWhole("[0-9]+", std::string(100000, '1') + "x"));
}

TEST_F(AppliedTypes, AVersionContextGivesTheLayerTheTypesOfItsContextUntilItIsGone) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Счета"));
  struct Case {
    const char* context;  // nullptr: opened without a version context
    std::string mask;
    int size;
  };
  // One layer is opened again for each case, and the contexts alternate so that a mask or size
  // left over from the opening before would show: after "А" with size 6 the default must be back
  // at 5.
  for (const Case& c : {Case{nullptr, "99999", 5}, Case{"А", "999-99", 6}, Case{nullptr, "99999", 5},
                        Case{"", "99999", 5}, Case{"А", "999-99", 6}}) {
    SCOPED_TRACE(c.context ? c.context : "нет");
    auto context = CoVariables::Create();
    // A null context leaves the variable unset, while "" sets it to an empty text; both lead to
    // the default row.
    if (c.context) context->Set("$Version.Контекст", Variant(c.context));
    layer->Open(context.Get(), false);
    EXPECT_EQ(layer->GetDescription()->Fields()->FindByName("Счёт")->Get_Mask(), c.mask);
    TStaticSet& data = *layer->GetData();
    // The mask is wrapped for the dataset, so "999-99" becomes "!999-99;0;0".
    EXPECT_EQ(data.FieldByName("Счёт").EditMask(), "!" + c.mask + ";0;0") << "the dataset follows";
    EXPECT_EQ(data.FieldByName("Счёт").Size(), c.size);
    ASSERT_EQ(data.RecordCount(), 1);
    data.First();
    EXPECT_EQ(data.FieldByName("Счёт").AsString(), "40101");
  }
}
