/*
 * Works out which fields a computed field depends on and acts on it. Formula lists are cut into
 * items and aggregate calls reduced to their argument; handlers are put in an order where each
 * follows the computed fields its formula reads. A field computed by an operation takes another
 * path: LoadOperation turns the operation's keys into reverse links, and FieldChanged later uses
 * these links to decide whether the solver must run the operation again. Field names are compared
 * without regard to case.
 */
#include "engine/layer/uCalcFieldLinks.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayerCustomizer";

// The name part of a "name=value" item, or the whole item.
std::string ItemName(const std::string& item) { return Trim(item.substr(0, item.find('='))); }

// The fields an expression handler is computed from (its links' sources are the names its
// formula reads); none for any other handler.
std::vector<std::string> ReferencedFields(IUnknown* handler) {
  std::vector<std::string> fields;
  // Tested first because such a handler may offer links text too, and its sources need not be
  // field names: LoadOperation sets them to "LayerCalc".
  if (QueryAs<ILinkedCalcFieldInfo>(handler)) return fields;
  if (auto expression = QueryAs<ILinkedFieldHandler>(handler))
    for (const auto& line : SplitText(expression->GetLinksText(), '\n'))
      if (const std::string name = Trim(line); !name.empty()) fields.push_back(name);
  return fields;
}
}  // namespace

// A ';' inside quotes does not split, and one kind of quote is plain text within the other: a;
// "b;c" gives a and "b;c", quotes kept. Empty items stay, so an empty text gives one empty item
// and a trailing ';' adds one.
std::vector<std::string> SplitFormulaList(const std::string& text) {
  std::vector<std::string> items;
  bool inDouble = false, inSingle = false;
  std::string piece;
  for (char c : text) {
    if (c == '"' && !inSingle) inDouble = !inDouble;
    if (c == '\'' && !inDouble) inSingle = !inSingle;
    if (c == ';' && !inDouble && !inSingle) {
      items.push_back(Trim(piece));
      piece.clear();
      continue;
    }
    piece += c;
  }
  if (inDouble || inSingle)
    throw EBaseException(kSender, "TLayerCustomizer.CreateCalcFields: Незаконченная строка в выражении: " + piece,
                         "CreateCalcFields");
  items.push_back(Trim(piece));
  return items;
}

// "sum(x)" has 6 characters, so 1 is taken from position 4: "x". The length test keeps size() - 5
// from wrapping round for a bare "SUM(".
std::string StripAggregate(const std::string& value) {
  const std::string head = UpperCase(value.substr(0, 4));
  if (value.size() >= 5 && (head == "SUM(" || head == "MIN(" || head == "MAX(" || head == "AVG("))
    return value.substr(4, value.size() - 5);
  return value;
}

// Refills the map depth first, with a stack of its own instead of recursion: if total reads tax,
// tax is put before total. The work list holds the handlers while the map is empty. A cycle throws
// when the map is only partly refilled.
void OrderCalcHandlers(IStringKeyMap& handlers, const std::string& layerAlias) {
  std::vector<std::pair<std::string, ComPtr<IUnknown>>> work;
  std::unordered_map<std::string, size_t, TextHashNoCase, TextEqualNoCase> workIndex;
  for (const auto& name : handlers.Keys()) {
    workIndex.emplace(name, work.size());
    work.emplace_back(name, handlers.Get(name));
  }
  handlers.Clear();

  struct Visit {
    std::string name;
    ComPtr<IUnknown> handler;
    std::vector<std::string> refs;
    size_t next = 0;
  };
  // The top-level entry is not on the path, so a cycle through it shows one round later: with A
  // reading B and B reading A, the path grows to B, A and the error reads B -> A -> B.
  std::vector<std::string> path;  // the fields being visited below a top-level entry
  std::unordered_set<std::string, TextHashNoCase, TextEqualNoCase> onPath;
  for (const auto& [name, handler] : work) {
    if (handlers.ContainsKey(name)) continue;
    std::vector<Visit> stack{{name, handler, ReferencedFields(handler.Get())}};
    while (!stack.empty()) {
      Visit& top = stack.back();
      if (top.next < top.refs.size()) {
        const std::string ref = top.refs[top.next++];
        if (onPath.contains(ref)) {
          std::string cycle;
          for (size_t j = path.size(); j-- > 0;) {
            cycle = path[j] + " -> " + cycle;
            if (SameText(path[j], ref)) break;
          }
          throw EBaseException(kSender,
                               "Обнаружена циклическая зависимость между вычислимыми полями в слое " + layerAlias +
                                   ": " + cycle + ref,
                               "OrderCalcHandlers");
        }
        const auto found = workIndex.find(ref);
        // A name with no handler here needs no ordering, and one already put back is done.
        if (found == workIndex.end() || handlers.ContainsKey(work[found->second].first)) continue;
        const auto& [refName, refHandler] = work[found->second];
        path.push_back(refName);
        onPath.insert(refName);
        // The push may move the stack's elements and leave top dangling, so the loop starts over
        // at once; next was advanced beforehand.
        stack.push_back({refName, refHandler, ReferencedFields(refHandler.Get())});
        continue;
      }
      if (!handlers.ContainsKey(top.name)) handlers.Put(top.name, top.handler);
      stack.pop_back();
      // The path is one shorter than the stack, so the top-level entry has nothing to take off.
      if (!stack.empty()) {
        onPath.erase(path.back());
        path.pop_back();
      }
    }
  }
}

// --- TLinkedCalcFieldInfo ---

void TLinkedCalcFieldInfo::LoadOperation(TStaticSet& operations) {
  operationID_ = static_cast<int32_t>(operations.FieldByName("OperationID").AsInteger());
  // Only the name before '=' counts: "A=B,C" links A and C and adds "A,C," to the source list,
  // trailing comma included.
  for (const auto& item : SplitText(operations.FieldByName("Keys").AsString(), ',')) {
    const std::string field = ItemName(item);
    if (field.empty()) continue;
    AddLink("LayerCalc", LinkFlags::Reverse, field);
    sourceList_ += field + ",";
  }
  for (const auto& item : SplitText(operations.FieldByName("FieldsMapping").AsString(), ','))
    if (const std::string field = ItemName(item); !field.empty()) targetNames_.push_back(field);
}

void TLinkedCalcFieldInfo::AddLink(const std::string& source, int32_t flags, const std::string& field) {
  links_.push_back({source, field, flags});
}

bool TLinkedCalcFieldInfo::IsMainField(const std::string& name) { return SameText(name, mainField_); }

std::string TLinkedCalcFieldInfo::GetLinksText() {
  std::string text;
  for (const auto& link : links_) text += (text.empty() ? "" : "\n") + link.source;
  return text;
}

// The first link with this field decides, even if a later one has other flags.
bool TLinkedCalcFieldInfo::IsReverseLink(const std::string& field) {
  for (const auto& link : links_)
    if (SameText(link.field, field)) return (link.flags & LinkFlags::Reverse) != 0;
  return false;
}

// A changed key field recomputes the operation; a target that is not also a key has no reverse
// link and is ignored. The solver is created only after that test, so a missing registration
// throws only when a recompute is due.
void TLinkedCalcFieldInfo::FieldChanged(TStaticSet& dataset, const std::string& field) {
  if (!IsReverseLink(field)) return;
  auto solver = CreateObjectAs<ILayerFieldsSolver>(kLayerSolverName);
  if (!solver) throw EBaseException(kSender, "TLinkedCalcFieldInfo: решатель слоев не зарегистрирован", "FieldChanged");
  solver->RecomputeOperation(layer_, operationID_, dataset);
}

}  // namespace mv
