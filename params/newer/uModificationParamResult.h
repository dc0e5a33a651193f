#pragma once
// The amendment parameter's restriction and its data version.
//
//   TGetParamsController ("…Параметр.Поправки.ПолучитьРезультат"; requires "Параметр"):
//       "Результат" = a new collection; for a value with a text: the value as an integer under
//       "$Modifications.DocumentID", and from the children's results (in the order of adding) the
//       ticked amendment IDs joined by "," under "$Modifications.List", "$Modifications.SourceData",
//       "Поправки.СвернутьПоправки", "Заявки.Сотояние" (from the children "…List.SourceData",
//       "…List.Collapse", "…List.Accepted"), "Поправки.ОтметитьИзменения" = 1 when there is a child,
//       and "ПараметрыОграниченийЗаявок": the request-context child's entries renamed from
//       "$Modifications.RequestContext<rest>" to "$Layer<rest>", empty ones left out. The call may
//       rename the first two entries: a text under either name is the name to use.
//   TGetModifValueParamController (connected to each amendment child): "Результат" = one entry
//       "$Modifications.ID": the amendment's ID (the child's name after "$Modifications.List.")
//       when the child is ticked, else an empty text.
//   TSyncVersionWithDocumentParamsController ("…Параметр.Поправки.СинхронизироватьВерсию"; reads
//       "Параметр"): when the panel of the parameter's context has "$Version.ВерсияДанных", writes
//       into that line the version of the panel's layer ("Слой") in the assembly of the chosen law
//       project, and locks the line while a project is chosen; a cleared project unlocks it and
//       leaves its text. Each instance keeps one versions helper for its lifetime.
//
// GetAssemblyByProjectId: the "Сборка_Код" of the project's only row of
// "Закон.Данные.ПроектыЗаконов"; EBaseException "Не удалось найти код сборки проекта закона по ИД
// <id>" (method "GetAssemblyByProjectId") unless exactly one row has that ID.
//
// Threads: the host thread.

#include <cstdint>

#include "params/newer/uPickListControllers.h"
#include "platform/orvanta/uVersionsHelperItf.h"

namespace mv {

inline constexpr const char* kModificationsParamName = "$Modifications.DocumentID";
inline constexpr const char* kModificationsListName = "$Modifications.List";
inline constexpr const char* kModificationsChildPrefix = "$Modifications.List.";
inline constexpr const char* kRequestContextName = "$Modifications.RequestContext";

int32_t GetAssemblyByProjectId(int32_t projectID);

class TGetParamsController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TGetModifValueParamController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TSyncVersionWithDocumentParamsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  ComPtr<IVersionsHelper> versions_;
};

}  // namespace mv
