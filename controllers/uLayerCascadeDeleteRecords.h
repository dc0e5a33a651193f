#pragma once
// TLayerCascadeDeleteRecords: guards deletes inside a hierarchical layer whose records refer to a
// parent record of the same layer (the reference field holds the parent's key field value). The
// layers manager connects one to "ДоУдаленияЗаписи" of every layer whose calculation has a
// positional-code operation; it is not registered by name.
//
// Execute needs "НаборДанных" (the layer's dataset, standing on the record about to go). The
// referring records are those whose reference field equals the record's key value, compared as a
// literal of the key's type (so "01" does not find "1"); an empty key has none. By mode:
//   0  asks (warning, Yes and No) "Существуют записи ссылающиеся на удаляемую запись!\n\rУдалить
//      ссылки на текущую запись?"; anything but Yes raises "Существуют записи ссылающиеся на
//      удаляемую запись!" and the record stays; Yes clears as mode 2;
//   1  deletes the referring records, saved or not (each delete runs this guard again, so a
//      subtree goes); records already being deleted further up are passed over;
//   2  clears their reference field (null for a numeric one).
// Any other mode, or an empty reference field name, does nothing. The dataset's filter text and
// switch, the update kinds it shows and its current record are as they were afterwards, also when
// the work fails.
//
// Errors: a missing "НаборДанных"; a dataset that is not a TStaticSet raises
// "TLayerCascadeDeleteRecords.Perform: в Layer.Data требуется TStaticSet"; a subtree deeper than
// kMaxDepth levels is refused.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TLayerCascadeDeleteRecords : public ComImplements<TBaseObject, IController> {
 public:
  static constexpr int32_t kModeAsk = 0;
  static constexpr int32_t kModeDelete = 1;
  static constexpr int32_t kModeClear = 2;
  static constexpr size_t kMaxDepth = 256;

  // `fieldName` (the positional code field) is kept for whoever asks; the guard does not use it.
  TLayerCascadeDeleteRecords(std::string keyField, int32_t mode, std::string referenceField, std::string fieldName);
  void Execute(IParamValues* params) override;

  const std::string& KeyField() const { return keyField_; }
  int32_t Mode() const { return mode_; }
  const std::string& ReferenceField() const { return referenceField_; }
  const std::string& FieldName() const { return fieldName_; }

 private:
  std::vector<TBookmark> ShowReferrers(TStaticSet& data, const std::string& filter);
  bool HasReferrers(TStaticSet& data, const std::string& filter);
  // Deletes (mode 1) or clears (modes 0 and 2) the referring records.
  void ChangeReferrers(TStaticSet& data, const std::string& filter);

  std::string keyField_;
  int32_t mode_;
  std::string referenceField_;
  std::string fieldName_;
  // The records whose delete this guard is handling, innermost last (a layer's records may refer
  // in a cycle).
  std::set<std::pair<const TStaticSet*, RecBuf>> deleting_;
};

struct ILayer;

// Connects a guard to "ДоУдаленияЗаписи" of `layer` for each positional-code operation of its
// solve operations (`operations`, the solver's table): mode from the first operand (empty: 0),
// key field from the second, reference field from the source field name, the kept name from the
// field name. A negative or non-numeric mode connects nothing. Called by the layers manager on
// the thread that builds the prototype.
void ConnectCascadeDeleteGuards(ILayer& layer, TStaticSet& operations);

}  // namespace mv
