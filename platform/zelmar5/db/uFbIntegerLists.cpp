#include "platform/zelmar5/db/uFbIntegerLists.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>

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

void CheckItem(const Variant& item, bool text) {
  if (text ? item.IsString() : item.Type() == VarType::Int32 || item.Type() == VarType::Int64) return;
  const ListKind& kind = KindOf(text);
  throw EDatabaseError(kind.table,
                       std::string("в списке ") + kind.values + " значение типа " + VarTypeName(item.Type()));
}

// Each value once, ascending: the table's index takes values fastest in order, and a repeated
// value changes nothing of what "in" selects.
template <class T>
std::vector<Variant> Distinct(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return {std::make_move_iterator(values.begin()), std::make_move_iterator(values.end())};
}

std::vector<Variant> ListValues(const std::vector<Variant>& items, bool text) {
  for (const Variant& item : items) CheckItem(item, text);
  if (text) {
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const Variant& item : items) texts.push_back(item.AsString());
    return Distinct(std::move(texts));
  }
  std::vector<int64_t> integers;
  integers.reserve(items.size());
  for (const Variant& item : items) integers.push_back(item.AsInt64());
  return Distinct(std::move(integers));
}

void Fill(FbStatement& fill, FbTransaction& transaction, int32_t list, const std::vector<Variant>& values) {
  fill.Bind(0, Variant(list));
  for (size_t first = 0; first < values.size(); first += kValuesPerRound) {
    for (int i = 0; i < kValuesPerRound; ++i) {
      const size_t at = first + static_cast<size_t>(i);
      fill.Bind(i + 1, at < values.size() ? values[at] : Variant::Null());
    }
    fill.Execute(transaction);
  }
}

}  // namespace

std::vector<TValueList> PutValueLists(FbTransaction& transaction, std::vector<Variant>& params,
                                      const PrepareStatement& prepare) {
  // The texts of the fills, [0] integers, [1] texts.
  static const std::string fills[2] = {FillStatement(KindOf(false)), FillStatement(KindOf(true))};
  std::vector<TValueList> lists;
  for (Variant& param : params) {
    if (!param.IsArray()) continue;
    const std::vector<Variant>& items = param.Array().Items();
    const bool text = !items.empty() && items.front().IsString();
    const std::vector<Variant> values = ListValues(items, text);
    const int32_t list = ++lastList;
    Fill(prepare(fills[text ? 1 : 0]), transaction, list, values);
    lists.push_back({list, text});
    param = Variant(list);
  }
  return lists;
}

std::vector<TValueList> PutValueLists(FbTransaction& transaction, std::vector<Variant>& params) {
  std::map<std::string, std::unique_ptr<FbStatement>> own;
  return PutValueLists(transaction, params, [&](const std::string& sql) -> FbStatement& {
    std::unique_ptr<FbStatement>& statement = own[sql];
    if (!statement) statement = std::make_unique<FbStatement>(transaction, sql);
    return *statement;
  });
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
