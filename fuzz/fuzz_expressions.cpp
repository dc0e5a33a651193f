// The expression language: filter texts compiled over a small set and run over its rows.

#include "fuzz/uFuzzInput.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {
// The rows mix nulls, a negative number, a non-ASCII name and a date with a fraction, so a filter
// meets each of these.
struct TRows {
  TRows() {
    set.AddField("ID", FieldType::Integer);
    set.AddField("Name", FieldType::String, 50);
    set.AddField("F", FieldType::Float);
    set.AddField("UpdateDate", FieldType::DateTime);
    set.Open();
    Add({1, "Alpha", 12.5, Variant::FromDate(45306)});
    Add({2, "ёж", Variant::Null(), Variant::Null()});
    Add({3, Variant::Null(), -1.0, Variant::FromDate(45444.5)});
    set.CommitUpdates();
  }
  void Add(std::vector<Variant> values) {
    set.Append();
    for (size_t i = 0; i < values.size(); ++i) set.Fields(static_cast<int>(i)).SetValue(values[i]);
    set.Post();
  }
  TStaticSet set;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TRows rows;
  const std::string text = fuzz::InputText(data, size);
  fuzz::Refusable([&] {
    // The parity of the input's length picks the case mode without using up any of its bytes.
    rows.set.SetFilterCaseInsensitive(size % 2 == 1);
    rows.set.SetFilter(text);
    rows.set.SetFiltered(true);
    // The body is empty because moving through the filtered rows is the test.
    for (rows.set.First(); !rows.set.Eof(); rows.set.Next()) {
    }
  });
  // Stands outside Refusable so that it also runs after a refusal; the set is shared with the next
  // input.
  rows.set.SetFiltered(false);
  fuzz::Refusable([&] {
    auto list = CreateExpressionList(text);
    CalcExpressionList(*list);
  });
  return 0;
}
