/*
 * Folds the tree: records that agree in their level fields are merged into one, and the kept
 * record's excluded fields are set back to their defaults. The work starts only if some record
 * holds a non-default value and, unless silent, the user agrees. Merging yields a map from deleted
 * to kept IDs, which then redirects the account bindings, so the merge has to come before the
 * relinking. Both layers are saved inside one update bracket, and both are rolled back when one of
 * these steps throws.
 */
#include "engine/fields/uClsTreeDefragmenter.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uClsTreeConfig.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

namespace {

constexpr const char* kSender = "DefragmentClsTree";

// An excluded field and the value a kept record must hold in it (its default; none = null).
struct ExcludedField {
  std::string name;
  std::optional<std::string> expected;
};

// An empty default means that the field must be null. A hidden field missing from the tree raises
// here, before any record is changed.
std::vector<ExcludedField> ExpectedValues(ILayer& tree, const std::vector<std::string>& hidden) {
  auto fields = tree.GetDescription()->Fields();
  std::vector<ExcludedField> excluded;
  for (const auto& name : hidden) {
    if (!fields->Locate("FieldName", Variant(name), {.caseInsensitive = true}))
      throw EBaseException(kSender, "Поле " + name + " не найдено в слое " + kClsTreeAlias);
    const std::string defaultValue = fields->Get_DefaultValue();
    excluded.push_back({name, defaultValue.empty() ? std::nullopt : std::optional<std::string>(defaultValue)});
  }
  return excluded;
}

// Records holding anything but the expected values: "not ((A='x') and (B is null))". Defaults are
// metadata text: they enter the filter only as quoted literals.
std::string NonDefaultFilter(const std::vector<ExcludedField>& excluded) {
  // Needs at least one excluded field, as none would give "not ()"; DefragmentClsTree returns
  // earlier in that case.
  std::string terms;
  for (const auto& field : excluded) {
    const std::string term = field.expected ? "(" + field.name + "=" + QuoteExprString(*field.expected) + ")"
                                            : "(" + field.name + " is null)";
    terms += (terms.empty() ? "" : " and ") + term;
  }
  return "not (" + terms + ")";
}

bool HasNonDefaultRecords(TStaticSet& tree, const std::vector<ExcludedField>& excluded) {
  tree.SetFilter(NonDefaultFilter(excluded));
  tree.SetFiltered(true);
  const bool any = !tree.IsEmpty();
  // The filter is lifted again because the merge has to walk all records, not just the deviating
  // ones.
  tree.SetFiltered(false);
  tree.SetFilter("");
  return any;
}

bool UserConfirms() {
  const TDialogButton answer = GetDialogService()->Ask(
      {"", "Будет произведена дефрагментация, в результате данные об исключенных классификаторах будут удалены.\r\nПродолжить?",
       TDialogIcon::Question, dbYes | dbNo});
  return answer == dbYes;
}

// The index over `names` and the excluded fields, of those the set has.
std::string IndexNames(TStaticSet& data, const std::vector<std::string>& names, const std::vector<ExcludedField>& excluded) {
  std::string joined;
  auto add = [&](const std::string& name) {
    // Serves both the tree and the binding set; a field the set lacks is left out instead of
    // entering the index.
    if (data.FindField(name)) joined += (joined.empty() ? "" : ";") + name;
  };
  for (const auto& name : names) add(name);
  for (const auto& field : excluded) add(field.name);
  return joined;
}

std::string LevelKey(TStaticSet& data, const std::vector<std::string>& levels) {
  std::string key;
  for (size_t i = 0; i < levels.size(); ++i) key += (i ? "," : "") + data.FieldByName(levels[i]).AsString();
  return key;
}

void SetExpectedValues(TStaticSet& tree, const std::vector<ExcludedField>& excluded) {
  for (const auto& field : excluded) {
    TField& value = tree.FieldByName(field.name);
    // Text is compared in any case, and null differs from an expected text; with no expected text,
    // any non-null value differs.
    const bool differs = field.expected ? value.IsNull() || !SameText(value.AsString(), *field.expected) : !value.IsNull();
    if (!differs) continue;
    // Editing begins at the first differing field and ends with one Post, so a record that already
    // fits is not touched.
    if (tree.State() == DataSetState::Browse) tree.Edit();
    if (field.expected)
      value.SetAsString(*field.expected);
    else
      value.SetValue(Variant());
  }
  if (tree.State() == DataSetState::Edit) tree.Post();
}

// Deletes the current record; whether a record followed it (now the current one). Deleting the
// last record leaves the set on the one before it, which must not be visited again.
bool DeleteAndMoveOn(TStaticSet& data) {
  // Has to be asked before the delete, which changes the record count.
  const bool wasLast = data.RecNo() == data.RecordCount();
  data.Delete();
  return !wasLast;
}

// Merges records with equal level values into the first; answers old ID -> kept ID.
std::map<int64_t, int64_t> MergeRecords(TStaticSet& tree, const std::vector<std::string>& levels,
                                        const std::vector<ExcludedField>& excluded) {
  std::map<int64_t, int64_t> keptIDs;
  // Sorting by the levels first puts records with equal level values next to each other, so each
  // key needs comparing only with the previous one.
  tree.SetIndexFieldNames(IndexNames(tree, levels, excluded));
  std::string previousKey;
  // With two levels the start key is "-1,-1", standing for no record yet, so that the first record
  // is kept.
  for (size_t i = 0; i < levels.size(); ++i) previousKey += i ? ",-1" : "-1";
  int64_t keptID = 0;
  tree.First();
  while (!tree.Eof()) {
    const std::string key = LevelKey(tree, levels);
    const int64_t id = tree.FieldByName("ID").AsInteger();
    if (SameText(key, previousKey)) {
      // If records 10, 11 and 12 share a key and come in that order, 10 stays and the map becomes
      // 11 -> 10, 12 -> 10.
      keptIDs[id] = keptID;
      if (!DeleteAndMoveOn(tree)) break;
      continue;
    }
    keptID = id;
    SetExpectedValues(tree, excluded);
    previousKey = key;
    tree.Next();
  }
  return keptIDs;
}

// Points the bindings of merged records at the kept ones; a binding that then repeats another
// binding of its account is deleted.
void RelinkBindings(TStaticSet& bindings, const std::vector<std::string>& levels,
                    const std::vector<ExcludedField>& excluded, const std::map<int64_t, int64_t>& keptIDs) {
  // The account leads the index so that its bindings are adjacent and boundIDs can be emptied when
  // the account changes.
  std::vector<std::string> order{"ЛицевойСчет"};
  order.insert(order.end(), levels.begin(), levels.end());
  bindings.SetIndexFieldNames(IndexNames(bindings, order, excluded));
  std::optional<std::string> account;
  std::set<int64_t> boundIDs;  // the tree records the current account is bound to
  bindings.First();
  while (!bindings.Eof()) {
    const std::string current = bindings.FieldByName("ЛицевойСчет").AsString();
    if (!account || current != *account) boundIDs.clear();
    account = current;
    const int64_t own = bindings.FieldByName("БК").AsInteger();
    auto mapped = keptIDs.find(own);
    const int64_t target = mapped == keptIDs.end() ? own : mapped->second;
    // With 11 -> 10, an account bound to 10 and then 11 loses the second binding, while one bound
    // to 11 alone is moved to 10. A binding whose record was not merged is not deleted here.
    if (mapped != keptIDs.end() && boundIDs.contains(target)) {
      if (!DeleteAndMoveOn(bindings)) break;
      continue;
    }
    if (mapped != keptIDs.end()) {
      bindings.Edit();
      bindings.FieldByName("БК").SetAsInteger(target);
      bindings.Post();
    }
    boundIDs.insert(target);
    bindings.Next();
  }
}

}  // namespace

void DefragmentClsTree(bool silent, IVariables* context) {
  const int32_t assembly = GetContextAssembly(context);
  if (assembly == -1 && context && context->Has("$Version.ВыбратьБезОграничений") &&
      context->Get("$Version.ВыбратьБезОграничений").AsInt32() == 1)
    throw EBaseException(kSender, "Выбраны данные нескольких версий! Дефрагментация невозможна!");
  const std::vector<std::string> hidden = GetHiddenTreeFields();
  if (hidden.empty()) return;

  auto manager = ClsTreeLayersManager();
  auto treeContext = AssemblyContext(assembly);
  auto tree = manager->CreateLayer(Variant(kClsTreeAlias));
  auto bindings = manager->CreateLayer(Variant(kClsTreeBindingAlias));
  // Switched off before opening so that the merge's own deletions do not set off that event's
  // handlers.
  tree->DisableEvents("ПослеУдаленияЗаписи");
  tree->Open(treeContext.Get(), false);
  const std::vector<ExcludedField> excluded = ExpectedValues(*tree, hidden);
  if (!HasNonDefaultRecords(*tree->GetData(), excluded)) return;
  if (!silent && !UserConfirms()) return;

  const std::vector<std::string> levels = GetTreeKeyFields();
  auto queries = manager->GetQueryManager();
  queries->BeginUpdates();
  try {
    const auto keptIDs = MergeRecords(*tree->GetData(), levels, excluded);
    bindings->Open(treeContext.Get(), false);
    RelinkBindings(*bindings->GetData(), levels, excluded, keptIDs);
    tree->CommitUpdates(false);
    bindings->CommitUpdates(false);
  } catch (...) {
    // Takes back both layers and the queries, closes the bracket and passes the error on, so the
    // caller still sees why the fold failed.
    tree->Rollback(false);
    bindings->Rollback(false);
    queries->RollBack();
    queries->EndUpdates();
    throw;
  }
  queries->EndUpdates();
}

}  // namespace mv
