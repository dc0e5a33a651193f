#pragma once
// The process-wide state of cascades of the referential-integrity check (uReferenceCheck.h):
// which cascades (referring layer alias, link name) are running, and the answers the user gave
// for them. An answer given "for all" (yes to all, no to all) holds for every later cascade until
// "Платформа.Слои.СброситьПараметрыКаскадногоОбновления" runs. A cascade that comes back to a
// pair that is still running raises "Обнаружена рекурсия при каскадном обновлении записей!".
//
// Threads: the committing thread only; nothing is locked (cascades are nested calls on it).
// Questions go to the project's dialog service (uProjectUtils.h), titled "Каскадное обновление
// данных".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

enum class CascadeConsent { Yes, No, Cancel };
enum class AcceptedDocsConsent { Change, Skip, ChangeWithZeroRejectDate, Cancel };

// Bits of the confirmation options of a referred field ("$CascadeOptions_Obj").
namespace CascadeConfirm {
inline constexpr int32_t YesToAll = 0x1;
inline constexpr int32_t NoToAll = 0x2;
inline constexpr int32_t AlwaysAsk = 0x4;
inline constexpr int32_t ChangeAccepted = 0x8;
inline constexpr int32_t SkipAccepted = 0x10;
inline constexpr int32_t RefuseAccepted = 0x20;
inline constexpr int32_t AlwaysAskAccepted = 0x40;
inline constexpr int32_t SetZeroRejectDate = 0x80;
inline constexpr int32_t KeepRejectDate = 0x100;
inline constexpr int32_t AlwaysAskRejectDate = 0x200;
}  // namespace CascadeConfirm

// Cascade actions of a referred field.
namespace CascadeAction {
inline constexpr int32_t Write = 1;   // the new (or on deletion the default) value
inline constexpr int32_t Clear = 2;
inline constexpr int32_t Delete = 3;  // the referring records
inline constexpr int32_t Leave = 4;   // the references, after confirmation
}  // namespace CascadeAction

// Marks the cascade of (alias, link) running for `savingLayer` (not held), carrying over the
// answers given for all; raises the recursion message when it runs already.
void ActivateCascade(const std::string& alias, const std::string& link, ILayer* savingLayer);
void DeactivateCascade(const std::string& alias, const std::string& link);
// The saving layers of the running cascades, in the order they started.
std::vector<ILayer*> ActiveCascadeLayers();

// The user's consent to change the referring layer: the stored answer, else the confirmation
// bits, else a question (action 3 asks about deleting, 4 about leaving the references).
CascadeConsent AskCascadeConsent(const std::string& alias, const std::string& link, int32_t confirmation,
                                 int32_t action);
// The user's consent to change accepted documents (and to set their zero reject date).
AcceptedDocsConsent AskAcceptedDocsConsent(const std::string& alias, const std::string& link, int32_t confirmation,
                                           int32_t action);

// The entity manager every layer a cascade opens shares: "LayersEntityManager" of the object
// factory, fetched on first use and kept until the reset. Raises "Не могу получить EntityManager"
// when the factory has none.
ComPtr<IUnknown> CascadeEntityManager();

// The changes cache: per referring layer alias (any case), the layer that gathers the rows
// cascades opened in it, or a null layer when the alias gathers nothing. `known` tells whether
// the alias has an entry at all.
ComPtr<ILayer> CascadeChangesOf(const std::string& alias, bool& known);
void SetCascadeChangesOf(const std::string& alias, ComPtr<ILayer> layer);

// Forgets every running cascade and every answer, the changes cache and the shared entity
// manager. The objects are held by the object factory, so they go with it as well.
void ResetCascadeState();

// "Платформа.Слои.СброситьПараметрыКаскадногоОбновления": ResetCascadeState, and with "Слой"
// (connected to a layer's end of saving) that layer's cascade options (uCascadeOptions.h) go too.
class TRunCheckConstraintResetOptions : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
