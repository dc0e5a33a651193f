/*
 * Reads records of a table named in the form description and opens the handbook dialog for them.
 * The description's attributes are read first, since the query, the caption and the dialog
 * parameters all come from them. The table name is looked up in the database catalogue once and
 * then reused, while one particular handbook takes a fixed pair of statements instead. Showing the
 * dialog sets its parameters, triggers its action and leaves the rest to the base class.
 */
#include "metaeditors/documents/uHandBookLinkedField.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/db/uFbCatalogue.h"

namespace mv::documents {

namespace {

constexpr const char* kSender = "THBLinkedFieldInfo";

// Yardstick 12 with demand 5 gets the ID "125". Both statements cast ID to the same text type, so
// their rows fit one result.
constexpr const char* kYardSticksWithDemands =
    "select cast(ys.ID || ys2.id as varchar(20)) as ID, ys.ID as YSID, ys.NAME, ys2.id as DemandID, ys2.NAME as "
    "DemandName from YardSticks ys left join YardSticks ys2 on (ys2.ConditionRef=ys.Id) where (ys.YardType = 2) and "
    "(ys2.id is not null)";
constexpr const char* kYardSticksAlone =
    "select cast(ys.ID as varchar(20)) as ID, ys.ID as YSID, ys.NAME, ys2.id as DemandID, ys2.NAME as DemandName "
    "from YardSticks ys left join YardSticks ys2 on (ys2.ConditionRef=ys.Id) where (ys.YardType = 2) and (ys2.id "
    "is null)";

// Only a missing attribute raises the error; a blank one passes and is trimmed to an empty string.
std::string RequiredAttribute(const TXmlNode& element, const char* name) {
  std::optional<std::string> value = element.Attribute(name);
  if (!value)
    throw EBaseException(kSender, std::string(kSender) + ": отсутствует обязательный атрибут " + name + ".", "ReadXmlElement");
  return Trim(*value);
}

}  // namespace

void THBLinkedFieldInfo::ReadXmlElement(const TXmlNode& element) {
  table_ = RequiredAttribute(element, "HBTable");
  handBookId_ = RequiredAttribute(element, "HBID");
  title_ = RequiredAttribute(element, "HBTitle");
  // A newly read description may name another table, so the earlier lookup is dropped.
  checkedTable_.clear();
}

const std::string& THBLinkedFieldInfo::CheckedTable(IQueryManager& queries) {
  if (!checkedTable_.empty()) return checkedTable_;
  TStaticSet found;
  // A name too long for the catalogue is not looked up; the result stays inactive and ends in the
  // same error as an unknown table.
  if (CharacterCount(table_) <= kMaxCatalogueName)
    queries.FetchInto(kCatalogueTableSelect, {Variant(std::string()), Variant(table_)}, found);
  if (!found.Active() || found.IsEmpty())
    throw EBaseException(kSender, std::string(kSender) + ": таблица справочника \"" + table_ + "\" не найдена",
                         "PrepareQuery");
  found.First();
  checkedTable_ = QuotedIdentifier(found.Fields(0).AsString());
  return checkedTable_;
}

void THBLinkedFieldInfo::PrepareQuery(TStaticSet& query, const std::vector<int64_t>& ids) {
  // An empty list means no filter, so all rows are read.
  const bool listed = !ids.empty();
  if (handBookId_ == kYardSticksHandBook) {
    // The filters are appended with "and", so both constants must end inside their where clause.
    query.SetSQL(std::string("[PumpData]{") + kYardSticksWithDemands + (listed ? " and (ys.ID || ys2.id in (@pID))" : "") +
                 "}{" + kYardSticksAlone + (listed ? " and (ys.ID in (@pID))" : "") + "}");
  } else {
    if (!query.QueryManager()) throw EBaseException(kSender, "Не доступен QueryManager", "PrepareQuery");
    const std::string& table = CheckedTable(*query.QueryManager());
    query.SetSQL("[PumpData]{select * from " + table + (listed ? " where (id in (@pID))" : "") + "}");
  }
  // The @pID placeholder exists only when IDs were given, so binding follows the same condition.
  if (listed) BindIdList(query, ids);
}

void THBLinkedFieldInfo::SetFormParams(TStaticSet&, ISetParams& params) { params.SetParam(Variant("HBID"), handBookId_); }

bool THBLinkedFieldInfo::FireModalFormSetParamEvent(const std::string&) {
  ComPtr<IAxObject> service = QueryAs<IAxObject>(ModalForms());
  if (!service)
    throw EBaseException(kSender, "Объект не поддерживает интерфейс IAxObject", "FireModalFormSetParamEvent");
  service->DoAction(kActionPrimary, Variant());
  return true;
}

void THBLinkedFieldInfo::ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) {
  ComPtr<ISetParams> params =
      RequireSetParams("TLinkedFieldInfoRef.ShowHandbookForReference: не могу получить интерфейс модальной формы ISerParams");
  // The handbook number must reach the dialog service before the action is triggered and the base
  // class takes over.
  SetFormParams(data, *params);
  FireModalFormSetParamEvent(fieldName);
  TLinkedFieldInfoRef::ShowHandbook(data, fieldName, grid);
}

}  // namespace mv::documents
