#pragma once
// The demo workplace's classifier service for the document forms: the classifiers of the host's
// handbook collection, asked by the classifier kinds the forms use (TaxHierarchical::
// ClassifierKindByName). Its dialog is the collection's selection window of the classifier; the
// record of a code is its "ID" and "Name"; the hint of a code is its "Name"; a code is valid
// when the classifier holds it. A kind the service has no classifier for shows no dialog, has
// no records, tells nothing and finds every code valid.
// GUI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "metaeditors/documents/uHierarchicalHostItf.h"
#include "metaeditors/documents/uHostInterfaces.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uHandBookCollectionItf.h"

namespace mv {

class TDemoClassifiers
    : public ComImplements<TBaseObject, documents::IClsSelect, documents::IClsRecords, documents::IClsHint,
                           documents::IClsCheck> {
 public:
  // `classifiers`: the names of the collection's classifiers the service offers.
  TDemoClassifiers(ComPtr<IHandBookCollection> handbooks, const std::vector<std::string>& classifiers);

  // The classifier's window; 1 when a code was chosen (LastValue), 0 otherwise.
  int32_t ShowDialog(int32_t classifier, int32_t option, const std::string& filter) override;
  // The code chosen last; Null before any.
  Variant LastValue() override { return lastValue_; }
  // The record of code `key` ("ID" and "Name"); nil for another key field or a code the
  // classifier lacks.
  std::unique_ptr<TStaticSet> Record(int32_t classifier, const std::string& keyField, int64_t key,
                                     int32_t option) override;
  std::string CodeHint(int64_t code, int32_t kind) override;
  // 0 for a valid code, 1 for one the classifier lacks.
  int32_t CheckCode(int32_t kind, int64_t code, int32_t option) override;

 private:
  ComPtr<IHandBook> Classifier(int32_t kind);

  ComPtr<IHandBookCollection> handbooks_;
  std::map<int32_t, std::string> names_;
  Variant lastValue_ = Variant::Null();
};

}  // namespace mv
