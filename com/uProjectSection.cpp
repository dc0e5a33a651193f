/*
 * Runs the host's actions on a section: ExecAction clears the result and catches failures,
 * PerformAction checks the state and picks the hook. The initialised flag is changed by
 * PerformAction itself, the active flag by the base hooks.
 */
#include "com/uProjectSection.h"

#include <fmt/format.h>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
bool TakenBeforeInit(int32_t action) { return action == haInit || action == haDone; }
}  // namespace

HRESULT TProjectSection::Get_Project(ComPtr<IHostItem>& project) { return HostItemOf(project_, project); }

HRESULT TProjectSection::Set_Project(IUnknown* project) {
  project_ = ComPtr<IUnknown>(project);
  return S_OK;
}

HRESULT TProjectSection::Get_Parent(ComPtr<IHostItem>& parent) { return HostItemOf(parent_, parent); }

HRESULT TProjectSection::Set_Parent(IUnknown* parent) {
  parent_ = ComPtr<IUnknown>(parent);
  return S_OK;
}

HRESULT TProjectSection::CanAction(int32_t action, const Variant&, bool& can) {
  can = project_ && (initialised_ || TakenBeforeInit(action));
  return S_OK;
}

HRESULT TProjectSection::ExecAction(int32_t action, const Variant& parameter, Variant& result) {
  result = Variant();
  return ComBoundary([&] { result = PerformAction(action, parameter); });
}

Variant TProjectSection::PerformAction(int32_t action, const Variant& parameter) {
  if (!project_) throw EBaseException(ClassName(), "Не установлена ссылка на project");
  if (!initialised_ && !TakenBeforeInit(action))
    throw EBaseException(ClassName(), fmt::format("Объект \"{}\" не был инициализирован", ClassName()));
  switch (action) {
    case haPrimary:
      return DoPrimary(parameter);
    case haInit:
      // The flag is set only after DoInit returns, so an init that throws can be repeated; a
      // second init skips the hook and still answers True.
      if (!initialised_) DoInit(parameter);
      initialised_ = true;
      return Variant(true);
    case haDone:
      initialised_ = false;
      DoDone(parameter);
      return Variant(true);
    case haActivate:
      // active_ is private and set in the base DoActivate, so an override that does not call the
      // base leaves the flag, and this answer, unchanged.
      DoActivate(parameter);
      return Variant(active_);
    case haDeactivate:
      DoDeactivate(parameter);
      return Variant(!active_);
    default:
      return Variant();
  }
}

void TProjectSection::DoInit(const Variant& data) {
  if (onInit) onInit(*this, data);
}

void TProjectSection::DoDone(const Variant& data) {
  if (onDone) onDone(*this, data);
}

void TProjectSection::DoActivate(const Variant& data) {
  if (onActivate) onActivate(*this, data);
  // Set after the handler, so a handler that throws leaves the section's previous state in place;
  // DoDeactivate keeps the same order.
  active_ = true;
}

void TProjectSection::DoDeactivate(const Variant& data) {
  if (onDeactivate) onDeactivate(*this, data);
  active_ = false;
}

Variant TProjectSection::DoPrimary(const Variant& data) {
  // Without a handler the primary action counts as done and answers True.
  return onPrimary ? onPrimary(*this, data) : Variant(true);
}

}  // namespace mv
