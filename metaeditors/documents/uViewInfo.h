#pragma once
// The views of the hierarchical document form: one object per grid (the caption's a
// TCaptionViewInfo, each detail's a TDetailViewInfo) that owns what one XML view description
// declares for its dataset: the fields, the statement script, the grid's column set, the totals
// fields, the linked fields, the expanded columns, the locks, the default values, the
// enumeration columns, the fields not to paste and the master/detail link fields. The format of
// a description is in metaeditors/docs/view-descriptions.md.
//
// Reading trusts nothing: the text goes through the system's XML reader with the limits of
// kViewDescriptionLimits (no document type declaration, hence no entity and no outside file or
// address is ever read; depth, node count and size capped). Any failure of a load, the XML
// reader's refusal included, is raised as "Произошла ошибка загрузки интерфейса %s на уровне
// %d: %s" (interface name, level, the failure's message). Values of the description reach the
// database only as bound values of the dataset's statements, never as statement text.
//
// Link options: the option words of a "Link" give the bits of DocLinkFlags
// (uDocLinkedFieldInfo.h); the engine's bit 0x20 ("fill only a null target",
// LinkFlags::NullTargetOnly) has no option word and cannot be set from a description.
//
// The view does not own its dataset; the form that made it keeps the dataset (and the grid that
// shows the column set) alive longer than the view. Threads: the host's GUI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/layer/uLinkedFieldHandlersItf.h"
#include "metaeditors/documents/uDocGridColumns.h"
#include "metaeditors/documents/uExpandedColumns.h"
#include "metaeditors/documents/uPickListEnums.h"
#include "metaeditors/documents/uViewLocks.h"
#include "platform/tarvel5/uXmlDocument.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::documents {

// A view description is a small text: 4 MB, 64 levels, 200,000 nodes at most.
inline const TXmlLimits kViewDescriptionLimits{4u << 20, 64, 200000};

// Kinds of a default value.
inline constexpr int32_t kDefaultOnInit = 0;
inline constexpr int32_t kDefaultOnPost = 1;

struct TDefaultValue {
  int32_t defType = kDefaultOnPost;
  std::string fieldName;
  std::string value;
  std::string source;  // "" a constant; "Caption", "GeneralCaption" an upper dataset's field
};

class TSingleViewInfo {
 public:
  // `project` is the host project (may be nil); `dataSet` and `gridName` (the component name
  // its columns are prefixed with) belong to the form.
  TSingleViewInfo(IUnknown* project, TStaticSet& dataSet, std::string gridName);
  virtual ~TSingleViewInfo();
  TSingleViewInfo(const TSingleViewInfo&) = delete;
  TSingleViewInfo& operator=(const TSingleViewInfo&) = delete;

  // Clears the view, keeps the identity given, reads `xml` and loads it (LoadFromXml on the
  // document element). `factory` makes the linked fields; `queries` is given to the kinds that
  // reach the database. Failures: see the header comment.
  void LoadDescription(int32_t recordId, int32_t stateNumber, ComPtr<IQueryManager> queries,
                       ILinkedFieldHandlerFactory* factory, int32_t level, std::string_view xml,
                       const std::string& interfaceName);
  // Closes the dataset and drops its fields and statements, and everything the last
  // description loaded.
  void Clear();
  // Both comma lists split; lists of different lengths raise "Ошибка в настройках интерфейса:
  // не совпадает количество полей связи в заголовке и детализации.".
  void SetLinkFields(std::string_view masterFields, std::string_view detailFields);
  // Swaps two columns of the column set (move a to b, then the one now at b - 1 to a); an index
  // not below the column count raises "TSingleViewInfo.ExchangeColums : превышен индекс колонки".
  void ExchangeColums(int32_t a, int32_t b);
  bool IsRoot() const { return recordId_ == 0; }
  // Adds the budget-control field "ControlResult" (hidden integer with an image column) and
  // "ControlMessage" (its text) to the dataset and the column set, when missing. The dataset
  // must be closed.
  void AddControlResultColumns();
  // Makes the pick lists of the enumeration columns that have a column in the set and none yet:
  // "CheckPickList" a check list, "Period" a period list (kind 7: year, quarters, months), any
  // other style a plain pick list. `secondGrid` may be nil.
  void CreateEnums(TDocColumnSet* secondGrid);

  TStaticSet& DataSet() const { return dataSet_; }
  const std::string& GridName() const { return gridName_; }
  TDocColumnSet& Columns() { return *columns_; }
  TExpandedColumnsList& ExpandedColumns() { return expanded_; }
  const std::vector<std::string>& TotalFieldNames() const { return totalFieldNames_; }
  const std::string& InterfaceName() const { return interfaceName_; }
  int32_t RecordId() const { return recordId_; }
  int32_t StateNumber() const { return stateNumber_; }
  int32_t Level() const { return level_; }
  // The linked fields in document order, by their main field (ParentName).
  const std::vector<std::pair<std::string, ComPtr<ILinkedFieldHandler>>>& LinkedFields() const {
    return linkedFields_;
  }
  // ParentName = the link kinds of that linked field.
  const std::map<std::string, std::string>& LinkedFieldMap() const { return linkedFieldMap_; }
  const std::vector<std::pair<std::string, std::string>>& EnumColumns() const { return enumColumns_; }
  const std::map<std::string, std::string>& EnumStyles() const { return enumStyles_; }
  // Nil until a description loaded (a view without a "Locks" element gets an empty one).
  TLocksControl* Locks() const { return locks_.get(); }
  bool HasLocks() const { return hasLocks_; }
  TLevelList& LevelList() { return levels_; }
  // Sorted by kind, then field name.
  const std::vector<TDefaultValue>& DefaultValues() const { return defaults_; }
  const std::vector<std::string>& MasterFields() const { return masterFields_; }
  const std::vector<std::string>& DetailFields() const { return detailFields_; }
  const std::vector<std::string>& NotPasteFields() const { return notPasteFields_; }
  const std::string& MainTableAlias() const { return mainTableAlias_; }
  const std::string& Plugins() const { return plugins_; }
  int32_t DetailIndex() const { return detailIndex_; }
  void SetDetailIndex(int32_t index) { detailIndex_ = index; }
  IUnknown* Project() const { return project_.Get(); }
  // The host project the linked fields of the descriptions loaded from now on get as context.
  void SetProject(IUnknown* project) { project_ = ComPtr<IUnknown>(project); }

 protected:
  // Reads the elements under `root` in their fixed order (the format note).
  virtual void LoadFromXml(const TXmlNode& root, ILinkedFieldHandlerFactory* factory,
                           const ComPtr<IQueryManager>& queries);

 private:
  void ReadDataSet(const TXmlNode& element);
  void ReadGrid(const TXmlNode& element);
  void ReadSqlScript(const TXmlNode& element);
  void ReadLinkedFields(const TXmlNode& element, ILinkedFieldHandlerFactory* factory,
                        const ComPtr<IQueryManager>& queries);
  void ReadExpandedColumns(const TXmlNode& element);
  void ReadLocks(const TXmlNode& element);
  void ReadDefaultValues(const TXmlNode& element);
  void ReadEnumColumns(const TXmlNode& element);

  ComPtr<IUnknown> project_;
  TStaticSet& dataSet_;
  std::string gridName_;
  std::unique_ptr<TDocColumnSet> columns_;
  TExpandedColumnsList expanded_;
  std::vector<std::string> totalFieldNames_;
  std::string interfaceName_;
  int32_t recordId_ = 0;
  int32_t stateNumber_ = 0;
  std::vector<std::pair<std::string, ComPtr<ILinkedFieldHandler>>> linkedFields_;
  std::map<std::string, std::string> linkedFieldMap_;
  std::vector<std::pair<std::string, std::string>> enumColumns_;
  std::map<std::string, std::string> enumStyles_;
  std::map<std::string, std::unique_ptr<TPickListEnums>> pickLists_;
  int32_t level_ = 0;
  std::unique_ptr<TLocksControl> locks_;
  bool hasLocks_ = false;
  TLevelList levels_;
  std::vector<TDefaultValue> defaults_;
  std::vector<std::string> masterFields_;
  std::vector<std::string> detailFields_;
  std::vector<std::string> notPasteFields_;
  std::string mainTableAlias_;
  std::string plugins_;
  int32_t detailIndex_ = -1;
};

class TCaptionViewInfo : public TSingleViewInfo {
 public:
  using TSingleViewInfo::TSingleViewInfo;

  const std::string& NumberField() const { return numberField_; }
  const std::string& FacialAccField() const { return facialAccField_; }
  const std::string& LockDateField() const { return lockDateField_; }

 protected:
  void LoadFromXml(const TXmlNode& root, ILinkedFieldHandlerFactory* factory,
                   const ComPtr<IQueryManager>& queries) override;

 private:
  std::string numberField_;
  std::string facialAccField_;
  std::string lockDateField_;
};

class TDetailViewInfo : public TSingleViewInfo {
 public:
  TDetailViewInfo(int32_t detailIndex, IUnknown* project, TStaticSet& dataSet, std::string gridName);
};

// The text, integer and boolean attribute readers of the descriptions: the default when the
// attribute is missing (or, for integers, no whole number); a boolean is true exactly for
// "True" in any letter case.
std::string XmlText(const TXmlNode& element, std::string_view name, std::string defaultValue = {});
int32_t XmlInteger(const TXmlNode& element, std::string_view name, int32_t defaultValue);
bool XmlBoolean(const TXmlNode& element, std::string_view name, bool defaultValue);
// A required attribute: raises "Отсутствует обязательный атрибут %s элемента %s" when missing.
std::string XmlRequired(const TXmlNode& element, std::string_view name);
// The option bits of a link's option words (each found anywhere in the text, case-sensitive).
int32_t LinkOptionBits(std::string_view options);

}  // namespace mv::documents
