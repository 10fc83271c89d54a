/*
 * Shows or hides a frame together with its splitter, ties a popup menu to a control and carries
 * out the menu's actions on a message line. Each action on a line works out the file name again
 * through ArquivoDaLinha, so none depends on AjustarItensArquivo having run before. The menu link
 * lives in a Qt connection bound to the control's widget.
 */
#include "ui/nUtilListaMensagem.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "core/nUtilArquivo.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"

namespace nUtilListaMensagem {

void MostrarComSplitter(TControl* Frame, TSplitter* Splitter, bool Value) {
    if (Frame == nullptr) {
        return;
    }
    Frame->TControl::SetVisible(Value);
    if (Splitter == nullptr) {
        return;
    }
    if (Value) {
        // Unaligned first, so that the Top set below decides the place. With the frame at 300 and
        // a splitter height of 5, the splitter goes to 295 and is then aligned again from there.
        Splitter->SetAlign(alNone);
        Splitter->SetVisible(true);
        Splitter->SetTop(Frame->Top() - Splitter->Height());
        Splitter->SetAlign(Frame->Align());
    } else {
        Splitter->SetVisible(false);
    }
}

void LigarMenuPopup(TControl* Controle, TPopupMenu* Menu) {
    QWidget* Widget = Controle != nullptr ? Controle->Widget() : nullptr;
    if (Widget == nullptr || Menu == nullptr) {
        return;
    }
    // The menu's Qt object tells whether the menu still lives.
    const QPointer<QMenu> Vivo(Menu->QtMenu());
    Widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The widget is also the context object, so Qt drops the connection when the widget is
    // destroyed and the captured Widget is never used after that. Each call adds a connection, so
    // a control should be linked once.
    QObject::connect(Widget, &QWidget::customContextMenuRequested, Widget,
                     [Widget, Menu, Vivo](const QPoint& Pos) {
                         // Vivo is tested first because Menu is a plain pointer that must not be
                         // touched once the menu is gone.
                         if (Vivo.isNull() || !Menu->AutoPopup()) {
                             return;
                         }
                         // A scroll area reports the position in its viewport.
                         const auto* Area = qobject_cast<const QAbstractScrollArea*>(Widget);
                         const QPoint Global =
                             Area != nullptr ? Area->viewport()->mapToGlobal(Pos) : Widget->mapToGlobal(Pos);
                         Menu->Popup(Global.x(), Global.y());
                     });
}

QString ArquivoDaLinha(const QString& Linha) {
    return nUtilArquivo::PegarArquivoDoTexto(Linha);
}

void AjustarItensArquivo(const QString& Linha, TMenuItem* Abrir, TMenuItem* AbrirPasta,
                         TMenuItem* CopiarArquivo) {
    const bool Existe = !ArquivoDaLinha(Linha).isEmpty();
    for (TMenuItem* Item : {Abrir, AbrirPasta, CopiarArquivo}) {
        if (Item != nullptr) {
            Item->SetVisible(Existe);
        }
    }
}

void AbrirArquivoDaLinha(const QString& Linha) {
    nUtilArquivo::AbrirArquivo(ArquivoDaLinha(Linha));
}

void AbrirPastaDaLinha(const QString& Linha) {
    nUtilArquivo::AbrirPastaArquivo(ArquivoDaLinha(Linha));
}

void CopiarArquivoDaLinha(const QString& Linha) {
    CopiarTexto(ArquivoDaLinha(Linha));
}

void CopiarTexto(const QString& Texto) {
    rtl::Clipboard().SetAsText(Texto);
}

bool GravarTextoEmArquivo(const QString& Texto) {
    QString Arquivo;
    if (!nUtilArquivo::SelecionarArquivo(Arquivo, QString::fromUtf8(FiltroGravarArquivo),
                                         QStringLiteral("txt"), QString::fromUtf8(TituloGravarArquivo),
                                         QString(), false)) {
        return false;
    }
    TStringList Lista;
    Lista.SetText(Texto);
    return nUtilArquivo::SalvarListaArquivo(Lista, Arquivo, QStringLiteral(".txt"));
}

}  // namespace nUtilListaMensagem
