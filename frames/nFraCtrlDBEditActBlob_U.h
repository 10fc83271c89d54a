#pragma once
// The blob file frame: the edit holds a file's name, a blob field of the same record (the
// definition's "CampoBlob", else FOTOGRANDE) its bytes. The button's menu imports files (one
// record each), exports, clears, opens the file with the desktop's program, or prints it.
//
//   auto* Fra = new TnFraCtrlDBEditActBlob(Form);
//   Fra->SetDataSource(dsAnexos);
//   Fra->SetarField(QStringLiteral("NOMEARQ"));
//   Fra->SetFiltroArquivos("XML|*.xml");
#include <QString>
#include <memory>

#include "frames/nFraCtrlEditAcao_U.h"

class TBlobField;
class TFieldDataLink;
class TMenuItem;
class TnLabel;
class TnPopupMenu;

class TnFraCtrlDBEditActBlob : public TnFraCtrlDBEditAcao {
    TARNEX_CLASS(TnFraCtrlDBEditActBlob, TnFraCtrlDBEditAcao)
public:
    explicit TnFraCtrlDBEditActBlob(TComponent* AOwner = nullptr);
    ~TnFraCtrlDBEditActBlob() override;
    // The base's, then the content label follows the content field.
    void Configurar() override;
    // Pops the menu up at the button's lower left corner.
    void nSBtnExecClick(TObject* Sender) override;
    void Importar1Click(TObject* Sender);
    void Exportar1Click(TObject* Sender);
    void Limpar1Click(TObject* Sender);
    void Abrir1Click(TObject* Sender);
    void Imprimir1Click(TObject* Sender);

    // The content field, found once; the dataset's error for a missing name, EDatabaseError for
    // a field that is no blob.
    TBlobField* CampoBlob();
    // Empty: "PDF|*.pdf|Jpeg|*.jpg;*.jpeg|Bitmap|*.bmp|Todos|*.*" and "pdf".
    const QString& FiltroArquivos() const { return FFiltroArquivos; }
    void SetFiltroArquivos(const QString& Value) { FFiltroArquivos = Value; }
    const QString& ExtensaoDefault() const { return FExtensaoDefault; }
    void SetExtensaoDefault(const QString& Value) { FExtensaoDefault = Value; }
    // The file Abrir and Imprimir write: the stored name's last component in the private
    // temporary folder (mode 0700).
    QString ArquivoTemporario();

    // Shows the content field's display text.
    TnLabel* DBTextInfo = nullptr;
    TnPopupMenu* nPopupMenuMais = nullptr;
    TMenuItem* Importar1 = nullptr;
    TMenuItem* Exportar1 = nullptr;
    TMenuItem* Limpar1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* Abrir1 = nullptr;
    TMenuItem* Imprimir1 = nullptr;

protected:
    void FrameResize() override;

private:
    QString Filtro() const;
    QString Extensao() const;
    void MostrarInfo(TObject* Sender);

    TBlobField* FCampoBlob = nullptr;
    QString FExtensaoDefault;
    QString FFiltroArquivos;
    std::unique_ptr<TFieldDataLink> FInfoLink;
};
