#pragma once
// The frames that edit one right each, one class per right type, and the tree image of a value.
// The rights editor creates one frame of every registered type, writes the selected node's value
// into Direito and reads it back when the frame calls OnChangeDados.
//
//   auto* Fra = new TnFraDirUsuCadastro(Form);
//   Fra->OnChangeDados = MakeEvent(this, &TEditor::Mudou);
//   Fra->SetDireito(&Valor);                      // the controls follow; no OnChangeDados
//   Fra->Direito()->AsInteger();                  // 40 after ticking insert and delete
//   nFraDireitoUsuario_U::PegarImagem(Fra->ClassType(), Fra->Direito());   // 141
//
// Common rights: 1 not specified, 2 none, 4 read, bits 8/16/32 insert/update/delete, 56 full.
// Images are indexes of the shared image list (ui/nDMImage_U.h).
#include <QString>
#include <memory>

#include "platform/classes/Events.h"
#include "ui/nFra_U.h"
#include "users/nDadosDireito_U.h"

class TnCheckBox;
class TnGroupBox;
class TnMemo;
class TnRadioButton;
class TnRadioGroup;
class TnFraControle;

class TnFraDireitoUsuario : public TnFra {
    TARNEX_CLASS(TnFraDireitoUsuario, TnFra)
public:
    explicit TnFraDireitoUsuario(TComponent* AOwner = nullptr)
        : TnFraDireitoUsuario(AOwner, &TnDadosDirWord::ClasseDados) {}
    ~TnFraDireitoUsuario() override;

    // Brings the value up to date from the controls first.
    TnDadosDireito* Direito();
    // Copies the value (nil: not specified) and shows it, without notifying.
    void SetDireito(const TnDadosDireito* Value);
    // The last value written was nil (a folder whose rights differ).
    bool DireitoEhNil() const { return FDireitoEhNil; }

    bool PodeAlterar() const { return FPodeAlterar; }
    void SetPodeAlterar(bool Value) { FPodeAlterar = Value; }

    // The controls' change event: DoChangeDados while PodeAlterar.
    void DoChangeEvent(TObject* Sender);

    // 89 for nil or a value not specified, else 39.
    static Integer PegarImagem(const TnDadosDireito* AValor);

    TNotifyEvent OnChangeDados;

protected:
    // ADados: the class of the frame's own value.
    TnFraDireitoUsuario(TComponent* AOwner, TnDadosDireitoClass ADados);

    virtual void DoChangeDados(TObject* Sender);
    // Controls -> value, value -> controls (called with PodeAlterar false).
    virtual void AtualizarDireito() {}
    virtual void AtualizarControl() {}
    // Runs F with PodeAlterar false, restoring it afterwards.
    template <class F>
    void SemNotificar(F&& Fn) {
        const bool Antes = FPodeAlterar;
        FPodeAlterar = false;
        struct TRestaurar {
            bool& P;
            bool V;
            ~TRestaurar() { P = V; }
        } R{FPodeAlterar, Antes};
        Fn();
    }

    std::unique_ptr<TnDadosDireito> FDireito;

private:
    bool FPodeAlterar = false;
    bool FDireitoEhNil = false;
};

// Not informed / none / full.
class TnFraDirUsuLogico : public TnFraDireitoUsuario {
    TARNEX_CLASS(TnFraDirUsuLogico, TnFraDireitoUsuario)
public:
    explicit TnFraDirUsuLogico(TComponent* AOwner = nullptr);
    TnRadioGroup* rgpLogico = nullptr;
    // 1 -> 143, 2 -> 134, 56 -> 135, else the base rule.
    static Integer PegarImagem(const TnDadosDireito* AValor);

protected:
    void AtualizarDireito() override;
    void AtualizarControl() override;
};

// The same with "&Não" and "&Sim".
class TnFraDirUsuSimNao : public TnFraDirUsuLogico {
    TARNEX_CLASS(TnFraDirUsuSimNao, TnFraDirUsuLogico)
public:
    explicit TnFraDirUsuSimNao(TComponent* AOwner = nullptr);
};

// A data-entry right: not informed, none, read, full, or any of insert, update and delete.
class TnFraDirUsuCadastro : public TnFraDireitoUsuario {
    TARNEX_CLASS(TnFraDirUsuCadastro, TnFraDireitoUsuario)
public:
    explicit TnFraDirUsuCadastro(TComponent* AOwner = nullptr);
    TnGroupBox* gboxCadastro = nullptr;
    TnRadioButton* rbtnCadNao = nullptr;
    TnRadioButton* rbtnCadNenhum = nullptr;
    TnRadioButton* rbtnCadLeitura = nullptr;
    TnCheckBox* cboxCadInclusao = nullptr;
    TnCheckBox* cboxCadAtualizacao = nullptr;
    TnCheckBox* cboxCadExclusao = nullptr;
    TnRadioButton* rbtnCadTotal = nullptr;
    // 1 143, 2 134, 4 136, 8 137, 16 138, 32 139, 56 135; then 140 (8+16), 141 (8+32),
    // 142 (16+32), else the base rule.
    static Integer PegarImagem(const TnDadosDireito* AValor);

protected:
    void DoChangeDados(TObject* Sender) override;
    void AtualizarDireito() override;
    void AtualizarControl() override;

private:
    void Desmarcar(bool ARadios, bool ACaixas);
};

// The company-filter lines of a group.
class TnFraDirUsuInclusao : public TnFraDireitoUsuario {
    TARNEX_CLASS(TnFraDirUsuInclusao, TnFraDireitoUsuario)
public:
    explicit TnFraDirUsuInclusao(TComponent* AOwner = nullptr);
    TnMemo* nMemo = nullptr;
    QString IntDireito() const;
    void SetIntDireito(const QString& Value);

protected:
    void AtualizarDireito() override;
    void AtualizarControl() override;
};

// An activity code in a field frame "CodigoAtividade" from the field dictionary; a dictionary
// without that field fails the creation.
class TnFraTempoAtividade : public TnFraDireitoUsuario {
    TARNEX_CLASS(TnFraTempoAtividade, TnFraDireitoUsuario)
public:
    explicit TnFraTempoAtividade(TComponent* AOwner = nullptr);
    // The field frames, in order.
    TnFraControle* Campo(int AIndice) const;

protected:
    TnFraTempoAtividade(TComponent* AOwner, TnDadosDireitoClass ADados, const QStringList& ACampos);
    // One 16-bit input parameter per name, their frames from the dictionary.
    virtual void CriarControls(const QStringList& ACampos);
    void AtualizarDireito() override;
    void AtualizarControl() override;
    // The frame's text as an integer: -1 when it is none.
    static Integer TextoInteiro(const TnFraControle* AFra);
};

// An activity and a report-form type: "CodigoAtividade", then "CodigoTipoForm"; -1 is empty.
class TnFraTempoAtividadeTipoForm : public TnFraTempoAtividade {
    TARNEX_CLASS(TnFraTempoAtividadeTipoForm, TnFraTempoAtividade)
public:
    explicit TnFraTempoAtividadeTipoForm(TComponent* AOwner = nullptr);

protected:
    void AtualizarDireito() override;
    void AtualizarControl() override;
};

namespace nFraDireitoUsuario_U {
using TPegarImagem = Integer (*)(const TnDadosDireito* AValor);
// The image rule of a frame class: its own or its nearest ancestor's; the base rule for nil or a
// class that is no rights frame.
Integer PegarImagem(TClass AFrame, const TnDadosDireito* AValor);
// Gives a frame class its image rule (the classes above are registered).
void RegistrarImagem(TClass AFrame, TPegarImagem ARegra);
}  // namespace nFraDireitoUsuario_U
