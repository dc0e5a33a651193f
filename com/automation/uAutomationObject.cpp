/*
 * Flattens one library interface and the interfaces it extends into a single member list, with
 * lookups for late-bound calls. The constructor fills the lists; the other methods only read them.
 * A call passes from name to dispatch ID, from ID and call kind to a member index, and from that
 * index to the argument list. The same index picks the body in TAutomationTable, and changed
 * arguments are copied back after the body has run.
 */
#include "com/automation/uAutomationObject.h"

#include <stdexcept>

namespace mv {

using layers_tlb::TInterface;
using layers_tlb::TMember;
using layers_tlb::TMemberKind;

namespace {
// Interfaces of the library extend one another only a few levels deep; a deeper chain is a
// cycle in the tables.
constexpr int kMaxInterfaceDepth = 16;

bool IsRead(TMemberKind kind) { return kind != TMemberKind::PropertyPut; }

std::string ArgumentCountMessage(const TMember& member) {
  return "Неверное число аргументов при обращении к \"" + std::string(member.name) + "\"";
}
}  // namespace

TAutomationLayout::TAutomationLayout(std::string_view interfaceName) {
  interface_ = layers_tlb::FindInterface(interfaceName);
  if (!interface_)
    throw std::logic_error("В библиотеке типов Layers нет интерфейса " + std::string(interfaceName));
  AddInterface(*interface_, 0);
}

void TAutomationLayout::AddInterface(const TInterface& itf, int depth) {
  if (depth > kMaxInterfaceDepth)
    throw std::logic_error("Интерфейс " + std::string(itf.name) + " расширяет сам себя");
  // Extended interfaces go in first: for IAblParamEventsHandler the six members of
  // IParamEventsHandler take indexes 0 to 5 and InitPath takes 6. A base without a table row, such
  // as IDispatch, ends the recursion.
  if (const TInterface* base = layers_tlb::FindInterface(itf.base)) AddInterface(*base, depth + 1);
  iids_.push_back(itf.iid);
  for (const TMember& member : itf.members) {
    const int index = static_cast<int>(members_.size());
    members_.push_back(&member);
    dispids_.emplace(std::string(member.name), member.dispid);
    // The get and put rows of a property share one ID and fill the two halves of one entry, so IDs
    // must not be reused for another member, even in an extending interface: the later row would
    // replace the earlier.
    Slots& slots = slots_[member.dispid];
    (IsRead(member.kind) ? slots.read : slots.put) = index;
  }
}

size_t TAutomationLayout::IndexOf(std::string_view name, TMemberKind kind) const {
  for (size_t i = 0; i < members_.size(); ++i)
    if (members_[i]->name == name && members_[i]->kind == kind) return i;
  throw std::logic_error("Интерфейс " + std::string(interface_->name) + ": нет члена " + std::string(name) +
                         (kind == TMemberKind::PropertyPut ? " для записи" : ""));
}

int32_t TAutomationLayout::DispatchId(std::string_view name) const {
  auto it = dispids_.find(name);
  return it == dispids_.end() ? DISPID_UNKNOWN : it->second;
}

size_t TAutomationLayout::Resolve(int32_t dispid, DispatchKind kind) const {
  if (auto it = slots_.find(dispid); it != slots_.end()) {
    const int index = kind == DispatchKind::PropertyPut ? it->second.put : it->second.read;
    // An index of -1 marks an unserved direction, so a write to a property with only a get row
    // falls through to the error.
    if (index >= 0) return static_cast<size_t>(index);
  }
  throw EComError(DISP_E_MEMBERNOTFOUND,
                  "Интерфейс " + std::string(interface_->name) + ": нет члена с номером " + std::to_string(dispid) +
                      (kind == DispatchKind::PropertyPut ? " для записи" : ""),
                  std::string(interface_->name));
}

std::span<Variant> TAutomationLayout::PrepareArguments(size_t index, std::vector<Variant>& args,
                                                       std::vector<Variant>& scratch) const {
  const TMember& member = *members_[index];
  const auto& params = member.params;
  if (args.size() > params.size())
    throw EComError(DISP_E_BADPARAMCOUNT, ArgumentCountMessage(member), std::string(interface_->name));
  bool complete = args.size() == params.size();
  for (size_t i = 0; complete && i < args.size(); ++i) complete = !(args[i].IsMissing() && params[i].IsOptional());
  if (complete) return args;

  scratch.reserve(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const bool given = i < args.size() && !args[i].IsMissing();
    if (given) {
      scratch.push_back(args[i]);
    } else if (params[i].IsOptional()) {
      scratch.push_back(layers_tlb::OmittedArgument(params[i]));
    } else {
      throw EComError(DISP_E_BADPARAMCOUNT, ArgumentCountMessage(member), std::string(interface_->name));
    }
  }
  // The span points into the caller's `scratch`, which must stay alive and unresized until the
  // body has run and values are copied back.
  return scratch;
}

void TAutomationLayout::ReturnArguments(size_t index, std::span<Variant> prepared, std::vector<Variant>& args) const {
  const auto& params = members_[index]->params;
  // Only positions the caller supplied are written: GetHandbookForRecord called with the name
  // alone has nowhere to return Found.
  for (size_t i = 0; i < args.size() && i < prepared.size(); ++i)
    if (params[i].flags & layers_tlb::kInOut) args[i] = prepared[i];
}

bool TAutomationLayout::Answers(const GUID& iid) const {
  for (const GUID& own : iids_)
    if (own == iid) return true;
  return false;
}

}  // namespace mv
