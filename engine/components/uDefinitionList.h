#pragma once
// The list class of a metadata definition layer: an entity list that makes rows of class Row,
// refuses when it is made a layer lacking a column its rows read, and optionally orders its data.

#include <string>
#include <vector>

#include "engine/manager/uLayerEntityList.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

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
