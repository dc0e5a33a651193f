/*
 * Gives the rows of the services layer a typed face that other code can query for. Registration
 * ties the layer to the list class, whose MakeItem wraps a record buffer in an entry. The entry
 * reads its texts from its fields when asked and looks for a table's settings among its child
 * rows.
 */
#include "engine/dataaccess/uWebDataServiceDefs.h"

#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kHeaderKey = "ИДЗаголовка";

}  // namespace

std::string FieldText(IEntity& entry, const char* field) {
  const Variant value = entry.Get_AttributeValue(field);
  return value.IsNullOrEmpty() ? std::string() : value.AsString();
}

namespace {

class TWebDataServiceDef : public ComImplements<TRecordAdapter, IWebDataServiceDef> {
 public:
  using ComImplements::ComImplements;

  std::string GetServiceType() override { return FieldText(*this, "ТипСервиса"); }
  std::string GetHandler() override { return FieldText(*this, "Обработчик"); }
  std::string GetParameterMapping() override { return FieldText(*this, "МаппингПараметров"); }
  ComPtr<IList> GetTables() override { return ChildCollection(tables_, kWebServiceTablesLayer, kHeaderKey); }

  ComPtr<IEntity> FindTable(const std::string& tableName) override {
    // Taken once, so the loop's count and items belong to the same list. Of two entries with the
    // same table name the first wins.
    ComPtr<IList> tables = GetTables();
    for (int32_t i = 0; i < tables->Size(); ++i) {
      auto table = QueryAs<IEntity>(tables->Get(i));
      if (table && SameText(FieldText(*table, "ИмяТаблицы"), tableName)) return table;
    }
    return {};
  }

 private:
  ComPtr<IList> tables_;
};

}  // namespace

ComPtr<TRecordAdapter> TWebDataServiceDefList::MakeItem(RecBuf buffer) {
  return MakeCom<TWebDataServiceDef>(*this, buffer);
}

void RegisterWebDataServiceList() { RegisterEntityListClass<TWebDataServiceDefList>(kWebServicesLayer); }

}  // namespace mv
