/*
 * Builds the editor of enumerations and their values: two scripts of statements, the fields of
 * both sets and the columns of both grids. The constructor adds a set's fields first and then
 * gives it its script, and the base form does the reading and writing. The two levels meet in
 * ENUMREF, which filters the values read and is stamped on each new value row from the current
 * enumeration.
 */
#include "metaeditors/qt/uAxEnums.h"

namespace mv {

namespace {

// The sender, crypto status and audit columns are read but appear in neither the insert nor the
// update, so a change made to them in the set does not reach the database.
constexpr const char* kEnumsScript =
    "[PumpData] {select ID, NAME, FACIALACCCLS, SENDERID, SENDERRECORDID, CRYPTOSTATUS, CREATEDATE, CREATERUSER, "
    "UPDATEDATE, UPDATERUSER from ENUMS} "
    "[InsertData] {insert into ENUMS (ID,NAME,FACIALACCCLS) values (@ID,@NAME,@FACIALACCCLS)} "
    "[ModifyData] {update ENUMS set id=@id, NAME=@NAME, FACIALACCCLS=@FACIALACCCLS where (ID=@ID)} "
    "[DeleteData] {delete from ENUMS where (ID=@ID)}";

// @Masterid limits the rows to the values of one enumeration; without it the detail would show
// those of every enumeration.
constexpr const char* kEnumValuesScript =
    "[PumpData] {select ID, ENUMREF, VAL, NAME, SENDERID, SENDERRECORDID, CREATEDATE, CREATERUSER, UPDATEDATE, "
    "UPDATERUSER from ENUMVALUES where ENUMREF = @Masterid} "
    "[InsertData] {insert into ENUMVALUES (ID,ENUMREF,VAL,NAME) values (@ID,@ENUMREF,@VAL,@NAME)} "
    "[ModifyData] {update ENUMVALUES set ID=@ID, ENUMREF=@ENUMREF, VAL=@VAL, NAME=@NAME where (ID=@ID)} "
    "[DeleteData] {delete from ENUMVALUES where (ID=@ID)}";

constexpr int kNameSize = 255;
// The database keeps user names of up to 31 characters.
constexpr int kUserSize = 31;

void AddAuditFields(TStaticSet& set) {
  set.AddField("CREATEDATE", FieldType::DateTime);
  set.AddField("CREATERUSER", FieldType::String, kUserSize);
  set.AddField("UPDATEDATE", FieldType::DateTime);
  set.AddField("UPDATERUSER", FieldType::String, kUserSize);
}

}  // namespace

TaxEnums::TaxEnums() {
  Form().SetCaption("Перечисления");
  TStaticSet& enums = ssCaption();
  AddField(enums, "ID", FieldType::Integer);
  AddField(enums, "NAME", FieldType::String, "Имя перечисления", kNameSize, true);
  AddField(enums, "FACIALACCCLS", FieldType::Integer, "Лицевой счет владельца").SetEditMask("999.99.999.9");
  AddField(enums, "SENDERID", FieldType::Integer);
  AddField(enums, "SENDERRECORDID", FieldType::Integer);
  AddField(enums, "CRYPTOSTATUS", FieldType::Integer);
  AddAuditFields(enums);
  // The check covers the fields added with a true last argument: NAME here, VAL and NAME in the
  // values.
  enums.SetOptions(enums.Options() | SetOptions::CheckRequired);
  enums.SetSQL(kEnumsScript);

  TStaticSet& values = ssDetail();
  AddField(values, "ID", FieldType::Integer, "Номер");
  AddField(values, "ENUMREF", FieldType::Integer);
  AddField(values, "VAL", FieldType::Integer, "Значение перечисляемого типа", 0, true);
  AddField(values, "NAME", FieldType::String, "Название значения", kNameSize, true);
  AddField(values, "SENDERID", FieldType::Integer);
  AddField(values, "SENDERRECORDID", FieldType::Integer);
  AddAuditFields(values);
  values.SetOptions(values.Options() | SetOptions::CheckRequired);
  values.SetSQL(kEnumValuesScript);

  AddColumn(cgCaptions(), "ID", 0, true);
  AddColumn(cgCaptions(), "NAME", 200);
  AddColumn(cgCaptions(), "FACIALACCCLS", 200);
  for (const char* hidden : {"SENDERID", "SENDERRECORDID", "CRYPTOSTATUS", "CREATEDATE", "CREATERUSER", "UPDATEDATE",
                             "UPDATERUSER"})
    AddColumn(cgCaptions(), hidden, 0, true);

  AddColumn(cgDetail(), "ID", 0, true);
  AddColumn(cgDetail(), "ENUMREF", 0, true);
  AddColumn(cgDetail(), "VAL", 200);
  AddColumn(cgDetail(), "NAME", 200);
  for (const char* hidden : {"SENDERID", "SENDERRECORDID", "CREATEDATE", "CREATERUSER", "UPDATEDATE", "UPDATERUSER"})
    AddColumn(cgDetail(), hidden, 0, true);
}

void TaxEnums::InitPKDetail(TStaticSet& set) {
  // The base sets the new row's own key first. ENUMREF then ties the row to the enumeration; left
  // unset, the value would not come back under the @Masterid filter.
  TaxMasterDetail::InitPKDetail(set);
  set.FieldByName("ENUMREF").SetValue(ssCaption().FieldByName("ID").Value());
}

}  // namespace mv
