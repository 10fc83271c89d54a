#pragma once
// What the tests of the two message-list frames share: a scripted service that keeps the file
// requests, an image module of empty lists, the timing log's lines and the reset of the
// utilities the frames touch.
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "core/nUtilArquivo.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Modos.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/ImgList.h"
#include "tests/support/TestUtil.h"
#include "ui/nDMImage_U.h"

namespace testutil {

// The scripted service that also keeps the file requests it was given (the record leaves out
// the default extension and the initial folder).
class TRoteiroArquivos : public TScriptedInteraction {
public:
    std::vector<TFileRequest> Pedidos;

protected:
    std::optional<TFileSelection> DoSelectFiles(const TFileRequest& Request) override {
        Pedidos.push_back(Request);
        return TScriptedInteraction::DoSelectFiles(Request);
    }
};

class TDMImagemTeste : public TnDMImage {
public:
    TImageList* ImageList() const override { return FGeral.get(); }
    TImageList* ImageListDialogo() const override { return FDialogo.get(); }

private:
    std::unique_ptr<TImageList> FGeral = std::make_unique<TImageList>();
    std::unique_ptr<TImageList> FDialogo = std::make_unique<TImageList>();
};

// The lines of the timing log that contain Texto.
inline QStringList LinhasTempo(const QString& Texto) {
    const QString Conteudo = rtl::codepage::Decode(ReadAll(nUtilLogar::LogTempo()->EhLogarFileName()));
    QStringList Linhas;
    for (const QString& Linha : Conteudo.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (Linha.contains(Texto)) {
            Linhas << Linha;
        }
    }
    return Linhas;
}

// File hooks, run modes, parameters and logs back to their defaults.
inline void ReiniciarUtilitarios() {
    nUtilArquivo::ResetarGanchosArquivo();
    nUtilMini::ReiniciarModos();
    rtl::ResetParams();
    nUtilLogar::ReiniciarLogar();
}

}  // namespace testutil
