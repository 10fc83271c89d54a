/*
 * Moves one user right between a value object and the controls that edit it. SetDireito copies a
 * value into the frame's own FDireito and has AtualizarControl show it; Direito() has
 * AtualizarDireito read the controls back into that same object. Clicks and edits reach
 * DoChangeEvent, which hands them on to DoChangeDados and OnChangeDados while FPodeAlterar is set.
 * Descendants supply AtualizarDireito and AtualizarControl as a pair that must agree on one
 * encoding. Separately, a table keyed by frame class finds the image number of a right without
 * needing a frame instance.
 */
#include "users/nFraDireitoUsuario_U.h"

#include <map>

#include "frames/nFraControle_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/Params.h"
#include "platform/widgets/Graphics.h"
#include "ui/nCheckBox_U.h"
#include "ui/nGroupBox_U.h"
#include "ui/nMemo_U.h"
#include "ui/nRadioButton_U.h"
#include "ui/nRadioGroup_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraDireitoUsuario) {}
TARNEX_IMPLEMENT_CLASS(TnFraDirUsuLogico) {}
TARNEX_IMPLEMENT_CLASS(TnFraDirUsuSimNao) {}
TARNEX_IMPLEMENT_CLASS(TnFraDirUsuCadastro) {}
TARNEX_IMPLEMENT_CLASS(TnFraDirUsuInclusao) {}
TARNEX_IMPLEMENT_CLASS(TnFraTempoAtividade) {}
TARNEX_IMPLEMENT_CLASS(TnFraTempoAtividadeTipoForm) {}

namespace {

// A function-local static, so the map is built on first use and exists when RegrasRegistradas
// fills it during static initialization.
std::map<TClass, nFraDireitoUsuario_U::TPegarImagem>& Regras() {
    static std::map<TClass, nFraDireitoUsuario_U::TPegarImagem> R;
    return R;
}

// Only classes with a rule of their own are entered; a descendant such as TnFraDirUsuSimNao gets
// the nearest ancestor's rule through the walk in PegarImagem. A frame class that gains its own
// static PegarImagem needs an entry here, or the ancestor's rule keeps being used.
[[maybe_unused]] const bool RegrasRegistradas = [] {
    nFraDireitoUsuario_U::RegistrarImagem(TnFraDireitoUsuario::StaticClass(), &TnFraDireitoUsuario::PegarImagem);
    nFraDireitoUsuario_U::RegistrarImagem(TnFraDirUsuLogico::StaticClass(), &TnFraDirUsuLogico::PegarImagem);
    nFraDireitoUsuario_U::RegistrarImagem(TnFraDirUsuCadastro::StaticClass(), &TnFraDirUsuCadastro::PegarImagem);
    return true;
}();

// Null for a null value and for text or double values, which sends the callers to the base rule.
// TnDadosDirWord2 also matches, being derived from TnDadosDirWord.
const TnDadosDirWord* ComoWord(const TnDadosDireito* AValor) {
    return dynamic_cast<const TnDadosDirWord*>(AValor);
}

}  // namespace

namespace nFraDireitoUsuario_U {

// A second registration for the same class replaces the first.
void RegistrarImagem(TClass AFrame, TPegarImagem ARegra) {
    Regras()[AFrame] = ARegra;
}

// Walks from the frame's class up through its parents and stops at the first rule, so the most
// derived one wins. A nil AFrame, as a type registered without a frame has, skips the loop and
// gets the base rule.
Integer PegarImagem(TClass AFrame, const TnDadosDireito* AValor) {
    for (TClass C = AFrame; C != nullptr; C = C->ClassParent()) {
        auto It = Regras().find(C);
        if (It != Regras().end()) {
            return It->second(AValor);
        }
    }
    return TnFraDireitoUsuario::PegarImagem(AValor);
}

}  // namespace nFraDireitoUsuario_U

// ---- Base ---------------------------------------------------------------------------------------

TnFraDireitoUsuario::TnFraDireitoUsuario(TComponent* AOwner, TnDadosDireitoClass ADados) : TnFra(AOwner) {
    // ADados must not be null. The object created here fixes the value class for the frame, since
    // SetDireito copies into it instead of replacing it; the static_casts in the descendants rely
    // on that class.
    FDireito.reset(ADados->Criar());
    FPodeAlterar = true;
}

TnFraDireitoUsuario::~TnFraDireitoUsuario() = default;

// Reads the controls first, so the result reflects what is on screen. The pointer is never null,
// even after SetDireito(nullptr), and stays owned by the frame; a later SetDireito changes the
// same object.
TnDadosDireito* TnFraDireitoUsuario::Direito() {
    SemNotificar([this] { AtualizarDireito(); });
    return FDireito.get();
}

void TnFraDireitoUsuario::SetDireito(const TnDadosDireito* Value) {
    // Stored before AtualizarControl runs, which asks DireitoEhNil() to tell a missing value (no
    // option chosen) from a not-specified one (first option chosen).
    FDireitoEhNil = Value == nullptr;
    if (Value != nullptr) {
        // Copies the value only, so Tipo and KeyHash of the source do not travel with it; a caller
        // that needs them has to keep them itself.
        FDireito->AssignDados(*Value);
    } else {
        FDireito->SetNaoEspecificado();
    }
    SemNotificar([this] { AtualizarControl(); });
}

// The handler the controls are wired to. It calls the virtual DoChangeDados, which lets a frame
// adjust its controls before OnChangeDados is raised.
void TnFraDireitoUsuario::DoChangeEvent(TObject* Sender) {
    if (FPodeAlterar) {
        DoChangeDados(Sender);
    }
}

void TnFraDireitoUsuario::DoChangeDados(TObject* Sender) {
    if (OnChangeDados) {
        OnChangeDados(Sender);
    }
}

// The fallback of the other rules. EhNaoEspecificado is virtual, so each value class applies its
// own marker: 65535 in a TnDadosDirWord2 gives 89, an activity code of 12 gives 39.
Integer TnFraDireitoUsuario::PegarImagem(const TnDadosDireito* AValor) {
    return AValor == nullptr || AValor->EhNaoEspecificado() ? 89 : 39;
}

// ---- Not informed / none / full -----------------------------------------------------------------

TnFraDirUsuLogico::TnFraDirUsuLogico(TComponent* AOwner) : TnFraDireitoUsuario(AOwner) {
    SetBounds(Left(), Top(), 162, 66);
    rgpLogico = new TnRadioGroup(this);
    rgpLogico->SetName(QStringLiteral("rgpLogico"));
    rgpLogico->SetParent(this);
    rgpLogico->SetAlign(alClient);
    rgpLogico->SetCaption(QStringLiteral("Lógico"));
    // The position of each item is its meaning: AtualizarDireito and AtualizarControl map index 0
    // to 1, index 1 to 2 and index 2 to 56.
    for (const char* Item : {"Não &Informado", "&Nenhum", "&Total"}) {
        rgpLogico->Items()->Add(QString::fromUtf8(Item));
    }
    rgpLogico->OnClick = MakeEvent(static_cast<TnFraDireitoUsuario*>(this), &TnFraDireitoUsuario::DoChangeEvent);
}

Integer TnFraDirUsuLogico::PegarImagem(const TnDadosDireito* AValor) {
    if (const TnDadosDirWord* W = ComoWord(AValor)) {
        switch (W->Direito) {
            case 1:
                return 143;
            case 2:
                return 134;
            case 56:
                return 135;
            default:
                break;
        }
    }
    return TnFraDireitoUsuario::PegarImagem(AValor);
}

void TnFraDirUsuLogico::AtualizarDireito() {
    auto* W = static_cast<TnDadosDirWord*>(FDireito.get());
    switch (rgpLogico->ItemIndex()) {
        case 0:
            W->Direito = 1;
            break;
        case 1:
            W->Direito = 2;
            break;
        case 2:
            W->Direito = 56;
            break;
        // With nothing selected the value stays as loaded: a right of 4 has no option here, shows
        // as index -1 and is still 4 when read back.
        default:
            break;
    }
}

void TnFraDirUsuLogico::AtualizarControl() {
    const auto* W = static_cast<const TnDadosDirWord*>(FDireito.get());
    Integer Indice = -1;
    if (!DireitoEhNil()) {
        Indice = W->Direito == 1 ? 0 : W->Direito == 2 ? 1 : W->Direito == 56 ? 2 : -1;
    }
    rgpLogico->SetItemIndex(Indice);
}

TnFraDirUsuSimNao::TnFraDirUsuSimNao(TComponent* AOwner) : TnFraDirUsuLogico(AOwner) {
    // The inherited constructor has already added its three items. The new ones keep the same
    // order, so the inherited mapping holds: "Não" stores 2 and "Sim" stores 56.
    rgpLogico->Items()->Clear();
    for (const char* Item : {"Não &Informado", "&Não", "&Sim"}) {
        rgpLogico->Items()->Add(QString::fromUtf8(Item));
    }
}

// ---- Data entry ---------------------------------------------------------------------------------

TnFraDirUsuCadastro::TnFraDirUsuCadastro(TComponent* AOwner) : TnFraDireitoUsuario(AOwner) {
    SetBounds(Left(), Top(), 171, 125);
    gboxCadastro = new TnGroupBox(this);
    gboxCadastro->SetName(QStringLiteral("gboxCadastro"));
    gboxCadastro->SetParent(this);
    gboxCadastro->SetAlign(alClient);
    gboxCadastro->SetCaption(QStringLiteral("Cadastro"));
    const TNotifyEvent Mudou =
        MakeEvent(static_cast<TnFraDireitoUsuario*>(this), &TnFraDireitoUsuario::DoChangeEvent);
    // Creation order becomes tab order, from 0 for rbtnCadNao to 6 for rbtnCadTotal, so moving a
    // call below also moves the control in the sequence.
    Integer Ordem = 0;
    const auto Colocar = [&](TWinControl* C, const char* Nome, const char* Texto, Integer Y) {
        C->SetName(QString::fromLatin1(Nome));
        C->SetParent(gboxCadastro);
        C->SetBounds(8, Y, 92, 17);
        C->SetCaption(QString::fromUtf8(Texto));
        C->SetTabOrder(Ordem++);
        C->OnClick = Mudou;
    };
    const auto Radio = [&](const char* Nome, const char* Texto, Integer Y) {
        auto* R = new TnRadioButton(this);
        Colocar(R, Nome, Texto, Y);
        R->SetTabStop(true);
        return R;
    };
    const auto Caixa = [&](const char* Nome, const char* Texto, Integer Y) {
        auto* C = new TnCheckBox(this);
        Colocar(C, Nome, Texto, Y);
        C->SetTabStop(false);
        return C;
    };
    rbtnCadNao = Radio("rbtnCadNao", "Não &Informado", 13);
    rbtnCadNenhum = Radio("rbtnCadNenhum", "&Nenhum", 29);
    rbtnCadLeitura = Radio("rbtnCadLeitura", "&Leitura", 45);
    cboxCadInclusao = Caixa("cboxCadInclusao", "In&clusão", 60);
    cboxCadAtualizacao = Caixa("cboxCadAtualizacao", "&Atualização", 75);
    cboxCadExclusao = Caixa("cboxCadExclusao", "&Exclusão", 90);
    rbtnCadTotal = Radio("rbtnCadTotal", "&Total", 105);
}

Integer TnFraDirUsuCadastro::PegarImagem(const TnDadosDireito* AValor) {
    if (const TnDadosDirWord* W = ComoWord(AValor)) {
        const Word D = W->Direito;
        // Exact values go first. 56 contains every pair tested below and would otherwise return
        // 140.
        switch (D) {
            case 1:
                return 143;
            case 2:
                return 134;
            case 4:
                return 136;
            case 8:
                return 137;
            case 16:
                return 138;
            case 32:
                return 139;
            case 56:
                return 135;
            default:
                break;
        }
        // Two operations combined: 24 (8+16) gives 140, 40 (8+32) gives 141 and 48 (16+32) gives
        // 142.
        if ((D & 8) && (D & 16)) {
            return 140;
        }
        if ((D & 8) && (D & 32)) {
            return 141;
        }
        if ((D & 16) && (D & 32)) {
            return 142;
        }
    }
    return TnFraDireitoUsuario::PegarImagem(AValor);
}

// Unchecks the chosen kinds among the direct children of gboxCadastro, so a button or box placed
// in another parent would be missed.
void TnFraDirUsuCadastro::Desmarcar(bool ARadios, bool ACaixas) {
    for (int I = 0; I < gboxCadastro->ControlCount(); ++I) {
        TControl* C = gboxCadastro->Controls(I);
        if (auto* R = dynamic_cast<TRadioButton*>(C); R != nullptr && ARadios) {
            R->SetChecked(false);
        } else if (auto* X = dynamic_cast<TCheckBox*>(C); X != nullptr && ACaixas) {
            X->SetChecked(false);
        }
    }
}

// The opposite kind is cleared before the event is raised because a listener may call Direito(),
// and AtualizarDireito tests the radio buttons first: one left checked would hide a box just
// ticked.
void TnFraDirUsuCadastro::DoChangeDados(TObject* Sender) {
    // Radio buttons and check boxes exclude each other.
    SemNotificar([&] {
        if (dynamic_cast<TRadioButton*>(Sender) != nullptr) {
            Desmarcar(false, true);
        } else if (dynamic_cast<TCheckBox*>(Sender) != nullptr) {
            Desmarcar(true, false);
        }
    });
    TnFraDireitoUsuario::DoChangeDados(Sender);
}

void TnFraDirUsuCadastro::AtualizarDireito() {
    auto* W = static_cast<TnDadosDirWord*>(FDireito.get());
    if (rbtnCadNao->Checked()) {
        W->Direito = 1;
    } else if (rbtnCadNenhum->Checked()) {
        W->Direito = 2;
    } else if (rbtnCadLeitura->Checked()) {
        W->Direito = 4;
    } else if (rbtnCadTotal->Checked()) {
        W->Direito = 56;
    } else {
        // Adds up the ticked boxes: inclusion and update give 8+16 = 24. All three give 56, the
        // same value as rbtnCadTotal, so the next AtualizarControl shows that radio button instead
        // of the boxes.
        W->Direito = (cboxCadInclusao->Checked() ? 8 : 0) | (cboxCadAtualizacao->Checked() ? 16 : 0) |
                     (cboxCadExclusao->Checked() ? 32 : 0);
    }
}

void TnFraDirUsuCadastro::AtualizarControl() {
    // Starts from a blank state, since the branches below only check what applies and would leave
    // marks of the previous value. A nil right ends with nothing checked.
    Desmarcar(true, true);
    if (DireitoEhNil()) {
        return;
    }
    const Word D = static_cast<const TnDadosDirWord*>(FDireito.get())->Direito;
    switch (D) {
        case 1:
            rbtnCadNao->SetChecked(true);
            break;
        case 2:
            rbtnCadNenhum->SetChecked(true);
            break;
        case 4:
            rbtnCadLeitura->SetChecked(true);
            break;
        case 56:
            rbtnCadTotal->SetChecked(true);
            break;
        default:
            // Splits the value into its bits: 40 ticks inclusion and exclusion and leaves update
            // clear.
            cboxCadInclusao->SetChecked((D & 8) != 0);
            cboxCadAtualizacao->SetChecked((D & 16) != 0);
            cboxCadExclusao->SetChecked((D & 32) != 0);
            break;
    }
}

// ---- Company filter -----------------------------------------------------------------------------

TnFraDirUsuInclusao::TnFraDirUsuInclusao(TComponent* AOwner)
    : TnFraDireitoUsuario(AOwner, &TnDadosDirString::ClasseDados) {
    SetBounds(Left(), Top(), 320, 125);
    nMemo = new TnMemo(this);
    nMemo->SetName(QStringLiteral("nMemo"));
    nMemo->SetParent(this);
    nMemo->SetBounds(8, 8, 305, 109);
    nMemo->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    nMemo->Font()->SetName(QStringLiteral("Courier New"));
    nMemo->Font()->SetHeight(-11);
    nMemo->SetWordWrap(false);
    nMemo->OnChange = MakeEvent(static_cast<TnFraDireitoUsuario*>(this), &TnFraDireitoUsuario::DoChangeEvent);
}

QString TnFraDirUsuInclusao::IntDireito() const {
    return FDireito->AsString();
}

void TnFraDirUsuInclusao::SetIntDireito(const QString& Value) {
    FDireito->SetAsString(Value);
}

void TnFraDirUsuInclusao::AtualizarDireito() {
    SetIntDireito(nMemo->Text());
}

// Does not ask DireitoEhNil(): SetDireito(nullptr) has already cleared the text, so a nil right
// and an empty one both show an empty memo.
void TnFraDirUsuInclusao::AtualizarControl() {
    nMemo->SetText(IntDireito());
}

// ---- Activities ---------------------------------------------------------------------------------

TnFraTempoAtividade::TnFraTempoAtividade(TComponent* AOwner)
    : TnFraTempoAtividade(AOwner, &TnDadosDirWord2::ClasseDados, {QStringLiteral("CodigoAtividade")}) {}

TnFraTempoAtividade::TnFraTempoAtividade(TComponent* AOwner, TnDadosDireitoClass ADados, const QStringList& ACampos)
    : TnFraDireitoUsuario(AOwner, ADados) {
    CriarControls(ACampos);
}

void TnFraTempoAtividade::CriarControls(const QStringList& ACampos) {
    TParams Params;
    // One smallint parameter per name describes the fields to create. Campo finds the resulting
    // controls by position, so the order of ACampos decides which field is 0 and which is 1.
    for (const QString& Nome : ACampos) {
        Params.CreateParam(ftSmallint, Nome, ptInput);
    }
    nUtilFrame::CriarControlsFraParams(&Params, this, this, ntcdNao, false);
    const TNotifyEvent Mudou =
        MakeEvent(static_cast<TnFraDireitoUsuario*>(this), &TnFraDireitoUsuario::DoChangeEvent);
    for (int I = 0; I < ControlCount(); ++I) {
        if (auto* F = dynamic_cast<TnFraControle*>(Controls(I))) {
            F->SetControlOnChange(Mudou);
        }
    }
}

// Counts only the TnFraControle children and skips other controls. Returns null past the last one,
// which the callers check for.
TnFraControle* TnFraTempoAtividade::Campo(int AIndice) const {
    int N = 0;
    for (int I = 0; I < ControlCount(); ++I) {
        if (auto* F = dynamic_cast<TnFraControle*>(Controls(I))) {
            if (N++ == AIndice) {
                return F;
            }
        }
    }
    return nullptr;
}

// Blank text, text that is not a number and numbers outside the Integer range give -1, the marker
// for no value. AFra must not be null.
Integer TnFraTempoAtividade::TextoInteiro(const TnFraControle* AFra) {
    bool Ok = false;
    const Integer V = AFra->Text().trimmed().toInt(&Ok);
    return Ok ? V : -1;
}

void TnFraTempoAtividade::AtualizarDireito() {
    // Resets first, so an empty or absent field leaves 65535. Text such as "abc" ends the same
    // way, because -1 cast to Word is 65535.
    FDireito->SetNaoEspecificado();
    TnFraControle* F = Campo(0);
    if (F != nullptr && !F->Text().isEmpty()) {
        static_cast<TnDadosDirWord*>(FDireito.get())->Direito = static_cast<Word>(TextoInteiro(F));
    }
}

void TnFraTempoAtividade::AtualizarControl() {
    TnFraControle* F = Campo(0);
    if (F == nullptr) {
        return;
    }
    if (FDireito->EhNaoEspecificado()) {
        F->Clear();
    } else {
        F->SetText(QString::number(static_cast<const TnDadosDirWord*>(FDireito.get())->Direito));
    }
}

TnFraTempoAtividadeTipoForm::TnFraTempoAtividadeTipoForm(TComponent* AOwner)
    : TnFraTempoAtividade(AOwner, &TnDadosDirWordDuplo::ClasseDados,
                          {QStringLiteral("CodigoAtividade"), QStringLiteral("CodigoTipoForm")}) {}

void TnFraTempoAtividadeTipoForm::AtualizarDireito() {
    auto* D = static_cast<TnDadosDirWordDuplo*>(FDireito.get());
    // Replaces the inherited reading because the value holds two signed halves instead of one
    // Word. An empty field gives -1 in its half, and one such half is enough for
    // EhNaoEspecificado: 12 with a blank form type counts as not specified.
    const auto Ler = [](TnFraControle* F) -> SmallInt {
        return F != nullptr && !F->Text().isEmpty() ? static_cast<SmallInt>(TextoInteiro(F)) : SmallInt(-1);
    };
    D->Atividade = Ler(Campo(0));
    D->TipoRelatorio = Ler(Campo(1));
}

void TnFraTempoAtividadeTipoForm::AtualizarControl() {
    const auto* D = static_cast<const TnDadosDirWordDuplo*>(FDireito.get());
    // Each half is shown by itself without asking EhNaoEspecificado, so a half-filled pair such as
    // 12 and -1 keeps its 12 on screen and clears only the second field.
    const auto Mostrar = [](TnFraControle* F, SmallInt V) {
        if (F == nullptr) {
            return;
        }
        if (V == -1) {
            F->Clear();
        } else {
            F->SetText(QString::number(V));
        }
    };
    Mostrar(Campo(0), D->Atividade);
    Mostrar(Campo(1), D->TipoRelatorio);
}
