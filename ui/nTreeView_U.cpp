/*
 * Builds the links, the nodes that own them and the view that creates those nodes. The AddLink
 * methods of a node pass a new link to SetLink, which stores it and hands it back under its own
 * type, so that the caller can chain Filtrar or Sugerir on it. Those setters write into key
 * objects that the link creates in its constructor and frees with itself, so a chained pointer is
 * valid only while the node keeps that link. The view hands its base a factory for the node
 * collection and supplies the nodes through CreateNode.
 */
#include "ui/nTreeView_U.h"

// --- Links ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnTreeLink) {}

TnTreeLink::TnTreeLink(const QString& AClassLink, const QString& ALinkSite)
    : FClassLink(AClassLink.trimmed()),
      FLinkSite(ALinkSite.trimmed()),
      FFiltrar(std::make_unique<TnLinkFieldValues>()) {}

TnTreeLink::~TnTreeLink() = default;

TARNEX_IMPLEMENT_CLASS(TnTreeLinkDP) {}

TnTreeLinkDP::TnTreeLinkDP(const QString& AClassLink, const QString& ALinkSite)
    : TnTreeLink(AClassLink, ALinkSite) {}

// The call without arguments is the inherited getter, made visible by the using declaration, so
// this fills the link's own key object and does not call itself.
TnTreeLinkDP* TnTreeLinkDP::Filtrar(const QString& AKeyFields, const QVariant& AKeyValues) {
    Filtrar()->KeyFields(AKeyFields)->KeyValues(AKeyValues);
    return this;
}

TnTreeLinkDP* TnTreeLinkDP::Filtrar(const TnLinkFieldValues* AValue) {
    Filtrar()->Assign(AValue);
    return this;
}

TARNEX_IMPLEMENT_CLASS(TnTreeLinkDM) {}

TnTreeLinkDM::TnTreeLinkDM(const QString& AClassLink)
    : TnTreeLink(AClassLink, QString()), FSugerir(std::make_unique<TnLinkFieldValues>()) {}

TnTreeLinkDM::~TnTreeLinkDM() = default;

TnTreeLinkDM* TnTreeLinkDM::Filtrar(const QString& AKeyFields, const QVariant& AKeyValues) {
    Filtrar()->KeyFields(AKeyFields)->KeyValues(AKeyValues);
    return this;
}

TnTreeLinkDM* TnTreeLinkDM::Filtrar(const TnLinkFieldValues* AValue) {
    Filtrar()->Assign(AValue);
    return this;
}

TnTreeLinkDM* TnTreeLinkDM::Sugerir(const QString& AKeyFields, const QVariant& AKeyValues) {
    FSugerir->KeyFields(AKeyFields)->KeyValues(AKeyValues);
    return this;
}

TnTreeLinkDM* TnTreeLinkDM::Sugerir(const TnLinkFieldValues* AValue) {
    FSugerir->Assign(AValue);
    return this;
}

TARNEX_IMPLEMENT_CLASS(TnTreeLinkExterno) {}

TnTreeLinkExterno::TnTreeLinkExterno(const QString& ALinkSite) : TnTreeLink(QString(), ALinkSite) {}

TnTreeLinkExterno::TnTreeLinkExterno(const QString& AClassLink, const QString& ALinkSite)
    : TnTreeLink(AClassLink, ALinkSite) {}

// --- Nodes ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnTreeNode) {}

TnTreeNode::TnTreeNode(TTreeNodes* AOwner) : TTreeNode(AOwner) {}

TnTreeNode::~TnTreeNode() = default;

template <class TLink>
TLink* TnTreeNode::SetLink(std::unique_ptr<TLink> ALink, const QString& AArgument) {
    // The raw pointer is taken before the move, because ALink is empty afterwards and FTreeLink
    // knows only the base type.
    TLink* Link = ALink.get();
    FTreeLink = std::move(ALink);
    // AArgument decides only about the suffix; a link with a blank class or address is stored all
    // the same.
    if (!AArgument.trimmed().isEmpty()) {
        SetText(Text() + QStringLiteral(" clique aqui."));
    }
    return Link;
}

TnTreeLinkDP* TnTreeNode::AddLinkDP(const QString& AClassLink) {
    return SetLink(std::make_unique<TnTreeLinkDP>(AClassLink), AClassLink);
}

TnTreeLinkDM* TnTreeNode::AddLinkDM(const QString& AClassLink) {
    return SetLink(std::make_unique<TnTreeLinkDM>(AClassLink), AClassLink);
}

TnTreeLinkExterno* TnTreeNode::AddLinkExterno(const QString& ALinkSite) {
    return SetLink(std::make_unique<TnTreeLinkExterno>(ALinkSite), ALinkSite);
}

TARNEX_IMPLEMENT_CLASS(TnTreeNodes) {}

TnTreeNodes::TnTreeNodes(TTreeView* AOwner) : TTreeNodes(AOwner) {}

// --- View -----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnTreeView) {}

TnTreeView::TnTreeView(TComponent* AOwner)
    : TTreeView(AOwner, [](TTreeView* View) { return std::make_unique<TnTreeNodes>(View); }) {}

TTreeNode* TnTreeView::CreateNode() {
    // The default goes in first, so a handler that leaves NodeClass alone still gets a TnTreeNode;
    // one that empties it gets the same class through the fallback below.
    TTreeNodeClass NodeClass = [](TTreeNodes* Owner) -> TTreeNode* { return new TnTreeNode(Owner); };
    if (OnCreateNodeClass) {
        OnCreateNodeClass(this, NodeClass);
    }
    return NodeClass ? NodeClass(TTreeView::Items()) : new TnTreeNode(TTreeView::Items());
}
