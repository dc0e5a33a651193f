// The history parameters: reading request lists into filters of whole numbers, the view date,
// and the parameter copy between layer contexts.

#include <gmock/gmock.h>

#include "platform/com/uDateTime.h"
#include "refdata/history/uHistoryParams.h"
#include "refdata/uHistoryMode.h"

using namespace mv;
using namespace mv::requests;

namespace {

// The list reads as pairs of a FacialAccCls value and a request number, and comma and semicolon
// separate alike: "5,13,7,1" gives (5, 13) and (7, 1). A first part of '' becomes the NULL test. A
// pair that fails is dropped alone, so "x,1;5,2" keeps its second pair, while a lone "5" has no
// partner and gives an empty filter.
TEST(HistoryRequestList, FilterHoldsOnlyWholeNumbers) {
  struct Case {
    const char* list;
    const char* filter;
  };
  const Case cases[] = {
      {"'',12;5,13", "((FacialAccCls is NULL) AND (НомерЗаявки=12)) OR ((FacialAccCls=5) AND (НомерЗаявки=13))"},
      {"5,13,7,1", "((FacialAccCls=5) AND (НомерЗаявки=13)) OR ((FacialAccCls=7) AND (НомерЗаявки=1))"},
      {" 5 , 13 ", "((FacialAccCls=5) AND (НомерЗаявки=13))"},
      // Anything but whole numbers names no request and never reaches the filter text.
      {"5,1) OR (1=1", ""},
      {"x,1;5,2", "((FacialAccCls=5) AND (НомерЗаявки=2))"},
      {"5", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RequestListFilter(ParseRequestList(c.list)), c.filter) << c.list;
}

TEST(HistoryParams, CopyTakesTheHistoryParamsAndDropsTheContextFieldList) {
  ComPtr<IVariables> source = CoVariables::Create();
  ComPtr<IVariables> target = CoVariables::Create();
  source->Set(kHistoryRequests, Variant("'',1"));
  source->Set(kHistoryShowUpdates, Variant(int32_t{1}));
  source->Set("$Layer.Код", Variant("1"));
  // The target starts with values of its own, so the copy must overwrite the date with null and
  // remove the field list, not merely add what the source holds.
  target->Set(kHistoryView, Variant("01.01.2020"));
  target->Set("$NSIParam.ContextFields", Variant("Год"));
  CopyHistoryParams(*target, *source, 2);
  // The mode comes from the third argument; the source has none set.
  EXPECT_EQ(target->Get(kHistoryVar), Variant(int32_t{2}));
  EXPECT_TRUE(target->Get(kHistoryView).IsNull()) << "the view date is copied whether the source holds it or not";
  EXPECT_EQ(target->Get(kHistoryRequests), Variant("'',1"));
  EXPECT_EQ(target->Get(kHistoryShowUpdates), Variant(int32_t{1}));
  EXPECT_FALSE(target->Has("$Layer.Код"));
  EXPECT_FALSE(target->Has("$NSIParam.ContextFields"));
}

TEST(HistoryParams, ViewDateIsValidOnlyBeforeToday) {
  ComPtr<IVariables> context = CoVariables::Create();
  EXPECT_FALSE(ValidViewDay(*context));
  const std::string today = DateToText(Today());
  // No text, the current day itself, text that is no date and a future day: today is the boundary
  // and already counts as invalid.
  for (const std::string& text : {std::string(), today, std::string("нет даты"), std::string("31.12.9999")}) {
    context->Set(kHistoryView, Variant(text));
    EXPECT_FALSE(ValidViewDay(*context)) << text;
    EXPECT_FALSE(HistoryModeOn(*context)) << text;
  }
  context->Set(kHistoryView, Variant("15.01.2020"));
  ASSERT_TRUE(ValidViewDay(*context));
  // The result is a whole day number, comparable with EncodeDate once its fraction is cut.
  EXPECT_EQ(*ValidViewDay(*context), static_cast<int32_t>(EncodeDate(2020, 1, 15)));
  EXPECT_TRUE(HistoryModeOn(*context));
}

}  // namespace
