#pragma once
// "HandBook" (THBLinkedFieldInfo): the main field holds the "ID" of a record of the table the
// view description names ("HBTable"); the companions are that record's columns. The dialog is
// the host's handbook form, given the handbook's number ("HBID") and titled "HBTitle". Handbook
// 2 (yardsticks with their demands) reads a fixed pair of statements over YardSticks: a
// yardstick with demands has one row per demand (ID: the yardstick's ID followed by the
// demand's), one without demands a row of its own.
//
// The table name goes into the statement only as the database's catalogue spells it (quoted);
// a name the catalogue does not know raises "THBLinkedFieldInfo: таблица справочника "%s" не
// найдена". IDs are bound (uDocLinkedFieldInfo.h).
// Errors: "THBLinkedFieldInfo: отсутствует обязательный атрибут %s." for a missing attribute;
// the dialog's (uLinkedFields.h), with "ISerParams" in the message when the service has no
// parameters; "Объект не поддерживает интерфейс IAxObject" when it has no action entry.
// Threads: the host's GUI thread.

#include <string>

#include "metaeditors/documents/uLinkedFields.h"

namespace mv::documents {

inline constexpr const char* kHandBookFormClassId = "{805EABA2-734C-4340-9985-BE1FF61E6972}";
inline constexpr const char* kYardSticksHandBook = "2";

class THBLinkedFieldInfo : public TLinkedFieldInfoRef {
 public:
  void ReadXmlElement(const TXmlNode& element) override;
  void PrepareQuery(TStaticSet& query, const std::vector<int64_t>& ids) override;
  std::string GetCaption() override { return title_; }
  std::string GetFormClassID() override { return kHandBookFormClassId; }
  void SetFormParams(TStaticSet& data, ISetParams& params) override;
  bool FireModalFormSetParamEvent(const std::string& fieldName) override;
  void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) override;

 private:
  // The table as the catalogue spells it, quoted; asked once.
  const std::string& CheckedTable(IQueryManager& queries);

  std::string table_, handBookId_, title_;
  std::string checkedTable_;
};

}  // namespace mv::documents
