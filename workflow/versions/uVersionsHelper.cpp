/*
 * Answers which data version of a layer an assembly uses, searches the tree of assemblies, and
 * copies or replaces versions and assemblies. Reading goes through the entity lists of one entity
 * manager, with a shared walk over the version rows of an assembly and its sub-assemblies. Writing
 * methods collect their changes in a single TMetadataChanges and commit once at the end, so an
 * exception on the way leaves before Commit() is reached. New numbers come from the greatest one
 * in the lists, not from a stored counter. The copying methods look their result up again by key
 * after the commit.
 */
#include "workflow/versions/uVersionsHelper.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/components/uVersionsDef.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uOrvantaExceptions.h"
#include "workflow/versions/uMetadataChanges.h"

namespace mv {

namespace {

constexpr const char* kSender = "TVersionsHelper";
constexpr const char* kNoCopy = "НеКопировать";

// Each item of the list that answers I, in the list's order.
template <class I, class Visit>
void ForEach(IList& list, Visit visit) {
  // The size is read once, so items added during the walk are not visited, and a visitor must not
  // shorten the list.
  const int32_t size = list.Size();
  for (int32_t i = 0; i < size; ++i)
    if (ComPtr<I> item = QueryAs<I>(list.Get(i))) visit(item);
}

// The version-in-assembly rows of the assembly and of all its sub-assemblies, until `visit`
// answers true; whether it did.
template <class Visit>
bool AnyVersionInTree(IAssemblyDef& assembly, Visit visit) {
  ComPtr<IList> tree = assembly.GetVersionsTree();
  for (ComPtr<IIterator> it = tree->Iterator(); it->HasNext();)
    if (auto row = QueryAs<IVersionInAssemblyDef>(it->Next()))
      if (visit(row)) return true;
  return false;
}

// The version number a row of an assembly holds for the layer (exact: letter case counts);
// nothing for a row of another layer or without a number.
std::optional<int32_t> NumberFor(IVersionInAssemblyDef& row, const std::string& alias, bool exact) {
  const std::string rowAlias = row.Get_AttributeValue("АлиасСлоя").AsString();
  // A missing number is told apart from version 0, which is a valid number: the first version of a
  // layer gets it.
  const Variant number = row.Get_AttributeValue("НомерВерсии");
  if (number.IsNullOrEmpty() || !(exact ? rowAlias == alias : SameText(rowAlias, alias))) return std::nullopt;
  return number.AsInt32();
}

// A missing type reads as 0. In the searches below, a requested type of 0 accepts assemblies of
// every type.
int32_t TypeCodeOf(IAssemblyDef& assembly) { return assembly.Get_AttributeValue("ТипСборки").AsInt32Or(0); }

// A missing assembly matches nothing, not even another missing one.
bool SameType(IAssemblyDef* a, IAssemblyDef* b) { return a && b && TypeCodeOf(*a) == TypeCodeOf(*b); }

// The pairs of an assembly's context ("Год=2024,Вид=1"); an item without "=" names nothing.
std::vector<std::pair<std::string, std::string>> ContextPairs(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& item : ReadCommaList(text)) {
    // Only the first "=" splits, so "A=b=c" gives the name "A" and the value "b=c". The name is
    // trimmed, while the value stays as the list gave it.
    const size_t eq = item.find('=');
    if (eq != std::string::npos) pairs.emplace_back(Trim(item.substr(0, eq)), item.substr(eq + 1));
  }
  return pairs;
}

// The pointer leads into `pairs`, which must outlive it. Of several pairs with the same name, the
// first one counts.
const std::string* ValueOf(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name) {
  for (const auto& [itemName, value] : pairs)
    if (SameText(itemName, name)) return &value;
  return nullptr;
}

// An assembly passes when it holds the filter's value for every filter name it defines.
bool PassesContext(IAssemblyDef& assembly, const std::vector<std::pair<std::string, std::string>>& filter) {
  const auto own = ContextPairs(assembly.Get_Context());
  // With the filter Год=2024, the context "Год=2024,Вид=1" passes, "Год=2023" fails, and "Вид=1"
  // passes because it says nothing about the year. Values are compared exactly.
  for (const auto& [name, value] : filter)
    if (const std::string* ownValue = ValueOf(own, name); ownValue && *ownValue != value) return false;
  return true;
}

// Never returns, so callers go on to use their version pointer without a second check.
[[noreturn]] void RaiseNoVersion(int32_t number, const std::string& alias, const char* method) {
  throw EBaseException(kSender, "Не найдено описание версии данных " + std::to_string(number) + " слоя \"" + alias + "\"",
                       method);
}

}  // namespace

TVersionsHelper::TVersionsHelper() : entities_(CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerName)) {
  // The other methods use entities_ without checking it, so a helper cannot be made without the
  // manager.
  if (!entities_)
    throw EBaseException(kSender, "Менеджер сущностей LayersEntityManager не зарегистрирован", "Create");
}

ILayerEntityList& TVersionsHelper::List(const char* layerName) { return *entities_->GetEntityList(layerName); }

// --- reading ---

ComPtr<IList> TVersionsHelper::GetVersions(const std::string& alias) {
  auto versions = MakeCom<TArrayList>();
  ForEach<IVersionDef>(List(kVersionsLayer), [&](const ComPtr<IVersionDef>& version) {
    // Aliases are compared with SameText, not exactly; GetCurrentVersion and NextVersionNumber
    // build on this list and so follow the same rule.
    if (SameText(version->Get_LayerAlias(), alias)) versions->Add(version);
  });
  return versions;
}

int32_t TVersionsHelper::GetCurrentVersion(const std::string& alias) {
  std::optional<int32_t> current;
  ForEach<IVersionDef>(*GetVersions(alias), [&](const ComPtr<IVersionDef>& version) {
    if (!version->Get_IsCurrent()) return;
    // The walk goes on after the first hit, so that a second current version raises and the first
    // one does not win silently.
    if (current) throw EDoubleCurrentVersion(alias);
    current = version->Get_Number();
  });
  if (!current) throw ECurrentVersionNotFound(alias);
  return *current;
}

ComPtr<IVersionDef> TVersionsHelper::GetVersion(const std::string& alias, int32_t number) {
  ComPtr<IUnknown> found;
  List(kVersionsLayer).FindByKeyFields("АлиасСлоя;НомерВерсии", Variant::MakeArray({Variant(alias), Variant(number)}),
                                  IVersionDef::IID, found);
  return QueryAs<IVersionDef>(found);
}

ComPtr<IAssemblyDef> TVersionsHelper::FindAssembly(int32_t assemblyCode) {
  ComPtr<IUnknown> found;
  List(kAssembliesLayer).FindByKey({Variant(assemblyCode)}, IAssemblyDef::IID, found);
  return QueryAs<IAssemblyDef>(found);
}

ComPtr<IList> TVersionsHelper::GetAssemblies() {
  auto assemblies = MakeCom<TArrayList>();
  ForEach<IAssemblyDef>(List(kAssembliesLayer), [&](const ComPtr<IAssemblyDef>& assembly) { assemblies->Add(assembly); });
  return assemblies;
}

int32_t TVersionsHelper::GetVersionFromAssembly(const std::string& alias, int32_t assemblyCode) {
  ComPtr<IAssemblyDef> assembly = FindAssembly(assemblyCode);
  // An unknown assembly, and below also one without a row for the layer, falls back to the current
  // version. A caller must therefore expect the exceptions of GetCurrentVersion too.
  if (!assembly) return GetCurrentVersion(alias);
  std::optional<int32_t> found;
  AnyVersionInTree(*assembly, [&](const ComPtr<IVersionInAssemblyDef>& row) {
    const std::optional<int32_t> number = NumberFor(*row, alias, false);
    if (!number) return false;
    // Several rows for one layer are accepted while they agree: 3 and 3 give 3, but 3 and 4 raise.
    // The visitor answers false even after a match, so that every row of the tree is compared.
    if (found && *found != *number) {
      ComPtr<IAssemblyTypeDef> type = assembly->Get_AssemblyType();
      throw EDoubleVersionInAssembly(type ? type->Get_Name() : std::string(), assembly->Get_Number(), alias);
    }
    found = number;
    return false;
  });
  return found ? *found : GetCurrentVersion(alias);
}

ComPtr<IList> TVersionsHelper::FindVersionsBySubordinateVersion(const std::string& alias, const std::string& subAlias,
                                                                int32_t subNumber) {
  auto versions = MakeCom<TArrayList>();
  ForEach<IVersionDef>(*GetVersions(alias), [&](const ComPtr<IVersionDef>& version) {
    ComPtr<IAssemblyDef> source = version->Get_SourceAssembly();
    if (!source) return;
    AnyVersionInTree(*source, [&](const ComPtr<IVersionInAssemblyDef>& row) {
      // An empty result equals no number, so rows of other layers drop out without a test of their
      // own.
      if (NumberFor(*row, subAlias, false) == subNumber) versions->Add(version);
      return false;
    });
  });
  return versions;
}

bool TVersionsHelper::IsVersionInAssembly(int32_t assemblyCode, const std::string& alias, int32_t number) {
  ComPtr<IAssemblyDef> assembly = FindAssembly(assemblyCode);
  return assembly && AnyVersionInTree(*assembly, [&](const ComPtr<IVersionInAssemblyDef>& row) {
           // Letter case counts here, unlike in GetVersionFromAssembly, and the walk ends at the
           // first match.
           return NumberFor(*row, alias, true) == number;
         });
}

// Each assembly is visited once: a second visit would add nothing new, and a cycle in the tree
// rows ends.
ComPtr<IList> TVersionsHelper::GetChildAssemblies(int32_t assemblyCode, const std::string& contextNames,
                                                  int32_t typeCode, bool recursive) {
  auto result = MakeCom<TArrayList>();
  ComPtr<IAssemblyDef> given = FindAssembly(assemblyCode);
  if (!given) return result;
  const auto givenContext = ContextPairs(given->Get_Context());
  // A requested name that the given assembly's own context does not define is left out of the
  // filter and so restricts nothing.
  std::vector<std::pair<std::string, std::string>> filter;
  for (const std::string& name : ReadCommaList(contextNames))
    if (const std::string* value = ValueOf(givenContext, name)) filter.emplace_back(name, *value);

  // `added` holds the codes already in the result, `visited` those already expanded. They are
  // separate because a recursive walk also passes through heads that fail the type or context
  // test, as one further up may fit.
  std::set<int32_t> added, visited{assemblyCode};
  std::function<void(int32_t)> visit = [&](int32_t code) {
    // The walk goes upward: it takes the tree rows in which this assembly is the subordinate one
    // and moves to their parents, so the result holds assemblies that contain the given one.
    ComPtr<IList> heads = List(kAssemblyTreeLayer).GetByFilter("КодПодчиненнойСборки=" + std::to_string(code));
    ForEach<IAssemblyTreeEntity>(*heads, [&](const ComPtr<IAssemblyTreeEntity>& row) {
      ComPtr<IAssemblyDef> head = row->Get_Parent();
      if (!head) return;
      const int32_t headCode = head->Get_Code();
      if ((typeCode == 0 || TypeCodeOf(*head) == typeCode) && PassesContext(*head, filter) &&
          added.insert(headCode).second)
        result->Add(head);
      if (recursive && visited.insert(headCode).second) visit(headCode);
    });
  };
  visit(assemblyCode);
  return result;
}

ComPtr<IAssemblyDef> TVersionsHelper::FindSubordinateAssemblyByType(int32_t headCode, int32_t typeCode, bool recursive) {
  ComPtr<IAssemblyDef> head = FindAssembly(headCode);
  if (!head) return {};
  ComPtr<IAssemblyDef> best;
  std::set<int32_t> visited{headCode};
  std::function<void(IAssemblyDef&)> walk = [&](IAssemblyDef& assembly) {
    ForEach<IAssemblyTreeEntity>(*assembly.GetSubAssemblies(), [&](const ComPtr<IAssemblyTreeEntity>& row) {
      ComPtr<IAssemblyDef> sub = row->Get_Child();
      if (!sub) return;
      // The greatest number wins, and the strict comparison keeps the first one found among
      // equals. With a type of 0, numbers of different types compete with each other.
      if ((typeCode == 0 || TypeCodeOf(*sub) == typeCode) && (!best || sub->Get_Number() > best->Get_Number()))
        best = sub;
      // Going deeper does not depend on the type test, since a fitting assembly may lie below one
      // that does not fit. The set of visited codes ends a cycle.
      if (recursive && visited.insert(sub->Get_Code()).second) walk(*sub);
    });
  };
  walk(*head);
  return best;
}

// --- writing ---

int32_t TVersionsHelper::NextVersionNumber(const std::string& alias) {
  // The optional tells "no versions" from "greatest is 0". Versions 0, 1 and 4 give 5, so gaps are
  // not filled, and a layer without versions starts at 0.
  std::optional<int32_t> greatest;
  ForEach<IVersionDef>(*GetVersions(alias), [&](const ComPtr<IVersionDef>& version) {
    greatest = std::max(greatest.value_or(version->Get_Number()), version->Get_Number());
  });
  return greatest ? *greatest + 1 : 0;
}

int32_t TVersionsHelper::NextAssemblyNumber(int32_t typeCode) {
  std::optional<int32_t> greatest;
  ForEach<IAssemblyDef>(List(kAssembliesLayer), [&](const ComPtr<IAssemblyDef>& assembly) {
    // Numbers run separately for each type: if type 1 has 2 and 5, its next number is 6, whatever
    // the other types hold.
    if (TypeCodeOf(*assembly) == typeCode)
      greatest = std::max(greatest.value_or(assembly->Get_Number()), assembly->Get_Number());
  });
  return greatest ? *greatest + 1 : 0;
}

ComPtr<IVersionDef> TVersionsHelper::CreateVersionFrom(TMetadataChanges& changes, IVersionDef& source,
                                                       const std::string& name, int32_t number,
                                                       IAssemblyDef* sourceAssembly) {
  const std::string alias = source.Get_LayerAlias();
  // -1 asks for the next number. Any other value is taken as it is, so the caller must know that
  // it is free.
  if (number == -1) number = NextVersionNumber(alias);
  const std::string copyName = name.empty() ? source.Get_Name() : name;
  const Variant context = source.Get_Context();
  // Without a given assembly the copy stays tied to the one its source was made for, which may be
  // none.
  ComPtr<IAssemblyDef> assembly = sourceAssembly ? ComPtr<IAssemblyDef>(sourceAssembly) : source.Get_SourceAssembly();
  auto copy = changes.Append<IVersionDef>(kVersionsLayer, {{"АлиасСлоя", Variant(alias)}, {"НомерВерсии", Variant(number)}});
  copy->Set_Name(copyName);
  copy->Set_Context(context);
  copy->Set_SourceAssembly(assembly.Get());
  return copy;
}

ComPtr<IAssemblyDef> TVersionsHelper::CreateAssemblyFrom(TMetadataChanges& changes, IAssemblyDef& source,
                                                         std::string& note) {
  const int32_t type = TypeCodeOf(source);
  const int32_t number = NextAssemblyNumber(type);
  // Checked before this assembly's row is appended. The limit itself is still a valid number.
  if (number > kMaxAssemblyNumber) {
    ComPtr<IAssemblyTypeDef> typeDef = source.Get_AssemblyType();
    throw EBaseException(kSender,
                         "Номера сборок типа \"" + (typeDef ? typeDef->Get_Name() : std::to_string(type)) +
                             "\" исчерпаны: номер сборки не может быть больше " + std::to_string(kMaxAssemblyNumber),
                         "CopyAssembly");
  }
  // `note` also carries a result: an empty one becomes the source's remark, and CopyAssemblyInto
  // then uses the filled text for version names and nested copies.
  if (note.empty()) note = source.Get_Remark();
  const std::string context = source.Get_Context();
  auto copy = changes.Append<IAssemblyDef>(kAssembliesLayer, {{"ТипСборки", Variant(type)},
                                                         {"НомерСборки", Variant(number)},
                                                         {"КодСборки", Variant(AssemblyCode(type, number))}});
  copy->Set_Remark(note);
  copy->Set_Context(context);
  return copy;
}

ComPtr<IVersionDef> TVersionsHelper::CopyVersion(const std::string& alias, int32_t number, const std::string& newName) {
  ComPtr<IVersionDef> source = GetVersion(alias, number);
  if (!source) return {};
  TMetadataChanges changes(*entities_);
  ComPtr<IVersionDef> copy = CreateVersionFrom(changes, *source, newName, -1, nullptr);
  // Alias and number are noted before the commit, because they are the key by which the finished
  // copy is found afterwards.
  const std::string copyAlias = copy->Get_LayerAlias();
  const int32_t copyNumber = copy->Get_Number();
  changes.Commit();
  return GetVersion(copyAlias, copyNumber);
}

ComPtr<IAssemblyDef> TVersionsHelper::CopyAssembly(int32_t assemblyCode, const std::string& note, int32_t options) {
  ComPtr<IAssemblyDef> source = FindAssembly(assemblyCode);
  if (!source) return {};
  TMetadataChanges changes(*entities_);
  std::vector<int32_t> path;
  const int32_t copyCode = CopyAssemblyInto(changes, *source, note, options, path)->Get_Code();
  changes.Commit();
  return FindAssembly(copyCode);
}

// `path` holds the source assemblies being copied, so that one holding itself is refused rather
// than copied without end.
ComPtr<IAssemblyDef> TVersionsHelper::CopyAssemblyInto(TMetadataChanges& changes, IAssemblyDef& source,
                                                       std::string note, int32_t options, std::vector<int32_t>& path) {
  const int32_t sourceCode = source.Get_Code();
  if (std::find(path.begin(), path.end(), sourceCode) != path.end())
    throw EBaseException(kSender, "Сборка " + std::to_string(sourceCode) + " входит в саму себя", "CopyAssembly");
  path.push_back(sourceCode);
  ComPtr<IAssemblyDef> copy = CreateAssemblyFrom(changes, source, note);
  const int32_t copyCode = copy->Get_Code();

  ForEach<IVersionInAssemblyDef>(*source.GetVersions(), [&](const ComPtr<IVersionInAssemblyDef>& row) {
    const Variant noCopy = row->HasAttribute(kNoCopy) ? row->Get_AttributeValue(kNoCopy) : Variant();
    Variant alias = row->Get_AttributeValue("АлиасСлоя"), number = row->Get_AttributeValue("НомерВерсии");
    // Without kCopyVersions the new row names the same version as the source row. With it, the
    // version is copied first and the row takes the copy's alias and number.
    if (options & kCopyVersions) {
      ComPtr<IVersionDef> version = row->Get_Version();
      if (!version) RaiseNoVersion(number.AsInt32Or(-1), alias.AsString(), "CopyAssembly");
      ComPtr<IAssemblyDef> madeFor = version->Get_SourceAssembly();
      ComPtr<IVersionDef> versionCopy =
          CreateVersionFrom(changes, *version, note, -1, SameType(madeFor.Get(), copy.Get()) ? copy.Get() : nullptr);
      alias = Variant(versionCopy->Get_LayerAlias());
      number = Variant(versionCopy->Get_Number());
    }
    auto inAssembly = changes.Append<IVersionInAssemblyDef>(
        kVersionsInAssembliesLayer, {{"КодСборки", Variant(copyCode)}, {"АлиасСлоя", alias}, {"НомерВерсии", number}});
    // The mark is carried over where the new row has such an attribute; a source row without it
    // gives 0.
    if (inAssembly->HasAttribute(kNoCopy)) inAssembly->Set_AttributeValue(kNoCopy, Variant(noCopy.AsInt32Or(0)));
  });

  ForEach<IAssemblyTreeEntity>(*source.GetSubAssemblies(), [&](const ComPtr<IAssemblyTreeEntity>& row) {
    ComPtr<IAssemblyDef> sub = row->Get_Child();
    if (!sub) return;
    // Without kCopySubAssemblies the new assembly links to the existing sub-assembly. With it, the
    // nested copy is made first, since the link below needs its code.
    if (options & kCopySubAssemblies) sub = CopyAssemblyInto(changes, *sub, note, options, path);
    changes.Append<IAssemblyTreeEntity>(kAssemblyTreeLayer, {{"КодГлавнойСборки", Variant(copyCode)},
                                                        {"КодПодчиненнойСборки", Variant(sub->Get_Code())}});
  });
  // Taken off again so that a sub-assembly reached through two branches is copied for each of
  // them; only one found inside itself raises.
  path.pop_back();
  return copy;
}

void TVersionsHelper::ReplaceVersionInAssembly(int32_t assemblyCode, const std::string& alias, int32_t newNumber) {
  ComPtr<IAssemblyDef> assembly = FindAssembly(assemblyCode);
  if (!assembly)
    throw EBaseException(kSender, "Сборка с кодом " + std::to_string(assemblyCode) + " не найдена",
                         "ReplaceVersionInAssembly");
  // The rows are gathered before any changes: the walk must not see them move.
  std::vector<ComPtr<IVersionInAssemblyDef>> rows;
  AnyVersionInTree(*assembly, [&](const ComPtr<IVersionInAssemblyDef>& row) {
    if (NumberFor(*row, alias, false)) rows.push_back(row);
    return false;
  });

  // If no row holds the layer, the loop below does not run, and no version is created or replaced.
  TMetadataChanges changes(*entities_);
  ComPtr<IVersionDef> replacement;
  bool keptSourceAssembly = false;  // made for no assembly of its own: the first fitting row gives it one
  for (size_t i = 0; i < rows.size(); ++i) {
    IVersionInAssemblyDef& row = *rows[i];
    ComPtr<IAssemblyDef> rowAssembly = row.Get_Assembly();
    ComPtr<IVersionDef> rowVersion = row.Get_Version();
    ComPtr<IAssemblyDef> madeFor = rowVersion ? rowVersion->Get_SourceAssembly() : ComPtr<IAssemblyDef>();
    const std::string note = rowAssembly ? rowAssembly->Get_Remark() : std::string();
    // The first row settles the replacement for all rows. With newNumber 7, an existing version 7
    // is used; if there is none, the row's version is copied under the number 7. With -1 the copy
    // gets the next number.
    if (i == 0) {
      if (newNumber != -1) replacement = GetVersion(alias, newNumber);
      if (!replacement && rowVersion) {
        // A requested number ties the new version to the row's assembly whatever its type. With -1
        // that happens only when the copied version was made for an assembly of the same type.
        const bool ownSource = newNumber != -1 || SameType(madeFor.Get(), rowAssembly.Get());
        replacement = CreateVersionFrom(changes, *rowVersion, note, newNumber, ownSource ? rowAssembly.Get() : nullptr);
        keptSourceAssembly = !ownSource;
      }
    } else if (keptSourceAssembly && SameType(madeFor.Get(), rowAssembly.Get())) {
      replacement->Set_SourceAssembly(rowAssembly.Get());
      changes.Touch(kVersionsLayer);
    }
    // Reached without a replacement when no version has the requested number and the first row has
    // no version to copy.
    if (!replacement) RaiseNoVersion(newNumber, alias, "ReplaceVersionInAssembly");
    row.Set_Version(replacement.Get());
    // The row is changed through its entity and not through `changes`, so its layer has to be
    // named there before the commit.
    changes.Touch(kVersionsInAssembliesLayer);
  }
  changes.Commit();
}

void RegisterVersionsHelper() {
  ObjectFactory()->Registrator()->RegisterClass(
      kVersionsHelperClass, [](IParamValues*) -> ComPtr<IUnknown> { return MakeCom<TVersionsHelper>().As<IUnknown>(); });
}

}  // namespace mv
