/*
 * Shows registered class names as a tree beside a memo that describes the selected one. The
 * constructor converts the nodes built from the map into tree items once; each leaf item carries
 * its full name, which ShowSelected reads back to fetch the memo lines from the same map.
 */
#include "devtools/qt/fClassFactoriesTree.h"

#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "devtools/ide/uClassFactoriesTree.h"
#include "platform/belmaro/uObjectFactory.h"
#include "ui/framework/uViewResources.h"

namespace mv::devtools {

namespace {

constexpr int kImageRole = Qt::UserRole + 1;

// The node's picture, the same whether the node is selected or not; none without the list.
QIcon NodeIcon(IImageList* images, int image) {
  if (!images) return {};
  const QPixmap picture = QPixmap::fromImage(images->Picture(image));
  if (picture.isNull()) return {};
  QIcon icon;
  // Qt would otherwise derive a tinted picture for the selected state.
  icon.addPixmap(picture, QIcon::Normal);
  icon.addPixmap(picture, QIcon::Selected);
  return icon;
}

void AddNodes(const std::vector<std::unique_ptr<TClassTreeNode>>& nodes, QTreeWidgetItem* parent, QTreeWidget& tree,
              IImageList* images) {
  for (const auto& node : nodes) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
    item->setText(0, QString::fromStdString(node->text));
    item->setData(0, kImageRole, node->image);
    item->setIcon(0, NodeIcon(images, node->image));
    // Only leaves get a name, so selecting a group leaves the memo empty in ShowSelected.
    if (node->IsLeaf()) item->setData(0, Qt::UserRole, QString::fromStdString(node->name));
    AddNodes(node->children, item, tree, images);
  }
}

}  // namespace

TfClassFactoriesTree::TfClassFactoriesTree(ComPtr<IStringKeyMap> map, QWidget* parent)
    : QDialog(parent), map_(std::move(map)), tree_(new QTreeWidget), memo_(new QPlainTextEdit) {
  resize(1000, 900);
  tree_->setObjectName("tree");
  tree_->setHeaderHidden(true);
  memo_->setObjectName("memo");
  memo_->setReadOnly(true);
  auto* split = new QSplitter;
  split->addWidget(memo_);
  split->addWidget(tree_);
  split->setSizes({400, 600});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(split);
  ComPtr<IImageList> images = CreateObjectAs<IImageList>(kToolbarImagesName);
  if (images) tree_->setIconSize(QSize(images->Width(), images->Height()));
  // The built tree is a temporary that lives until this statement ends, so AddNodes must copy
  // everything the items need.
  AddNodes(BuildClassFactoriesTree(*map_)->Roots(), nullptr, *tree_, images.Get());
  // Connected after the filling, so only later changes of the current item reach ShowSelected.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { ShowSelected(); });
}

void TfClassFactoriesTree::ShowSelected() {
  memo_->clear();
  QTreeWidgetItem* item = tree_->currentItem();
  const QString name = item ? item->data(0, Qt::UserRole).toString() : QString();
  if (name.isEmpty()) return;
  for (const std::string& line : ClassNameMemoLines(*map_, name.toStdString()))
    memo_->appendPlainText(QString::fromStdString(line));
}

void ShowClassFactoriesMap(IStringKeyMap& map) {
  // exec returns only when the window is closed, so the form can live on the stack.
  TfClassFactoriesTree form{ComPtr<IStringKeyMap>(&map)};
  form.exec();
}

}  // namespace mv::devtools
