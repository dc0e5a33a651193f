#pragma once
// Applied types: named kinds of field values (an account number, a code) that fix, per context,
// the edit mask, size, base field type and regular expression of the fields that refer to them
// ("FIELDTYPEREF"), and the message shown when a value does not match.
//
// TLayerAppliedType holds rows of LAYERFIELDTYPES, TLayerAppliedTypeDetail rows of
// LAYERFIELDTYPESDETAIL (one per type and context, an empty context being the default). Both
// are read through a query manager attached for the read, or cut for one type out of a template
// holding every type. The layers manager keeps them in its applied-type cache.
//
// Threads: the caller's. Errors: EBaseException with the messages of the operations.

#include <string>

#include "engine/manager/uGroupDataSet.h"

namespace mv {

struct ILayerAppliedTypeDetail : virtual IGroupDataSet {
  MV_INTERFACE("{8448D108-77BB-47CC-8844-3FDAB69395E2}", IGroupDataSet);
  virtual int32_t Get_ID() = 0;
  virtual std::string Get_Alias() = 0;
  virtual std::string Get_Mask() = 0;
  virtual int32_t Get_FieldSize() = 0;
  virtual std::string Get_RegExp() = 0;
  virtual int32_t Get_MasterFieldType() = 0;
  virtual std::string Get_note() = 0;
  virtual std::string Get_Context() = 0;
  virtual int32_t Get_RECORDINDEX() = 0;
  virtual std::string Get_ErrorMessage() = 0;
  // Write the column of the current row (the dataset in edit or insert state); a column the
  // row was read without raises the dataset's not-found error.
  virtual void Set_Alias(const std::string& value) = 0;
  virtual void Set_Mask(const std::string& value) = 0;
  virtual void Set_FieldSize(int32_t value) = 0;
  virtual void Set_RegExp(const std::string& value) = 0;
  virtual void Set_MasterFieldType(int32_t value) = 0;
  virtual void Set_note(const std::string& value) = 0;
  virtual void Set_Context(const std::string& value) = 0;
  virtual void Set_RECORDINDEX(int32_t value) = 0;
  virtual void Set_ErrorMessage(const std::string& value) = 0;
  // Reads the details of the type (-1: of every type, indexed by "RECORDINDEX"). Raises
  // "TLayerFieldType.Open: объект не соединенен с базой данных" without a query manager.
  virtual void Open(int32_t typeID) = 0;
  // A one-row copy of the current field of `fields` with the type applied: type 21 becomes
  // "MasterFieldType", an empty mask and a size of 0 take the detail's. `fields` is not changed.
  virtual ComPtr<ILayerFieldsDescription> ApplyToField(ILayerFieldsDescription* fields) = 0;
  // The row of exactly that context, else the last row of the empty context; nil when neither.
  virtual ComPtr<ILayerAppliedTypeDetail> FindByContext(const std::string& context) = 0;
};

struct ILayerAppliedType : virtual IGroupDataSet {
  MV_INTERFACE("{559CFA87-F087-43A9-ABF9-26B10BD04F59}", IGroupDataSet);
  virtual int32_t Get_ID() = 0;
  virtual std::string Get_Alias() = 0;
  virtual void Set_Alias(const std::string& alias) = 0;
  virtual ComPtr<ILayerAppliedTypeDetail> Detail() = 0;
  // Reads the type (-1: every type, indexed by "ID") and every detail row. Raises
  // "TLayerAppliedType.Open: объект не соединенен с базой данных" without a query manager.
  virtual void Open(int32_t typeID) = 0;
  virtual ComPtr<ILayerAppliedTypeDetail> FindDetailByContext(const std::string& context) = 0;
};

class TLayerAppliedTypeDetail : public ComImplements<TGroupDataSet, ILayerAppliedTypeDetail> {
 public:
  TLayerAppliedTypeDetail();
  // The rows of `templateDetail` within the range of `key` on its current index. Raises
  // "Не удалось определить прикладной тип" when there are none.
  TLayerAppliedTypeDetail(ILayerAppliedTypeDetail& templateDetail, int32_t key);

  int32_t Get_ID() override { return IntOf(Data().FindField("ID")); }
  std::string Get_Alias() override { return TextOf(Data().FindField("Alias")); }
  std::string Get_Mask() override { return TextOf(Data().FindField("Mask")); }
  int32_t Get_FieldSize() override { return IntOf(Data().FindField("FieldSize")); }
  std::string Get_RegExp() override { return TextOf(Data().FindField("RegExp")); }
  int32_t Get_MasterFieldType() override { return IntOf(Data().FindField("MasterFieldType")); }
  std::string Get_note() override { return TextOf(Data().FindField("note")); }
  std::string Get_Context() override { return TextOf(Data().FindField("Context")); }
  int32_t Get_RECORDINDEX() override { return IntOf(Data().FindField("RECORDINDEX")); }
  std::string Get_ErrorMessage() override { return TextOf(Data().FindField("ErrorMessage")); }
  void Set_Alias(const std::string& value) override { Data().FieldByName("Alias").SetAsString(value); }
  void Set_Mask(const std::string& value) override { Data().FieldByName("Mask").SetAsString(value); }
  void Set_FieldSize(int32_t value) override { Data().FieldByName("FieldSize").SetAsInteger(value); }
  void Set_RegExp(const std::string& value) override { Data().FieldByName("RegExp").SetAsString(value); }
  void Set_MasterFieldType(int32_t value) override { Data().FieldByName("MasterFieldType").SetAsInteger(value); }
  void Set_note(const std::string& value) override { Data().FieldByName("note").SetAsString(value); }
  void Set_Context(const std::string& value) override { Data().FieldByName("Context").SetAsString(value); }
  void Set_RECORDINDEX(int32_t value) override { Data().FieldByName("RECORDINDEX").SetAsInteger(value); }
  void Set_ErrorMessage(const std::string& value) override {
    Data().FieldByName("ErrorMessage").SetAsString(value);
  }
  void Open(int32_t typeID) override;
  ComPtr<ILayerFieldsDescription> ApplyToField(ILayerFieldsDescription* fields) override;
  ComPtr<ILayerAppliedTypeDetail> FindByContext(const std::string& context) override;
};

class TLayerAppliedType : public ComImplements<TGroupDataSet, ILayerAppliedType> {
 public:
  TLayerAppliedType();
  // The type `typeID` and its details cut out of `templateType` (read with -1). Raises
  // "Не удалось определить прикладной тип" when the type or its details are missing.
  TLayerAppliedType(ILayerAppliedType& templateType, int32_t typeID);

  int32_t Get_ID() override { return IntOf(Data().FindField("ID")); }
  std::string Get_Alias() override { return TextOf(Data().FindField("Alias")); }
  void Set_Alias(const std::string& alias) override { Data().FieldByName("Alias").SetAsString(alias); }
  ComPtr<ILayerAppliedTypeDetail> Detail() override { return detail_; }
  void Open(int32_t typeID) override;
  ComPtr<ILayerAppliedTypeDetail> FindDetailByContext(const std::string& context) override {
    return detail_->FindByContext(context);
  }

 private:
  ComPtr<ILayerAppliedTypeDetail> detail_;
};

}  // namespace mv
