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

// The table a kind of list fills and the type of its values.
struct ListKind {
  const char* table;
  std::string valueType;
  const char* values;  // what the list holds, for the error of a stray item
};
const ListKind& KindOf(bool text) {
  static const ListKind integers{"IntegerLists", "bigint", "целых чисел"};
  static const ListKind texts{"TextLists", "varchar(" + std::to_string(kTextListWidth) + ")", "текстов"};
  return text ? texts : integers;
}

// execute block (L integer = ?, V0 <type> = ?, ...) inserting every value that is not null.
std::string FillStatement(const ListKind& kind) {
  std::string head = "execute block (L integer = ?";
  std::string body;
  for (int i = 0; i < kValuesPerRound; ++i) {
    const std::string name = "V" + std::to_string(i);
    head += ", " + name + " " + kind.valueType + " = ?";
    body += "if (" + name + " is not null) then insert into " + kind.table + " (ListID, Val) values (:L, :" + name +
            ");\n";
  }
  return head + ") as begin\n" + body + "end";
}

Variant ListItem(const Variant& item, bool text) {
  if (text && item.IsString()) return item;
  if (!text && (item.Type() == VarType::Int32 || item.Type() == VarType::Int64)) return Variant(item.AsInt64());
  const ListKind& kind = KindOf(text);
  throw EDatabaseError(kind.table,
                       std::string("в списке ") + kind.values + " значение типа " + VarTypeName(item.Type()));
}

void Fill(FbStatement& fill, FbTransaction& transaction, int32_t list, const std::vector<Variant>& items, bool text) {
  fill.Bind(0, Variant(list));
  for (size_t first = 0; first < items.size(); first += kValuesPerRound) {
    for (int i = 0; i < kValuesPerRound; ++i) {
      const size_t at = first + static_cast<size_t>(i);
      fill.Bind(i + 1, at < items.size() ? ListItem(items[at], text) : Variant::Null());
    }
    fill.Execute(transaction);
  }
}

}  // namespace

std::vector<TValueList> PutValueLists(FbTransaction& transaction, std::vector<Variant>& params) {
  std::vector<TValueList> lists;
  std::unique_ptr<FbStatement> fills[2];
  for (Variant& param : params) {
    if (!param.IsArray()) continue;
    const std::vector<Variant>& items = param.Array().Items();
    const bool text = !items.empty() && items.front().IsString();
    std::unique_ptr<FbStatement>& fill = fills[text ? 1 : 0];
    if (!fill) fill = std::make_unique<FbStatement>(transaction, FillStatement(KindOf(text)));
    const int32_t list = ++lastList;
    Fill(*fill, transaction, list, items, text);
    lists.push_back({list, text});
    param = Variant(list);
  }
  return lists;
}

void DropValueLists(FbTransaction& transaction, const std::vector<TValueList>& lists) {
  std::unique_ptr<FbStatement> drops[2];
  for (const TValueList& list : lists) {
    std::unique_ptr<FbStatement>& drop = drops[list.text ? 1 : 0];
    if (!drop)
      drop = std::make_unique<FbStatement>(transaction,
                                           std::string("delete from ") + KindOf(list.text).table + " where ListID = ?");
    drop->Bind(0, Variant(list.id));
    drop->Execute(transaction);
  }
}

}  // namespace mv
