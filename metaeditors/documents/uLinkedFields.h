#pragma once
// The two dialog bases of the document forms' linked-field kinds.
//
// TLinkedFieldInfoModal: a kind whose handbook is a modal form of the host, shown through the
// project's modal-form service (IModalFormX, taken in SetContext: "Не удается получить интерфейс
// модальной формы IModalFormX" when the project has none). Before the form is shown the form's
// script may set its restrictions (event "НаПолучениеОграниченийМФ").
//
// TLinkedFieldInfoRef: a kind whose main field holds the ID of a record read by a query
// (PrepareQuery). The reference dialog writes the chosen record's key into the main field (or
// the grid's cell); the companions are filled by the lookup of that ID. Filling a whole data set
// reads the records of its distinct main values in batches of kIdBatch IDs.
// Every dialog gives the keyboard focus back, also when it fails; one closed other than with OK,
// or without a selection, changes nothing.
// Threads: the host's GUI thread; dialogs are modal.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "metaeditors/documents/uDocLinkedFieldInfo.h"
#include "metaeditors/documents/uHostInterfaces.h"

namespace mv::documents {

// How many IDs one lookup statement of a batched fill reads.
inline constexpr size_t kIdBatch = 100;
inline constexpr int32_t kModalOk = 1;

class TLinkedFieldInfoModal : public TDocLinkedFieldInfo {
 public:
  void SetContext(ComPtr<IUnknown> context) override;
  bool NeedsWorkplaceRefresh() override { return true; }
  // The form's script events (set by the form when it initialises); nil: none.
  void SetScriptResources(ComPtr<IFormScriptEvents> scripts) { scripts_ = std::move(scripts); }

  virtual std::string GetCaption() { return {}; }
  // Lets the form's script restrict the dialog; true when a handler ran.
  virtual bool FireModalFormSetParamEvent(const std::string& fieldName);
  // The class ID of the dialog form.
  virtual std::string GetFormClassID() = 0;
  // Ends every dialog (the host's deactivate action).
  void DeactivateModalForm();

 protected:
  const ComPtr<IModalFormX>& ModalForms() const { return modalForms_; }

 private:
  ComPtr<IFormScriptEvents> scripts_;
  ComPtr<IModalFormX> modalForms_;
};

class TLinkedFieldInfoRef : public TLinkedFieldInfoModal {
 public:
  bool MainHasHandbook() override { return true; }
  void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) override;
  // Sets the statement of `query` for the records of `ids` (every record when empty); the base
  // sets none.
  virtual void PrepareQuery(TStaticSet&, const std::vector<int64_t>&) {}
  // The reference dialog: the chosen record of data set `index` + 1 of the dialog form (its
  // `keyField`) goes into the main field, or into its cell of `grid` (an IGridViewText) when
  // one is given. `index` -1: any form with data takes the first data set. Raises
  // "TLinkedFieldInfoRef.ShowHandbookForReference: не могу получить интерфейс модальной формы
  // ISetParams" when the service has no parameters.
  virtual void ShowHandbookForReference(TStaticSet& data, const std::string& fieldName, IUnknown* grid,
                                        const std::string& keyField, int32_t index);
  virtual void SetFormParams(TStaticSet&, ISetParams&) {}

 protected:
  void BeginLookup(const std::string& mainValue) override;
  void EndLookup() override;
  void LookupLinkValue(const std::string& sourceName, const std::string& mainValue, std::string& value, bool& found,
                       TStaticSet& data) override;
  void FillAllRecords(TStaticSet& data) override;
  // Obtains the service's parameters, or raises `message`.
  ComPtr<ISetParams> RequireSetParams(const std::string& message) const;

 private:
  std::unique_ptr<TStaticSet> lookup_;
};

}  // namespace mv::documents
