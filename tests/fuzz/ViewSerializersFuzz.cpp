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

// Reads Json into a view made by Criar. A failure must leave the view as it was; otherwise what
// Escrever writes must read back, and the second round must write what it read.
template <class TCriar, class TLer, class TEscrever>
void Verificar(const QString& Json, TCriar Criar, TLer Ler, TEscrever Escrever) {
    TComponent Owner;
    auto* View = Criar(&Owner);
    const QString Antes = Escrever(View);
    try {
        Ler(View, Json);
    } catch (const EnJsonError&) {
        if (Escrever(View) != Antes) {
            std::abort();
        }
        return;
    }
    auto* Outra = Criar(&Owner);
    Ler(Outra, Escrever(View));
    const QString Escrito = Escrever(Outra);
    Ler(View, Escrito);
    if (Escrever(View) != Escrito) {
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
    Verificar(Json, Lista, &TnListViewSerializer::LoadListViewFromJson,
              &TnListViewSerializer::ListViewToJson);
    Verificar(
        Json, Arvore,
        [](TTreeView* T, const QString& J) { TnTreeViewSerializer::LoadTreeViewFromJson(T, J); },
        &TnTreeViewSerializer::TreeViewToJson);
    return 0;
}
