#pragma once
// Requests 11 (account 100, number 1) and 12 (account 200, number 2) on "Тест.БезКонтекста": both
// rename A ("Альфа" → "Альфа-1" / "Альфа-2"), request 12 also inserts D ("Дельта"); B is stored
// and unchanged. Compare() turns the handbook into the administrator's comparison of every open
// request.

#include <string>
#include <vector>

#include "platform/belmaro/uParamValues.h"
#include "refdata/tests/uRequestEditorSupport.h"
#include "refdata/uComparisonLayer.h"
#include "refdata/uComparisonOverlay.h"
#include "refdata/uComparisonSelection.h"
#include "refdata/uRequestModel.h"

namespace mv::testing {

class RequestComparisonDatabase : public RequestEditorDatabase {
 protected:
  void SetUp() override {
    RequestEditorDatabase::SetUp();
    AddAccountRequest(11, 100, 1);
    AddAccountRequest(12, 200, 2);
    // Both requests rename A; request 2 also adds D.
    Change(1, 100, 1, "A", requests::kModified, {{"Наименование", "Альфа-1", "Альфа"}});
    Change(2, 200, 2, "A", requests::kModified, {{"Наименование", "Альфа-2", "Альфа"}});
    Change(3, 200, 2, "D", requests::kInserted, {{"Шифр", "D", nullptr}, {"Наименование", "Дельта", nullptr}});
  }
  void TearDown() override {
    handbook_.Reset();
    header_.Reset();
    RequestEditorDatabase::TearDown();
  }

  struct FieldRow {
    const char* field;
    const char* value;
    const char* old;
  };
  // `account` null: a request of no personal account.
  void AddAccountRequest(int id, const Variant& account, int number) {
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into NSI_REQUESTS (ID, FacialAccCls, REQUEST_NO, LAYER_ALIAS) values (?, ?, ?, ?)",
                  {Variant(id), account, Variant(number), Variant(kHandbookAlias)});
  }
  // `account` null: a request of no personal account.
  void Change(int id, const Variant& account, int number, const char* key, int status, std::vector<FieldRow> fields) {
    AddChange(id, account, number, kHandbookAlias, Variant::Null(), key, Variant::Null(), status);
    int fieldId = id * 10;
    for (const FieldRow& row : fields)
      MakeCom<TQueryManager>(db_.Settings())
          ->Execute("insert into NSI_FIELD_CHANGES (ID, FacialAccCls, REQUEST_NO, ALIAS, NATURAL_KEY, FIELD_NAME, "
                    "NEW_VALUE, OLD_VALUE, STATUS_ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {Variant(fieldId++), account, Variant(number), Variant(kHandbookAlias), Variant(key),
                     Variant(row.field), Variant(row.value), row.old ? Variant(row.old) : Variant::Null(),
                     Variant(status)});
  }

  // The handbook turned into the comparison of every open request.
  void Compare() {
    header_ = Layer(requests::kHeaderLayer);
    header_->Open(nullptr, false);
    ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(11)));
    handbook_ = Layer(kHandbookAlias);
    handbook_->Open(nullptr, false);
    handbook_->GetContextParams()->Set(requests::kChangeHistoryVar, Variant(header_));
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Модель", Variant(handbook_));
    CreateController("НСИ.Заявки.Администратор.СформироватьДеревоИзменений")->Execute(params.Get());
    scope_ = {handbook_, requests::ComparisonChangeLayer(*handbook_), kHandbookAlias, ""};
    ASSERT_TRUE(scope_.changes);
  }

  static std::string Show(TStaticSet& data, const char* field) {
    TField* column = data.FindField(field);
    if (!column) return "?";
    if (column->IsNull()) return "-";
    if (column->DataType() == FieldType::Boolean) return column->AsBoolean() ? "1" : "0";
    return column->AsString();
  }
  // "key type account/number name status selection shown counter" of every comparison row.
  std::vector<std::string> Rows(bool all = true) {
    TStaticSet& data = *handbook_->GetData();
    const bool filtered = data.Filtered();
    if (all) data.SetFiltered(false);
    std::vector<std::string> rows;
    for (data.First(); !data.Eof(); data.Next())
      rows.push_back(Show(data, "NaturalKey") + " " + Show(data, requests::kChangeKind) + " " + Show(data, requests::kAdministratorAccount) +
                     "/" + Show(data, requests::kRequestNumber) + " " + Show(data, "Наименование") + " " + Show(data, requests::kUpdateStatus) +
                     " " + Show(data, requests::kSelection) + " " + Show(data, requests::kGroupShown) + " " + Show(data, requests::kGroupCounter));
    data.SetFiltered(filtered);
    return rows;
  }
  // Puts the comparison on the row of the key and request (null account: the result row).
  void GoTo(const char* key, const Variant& account, const Variant& number) {
    TStaticSet& data = *handbook_->GetData();
    data.SetFiltered(false);
    ASSERT_TRUE(data.Locate("NaturalKey;FacialAccClsAdm;НомерЗаявки", Variant::MakeArray({Variant(key), account, number})))
        << key;
  }
  void Tick(const char* key, int account, int number, int mark) {
    GoTo(key, Variant(account), Variant(number));
    requests::SetComparisonSelection(scope_, mark);
  }
  // "decision status" of the change row of the key and request (null account: the result's).
  std::string Decision(const char* key, const Variant& account, const Variant& number) {
    TStaticSet& changes = *scope_.changes->GetData();
    if (!changes.Locate("Алиас;НатуральныйКлюч;FacialAccCls;НомерЗаявки",
                        Variant::MakeArray({Variant(kHandbookAlias), Variant(key), account, number})))
      return "none";
    return Show(changes, requests::kDecision) + " " + Show(changes, requests::kStatusID);
  }
  std::string StoredName(const char* key) {
    return Text(std::string("select STRFIELD01 from LayerData where LayerRef = 2992 and STRFIELD00 = '") + key + "'");
  }

  ComPtr<ILayer> handbook_;
  requests::ComparisonScope scope_;
};

}  // namespace mv::testing
