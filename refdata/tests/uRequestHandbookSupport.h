#pragma once
// A handbook level opened as a request shows it: with the fields a request view gives it, its
// rows unchanged, and the request's change rows and field-change rows loaded beside it.

#include "refdata/tests/uRequestsTestSupport.h"
#include "refdata/uRequestChanges.h"
#include "refdata/uRequestKeys.h"

namespace mv::testing {

class RequestHandbookDatabase : public RequestsDatabase {
 protected:
  ComPtr<ILayer> OpenRequestHandbook(const char* alias) {
    ComPtr<ILayer> handbook = Layer(alias);
    handbook->Open(nullptr, false);
    GiveRequestFields(*handbook);
    return handbook;
  }
  static void GiveRequestFields(ILayer& layer) {
    using namespace requests;
    TStaticSet& data = *layer.GetData();
    for (const char* name : {kCaptionNaturalKey, kCaptionContext})
      if (!data.FindField(name)) AddFieldKeepingRows(data, name, FieldType::String, 1024);
    for (const char* name : {kUpdateStatus, kChangedDetailCount})
      if (!data.FindField(name)) AddFieldKeepingRows(data, name, FieldType::Integer, 0);
    SetInEveryRecord(data, kUpdateStatus, Variant(0));
    SetInEveryRecord(data, kChangedDetailCount, Variant(0));
  }
  // The change rows and field-change rows of every request of the handbook.
  void LoadChanges(const std::string& alias) {
    changes_ = nullptr;
    fieldChanges_ = nullptr;
    requests::LoadLayerRequestChanges(alias, nullptr, requests::kBothRowKinds, fieldChanges_, changes_);
  }
  // A field change with its old value (the request's account is none, its number 1).
  void AddOldValue(int id, const std::string& alias, const std::string& key, const std::string& field,
                   const std::string& oldValue) {
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into NSI_FIELD_CHANGES (ID, REQUEST_NO, ALIAS, NATURAL_KEY, FIELD_NAME, OLD_VALUE, STATUS_ID) "
                  "values (?, 1, ?, ?, ?, ?, 2)",
                  {Variant(id), Variant(alias), Variant(key), Variant(field), Variant(oldValue)});
  }
  int64_t Count(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsInt64(); }

  ComPtr<ILayer> changes_, fieldChanges_;
};

}  // namespace mv::testing
