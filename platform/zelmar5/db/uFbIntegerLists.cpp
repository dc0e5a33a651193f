#include "platform/zelmar5/db/uFbIntegerLists.h"

#include <atomic>
#include <memory>
#include <string>

#include "platform/zelmar5/db/uFbStatement.h"

namespace mv {

namespace {

// Values a round of the fill takes: each is an insert of its own in the block, and a statement
// may name a table at most 256 times.
constexpr int kValuesPerRound = 250;

std::atomic<int32_t> lastList{0};

// execute block (L integer = ?, V0 bigint = ?, ...) inserting every value that is not null.
std::string FillStatement() {
  std::string head = "execute block (L integer = ?";
  std::string body;
  for (int i = 0; i < kValuesPerRound; ++i) {
    const std::string name = "V" + std::to_string(i);
    head += ", " + name + " bigint = ?";
    body += "if (" + name + " is not null) then insert into IntegerLists (ListID, Val) values (:L, :" + name + ");\n";
  }
  return head + ") as begin\n" + body + "end";
}

int64_t ListItem(const Variant& item) {
  switch (item.Type()) {
    case VarType::Int32:
    case VarType::Int64: return item.AsInt64();
    default: throw EDatabaseError("IntegerLists", "в списке целых чисел значение типа " + std::string(VarTypeName(item.Type())));
  }
}

void Fill(FbStatement& fill, FbTransaction& transaction, int32_t list, const std::vector<Variant>& items) {
  fill.Bind(0, Variant(list));
  for (size_t first = 0; first < items.size(); first += kValuesPerRound) {
    for (int i = 0; i < kValuesPerRound; ++i) {
      const size_t at = first + static_cast<size_t>(i);
      fill.Bind(i + 1, at < items.size() ? Variant(ListItem(items[at])) : Variant::Null());
    }
    fill.Execute(transaction);
  }
}

}  // namespace

std::vector<int32_t> PutIntegerLists(FbTransaction& transaction, std::vector<Variant>& params) {
  std::vector<int32_t> lists;
  std::unique_ptr<FbStatement> fill;
  for (Variant& param : params) {
    if (!param.IsArray()) continue;
    if (!fill) fill = std::make_unique<FbStatement>(transaction, FillStatement());
    const int32_t list = ++lastList;
    Fill(*fill, transaction, list, param.Array().Items());
    lists.push_back(list);
    param = Variant(list);
  }
  return lists;
}

void DropIntegerLists(FbTransaction& transaction, const std::vector<int32_t>& lists) {
  if (lists.empty()) return;
  FbStatement drop(transaction, "delete from IntegerLists where ListID = ?");
  for (int32_t list : lists) {
    drop.Bind(0, Variant(list));
    drop.Execute(transaction);
  }
}

}  // namespace mv
