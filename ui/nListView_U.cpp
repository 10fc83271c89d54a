/*
 * Turns a message into list items, one per line. The overload that takes a message kind puts the
 * kind's title in front of the text, looks up its image and passes both to the overload that takes
 * an image index, which does the splitting, the prefixes and the selection. The three switches
 * that shape the captions are published as properties.
 */
#include "ui/nListView_U.h"

#include "core/nUtil/Datas.h"
#include "core/nUtilMini/Textos.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"

namespace nListView_U {
// A value outside the listed kinds falls through the switch to a null string, which would leave ":
// " alone in front of the message.
QString TituloTipoMensagem(TnTipoMensagem Tipo) {
    switch (Tipo) {
        case ntMsgErro:
            return QStringLiteral("Erro");
        case ntMsgAviso:
            return QStringLiteral("Aviso");
        case ntMsgIncosistencia:
            return QStringLiteral("Inconsistência");
        case ntMsgSQL:
            return QStringLiteral("SQL");
        case ntMsgInformacao:
            return QStringLiteral("Informação");
        case ntMsgConfirmacao:
            return QStringLiteral("Confirmação");
        case ntMsgExclusao:
            return QStringLiteral("Exclusão");
        case ntMsgRobo:
            return QStringLiteral("Zuvi");
        case ntMsgRoboAlerta:
            return QStringLiteral("Alerta do Zuvi");
    }
    return QString();
}

// A kind without a case gives -1 instead of an index.
Integer ImagemTipoMensagem(TnTipoMensagem Tipo) {
    switch (Tipo) {
        case ntMsgErro:
            return 9;
        case ntMsgAviso:
            return 89;
        case ntMsgIncosistencia:
            return 90;
        case ntMsgSQL:
            return 96;
        case ntMsgInformacao:
            return 95;
        case ntMsgConfirmacao:
            return 39;
        case ntMsgExclusao:
            return 6;
        case ntMsgRobo:
            return 350;
        case ntMsgRoboAlerta:
            return 352;
    }
    return -1;
}
}  // namespace nListView_U

TARNEX_IMPLEMENT_CLASS(TnListView) {
    P.Boolean("MostrarTutiloMensagem", &TnListView::MostrarTutiloMensagem,
              &TnListView::SetMostrarTutiloMensagem);
    P.Boolean("MostrarNumeroMensagem", &TnListView::MostrarNumeroMensagem,
              &TnListView::SetMostrarNumeroMensagem);
    P.Boolean("MostrarDataHoraMensagem", &TnListView::MostrarDataHoraMensagem,
              &TnListView::SetMostrarDataHoraMensagem);
}

TnListView::TnListView(TComponent* AOwner) : TListView(AOwner) {}

void TnListView::AddMensagem(Integer AImageIndex, const QString& AMensagem, const TnStringArray& AStrings) {
    // Trimming first removes line breaks at both ends, so "falha\r\n" gives one item.
    const TnStringArray Linhas = nUtilMini::StrToStrArray(rtl::Trim(AMensagem), QStringLiteral("\r\n"));
    Items()->BeginUpdate();
    try {
        for (qsizetype I = 0; I < Linhas.size(); ++I) {
            TListItem* Item = Items()->Add();
            Item->SetImageIndex(AImageIndex);
            QString Texto;
            if (FMostrarNumeroMensagem) {
                // Counted after Add, so the number is the item's position in the whole list: two
                // lines added to a list of three items get 4 and 5.
                Texto += QString::number(Items()->Count()) + u' ';
            }
            if (FMostrarDataHoraMensagem) {
                Texto += rtl::DateTimeToStr(nUtil::DataHoraAtual()) + u' ';
            }
            Item->SetCaption(Texto + Linhas.at(I));
            if (I == 0) {
                for (const QString& S : AStrings) {
                    Item->SubItems()->Add(S);
                }
            }
        }
        // The check covers a list that is still empty because the split gave no lines.
        if (Items()->Count() > 0) {
            Items()->Item(Items()->Count() - 1)->SetSelected(true);
        }
    } catch (...) {
        // Ends the update on failure too, so BeginUpdate is never left open.
        Items()->EndUpdate();
        throw;
    }
    Items()->EndUpdate();
}

void TnListView::AddMensagem(TnTipoMensagem AnTipoMensagem, const QString& AMensagem,
                             const TnStringArray& AStrings) {
    // The title joins the text before the split, so the first line alone carries it, after the
    // number and date.
    const QString Mensagem = FMostrarTutiloMensagem ? nListView_U::TituloTipoMensagem(AnTipoMensagem) +
                                                          QStringLiteral(": ") + AMensagem
                                                    : AMensagem;
    AddMensagem(nListView_U::ImagemTipoMensagem(AnTipoMensagem), Mensagem, AStrings);
}

void TnListView::AutoSizeRecalc() {
    DoAutoSize();
}
