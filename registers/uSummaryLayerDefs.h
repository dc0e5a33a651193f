#pragma once
// The definitions of summary forms, read as entity lists of the layers manager:
//   "Платформа.СводныеФормы.ОписаниеСводныхФорм"   ISummaryTableInfoDef, one per summary form,
//       indexed on "АлиасСлоя";
//   "Платформа.СводныеФормы.ОписаниеФормирования"  ISummaryTableSourceDef, one per source of a
//       form, indexed on "АлиасСлоя;АлиасИсточника";
//   "Платформа.СводныеФормы.ОписаниеПервичныхФорм" ISummaryTableDataLayerDef, one per primary
//       form of a computed source, indexed on "АлиасСводнойФормы;АлиасИсточника;АлиасПервичнойФормы".
// A list refuses, when it is made, a layer that lacks a column its rows read (the sources'
// "МаппингПараметров" is optional). Flags read true for any non-zero value; a source is computed
// when "ЭтоВычислимыйИсточник" is above 0.
//
// Mappings are parsed on first use and kept until the text changes through the source's setters:
//   source keys  "Код=КодИсточника,Год,Источник='Ф1'": items split at commas outside quotes and
//                parentheses; "a=b" maps a to b, a bare name maps to itself;
//   source sums  "Сумма=СуммаИсп": name to value;
//   primary keys read as comma text, name to value.
// A mapping with an unclosed quote raises ESummaryDefinition naming the form and the text, so no
// half-read mapping reaches a grouping or a filter.
//
// Threads: the thread of the entity manager. Errors: those of the entity lists, ESummaryDefinition.

#include <cstdint>
#include <string>

#include "engine/manager/uRecordAdapter.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

inline constexpr const char* kSummaryFormsLayer = "Платформа.СводныеФормы.ОписаниеСводныхФорм";
inline constexpr const char* kSummarySourcesLayer = "Платформа.СводныеФормы.ОписаниеФормирования";
inline constexpr const char* kSummaryPrimaryFormsLayer = "Платформа.СводныеФормы.ОписаниеПервичныхФорм";

// A summary-form definition that cannot be read.
class ESummaryDefinition : public EBaseException {
 public:
  ESummaryDefinition(const std::string& form, const std::string& text);
};

struct ISummaryTableInfoDef : virtual IEntity {
  MV_INTERFACE("{074D1766-FBF3-4E0C-9DDD-E405DA87C625}", IEntity);
  virtual std::string GetLayerAlias() = 0;
  virtual void SetLayerAlias(const std::string& value) = 0;
  // The summary form's field that holds a row's source designation; empty when rows carry none.
  virtual std::string GetSourceNameField() = 0;
  virtual void SetSourceNameField(const std::string& value) = 0;
  // ISummaryTableSourceDef items of the form, in the sources layer's order.
  virtual ComPtr<IList> GetSources() = 0;
  virtual bool GetSoftControl() = 0;
  virtual void SetSoftControl(bool value) = 0;
};

struct ISummaryTableSourceDef : virtual IEntity {
  MV_INTERFACE("{093AEA17-3A10-49AF-88D3-F369E90297EA}", IEntity);
  virtual std::string GetLayerAlias() = 0;
  virtual void SetLayerAlias(const std::string& value) = 0;
  virtual std::string GetSourceAlias() = 0;
  virtual void SetSourceAlias(const std::string& value) = 0;
  virtual std::string GetSourceDesignation() = 0;
  virtual void SetSourceDesignation(const std::string& value) = 0;
  virtual std::string GetKeyMapping() = 0;
  virtual void SetKeyMapping(const std::string& value) = 0;  // drops the parsed key map
  virtual std::string GetSumMapping() = 0;
  virtual void SetSumMapping(const std::string& value) = 0;  // drops the parsed sum map
  virtual bool IsComputedSource() = 0;
  virtual void SetComputedSource(int32_t value) = 0;
  virtual std::string GetFilter() = 0;
  virtual void SetFilter(const std::string& value) = 0;
  virtual std::string GetContextMapping() = 0;
  virtual void SetContextMapping(const std::string& value) = 0;
  virtual bool IsExternalForm() = 0;
  virtual void SetExternalForm(bool value) = 0;
  // ISummaryTableDataLayerDef items of this source, in the primary forms layer's order.
  virtual ComPtr<IList> GetPrimaryForms() = 0;
  // Summary field to source field (TStringValue values), in mapping order.
  virtual ComPtr<IStringKeyMap> GetKeyMap() = 0;
  virtual ComPtr<IStringKeyMap> GetSumMap() = 0;
  // "МаппингПараметров" trimmed; empty when the column is absent.
  virtual std::string GetParamMapping() = 0;
};

struct ISummaryTableDataLayerDef : virtual IEntity {
  MV_INTERFACE("{A15C6095-1460-4A04-B689-A53B9CE11745}", IEntity);
  virtual std::string GetSummaryAlias() = 0;
  virtual void SetSummaryAlias(const std::string& value) = 0;
  virtual std::string GetSourceAlias() = 0;
  virtual void SetSourceAlias(const std::string& value) = 0;
  virtual std::string GetPrimaryAlias() = 0;
  virtual void SetPrimaryAlias(const std::string& value) = 0;
  virtual std::string GetKeyMapping() = 0;
  virtual void SetKeyMapping(const std::string& value) = 0;  // drops the parsed key map
  virtual bool IsExternalForm() = 0;
  virtual void SetExternalForm(bool value) = 0;
  virtual ComPtr<IStringKeyMap> GetKeyMap() = 0;
};

// The text of `key` in a parsed mapping; empty when absent.
std::string MapValue(IStringKeyMap& map, const std::string& key);

// The definitions from the system entity manager; empty when there is none.
ComPtr<ISummaryTableInfoDef> FindSummaryDef(const std::string& alias);
ComPtr<ISummaryTableSourceDef> FindSummarySourceDef(const std::string& summaryAlias, const std::string& sourceAlias);
// The first primary form of `summaryAlias` whose "АлиасПервичнойФормы" is `primaryAlias`.
ComPtr<ISummaryTableDataLayerDef> FindPrimaryFormDef(const std::string& summaryAlias, const std::string& primaryAlias);
// The summary form a source or primary form feeds: "АлиасСлоя" of the first source row of that
// alias, else "АлиасСводнойФормы" of the first primary form row; empty when neither.
std::string FindSummaryAliasOf(const std::string& layerAlias);

// The registration of the three list classes (the slot "RegisterSummaryLayers" adds the
// controllers, uSummaryLayerControllers.h).
void RegisterSummaryLayerDefs();

}  // namespace mv
