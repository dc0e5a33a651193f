#pragma once
// A dataset handed over as an object: the holder owns the set, so a controller can put a result
// set into its parameters ("результат", "Ссылки") and the caller keeps it as long as it holds the
// object. The set's handle (HandleOwner) reaches it where handles travel.

#include <memory>

#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct IDataSetHolder : virtual IUnknown {
  MV_INTERFACE("{5F0C8E21-7A3B-4D19-B6E4-2C9A1F7D3E58}", IUnknown);
  virtual TStaticSet& DataSet() = 0;
};

class TDataSetHolder : public ComImplements<TBaseObject, IDataSetHolder> {
 public:
  explicit TDataSetHolder(std::unique_ptr<TStaticSet> dataSet);
  TStaticSet& DataSet() override { return *dataSet_; }

 private:
  std::unique_ptr<TStaticSet> dataSet_;
};

}  // namespace mv
