#pragma once
// TnTreeView: a tree view whose nodes (TnTreeNode) carry an order index and, optionally, a link
// to a data module, a process or a web address. The links only hold data; the views showing the
// tree open them.
//
//   auto* No = static_cast<TnTreeNode*>(Arvore->Items()->AddChild(Pai, "Cliente sem endereço"));
//   No->AddLinkDM("TnDMCliente")->Filtrar("CODIGO", 12);   // "Cliente sem endereço clique aqui."
#include <QString>
#include <QVariant>
#include <memory>

#include "core/nLinkFieldValues_U.h"
#include "platform/widgets/ComCtrls.h"

// The link of a node: the class to open (empty for web links), the web address (empty for class
// links) and the key that selects the record(s). Both texts are kept trimmed.
class TnTreeLink : public TObject {
    TARNEX_CLASS(TnTreeLink, TObject)
public:
    TnTreeLink(const QString& AClassLink, const QString& ALinkSite);
    ~TnTreeLink() override;
    TnTreeLink(const TnTreeLink&) = delete;
    TnTreeLink& operator=(const TnTreeLink&) = delete;
    const QString& ClassLink() const { return FClassLink; }
    const QString& LinkSite() const { return FLinkSite; }
    TnLinkFieldValues* Filtrar() const { return FFiltrar.get(); }

private:
    QString FClassLink;
    QString FLinkSite;
    std::unique_ptr<TnLinkFieldValues> FFiltrar;
};

// A link to a process.
class TnTreeLinkDP : public TnTreeLink {
    TARNEX_CLASS(TnTreeLinkDP, TnTreeLink)
public:
    explicit TnTreeLinkDP(const QString& AClassLink, const QString& ALinkSite = QString());
    using TnTreeLink::Filtrar;
    TnTreeLinkDP* Filtrar(const QString& AKeyFields, const QVariant& AKeyValues);
    // Copies the key fields and values of AValue.
    TnTreeLinkDP* Filtrar(const TnLinkFieldValues* AValue);
};

// A link to a data module, with the values to suggest for a new record.
class TnTreeLinkDM : public TnTreeLink {
    TARNEX_CLASS(TnTreeLinkDM, TnTreeLink)
public:
    explicit TnTreeLinkDM(const QString& AClassLink);
    ~TnTreeLinkDM() override;
    using TnTreeLink::Filtrar;
    TnTreeLinkDM* Filtrar(const QString& AKeyFields, const QVariant& AKeyValues);
    TnTreeLinkDM* Filtrar(const TnLinkFieldValues* AValue);
    TnLinkFieldValues* Sugerir() const { return FSugerir.get(); }
    TnTreeLinkDM* Sugerir(const QString& AKeyFields, const QVariant& AKeyValues);
    TnTreeLinkDM* Sugerir(const TnLinkFieldValues* AValue);

private:
    std::unique_ptr<TnLinkFieldValues> FSugerir;
};

// A link to a web address (no class).
class TnTreeLinkExterno : public TnTreeLink {
    TARNEX_CLASS(TnTreeLinkExterno, TnTreeLink)
public:
    explicit TnTreeLinkExterno(const QString& ALinkSite);
    TnTreeLinkExterno(const QString& AClassLink, const QString& ALinkSite);
};

// A node with an order index (default 0) and the link it owns (nullptr: none).
class TnTreeNode : public TTreeNode {
    TARNEX_CLASS(TnTreeNode, TTreeNode)
public:
    explicit TnTreeNode(TTreeNodes* AOwner);
    ~TnTreeNode() override;
    Integer OrdemIndex() const { return FOrdemIndex; }
    void SetOrdemIndex(Integer Value) { FOrdemIndex = Value; }
    TnTreeLink* TreeLink() const { return FTreeLink.get(); }
    // Each replaces (and frees) the link the node held, and appends " clique aqui." to the text
    // when the trimmed argument is not empty. The new link is returned for Filtrar / Sugerir.
    TnTreeLinkDP* AddLinkDP(const QString& AClassLink);
    TnTreeLinkDM* AddLinkDM(const QString& AClassLink);
    TnTreeLinkExterno* AddLinkExterno(const QString& ALinkSite);

private:
    template <class TLink>
    TLink* SetLink(std::unique_ptr<TLink> ALink, const QString& AArgument);
    Integer FOrdemIndex = 0;
    std::unique_ptr<TnTreeLink> FTreeLink;
};

class TnTreeNodes : public TTreeNodes {
    TARNEX_CLASS(TnTreeNodes, TTreeNodes)
public:
    explicit TnTreeNodes(TTreeView* AOwner);
};

// Its nodes are TnTreeNode unless OnCreateNodeClass supplies another class; its collection is a
// TnTreeNodes.
class TnTreeView : public TTreeView {
    TARNEX_CLASS(TnTreeView, TTreeView)
public:
    explicit TnTreeView(TComponent* AOwner = nullptr);
    TnTreeNodes* Items() const { return static_cast<TnTreeNodes*>(TTreeView::Items()); }

protected:
    TTreeNode* CreateNode() override;
};
