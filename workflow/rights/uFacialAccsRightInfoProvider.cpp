/*
 * Loads personal-account rights on the first question and answers later ones from memory. One load
 * opens the rights, the generalized-layer list and the account handbook, then fills a map from
 * each; the current user's codes are kept separately once found. A refresh only marks the data as
 * unread, and the next question loads it again. While a load is under way the provider answers as
 * if nobody had rights rows, so its own layers open unrestricted.
 */
#include "workflow/rights/uFacialAccsRightInfoProvider.h"

#include "engine/components/uRightSystemInfoItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

int32_t AccountRangeEnd(int32_t code) {
  // The tests run from the largest multiple down, because a multiple of 1 000 000 is also one of
  // 10 000 and of 10. Thus 2 000 000 ends at 2 999 999, 1230 at 1239, and 0 at 999 999.
  if (code % 1000000 == 0) return code + 999999;
  if (code % 10000 == 0) return code + 9999;
  if (code % 10 == 0) return code + 9;
  return code;
}

namespace {

constexpr const char* kGeneralizedLayers = "Платформа.СлоиСОбобщеннымиЛицевымиСчетами";
constexpr const char* kAccountHandbook = "Платформа.СправочникЛицевыхСчетов";
constexpr const char* kAlgorithmProperty =
    "ПлатформаУРМ.Синхронизация.СлоиСОбобщеннымиЛицевымиСчетами.АлгоритмПолученияОбобщенногоЛС";

// The open layer; nil when the database does not describe it (it then holds no rights).
ComPtr<ILayer> OpenLayer(ILayersManager& manager, const char* alias) {
  if (manager.GetLayerID(alias, false) == -1) return nullptr;
  ComPtr<ILayer> layer = manager.CreateLayerWithConditions(Variant(alias));
  layer->Open(nullptr, false);
  return layer;
}

// Tells an empty field from a stored 0, which matters because a 0 among the rights means every
// account.
std::optional<int32_t> IntField(TStaticSet& data, const char* name) {
  const Variant value = data.FieldByName(name).Value();
  if (value.IsNullOrEmpty()) return std::nullopt;
  return value.AsInt32();
}

// The generalized account of a handbook row by the algorithm of the system property.
int32_t GeneralizedOf(TStaticSet& handbook, int32_t account, bool byManager) {
  // Integer division cuts the code down to its million: 1 020 000 gives 1 000 000, and 15 gives 0.
  if (!byManager) return account / 1000000 * 1000000;
  const int32_t manager = IntField(handbook, "ЛСРаспорядителя").value_or(0);
  // Without a positive manager code the account stands for itself, which adds no new range.
  return manager > 0 ? manager : account;
}

}  // namespace

void TFacialAccsRightInfoProvider::ReadRights(TStaticSet& rows) {
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string login = rows.FieldByName("ЛогинПользователя").AsString();
    // Rows without an account are skipped, while a 0 is kept as a code.
    if (const std::optional<int32_t> account = IntField(rows, "ЛицевойСчет")) rightsByLogin_[login].push_back(*account);
  }
}

// A generalized account of 0 is not stored: appended to a user's codes it would mean every account
// and lift the restriction. By the million rule this concerns accounts below 1 000 000, such as
// 15.
void TFacialAccsRightInfoProvider::ReadGeneralizedAccounts(TStaticSet& accounts) {
  const bool byManager = Trim(SystemProperties().Get(kAlgorithmProperty)) == "2";
  for (accounts.First(); !accounts.Eof(); accounts.Next())
    if (const std::optional<int32_t> id = IntField(accounts, "ID"))
      if (const int32_t general = GeneralizedOf(accounts, *id, byManager); general != 0)
        generalizedAccount_[*id] = general;
}

void TFacialAccsRightInfoProvider::EnsureRead() {
  if (read_) return;
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  rightsByLogin_.clear();
  // A refresh leaves this map and the next one filled, so they are emptied here before they are
  // read anew.
  generalizedLayers_.clear();
  generalizedAccount_.clear();
  // The three layers may be restricted by rights themselves: while they open, nobody is.
  read_ = true;
  ComPtr<ILayer> rights, layers, handbook;
  try {
    rights = OpenLayer(*manager, kFacialAccRightsLayer);
    layers = OpenLayer(*manager, kGeneralizedLayers);
    handbook = OpenLayer(*manager, kAccountHandbook);
  } catch (...) {
    // Lets the next question try the load again instead of answering from empty maps.
    read_ = false;
    throw;
  }

  // The maps are filled only after all three layers are open. Rights stored any earlier would
  // already restrict the layers still to be opened.
  if (rights) ReadRights(*rights->GetData());
  if (handbook) ReadGeneralizedAccounts(*handbook->GetData());
  if (layers) {
    TStaticSet& aliases = *layers->GetData();
    // Aliases are stored in upper case to match the upper-cased lookup in AddGeneralizedAccounts.
    for (aliases.First(); !aliases.Eof(); aliases.Next())
      generalizedLayers_[UpperCase(aliases.FieldByName("АлиасСлоя").AsString())] = true;
  }
}

std::vector<int32_t> TFacialAccsRightInfoProvider::GetUserRightInfo(const std::string& login) {
  EnsureRead();
  auto found = rightsByLogin_.find(login);
  return found == rightsByLogin_.end() ? std::vector<int32_t>{} : found->second;
}

std::vector<int32_t> TFacialAccsRightInfoProvider::GetCurrentUserRightInfo() {
  if (!currentUser_.empty()) return currentUser_;
  EnsureRead();
  // This is also the answer given to layers opened during a load; it is returned without being
  // cached, so it does not outlast the load.
  if (rightsByLogin_.empty()) return {};  // nobody is restricted: no need to know the user
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users)
    throw EBaseException("TFacialAccsRightInfoProvider", "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис",
                         "GetCurrentUserRightInfo");
  // Kept until the next refresh. An empty result does not count as cached, so a user without rows
  // is looked up each time.
  currentUser_ = GetUserRightInfo(users->GetCurrentUserLogin());
  return currentUser_;
}

void TFacialAccsRightInfoProvider::AddGeneralizedAccounts(std::vector<int32_t>& codes, const std::string& layerAlias) {
  EnsureRead();
  if (!generalizedLayers_.contains(UpperCase(layerAlias))) return;
  // Collected apart, because appending to the codes while looping over them would invalidate the
  // loop.
  std::vector<int32_t> general;
  for (int32_t code : codes) {
    if (code == 0) break;
    // An account without a handbook row has no generalized account: it widens nothing.
    if (auto found = generalizedAccount_.find(code); found != generalizedAccount_.end()) general.push_back(found->second);
  }
  // The original codes stay in front. With the million rule, 1020000 becomes 1020000 and 1000000,
  // whose ranges together reach from 1000000 to 1999999.
  codes.insert(codes.end(), general.begin(), general.end());
}

void TFacialAccsRightInfoProvider::Refresh() {
  read_ = false;
  rightsByLogin_.clear();
  // Must go together with the map, since a non-empty list here is returned before the read flag is
  // looked at.
  currentUser_.clear();
}

}  // namespace mv
