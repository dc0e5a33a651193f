// The handbook context: its switches and the owner's values handed on to mapped columns.

#include <gtest/gtest.h>

#include "engine/fields/uHandbookContext.h"
#include "engine/fields/uHandbookFields.h"

using namespace mv;

// An empty context gives false for all four switches. Three of them then go by the name being
// there, and one by what the name holds.
TEST(HandbookContext, ReadsItsSwitches) {
  auto context = CoVariables::Create();
  HandbookContextFlags flags = ReadHandbookContextFlags(*context);
  EXPECT_FALSE(flags.showNotApproved || flags.stateFilterOff || flags.dateFilterOff || flags.userFilterOnInput);

  // Null, false and 0 would each read as off if converted, so a true flag below can only come from
  // the name's presence.
  context->Set("ПоказыватьНеутвержденныеДокументыВСправочнике", Variant::Null());
  context->Set("$Filter.ОтключитьФильтрациюСправочникаПоСостоянию", Variant(false));
  context->Set("$Filter.ОтключитьФильтрациюСправочникаПоДатам", Variant(false));
  context->Set("$Filter.ПользовательскийФильтрНаВвод", Variant(int32_t{0}));
  flags = ReadHandbookContextFlags(*context);
  EXPECT_TRUE(flags.showNotApproved && flags.stateFilterOff && flags.userFilterOnInput) << "present is enough";
  EXPECT_FALSE(flags.dateFilterOff) << "the date switch is read by its value";
  // The flags are a snapshot, so the context is read again after the change.
  context->Set("$Filter.ОтключитьФильтрациюСправочникаПоДатам", Variant(int32_t{1}));
  EXPECT_TRUE(ReadHandbookContextFlags(*context).dateFilterOff);
}

TEST(HandbookContext, HandsOwnerValuesOnToMappedColumns) {
  auto handler = MakeCom<TLinkedFieldInfo>();
  // The owner does hold a value for this link's column, "100" in $Layer.Код, so the final count
  // shows that a key link is passed over even when there is something to hand on.
  handler->AddLink("ID", LinkFlags::Reverse, "Код");
  auto fields = MakeCom<THandbookFieldsInfo>(*handler);
  fields->AddMappedField("Вид", "ВидРасхода", true);
  // The owner sets no $Layer.ГодБюджета, which makes this the mapping without a value.
  fields->AddMappedField("Год", "ГодБюджета", false);

  auto owner = CoVariables::Create();
  owner->Set("$Layer.ВидРасхода", Variant(int32_t{3}));
  owner->Set("$Layer.ВидРасхода.Ограничение", Variant("Вид in (3, 4)"));
  owner->Set("$Layer.Код", Variant("100"));
  auto handbook = CoVariables::Create();
  // Values change names on the way: $Layer.ВидРасхода arrives as $Layer.Вид, and its .Ограничение
  // companion keeps its suffix and text.
  HandOnMappedContext(*owner, *fields->List(), *handbook);

  EXPECT_EQ(handbook->Get("$Layer.Вид"), Variant(int32_t{3}));
  EXPECT_EQ(handbook->Get("$Layer.Вид.Ограничение"), Variant("Вид in (3, 4)"));
  EXPECT_EQ(handbook->Count(), 2) << "key links and owner values that are absent hand nothing on";
}
