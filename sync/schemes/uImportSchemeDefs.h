#pragma once
// The record adapters and entity lists of the five import-scheme metadata layers
// (uImportSchemeDefsItf.h), and the two named factories that hand out a scheme or a document
// parity by its Название:
//   "System.ImportSchemes" ("СхемыИмпорта")            over "Платформа.Импорт.СхемыИмпорта";
//   "System.DocsParity"    ("СоответствияДокументов")  over "Платформа.Импорт.СоответствияДокументов".
// GetChild answers a single-instance factory holding the row, or raises "Схема импорта под
// названием <name> отсутствует" / "Соответствие документов под названием <name> отсутствует"
// (method "GetChild"); GetSupportedClassNames answers the registered names, then every row's
// Название in list order; both answer IFactoryMetadataSource (the layer and "Название").
//
// Threads: the host thread. Errors: see uImportSchemeDefsItf.h; a list refuses, when it is made,
// a layer lacking a column its rows read.

#include <string>

#include "engine/components/uDefinitionList.h"
#include "sync/schemes/uImportSchemeDefsItf.h"

namespace mv {

class TImportSchemeDef : public ComImplements<TMetadataRow, IImportSchemeDef> {
 public:
  using ComImplements::ComImplements;
  int32_t Get_ID() override;
  void Set_ID(int32_t id) override;
  std::string Get_Name() override;
  void Set_Name(const std::string& name) override;
  ComPtr<IList> Get_Parities() override;
  ComPtr<IList> Get_Entries() override;
};

class TParityInSchemeDef : public ComImplements<TMetadataRow, IParityInSchemeDef> {
 public:
  using ComImplements::ComImplements;
  int32_t Get_ID() override;
  void Set_ID(int32_t id) override;
  int32_t Get_ParityID() override;
  void Set_ParityID(int32_t id) override;
  std::string Get_ParityName() override;
  void Set_ParityName(const std::string& name) override;
  int32_t Get_UpdateAllowed() override;
  void Set_UpdateAllowed(int32_t allowed) override;
  int32_t Get_InsertAllowed() override;
  void Set_InsertAllowed(int32_t allowed) override;
  int32_t Get_Order() override;
  void Set_Order(int32_t order) override;
  ComPtr<IUnknown> GetParity() override;
};

// The members document and area parities share.
class TParityDefRow : public ComImplements<TMetadataRow, IParityDef> {
 public:
  using ComImplements::ComImplements;
  int32_t Get_ID() override;
  void Set_ID(int32_t id) override;
  int32_t Get_UpdateAllowed() override;
  void Set_UpdateAllowed(int32_t allowed) override;
  int32_t Get_InsertAllowed() override;
  void Set_InsertAllowed(int32_t allowed) override;
  std::string Get_SourceFilter() override;
  void Set_SourceFilter(const std::string& filter) override;
  ComPtr<IList> Get_FieldsMappings() override;
  ComPtr<IList> Get_HandlerConnections() override;
  ComPtr<IList> Get_Areas() override;
};

class TDocsParityDef : public ComImplements<TParityDefRow, IDocsParityDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IParityDef> Get_CaptionParity() override { return {}; }
  std::string Get_Name() override;
  void Set_Name(const std::string& name) override;
  std::string Get_TargetAlias() override;
  void Set_TargetAlias(const std::string& alias) override;
  std::string Get_SourceAlias() override;
  void Set_SourceAlias(const std::string& alias) override;
};

class TDocAreaParityDef : public ComImplements<TParityDefRow, IDocAreaParityDef> {
 public:
  using ComImplements::ComImplements;
  ComPtr<IParityDef> Get_CaptionParity() override;
  int32_t Get_MainID() override;
  void Set_MainID(int32_t id) override;
  std::string Get_TargetPath() override;
  void Set_TargetPath(const std::string& path) override;
  std::string Get_SourcePath() override;
  void Set_SourcePath(const std::string& path) override;
  std::string Get_SourceSubstituteName() override;
  void Set_SourceSubstituteName(const std::string& name) override;
};

class TFieldsMappingDef : public ComImplements<TMetadataRow, IFieldsMappingDef> {
 public:
  using ComImplements::ComImplements;
  int32_t Get_ID() override;
  void Set_ID(int32_t id) override;
  int32_t Get_ParityID() override;
  void Set_ParityID(int32_t id) override;
  std::string Get_TargetField() override;
  void Set_TargetField(const std::string& field) override;
  std::string Get_Value() override;
  void Set_Value(const std::string& value) override;
  bool Get_Key() override;
};

struct TImportSchemeDefList : ComImplements<TDefinitionList<TImportSchemeDef>> {
  explicit TImportSchemeDefList(ILayer& layer) : ComImplements(layer, {"Название"}) {}
};
struct TParityInSchemeDefList : ComImplements<TDefinitionList<TParityInSchemeDef>> {
  explicit TParityInSchemeDefList(ILayer& layer)
      : ComImplements(layer, {"ИДЗаголовка", "ИДСоответствия", "ИмяСоответствия", "ОбновлениеРазрешено",
                              "ВставкаРазрешена", "Порядок"}) {}
};
struct TDocsParityDefList : ComImplements<TDefinitionList<TDocsParityDef>> {
  explicit TDocsParityDefList(ILayer& layer)
      : ComImplements(layer, {"Название", "АлиасПриемника", "АлиасИсточника", "ОбновлениеРазрешено",
                              "ВставкаРазрешена", "ФильтрИсточника"}) {}
};
struct TDocAreaParityDefList : ComImplements<TDefinitionList<TDocAreaParityDef>> {
  explicit TDocAreaParityDefList(ILayer& layer)
      : ComImplements(layer, {"ИДГлавного", "ПутьВПриемнике", "ПутьВИсточнике", "ИмяЗаменителяИсточника",
                              "ОбновлениеРазрешено", "ВставкаРазрешена", "ФильтрИсточника"}) {}
};
struct TFieldsMappingDefList : ComImplements<TDefinitionList<TFieldsMappingDef>> {
  explicit TFieldsMappingDefList(ILayer& layer)
      : ComImplements(layer, {"ИДСоответствия", "ПолеПриемника", "Значение", "Ключ"}) {}
};

// The five lists in "Layers.EntityListFactory", then the two factories with their captions.
void RegisterImportDefs();

}  // namespace mv
