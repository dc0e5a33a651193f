#pragma once
// The host's collection of handbooks (organisations, their accounts and banks, classifiers), as
// the organisation and classifier linked fields use it. It comes with the host's handbooks; a
// host project that answers IHandBookCollection offers it.
//
// Threads: the host's thread. Errors: failures of the host raise (EBaseException family).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/uUnknown.h"
#include "platform/com/uVariant.h"

namespace mv {

class TStaticSet;

// One handbook: a classifier (codes and their columns) or a table of rows (accounts, banks,
// organisations).
struct IHandBook : virtual IUnknown {
  MV_INTERFACE("{0D6A83F2-47C1-4B5E-9A3D-61E2F8C7B905}", IUnknown);
  // Classifiers: whether the code exists; the value of a column for a code (Null when absent).
  virtual bool CodeExists(int64_t code) = 0;
  virtual Variant GetValue(int64_t code, const std::string& column) = 0;
  // Tables: the rows of the filter text (the handbook's own filter language) into `rows`, which
  // gets the handbook's columns and is left open.
  virtual void SelectRows(const std::string& filter, TStaticSet& rows) = 0;
  // The filter that the handbook applies by default ("" for none).
  virtual std::string DefaultFilter() = 0;
  // The selection dialog starting at `current`, restricted by `filter`; true and the chosen ID or
  // code when the user confirms.
  virtual bool SelectDialog(int64_t current, const std::string& filter, int64_t& chosen) = 0;
};

// The organisations of the collection.
struct IOrganizationsService : virtual IUnknown {
  MV_INTERFACE("{B3E19C57-2D64-4A08-8F1B-7C5D9E2A4F36}", IUnknown);
  // The "ID" of the organisation whose key fields hold the values; Null when none does.
  virtual Variant FindID(const std::vector<std::string>& keyFields, const std::vector<Variant>& values) = 0;
  // A column of the organisation with that ID; Null when absent.
  virtual Variant GetValue(int64_t id, const std::string& column) = 0;
};

struct IHandBookCollection : virtual IUnknown {
  MV_INTERFACE("{5CBF3AD6-D573-499B-A894-FCBC068EC2D6}", IUnknown);
  // The handbook of that name ("Organizations", "Accounts", "Banks", a classifier name); nil when
  // the collection has none.
  virtual ComPtr<IHandBook> GetHandBook(const std::string& name) = 0;
  virtual ComPtr<IOrganizationsService> Organizations() = 0;
  // A numbered setting of the collection; Null when it is not set.
  virtual Variant GetSetting(int32_t number) = 0;
  // The combined organisation-and-account dialog; true and both IDs (account -1 for none) when
  // the user confirms.
  virtual bool SelectOrganizationAndAccount(const std::string& filter, int64_t& organization, int64_t& account) = 0;
  // Lets the user choose several codes of the classifier handbook `handbook` (a classifier's
  // table name, as GetClsName maps it). `flags` is 0 (no other value is defined). `filter`
  // restricts the codes offered: a record condition's text over the handbook's columns
  // ("(ID between 15 and 15) or …"), "" for every code. `selected` is the comma text of the codes
  // marked at the start ("" for none). When the user confirms, `codes` := the chosen codes as
  // comma text ("" when none was marked) and `confirmed` := true; a cancel sets `confirmed` :=
  // false and leaves `codes` as it was. Raises for a handbook the collection does not have and
  // for a malformed filter, before anything is shown.
  virtual void SelectClsCodes(const std::string& handbook, int32_t flags, const std::string& filter,
                              std::string& codes, const std::string& selected, bool& confirmed) = 0;
};

}  // namespace mv
