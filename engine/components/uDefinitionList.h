#pragma once
// The list class of a metadata definition layer: an entity list that makes rows of class Row,
// refuses when it is made a layer lacking a column its rows read, and optionally orders its data;
// and the base of such rows, which read their columns by name and their related rows by a key.

#include <string>
#include <vector>

#include "engine/manager/uLayerEntityList.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

// A row of a definition layer: integer columns read as 0 when empty, text columns as "".
class TMetadataRow : public ComImplements<TRecordAdapter> {
 public:
  using ComImplements::ComImplements;

 protected:
  std::string Text(const char* column) { return Get_AttributeValue(column).AsString(); }
  int32_t Integer(const char* column) { return Get_AttributeValue(column).AsInt32Or(0); }
  // The rows of `layer` whose `keyColumn` holds this row's `ownColumn`, in that layer's order.
  ComPtr<IList> Related(const char* layer, const char* keyColumn, const char* ownColumn = "ИД") {
    return GetChildEntities(layer, keyColumn, Text(ownColumn));
  }
  // The row of `layer` whose `keyColumn` is this row's `ownColumn`, as `I`: with `exactlyOne`
  // the only such row, otherwise the first. EBaseException (`message`, `method`, this row's class
  // as the sender) when there is none (or, with `exactlyOne`, several).
  template <class I>
  ComPtr<I> Referenced(const char* layer, const char* keyColumn, const char* ownColumn, const char* message,
                       const char* method, bool exactlyOne) {
    auto rows = Related(layer, keyColumn, ownColumn);
    if (rows->Size() == 0 || (exactlyOne && rows->Size() != 1)) throw EBaseException(ClassName(), message, method);
    return QueryAs<I>(rows->Get(0));
  }
};

template <class Row, class Base = TIDIndexedLayerEntityList>
class TDefinitionList : public ComImplements<Base> {
 public:
  TDefinitionList(ILayer& layer, std::vector<const char*> columns, const char* index = nullptr)
      : ComImplements<Base>(layer), columns_(std::move(columns)), index_(index) {}

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override { return MakeCom<Row>(*this, buffer); }
  void InitIndex(const std::string& alias) override {
    Base::InitIndex(alias);
    for (const char* column : columns_)
      if (!this->DataSet().FindField(column))
        throw EBaseException("TLayerEntityList", "В слое \"" + alias + "\" нет поля \"" + column + "\"", "InitIndex");
    if (index_) this->DataSet().SetIndexFieldNames(index_);
  }

 private:
  std::vector<const char*> columns_;
  const char* index_;
};

}  // namespace mv
