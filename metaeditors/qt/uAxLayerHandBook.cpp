/*
 * Shows layer types as a tree with the layers of the current type beside it, and on a second page
 * shows the layers as one flat list. The constructor sets up fields, statements, grids and the
 * tree maker; OpenCaption reads both sets and builds the tree. The layers set feeds both the
 * detail grid and the flat grid, so its single filter decides what either shows. ShowTab switches
 * pages and calls OpenDetail, which narrows or clears that filter without running a query.
 */
#include "metaeditors/qt/uAxLayerHandBook.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uSetScopes.h"
#include "ui/layer/grouping/uTreeMaker.h"

namespace mv {

namespace {

constexpr const char* kTypesScript =
    "[PumpData] {select lt.ID, lt.NAME, lt.TABLENAME, lt.READONLY, lt.USEVERSIONS, lt.CREATEDATE, lt.CREATERUSER, "
    "lt.UPDATEDATE, lt.UPDATERUSER from LAYERTYPES lt}";
constexpr const char* kLayersScript =
    "[PumpData] {select l.ID, l.NAME, l.LAYERTYPE, l.TABLENAME, l.READONLY, l.USEVERSIONS, l.MACROSNAME, "
    "l.FACIALACCCLS, l.Alias, l.SENDERID, l.SENDERRECORDID, l.RVERSION, l.CRYPTOSTATUS, l.CREATEDATE, "
    "l.CREATERUSER, l.UPDATEDATE, l.UPDATERUSER from LAYERS l}";
// Used as the edit mask of both the type ID and LAYERTYPE, and, through TreeMask, as the code mask
// of the tree, so a change here affects all three.
constexpr const char* kTypeMask = "99.99.99.99";
// The index "ID;Data" in the constructor repeats this name as a literal; rename both together.
constexpr const char* kNodeField = "Data";
constexpr int kTextSize = 255;
// Tab numbers follow the order of the texts given to SetTabTexts: 0 is "Дерево", 1 is "Линейно".
constexpr int kTreeTab = 0;
constexpr int kFlatTab = 1;

// The tree maker reads a code mask of zeros where the edit mask has nines.
std::string TreeMask(std::string mask) {
  std::replace(mask.begin(), mask.end(), '9', '0');
  return mask;
}

}  // namespace

TaxLayerHandBook::TaxLayerHandBook() : dsLinear_(std::make_unique<TDataSource>()) {
  Form().SetCaption("Справочник слоев");
  TStaticSet& types = ssCaption();
  types.SetOptions(types.Options() & ~SetOptions::CachedUpdates);
  AddField(types, "ID", FieldType::Integer, "Идентификатор слоя");
  AddField(types, "NAME", FieldType::String, "Имя", kTextSize);
  AddField(types, "TABLENAME", FieldType::String, "Имя таблицы", kTextSize);
  AddField(types, "READONLY", FieldType::Integer, "Только чтение");
  AddField(types, "USEVERSIONS", FieldType::Integer, "Многоверсионный слой");
  // kTypesScript selects no such column; the field exists for the tree maker, which receives it at
  // the end of the constructor.
  AddField(types, kNodeField, FieldType::Integer);
  types.SetSQL(kTypesScript);
  types.SetIndexFieldNames("ID;Data");

  TStaticSet& layers = ssDetail();
  AddField(layers, "ID", FieldType::Integer, "Идентификатор записи");
  AddField(layers, "NAME", FieldType::String, "Имя слоя", kTextSize);
  AddField(layers, "LAYERTYPE", FieldType::Integer, "Тип слоя").SetEditMask(kTypeMask);
  AddField(layers, "TABLENAME", FieldType::String, "Имя таблицы", kTextSize);
  AddField(layers, "READONLY", FieldType::Integer, "Только чтение");
  AddField(layers, "USEVERSIONS", FieldType::Integer, "Многоверсионный слой");
  AddField(layers, "MACROSNAME", FieldType::String, "Имя макроса", kTextSize);
  AddField(layers, "FACIALACCCLS", FieldType::Integer, "Л/с владельца").SetEditMask("999.99.999.9");
  AddField(layers, "SENDERID", FieldType::Integer, "Код удаленного клиента");
  AddField(layers, "SENDERRECORDID", FieldType::Integer, "Ид записи у удаленного клиента");
  AddField(layers, "RVERSION", FieldType::Integer, "Версия записи");
  AddField(layers, "CRYPTOSTATUS", FieldType::Integer, "Статус цифровой записи");
  AddField(layers, "ALIAS", FieldType::String, "Алиас", kTextSize);
  layers.SetSQL(kLayersScript);

  cgCaptions().SetReadOnly(true);
  TCoolGridColumn& node = AddColumn(cgCaptions(), kNodeField, 100);
  node.description.caption = "Уровень";
  AddColumn(cgCaptions(), "ID", 120);
  AddColumn(cgCaptions(), "NAME", 150);

  cgDetail().SetReadOnly(true);
  AddColumn(cgDetail(), "NAME", 303);
  AddColumn(cgDetail(), "LAYERTYPE", 80, true);
  // Each NavButton value is a bit position, so this mask leaves just the four movement buttons.
  navDetail().SetVisibleButtons((1u << NavButton::First) | (1u << NavButton::Prior) | (1u << NavButton::Next) |
                                (1u << NavButton::Last));
  navCaption().SetVisibleButtons(navDetail().VisibleButtons());
  gtbAll().SetVisible(false);
  gtbCancelAll().SetVisible(false);

  cgLinear_ = new TCoolGrid(&SecondPage());
  cgLinear_->SetName("cgLinear");
  cgLinear_->SetAlign(TAlign::alClient);
  cgLinear_->SetReadOnly(true);
  // The flat grid gets its own source over the same set, so OpenDetail can detach the detail
  // grid's source without touching this one.
  dsLinear_->SetDataSet(&layers);
  cgLinear_->SetDataSource(dsLinear_.get());
  AddColumn(*cgLinear_, "LAYERTYPE", 85);
  AddColumn(*cgLinear_, "NAME", 558);
  AddColumn(*cgLinear_, "ALIAS", 558);

  tsMain().SetTabTexts({"Дерево", "Линейно"});
  tsMain().OnChange = [this](TTabControl& tabs) { ShowTab(tabs.TabIndex()); };

  treeMaker_ = std::make_unique<TTreeMaker>(node, TreeMask(kTypeMask), types.FieldByName(kNodeField));
}

TaxLayerHandBook::~TaxLayerHandBook() {
  // The tree maker lets go of the node column and the master's filter while both are whole; the
  // flat grid, which goes with the base's window, lets go of its source, which goes first.
  treeMaker_.reset();
  cgLinear_->SetDataSource(nullptr);
}

// When OnChange calls this, the index already matches and is not set again. ShowPage must come
// before OpenDetail, which picks the filter by the page shown.
void TaxLayerHandBook::ShowTab(int tab) {
  if (tsMain().TabIndex() != tab) tsMain().SetTabIndex(tab);
  ShowPage(tab == kFlatTab ? 1 : 0);
  OpenDetail();
}

// The match is exact: code "5" takes layers of type 5, not 50. The code is captured by value
// because the filter outlives this call. Null types are refused, so an empty code yields no
// layers.
void TaxLayerHandBook::ShowLayersOfType(const std::string& typeCode) {
  TStaticSet& layers = ssDetail();
  layers.SetOnFilterRecord([typeCode](TStaticSet& set, RecBuf) {
    const TField& type = set.FieldByName("LAYERTYPE");
    return !type.IsNull() && type.AsString() == typeCode;
  });
  layers.SetFiltered(true);
}

int TaxLayerHandBook::ActiveDetailNumber() { return SecondPageShown() ? 0 : TaxMasterDetail::ActiveDetailNumber(); }

// Index -1 is accepted, and so is 0 when there are no details. With two details, -1 to 1 pass and
// 2 raises.
void TaxLayerHandBook::GetDetailGrid(int index, TCoolGrid*& grid, TStaticSet*& set) {
  if (index < -1 || (index >= detailCount_ && !(index == 0 && detailCount_ == 0)))
    throw EBaseException("TaxLayerHandBook", fmt::format("GetDetailGrid: Выход индекса за диапазон значений! ({})", index),
                         "GetDetailGrid");
  TaxMasterDetail::GetDetailGrid(index, grid, set);
}

void TaxLayerHandBook::OpenCaption() {
  TStaticSet& types = ssCaption();
  TSetControlsOff quiet(types);
  // Nodes added by an earlier build go before the types are read again; on the first opening there
  // are none.
  if (types.Active()) treeMaker_->RemoveSynthesizedNodes(false);
  OpenMaster();
  treeMaker_->BuildTree(true);
  // OpenDetail only filters, so the layers have to be read again here first.
  ssDetail().Reopen();
  OpenDetail();
}

void TaxLayerHandBook::OpenDetail() {
  TStaticSet& layers = ssDetail();
  if (SecondPageShown()) {
    layers.SetOnFilterRecord({});
    layers.SetFilter("");
    layers.SetFiltered(false);
  } else {
    TStaticSet& types = ssCaption();
    // With the types closed or empty, the empty code leaves the detail grid without rows.
    ShowLayersOfType(types.Active() && !types.IsEmpty() ? types.FieldByName("ID").AsString() : std::string());
  }
  // The grid lets go of its source and takes it again, so that it shows the new view whole.
  cgDetail().SetDataSource(nullptr);
  cgDetail().SetDataSource(&dsDetail());
}

void TaxLayerHandBook::FormInitializeItf() {
  ssCaption().FieldByName("ID").SetEditMask(kTypeMask);
  TaxMasterDetail::FormInitializeItf();
  tsMain().SetVisible(true);
  Form().AlignControls();
}

void TaxLayerHandBook::FormDoPrimary() {
  ssDetail().Reopen();
  TaxMasterDetail::FormDoPrimary();
}

}  // namespace mv
