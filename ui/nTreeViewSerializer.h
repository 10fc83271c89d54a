#pragma once
// TnTreeViewSerializer: the nodes of a tree view as a JSON array of node objects (text, web icon
// class of the image, expansion state, link, children), and nodes back from such text.
//
//   [{"text":"P","icon":"glyphicon glyphicon-warning-sign","state":{"opened":true},
//     "TreeLink":{"ClassLink":"TnDMCliente","Type":"TnTreeLinkDM",
//                 "Filtrar":{"KeyFields":"CODIGO","KeyValues":[12]},
//                 "Sugerir":{"KeyFields":"","KeyValues":[]}},
//     "nodes":[...]}]
//
// "TreeLink" shows only on linked nodes ("Sugerir" only for data-module links; the web address is
// never written), "nodes" only on nodes with children. KeyValues are always an array: Null gives
// [], a single value a one-element array; numbers stay numbers, dates are written as ISO text
// ("2024-05-01", "2024-05-01T10:20:30", with ".zzz" when there are milliseconds).
//
// Reading (see nListViewSerializer.h for parsing and lenient members) takes "text", "icon" and
// "nodes" only: loaded nodes have no links, keep the tree's default expansion and their selected
// image.
#include <QString>

#include "core/nTipos.h"
#include "platform/rtl/Types.h"
#include "ui/nListViewSerializer.h"

class TTreeNode;
class TTreeView;

class TnTreeViewSerializer {
public:
    TnTreeViewSerializer() = delete;
    // Every node must be a TnTreeNode (EInvalidCast otherwise).
    static QString TreeViewToJson(const TTreeView* ATreeView);
    // Clears the tree first.
    static void LoadTreeViewFromJson(TTreeView* ATreeView, const QString& AJson);
    static void LoadTreeViewFromJson(TTreeView* ATreeView, const QString& AJson, bool ALimparTreeView);
    // The top-level objects become children of ATreeNodePai (nullptr: top-level nodes). An array
    // document gives one node per object in it, an object document one node.
    static void LoadTreeViewFromJson(TTreeView* ATreeView, const QString& AJson, bool ALimparTreeView,
                                     TTreeNode* ATreeNodePai);
    // The icon class of a message image; "glyphicon glyphicon-cloud" for any other image.
    static QString GetIconName(Integer AIndex);
    // The image of an icon class (exact comparison); 39 for any other text.
    static Integer GetImageIndex(const QString& AIconName);
    // The message kind of an image; ntMsgConfirmacao for any other image.
    static TnTipoMensagem GetTipoMensagem(Integer AImageIndex);
};
