#pragma once
// The structure of a hierarchical document interface: one record per view (the caption, Id 0,
// and its details), read from the structure packet of the interface's registry key. Each record
// names the registry value of its view's description, its caption record, its position among
// the caption's details and the caption and detail fields that key it.
//
// Every operation that takes an Id positions the structure dataset on that record first and
// raises "Не удалось найти детализацию с Id = %d" when there is none. GetDetails answers the
// first DetailCount children in DetailPosition order; a record that declares more details than
// it has children is a description error and raises.
// Threads: the host's GUI thread. The structure dataset is the caller's and outlives this object.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/uHandBookCollectionItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::documents {

class TInterfaceStruct {
 public:
  // Binds the ten structure fields of `structure` (a missing one raises the dataset's
  // field-not-found error) and orders it by "CaptionId;DetailPosition". Asks `project` for
  // IHandBookCollection: "Объект не поддерживает интерфейс IHandbookCollection" (method
  // "Create") when it does not answer.
  TInterfaceStruct(IUnknown* project, TStaticSet& structure);
  virtual ~TInterfaceStruct() = default;
  TInterfaceStruct(const TInterfaceStruct&) = delete;
  TInterfaceStruct& operator=(const TInterfaceStruct&) = delete;

  virtual std::string GetGUID(int32_t id);
  virtual std::string GetName(int32_t id);
  virtual int32_t GetDetailCount(int32_t id);
  virtual std::string GetInterface(int32_t id);
  virtual int32_t GetCaptionId(int32_t id);
  virtual std::string GetMasterField(int32_t id);
  virtual std::string GetDetailField(int32_t id);
  virtual int32_t GetStateDetNumber(int32_t id);
  // The Ids of the record's first DetailCount children in DetailPosition order. Raises
  // "Ошибка в описании структуры интерфейса: у детализации с Id = %d указано %d детализаций,
  // найдено %d" when it has fewer children than that.
  virtual std::vector<int32_t> GetDetails(int32_t id);
  virtual int32_t GetRootId() { return 0; }
  virtual bool IsDetailVisible(int32_t) { return true; }
  // The number of records whose CaptionId is `id` (the current record stays).
  virtual int32_t GetChildCount(int32_t id);

  const ComPtr<IHandBookCollection>& HandBooks() const { return handBooks_; }

 protected:
  void GotoId(int32_t id);

 private:
  TStaticSet& set_;
  ComPtr<IHandBookCollection> handBooks_;
  TField& id_;
  TField& guid_;
  TField& name_;
  TField& detailCount_;
  TField& interface_;
  TField& detailPosition_;
  TField& captionId_;
  TField& masterField_;
  TField& detailField_;
  TField& stateDetNumber_;
};

}  // namespace mv::documents
