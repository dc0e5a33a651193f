// Option strings of GroupData: a small source grouped into a small target by the input's items.

#include "fuzz/uFuzzInput.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {
// Values go to the fields by position, so a row may hold at most four, in the order added here.
void Fill(TStaticSet& set, const std::vector<std::vector<Variant>>& rows) {
  set.AddField("ID", FieldType::Integer);
  set.AddField("Code", FieldType::String, 20);
  set.AddField("Sum", FieldType::Float);
  set.AddField("Flags", FieldType::Integer);
  set.Open();
  for (const auto& row : rows) {
    set.Append();
    for (size_t i = 0; i < row.size(); ++i) set.Fields(static_cast<int>(i)).SetValue(row[i]);
    set.Post();
  }
  set.CommitUpdates();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TStaticSet source;
  // The comma expression yields true after Fill, which lets a static initializer fill the shared
  // source just once.
  static const bool filled = (Fill(source, {{1, "a", 1.5, 1}, {2, "b", Variant::Null(), 2}, {2, "B", -3.0, Variant::Null()}}), true);
  (void)filled;
  // Rebuilt for each input because grouping writes into it. The second call below works on
  // whatever the first one left, even after a refusal.
  TStaticSet target;
  Fill(target, {{1, "a", 10.0, 4}, {3, Variant::Null(), 0.0, 0}});
  const std::string options = fuzz::InputText(data, size);
  fuzz::Refusable([&] { target.GroupData(&source, options); });
  fuzz::Refusable([&] { target.GroupData(nullptr, options); });
  return 0;
}
