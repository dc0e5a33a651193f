/*
 * Lists the records of the host's handbook forms and answers their modal shows from a script. A
 * class ID picks a query over Layers or DBUsers, and the reader built from it runs only when
 * OpenData is called, so creating a form reads no rows. OpenData fills the records, ShowModal
 * marks one of them as chosen, and GetDataSetValue then reads that one. The forms of one headless
 * service share its queue of expected answers and its log of captions. Classes from server
 * libraries take a separate way through the class registry.
 */
#include "platform/host/uModalForms.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uDialogService.h"
#include "platform/com/uHResult.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uHostSql.h"
#include "platform/host/uServerLoader.h"

namespace mv {

namespace {

EIllegalArgumentException UnknownClass(const GUID& classID) {
  return EIllegalArgumentException("IModalFormX", "Неизвестный класс модальной формы " + GuidToString(classID),
                                   "CreateForm");
}

// Both queries give the ID first and the name second, because ModalFormRecords reads the columns
// by position. The ID in the ordering keeps records of equal names in a fixed order.
const char* RecordsSql(const GUID& classID) {
  if (classID == Class_fLayerHandbook_Budget || classID == Class_fLayerHandbook_URM)
    return "select ID, Name from Layers order by Name, ID";
  if (classID == Class_fUserHandbook_Budget) return "select ID, UserName from DBUsers order by UserName, ID";
  throw UnknownClass(classID);
}

}  // namespace

bool IsHandbookFormClass(const GUID& classID) {
  return classID == Class_fLayerHandbook_Budget || classID == Class_fLayerHandbook_URM ||
         classID == Class_fUserHandbook_Budget;
}

ComPtr<IModalForm> RegisteredModalForm(const GUID& classID) {
  ComPtr<IUnknown> made;
  try {
    made = CreateRegisteredObject(*HostClassRegistry(), classID);
  } catch (const EComError& e) {
    // Without a registry, or a class not registered in it, the class is simply unknown here.
    if (e.Code() != REGDB_E_CLASSNOTREG && e.Code() != E_UNEXPECTED) throw;
  }
  // An unregistered class and an object that is no modal form both end as a null `form`, so one
  // error covers the two cases.
  ComPtr<IModalForm> form = made ? QueryAs<IModalForm>(made.Get()) : nullptr;
  if (!form) throw UnknownClass(classID);
  return form;
}

std::vector<TModalFormRecord> ModalFormRecords(const FbConnection& connection, const GUID& classID) {
  std::vector<TModalFormRecord> records;
  for (const auto& row : QuerySql(connection, RecordsSql(classID))) records.push_back({row[0].AsInt32(), row[1].AsString()});
  return records;
}

TModalFormRecordsReader ModalFormReader(const FbConnection& connection, const GUID& classID) {
  // Called only for its exception: an unknown class fails while the form is being created, not
  // later in OpenData.
  RecordsSql(classID);
  return [&connection, classID] { return ModalFormRecords(connection, classID); };
}

bool TModalFormBase::DataSetActive(const std::string& dataSet) {
  return opened_ && (dataSet == kModalFormCaption || dataSet == kModalFormDetail);
}

void TModalFormBase::OpenData() {
  records_ = reader_();
  opened_ = true;
  // The choice is an index into the records just replaced, so keeping it could name another row or
  // one past the end.
  chosen_.reset();
}

Variant TModalFormBase::GetDataSetValue(const std::string& dataSet, const std::string& field) {
  // Only "ssDetail" gives values; "ssCaption" answers Null even while it is active.
  if (dataSet != kModalFormDetail || !chosen_) return Variant::Null();
  const TModalFormRecord& record = records_.at(*chosen_);
  if (field == "ID") return Variant(record.id);
  if (field == "NAME") return Variant(record.name);
  return Variant::Null();
}

class THeadlessModalForms::TForm : public ComImplements<TModalFormBase> {
 public:
  TForm(THeadlessModalForms& owner, TModalFormRecordsReader reader) : ComImplements(std::move(reader)), owner_(&owner) {}

  int32_t ShowModal() override {
    // Logged before the checks, so a show that then raises still appears in ShownCaptions.
    owner_->shown_.push_back(GetCaption());
    if (owner_->expected_.empty())
      throw EUnexpectedDialog("Неожиданная модальная форма: " + GetCaption(), "ShowModal");
    // Taken off the queue before the lookup, so a choice that is not found is used up as well.
    const std::optional<int32_t> expected = owner_->expected_.front();
    owner_->expected_.pop_front();
    if (!expected) {
      Choose(std::nullopt);
      return 2;
    }
    // With records 3 and 7 and an expected 7, index 1 is chosen and the show answers 1. A form
    // whose data was not opened has no records, so an expected choice raises below.
    for (size_t i = 0; i < Records().size(); ++i)
      if (Records()[i].id == *expected) {
        Choose(i);
        return 1;
      }
    throw EUnexpectedDialog("Форма " + GetCaption() + " не содержит записи " + std::to_string(*expected), "ShowModal");
  }

 private:
  // Keeps the service, with its queue and log, alive for as long as the form exists.
  ComPtr<THeadlessModalForms> owner_;
};

ComPtr<IModalForm> THeadlessModalForms::CreateForm(const GUID& classID) {
  return MakeCom<TForm>(*this, ModalFormReader(db_, classID)).As<IModalForm>();
}

}  // namespace mv
