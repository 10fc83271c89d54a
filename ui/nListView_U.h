#pragma once
// TnListView: the list of the message-list frame. AddMensagem adds one item per line of a message,
// with the image of its kind and, when switched on, the kind's title, the line number and the
// current date and time in front; AutoSizeRecalc shares the free width among the columns with
// AutoSize.
//
//   Lista->SetMostrarNumeroMensagem(true);
//   Lista->AddMensagem(ntMsgErro, "falha\r\nlinha 2", {"a", "b"});   // "1 Erro: falha", "2 linha 2"
#include <QString>

#include "core/nTipos.h"
#include "platform/widgets/ListView.h"

namespace nListView_U {
// The title and the image index (in the framework's shared image list) of a message kind.
QString TituloTipoMensagem(TnTipoMensagem Tipo);
Integer ImagemTipoMensagem(TnTipoMensagem Tipo);
}  // namespace nListView_U

class TnListView : public TListView {
    TARNEX_CLASS(TnListView, TListView)
public:
    explicit TnListView(TComponent* AOwner = nullptr);
    bool MostrarTutiloMensagem() const { return FMostrarTutiloMensagem; }
    void SetMostrarTutiloMensagem(bool Value) { FMostrarTutiloMensagem = Value; }
    bool MostrarNumeroMensagem() const { return FMostrarNumeroMensagem; }
    void SetMostrarNumeroMensagem(bool Value) { FMostrarNumeroMensagem = Value; }
    bool MostrarDataHoraMensagem() const { return FMostrarDataHoraMensagem; }
    void SetMostrarDataHoraMensagem(bool Value) { FMostrarDataHoraMensagem = Value; }

    // One item per line of the trimmed message (lines end at CR LF), with the image index; the
    // first gets AStrings as its sub-items. The last item of the list is then selected.
    void AddMensagem(Integer AImageIndex, const QString& AMensagem, const TnStringArray& AStrings = {});
    // The kind's image, and its title and ": " in front when MostrarTutiloMensagem is on.
    void AddMensagem(TnTipoMensagem AnTipoMensagem, const QString& AMensagem,
                     const TnStringArray& AStrings = {});
    // Shares the client width left by the other columns among the AutoSize columns (the first
    // takes the remainder); a column whose limits refuse its share keeps its width and the rest is
    // shared again.
    void AutoSizeRecalc();

private:
    bool FMostrarTutiloMensagem = false;
    bool FMostrarNumeroMensagem = false;
    bool FMostrarDataHoraMensagem = false;
};
