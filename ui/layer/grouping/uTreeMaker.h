#pragma once
// Tree makers: show a flat TStaticSet as a collapsible tree in a grid's node column. Every
// record gets a decimal node word in an integer field (the node field):
//   level × 1000 + state × 100 + synthesized × 10 + visible
// state 1 collapsed, 2 expanded, 3 leaf; synthesized 1 for a node the maker inserted (it has no
// record of its own in the caller's data); visible 1 shown. The set's record filter shows the
// visible records, so collapsing and expanding only rewrite node words.
//
// TTreeMaker builds from classifier codes under a mask of "."-separated groups, one per level
// ("9.99.999"): a code's level follows from its trailing zeros, the root (all zeros, "Неуказанное
// значение", word 201) and missing ancestors are inserted. TTreeMakerByManyFields takes the code
// from one field per level (mask groups separated by ";"). TIDParentIDTreeMaker builds from the
// fields "ID_" and "ParentID" in one pass over a parent index; the first record in index order
// is the root, and a parent must come before its children in index order (records never reached
// keep word 0 and stay hidden).
//
// The caller creates the node field and the node column, fills the set and sets its index to the
// code field(s) (or "ID_") before BuildTree. Inserted nodes and node words are written into the
// record store directly: they never become pending changes.
//
// Errors (plain EBaseException): "Дерево не создано : сектор с именем <node field> не найден",
// "Немогу построить дерево классификатора : не найдено поле <code field>", "Не могу построить
// дерево классификации: не найдено поле <field>", "Немогу построить дерево, т.к. не заданы поля
// ID, ParentID", "TTreeMaker.GetStaticSet: nil"; all raised before any record changes. Threads:
// the GUI thread.

#include <string>
#include <string_view>
#include <vector>

#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

inline constexpr const char* kTreeRootName = "Неуказанное значение";

class TTreeMaker {
 public:
  // `mask` empty: no levels (the ID/parent maker). Installs the node column's hooks.
  TTreeMaker(TCoolGridColumn& nodeColumn, const std::string& mask, TField& nodeField);
  virtual ~TTreeMaker();
  TTreeMaker(const TTreeMaker&) = delete;
  TTreeMaker& operator=(const TTreeMaker&) = delete;

  std::string codeFieldName = "ID";
  std::string nameFieldName = "Name";

  // Writes the node words (inserting the root and missing ancestors), then shows the visible
  // records; with `gotoFirst` the set goes to its first record.
  virtual void BuildTree(bool gotoFirst);
  // Expands the ancestors of the set's current record until it shows (it stays current).
  // Callers switch the set's filtering off around it.
  virtual void RevealCurrent();

  // The level a code under the mask stands on: 0 for all zeros, else the first level whose
  // trailing positions are all zeros, else the deepest.
  int LevelOfCode(const std::string& code) const;
  // The node-state change of the node column (1 collapse, 2 expand) for the set's active record.
  void ChangeNodeState(int state);
  void CollapseNodes(bool all);
  void ExpandNodes(bool all);
  // The greatest level + 1 of an expanded visible record; 0 when none is expanded.
  int GetExpandedDepth();
  // Removes the inserted (synthesized) nodes from the store; Filtered := filtered.
  void RemoveSynthesizedNodes(bool filtered);
  // Appends the node field to the set's index when it is not there.
  void EnsureNodeFieldInIndex();
  TStaticSet& GetStaticSet() const;
  int LevelCount() const { return levelCount_; }

 protected:
  // A node to insert: a missing ancestor (level >= 1) of the record `namedAfter`.
  struct Inserted {
    std::string code;
    RecBuf namedAfter;
    int level;
  };
  // The code of a record as text padded to the code length.
  virtual std::string CodeOf(RecBuf record);
  virtual void FindSectors();
  // Writes an inserted node's code and name (of the record `namedAfter`) into `record`.
  virtual void FillInserted(RecBuf record, const std::string& code, RecBuf namedAfter, int level);
  void ComputeTails(const std::string& mask);
  void BuildByCodes();
  // Writes the node word of every record of `order` (every record in code order) and lists the
  // ancestors to insert; answers the word of the root to insert, 0 when a record has its code.
  int WalkCodes(const std::vector<RecBuf>& order, std::vector<Inserted>& missing);
  // The code of a record as characters, into `chars` (its storage reused).
  void ReadCode(RecBuf record, std::u32string& chars);
  // The word of a record of `code` followed in code order by `nextRecord` (kNoBuffer: none) of
  // `next`; the ancestors of `next` that neither record is are added to `missing`.
  int WordBefore(std::u32string_view code, int level, RecBuf nextRecord, std::u32string_view next, int nextLevel,
                 std::vector<Inserted>& missing) const;
  void PadStringCodes();
  RecBuf AppendNode(const std::string& code, RecBuf namedAfter, int level, int word);
  int LevelOfChars(std::u32string_view code) const;
  bool SharesGroups(std::u32string_view a, std::u32string_view b, int groups) const;
  std::string AncestorCode(std::u32string_view code, int level) const;
  void CloseBuild(bool gotoFirst);
  void SetStateAt(const std::vector<RecBuf>& order, size_t at, int state);
  int Word(RecBuf record) const { return static_cast<int>(node_.IsNull(record) ? 0 : node_.AsInteger(record)); }
  void SetWord(RecBuf record, int word) const { node_.SetInteger(record, word); }
  std::vector<RecBuf> AllInOrder();

  TField& nodeField_;
  TCoolGridColumn& column_;
  TSector node_, code_, name_;
  int levelCount_ = 0;
  std::vector<int> tails_;  // tails_[j]: code positions after the first j groups
  int codeLength_ = 0;
  std::string mask_;
  bool ownsImageHook_ = false;
};

class TIDParentIDTreeMaker : public TTreeMaker {
 public:
  TIDParentIDTreeMaker(TCoolGridColumn& nodeColumn, TField& nodeField);
  void BuildTree(bool gotoFirst) override;
};

class TTreeMakerByManyFields : public TTreeMaker {
 public:
  // `mask`: the levels' masks separated by ";"; `nameFields` and `codeFields`: one field per
  // level separated by ";" (a name field may be missing).
  TTreeMakerByManyFields(TCoolGridColumn& nodeColumn, const std::string& mask, const std::string& nameFields,
                         const std::string& codeFields, TField& nodeField);

 protected:
  std::string CodeOf(RecBuf record) override;
  void FindSectors() override;
  void FillInserted(RecBuf record, const std::string& code, RecBuf namedAfter, int level) override;

 private:
  // The code positions of level `level` (from 1).
  int Width(int level) const;
  std::vector<std::string> codeFields_, nameFields_;
  std::vector<TSector> codeSectors_, nameSectors_;
};

}  // namespace mv
