#pragma once
// The host's modal-form service: the handbook windows the host offers engine code (the layers
// handbook of the budget client and of the remote workplace, the users handbook), created by
// class ID and shown modally. The project answers IModalFormX for the service the workplace
// published (IHostItemInterfaces); a project without one answers nothing, and callers report
// that themselves.
//
// A handbook form lists records of "ID" (integer) and "NAME" (text): the layers (Layers.ID,
// Layers.Name) or the users (DBUsers.ID, DBUsers.UserName), ordered by NAME. A service may also
// make the forms server libraries registered in the host's class registry (uModalForms.h), whose
// data sets and fields are their own. A new form holds no records: its
// data set "ssCaption" is not active until the caller opens the form's data (OpenData; see
// PrepareModalForm). The record the user chose is read from the form's data set "ssDetail" after
// the modal show answered 1.
//
// Threads: the host's thread (the GUI thread where the forms are windows).

#include <cstdint>
#include <string>

#include "platform/com/uGuid.h"
#include "platform/com/uUnknown.h"
#include "platform/com/uVariant.h"

namespace mv {

// The class IDs of the handbook forms.
constexpr GUID Class_fLayerHandbook_URM = GuidLiteral("{6A1D8C52-3B7E-4F21-9C0A-5E2B7D4F1A63}");
constexpr GUID Class_fLayerHandbook_Budget = GuidLiteral("{C3F94E07-8D2A-4B15-A6E1-0F7B9C3D2E58}");
constexpr GUID Class_fUserHandbook_Budget = GuidLiteral("{9E2B6F14-7C3D-4A58-B1E0-2D4F8A6C5B37}");

// The data set of a form that holds the chosen record.
inline constexpr const char* kModalFormDetail = "ssDetail";
// The data set whose activity tells whether the form's data was opened.
inline constexpr const char* kModalFormCaption = "ssCaption";


struct IModalForm : virtual IUnknown {
  MV_INTERFACE("{4F8E2A61-9B3C-4D7E-A025-6C1B8F3E9D42}", IUnknown);
  virtual std::string GetCaption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Fills the form's records and shows it until the user closes it: 1 when a record was chosen
  // and confirmed, 2 when the form was cancelled.
  virtual int32_t ShowModal() = 0;
  // The field ("ID", "NAME") of the current record of the data set; Null when the data set is
  // unknown or holds no chosen record.
  virtual Variant GetDataSetValue(const std::string& dataSet, const std::string& field) = 0;
  // Whether the data set ("ssCaption", "ssDetail") holds the form's records.
  virtual bool DataSetActive(const std::string& dataSet) = 0;
  // Reads the form's records into its data sets (the host's action 1 with the argument 0); a
  // chosen record is forgotten.
  virtual void OpenData() = 0;
};

struct IModalFormX : virtual IUnknown {
  MV_INTERFACE("{B17C3D95-2E4A-4F60-8D1B-7A9E0C5F3B28}", IUnknown);
  // A new form of that class ID; raises EIllegalArgumentException for an unknown one.
  virtual ComPtr<IModalForm> CreateForm(const GUID& classID) = 0;
};

// Opens the form's data unless its "ssCaption" is active already: what a caller does before the
// modal show.
inline void PrepareModalForm(IModalForm& form) {
  if (!form.DataSetActive(kModalFormCaption)) form.OpenData();
}

}  // namespace mv
