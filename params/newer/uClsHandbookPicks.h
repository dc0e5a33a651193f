#pragma once
// Codes picked from handbooks for the edit button of a parameter line.
//
// PickClsCodes: a parameter made from a layer field (its context's "Layer", "FieldName" and,
// optionally, the version parameter "ПараметрВерсия"). The layer becomes a scratch layer opened
// empty under the version's data and without the handbooks' date filter. The field's handler, or
// the handler of the master field that fills a linked name field (which must be exactly one:
// "Нарушение ссылочной целостности."), is asked: a classifier handler lets the user choose
// several codes in the host's handbook collection; a handbook handler shows its handbook,
// filtered by the values of the sibling parameters "$Layer.<field>" that hold one plain value
// (no list with ",", no pattern with "_"; role 5 fields skipped), or unfiltered when none does,
// and answers the chosen records' codes.
// PickFacAccClsCodes: personal-account codes chosen in the host's classifier "FacialAccCls",
// restricted to the current user's accounts (FacAccRightsFilter).
//
// The answer is the line's text and check state: several codes, each formatted by the
// parameter's mask with every "0" shown as "9", joined as comma text, with check state 4 (a
// list); one code as it came (value type 0) or formatted, with check state 0. A choice that gives
// no code (cancelled, no handler, nothing marked) answers nullopt: the caller leaves the line's
// value and check state as they were, so a cancelled dialog never wipes what the user typed.
//
// Threads: the host thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "params/newer/uConstraintParamsItf.h"

namespace mv {

inline constexpr const char* kBrokenLinkedField = "Нарушение ссылочной целостности.";

// The linked-field handler that picks codes for a field of a layer.
struct TLinkedHandlerChoice {
  ComPtr<IUnknown> handler;                  // nil: the field has none
  std::string fieldName;                     // the field the handler serves
  ComPtr<IList> siblings;                    // the name fields of the same master; nil for none
  ComPtr<ILayerFieldDescription> nameField;  // the field asked for, when it is one of them
};

// The handler of `fieldName` among the layer customizer's linked-field handlers; a name field
// linked to a master field ("LinkedField") is served by the master's handler, and the master
// must be exactly one field, else EBaseException(`sender`, `brokenLink`).
TLinkedHandlerChoice FindLinkedHandler(ILayer& layer, const std::string& fieldName, const char* sender,
                                       const std::string& brokenLink);

// Opens `layer` empty as a scratch layer for picks: nothing is required or checked against
// handbooks, and its edits are final. Its context is the caller's.
void OpenScratchLayer(ILayer& layer);

// The codes the user picks through `choice`: a classifier handler lets him choose several codes
// in the host's handbook collection; a handbook handler shows its handbook over a new empty
// record of the scratch layer `layer`, which `fillFilter` may fill to filter the handbook
// (answering whether it put anything; the handbook is unfiltered when it did not), and gives the
// chosen records' codes, or their names (the name field's "LinkedName") when a name field was
// asked for. Empty when the user cancelled, chose nothing or there is no handler.
std::vector<std::string> PickLinkedCodes(ILayer& layer, const TLinkedHandlerChoice& choice,
                                         const std::function<bool()>& fillFilter);

struct TClsPick {
  std::string text;
  int32_t checkState = 0;
};

std::optional<TClsPick> PickClsCodes(IParamDescription& param);
std::optional<TClsPick> PickFacAccClsCodes(IParamDescription& param);

// The condition text of the current user's personal accounts over "ID" from the provider
// "FacialAccsRightInfoProvider": each account's range, joined by "or". Empty, restricting
// nothing, without the provider, for a user without accounts, or with account 0 (every account).
std::string FacAccRightsFilter();

}  // namespace mv
