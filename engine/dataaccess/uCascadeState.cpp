/*
 * Tracks which cascades are running and which answers they were given, in one process-wide list of
 * rows keyed by alias and link. ActivateCascade opens a row and seeds it with the answers given
 * for all; the two Ask functions then settle consent from the row, the confirmation bits or a
 * dialog, in that order. DeactivateCascade ends the run but leaves the answers for later cascades
 * to find. The entity manager and the gathering layers live apart from the rows, in an object
 * registered with the object factory. ResetCascadeState clears both stores.
 */
#include "engine/dataaccess/uCascadeState.h"

#include <algorithm>
#include <deque>

#include "engine/components/uProjectUtils.h"
#include "engine/dataaccess/uCascadeOptions.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"

namespace mv {

namespace {

// Answers as stored: 1 yes, 2 yes to all, 3 no, 4 no to all, 5 and 6 yes and yes to all with
// the zero reject date; 0 not answered.
enum Answer : int32_t { kNone = 0, kYes = 1, kYesToAll = 2, kNo = 3, kNoToAll = 4, kYesZeroDate = 5, kYesToAllZeroDate = 6 };

struct CascadeRow {
  std::string alias;
  std::string link;
  bool active = false;
  int32_t consentLayerUpdate = kNone;
  int32_t consentAcceptDateUpdate = kNone;
  ILayer* layer = nullptr;  // the saving layer while active
};

std::deque<CascadeRow>& Rows() {
  static std::deque<CascadeRow> rows;  // rows stay where they are while others are added
  return rows;
}

CascadeRow* FindRow(const std::string& alias, const std::string& link) {
  for (CascadeRow& row : Rows())
    if (SameText(row.alias, alias) && SameText(row.link, link)) return &row;
  return nullptr;
}

// The reference stays valid while nested cascades append rows, so callers may hold it across a
// dialog; ResetCascadeState ends it.
CascadeRow& RowOf(const std::string& alias, const std::string& link) {
  if (CascadeRow* row = FindRow(alias, link)) return *row;
  Rows().push_back({alias, link});
  return Rows().back();
}

// The first of `wanted` that some row holds, else 0.
int32_t GivenForAll(int32_t CascadeRow::*consent, std::initializer_list<int32_t> wanted) {
  // The order of `wanted` sets the priority, not the order of the rows: with {2, 4}, a row holding
  // 2 wins even if an earlier row holds 4.
  for (int32_t answer : wanted)
    if (std::any_of(Rows().begin(), Rows().end(), [&](const CascadeRow& row) { return row.*consent == answer; }))
      return answer;
  return kNone;
}

// The objects cascades keep for later saves. They are held by the object factory, so that they
// go with the process's other global objects (the layers of the cache before their manager).
class TCascadeSharedObjects : public ComImplements<TBaseObject> {
 public:
  ComPtr<IUnknown> entityManager;
  std::vector<std::pair<std::string, ComPtr<ILayer>>> changes;  // alias -> gathering layer or null
};
constexpr const char* kSharedObjectsName = "TRunCheckConstraintQuery.SharedObjects";

// Only looks up, so the readers and the reset do not create the object. The raw pointer outlives
// the temporary ComPtr because the factory keeps its own hold.
TCascadeSharedObjects* FindSharedObjects() {
  return dynamic_cast<TCascadeSharedObjects*>(CreateObjectAs<IUnknown>(kSharedObjectsName).Get());
}

TCascadeSharedObjects& SharedObjects() {
  if (TCascadeSharedObjects* shared = FindSharedObjects()) return *shared;
  auto shared = MakeCom<TCascadeSharedObjects>();
  ObjectFactory()->RegisterObject(kSharedObjectsName, shared);
  return *shared;
}

enum class Buttons { YesNoCancel, All, YesCancelYesToAll };

int32_t Ask(const std::string& text, Buttons buttons) {
  TDialogRequest request;
  request.caption = "Каскадное обновление данных";
  request.text = text;
  request.icon = TDialogIcon::Question;
  switch (buttons) {
    case Buttons::YesNoCancel: request.buttons = dbYes | dbNo | dbCancel; break;
    case Buttons::All: request.buttons = dbYes | dbNo | dbCancel | dbNoToAll | dbYesToAll; break;
    case Buttons::YesCancelYesToAll: request.buttons = dbYes | dbCancel | dbYesToAll; break;
  }
  switch (GetDialogService()->Ask(request)) {
    case dbYes:
    case dbOK: return kYes;
    case dbYesToAll: return kYesToAll;
    case dbNo: return kNo;
    case dbNoToAll: return kNoToAll;
    // Cancel or any other reply counts as not answered, so it is not kept as a decision and the
    // next request asks again.
    default: return kNone;
  }
}

}  // namespace

void ActivateCascade(const std::string& alias, const std::string& link, ILayer* savingLayer) {
  // Both answers are read before the row is touched, because the row may itself hold the for-all
  // answer that is overwritten below. Single answers are not looked for, so a yes (1) from the
  // pair's previous run becomes 0 and consent is settled anew.
  const int32_t layerConsent = GivenForAll(&CascadeRow::consentLayerUpdate, {kYesToAll, kNoToAll});
  const int32_t acceptedConsent =
      GivenForAll(&CascadeRow::consentAcceptDateUpdate, {kYesToAll, kNoToAll, kYesToAllZeroDate});
  CascadeRow& row = RowOf(alias, link);
  // Raised before the assignments, so the run already in progress keeps its layer and answers.
  if (row.active) throw EBaseException("TRunCheckConstraintQuery", "Обнаружена рекурсия при каскадном обновлении записей!",
                                       "ActivateCascade");
  row.active = true;
  row.layer = savingLayer;
  row.consentLayerUpdate = layerConsent;
  row.consentAcceptDateUpdate = acceptedConsent;
}

void DeactivateCascade(const std::string& alias, const std::string& link) {
  if (CascadeRow* row = FindRow(alias, link)) {
    row->active = false;
    row->layer = nullptr;
  }
}

std::vector<ILayer*> ActiveCascadeLayers() {
  // A layer appears once for each running row that names it, so the result can hold duplicates;
  // rows activated with a null layer are left out.
  std::vector<ILayer*> layers;
  for (const CascadeRow& row : Rows())
    if (row.active && row.layer) layers.push_back(row.layer);
  return layers;
}

CascadeConsent AskCascadeConsent(const std::string& alias, const std::string& link, int32_t confirmation,
                                 int32_t action) {
  CascadeRow& row = RowOf(alias, link);
  int32_t answer = row.consentLayerUpdate;
  // AlwaysAsk switches off the bits, not a stored answer: 0x5 opens the dialog the first time, and
  // a yes then holds until the row is activated again. With 0x3 YesToAll wins, as it is tested
  // first.
  if (answer == kNone && !(confirmation & CascadeConfirm::AlwaysAsk)) {
    if (confirmation & CascadeConfirm::YesToAll) answer = kYesToAll;
    else if (confirmation & CascadeConfirm::NoToAll) answer = kNoToAll;
  }
  if (answer == kNone) {
    const std::string about = alias + " (ссылка " + link + ")";
    if (action == CascadeAction::Delete)
      answer = Ask("Удалить данные из слоя " + about + "?", Buttons::All);
    else if (action == CascadeAction::Leave)
      answer = Ask("Ссылки из слоя " + about + " не будут обновлены и вероятно станут ошибочными. Продолжить?",
                   Buttons::YesCancelYesToAll);
    else
      answer = Ask("Обновить данные слоя " + about + "?", Buttons::All);
  }
  // An answer taken from the bits is stored as a for-all one too, so ActivateCascade passes it on
  // to later cascades just like one clicked in the dialog. After a cancel the row still holds 0.
  row.consentLayerUpdate = answer;
  if (answer == kYes || answer == kYesToAll) return CascadeConsent::Yes;
  if (answer == kNo || answer == kNoToAll) return CascadeConsent::No;
  return CascadeConsent::Cancel;
}

AcceptedDocsConsent AskAcceptedDocsConsent(const std::string& alias, const std::string& link, int32_t confirmation,
                                           int32_t action) {
  CascadeRow& row = RowOf(alias, link);
  int32_t answer = row.consentAcceptDateUpdate;
  // RefuseAccepted returns at once and stores nothing, so the refusal is not carried to other
  // cascades; the other two bits become for-all answers.
  if (answer == kNone && !(confirmation & CascadeConfirm::AlwaysAskAccepted)) {
    if (confirmation & CascadeConfirm::ChangeAccepted) answer = kYesToAll;
    else if (confirmation & CascadeConfirm::SkipAccepted) answer = kNoToAll;
    else if (confirmation & CascadeConfirm::RefuseAccepted) return AcceptedDocsConsent::Cancel;
  }
  if (answer == kNone) {
    answer = Ask("Разрешить обновление данных по утверждённым документам в слое " + alias +
                     "?\r\nДа - обновить данные. Будут обновлены ссылки, то есть изменено содержание уже утверждённых "
                     "документов; \r\nНет - оставить данные без изменений. В таком случае в слоях будет нарушена "
                     "ссылочная целостность; \r\nОтмена - отменить сохранение данных",
                 Buttons::All);
    if (answer == kNone) return AcceptedDocsConsent::Cancel;
    // A deletion leaves no referring record to put a date into, so only the other actions go on to
    // the date question.
    if (action != CascadeAction::Delete && (answer == kYes || answer == kYesToAll)) {
      int32_t zeroDate = kNone;
      if (!(confirmation & CascadeConfirm::AlwaysAskRejectDate)) {
        if (confirmation & CascadeConfirm::SetZeroRejectDate) zeroDate = kYes;
        else if (confirmation & CascadeConfirm::KeepRejectDate) zeroDate = kNo;
      }
      if (zeroDate == kNone)
        zeroDate = Ask("Проставить нулевую дату отклонения в изменяемых записях утверждённых документов?",
                       Buttons::YesNoCancel);
      // Leaving here drops the yes given above as well: the row is written only once both
      // questions are settled.
      if (zeroDate == kNone) return AcceptedDocsConsent::Cancel;
      // Maps 1 to 5 and 2 to 6, so a yes to all stays "for all" together with the date choice, and
      // GivenForAll can find it as 6.
      if (zeroDate == kYes) answer += 4;
    }
  }
  row.consentAcceptDateUpdate = answer;
  switch (answer) {
    case kYes:
    case kYesToAll: return AcceptedDocsConsent::Change;
    case kNo:
    case kNoToAll: return AcceptedDocsConsent::Skip;
    case kYesZeroDate:
    case kYesToAllZeroDate: return AcceptedDocsConsent::ChangeWithZeroRejectDate;
    default: return AcceptedDocsConsent::Cancel;
  }
}

ComPtr<IUnknown> CascadeEntityManager() {
  TCascadeSharedObjects& shared = SharedObjects();
  // A fetch that yields null leaves the field empty, so the next call tries the factory again.
  if (!shared.entityManager) shared.entityManager = CreateObjectAs<ILayersEntityManager>("LayersEntityManager");
  if (!shared.entityManager) throw EBaseException("TRunCheckConstraintQuery", "Не могу получить EntityManager", "CascadeEntityManager");
  return shared.entityManager;
}

ComPtr<ILayer> CascadeChangesOf(const std::string& alias, bool& known) {
  known = false;
  if (TCascadeSharedObjects* shared = FindSharedObjects())
    for (const auto& [name, layer] : shared->changes)
      if (SameText(name, alias)) {
        known = true;
        return layer;
      }
  return nullptr;
}

void SetCascadeChangesOf(const std::string& alias, ComPtr<ILayer> layer) {
  auto& changes = SharedObjects().changes;
  // Replaces an existing entry instead of adding a second one, since CascadeChangesOf stops at the
  // first match and would not see it.
  for (auto& [name, kept] : changes)
    if (SameText(name, alias)) {
      kept = std::move(layer);
      return;
    }
  changes.emplace_back(alias, std::move(layer));
}

void ResetCascadeState() {
  Rows().clear();
  if (TCascadeSharedObjects* shared = FindSharedObjects()) {
    shared->entityManager.Reset();
    shared->changes.clear();
  }
}

void TRunCheckConstraintResetOptions::Execute(IParamValues* params) {
  // The process-wide state goes even without parameters; the layer's own options follow only when
  // "Слой" yields a layer.
  ResetCascadeState();
  if (!params || !params->HasValue("Слой")) return;
  if (ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>()) DropCascadeOptions(*layer);
}

}  // namespace mv
