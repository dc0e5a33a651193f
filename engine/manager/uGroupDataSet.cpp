/*
 * Wraps one in-memory dataset and forwards the shared dataset calls to it unchanged. Two hooks on
 * the dataset keep the initialised flag in step with its state: after an open InitFields runs, and
 * before a close the flag drops. The free functions at the end read a column of the current row
 * and tolerate a missing one.
 */
#include "engine/manager/uGroupDataSet.h"

namespace mv {

TGroupDataSet::TGroupDataSet(bool generatesIds)
    : data_(generatesIds ? std::make_unique<TGenStaticSet>() : std::make_unique<TStaticSet>()) {
  // The flag is added to the options the dataset already has, so those stay in force.
  data_->SetOptions(data_->Options() | SetOptions::CachedUpdates);
  data_->AfterAction = [this](TStaticSet&, int action) {
    if (action == SetAction::Open) InitFields();
  };
  // The flag drops before the close, so it is already false while the dataset is closing.
  data_->BeforeAction = [this](TStaticSet&, int action) {
    if (action == SetAction::Close) initialized_ = false;
  };
}

TGroupDataSet::~TGroupDataSet() {
  // The hooks point back here; the dataset may still close while it goes.
  data_->AfterAction = nullptr;
  data_->BeforeAction = nullptr;
}

void TGroupDataSet::InitFields() { initialized_ = true; }

void TGroupDataSet::EnsureInitialized() {
  // On a closed dataset nothing happens; the hook initialises it when it opens.
  if (!initialized_ && data_->Active()) InitFields();
}

bool TGroupDataSet::Eof() { return data_->Eof(); }
int32_t TGroupDataSet::RecordCount() { return data_->RecordCount(); }
void TGroupDataSet::First() { data_->First(); }
void TGroupDataSet::Next() { data_->Next(); }
void TGroupDataSet::Prior() { data_->Prior(); }
void TGroupDataSet::Insert() { data_->Insert(); }
void TGroupDataSet::Edit() { data_->Edit(); }
void TGroupDataSet::Append() { data_->Append(); }
void TGroupDataSet::Delete() { data_->Delete(); }
void TGroupDataSet::Post() { data_->Post(); }
void TGroupDataSet::Cancel() { data_->Cancel(); }
TField& TGroupDataSet::FieldByName(const std::string& name) { return data_->FieldByName(name); }
void TGroupDataSet::GroupData(TStaticSet* source, const std::string& options) { data_->GroupData(source, options); }
TField* TGroupDataSet::FindField(const std::string& name) { return data_->FindField(name); }
bool TGroupDataSet::Locate(const std::string& keyFields, const Variant& values, LocateOptions options) {
  return data_->Locate(keyFields, values, options);
}

// A null value reads as 0 already: asking whether it is null first would find the row twice.
int32_t IntOf(const TField* field) { return field ? static_cast<int32_t>(field->AsInteger()) : 0; }

std::string TextOf(const TField* field) { return field ? field->AsString() : std::string(); }

}  // namespace mv
