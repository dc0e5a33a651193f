#pragma once
// Versioning metadata (interfaces: platform/orvanta/uVersionsDefItf.h): the five definition
// lists of "Платформа.Версионность.*", the content of an assembly as a tree, and the factory
// "System.PacketClassificationChanges" over the descriptions of batch changes of classifiers.
//
// Walking an assembly's versions tree (TVersionsTreeIterator), depth first: the assembly's own
// versions in the assembly, in their list's order; then each sub-assembly row in its list's
// order, followed at once by the whole walk of that sub-assembly the first time the walk meets it
// (an assembly that several branches share is walked once; its later rows come without their
// content). A sub-assembly that contains, directly or deeper, the assembly being walked raises
// "Сборка <code> входит в саму себя".
//
// Threads: the thread of the metadata layers.

#include <string>
#include <vector>

#include "engine/components/uMetadataRowFactory.h"
#include "engine/manager/uLayerEntityList.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uVersionsDefItf.h"

namespace mv {

// The metadata layers of versioning.
inline constexpr const char* kAssemblyTypesLayer = "Платформа.Версионность.ОписаниеТиповСборок";
inline constexpr const char* kAssembliesLayer = "Платформа.Версионность.ОписаниеСборок";
inline constexpr const char* kVersionsLayer = "Платформа.Версионность.ОписаниеВерсий";
inline constexpr const char* kVersionsInAssembliesLayer = "Платформа.Версионность.ОписаниеВерсийВСборках";
inline constexpr const char* kAssemblyTreeLayer = "Платформа.Версионность.ОписаниеПодчиненныхСборок";

class TAssemblyTypeDefList : public ComImplements<TLayerEntityList> {
 public:
  using ComImplements::ComImplements;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& alias) override;
};

class TAssemblyDefList : public ComImplements<TLayerEntityList> {
 public:
  using ComImplements::ComImplements;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& alias) override;
};

class TVersionDefList : public ComImplements<TLayerEntityList> {
 public:
  using ComImplements::ComImplements;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& alias) override;
};

class TVersionInAssemblyDefList : public ComImplements<TLayerEntityList> {
 public:
  using ComImplements::ComImplements;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& alias) override;
};

class TAssemblyTreeDefList : public ComImplements<TLayerEntityList> {
 public:
  using ComImplements::ComImplements;

 protected:
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override;
  void InitIndex(const std::string& alias) override;
};

// The content of one assembly, read once: its versions in the assembly, then its sub-assembly
// rows. Get and Size see these items; Iterator walks the whole tree (see above).
class TVersionsInAssemblyTree : public ComImplements<TArrayList> {
 public:
  TVersionsInAssemblyTree(ILayersEntityManager& entities, int32_t assemblyCode);
  ComPtr<IIterator> Iterator() override;
  int32_t AssemblyCode() const { return assemblyCode_; }

 private:
  int32_t assemblyCode_;
};

// "System.PacketClassificationChanges": each name is a row of
// "Платформа.Версионность.Формирование.ОписаниеПереходов" by "Имя" (any letter case).
class TPacketClassificationChangeFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TPacketClassificationChangeFactory();
  // A new factory whose only object is the row of that name (so CreateObject of the name gives
  // the row); raises "Описание пакетной смены классификаторов под названием <name> отсутствует".
  // FindChild stays with the registered children: the root factory asks it for every name.
  ComPtr<IObjectFactory> GetChild(const std::string& name) override;
};

// "КодСборки" of the assembly of that type and number: type × 1000 + number. Numbers of one type
// run up to kMaxAssemblyNumber: a greater one would take the code of the next type's assembly.
inline constexpr int32_t kMaxAssemblyNumber = 999;
constexpr int32_t AssemblyCode(int32_t type, int32_t number) { return type * 1000 + number; }

// Registers the five definition lists with "Layers.EntityListFactory" and the factory
// "System.PacketClassificationChanges".
void RegisterVersionsDef();

}  // namespace mv
