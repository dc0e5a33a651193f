/*
 * Resolves classifier tables in a Firebird database, reads their values and lets codes be chosen
 * from them. A requested table or column name is first looked up in the catalogue, and the
 * spelling found there is what gets quoted into a statement. Both ways of choosing, a single
 * handbook's dialog and the collection's code list, load records through ClsCodeRecords and pass
 * them to the virtual ChooseCodes. The headless version answers that call from a queue filled
 * beforehand.
 */
#include "platform/host/uHostHandBooks.h"

#include <algorithm>
#include <charconv>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostSql.h"
#include "platform/orvanta/docconditions/uConditionParser.h"

namespace mv {

namespace {

// A catalogue name as SQL writes it: quoted, so that it is read exactly as the catalogue has it.
std::string Quoted(const std::string& name) {
  std::string text = name;
  ReplaceTextAll(text, "\"", "\"\"");
  return "\"" + text + "\"";
}

std::string FindColumn(const FbConnection& connection, const std::string& table, const std::string& column) {
  // The catalogue pads its names with blanks, hence the trim. The column matches in any letter
  // case, but `table` must already have the catalogue's spelling.
  const auto rows = QuerySql(connection,
                             "select trim(rdb$field_name) from rdb$relation_fields "
                             "where rdb$relation_name = ? and upper(trim(rdb$field_name)) = upper(?)",
                             {Variant(table), Variant(column)});
  return rows.empty() ? std::string() : rows.front()[0].AsString();
}

std::vector<int64_t> ParseCodes(const std::string& text) {
  std::vector<int64_t> codes;
  if (Trim(text).empty()) return codes;
  for (const auto& item : SplitText(text, ',')) {
    const std::string code = Trim(item);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    // from_chars stops quietly at the first character that is not a digit, so "12x" would pass as
    // 12 without the end check. A number too large for int64_t sets the error instead.
    if (error != std::errc() || end != code.data() + code.size())
      throw EIllegalArgumentException("IHandBookCollection", "Неверный код классификатора: " + code, "SelectClsCodes");
    codes.push_back(value);
  }
  return codes;
}

std::string JoinCodes(const std::vector<int64_t>& codes) {
  std::string text;
  // The comma goes in front of every code but the first: 3 and 7 give "3,7", and no codes give "".
  for (int64_t code : codes) text += (text.empty() ? "" : ",") + std::to_string(code);
  return text;
}

// A classifier table as a handbook.
class TClsHandBook : public ComImplements<TBaseObject, IHandBook> {
 public:
  TClsHandBook(THostHandBooks& owner, std::string table) : owner_(&owner), table_(std::move(table)) {}

  bool CodeExists(int64_t code) override {
    return !QuerySql(owner_->Connection(), "select 1 from " + Quoted(table_) + " where ID = ?", {Variant(code)}).empty();
  }
  Variant GetValue(int64_t code, const std::string& column) override {
    const std::string name = FindColumn(owner_->Connection(), table_, column);
    if (name.empty()) return Variant::Null();
    const auto rows = QuerySql(owner_->Connection(), "select " + Quoted(name) + " from " + Quoted(table_) + " where ID = ?",
                               {Variant(code)});
    return rows.empty() ? Variant::Null() : rows.front()[0];
  }
  // A classifier is read by codes, never as rows of a table handbook.
  void SelectRows(const std::string&, TStaticSet&) override {
    throw EIllegalArgumentException("IHandBook", "Классификатор " + table_ + " не читается строками", "SelectRows");
  }
  std::string DefaultFilter() override { return {}; }
  bool SelectDialog(int64_t current, const std::string& filter, int64_t& chosen) override {
    const auto choice =
        owner_->ChooseCodes(table_, ClsCodeRecords(owner_->Connection(), table_, filter), {current}, false);
    // A confirmed choice without codes counts as a cancel here, and `chosen` keeps its value in
    // both cases.
    if (!choice || choice->empty()) return false;
    chosen = choice->front();
    return true;
  }

 private:
  // A counted reference: a caller may hold only the handbook, which still needs the collection for
  // its connection and ChooseCodes.
  ComPtr<THostHandBooks> owner_;
  std::string table_;
};

}  // namespace

std::string FindHandBookTable(const FbConnection& connection, const std::string& name) {
  const auto rows = QuerySql(connection,
                             "select trim(rdb$relation_name) from rdb$relations "
                             "where upper(trim(rdb$relation_name)) = upper(?)",
                             {Variant(name)});
  return rows.empty() ? std::string() : rows.front()[0].AsString();
}

std::vector<TClsCodeRecord> ClsCodeRecords(const FbConnection& connection, const std::string& handbook,
                                           const std::string& filter) {
  const std::string table = FindHandBookTable(connection, handbook);
  if (table.empty())
    throw EIllegalArgumentException("IHandBookCollection", "Нет справочника " + handbook, "ClsCodeRecords");
  // SqlText fills this while the where text is built, so that line must run before the query.
  // Without a filter it stays empty.
  std::vector<Variant> params;
  // The filter's names are checked and quoted and its values bound by the condition's SQL form.
  const std::string where = Trim(filter).empty() ? std::string() : " where " + ParseConditionText(filter)->SqlText(params);
  std::vector<TClsCodeRecord> records;
  for (const auto& row :
       QuerySql(connection, "select ID, Name from " + Quoted(table) + where + " order by ID", params))
    records.push_back({row[0].AsInt64(), row[1].AsString()});
  return records;
}

ComPtr<IHandBook> THostHandBooks::GetHandBook(const std::string& name) {
  const std::string table = FindHandBookTable(db_, name);
  // Absence is an ordinary answer here, whereas ClsCodeRecords raises for the same name.
  if (table.empty()) return nullptr;
  return MakeCom<TClsHandBook>(*this, table).As<IHandBook>();
}

void THostHandBooks::SelectClsCodes(const std::string& handbook, int32_t, const std::string& filter,
                                    std::string& codes, const std::string& selected, bool& confirmed) {
  const auto records = ClsCodeRecords(db_, handbook, filter);
  const auto choice = ChooseCodes(handbook, records, ParseCodes(selected), true);
  confirmed = choice.has_value();
  // A cancel leaves the caller's `codes` as they were; confirming with nothing chosen sets them to
  // "".
  if (confirmed) codes = JoinCodes(*choice);
}

std::optional<std::vector<int64_t>> THeadlessHandBooks::ChooseCodes(const std::string& handbook,
                                                                    const std::vector<TClsCodeRecord>& records,
                                                                    const std::vector<int64_t>& marked, bool multiple) {
  shown_.push_back(handbook);
  lastMarked_ = marked;
  if (expected_.empty()) throw EUnexpectedDialog("Неожиданный выбор кодов справочника " + handbook, "ChooseCodes");
  // The answer is taken off the queue before it is checked, so a refused one is used up and the
  // next show gets the one after it.
  auto expected = std::move(expected_.front());
  expected_.pop_front();
  if (!expected) return std::nullopt;
  if (!multiple && expected->size() > 1)
    throw EUnexpectedDialog("В справочнике " + handbook + " выбирается один код", "ChooseCodes");
  // The records are already filtered, so a code that exists in the table but fails the filter is
  // refused too. An empty answer passes as a confirmed choice of nothing.
  for (int64_t code : *expected)
    if (std::none_of(records.begin(), records.end(), [code](const TClsCodeRecord& r) { return r.code == code; }))
      throw EUnexpectedDialog("Справочник " + handbook + " не предлагает код " + std::to_string(code), "ChooseCodes");
  return expected;
}

}  // namespace mv
