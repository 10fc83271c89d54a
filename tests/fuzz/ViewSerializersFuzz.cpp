// Fuzzes the JSON readers of the list and tree serializers. Every failure must be EnJsonError
// and leave the view as it was; what a reader accepts must write out as JSON that reads back
// without error, and from the second round on (a node without an icon is written with the
// "other" icon, which reads back as image 39) writing and reading again changes nothing.
// Run with ASAN_OPTIONS=detect_leaks=0: the font library keeps what it allocates at start-up.
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/classes/Component.h"
#include "platform/widgets/ListView.h"
#include "ui/nListViewSerializer.h"
#include "ui/nTreeViewSerializer.h"
#include "ui/nTreeView_U.h"

namespace {
TListView* Lista(TComponent* Owner) {
    auto* View = new TListView(Owner);
    View->SetViewStyle(vsReport);
    View->Columns()->Add()->SetCaption(QStringLiteral("A"));
    View->Columns()->Add()->SetCaption(QStringLiteral("B"));
    View->Items()->Add()->SetCaption(QStringLiteral("antes"));
    return View;
}

TnTreeView* Arvore(TComponent* Owner) {
    auto* Tree = new TnTreeView(Owner);
    Tree->Items()->AddChild(nullptr, QStringLiteral("antes"))->SetImageIndex(9);
    return Tree;
}

void ListaInteira(const QString& Json) {
    TComponent Owner;
    TListView* View = Lista(&Owner);
    const QString Antes = TnListViewSerializer::ListViewToJson(View);
    try {
        TnListViewSerializer::LoadListViewFromJson(View, Json);
    } catch (const EnJsonError&) {
        if (TnListViewSerializer::ListViewToJson(View) != Antes) {
            std::abort();
        }
        return;
    }
    const QString Escrito = TnListViewSerializer::ListViewToJson(View);
    TListView* Outra = Lista(&Owner);
    TnListViewSerializer::LoadListViewFromJson(Outra, Escrito);
    if (TnListViewSerializer::ListViewToJson(Outra) != Escrito) {
        std::abort();
    }
}

void ArvoreInteira(const QString& Json) {
    TComponent Owner;
    TnTreeView* Tree = Arvore(&Owner);
    const QString Antes = TnTreeViewSerializer::TreeViewToJson(Tree);
    try {
        TnTreeViewSerializer::LoadTreeViewFromJson(Tree, Json);
    } catch (const EnJsonError&) {
        if (TnTreeViewSerializer::TreeViewToJson(Tree) != Antes) {
            std::abort();
        }
        return;
    }
    TnTreeView* Outra = Arvore(&Owner);
    TnTreeViewSerializer::LoadTreeViewFromJson(Outra, TnTreeViewSerializer::TreeViewToJson(Tree));
    const QString Escrito = TnTreeViewSerializer::TreeViewToJson(Outra);
    TnTreeViewSerializer::LoadTreeViewFromJson(Tree, Escrito);
    if (TnTreeViewSerializer::TreeViewToJson(Tree) != Escrito) {
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static int Argc = 1;
    static char Name[] = "tarnex_fuzz_view_serializers";
    static char* Argv[] = {Name, nullptr};
    static QApplication* App = (qputenv("QT_QPA_PLATFORM", "offscreen"), new QApplication(Argc, Argv));
    (void)App;
    const QString Json = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    ListaInteira(Json);
    ArvoreInteira(Json);
    return 0;
}
