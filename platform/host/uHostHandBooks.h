#pragma once
// The host's handbook collection (IHandBookCollection) over the project's database. Its
// handbooks are the classifiers: each a table of the database holding codes in "ID" and their
// columns ("Name" and others), found by its name in the database's own catalogue, so a name
// never becomes statement text. The host keeps no organisations, accounts or banks: a handbook
// of any other name is absent (nil), Organizations() answers nil, every setting is Null and the
// organisation dialog is never confirmed.
//
// Showing codes to the user is what an implementation adds (ChooseCodes): THeadlessHandBooks
// answers from a script of expected choices, for tests and runs without a screen, and fails
// loudly (EUnexpectedDialog) for a show nobody expected or a code the handbook does not offer;
// the window of platform/host/qt/uQtHandBooks.h shows them on screen.
//
// Threads: the host's thread (the GUI thread where the choice is a window).

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/uHandBookCollectionItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/db/uFbConnection.h"

namespace mv {

struct TClsCodeRecord {
  int64_t code = 0;
  std::string name;
};

// The catalogue's name of the table `name` (any letter case); "" when the database has none.
std::string FindHandBookTable(const FbConnection& connection, const std::string& name);

// The codes and names ("ID", "Name") of the classifier table `handbook` that `filter` admits (a
// record condition's text over the table's columns; "" admits every code), ordered by code.
// Raises EIllegalArgumentException for a table the database lacks, EConditionError for a
// malformed filter (uConditionErrors.h).
std::vector<TClsCodeRecord> ClsCodeRecords(const FbConnection& connection, const std::string& handbook,
                                           const std::string& filter);

class THostHandBooks : public ComImplements<TBaseObject, IHandBookCollection> {
 public:
  // `connection` must outlive the collection and its handbooks.
  explicit THostHandBooks(const FbConnection& connection) : db_(connection) {}

  ComPtr<IHandBook> GetHandBook(const std::string& name) override;
  ComPtr<IOrganizationsService> Organizations() override { return nullptr; }
  Variant GetSetting(int32_t) override { return Variant::Null(); }
  bool SelectOrganizationAndAccount(const std::string&, int64_t&, int64_t&) override { return false; }
  void SelectClsCodes(const std::string& handbook, int32_t flags, const std::string& filter, std::string& codes,
                      const std::string& selected, bool& confirmed) override;

  const FbConnection& Connection() const { return db_; }

  // Shows `records` of the classifier `handbook` with the codes `marked` marked and answers the
  // codes the user chose (at most one unless `multiple`), or nullopt when he cancelled.
  virtual std::optional<std::vector<int64_t>> ChooseCodes(const std::string& handbook,
                                                          const std::vector<TClsCodeRecord>& records,
                                                          const std::vector<int64_t>& marked, bool multiple) = 0;

 private:
  const FbConnection& db_;
};

class THeadlessHandBooks : public ComImplements<THostHandBooks> {
 public:
  using ComImplements::ComImplements;

  // The next show chooses these codes; or is cancelled.
  void ExpectChoice(std::vector<int64_t> codes) { expected_.push_back(std::move(codes)); }
  void ExpectCancel() { expected_.push_back(std::nullopt); }
  size_t PendingChoices() const { return expected_.size(); }
  // The handbooks shown, in order, and the codes marked at the start of the last show.
  const std::vector<std::string>& Shown() const { return shown_; }
  const std::vector<int64_t>& LastMarked() const { return lastMarked_; }

  std::optional<std::vector<int64_t>> ChooseCodes(const std::string& handbook, const std::vector<TClsCodeRecord>& records,
                                                  const std::vector<int64_t>& marked, bool multiple) override;

 private:
  std::deque<std::optional<std::vector<int64_t>>> expected_;  // nullopt: a cancel
  std::vector<std::string> shown_;
  std::vector<int64_t> lastMarked_;
};

}  // namespace mv
