#pragma once
// TGroupDataSet: the base of every description object. It owns one in-memory dataset with
// cached updates (a TGenStaticSet when the subclass asks for temporary IDs) and answers the
// dataset operations that every description interface shares.
//
// After the dataset opens, InitFields runs: subclasses look their columns up by name once there
// and keep the field objects, so their getters read the current row without a search; the
// initialised flag drops when the dataset is about to close.

#include <memory>

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TGroupDataSet : public ComImplements<TBaseObject, IGroupDataSet> {
 public:
  explicit TGroupDataSet(bool generatesIds);
  ~TGroupDataSet() override;

  // IGroupDataSet
  bool Eof() override;
  int32_t RecordCount() override;
  void First() override;
  void Next() override;
  void Prior() override;
  void Insert() override;
  void Edit() override;
  void Append() override;
  void Delete() override;
  void Post() override;
  void Cancel() override;
  TField& FieldByName(const std::string& name) override;
  void GroupData(TStaticSet* source, const std::string& options) override;
  TField* FindField(const std::string& name) override;
  bool Locate(const std::string& keyFields, const Variant& values, LocateOptions options = {}) override;
  TStaticSet& Data() override { return *data_; }

  bool Initialized() const { return initialized_; }

 protected:
  // Binds the subclass's column objects; the base only sets the initialised flag.
  virtual void InitFields();
  // Calls InitFields when the dataset is open and not yet initialised.
  void EnsureInitialized();

 private:
  std::unique_ptr<TStaticSet> data_;
  bool initialized_ = false;
};

// The value of an integer column of the current row; 0 for null or a missing column.
int32_t IntOf(const TField* field);
// The text of a column of the current row; empty for null or a missing column.
std::string TextOf(const TField* field);

}  // namespace mv
