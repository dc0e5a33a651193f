#pragma once
// Versioning metadata as objects: assembly types, assemblies (type × number, with sub-assemblies),
// versions of an object (a layer) and the versions that belong to an assembly. References between
// them resolve to the rows they name; a reference that leads to no row answers nil unless its
// column is required, when it raises EUnresolvRef.
//
// Threads: the thread of the metadata layers. Errors: EUnresolvRef, and the layer's errors.

#include <cstdint>
#include <string>

#include "platform/orvanta/uEntityItf.h"

namespace mv {

// A row of "Платформа.Версионность.ОписаниеТиповСборок".
struct IAssemblyTypeDef : virtual IEntity {
  MV_INTERFACE("{D0227620-8A0D-45CA-ADF4-38FCA5A2CDB6}", IEntity);
  virtual int32_t Get_AssemblyType() = 0;  // "ТипСборки"
  virtual void Set_AssemblyType(int32_t type) = 0;
  virtual std::string Get_Name() = 0;  // "Наименование"
  virtual void Set_Name(const std::string& name) = 0;
};

// A row of "Платформа.Версионность.ОписаниеСборок". Its code "КодСборки" is
// type × 1000 + number; writing the type or the number recomputes it.
struct IAssemblyDef : virtual IEntity {
  MV_INTERFACE("{9A443DFA-C9B2-457F-A4BA-4479B053E216}", IEntity);
  virtual int32_t Get_Code() = 0;
  virtual ComPtr<IAssemblyTypeDef> Get_AssemblyType() = 0;
  // Nil clears the type (the code becomes the number).
  virtual void Set_AssemblyType(IAssemblyTypeDef* type) = 0;
  virtual int32_t Get_Number() = 0;  // "НомерСборки"
  virtual void Set_Number(int32_t number) = 0;
  virtual std::string Get_Remark() = 0;  // "Примечание"
  virtual void Set_Remark(const std::string& remark) = 0;
  // The assembly's content: its versions (IVersionInAssemblyDef) first, then its sub-assembly
  // rows (IAssemblyTreeEntity). The list's iterator walks the whole tree (see TVersionsTreeIterator).
  virtual ComPtr<IList> GetVersionsTree() = 0;
  // New lists, read anew on every call.
  virtual ComPtr<IList> GetVersions() = 0;       // of IVersionInAssemblyDef
  virtual ComPtr<IList> GetSubAssemblies() = 0;  // of IAssemblyTreeEntity
  // "Контекст"; empty, and writes dropped, when the layer has no such column.
  virtual std::string Get_Context() = 0;
  virtual void Set_Context(const std::string& context) = 0;
};

// A row of "Платформа.Версионность.ОписаниеВерсий": a version of the object "АлиасСлоя".
struct IVersionDef : virtual IEntity {
  MV_INTERFACE("{70F98AF1-EAD2-4FAC-A3BA-AEF9E4805FA0}", IEntity);
  virtual std::string Get_LayerAlias() = 0;
  virtual void Set_LayerAlias(const std::string& alias) = 0;
  virtual int32_t Get_Number() = 0;  // "НомерВерсии"
  virtual void Set_Number(int32_t number) = 0;
  virtual std::string Get_Name() = 0;  // "Название"
  virtual void Set_Name(const std::string& name) = 0;
  // "ТекущаяВерсия" = 1.
  virtual bool Get_IsCurrent() = 0;
  virtual void Set_IsCurrent(bool current) = 0;
  virtual ComPtr<IAssemblyDef> Get_SourceAssembly() = 0;
  virtual void Set_SourceAssembly(IAssemblyDef* assembly) = 0;
  // "Контекст"; null, and writes dropped, when the layer has no such column.
  virtual Variant Get_Context() = 0;
  virtual void Set_Context(const Variant& context) = 0;
};

// A row of "Платформа.Версионность.ОписаниеВерсийВСборках".
struct IVersionInAssemblyDef : virtual IEntity {
  MV_INTERFACE("{BC5222A4-4BDF-4FD4-B938-78530BBE2669}", IEntity);
  virtual ComPtr<IAssemblyDef> Get_Assembly() = 0;
  virtual void Set_Assembly(IAssemblyDef* assembly) = 0;
  // Raises "Не найдена версия <number> объекта <alias>" when "АлиасСлоя" is required.
  virtual ComPtr<IVersionDef> Get_Version() = 0;
  virtual void Set_Version(IVersionDef* version) = 0;
};

// A row of "Платформа.Версионность.ОписаниеПодчиненныхСборок": a sub-assembly of an assembly.
struct IAssemblyTreeEntity : virtual IEntity {
  MV_INTERFACE("{3CB63CF0-0689-4526-AB05-95ED6C6F229B}", IEntity);
  virtual ComPtr<IAssemblyDef> Get_Parent() = 0;
  virtual void Set_Parent(IAssemblyDef* assembly) = 0;
  virtual ComPtr<IAssemblyDef> Get_Child() = 0;
  virtual void Set_Child(IAssemblyDef* assembly) = 0;
};

}  // namespace mv
