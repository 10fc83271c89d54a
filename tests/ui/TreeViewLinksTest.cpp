// TnTreeView: nodes with an order index and an owned link to a data module, a process or a web
// address; the link replaces the one before and dies with its node.
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"
#include "ui/nTreeView_U.h"

namespace {
// Records the objects destroyed while it lives (this thread only touches the tree).
class TDestroyedObjects {
public:
    // The hook that was installed before is kept and put back by the destructor. Only one recorder
    // may live at a time: a second would find Record installed, save it as the previous hook and
    // make Record call itself without end.
    TDestroyedObjects() { Previous() = rtl::SetObjectLifetimeHook(&Record); }
    ~TDestroyedObjects() {
        // The old hook goes back first, so nothing more is recorded while the shared state is
        // reset. The list is static and outlives the recorder, so it must be emptied for the next
        // one.
        rtl::SetObjectLifetimeHook(Previous());
        Previous() = nullptr;
        Destroyed().clear();
    }
    // Compares addresses only and never follows the pointer, so it can be asked about an object
    // that is already gone.
    bool Contains(const void* Object) const {
        for (const TObject* O : Destroyed()) {
            if (O == Object) {
                return true;
            }
        }
        return false;
    }

private:
    // The list and the saved hook are static because the hook is a plain function, which gets no
    // pointer to the recorder.
    static std::vector<const TObject*>& Destroyed() {
        static std::vector<const TObject*> List;
        return List;
    }
    // The hook installed before, still told of every object.
    static rtl::TObjectLifetimeHook& Previous() {
        static rtl::TObjectLifetimeHook Hook = nullptr;
        return Hook;
    }
    // Creations are passed on to the previous hook but not stored. As the function is noexcept, an
    // exception from push_back would end the program.
    static void Record(TObject* Object, bool Created) noexcept {
        if (!Created) {
            Destroyed().push_back(Object);
        }
        if (Previous() != nullptr) {
            Previous()(Object, Created);
        }
    }
};

// Adds nothing to its base; it exists so that a dynamic_cast can tell a node made by the event
// handler from a default one.
class TOtherNode : public TnTreeNode {
public:
    using TnTreeNode::TnTreeNode;
};

// The static_cast is unchecked, so use this only on trees whose nodes are TnTreeNode or derive
// from it, as they are by default. A null Parent gives a top-level node.
TnTreeNode* AddNode(TnTreeView* Tree, const QString& Text, TTreeNode* Parent = nullptr) {
    return static_cast<TnTreeNode*>(Tree->Items()->AddChild(Parent, Text));
}
}  // namespace

TEST(TreeViewLinksTest, NodesAreOrderedNodesWithoutLinksUnlessTheEventPicksAnotherClass) {
    TComponent Owner;
    auto* Tree = new TnTreeView(&Owner);
    // Going through the base class shows that the node collection itself has the derived class,
    // whatever type the derived view declares.
    EXPECT_NE(dynamic_cast<TnTreeNodes*>(static_cast<TTreeView*>(Tree)->Items()), nullptr);
    TTreeNode* Plain = Tree->Items()->Add(nullptr, "a");
    auto* Node = dynamic_cast<TnTreeNode*>(Plain);
    ASSERT_NE(Node, nullptr) << "a TnTreeNode by default";
    EXPECT_EQ(Node->OrdemIndex(), 0);
    EXPECT_EQ(Node->TreeLink(), nullptr);
    Node->SetOrdemIndex(-5);
    EXPECT_EQ(Node->OrdemIndex(), -5);

    // The handler replaces a factory passed by reference. It applies to nodes added from here on;
    // Plain already exists and keeps its class.
    Tree->OnCreateNodeClass = [](TObject*, TTreeNodeClass& NodeClass) {
        NodeClass = [](TTreeNodes* Nodes) -> TTreeNode* { return new TOtherNode(Nodes); };
    };
    TTreeNode* Child = Tree->Items()->AddChild(Plain, "b");
    EXPECT_NE(dynamic_cast<TOtherNode*>(Child), nullptr) << "the handler's class is obeyed";
    EXPECT_EQ(Child->Parent(), Plain);

    Tree->OnCreateNodeClass = [](TObject*, TTreeNodeClass& NodeClass) { NodeClass = nullptr; };
    EXPECT_NE(dynamic_cast<TnTreeNode*>(Tree->Items()->Add(nullptr, "c")), nullptr)
        << "a handler that clears the class leaves the default";
}

TEST(TreeViewLinksTest, AddingALinkMarksTheTextOnlyForANonBlankArgument) {
    enum TKind { DM, DP, Externo };
    struct Case {
        TKind Kind;
        QString Argument;
        QString Text, ClassLink, LinkSite, Type;
    };
    // The argument is trimmed before it is judged: "  TnDMCliente " is stored as "TnDMCliente" and
    // the text gains " clique aqui.", while "   " becomes empty and leaves the text alone. A link
    // is created in both cases.
    const Case Cases[] = {
        {DM, "TnDMCliente", "Cliente sem endereço clique aqui.", "TnDMCliente", "", "TnTreeLinkDM"},
        {DM, "  TnDMCliente ", "Cliente sem endereço clique aqui.", "TnDMCliente", "", "TnTreeLinkDM"},
        {DM, "", "Cliente sem endereço", "", "", "TnTreeLinkDM"},
        {DM, "   ", "Cliente sem endereço", "", "", "TnTreeLinkDM"},
        {DP, " TnDPFolha", "Cliente sem endereço clique aqui.", "TnDPFolha", "", "TnTreeLinkDP"},
        {DP, "\t", "Cliente sem endereço", "", "", "TnTreeLinkDP"},
        {Externo, " https://exemplo.com.br/a ", "Cliente sem endereço clique aqui.", "",
         "https://exemplo.com.br/a", "TnTreeLinkExterno"},
        {Externo, "", "Cliente sem endereço", "", "", "TnTreeLinkExterno"},
    };
    TComponent Owner;
    auto* Tree = new TnTreeView(&Owner);
    for (const Case& C : Cases) {
        TnTreeNode* Node = AddNode(Tree, "Cliente sem endereço");
        // The three methods return different pointer types, so each result is cast to the base to
        // give the conditional one type.
        TnTreeLink* Link = C.Kind == DM   ? static_cast<TnTreeLink*>(Node->AddLinkDM(C.Argument))
                           : C.Kind == DP ? static_cast<TnTreeLink*>(Node->AddLinkDP(C.Argument))
                                          : static_cast<TnTreeLink*>(Node->AddLinkExterno(C.Argument));
        const std::string Label = C.Type.toStdString() + " '" + C.Argument.toStdString() + "'";
        // ASSERT rather than EXPECT, because the checks below read through Link.
        ASSERT_EQ(Node->TreeLink(), Link) << Label;
        EXPECT_EQ(Node->Text(), C.Text) << Label;
        EXPECT_EQ(Link->ClassLink(), C.ClassLink) << Label;
        EXPECT_EQ(Link->LinkSite(), C.LinkSite) << Label;
        EXPECT_EQ(QString::fromLatin1(Link->ClassName()), C.Type) << Label;
        // The filter object exists from the start, with no field names and a Null value, so it can
        // be read before anything is set.
        EXPECT_EQ(Link->Filtrar()->KeyFields(), "") << Label;
        EXPECT_TRUE(rtl::VarIsNull(Link->Filtrar()->KeyValues())) << Label;
    }
}

TEST(TreeViewLinksTest, SettersReturnTheSameLinkAndStoreTheirValues) {
    TComponent Owner;
    auto* Tree = new TnTreeView(&Owner);
    TnTreeNode* Node = AddNode(Tree, "x");
    TnTreeLinkDM* DM = Node->AddLinkDM("TnDMCliente");
    EXPECT_EQ(DM->Filtrar("CODIGO", 12), DM);
    // Several field names go in one string separated by semicolons, with an array holding one
    // value for each: "Ana" for NOME and "SP" for UF.
    EXPECT_EQ(DM->Sugerir("NOME;UF", rtl::VarArrayOf({"Ana", "SP"})), DM);
    EXPECT_EQ(DM->Filtrar()->KeyFields(), "CODIGO");
    EXPECT_EQ(DM->Filtrar()->KeyValues(), QVariant(12));
    EXPECT_EQ(DM->Sugerir()->KeyFields(), "NOME;UF");
    EXPECT_EQ(DM->Sugerir()->KeyValues().toList(), (QVariantList{"Ana", "SP"}));

    // Declared after Owner, so it is destroyed before the tree and its links; they would be left
    // with a dangling pointer if they kept its address.
    TnLinkFieldValues Outros;
    Outros.KeyFields("ID")->KeyValues(3);
    EXPECT_EQ(DM->Filtrar(&Outros)->Sugerir(&Outros), DM);
    EXPECT_EQ(DM->Filtrar()->KeyFields(), "ID");
    EXPECT_EQ(DM->Sugerir()->KeyValues(), QVariant(3));
    EXPECT_NE(DM->Filtrar(), &Outros) << "values are copied, not shared";

    TnTreeLinkDP* DP = AddNode(Tree, "y")->AddLinkDP("TnDPFolha");
    // The second call replaces the whole pair, names and values together: MES with 5 becomes ID
    // with 3.
    EXPECT_EQ(DP->Filtrar("MES", 5)->Filtrar(&Outros), DP);
    EXPECT_EQ(DP->Filtrar()->KeyFields(), "ID");
    EXPECT_EQ(DP->Filtrar()->KeyValues(), QVariant(3));
}

TEST(TreeViewLinksTest, ALinkIsFreedWhenReplacedOrWithItsNode) {
    TComponent Owner;
    auto* Tree = new TnTreeView(&Owner);
    // Must be alive before the first link is replaced. Being declared after Owner, it also removes
    // its hook before the tree is torn down.
    const TDestroyedObjects Destroyed;
    TnTreeNode* Parent = AddNode(Tree, "pai");
    TnTreeNode* Node = AddNode(Tree, "Cliente", Parent);
    TnTreeLinkDM* First = Node->AddLinkDM("TnDMCliente");
    // Fetched now because First cannot be followed once the next call has replaced it.
    const TnLinkFieldValues* FirstSugerir = First->Sugerir();
    TnTreeLinkExterno* Second = Node->AddLinkExterno("https://exemplo.com.br");
    EXPECT_TRUE(Destroyed.Contains(First));
    EXPECT_TRUE(Destroyed.Contains(FirstSugerir)) << "the data-module link frees its suggestions";
    EXPECT_EQ(Node->TreeLink(), Second);
    EXPECT_EQ(Node->Text(), "Cliente clique aqui. clique aqui.") << "each non-blank link marks the text";

    const TnLinkFieldValues* Filtrar = Second->Filtrar();
    // Node lies below Parent and goes with it, so from here Node, Second and Filtrar serve only as
    // addresses to look up.
    Parent->Delete();
    EXPECT_TRUE(Destroyed.Contains(Second)) << "deleting a parent frees the links below it";
    EXPECT_TRUE(Destroyed.Contains(Filtrar));

    TnTreeLinkDP* Third = AddNode(Tree, "z")->AddLinkDP("TnDPFolha");
    Tree->Items()->Clear();
    EXPECT_TRUE(Destroyed.Contains(Third)) << "clearing the tree frees the links";
}
