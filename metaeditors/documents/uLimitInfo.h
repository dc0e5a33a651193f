#pragma once
// The restriction settings of a hierarchical interface: the restriction parameters kept in the
// remote registry for the interface (its packet named "<interface>_<class>", or "<class>" alone)
// with the user's changes applied, and what follows from them and from the user's rights: the
// users whose data he may see, the permitted entries of classifier 78, the permitted rights 0 to
// 2, the document states he may not reach and the visible additional parameters.
//
// Built once when the form initialises; nothing changes afterwards. Errors (all raised):
// "Невозможно получить текущий интерфейс", the two registry messages of uRemoteRegistry.h,
// "TLimitInfo: В реестре нет информации о параметрах ограничения интерфейса (%d)",
// "Не доступен QueryManager", packet errors (uDataPacket.h) and the database's own.
// Threads: the host's GUI thread.

#include <cstdint>
#include <string>

#include "platform/host/uHostItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::documents {

// Right codes and object kinds the rights service is asked with.
inline constexpr int32_t kRightInterfaceToGroup = 30000000;
inline constexpr int32_t kRightInterfaceToUser = 29000000;
inline constexpr int32_t kRightRestriction = 19000000;
inline constexpr int32_t kRightDocState = 6000000;
inline constexpr int32_t kObjectKindUsers = 2;
inline constexpr int32_t kObjectKindRestriction = 4;
inline constexpr int32_t kPermittedClassifier = 78;

class TLimitInfo {
 public:
  // `currentInterface` nil: the project's IProjectInfo names it. `queries`: the form's query
  // manager bound to the project.
  TLimitInfo(IUnknown* project, ComPtr<IUnknown> currentInterface, const std::string& interfaceName,
             int32_t interfaceClass, ComPtr<IQueryManager> queries);
  TLimitInfo(const TLimitInfo&) = delete;
  TLimitInfo& operator=(const TLimitInfo&) = delete;

  // The restriction parameters, indexed on "ParamTab".
  TStaticSet& Parameters() { return parameters_; }
  IVariables& Variables() { return *variables_; }
  // The allowed users' names, one per line, sorted; empty when every user is allowed.
  const std::string& AllowedUsers() const { return allowedUsers_; }
  const std::string& PermittedClassifierEntries() const { return classifierEntries_; }
  const std::string& PermittedRights() const { return rights_; }
  const std::string& DeniedStates() const { return states_; }
  const std::string& VisibleAdditionalParams() const { return visibleAdditional_; }
  bool NeedStateWork() const { return needStateWork_; }

 private:
  bool ReadPacket(IRegistryNode& root, const std::string& key, const std::string& prefix, TStaticSet& target);
  void ApplyUserChanges(TStaticSet& user);
  void ReadAllowedUsers(IRightInfo& rights);
  void ReadPermittedClassifier();
  void ReadPermittedRights(IRightInfo& rights);
  void ReadDeniedStates(IRightInfo& rights);
  void ReadAdditionalParams(IRegistryNode& root);

  IUnknown* project_;
  ComPtr<IUnknown> currentInterface_;
  std::string interfaceName_;
  int32_t class_;
  ComPtr<IQueryManager> queries_;
  TStaticSet parameters_;
  ComPtr<IVariables> variables_;
  std::string allowedUsers_;
  std::string classifierEntries_ = "-1";
  std::string rights_ = "-1";
  std::string states_;
  std::string visibleAdditional_;
  bool needStateWork_ = false;
};

}  // namespace mv::documents
