#pragma once
// The one reader and writer of the versioning metadata (uVersionsDefItf.h): which data version of
// a layer an assembly uses, the current version, the versions and assemblies of the system, and
// new versions and assemblies copied from existing ones. A helper is made anew by each user
// (CreateVersionsHelper) and reads the metadata layers through the entity manager
// "LayersEntityManager", so it sees what that manager's lists hold.
//
// Layer aliases compare without regard to letter case, except in IsVersionInAssembly.
// Threads: the host thread. Errors: the three classes below, the entity manager's errors, and
// each operation's own (see there).

#include <cstdint>
#include <string>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uVersionsDefItf.h"

namespace mv {

// Option bits of CopyAssembly.
inline constexpr int32_t kCopySubAssemblies = 1;  // the sub-assemblies are copied too, not shared
inline constexpr int32_t kCopyVersions = 2;       // each version is copied to a new one, not shared

// The class name under which the helper is registered in the object factory.
inline constexpr const char* kVersionsHelperClass = "TVersionsHelper";

struct IVersionsHelper : virtual IObject {
  MV_INTERFACE("{C7FBCCF0-028B-4B24-AC67-61B4E38BAFB8}", IObject);
  // The version of the layer that the assembly's versions tree (its sub-assemblies included)
  // names; the current version when the assembly is unknown or names none. Raises
  // EDoubleVersionInAssembly when the tree names two different versions of the layer.
  virtual int32_t GetVersionFromAssembly(const std::string& alias, int32_t assemblyCode) = 0;
  // A new list of the layer's versions (IVersionDef) in number order.
  virtual ComPtr<IList> GetVersions(const std::string& alias) = 0;
  // The number of the one version marked current. Raises EDoubleCurrentVersion at a second one,
  // ECurrentVersionNotFound when there is none.
  virtual int32_t GetCurrentVersion(const std::string& alias) = 0;
  // Nil when the layer has no such version.
  virtual ComPtr<IVersionDef> GetVersion(const std::string& alias, int32_t number) = 0;
  // The versions of `alias` whose source assembly's tree holds version `subNumber` of `subAlias`,
  // once per such tree row.
  virtual ComPtr<IList> FindVersionsBySubordinateVersion(const std::string& alias, const std::string& subAlias,
                                                         int32_t subNumber) = 0;
  // Nil for an unknown code.
  virtual ComPtr<IAssemblyDef> FindAssembly(int32_t assemblyCode) = 0;

  // The writing operations are each one transaction: every row they make or change is saved, or
  // none is and the entity lists are read again from the database.
  //
  // A copy of the version under the layer's next number (greatest + 1, 0 for the first), named
  // `newName` (empty: the source's name), with the source's assembly and context, not current.
  // Nil, writing nothing, when the version does not exist.
  virtual ComPtr<IVersionDef> CopyVersion(const std::string& alias, int32_t number, const std::string& newName) = 0;
  // A copy of the assembly under its type's next number, noted `note` (empty: the source's note),
  // with the source's context, holding the source's own versions and sub-assemblies, or copies of
  // them as `options` (kCopySubAssemblies, kCopyVersions) ask. Nil, writing nothing, when the
  // assembly does not exist. Raises "Номера сборок типа "<type>" исчерпаны: ...", writing
  // nothing, when a type to copy into already has its greatest number (999).
  virtual ComPtr<IAssemblyDef> CopyAssembly(int32_t assemblyCode, const std::string& note, int32_t options) = 0;
  // Every row of the assembly's versions tree that holds the layer then holds one version: version
  // `newNumber` (made from the first row's version when missing), or with -1 a new copy of the
  // first row's version. Raises "Сборка с кодом <code> не найдена" for an unknown assembly and
  // "Не найдено описание версии данных %d слоя "%s"" when no version results.
  virtual void ReplaceVersionInAssembly(int32_t assemblyCode, const std::string& alias, int32_t newNumber) = 0;

  // A new list of every assembly (IAssemblyDef).
  virtual ComPtr<IList> GetAssemblies() = 0;
  // Whether the assembly's versions tree holds that version of the layer, the alias spelled
  // exactly; false for an unknown assembly.
  virtual bool IsVersionInAssembly(int32_t assemblyCode, const std::string& alias, int32_t number) = 0;
  // The assemblies that hold the given one as a sub-assembly (with `recursive`, also those above
  // them, each once, in visit order), of type `typeCode` unless it is 0, and agreeing with the
  // given assembly's context on the names of `contextNames` (comma text) that both define.
  virtual ComPtr<IList> GetChildAssemblies(int32_t assemblyCode, const std::string& contextNames, int32_t typeCode,
                                           bool recursive) = 0;
  // The sub-assembly of type `typeCode` (any type for 0) with the greatest number (the first of
  // equals), looked for among the head's sub-assemblies and, with `recursive`, theirs; nil when none.
  virtual ComPtr<IAssemblyDef> FindSubordinateAssemblyByType(int32_t headCode, int32_t typeCode, bool recursive) = 0;
};

// A new helper from the object factory; raises EClassNotSupported when none is registered.
inline ComPtr<IVersionsHelper> CreateVersionsHelper() {
  auto helper = CreateObjectAs<IVersionsHelper>(kVersionsHelperClass);
  if (!helper) throw EClassNotSupported(kVersionsHelperClass);
  return helper;
}

}  // namespace mv
