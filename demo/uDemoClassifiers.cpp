/*
 * Answers the forms' classifier questions from a handbook collection. The constructor maps each
 * classifier kind to a name, and Classifier turns a kind back into a handbook for the dialog,
 * record, hint and check methods. Each of them handles a null handbook before using it.
 */
#include "demo/uDemoClassifiers.h"

#include "metaeditors/qt/uAxHierarchical.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

TDemoClassifiers::TDemoClassifiers(ComPtr<IHandBookCollection> handbooks, const std::vector<std::string>& classifiers)
    : handbooks_(std::move(handbooks)) {
  // If two names give the same kind, the later one replaces the earlier.
  for (const std::string& name : classifiers) names_[TaxHierarchical::ClassifierKindByName(name)] = name;
}

ComPtr<IHandBook> TDemoClassifiers::Classifier(int32_t kind) {
  // Uses find rather than operator[], which would add an empty name for an unknown kind.
  const auto found = names_.find(kind);
  return found == names_.end() || !handbooks_ ? ComPtr<IHandBook>() : handbooks_->GetHandBook(found->second);
}

int32_t TDemoClassifiers::ShowDialog(int32_t classifier, int32_t, const std::string& filter) {
  ComPtr<IHandBook> handbook = Classifier(classifier);
  int64_t chosen = 0;
  if (!handbook || !handbook->SelectDialog(0, filter, chosen)) return 0;
  // Reached after a successful choice, so a cancelled dialog leaves the previous value in place.
  lastValue_ = Variant(chosen);
  return 1;
}

std::unique_ptr<TStaticSet> TDemoClassifiers::Record(int32_t classifier, const std::string& keyField, int64_t key,
                                                     int32_t) {
  ComPtr<IHandBook> handbook = Classifier(classifier);
  // The key field is compared without regard to case, so "id" is accepted as well as "ID".
  if (!handbook || !SameText(keyField, "ID") || !handbook->CodeExists(key)) return nullptr;
  auto record = std::make_unique<TStaticSet>();
  record->AddField("ID", FieldType::LargeInt);
  record->AddField("Name", FieldType::String, 255);
  record->Open();
  // Fills and posts a single row; the caller owns the returned set.
  record->Append();
  record->FieldByName("ID").SetAsInteger(key);
  record->FieldByName("Name").SetAsString(handbook->GetValue(key, "Name").AsString());
  record->Post();
  return record;
}

std::string TDemoClassifiers::CodeHint(int64_t code, int32_t kind) {
  ComPtr<IHandBook> handbook = Classifier(kind);
  if (!handbook) return {};
  const Variant name = handbook->GetValue(code, "Name");
  return name.IsNullOrEmpty() ? std::string() : name.AsString();
}

int32_t TDemoClassifiers::CheckCode(int32_t kind, int64_t code, int32_t) {
  ComPtr<IHandBook> handbook = Classifier(kind);
  // The condition groups as (no handbook or code exists) ? 0 : 1, so 1 needs both a handbook and a
  // code absent from it.
  return !handbook || handbook->CodeExists(code) ? 0 : 1;
}

}  // namespace mv
