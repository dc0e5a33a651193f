/*
 * Derived fixtures call SetUp first, which builds the hosted database and then runs the request
 * layers' script on its connection, so the tables exist before a helper inserts into them. Each
 * Add helper runs one insert through a query manager made from the same database's settings. Rows
 * of one request are tied together only by the values a test passes, so account, number, alias and
 * keys must agree between calls.
 */
#pragma once
// The throw-away database of the request tests: the request layers (db/request_layers.sql), the
// test handbooks (tests/requests_fixture.sql), the layers manager the product start-up makes, and
// helpers that write request rows.

#include <string>

#include "engine/manager/tests/uHostedLayersDatabase.h"
#include "refdata/uRequestModel.h"

namespace mv::testing {

class RequestsDatabase : public HostedLayersDatabase {
 protected:
  RequestsDatabase() : HostedLayersDatabase(MV_REQUESTS_FIXTURE) {}

  void SetUp() override {
    HostedLayersDatabase::SetUp();
    std::ifstream in(MV_REQUEST_LAYERS_SQL, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    RunSqlScript(db_.Connection(), text.str());
  }

  // Values go in as bound parameters: the natural keys of the tests hold quotes and commas.
  void AddChange(int id, const Variant& account, int number, const std::string& alias, const Variant& headerKey,
                 const std::string& key, const Variant& context, int status = requests::kModified) {
    // Account, owner key and context are Variants so that a test can store NULL, as for a request
    // of no account.
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into NSI_CHANGES (ID, FacialAccCls, REQUEST_NO, ALIAS, HEADER_KEY, NATURAL_KEY, HEADER_CONTEXT, "
                  "STATUS_ID) values (?, ?, ?, ?, ?, ?, ?, ?)",
                  {Variant(id), account, Variant(number), Variant(alias), headerKey, Variant(key), context, Variant(status)});
  }
  // The status is always 2, whatever status the change row has, and OLD_VALUE is left unset.
  void AddFieldChange(int id, const Variant& account, int number, const std::string& alias, const Variant& headerKey,
                      const std::string& key, const Variant& context, const std::string& field, const std::string& value) {
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into NSI_FIELD_CHANGES (ID, FacialAccCls, REQUEST_NO, ALIAS, HEADER_KEY, NATURAL_KEY, "
                  "HEADER_CONTEXT, FIELD_NAME, NEW_VALUE, STATUS_ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 2)",
                  {Variant(id), account, Variant(number), Variant(alias), headerKey, Variant(key), context, Variant(field),
                   Variant(value)});
  }
  // The key goes into both STRFIELD00 and NaturalKey, so this suits handbooks keyed by their first
  // field alone: 501, 2992, "A", "Альфа" stores "A" twice.
  void AddHandbookRecord(int id, int layer, const std::string& key, const std::string& name) {
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, NaturalKey) values (?, ?, ?, ?, ?)",
                  {Variant(id), Variant(layer), Variant(key), Variant(name), Variant(key)});
  }
  // FacialAccCls is not written, so changes meant for this request need a null account.
  void AddRequest(int id, int number, const std::string& alias, const Variant& version) {
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into NSI_REQUESTS (ID, REQUEST_NO, LAYER_ALIAS, VERSION_NO) values (?, ?, ?, ?)",
                  {Variant(id), Variant(number), Variant(alias), version});
  }
  // The layer is returned unopened, which lets a test connect controllers or set its edit mode
  // before calling Open.
  ComPtr<ILayer> Layer(const char* alias) { return manager_->CreateLayer(Variant(alias)); }
};

}  // namespace mv::testing
