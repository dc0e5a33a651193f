// The default tree model: questions about nodes, the change event, and its prototype registration.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/framework/construction/uTreeModelDef.h"

using namespace mv;
using mv::testing::MakeController;

namespace {

// A small in-memory node for the model to work on. Parents own their children through ComPtr, and
// a child points back with a raw pointer, which avoids a reference cycle but requires the parent
// to outlive any child that is asked for it.
class TNode : public ComImplements<TBaseObject, ITreeNode> {
 public:
  ComPtr<INode> Get_Parent() override { return parent_ ? ComPtr<INode>(parent_) : nullptr; }
  ComPtr<ITreeNode> GetChildAt(int32_t index) override { return children_.at(index); }
  int32_t GetChildCount() override { return static_cast<int32_t>(children_.size()); }
  // Compares object identity and not raw pointers, because one object can be reached through
  // different interface pointers. A node that is not a direct child gives -1.
  int32_t GetIndex(ITreeNode* child) override {
    for (size_t i = 0; i < children_.size(); ++i)
      if (SameObject(children_[i].Get(), child)) return static_cast<int32_t>(i);
    return -1;
  }
  bool IsLeaf() override { return children_.empty(); }
  Variant Get_UserObject() override { return value_; }
  void Set_UserObject(const Variant& value) override { value_ = value; }

  ComPtr<TNode> Add() {
    auto child = MakeCom<TNode>();
    child->parent_ = this;
    children_.push_back(child);
    return child;
  }
  // Removes the child from the list but leaves its parent_ set, so the child still names a parent
  // that no longer knows it.
  void Forget(ITreeNode* child) { std::erase_if(children_, [&](auto& c) { return SameObject(c.Get(), child); }); }

 private:
  TNode* parent_ = nullptr;  // the parent holds its children
  std::vector<ComPtr<ITreeNode>> children_;
  Variant value_;
};

// Holds just the last component of a path, which is the changed node.
class TPath : public ComImplements<TBaseObject, ITreePath> {
 public:
  explicit TPath(ComPtr<ITreeNode> last) : last_(std::move(last)) {}
  ComPtr<ITreeNode> GetLastPathComponent() override { return last_; }

 private:
  ComPtr<ITreeNode> last_;
};

// What the last event carried; count alone adds up over events. The -1 values tell "no event yet"
// from an event with an empty list, whose size is 0.
struct Fired {
  int count = 0;
  std::vector<int> indices;
  int children = -1, path = -1;
  bool fromModel = false;
};

class TreeModel : public ::testing::Test {
 protected:
  // Builds a root with the children first_ and second_, and leaf_ under second_, then connects a
  // controller that copies each event into fired_.
  void SetUp() override {
    model_ = MakeCom<TDefaultTreeModel>();
    root_ = MakeCom<TNode>();
    first_ = root_->Add();
    second_ = root_->Add();
    leaf_ = second_->Add();
    model_->Set_Root(root_);
    QueryAs<IEventedObject>(model_.Get())->ConnectController(kNodeChangedEvent, MakeController([this](IParamValues* p) {
      ++fired_.count;
      fired_.fromModel = SameObject(p->Get_AsItf("Источник").Get(), static_cast<ITreeModelEx*>(model_.Get()));
      fired_.path = p->Get_Value("Путь").AsInterface<IList>()->Size();
      auto children = p->Get_Value("ДочерниеУзлы").AsInterface<IList>();
      fired_.children = children->Size();
      auto indices = p->Get_Value("ИдексыУзлов").AsInterface<IList>();
      // Cleared first, so the indices are those of the latest event only.
      fired_.indices.clear();
      for (int32_t i = 0; i < indices->Size(); ++i)
        fired_.indices.push_back(QueryAs<IValueBox>(indices->Get(i))->Value().AsInt32());
    }));
  }
  // Goes through the model and not the node's own setter, since it is the model that raises the
  // event.
  void Change(ComPtr<ITreeNode> node, const char* value) {
    model_->ValueForPathChanged(MakeCom<TPath>(node).Get(), Variant(value));
  }

  ComPtr<TDefaultTreeModel> model_;
  ComPtr<TNode> root_, first_, second_, leaf_;
  Fired fired_;
};

TEST_F(TreeModel, AsksTheNodes) {
  EXPECT_EQ(model_->GetChildCount(root_.Get()), 2);
  EXPECT_TRUE(SameObject(model_->GetChild(second_.Get(), 0).Get(), static_cast<ITreeNode*>(leaf_.Get())));
  EXPECT_TRUE(model_->IsLeaf(leaf_.Get()));
  EXPECT_FALSE(model_->IsLeaf(second_.Get()));
  EXPECT_EQ(model_->GetIndexOfChild(root_.Get(), second_.Get()), 1);
  EXPECT_EQ(model_->GetIndexOfChild(root_.Get(), leaf_.Get()), -1) << "a grandchild";
  EXPECT_EQ(model_->GetIndexOfChild(nullptr, leaf_.Get()), -1);
  EXPECT_EQ(model_->GetIndexOfChild(root_.Get(), nullptr), -1);
  // These calls come last because Set_Root replaces the tree the questions above rely on.
  model_->AddTreeModelListener(root_.Get());
  model_->RemoveTreeModelListener(nullptr);
  model_->Set_Root(first_);
  EXPECT_EQ(fired_.count, 0) << "neither the listener calls nor a new root tell anybody";
}

// An event describes the change from the parent's side, as a child and its index: leaf_ is 0 under
// second_, and second_ is 1 under root_. The root has no parent, so its event comes with empty
// lists.
TEST_F(TreeModel, AnnouncesAChangedNodeOfItsTree) {
  Change(leaf_, "лист");
  EXPECT_EQ(leaf_->Get_UserObject().AsString(), "лист");
  EXPECT_EQ(fired_.count, 1);
  EXPECT_TRUE(fired_.fromModel);
  EXPECT_EQ(fired_.path, 0) << "no path is computed";
  EXPECT_EQ(fired_.children, 1);
  EXPECT_EQ(fired_.indices, std::vector<int>{0});

  Change(second_, "ветка");
  EXPECT_EQ(fired_.indices, std::vector<int>{1});

  Change(root_, "корень");
  EXPECT_EQ(fired_.count, 3);
  EXPECT_EQ(fired_.children, 0) << "the root is announced without children";
  EXPECT_TRUE(fired_.indices.empty());
}

// Covers two ways of being outside: a node that never had a parent and is not the root, and one
// that still points to first_ although first_ no longer lists it.
TEST_F(TreeModel, NodesOutsideTheTreeAnnounceNothing) {
  Change(MakeCom<TNode>(), "чужой");
  ComPtr<TNode> orphan = first_->Add();
  first_->Forget(orphan.Get());
  Change(orphan, "сирота");
  EXPECT_EQ(orphan->Get_UserObject().AsString(), "сирота") << "the value is set all the same";
  EXPECT_EQ(fired_.count, 0);
}

// The factory keeps a prototype and answers lookups with clones. The first clone gets a root and a
// controller, and neither may show up in the second lookup or in a clone of the first.
TEST(TreeModelRegistration, LookupsAnswerEmptyClones) {
  RegisterTreeModelDef();
  auto first = CreateObjectAs<ITreeModelEx>(kTreeModelName);
  ASSERT_TRUE(first);
  first->Set_Root(MakeCom<TNode>());
  int fired = 0;
  QueryAs<IEventedObject>(first.Get())->ConnectController(kNodeChangedEvent, MakeController([&](IParamValues*) { ++fired; }));
  auto second = CreateObjectAs<ITreeModel>(kTreeModelName);
  ASSERT_TRUE(second);
  EXPECT_FALSE(SameObject(first.Get(), second.Get()));
  EXPECT_FALSE(second->Get_Root());
  auto clone = QueryAs<ITreeModel>(first->Clone());
  EXPECT_FALSE(clone->Get_Root()) << "a clone has no root";
  // Changing a model's own root does raise an event, as the test of announced changes shows, so a
  // count of 0 here proves that the connection was not copied.
  auto root = MakeCom<TNode>();
  clone->Set_Root(root);
  clone->ValueForPathChanged(MakeCom<TPath>(root).Get(), Variant(1));
  EXPECT_EQ(fired, 0) << "nor the connections";
  FreeGlobalVars();
}

}  // namespace
