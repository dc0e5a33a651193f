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

// The host actions of IAxObject.
inline constexpr int32_t kActionPrimary = 1;
inline constexpr int32_t kActionDeactivate = 5;

struct IAxObject : virtual IUnknown {
  MV_INTERFACE("{A3CCB44D-C4C4-4727-B698-FF20357C9BEB}", IUnknown);
  // The host action entry: kActionPrimary, kActionDeactivate.
  virtual void DoAction(int32_t action, const Variant& argument) = 0;
};

// The data sets a dialog form offers after it closed (the script-form bridge).
struct IScriptFormData : virtual IUnknown {
  MV_INTERFACE("{C61F8A3E-2B5D-4E70-8D19-A4F7E03B6C52}", IUnknown);
  // The form's data count, as its script declares it.
  virtual int32_t DataCount() = 0;
  // Data set `index` (from 0); nil when the form has none of that index.
  virtual TStaticSet* Data(int32_t index) = 0;
};

// A grid of a document form that shows a field's column: what a dialog writes into the column's
// cell as the user would type it.
struct IGridViewText : virtual IUnknown {
  MV_INTERFACE("{E2A47C19-6B3D-4F85-9C20-7D1B5E8A3F46}", IUnknown);
  virtual void SetViewText(const std::string& fieldName, const std::string& text) = 0;
};

// The script events of a document form (its script resources).
struct IFormScriptEvents : virtual IUnknown {
  MV_INTERFACE("{4B9D2E71-8A36-4C5F-B1E0-6F3A2C9D8E57}", IUnknown);
  // Fires `event` with `args` (a variant array the handler may change); answers the handler's
  // result, an error variant when no handler ran.
  virtual Variant FireEvent(const std::string& event, Variant& args) = 0;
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

// The budget-classification tree dialog of the classifier service (asked of IClsSelect).
struct IHandbook : virtual IUnknown {
  MV_INTERFACE("{A93EAFB9-AE12-48BD-AB46-319782BB32F0}", IUnknown);
  // The classifier IDs of the tree's levels.
  virtual std::vector<int32_t> TreeClassifiers(int32_t option) = 0;
  // Shows the tree with the arguments [restrictions, current codes, False]; the modal result.
  virtual int32_t ShowTree(int32_t option, const Variant& arguments) = 0;
  // The codes chosen for the tree's classifiers, in their order.
  virtual std::vector<Variant> ChosenCodes(const std::vector<int32_t>& classifiers) = 0;
};

// The host's handbooks shown restricted by a filter text.
struct IFilteredHandbooks : virtual IUnknown {
  MV_INTERFACE("{71C3E9A5-2F48-4D06-9B1E-5A8D0C7F3E24}", IUnknown);
  // Shows handbook `handbook` restricted by `filter`; true and `value` when one was chosen.
  virtual bool ShowFiltered(int32_t handbook, const std::string& filter, Variant& value) = 0;
};

}  // namespace mv::documents
