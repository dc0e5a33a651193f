/*
 * Turns account bindings into filter texts over tree record IDs. The first request walks the
 * binding layer once and fills two stores, one list per account and one list over all bindings;
 * later requests are answered from memory, so bindings changed afterwards are not noticed by the
 * same object. Rights filters are stripped of blanks, split into account numbers and answered
 * through the same per-account lookup.
 */
#include "engine/fields/uClsTreeAccountFilters.h"

#include "engine/fields/uClsTreeConfig.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {

// Held as code points because the beginning of a filter is cut by character count: 11 characters
// here, but 22 bytes in UTF-8.
constexpr std::u32string_view kAccountField = U"лицевойсчет";

// IDs "5" and "9" give "ID in [5,9]"; with no IDs, -1 keeps the list from being empty.
std::string IDFilter(const std::vector<std::string>& ids) {
  std::string list;
  for (const auto& id : ids) list += (list.empty() ? "" : ",") + id;
  return "ID in [" + (list.empty() ? std::string("-1") : list) + "]";
}

int64_t AccountID(std::string_view text) {
  int64_t id = 0;
  if (!TryStrToInt(text, id))
    throw EIllegalArgumentException("TClsTreeAccountFilters", "Неверный лицевой счет в фильтре прав: " + std::string(text));
  return id;
}

}  // namespace

void TClsTreeAccountFilters::ReadBindings() {
  bound_.emplace();
  auto bindings = ClsTreeLayersManager()->CreateLayer(Variant(kClsTreeBindingAlias));
  bindings->Open(AssemblyContext(assembly_).Get(), false);
  TStaticSet& data = *bindings->GetData();
  for (data.First(); !data.Eof(); data.Next()) {
    TField& tree = data.FieldByName("БК");
    // A binding without a tree record offers nothing; one without an account still counts in the
    // list over all bindings.
    if (tree.IsNull()) continue;
    allBound_.push_back(tree.AsString());
    TField& account = data.FieldByName("ЛицевойСчет");
    if (!account.IsNull()) (*bound_)[account.AsInteger()].push_back(tree.AsString());
  }
}

std::string TClsTreeAccountFilters::ForAccount(int64_t accountID) {
  if (!bound_) ReadBindings();
  if (accountID == -1) return IDFilter(allBound_);
  auto found = bound_->find(accountID);
  return IDFilter(found == bound_->end() ? std::vector<std::string>{} : found->second);
}

std::string TClsTreeAccountFilters::TranslateRightsFilter(const std::string& filter) {
  std::u32string text;
  for (char32_t c : ToCodePoints(filter))
    if (c != U' ' && c != U'\t' && c != U'\r' && c != U'\n') text.push_back(c);
  // The extra character guarantees that rest[0] exists below; a filter that is not translated goes
  // back with its blanks intact.
  if (text.size() < kAccountField.size() + 1 ||
      !SameText(FromCodePoints(text.substr(0, kAccountField.size())), FromCodePoints(kAccountField)))
    return filter;
  const std::u32string rest = text.substr(kAccountField.size());
  if (rest[0] == U'=') return ForAccount(AccountID(FromCodePoints(rest.substr(1))));
  if (rest.size() < 3 || !SameText(FromCodePoints(rest.substr(0, 2)), "in")) return filter;
  // "in(3,7)": the list between the brackets.
  const std::string list = FromCodePoints(rest.substr(3, rest.size() - 4));
  // Flat "(a) or (b) or (c)": as good as nesting the pairs, and a list of any length stays
  // within the expression language's nesting bound.
  const std::vector<std::string> items = SplitText(list, ',');
  if (items.size() == 1) return ForAccount(AccountID(items[0]));
  std::string joined;
  for (const auto& item : items) joined += (joined.empty() ? "(" : " or (") + ForAccount(AccountID(item)) + ")";
  return joined;
}

}  // namespace mv
