/*
 * Gives typed access to rows describing assemblies, layer versions and the nesting of assemblies,
 * and walks an assembly's content depth first. The list classes check their columns and choose the
 * index in InitIndex, then wrap row buffers in records through MakeItem. Records read and write
 * columns directly and cache the records they refer to. A content tree is gathered from two
 * filtered lists, and its iterator steps from a sub-assembly row into that assembly's own tree.
 * RegisterVersionsDef ties the layer names to the list classes and has to run before those lists
 * are requested.
 */
#include "engine/components/uVersionsDef.h"

#include <initializer_list>
#include <set>
#include <utility>

#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uOrvantaExceptions.h"

namespace mv {

namespace {
constexpr const char* kContext = "Контекст";

// Every column must exist (SectorByName raises for a missing one); the index serves FindByKey.
void BindColumns(TStaticSet& data, std::initializer_list<const char*> columns, const char* index) {
  for (const char* column : columns) data.SectorByName(column);
  data.SetIndexFieldNames(index);
}

ILayersEntityManager& EntitiesOf(TRecordAdapter& record) {
  TLayerEntityList* list = record.OwnerList();
  // A record without a list and a list without a manager end in the same error, so callers can use
  // the result without a check.
  ComPtr<ILayersEntityManager> manager = list ? list->GetDataManager() : nullptr;
  if (!manager) throw EBaseException(record.ClassName(), "У записи нет менеджера сущностей", "EntitiesOf");
  return *manager;  // the manager outlives the lists it keeps
}

// A reference column pair: the record's column and the target's column it holds.
using RefColumns = std::initializer_list<std::pair<const char*, const char*>>;

// Writes the target's key into the reference columns (nulls without a target) and caches it.
template <class I>
void Assign(TRecordAdapter& record, ComPtr<IUnknown>& cache, I* target, RefColumns columns) {
  for (const auto& [column, targetColumn] : columns)
    record.Set_AttributeValue(column, target ? target->Get_AttributeValue(targetColumn) : Variant::Null());
  // The cache changes last: if writing a column raises, it still holds the previous target.
  cache = ComPtr<IUnknown>(target);
}

// --- records ---

class TAssemblyTypeDef : public ComImplements<TRecordAdapter, IAssemblyTypeDef> {
 public:
  using ComImplements::ComImplements;
  int32_t Get_AssemblyType() override { return Get_AttributeValue("ТипСборки").AsInt32Or(0); }
  void Set_AssemblyType(int32_t type) override { Set_AttributeValue("ТипСборки", Variant(type)); }
  std::string Get_Name() override { return Get_AttributeValue("Наименование").AsString(); }
  void Set_Name(const std::string& name) override { Set_AttributeValue("Наименование", Variant(name)); }
};

class TAssemblyDef : public ComImplements<TRecordAdapter, IAssemblyDef> {
 public:
  using ComImplements::ComImplements;
  int32_t Get_Code() override { return Get_AttributeValue("КодСборки").AsInt32Or(0); }
  ComPtr<IAssemblyTypeDef> Get_AssemblyType() override {
    return QueryAs<IAssemblyTypeDef>(
        ResolveReference(type_, "ТипСборки", kAssemblyTypesLayer, IAssemblyTypeDef::IID, "Get_AssemblyType"));
  }
  void Set_AssemblyType(IAssemblyTypeDef* type) override {
    Assign(*this, type_, type, {{"ТипСборки", "ТипСборки"}});
    // RecomputeCode reads the type back from its column, so it must follow Assign. Without a type
    // only the number counts: number 7 gives code 7.
    RecomputeCode();
  }
  int32_t Get_Number() override { return Get_AttributeValue("НомерСборки").AsInt32Or(0); }
  void Set_Number(int32_t number) override {
    Set_AttributeValue("НомерСборки", Variant(number));
    RecomputeCode();
  }
  std::string Get_Remark() override { return Get_AttributeValue("Примечание").AsString(); }
  void Set_Remark(const std::string& remark) override { Set_AttributeValue("Примечание", Variant(remark)); }

  ComPtr<IList> GetVersionsTree() override {
    // The tree is kept between calls and gathered again after a change in either of the two lists
    // it comes from. An iterator already running holds its own reference to the old tree and is
    // not disturbed.
    if (!tree_ || IsChildListChanged(kVersionsInAssembliesLayer) || IsChildListChanged(kAssemblyTreeLayer))
      tree_ = MakeCom<TVersionsInAssemblyTree>(EntitiesOf(*this), Get_Code());
    return tree_;
  }
  ComPtr<IList> GetVersions() override {
    return GetChildEntities(kVersionsInAssembliesLayer, "КодСборки", std::to_string(Get_Code()));
  }
  // Like GetVersions, this returns direct content only; deeper levels are reached through the
  // iterator of GetVersionsTree.
  ComPtr<IList> GetSubAssemblies() override {
    return GetChildEntities(kAssemblyTreeLayer, "КодГлавнойСборки", std::to_string(Get_Code()));
  }
  // The context column is optional: InitIndex does not demand it, so without it a read gives an
  // empty string and a write is dropped.
  std::string Get_Context() override { return HasAttribute(kContext) ? Get_AttributeValue(kContext).AsString() : ""; }
  void Set_Context(const std::string& context) override {
    if (HasAttribute(kContext)) Set_AttributeValue(kContext, Variant(context));
  }

 private:
  // "КодСборки" := type × 1000 + number (an empty type counts as 0).
  void RecomputeCode() {
    // Type 3 with number 12 gives 3012. Both setters end here because the code is the key by which
    // versions and sub-assemblies are looked up.
    Set_AttributeValue("КодСборки", Variant(AssemblyCode(Get_AttributeValue("ТипСборки").AsInt32Or(0), Get_Number())));
  }
  ComPtr<IUnknown> type_;
  ComPtr<IList> tree_;
};

class TVersionDef : public ComImplements<TRecordAdapter, IVersionDef> {
 public:
  using ComImplements::ComImplements;
  std::string Get_LayerAlias() override { return Get_AttributeValue("АлиасСлоя").AsString(); }
  void Set_LayerAlias(const std::string& alias) override { Set_AttributeValue("АлиасСлоя", Variant(alias)); }
  int32_t Get_Number() override { return Get_AttributeValue("НомерВерсии").AsInt32Or(0); }
  void Set_Number(int32_t number) override { Set_AttributeValue("НомерВерсии", Variant(number)); }
  std::string Get_Name() override { return Get_AttributeValue("Название").AsString(); }
  void Set_Name(const std::string& name) override { Set_AttributeValue("Название", Variant(name)); }
  // Only the value 1 means current; an empty column reads as 0 and so as not current.
  bool Get_IsCurrent() override { return Get_AttributeValue("ТекущаяВерсия").AsInt32Or(0) == 1; }
  // This marks one row only; the flag on another version of the same layer is not cleared here.
  void Set_IsCurrent(bool current) override { Set_AttributeValue("ТекущаяВерсия", Variant(current ? 1 : 0)); }
  ComPtr<IAssemblyDef> Get_SourceAssembly() override {
    return QueryAs<IAssemblyDef>(ResolveReference(source_, "КодСборки", kAssembliesLayer, IAssemblyDef::IID, "Get_SourceAssembly"));
  }
  void Set_SourceAssembly(IAssemblyDef* assembly) override {
    Assign(*this, source_, assembly, {{"КодСборки", "КодСборки"}});
  }
  Variant Get_Context() override { return HasAttribute(kContext) ? Get_AttributeValue(kContext) : Variant::Null(); }
  void Set_Context(const Variant& context) override {
    if (HasAttribute(kContext)) Set_AttributeValue(kContext, context);
  }

 private:
  ComPtr<IUnknown> source_;
};

class TVersionInAssemblyDef : public ComImplements<TRecordAdapter, IVersionInAssemblyDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IAssemblyDef> Get_Assembly() override {
    return QueryAs<IAssemblyDef>(ResolveReference(assembly_, "КодСборки", kAssembliesLayer, IAssemblyDef::IID, "Get_Assembly"));
  }
  void Set_Assembly(IAssemblyDef* assembly) override { Assign(*this, assembly_, assembly, {{"КодСборки", "КодСборки"}}); }
  ComPtr<IVersionDef> Get_Version() override {
    const Variant alias = Get_AttributeValue("АлиасСлоя"), number = Get_AttributeValue("НомерВерсии");
    // The key has two parts and is usable only when both are filled. With one missing no search is
    // made, and the error text names version -1 and no object.
    const bool complete = !alias.IsNullOrEmpty() && !number.IsNullOrEmpty();
    const std::string message = "Не найдена версия " + (complete ? number.AsString() : std::string("-1")) +
                                " объекта " + (complete ? alias.AsString() : std::string());
    // A cached version that is no longer alive is dropped here, which lets the search below look
    // for it again by key.
    if (!IsEntityAlive(version_.Get())) version_.Reset();
    if (!version_ && complete)
      EntitiesOf(*this).GetEntityList(kVersionsLayer)->FindByKey({alias, number}, IVersionDef::IID, version_);
    // A version that cannot be found is an error only where the list requires the alias column.
    // Otherwise the result is null, and callers must expect that.
    if (!version_ && OwnerList() && OwnerList()->IsFieldRequired("АлиасСлоя"))
      throw EUnresolvRef(ClassName(), message, "Get_Version");
    return QueryAs<IVersionDef>(version_);
  }
  void Set_Version(IVersionDef* version) override { Assign(*this, version_, version, kVersionKey); }

 private:
  static constexpr RefColumns kVersionKey = {{"АлиасСлоя", "АлиасСлоя"}, {"НомерВерсии", "НомерВерсии"}};
  ComPtr<IUnknown> assembly_, version_;
};

// One row is a link between two assemblies. Both ends hold an assembly's "КодСборки", but under
// different column names, which is why Assign takes pairs of columns.
class TAssemblyTreeEntity : public ComImplements<TRecordAdapter, IAssemblyTreeEntity> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IAssemblyDef> Get_Parent() override {
    return QueryAs<IAssemblyDef>(ResolveReference(parent_, "КодГлавнойСборки", kAssembliesLayer, IAssemblyDef::IID, "Get_Parent"));
  }
  void Set_Parent(IAssemblyDef* assembly) override {
    Assign(*this, parent_, assembly, {{"КодГлавнойСборки", "КодСборки"}});
  }
  ComPtr<IAssemblyDef> Get_Child() override {
    return QueryAs<IAssemblyDef>(ResolveReference(child_, "КодПодчиненнойСборки", kAssembliesLayer, IAssemblyDef::IID, "Get_Child"));
  }
  void Set_Child(IAssemblyDef* assembly) override {
    Assign(*this, child_, assembly, {{"КодПодчиненнойСборки", "КодСборки"}});
  }

 private:
  ComPtr<IUnknown> parent_, child_;
};

// The depth-first walk of an assembly's content (order: uVersionsDef.h). Each level is the
// content list of one assembly, kept with the assembly's code to find an assembly inside itself;
// the codes of the assemblies walked so far keep a shared sub-assembly to one walk.
class TVersionsTreeIterator : public ComImplements<ComObjectRoot, IIterator> {
 public:
  explicit TVersionsTreeIterator(ComPtr<TVersionsInAssemblyTree> root) {
    // The code is read before root is moved into the level, because the move leaves root empty.
    const int32_t code = root->AssemblyCode();
    levels_.push_back({std::move(root), 0, code});
    walked_.insert(code);
  }
  bool HasNext() override {
    while (!levels_.empty() && levels_.back().next >= levels_.back().items->Size()) levels_.pop_back();
    // Finished levels were popped above, possibly several at once, so on true the last level has
    // an item ready. Next relies on this and calls HasNext itself, so callers may skip it.
    return !levels_.empty();
  }
  ComPtr<IUnknown> Next() override {
    if (!HasNext()) throw EIndexOutOfBoundsException("TVersionsTreeIterator", "Нет следующего элемента списка", "Next");
    Level& level = levels_.back();
    // The item is taken and the position moved on before Descend, which may grow levels_ and leave
    // the reference level dangling.
    ComPtr<IUnknown> item = level.items->Get(level.next++);
    // The sub-assembly's row is returned first and its content follows on later calls. A level
    // whose last item was just taken stays on the stack during the descent, so the stack always
    // holds the full chain of enclosing assemblies.
    if (auto subAssembly = QueryAs<IAssemblyTreeEntity>(item)) Descend(*subAssembly);
    return item;
  }
  // The walk only reads.
  void Remove() override { throw ENotImplemented("TVersionsTreeIterator", "Не реализовано", "Remove"); }

 private:
  struct Level {
    ComPtr<IList> items;
    int32_t next;
    int32_t code;
  };
  void Descend(IAssemblyTreeEntity& subAssembly) {
    ComPtr<IAssemblyDef> child = subAssembly.Get_Child();
    // A row that leads to no assembly is still returned by Next, just without content below it.
    if (!child) return;
    const int32_t code = child->Get_Code();
    // This check must come before the one on walked_: an enclosing assembly's code is in that set
    // too, and a loop would be skipped silently instead of raising. With 1001 holding 2001 and
    // 2001 holding 1001, the error names 1001.
    for (const Level& level : levels_)
      if (level.code == code)
        throw EBaseException("TVersionsTreeIterator", "Сборка " + std::to_string(code) + " входит в саму себя", "Next");
    // If 2001 and 2002 both hold 3001, the content of 3001 is walked under 2001 only. Under 2002
    // its row is returned again, but insert reports the code as known and no level is added.
    if (walked_.insert(code).second) levels_.push_back({child->GetVersionsTree(), 0, code});
  }
  std::vector<Level> levels_;
  std::set<int32_t> walked_;
};

}  // namespace

// --- lists ---

ComPtr<TRecordAdapter> TAssemblyTypeDefList::MakeItem(RecBuf buffer) { return MakeCom<TAssemblyTypeDef>(*this, buffer); }
void TAssemblyTypeDefList::InitIndex(const std::string&) { BindColumns(DataSet(), {"ТипСборки", "Наименование"}, "ТипСборки"); }

ComPtr<TRecordAdapter> TAssemblyDefList::MakeItem(RecBuf buffer) { return MakeCom<TAssemblyDef>(*this, buffer); }
void TAssemblyDefList::InitIndex(const std::string&) {
  BindColumns(DataSet(), {"КодСборки", "ТипСборки", "НомерСборки", "Примечание"}, "КодСборки");
}

ComPtr<TRecordAdapter> TVersionDefList::MakeItem(RecBuf buffer) { return MakeCom<TVersionDef>(*this, buffer); }
void TVersionDefList::InitIndex(const std::string&) {
  // The index order, alias and then number, matches the key values that Get_Version passes to
  // FindByKey; change both together.
  BindColumns(DataSet(), {"АлиасСлоя", "НомерВерсии", "Название", "ТекущаяВерсия", "КодСборки"}, "АлиасСлоя;НомерВерсии");
}

ComPtr<TRecordAdapter> TVersionInAssemblyDefList::MakeItem(RecBuf buffer) {
  return MakeCom<TVersionInAssemblyDef>(*this, buffer);
}
void TVersionInAssemblyDefList::InitIndex(const std::string&) {
  BindColumns(DataSet(), {"КодСборки", "АлиасСлоя", "НомерВерсии"}, "КодСборки;АлиасСлоя;НомерВерсии");
}

ComPtr<TRecordAdapter> TAssemblyTreeDefList::MakeItem(RecBuf buffer) { return MakeCom<TAssemblyTreeEntity>(*this, buffer); }
void TAssemblyTreeDefList::InitIndex(const std::string&) {
  BindColumns(DataSet(), {"КодГлавнойСборки", "КодПодчиненнойСборки"}, "КодГлавнойСборки;КодПодчиненнойСборки");
}

// --- the tree ---

TVersionsInAssemblyTree::TVersionsInAssemblyTree(ILayersEntityManager& entities, int32_t assemblyCode)
    : assemblyCode_(assemblyCode) {
  const std::string code = std::to_string(assemblyCode);
  // Versions are added before sub-assemblies, so a walk returns an assembly's own versions ahead
  // of nested content. Only direct content is gathered here; the iterator asks for a child's tree
  // when it reaches that child.
  AddAll(entities.GetEntityList(kVersionsInAssembliesLayer)->GetByFilter("КодСборки=" + code).Get());
  AddAll(entities.GetEntityList(kAssemblyTreeLayer)->GetByFilter("КодГлавнойСборки=" + code).Get());
}

ComPtr<IIterator> TVersionsInAssemblyTree::Iterator() {
  // The iterator holds a reference to the tree, so it stays usable after the caller lets the tree
  // go. Each call starts a separate walk with its own stack.
  return MakeCom<TVersionsTreeIterator>(ComPtr<TVersionsInAssemblyTree>(this));
}

// --- the factory ---

TPacketClassificationChangeFactory::TPacketClassificationChangeFactory()
    : ComImplements("Платформа.Версионность.Формирование.ОписаниеПереходов", "Имя") {}

ComPtr<IObjectFactory> TPacketClassificationChangeFactory::GetChild(const std::string& name) {
  ComPtr<IUnknown> row;
  // The row found by name becomes the source of a new factory on each call. An unknown name
  // raises, so callers do not get a null factory.
  if (FindRow(name, IEntity::IID, row)) return MakeCom<TSingletoneBasedFactory>(row);
  throw EBaseException(ClassName(), "Описание пакетной смены классификаторов под названием " + name + " отсутствует",
                       "GetChild");
}

// --- registration ---

void RegisterVersionsDef() {
  // Each layer name must be paired with the list class whose InitIndex names that layer's columns;
  // with a wrong pairing SectorByName raises for the first column it misses.
  RegisterEntityListClass<TAssemblyTypeDefList>(kAssemblyTypesLayer);
  RegisterEntityListClass<TAssemblyDefList>(kAssembliesLayer);
  RegisterEntityListClass<TVersionDefList>(kVersionsLayer);
  RegisterEntityListClass<TVersionInAssemblyDefList>(kVersionsInAssembliesLayer);
  RegisterEntityListClass<TAssemblyTreeDefList>(kAssemblyTreeLayer);
  ObjectFactory()->RegisterFactory("System.PacketClassificationChanges", MakeCom<TPacketClassificationChangeFactory>(),
                                   "ПакетнаяЗаменаКлассификации");
}

}  // namespace mv
