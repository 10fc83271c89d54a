#pragma once
// TnFraListaMensagem: the flat message list docked at the bottom of a long operation's form. Each
// message goes to the timing log and becomes one list line per text line, with the image of its
// kind and optional extra columns; a hidden frame shows itself (and the splitter above it) when a
// message arrives. The popup copies, saves and opens the file a line names.
//
//   auto* Lista = new TnFraListaMensagem(Form);
//   Lista->SetParent(Form);
//   Lista->SetSplitter(Splitter);                 // shown just above the frame with it
//   Lista->Configurar({"Mensagem", "Arquivo"});
//   Lista->Mensagem(ntMsgAviso, "Sem preço", {"itens.csv"});
//   const QString Texto = Lista->GerarTxtConteudo();   // "Sem preço | itens.csv | " CR LF
#include <QString>

#include "core/nTipos.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "ui/nFra_U.h"

class TMenuItem;
class TSplitter;
class TnListView;
class TnPopupMenu;

class TnFraListaMensagem : public TnFra {
    TARNEX_CLASS(TnFraListaMensagem, TnFra)
public:
    // Named "nFraListaMensagem" (made unique in the owner), 451 x 113, bottom-aligned, with its
    // list view and popup menu.
    explicit TnFraListaMensagem(TComponent* AOwner = nullptr);
    ~TnFraListaMensagem() override;

    // The frame's components, owned by the frame.
    TnListView* nListView;
    TnPopupMenu* nPopupMenu;
    TMenuItem* Ocultar1;
    TMenuItem* N2;
    TMenuItem* Copiar1;
    TMenuItem* CopiarTodos1;
    TMenuItem* CopiarArquivo;
    TMenuItem* N1;
    TMenuItem* GravaremArquivo1;
    TMenuItem* N3;
    TMenuItem* Abrir1;
    TMenuItem* Abrirpasta1;

    // The splitter that follows the frame's visibility; not owned (forgotten when freed).
    TSplitter* Splitter() const { return FSplitter; }
    void SetSplitter(TSplitter* Value);
    // Sets the frame's visibility; the splitter, when assigned, shows just above the frame or
    // hides with it.
    void SetVisible(bool Value) override;

    // Replaces the columns by one automatic-width column per name, in order, each name logged as
    // "Coluna: " + name to the timing log.
    virtual void Configurar(const TnStringArray& _AColunas);
    // Removes every item (one update bracket).
    virtual void LimparListaMensagem();
    // Each overload logs the text, adds it through the list view's AddMensagem (image 0, the
    // given image, or the kind's image; AStrings as the further columns) and shows the frame when
    // hidden.
    virtual void Mensagem(const QString& _AMensagem);
    virtual void Mensagem(Integer _AImageIndex, const QString& _AMensagem);
    virtual void Mensagem(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem);
    virtual void Mensagem(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem,
                          const TnStringArray& _AStrings);
    // Ignored in job, cloud and server runs (nUtil::EhSemDesktop).
    void SetFocus() override;

    // The whole list as text, CR LF after every line: the bare captions when no item has
    // sub-items; otherwise the caption padded to the longest caption, " | ", and each sub-item
    // padded to the longest of its column followed by " | ". An empty list gives "".
    QString GerarTxtConteudo() const;

    // Menu and list handlers.
    void Ocultar1Click(TObject* Sender);
    // The selected item's caption, a tab, and each sub-item followed by a tab.
    void Copiar1Click(TObject* Sender);
    void CopiarTodos1Click(TObject* Sender);
    void GravaremArquivo1Click(TObject* Sender);
    void nPopupMenuPopup(TObject* Sender);
    void Abrir1Click(TObject* Sender);
    void Abrirpasta1Click(TObject* Sender);
    void CopiarArquivoClick(TObject* Sender);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The selected item's caption; empty when none is selected.
    QString LinhaSelecionada() const;
    TMenuItem* NovoItem(const char* Nome, const QString& Caption,
                        void (TnFraListaMensagem::*Click)(TObject*));

    TSplitter* FSplitter = nullptr;
};
