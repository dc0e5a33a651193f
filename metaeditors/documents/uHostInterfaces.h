#pragma once
// Services of the host the document forms ask of the host project object (or of one another)
// that the platform does not declare: the current interface and its access rights, the
// classifier locator, the modal-form service with its parameter and action interfaces, and the
// organisation, classifier, rights-limit and budget-tree servers. A host answers what it has; a
// caller that needs one and finds none raises (each says with which message).
// Threads: the host's GUI thread; calls may show modal dialogs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uComPtr.h"
#include "platform/com/uVariant.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::documents {

// The interface `I` of `object`; raises "Объект не поддерживает интерфейс <name>" from
// `sender`.`method` when it does not answer it (or is nil).
template <class I>
ComPtr<I> RequireInterface(IUnknown* object, const char* sender, const char* method, const std::string& name) {
  ComPtr<I> found = QueryAs<I>(object);
  if (!found) throw EBaseException(sender, "Объект не поддерживает интерфейс " + name, method);
  return found;
}

// The project's view of the interface the user works in.
struct IProjectInfo : virtual IUnknown {
  MV_INTERFACE("{3E8B1F60-7C2A-4D95-B0E4-19A6C5D2F871}", IUnknown);
  // The interface shown now (its form object); nil when none.
  virtual ComPtr<IUnknown> CurrentInterface() = 0;
  // Whether documents of the interface class go through document states.
  virtual bool NeedStateWork(int32_t interfaceClass) = 0;
};

// What an interface's form says about the user's access to it.
struct IAxAccess : virtual IUnknown {
  MV_INTERFACE("{5A07C3D2-9E14-4B8F-A6D1-2C8E7F405B93}", IUnknown);
  // Whether the user may see the data other users entered.
  virtual bool CanViewOther() = 0;
};

// The host's classifier locator.
struct IClsLocate : virtual IUnknown {
  MV_INTERFACE("{8D4E2B17-3F6A-4C09-9B75-E1A03D6C8F24}", IUnknown);
  // Works on classifier `classifier` from now on, with the host's option text ("-CurrentBudget").
  virtual void Setup(int32_t classifier, const std::string& options) = 0;
  // The values of `field` of the entries matching `condition`, comma-separated ("" none).
  virtual std::string LocateValues(const std::string& field, const std::string& condition) = 0;
};

// --- the modal-form service ---

struct ISetParams : virtual IUnknown {
  MV_INTERFACE("{8DF3CFC5-A64C-4083-A3EB-BDDB2FD02997}", IUnknown);
  virtual void SetParam(const Variant& name, const std::string& value) = 0;
  virtual void ClearParams() = 0;
};

struct IAxObject : virtual IUnknown {
  MV_INTERFACE("{A3CCB44D-C4C4-4727-B698-FF20357C9BEB}", IUnknown);
  // The host action entry: 1 primary, 5 deactivate.
  virtual void DoAction(int32_t action, const Variant& argument) = 0;
};

// The data sets a dialog form offers after it closed.
struct IScriptFormData : virtual IUnknown {
  MV_INTERFACE("{C61F8A3E-2B5D-4E70-8D19-A4F7E03B6C52}", IUnknown);
  virtual int32_t DataCount() = 0;
  // Data set `index` (0 .. DataCount()-1); nil outside.
  virtual TStaticSet* Data(int32_t index) = 0;
};

struct IModalFormX : virtual IUnknown {
  MV_INTERFACE("{ADC2EF4F-5706-4935-A9B1-52E3F2CA325B}", IUnknown);
  // Creates the dialog form of the class (a GUID text).
  virtual void CreateForm(const std::string& classId) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Shows the created form modally; 1 = OK.
  virtual int32_t ShowModal() = 0;
  // The created form's object; nil when none.
  virtual ComPtr<IUnknown> FormObject() = 0;
  // Takes over the restrictions a script handler set.
  virtual void TakeOverRestrictions() = 0;
};

// --- the organisation, classifier and rights servers ---

struct IOrgData : virtual IUnknown {
  MV_INTERFACE("{AE5242D1-510E-4F91-87AB-F9CFD95139F2}", IUnknown);
  // Each gives the organisation rows (nil none): by ID; by INN and KPP (Null: none); the
  // organisation with one bank account by the account's ID.
  virtual std::unique_ptr<TStaticSet> OrgById(int64_t id, int32_t option) = 0;
  virtual std::unique_ptr<TStaticSet> OrgsByInnKpp(double inn, const Variant& kpp, int32_t option) = 0;
  virtual std::unique_ptr<TStaticSet> OrgByAccount(int64_t accountId, int32_t option) = 0;
};

struct IClsSelect : virtual IUnknown {
  MV_INTERFACE("{A5FBC21C-D211-4D3E-A718-F16F02C7AAD1}", IUnknown);
  // Shows the classifier dialog; the modal result (1 = OK).
  virtual int32_t ShowDialog(int32_t classifier, int32_t option, const std::string& filter) = 0;
  virtual Variant LastValue() = 0;
};

// The classifier service's record lookup (asked of IClsSelect).
struct IClsRecords : virtual IUnknown {
  MV_INTERFACE("{438D5612-2418-476A-B32A-9244ACB19A92}", IUnknown);
  virtual std::unique_ptr<TStaticSet> Record(int32_t classifier, const std::string& keyField, int64_t key,
                                             int32_t option) = 0;
};

struct IRightLimits : virtual IUnknown {
  MV_INTERFACE("{D0B0A2D4-2AF2-457F-9B27-BDF6FA1F6C5C}", IUnknown);
  virtual bool LimitsApply() = 0;
  virtual std::string LimitCondition(const std::string& keyColumn, int32_t option) = 0;
};

}  // namespace mv::documents
