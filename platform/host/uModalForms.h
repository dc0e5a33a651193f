#pragma once
// What every implementation of the host's modal forms shares (uModalFormItf.h): the records a
// handbook form lists, and a form's chosen record; and the headless service, which answers the
// modal shows from a script of expected choices, for tests and runs without a screen.
//
// The headless service fails loudly with EUnexpectedDialog for a show nobody expected and for an
// expected choice of an ID the form does not list; it never guesses.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uModalFormItf.h"
#include "platform/zelmar5/db/uFbConnection.h"

namespace mv {

struct TModalFormRecord {
  int32_t id = 0;
  std::string name;
};

// Whether the class ID is one of the host's own handbook forms (uModalFormItf.h).
bool IsHandbookFormClass(const GUID& classID);

// Makes a form of a class ID that is none of the host's handbooks.
using TModalFormMaker = std::function<ComPtr<IModalForm>(const GUID& classID)>;
// A form of a class a server library registered in the host's class registry
// (uClassRegistry.h) whose object answers IModalForm: the forms of the metadata editor library.
// Raises EIllegalArgumentException ("Неизвестный класс модальной формы <ID>") when no such class
// is registered or its object is no modal form, and EComError when its library fails to load.
ComPtr<IModalForm> RegisteredModalForm(const GUID& classID);

// The records of the handbook form of that class ID, ordered by name; raises
// EIllegalArgumentException ("Неизвестный класс модальной формы <ID>") for an unknown class.
std::vector<TModalFormRecord> ModalFormRecords(const FbConnection& connection, const GUID& classID);

// The handbook form of that class ID over `connection` (which must outlive it), with its data not
// opened; raises as ModalFormRecords for an unknown class.
using TModalFormRecordsReader = std::function<std::vector<TModalFormRecord>()>;
TModalFormRecordsReader ModalFormReader(const FbConnection& connection, const GUID& classID);

// A form's caption, records and chosen record, as the implementations keep them. The records are
// read when the data is opened; until then the form lists none.
class TModalFormBase : public ComImplements<TBaseObject, IModalForm> {
 public:
  explicit TModalFormBase(TModalFormRecordsReader reader) : reader_(std::move(reader)) {}
  std::string GetCaption() override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  Variant GetDataSetValue(const std::string& dataSet, const std::string& field) override;
  bool DataSetActive(const std::string& dataSet) override;
  void OpenData() override;

  const std::vector<TModalFormRecord>& Records() const { return records_; }

 protected:
  // Chooses the record at that index of Records(); nullopt: none.
  void Choose(std::optional<size_t> index) { chosen_ = index; }

 private:
  std::string caption_;
  TModalFormRecordsReader reader_;
  bool opened_ = false;
  std::vector<TModalFormRecord> records_;
  std::optional<size_t> chosen_;
};

class THeadlessModalForms : public ComImplements<TBaseObject, IModalFormX> {
 public:
  // `connection` must outlive the service and its forms.
  explicit THeadlessModalForms(const FbConnection& connection) : db_(connection) {}

  // The next modal show chooses the record of that ID; or is cancelled.
  void ExpectChoice(int32_t id) { expected_.push_back(id); }
  void ExpectCancel() { expected_.push_back(std::nullopt); }
  size_t PendingChoices() const { return expected_.size(); }
  // The captions of the forms shown, in order.
  const std::vector<std::string>& ShownCaptions() const { return shown_; }

  ComPtr<IModalForm> CreateForm(const GUID& classID) override;

 private:
  class TForm;
  const FbConnection& db_;
  std::deque<std::optional<int32_t>> expected_;  // nullopt: a cancel
  std::vector<std::string> shown_;
};

}  // namespace mv
