/*
 * Works out which controls of a form are denied to the current user and makes them invisible. The
 * interface's name leads to its ID, the ID to the rows of group rights and user rights, and each
 * row's button text to a control on the form. Counts gather in one list of entries that lives for
 * a single call, while login and groups stay in the controller between calls. Group rows must be
 * handled before user rows, because the latter overwrite the counts, and hiding comes last.
 */
#include "controllers/uCheckOperationRights.h"

#include <algorithm>

#include "controllers/uLayerRights.h"
#include "engine/components/uMetadataRowFactory.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uRightSystemInfo.h"
#include "engine/components/uRightSystemInfoItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TCheckOperationRights";
constexpr const char* kMethod = "CheckOperationRights";
constexpr const char* kInterfaceDefsLayer = "Платформа.Интерфейсы.ОписаниеИнтерфейсов";
constexpr const char* kGroupsLayer = "Платформа.Права.Группы";
// Deeper nesting of composite views is not searched (metadata refuses views that hold themselves).
constexpr int kMaxViewDepth = 64;

// One control met by the rows: how many denials stand against it.
struct TControlEntry {
  ComPtr<IObjectPropsAccessor> control;
  int count = 0;
  // Once set it stays set for the call, so the order of the user's own rows does not matter.
  bool deniedToUser = false;
};

// Entries are told apart by the identity of the control, so a plain name and a dotted path that
// lead to the same control share one count.
class TControlEntries {
 public:
  // The reference holds only until the next call, since adding an entry may move the others in
  // memory.
  TControlEntry& For(const ComPtr<IObjectPropsAccessor>& control) {
    for (TControlEntry& entry : entries_)
      if (SameObject(entry.control.Get(), control.Get())) return entry;
    entries_.push_back({control});
    return entries_.back();
  }
  // Writes only false. A control with a count of 0 keeps the visibility it had, even if a grant
  // brought it to 0.
  void HideDenied() {
    for (TControlEntry& entry : entries_)
      if (entry.count > 0) entry.control->SetPropValue("Visible", Variant(false));
  }

 private:
  std::vector<TControlEntry> entries_;
};

// A direct child wins over a deeper one of the same name; after that the first branch with a match
// ends the search. A child that is found but has no property access counts as no match here, and
// the search goes on in the sibling views.
ComPtr<IObjectPropsAccessor> ChildNamed(ICompositeView& view, const std::string& name, int depth) {
  if (ComPtr<IView> child = view.GetView(name)) return QueryAs<IObjectPropsAccessor>(child.Get());
  if (depth >= kMaxViewDepth) return {};
  auto children = QueryAs<IInterfaceMap>(GetValueByPath(Variant(ComPtr<IUnknown>(&view)), "ChildViews").IfUnknown());
  for (int32_t i = 0; children && i < children->Count(); ++i)
    if (auto nested = QueryAs<ICompositeView>(children->Value(i).Get()))
      if (auto found = ChildNamed(*nested, name, depth + 1)) return found;
  return {};
}

// The control "Кнопка" names on the form; empty when there is none.
ComPtr<IObjectPropsAccessor> FindControl(const Variant& form, const std::string& button) {
  // A dot makes the text a path from the form; there is no search by name if the path leads to
  // nothing.
  if (button.find('.') != std::string::npos) return QueryAs<IObjectPropsAccessor>(GetValueByPath(form, button).IfUnknown());
  auto composite = QueryAs<ICompositeView>(form.IfUnknown());
  return composite ? ChildNamed(*composite, button, 0) : nullptr;
}

ComPtr<IList> RowsWhere(ILayersEntityManager& entities, const char* layer,
                        const std::map<std::string, std::string>& keys) {
  return entities.GetEntityList(layer)->GetByFilter(TCommonRightSystemInfoProvider::KeysFilter(keys));
}

template <class F>
void ForEachRow(IList& rows, F visit) {
  for (int32_t i = 0; i < rows.Size(); ++i) visit(*QueryAs<IEntity>(rows.Get(i)));
}

// Answers an empty name for a null ID or an unknown group, which the caller then looks up among
// the user's groups like any other name.
std::string GroupName(ILayersEntityManager& entities, const Variant& groupID) {
  ComPtr<IUnknown> row;
  if (groupID.IsNullOrEmpty() ||
      !entities.GetEntityList(kGroupsLayer)->FindByKeyFields("ID", groupID, IEntity::IID, row))
    return {};
  return QueryAs<IEntity>(row)->Get_AttributeValue("ИмяГруппы").AsString();
}

}  // namespace

// The flag is set last, so a call that throws on the way leaves it false and the next Execute
// reads the user again.
void TCheckOperationRights::ReadCurrentUser() {
  if (userRead_) return;
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users)
    throw EBaseException(kClassName, "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис", kMethod);
  login_ = users->GetCurrentUserLogin();
  groups_ = GroupsOf(*users, login_);
  userRead_ = true;
}

void TCheckOperationRights::Execute(IParamValues* params) {
  CheckRequiredParams(kClassName, params, {"Интерфейс", "Форма"});
  auto ui = QueryAs<IObject>(params->Get_Value("Интерфейс").IfUnknown());
  // For something that is not an object at all, the parameter's own text goes into the error
  // message.
  const std::string kind = ui ? ui->ToString() : params->Get_AsString("Интерфейс");
  if (!ui || !QueryAs<IUserInterface>(ui.Get()) || (kind != "TDeclaredUserInterface" && kind != "TUserInterface"))
    throw EBaseException(kClassName, "Нельзя вызывать этот обработчик для данного вида объектов: " + kind, kMethod);
  const std::string name = ui->GetInternalObjectName();
  // Must come before the rows are read: the groups filter the group rows and the login is a key of
  // the user rows.
  ReadCurrentUser();
  ComPtr<ILayersEntityManager> entities = SystemEntityManager(kClassName, kMethod);

  ComPtr<IList> definitions = RowsWhere(*entities, kInterfaceDefsLayer, {{"Наименование", name}});
  if (definitions->IsEmpty()) throw EBaseException(kClassName, "Не найден предоставленный интерфейс " + name, kMethod);
  const std::string id = QueryAs<IEntity>(definitions->Get(0))->Get_AttributeValue("ИД").AsString();

  const Variant form = params->Get_Value("Форма");
  TControlEntries entries;
  ForEachRow(*RowsWhere(*entities, kInterfaceGroupRightsLayer, {{"ИДИнтерфейс", id}}), [&](IEntity& row) {
    // A null or unreadable mark falls back to 0 and the row is skipped, so one group's grant does
    // not cancel another group's denial.
    if (row.Get_AttributeValue("Запретить").AsInt32Or(0) <= 0) return;
    const std::string group = GroupName(*entities, row.Get_AttributeValue("ИДГруппы"));
    if (std::find(groups_.begin(), groups_.end(), group) == groups_.end()) return;
    if (auto control = FindControl(form, row.Get_AttributeValue("Кнопка").AsString())) ++entries.For(control).count;
  });
  ForEachRow(*RowsWhere(*entities, kInterfaceUserRightsLayer, {{"ИДИнтерфейс", id}, {"ЛогинПользователя", login_}}),
             [&](IEntity& row) {
               auto control = FindControl(form, row.Get_AttributeValue("Кнопка").AsString());
               if (!control) return;
               TControlEntry& entry = entries.For(control);
               const bool denied = row.Get_AttributeValue("Запретить").AsInt32Or(0) > 0;
               entry.deniedToUser = entry.deniedToUser || denied;
               // Replaces whatever the groups counted. Two group denials give 2; a grant to the
               // user makes it 0, a later denial 1, and a further grant leaves it 1 because the
               // denial is remembered.
               entry.count = entry.deniedToUser ? 1 : 0;
             });
  entries.HideDenied();
}

}  // namespace mv
