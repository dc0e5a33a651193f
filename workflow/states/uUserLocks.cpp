/*
 * Decides whether a record may be edited, deleted or given new details, and sets or clears the
 * marks those decisions read. Three controllers answer from the status in the record and in the
 * headers above it; a fourth binds an aspect to a qualifying detail as it is created. The toggler
 * is the writing side: it checks owner, rights and the top layer's customizer before the record is
 * edited, so a refusal changes nothing. The two sides meet in the lock fields of the data. A
 * screen registration has to be installed before RegisterUserLocks runs to take part in it.
 */
#include "workflow/states/uUserLocks.h"

#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uProjectUtils.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "workflow/locks/uDetailLockAspect.h"

namespace mv {

namespace {

void (*screenRegistration)() = nullptr;

constexpr int32_t kTypeDetail = 14;
constexpr int32_t kTypeDetailByValue = 19;
constexpr const char* kDetailAspect = "Платформа.ПользовательскиеБлокировки.АспектКСлою";

ComPtr<ILayer> LayerParam(IParamValues* params) { return SupportsOrRaise<ILayer>(params->Get_AsItf("Слой").Get(), "ILayer"); }

int32_t StatusOf(const TField& field) { return field.IsNull() ? UserLock::None : static_cast<int32_t>(field.AsInteger()); }

// Calls `visit` for each header above the layer, nearest first, while it answers true.
void WalkHeaders(ILayer& layer, const std::function<bool(ILayer&)>& visit) {
  ComPtr<ILayer> header = layer.GetCaption();
  for (int32_t depth = 0; header && depth < kMaxHeaderDepth; ++depth) {
    if (!visit(*header)) return;
    header = header->GetCaption();
  }
}

// The lock fields are the system's: users change them only through the toggle, which decides
// who may; the record is posted by itself.
void WriteLock(TStaticSet& data, int32_t status, const std::string& login) {
  // Both fields are looked up before Edit, so a missing one raises while the record is still out
  // of edit mode.
  TField& statusField = data.FieldByName(kLockStatusField);
  TField& infoField = data.FieldByName(kLockInfoField);
  const TFieldWriteGuard statusWritable(statusField);
  const TFieldWriteGuard infoWritable(infoField);
  data.Edit();
  try {
    statusField.SetAsInteger(status);
    infoField.SetAsString(login);
    data.Post();
  } catch (...) {
    // Cancel drops the half-written pair, so a status cannot stay behind without its login; the
    // error then goes on to the caller.
    data.Cancel();
    throw;
  }
}

}  // namespace

// The visitor answers the opposite of what it found, which ends the walk at the first match. With
// a header at 1 and the one above it at 2, the first leaves `locked` false and the walk goes on,
// the second sets it and stops. A header without data counts as unlocked.
bool IsLockedFromHeader(ILayer& layer) {
  bool locked = false;
  WalkHeaders(layer, [&](ILayer& header) {
    TStaticSet* data = header.GetData();
    TField* status = data ? data->FindField(kLockStatusField) : nullptr;
    locked = status && !status->IsNull() && status->AsInteger() == UserLock::WithDetails;
    return !locked;
  });
  return locked;
}

// The headers are asked first: a record marked 1 under a header marked 2 gives 2, and its own
// field is then not read.
int32_t GetEffectiveLockStatus(ILayer& layer) {
  if (IsLockedFromHeader(layer)) return UserLock::WithDetails;
  return StatusOf(layer.GetData()->FieldByName(kLockStatusField));
}

ComPtr<ILayer> TopLayer(ILayer& layer) {
  ComPtr<ILayer> top(&layer);
  WalkHeaders(layer, [&](ILayer& header) {
    top = ComPtr<ILayer>(&header);
    return true;
  });
  return top;
}

int32_t DetailFieldCount(ILayer& layer) {
  ComPtr<IList> fields = layer.GetDescription()->Fields()->GetFieldList();
  int32_t count = 0;
  for (int32_t i = 0; i < fields->Size(); ++i) {
    const int32_t type = QueryAs<ILayerFieldDescription>(fields->Get(i))->Get_FieldType();
    if (type == kTypeDetail || type == kTypeDetailByValue) ++count;
  }
  return count;
}

void TCanModifyField::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "ИмяПоля"});
  auto layer = LayerParam(params);
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  bool allowed = false;
  // Find also selects the field that GetFieldDescription answers, so it must come first. A role of
  // 0 settles the answer without reading the lock; a field with a role needs status 0 or less, so
  // at status 1 it is refused.
  if (fields->Find(params->Get_AsString("ИмяПоля")))
    allowed = fields->GetFieldDescription()->Get_FieldRole() == 0 || GetEffectiveLockStatus(*layer) <= 0;
  params->Set_Value("Результат", Variant(allowed));
}

void TCanDelete::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  params->Set_Value("Результат", Variant(GetEffectiveLockStatus(*LayerParam(params)) == UserLock::None));
}

void TCanInsert::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  // The record to be inserted has no mark yet, so the current record's status is not asked. A
  // header at 1 still lets details be added.
  params->Set_Value("Результат", Variant(!IsLockedFromHeader(*LayerParam(params))));
}

void TUserLocksOnCreateDetail::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Детализация", "Кэш", "ИмяДетализации"});
  auto header = LayerParam(params);
  auto detail = SupportsOrRaise<ILayer>(params->Get_AsItf("Детализация").Get(), "ILayer");
  auto cache = SupportsOrRaise<IObjectCache>(params->Get_AsItf("Кэш").Get(), "IObjectCache");
  ComPtr<ILayerFieldsDescription> fields = header->GetDescription()->Fields();
  if (!fields->Find(params->Get_AsString("ИмяДетализации")) || fields->GetFieldDescription()->Get_AggregationType() != 2)
    return;
  const std::string missing = std::string("Не удалось найти связь ") + kDetailAspect;
  ComPtr<IObjectsBindDef> definition = FindBindDef(kDetailAspect);
  if (!definition) throw EBaseException(ClassName(), missing, "Perform");
  ComPtr<IObjectsBind> bind(TStdObjectsBind::Create(definition.Get()));
  cache->Put(NextDetailBindKey(), Variant(bind), true);
  bind->Set_Obj("Объект", QueryAs<IObject>(detail));
  if (!bind->Connect()) throw EBaseException(ClassName(), missing, "Perform");
}

// --- setting and clearing ---

TUserLockToggler::TUserLockToggler(ComPtr<ILayer> layer) : top_(TopLayer(*layer)) {}

std::string TUserLockToggler::CurrentLogin() {
  // The manager is fetched at the first toggle and kept; when that fails, users_ stays empty and
  // the next call tries again.
  if (!users_) {
    users_ = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
    if (!users_)
      throw EBaseException("TAddPopupMenuElementController", "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис",
                           "Perform");
  }
  return users_->GetCurrentUserLogin();
}

// Privilege is a right of the host's users and groups, never a login name.
bool TUserLockToggler::ManagesEveryonesLocks() {
  auto rights = QueryAs<IRightInfo>(GetProjectServer());
  return rights && rights->CheckRight(kRightModify, Variant::Null(), 0, kObjectKindUserLocks);
}

void TUserLockToggler::Toggle(TStaticSet& data, int32_t kind) {
  if (kind == UserLock::None)
    throw EIllegalArgumentException("TAddPopupMenuElementController", "Новый статус не должен быть нулевым", "ToggleLock");
  const std::string login = CurrentLogin();
  TField& status = data.FieldByName(kLockStatusField);
  TField& info = data.FieldByName(kLockInfoField);
  const int32_t current = StatusOf(status);
  // A Null login reads as empty text, so a mark without a login is foreign to any user who has
  // one. An unmarked record is foreign too, which is why the check before a change also asks for a
  // current status other than 0.
  const bool foreign = !SameText(info.IsNull() ? std::string() : info.AsString(), login);
  if (current == kind) {
    if (foreign && !ManagesEveryonesLocks()) throw EBaseException("TAddPopupMenuElementController", kUserLockNotOwnerClear, "ToggleLock");
    // Clearing ends here, before the customizer is asked, so an owner can lift his mark even where
    // setting one is refused.
    return WriteLock(data, UserLock::None, "");
  }
  TStaticSet* topData = top_->GetData();
  if (!top_->GetCustomizer()->CanModifyField(kLockStatusField, topData, true))
    throw EBaseException("TAddPopupMenuElementController", kUserLockNoRight, "ToggleLock");
  if (current != UserLock::None && foreign && !ManagesEveryonesLocks())
    throw EBaseException("TAddPopupMenuElementController", kUserLockNotOwnerChange, "ToggleLock");
  // The login is rewritten as well: when a user with the right changes another's lock from 1 to 2,
  // the lock becomes his own.
  WriteLock(data, kind, login);
}

void TUserLockToggler::ToggleSelection(TStaticSet& data, int32_t kind,
                                       const std::function<void(const std::function<void()>&)>& forSelection) {
  if (!data.FindField(kLockStatusField)) return;
  // The callback refers to this call's parameters, so `forSelection` must run it before returning
  // and not keep it.
  forSelection([&] { Toggle(data, kind); });
}

// --- registration ---

void SetUserLocksScreenRegistration(void (*registration)()) { screenRegistration = registration; }

void RegisterUserLocks() {
  auto controllers = ControllersFactory()->Registrator();
  controllers->RegisterInstance("Платформа.ПользовательскиеБлокировки.МожноРедактироватьПоле", MakeCom<TCanModifyField>());
  controllers->RegisterInstance("Платформа.ПользовательскиеБлокировки.МожноУдалить", MakeCom<TCanDelete>());
  controllers->RegisterInstance("Платформа.ПользовательскиеБлокировки.МожноВставить", MakeCom<TCanInsert>());
  controllers->RegisterInstance("Платформа.ПользовательскиеБлокировки.СозданиеДетализации", MakeCom<TUserLocksOnCreateDetail>());
  if (screenRegistration) screenRegistration();
}

}  // namespace mv
