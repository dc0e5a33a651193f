#pragma once
// Import schemes as an administrator describes them in metadata: how documents of a source layer
// are carried into a target layer. A scheme is a named, ordered list of document parities; a
// document parity pairs a source alias with a target alias and owns field mappings, handler
// connections and nested area parities (detail paths), which own the same again.
//
// Every definition is a row of one of the five metadata layers below, read through its entity
// list (uImportSchemeDefs.h); getters read the row's field, setters write the record buffer.
// Errors are EBaseException carrying the definition's class, the message and the method name.
// Threads: the thread of the system entity manager (the host thread).

#include <cstdint>
#include <string>

#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

inline constexpr const char* kImportSchemesLayer = "Платформа.Импорт.СхемыИмпорта";
inline constexpr const char* kParitiesInSchemeLayer = "Платформа.Импорт.СоответствияВСхеме";
inline constexpr const char* kDocsParitiesLayer = "Платформа.Импорт.СоответствияДокументов";
inline constexpr const char* kDocAreaParitiesLayer = "Платформа.Импорт.СоответствияОбластей";
inline constexpr const char* kFieldsMappingsLayer = "Платформа.Импорт.СоответствияПолей";

inline constexpr const char* kImportSchemesFactoryName = "System.ImportSchemes";
inline constexpr const char* kDocsParityFactoryName = "System.DocsParity";

struct IImportSchemeDef : virtual IEntity {
  MV_INTERFACE("{8E7CA050-2A67-4B83-A906-BF586E2D530C}", IEntity);
  virtual int32_t Get_ID() = 0;
  virtual void Set_ID(int32_t id) = 0;
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  // A new list of the document parities (IDocsParityDef) of the entries, in the entries' order;
  // the first entry without its parity raises GetParity's failure.
  virtual ComPtr<IList> Get_Parities() = 0;
  // The entries (IParityInSchemeDef) whose ИДЗаголовка is this scheme's ИД, by "Порядок".
  virtual ComPtr<IList> Get_Entries() = 0;
};

struct IParityInSchemeDef : virtual IEntity {
  MV_INTERFACE("{9884495F-445F-45B9-B33C-78C4822F8737}", IEntity);
  virtual int32_t Get_ID() = 0;
  virtual void Set_ID(int32_t id) = 0;
  virtual int32_t Get_ParityID() = 0;
  virtual void Set_ParityID(int32_t id) = 0;
  virtual std::string Get_ParityName() = 0;
  virtual void Set_ParityName(const std::string& name) = 0;
  virtual int32_t Get_UpdateAllowed() = 0;
  virtual void Set_UpdateAllowed(int32_t allowed) = 0;
  virtual int32_t Get_InsertAllowed() = 0;
  virtual void Set_InsertAllowed(int32_t allowed) = 0;
  virtual int32_t Get_Order() = 0;
  virtual void Set_Order(int32_t order) = 0;
  // The document parity whose ИД is ИДСоответствия; raises "Невозможно найти соответствие ID="
  // and the number (method "GetParity") when there is none.
  virtual ComPtr<IUnknown> GetParity() = 0;
};

// What document parities and area parities have in common.
struct IParityDef : virtual IEntity {
  MV_INTERFACE("{691D66B4-D482-4192-B1B8-36238DC79B50}", IEntity);
  virtual int32_t Get_ID() = 0;
  virtual void Set_ID(int32_t id) = 0;
  virtual int32_t Get_UpdateAllowed() = 0;
  virtual void Set_UpdateAllowed(int32_t allowed) = 0;
  virtual int32_t Get_InsertAllowed() = 0;
  virtual void Set_InsertAllowed(int32_t allowed) = 0;
  virtual std::string Get_SourceFilter() = 0;
  virtual void Set_SourceFilter(const std::string& filter) = 0;
  // The parity this one belongs to (IParityDef): nil for a document parity; for an area the
  // parity whose ИД is its ИДГлавного, areas first, then document parities. Raises
  // "Невозможно найти заглавное соответствие" (method "Get_CaptionParity") when neither has it.
  virtual ComPtr<IParityDef> Get_CaptionParity() = 0;
  // The rows (IFieldsMappingDef) whose ИДСоответствия is this parity's ИД.
  virtual ComPtr<IList> Get_FieldsMappings() = 0;
  // The handler connections whose ИДЗаголовка is this parity's ИД.
  virtual ComPtr<IList> Get_HandlerConnections() = 0;
  // The areas (IDocAreaParityDef) whose ИДГлавного is this parity's ИД.
  virtual ComPtr<IList> Get_Areas() = 0;
};

struct IDocsParityDef : virtual IParityDef {
  MV_INTERFACE("{39C97DF0-9020-4806-AF6C-0F512BBBDF70}", IParityDef);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  virtual std::string Get_TargetAlias() = 0;
  virtual void Set_TargetAlias(const std::string& alias) = 0;
  virtual std::string Get_SourceAlias() = 0;
  virtual void Set_SourceAlias(const std::string& alias) = 0;
};

struct IDocAreaParityDef : virtual IParityDef {
  MV_INTERFACE("{FD0F1E1A-F325-47BD-A33B-237BD7810E85}", IParityDef);
  virtual int32_t Get_MainID() = 0;
  virtual void Set_MainID(int32_t id) = 0;
  virtual std::string Get_TargetPath() = 0;
  virtual void Set_TargetPath(const std::string& path) = 0;
  virtual std::string Get_SourcePath() = 0;
  virtual void Set_SourcePath(const std::string& path) = 0;
  virtual std::string Get_SourceSubstituteName() = 0;
  virtual void Set_SourceSubstituteName(const std::string& name) = 0;
};

struct IFieldsMappingDef : virtual IEntity {
  MV_INTERFACE("{05315EAB-E35C-48C0-B424-DF65FCFE550A}", IEntity);
  virtual int32_t Get_ID() = 0;
  virtual void Set_ID(int32_t id) = 0;
  virtual int32_t Get_ParityID() = 0;
  virtual void Set_ParityID(int32_t id) = 0;
  virtual std::string Get_TargetField() = 0;
  virtual void Set_TargetField(const std::string& field) = 0;
  virtual std::string Get_Value() = 0;
  virtual void Set_Value(const std::string& value) = 0;
  virtual bool Get_Key() = 0;
};

}  // namespace mv
