/*
 * Presents rows of the layer-description, register and import-scheme layers as typed objects. Each
 * list class turns a record buffer into an adapter in MakeItem and looks up its column sectors
 * once in InitIndex; the adapters read scalar values through those sectors, so InitIndex has to
 * run before such a getter is used. Child rows such as dimensions, states and import operations
 * are fetched by the owner's key on first request, reshaped into ordered lists or small value
 * objects, and cached in the adapter. RegisterLayerDefinitionLists ties the list classes to their
 * layer names.
 */
#include "engine/manager/uLayerRegisterDefs.h"

#include <algorithm>

#include "engine/components/uCoreEntitiesDef.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr const char* kHandlerConnections = "Платформа.Компоненты.ОписаниеПодключенийОбработчиков";
constexpr const char* kAspectConnections = "Платформа.Компоненты.ОписаниеПодключенийАспектов";
constexpr const char* kDimensions = "Платформа.Слои.Регистры.Измерения";
constexpr const char* kStates = "Платформа.Слои.Регистры.Состояния";
constexpr const char* kImportSchemes = "Платформа.Слои.Регистры.СхемыИмпорта";
constexpr const char* kImportStates = "Платформа.Слои.Регистры.СхемыИмпортаСостояния";
constexpr const char* kImportGroups = "Платформа.Слои.Регистры.СхемыИмпортаГр";
// Column of both connection layers that holds the key of the owning row, whether that owner is a
// handbook layer or a register.
constexpr const char* kHeaderKey = "ИДЗаголовка";

// Null and empty both come back as an empty string, so callers can test with empty() alone and
// never convert a null.
std::string Text(IEntity& entity, const char* column) {
  const Variant value = entity.Get_AttributeValue(column);
  return value.IsNullOrEmpty() ? std::string() : value.AsString();
}
// A value that yields no number counts as 0, so an unset default flag reads as false and an unset
// state code as 0.
int32_t Integer(IEntity& entity, const char* column) { return entity.Get_AttributeValue(column).AsInt32Or(0); }

template <class F>
void ForEachEntity(IList& list, F visit) {
  // The entity pointer is a temporary that lives until visit returns, so a visitor that keeps the
  // row must take its own ComPtr, as GetStates does. Every element has to support IEntity, because
  // the QueryAs result is dereferenced directly. There is no early exit; searches use a found flag
  // instead.
  for (int32_t i = 0; i < list.Size(); ++i) visit(*QueryAs<IEntity>(list.Get(i)));
}

// --- value objects ---

class TLayerRegisterDimensionImpl : public ComImplements<TBaseObject, ILayerRegisterDimension> {
 public:
  // The columns are copied here, so the object does not follow later edits of the row;
  // GetDimensions builds new objects when the child list has changed.
  explicit TLayerRegisterDimensionImpl(IEntity& row)
      : name_(Text(row, "Имя")), indexField_(Text(row, "ПолеИндекса")), fields_(Text(row, "Поля")),
        isDefault_(Integer(row, "ПоУмолчанию") != 0) {}
  std::string GetName() override { return name_; }
  std::string GetIndexField() override { return indexField_; }
  bool GetIsDefault() override { return isDefault_; }
  std::string GetFields() override { return fields_; }

 private:
  std::string name_, indexField_, fields_;
  bool isDefault_;
};

class TLayerRegisterImportOperationsImpl : public ComImplements<TBaseObject, ILayerRegisterImportOperation> {
 public:
  TLayerRegisterImportOperationsImpl(std::string mapping, std::string keys, std::string filter, int32_t number)
      : mapping_(std::move(mapping)), keys_(std::move(keys)), filter_(std::move(filter)), number_(number) {}
  std::string GetMapping() override { return mapping_; }
  std::string GetKeys() override { return keys_; }
  std::string GetFilter() override { return filter_; }
  int32_t GetNumber() override { return number_; }

 private:
  std::string mapping_, keys_, filter_;
  int32_t number_;
};

class TLayerRegisterImportDetailImpl : public ComImplements<TBaseObject, ILayerRegisterImportDetail> {
 public:
  explicit TLayerRegisterImportDetailImpl(std::string name) : name_(std::move(name)) {}
  std::string GetName() override { return name_; }
  ComPtr<IList> GetOperations() override { return operations_; }
  int32_t GetMinNumber() override { return minNumber_; }
  void AddOperation(const std::string& mapping, const std::string& keys, const std::string& filter,
                    int32_t number) override {
    // -1 means no operation has been added yet, so the first number is taken as it is; after that
    // a smaller number lowers the minimum.
    if (minNumber_ == -1 || minNumber_ >= number) minNumber_ = number;
    auto operation = MakeCom<TLayerRegisterImportOperationsImpl>(mapping, keys, filter, number);
    const int32_t count = operations_->Size();
    // Operations stay sorted by number, and equal numbers keep their order of arrival because the
    // scan also steps past equals. With 10 and 30 stored, 20 gets at = 1, and a second 10 also
    // gets at = 1, behind the first.
    int32_t at = 0;
    while (at < count && QueryAs<ILayerRegisterImportOperation>(operations_->Get(at))->GetNumber() <= number) ++at;
    InsertAt(*operations_, at, operation);
  }

  // Inserts by appending to grow the list, shifting the tail right from the end, then writing the
  // item into its place. For [A, C] with B at 1 the list goes [A, C, B], [A, C, C], [A, B, C].
  // `at` must lie between 0 and the old size; at the old size no shift happens and the item stays
  // last.
  static void InsertAt(TArrayList& list, int32_t at, ComPtr<IUnknown> item) {
    list.Add(item);
    for (int32_t i = list.Size() - 1; i > at; --i) list.Set(i, list.Get(i - 1));
    list.Set(at, item);
  }

 private:
  std::string name_;
  ComPtr<TArrayList> operations_ = MakeCom<TArrayList>();
  int32_t minNumber_ = -1;
};

// --- items ---

class TLayersHandbookLCDef : public ComImplements<TRecordAdapter, ILayersHandbookLCDef> {
 public:
  TLayersHandbookLCDef(TLayersHandbookLCDefList& list, RecBuf buffer) : ComImplements(list, buffer), list_(list) {}
  int32_t GetID() override { return static_cast<int32_t>(list_.id.AsInteger(GetRecordBuffer())); }
  std::string Get_Name() override { return list_.name.AsString(GetRecordBuffer()); }
  void Set_Name(const std::string& name) override { list_.name.SetString(GetRecordBuffer(), name); }
  std::string Get_LayerAlias() override { return list_.layerAlias.AsString(GetRecordBuffer()); }
  void Set_LayerAlias(const std::string& alias) override { list_.layerAlias.SetString(GetRecordBuffer(), alias); }
  ComPtr<IList> GetHandlerConnections() override { return ByHeader(handlers_, kHandlerConnections); }
  ComPtr<IList> GetAspectConnections() override { return ByHeader(aspects_, kAspectConnections); }

 private:
  // The handbook's rows are keyed by "ID", which the connection rows refer to.
  ComPtr<IList> ByHeader(ComPtr<IList>& cache, const char* layerName) {
    // Each child layer has its own cache, which is selected again once the adapter reports that
    // layer's child list as changed. The key is passed as text, hence to_string.
    if (!cache || IsChildListChanged(layerName))
      cache = GetChildEntities(layerName, kHeaderKey, std::to_string(GetID()));
    return cache;
  }
  // Holds the sectors that the getters read through; being a plain reference, it requires the list
  // to outlive the item.
  TLayersHandbookLCDefList& list_;
  ComPtr<IList> handlers_, aspects_;
};

// Also an evented-object definition: a register's layer takes the register's handler connections
// and has no property values, aspect connections or child definitions of its own.
class TLayerRegisterDef : public ComImplements<TRecordAdapter, ILayerRegisterDef, IEventedObjectDef> {
 public:
  TLayerRegisterDef(TLayerRegisterDefList& list, RecBuf buffer) : ComImplements(list, buffer), list_(list) {}

  // Read by column name, since this list keeps no sector for the key, unlike the alias and the
  // other text columns.
  int32_t GetID() override { return TBaseRecordAdapter::Get_AttributeValue("ИД").AsInt32(); }
  std::string GetAlias() override { return list_.alias.AsString(GetRecordBuffer()); }
  std::string GetStorageLayer() override { return list_.storageLayer.AsString(GetRecordBuffer()); }
  std::string GetSumFields() override { return list_.sumFields.AsString(GetRecordBuffer()); }
  ComPtr<IList> GetHandlerConnections() override { return ChildCollection(handlers_, kHandlerConnections, kHeaderKey); }
  // This and the next two getters return a new empty list on each call, so callers can iterate
  // without a null test and nothing they add is shared.
  ComPtr<IList> GetPropertyValues() override { return MakeCom<TArrayList>(); }
  ComPtr<IList> GetAspectConnections() override { return MakeCom<TArrayList>(); }
  ComPtr<IList> GetChildDefinitions() override { return MakeCom<TArrayList>(); }

  ComPtr<IList> GetDimensions() override {
    if (!dimensions_ || IsChildListChanged(kDimensions)) {
      // Filled as a local list and stored only when complete, so a failure midway leaves no
      // partial cache. A caller still holding the previous list keeps it unchanged.
      auto dimensions = MakeCom<TArrayList>();
      ForEachEntity(*RowsOf(kDimensions), [&](IEntity& row) { dimensions->Add(MakeCom<TLayerRegisterDimensionImpl>(row)); });
      dimensions_ = dimensions;
    }
    return dimensions_;
  }

  // Returns the state rows themselves, sorted by ascending code. GetStateCode and GetStateName
  // search this list from the front, so its order decides which of several matching states they
  // report.
  ComPtr<IList> GetStates() override {
    if (!states_ || IsChildListChanged(kStates)) {
      auto states = MakeCom<TArrayList>();
      ForEachEntity(*RowsOf(kStates), [&](IEntity& row) {
        const int32_t code = Integer(row, "Код");
        // The scan stops at an equal code, so a later row with the same code goes in front of the
        // earlier one: codes 20, 10, 20 end as 10, the second 20, the first 20. AddOperation does
        // the opposite and keeps arrival order.
        int32_t at = 0;
        while (at < states->Size() && Integer(*QueryAs<IEntity>(states->Get(at)), "Код") < code) ++at;
        TLayerRegisterImportDetailImpl::InsertAt(*states, at, ComPtr<IEntity>(&row));
      });
      states_ = states;
    }
    return states_;
  }

  // Returns 0 when no state has the name, so a state whose own code is 0 cannot be told apart from
  // a missing one. If several states share the name, the lowest code wins because GetStates is
  // sorted.
  int32_t GetStateCode(const std::string& stateName) override {
    int32_t code = 0;
    bool found = false;
    ForEachEntity(*GetStates(), [&](IEntity& state) {
      if (!found && SameText(Text(state, "Название"), stateName)) {
        code = Integer(state, "Код");
        found = true;
      }
    });
    return code;
  }

  std::string GetStateName(int32_t code) override {
    // 0 is what GetStateCode returns for an unknown name, so it maps back to an empty name without
    // a search. An unknown code gives an empty name as well.
    if (code == 0) return {};
    std::string name;
    bool found = false;
    ForEachEntity(*GetStates(), [&](IEntity& state) {
      if (!found && Integer(state, "Код") == code) {
        name = Text(state, "Название");
        found = true;
      }
    });
    return name;
  }

  // Without an alias, returns the cached list of all the register's schemes. With one, selects the
  // schemes for that layer, preferring those that name it over those that name no layer. For "A"
  // among schemes with aliases "", "A" and "B", the first pass drops "B" and the second drops "",
  // leaving "A"; among "" and "B" only "" remains and is returned.
  ComPtr<IList> GetImportSchemes(const std::string& layerAlias) override {
    if (layerAlias.empty()) return ChildCollection(schemes_, kImportSchemes, "Регистр");
    // A fresh selection is needed here because rows are removed from it below; trimming the cached
    // list would lose schemes for later callers.
    ComPtr<IList> schemes = RowsOf(kImportSchemes);
    // Walking backwards keeps the indexes still to be visited valid after a Delete.
    for (int32_t i = schemes->Size() - 1; i >= 0; --i) {
      const std::string alias = Text(*QueryAs<IEntity>(schemes->Get(i)), "АлиасСлоя");
      if (!alias.empty() && !SameText(alias, layerAlias)) schemes->Delete(i);
    }
    if (schemes->Size() > 1)
      for (int32_t i = schemes->Size() - 1; i >= 0; --i)
        if (Text(*QueryAs<IEntity>(schemes->Get(i)), "АлиасСлоя").empty()) schemes->Delete(i);
    return schemes;
  }

  // Joins the fields of the named dimensions, or of all dimensions when no names are given, in
  // dimension order and without repeats. Names that match no dimension are ignored. With A (index
  // "x", fields "a,b") and B (no index, fields "b,c"), the result is "a,b,c", or "x,b,c" with
  // useIndex.
  std::string GetDimensionFields(const std::string& dimensionNames, bool useIndex) override {
    const std::vector<std::string> wanted = ReadCommaList(dimensionNames);
    std::vector<std::string> fields;
    ComPtr<IList> dimensions = GetDimensions();
    for (int32_t i = 0; i < dimensions->Size(); ++i) {
      auto dimension = QueryAs<ILayerRegisterDimension>(dimensions->Get(i));
      const std::string name = dimension->GetName();
      if (!wanted.empty() &&
          std::none_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return SameText(w, name); }))
        continue;
      // Checked before the index field is considered, so a selected dimension without fields
      // raises the error even when useIndex is set and it has an index field.
      if (Trim(dimension->GetFields()).empty())
        throw EBaseException(ClassName(),
                             "Для измерения " + name + " в регистре " + GetAlias() + " не задано ни одного поля",
                             "GetDimensionFields");
      const std::string list = useIndex && !Trim(dimension->GetIndexField()).empty() ? dimension->GetIndexField()
                                                                                     : dimension->GetFields();
      for (const std::string& field : ReadCommaList(list))
        if (std::find(fields.begin(), fields.end(), field) == fields.end()) fields.push_back(field);
    }
    std::string text;
    for (const std::string& field : fields) text += (text.empty() ? "" : ",") + field;
    return text;
  }

 private:
  // A fresh selection of the rows of `layerName` that belong to this register.
  ComPtr<IList> RowsOf(const char* layerName) {
    return GetChildEntities(layerName, "Регистр", TBaseRecordAdapter::Get_AttributeValue("ИД").AsString());
  }
  TLayerRegisterDefList& list_;
  ComPtr<IList> handlers_, dimensions_, states_, schemes_;
};

// Both child collections are built once per adapter and kept; unlike the register's dimensions and
// states, they are not rebuilt when the child rows change.
class TLayerRegisterImportDef : public ComImplements<TRecordAdapter, ILayerRegisterImportDef> {
 public:
  TLayerRegisterImportDef(TLayerRegisterImportDefList& list, RecBuf buffer) : ComImplements(list, buffer), list_(list) {}
  std::string GetLayerAlias() override { return list_.layerAlias.AsString(GetRecordBuffer()); }
  std::string GetMapping() override { return list_.mapping.AsString(GetRecordBuffer()); }

  ComPtr<IStringKeyMap> GetStateMap() override {
    if (!stateMap_) {
      auto map = MakeCom<TStringKeyMap>();
      // The text values are wrapped in TStringValue because the map stores objects. A row without
      // a register state code still gets an entry, holding an empty string.
      ForEachEntity(*RowsOf(kImportStates),
                    [&](IEntity& row) { map->Put(Text(row, "Имя"), MakeCom<TStringValue>(Text(row, "СостояниеРегКод"))); });
      stateMap_ = map;
    }
    return stateMap_;
  }

  // Groups the flat import rows into one detail per name, each with its operations sorted by
  // number. Rows A 10, B 5, A 20 give B with operation 5, then A with operations 10 and 20.
  ComPtr<IList> GetDetails() override {
    if (!details_) {
      // Assigned before the loop because AddImportRow searches and extends this member directly.
      details_ = MakeCom<TArrayList>();
      ForEachEntity(*RowsOf(kImportGroups), [&](IEntity& row) {
        AddImportRow(Text(row, "Деталь"), Text(row, "Маппинг"), Text(row, "Ключи"), Text(row, "Фильтр"),
                     Integer(row, "Номер"));
      });
    }
    return details_;
  }

 private:
  void AddImportRow(const std::string& detailName, const std::string& mapping, const std::string& keys,
                    const std::string& filter, int32_t number) {
    ComPtr<ILayerRegisterImportDetail> detail;
    for (int32_t i = 0; i < details_->Size() && !detail; ++i) {
      auto candidate = QueryAs<ILayerRegisterImportDetail>(details_->Get(i));
      if (SameText(candidate->GetName(), detailName)) detail = candidate;
    }
    if (!detail) {
      detail = MakeCom<TLayerRegisterImportDetailImpl>(detailName);
      // A new detail goes behind those whose smallest number is not greater than its own. The
      // place is chosen once, on the detail's first row; later rows only add operations to it.
      int32_t at = 0;
      while (at < details_->Size() &&
             QueryAs<ILayerRegisterImportDetail>(details_->Get(at))->GetMinNumber() <= number)
        ++at;
      TLayerRegisterImportDetailImpl::InsertAt(*details_, at, detail);
    }
    // Done after the insertion for a new detail as well: the list holds the same object, so the
    // operation and the updated minimum are visible through it.
    detail->AddOperation(mapping, keys, filter, number);
  }

  ComPtr<IList> RowsOf(const char* layerName) {
    return GetChildEntities(layerName, "СхемаИмпорта", TBaseRecordAdapter::Get_AttributeValue("ИД").AsString());
  }
  TLayerRegisterImportDefList& list_;
  ComPtr<IStringKeyMap> stateMap_;
  ComPtr<TArrayList> details_;
};

}  // namespace

// --- lists ---

ComPtr<TRecordAdapter> TLayersHandbookLCDefList::MakeItem(RecBuf buffer) {
  return MakeCom<TLayersHandbookLCDef>(*this, buffer);
}

// The base initialisation runs first, then the sectors are looked up in the data set.
// TLayersHandbookLCDef reads and writes through them, so a column it uses needs its sector set
// here.
void TLayersHandbookLCDefList::InitIndex(const std::string& alias) {
  TIndexedLayerEntityList::InitIndex(alias);
  id = DataSet().SectorByName("ID");
  name = DataSet().SectorByName("Наименование");
  layerAlias = DataSet().SectorByName("АлиасСлоя");
}

ComPtr<TRecordAdapter> TLayerRegisterDefList::MakeItem(RecBuf buffer) { return MakeCom<TLayerRegisterDef>(*this, buffer); }

void TLayerRegisterDefList::InitIndex(const std::string& layerAlias) {
  TIDIndexedLayerEntityList::InitIndex(layerAlias);
  alias = DataSet().SectorByName("Алиас");
  storageLayer = DataSet().SectorByName("СлойХранения");
  sumFields = DataSet().SectorByName("ПоляСумм");
}

ComPtr<TRecordAdapter> TLayerRegisterImportDefList::MakeItem(RecBuf buffer) {
  return MakeCom<TLayerRegisterImportDef>(*this, buffer);
}

void TLayerRegisterImportDefList::InitIndex(const std::string& alias) {
  TIDIndexedLayerEntityList::InitIndex(alias);
  layerAlias = DataSet().SectorByName("АлиасСлоя");
  mapping = DataSet().SectorByName("Маппинг");
}

// Dimensions, states and the import state and group rows get no list class here, as the adapters
// above read them as plain entities by column name. kImportSchemes is also the child layer
// GetImportSchemes selects from, and sharing the constant keeps both on one name.
void RegisterLayerDefinitionLists() {
  RegisterEntityListClass<TLayersHandbookLCDefList>("Платформа.Слои.ОписанияСлоев");
  RegisterEntityListClass<TLayerRegisterDefList>(kRegisterDefsLayer);
  RegisterEntityListClass<TLayerRegisterImportDefList>(kImportSchemes);
}

}  // namespace mv
