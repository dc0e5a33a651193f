#pragma once
// Linked fields filled from the host's handbooks (IHandBookCollection, taken from the context
// the customizer passes, the host project; a context without it leaves the handler without
// handbooks):
//   "Organization"  TOrgLinkedFieldInfo: the main field is an organisation's ID; its attributes
//                   and those of its bank account fill the linked fields; typing the tax numbers
//                   (INN, KPP) finds the organisation.
//   "Cls"           TClsLinkedFieldInfo: the main field is a code of a classifier ("ClsName");
//                   its columns fill the linked fields.
//   "KD"            TKDLinkedFieldInfo: the income-code classifier; its "KDValue" is shown
//                   formatted by the income-code mask.
// Without a collection the dialogs do nothing, every classifier value is valid and lookups find
// empty values.
// Threads: the layer's thread. Errors: the messages below, and the host's own failures.

#include <cstdint>
#include <string>

#include "platform/host/uHandBookCollectionItf.h"
#include "engine/fields/uLinkedFieldInfo.h"

namespace mv {

// The table that a classifier's fill reads ("FinSourceCls" -> "NotifyTypes", ...).
std::string GetClsName(const std::string& classifierName);
// The mask of income codes.
inline constexpr const char* kIncomeCodeMask = "999.9.99.99999.99.9999.999";

class TOrgLinkedFieldInfo : public TLinkedFieldInfoEx {
 public:
  void SetContext(ComPtr<IUnknown> context) override;
  void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) override;

 protected:
  bool IsMainFieldReadOnly() override { return true; }
  // From the link "INN" (and "KPP") the organisation's ID; raises
  // "TOrgLinkedFieldInfo.GetParentValueByChild: не найдено поле ИНН" without an "INN" link and
  // "Организация с указанными атрибутами не существует" when none is found.
  std::string GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) override;
  void LookupLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                       TStaticSet& data) override;
  void FillAllRecords(TStaticSet& data) override;

 private:
  std::string AccountValue(const std::string& sourceName, TStaticSet& data);
  const TFieldLinkInfo* LinkOf(const char* source) const;
  // An ID chosen in a dialog goes into a field of the current record.
  static void WriteChoice(TStaticSet& data, const std::string& fieldName, const Variant& value);
  ComPtr<IHandBookCollection> collection_;
};

class TClsLinkedFieldInfo : public TLinkedFieldInfoEx {
 public:
  void SetContext(ComPtr<IUnknown> context) override;
  // "ClsName" (any letter case) names the classifier.
  void SetParam(const std::string& name, const Variant& value) override;
  void ApplyProperties(IObjectPropsAccessor* source) override;
  void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) override;
  const std::string& ClassifierName() const { return classifierName_; }
  // Lets the user choose several codes of the classifier (its table, GetClsName) in the
  // context's handbook collection, restricted by `filter` (a record condition's text; "" none):
  // true and `codes` := the chosen codes as comma text when he confirmed; false, `codes` left
  // alone, on a cancel or without a collection.
  bool SelectCodes(const std::string& filter, std::string& codes);

 protected:
  // The handbook column of a link's source.
  virtual std::string GetSourceColumn(const std::string& sourceName) { return sourceName; }
  bool IsMainFieldReadOnly() override { return true; }
  void BeginLookup(const std::string& mainValue) override;
  void LookupLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                       TStaticSet& data) override;
  // "Неверное значение классификатора. Поле: <label>" for a code the classifier lacks.
  bool ValidateMainField(TStaticSet& data, std::string& message) override;
  // Reads the link columns of the whole classifier table through the query manager and groups
  // them into the data by code.
  void FillAllRecords(TStaticSet& data) override;
  ComPtr<IHandBook> Classifier() const;

 private:
  ComPtr<IHandBookCollection> collection_;
  std::string classifierName_;
  int64_t currentCode_ = -1;
};

class TKDLinkedFieldInfo : public TClsLinkedFieldInfo {
 protected:
  void LookupLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                       TStaticSet& data) override;
  // The inherited fill, then every record's "KDValue" formatted; filling and formatting are no
  // change to save: each record keeps the update status it had before.
  void FillAllRecords(TStaticSet& data) override;
};

}  // namespace mv
