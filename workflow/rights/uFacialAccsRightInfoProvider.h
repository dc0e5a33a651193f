#pragma once
// TFacialAccsRightInfoProvider: the process-wide personal-account rights (IFacialAccsRightInfo),
// read on first need from the rights rows, the layers that use generalized accounts and the
// account handbook, and read again after Refresh (which also forgets the current user's list).
//
// The generalized account of an account is chosen by the system property
// "ПлатформаУРМ.Синхронизация.СлоиСОбобщеннымиЛицевымиСчетами.АлгоритмПолученияОбобщенногоЛС":
// "2" takes the handbook row's manager account ("ЛСРаспорядителя") when it has one, else the
// account; anything else rounds the account down to a multiple of 1 000 000. An account without
// a handbook row has none.
//
// A database that lacks one of the three layers holds none of its rows.
//
// Threads: the host thread. Errors: those of the layers manager and of opening the three layers.

#include <map>
#include <optional>

#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "workflow/rights/uFacialAccsRightInfoItf.h"

namespace mv {

class TStaticSet;

class TFacialAccsRightInfoProvider
    : public ComImplements<TBaseObject, IFacialAccsRightInfo, IRefreshable> {
 public:
  std::vector<int32_t> GetUserRightInfo(const std::string& login) override;
  std::vector<int32_t> GetCurrentUserRightInfo() override;
  void AddGeneralizedAccounts(std::vector<int32_t>& codes, const std::string& layerAlias) override;
  void Refresh() override;

 private:
  void EnsureRead();
  void ReadRights(TStaticSet& rows);
  void ReadGeneralizedAccounts(TStaticSet& accounts);

  bool read_ = false;
  std::map<std::string, std::vector<int32_t>> rightsByLogin_;
  std::vector<int32_t> currentUser_;
  std::map<std::string, bool> generalizedLayers_;  // upper-cased aliases
  std::map<int32_t, int32_t> generalizedAccount_;
};

}  // namespace mv
