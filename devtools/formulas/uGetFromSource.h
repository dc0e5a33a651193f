#pragma once
// The source layer of a GetFrom mapping as the builder sees it: the field descriptions of the
// layer the fields are taken from, read through the engine's layers manager. The builder offers
// them in its pick lists, fills its grids from them, clears source names the layer does not have
// and copies their descriptions into the layer being designed when a destination field is
// missing there. Qt-free; the builder's GUI thread.
//
// Which fields take part: a pick list and automatic filling leave out the field types 13, 14 and
// 19 (links to layer records and details, which hold no value to take); pick lists and the
// destination filling also leave out the roles -1 and 0 (system fields), the key filling takes
// the key fields (role 1) only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devtools/formulas/uGetFromFieldSet.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/com/uComPtr.h"
#include "platform/host/uHostItf.h"

namespace mv::devtools {

class TGetFromSource {
 public:
  // The field descriptions of the layer `alias`; `name` (the alias when empty) is what messages
  // call it. Raises EBaseException "Не могу получить манеджер слоев." without a manager,
  // "Слоя <name>не существует." for an alias the manager does not know, "Описание слоя
  // <name>не существует." / "Описание полей слоя<name>не существует." when the layer has no
  // description or no fields.
  TGetFromSource(ILayersManager* manager, const std::string& alias, const std::string& name = {});

  // The field names a source column offers, in description order.
  std::vector<std::string> PickList() const;
  // Key fields (role 1) and value fields (role above 0) not yet in `taken` (without regard to
  // case), in description order: what the automatic filling appends.
  std::vector<std::string> AutoKeys(const std::vector<std::string>& taken) const;
  std::vector<std::string> AutoDestinations(const std::vector<std::string>& taken) const;
  // Whether the layer has a field of that name (without regard to case).
  bool HasField(const std::string& name) const;
  // Appends to `fields` a field `newName` described as the source field `sourceName` (its
  // label, column, role, default, size, type, applied type or mask, position and width) and
  // posts it; nothing when the source has no such field. A source role outside 1..3, and a
  // money field's role, become 3 (a calculated value); a field of an applied type is added as
  // type 21 with its applied type. A column `fields` lacks is left out.
  void AddFieldTo(TStaticSet& fields, const TGetFromColumns& columns, const std::string& newName,
                  const std::string& sourceName) const;
  // The source fields the user marks by hand in the screens' handbook dialog "Добавляемые поля":
  // the rows of the metadata layer "Платформа.Слои.ОписанияПолей" of this layer, merged with its
  // description, less what holds no value, what `taken` names (without regard to case) and,
  // unless Shift is held down, the system fields. Answers the marked names in order; nothing
  // when cancelled, or when no field is left, which `dialogs` then tells ("Все поля выбраны").
  // Raises EBaseException when the screens offer no handbook dialog.
  std::vector<std::string> ChooseFields(ILayersManager& manager, IDialogService& dialogs,
                                        const std::vector<std::string>& taken) const;

 private:
  template <typename Keep>
  std::vector<std::string> NamesWhere(Keep keep) const;
  // The description's record of the field `name` (without regard to case); none when absent.
  std::optional<RecBuf> FindField(const std::string& name) const;

  std::string alias_;
  ComPtr<ILayerDescription> description_;
  TStaticSet* fields_;
};

// Clears the source names of the mapping's rows that `source` lacks. A value holding a quote or
// any of % & ( ) * + - / : ? ^ | is an expression or a literal and stays.
void DropUnknownSourceFields(TGetFromMapping& mapping, const TGetFromSource& source);

// The prefix of the names of added fields: asked once per run of the builder, on the first field
// to add, and kept for the rest of the run (across re-shows of the window).
struct TGetFromPrefix {
  // Asks the user; false when he cancelled.
  std::function<bool(std::string&)> ask;
  std::optional<std::string> answer;
};

// Gives every row whose destination is empty and whose source is not a field of the layer being
// designed: prefix + source name. A field of that name (without regard to case) is used as it
// is; otherwise it is added from the source's description (`source` is called only then). The
// destination rows come first, then the key rows. Raises EBaseException "Поле <name> уже
// существует и для него задана формула" when a destination row of a multi-row mapping would be
// an existing field with a formula, and EBaseException without a message when the prefix was
// not given. Rows handled before a failure keep their new names.
void AddMissingGetFromFields(TStaticSet& fields, const TGetFromColumns& columns, TGetFromMapping& mapping,
                             const std::function<const TGetFromSource&()>& source, TGetFromPrefix& prefix);

}  // namespace mv::devtools
