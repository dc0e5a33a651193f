/*
 * Presents the rows of the five lock layers as typed records and registers the list classes that
 * hold them. A getter reads a column of its row by name, gathers child rows by a foreign key, or
 * follows a key to a single parent row. From a schema the path leads over the link rows to the
 * locks, and from a lock to its field, operation and handler rows.
 */
#include "workflow/locks/uLockMetaData.h"

#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "workflow/locks/uLockMetaItf.h"

namespace mv {

namespace {

// Field and operation rows point back to the lock through "ИДБлокировки", handler connections
// through "ИДЗаголовка". For a lock with "ИД" 7, the first two lists hold the rows with
// "ИДБлокировки" 7.
class TLockMetaRec : public ComImplements<TMetadataRow, ILockMetaRec> {
 public:
  using ComImplements::ComImplements;
  int32_t GetOwnerID() override { return Integer("ИДВладельца"); }
  int32_t GetID() override { return Integer("ИД"); }
  std::string GetName() override { return Text("НаименованиеБлокировки"); }
  std::string GetNote() override { return Text("Примечание"); }
  int32_t GetOrder() override { return Integer("Порядок"); }
  ComPtr<IList> GetFieldLocks() override { return Related(kLockFieldDefsLayer, "ИДБлокировки"); }
  ComPtr<IList> GetOperationLocks() override { return Related(kLockOperationDefsLayer, "ИДБлокировки"); }
  ComPtr<IList> GetHandlerConnections() override { return Related(kControllerConnectionDefsLayer, "ИДЗаголовка"); }
  std::string GetLayerAlias() override { return Text("АлиасСлоя"); }
};

class TLockFieldMetaRec : public ComImplements<TMetadataRow, ILockFieldMetaRec> {
 public:
  using ComImplements::ComImplements;
  int32_t GetID() override { return Integer("ИД"); }
  int32_t GetLockID() override { return Integer("ИДБлокировки"); }
  std::string GetFieldName() override { return Text("ПолеСлоя"); }
  int32_t GetLockAction() override { return Integer("ДействиеБлокировки"); }
};

// Both action codes are int32_t, so the compiler will not notice if they are swapped;
// TSimpleLockInfo::CreateFromMeta passes the layer action first, then the lock action.
class TLockLayerMetaRec : public ComImplements<TMetadataRow, ILockLayerMetaRec> {
 public:
  using ComImplements::ComImplements;
  std::string GetPath() override { return Text("ПутьКСлою"); }
  int32_t GetID() override { return Integer("ИД"); }
  int32_t GetLockID() override { return Integer("ИДБлокировки"); }
  int32_t GetLayerAction() override { return Integer("ДействиеСлоя"); }
  int32_t GetLockAction() override { return Integer("ДействиеБлокировки"); }
};

class TLockSchemaMetaRec : public ComImplements<TMetadataRow, ILockSchemaMetaRec> {
 public:
  using ComImplements::ComImplements;
  std::string GetSchemaName() override { return Text("ИмяСхемы"); }
  ComPtr<IList> GetLocks() override;
};

// A link row carries two keys, so one lock can stand in several schemas and one schema can hold
// several locks.
class TLockInSchemaMetaRec : public ComImplements<TMetadataRow, ILockInSchemaMetaRec> {
 public:
  using ComImplements::ComImplements;
  ComPtr<ILockMetaRec> GetLock() override {
    // "ИД" is the key column of the target layer and "ИДБлокировки" the column of this row that
    // supplies the value: a link with "ИДБлокировки" 12 leads to the lock whose "ИД" is 12.
    return Referenced<ILockMetaRec>(kLockDefsLayer, "ИД", "ИДБлокировки", "Не удалось найти запись блокировки", "GetLock", true);
  }
  ComPtr<ILockSchemaMetaRec> GetSchema() override {
    return Referenced<ILockSchemaMetaRec>(kLockSchemaDefsLayer, "ИД", "ИДЗаголовка", "Не удалось найти запись схемы блокировок",
                                          "GetSchema", true);
  }
};

// Takes the link rows first and resolves each to its lock. A link whose lock is not found raises
// out of the loop, so the caller gets no partial list. Each call repeats these lookups, so keep
// the result in a variable when looping over it.
ComPtr<IList> TLockSchemaMetaRec::GetLocks() {
  auto rows = Related(kLockInSchemaDefsLayer, "ИДЗаголовка");
  auto locks = MakeCom<TArrayList>();
  for (int32_t i = 0; i < rows->Size(); ++i) locks->Add(QueryAs<ILockInSchemaMetaRec>(rows->Get(i))->GetLock());
  return locks;
}

// No getter above reads "СсылкаНаСлой"; the sort expression needs it. This sorting does not decide
// the order of locks inside a schema, which TEntityBasedLockSchema::AddLockInfo sets.
struct TLockMetaRecList : ComImplements<TDefinitionList<TLockMetaRec>> {
  explicit TLockMetaRecList(ILayer& layer)
      : ComImplements(layer,
                      {"СсылкаНаСлой", "НаименованиеБлокировки", "Примечание", "Порядок", "ИДВладельца", "АлиасСлоя"},
                      "СсылкаНаСлой;Порядок") {}
};
// "ИД" is not listed in these structs because the base already indexes on it. A getter that reads
// a new column needs that column added here, or a layer without it will not be refused.
struct TLockFieldMetaRecList : ComImplements<TDefinitionList<TLockFieldMetaRec>> {
  explicit TLockFieldMetaRecList(ILayer& layer)
      : ComImplements(layer, {"ИДБлокировки", "ПолеСлоя", "ДействиеБлокировки"}) {}
};
struct TLockLayerMetaRecList : ComImplements<TDefinitionList<TLockLayerMetaRec>> {
  explicit TLockLayerMetaRecList(ILayer& layer)
      : ComImplements(layer, {"ИДБлокировки", "ДействиеСлоя", "ДействиеБлокировки", "ПутьКСлою"}) {}
};
struct TLockSchemaMetaRecList : ComImplements<TDefinitionList<TLockSchemaMetaRec>> {
  explicit TLockSchemaMetaRecList(ILayer& layer) : ComImplements(layer, {"ИмяСхемы"}) {}
};
struct TLockInSchemaMetaRecList : ComImplements<TDefinitionList<TLockInSchemaMetaRec>> {
  explicit TLockInSchemaMetaRecList(ILayer& layer) : ComImplements(layer, {"ИДБлокировки", "ИДЗаголовка"}) {}
};

}  // namespace

// Each class must stay paired with its own layer: GetLocks and the code that builds locks query
// the rows for a specific record interface, which they have only if the right list made them.
void RegisterLockMetaLists() {
  RegisterEntityListClass<TLockMetaRecList>(kLockDefsLayer);
  RegisterEntityListClass<TLockFieldMetaRecList>(kLockFieldDefsLayer);
  RegisterEntityListClass<TLockLayerMetaRecList>(kLockOperationDefsLayer);
  RegisterEntityListClass<TLockSchemaMetaRecList>(kLockSchemaDefsLayer);
  RegisterEntityListClass<TLockInSchemaMetaRecList>(kLockInSchemaDefsLayer);
}

}  // namespace mv
