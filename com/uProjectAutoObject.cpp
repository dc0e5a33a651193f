/*
 * Turns the host's numbered actions into calls of overridable hooks and keeps the two state flags
 * those actions change. ExecAction checks the project and the initialised flag, then Perform runs
 * the hook and updates the flags. The default hooks all go through CallHandler, and exceptions
 * become a failed HRESULT at ComBoundary.
 */
#include "com/uProjectAutoObject.h"

namespace mv {

TProjectAutoObject::TProjectAutoObject(std::string className) : className_(std::move(className)) {}

HRESULT TProjectAutoObject::Get_Project(ComPtr<IHostItem>& project) {
  return HostItemOf(project_, project);
}

HRESULT TProjectAutoObject::Set_Project(IUnknown* project) {
  // SetProject is virtual and an override may throw, so the call is wrapped to keep exceptions
  // from leaving the interface method.
  return ComBoundary([&] { SetProject(ComPtr<IUnknown>(project)); });
}

HRESULT TProjectAutoObject::Get_Parent(ComPtr<IHostItem>& parent) {
  return HostItemOf(parent_, parent);
}

HRESULT TProjectAutoObject::Set_Parent(IUnknown* parent) {
  return ComBoundary([&] { parent_ = ComPtr<IUnknown>(parent); });
}

HRESULT TProjectAutoObject::CanAction(int32_t action, const Variant&, bool& can) {
  can = project_ && (initialised_ || action == haInit || action == haDone);
  return S_OK;
}

HRESULT TProjectAutoObject::ExecAction(int32_t action, const Variant& parameter, Variant& result) {
  result = Variant();
  return ComBoundary([&] {
    if (!project_) throw EComError(E_FAIL, "Не установлена ссылка на project", className_);
    if (!initialised_ && action != haInit)
      throw EComError(E_FAIL, "Объект не был инициализирован [" + className_ + "]", className_);
    result = Perform(action, parameter.AsInt32Or(0));
  });
}

Variant TProjectAutoObject::Perform(int32_t action, int32_t parameter) {
  switch (action) {
    case haPrimary:
      return Variant(DoPrimary(parameter));
    case haInit: {
      // A repeated init answers true without running the hook again. If DoInit throws, the flag
      // below is not reached and init can be tried again.
      const bool done = initialised_ || DoInit(parameter);
      initialised_ = true;
      return Variant(done);
    }
    case haDone:
      // Cleared before the hook runs, so the object counts as uninitialised even when DoDone
      // throws.
      initialised_ = false;
      DoDone(parameter);
      return Variant(true);
    case haActivate:
      active_ = DoActivate(parameter);
      return Variant(active_);
    case haDeactivate: {
      const bool deactivated = DoDeactivate(parameter);
      // The hook can refuse: when it answers false, active_ becomes true and the host gets False;
      // when it answers true, active_ becomes false and the host gets True.
      active_ = !deactivated;
      return Variant(deactivated);
    }
    default:
      return Variant();
  }
}

bool TProjectAutoObject::CallHandler(const THookHandler& handler, int32_t parameter) {
  if (handler) handler(static_cast<IHostItem*>(this), Variant(parameter));
  return true;
}

bool TProjectAutoObject::DoInit(int32_t parameter) { return CallHandler(onInit, parameter); }
bool TProjectAutoObject::DoDone(int32_t parameter) { return CallHandler(onDone, parameter); }
bool TProjectAutoObject::DoActivate(int32_t parameter) { return CallHandler(onActivate, parameter); }
bool TProjectAutoObject::DoDeactivate(int32_t parameter) { return CallHandler(onDeactivate, parameter); }
bool TProjectAutoObject::DoPrimary(int32_t parameter) { return CallHandler(onPrimary, parameter); }

void TProjectAutoObject::SetProject(ComPtr<IUnknown> project) { project_ = std::move(project); }

}  // namespace mv
