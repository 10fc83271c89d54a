/*
 * Keeps the user's selection, such as company and establishment, as the parameters of nSelecao and
 * asks for missing values in a dialog built from them. A check opens the dialog, its frames are
 * validated on closing and copied into the parameters, and then the other modules are reconfigured
 * and the selection is written to an ini file for a later run. While the dialog is open, FForm
 * points to it, and FEhPegarValorCtrl decides whether named values come from its frames or from
 * the parameters. The connection module must exist before this module is constructed.
 */
#include "datamodules/nDMSelecao_U.h"

#include <QFile>
#include <QVariantMap>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtil/ValoresExternos.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nUtilVariants.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilMascara.h"
#include "datamodules/nGanchosFrame.h"
#include "datamodules/nSelecao_U.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/db/Params.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nActionList_U.h"
#include "ui/nFrmDlg_U.h"

TARNEX_IMPLEMENT_CLASS(TnDMSelecao) {}
TARNEX_CLASS_OPERATIONS(TnDMSelecao)

namespace {

const QString SecaoSelecao = QStringLiteral("Selecao");
const QString AcaoPrincipal = QStringLiteral("actTnDMSelecao");
const QString CaracteresSwitch = QStringLiteral("-/\\");

// Creation by name while the unit is loaded; the connection module's binding of the selection.
struct TRegistro {
    TRegistro() {
        RegisterClass(TnDMSelecao::StaticClass());
        nDMConexao_U::GanchoVincularSelecao.Definir([](TnDM* ADMSelecao, TnSQLConnection* AConexao) {
            if (auto* Sel = dynamic_cast<TnDMSelecao*>(ADMSelecao)) {
                Sel->nSelecao->SetSQLConnection(AConexao);
            }
        });
        // The connection, its selection module and the notice service are looked up when the hook
        // runs, and the values are empty while one of them is missing.
        nUtilAviso::GanchoPegarValoresSelecao.Definir([] {
            TnDM* Sel = nDMConexao_U::nDMConexao != nullptr ? nDMConexao_U::nDMConexao->DMSelecao() : nullptr;
            TnUtilAviso* Servico = nUtilAviso::PegarUtilAviso();
            return Sel != nullptr && Servico != nullptr ? Servico->PegarValoresDM(Sel) : TnValoresAviso();
        });
    }
    ~TRegistro() { UnRegisterClass(TnDMSelecao::StaticClass()); }
};
[[maybe_unused]] const TRegistro Registro;

QString ArgumentoLinhaComando(const QString& ANome) {
    return nUtil::GetCmdLineArg(ANome, CaracteresSwitch, u':');
}

// A command-line value the frame refuses leaves it empty.
void PreencherFrame(TControl* AFrame, const QString& ATexto) {
    try {
        nGanchosFrame::GanchoSetarTextoFrame(AFrame, ATexto);
    } catch (const std::exception&) {
        nGanchosFrame::GanchoSetarTextoFrame(AFrame, QString());
    }
}

// Nil, or a control that is no frame, gives nil, which the two readers below turn into an empty
// text.
InFraControle* Frame(TControl* AFrame) {
    return dynamic_cast<InFraControle*>(AFrame);
}

QString TextoFrame(TControl* AFrame) {
    InFraControle* F = Frame(AFrame);
    return F != nullptr ? F->Text() : QString();
}

QString NomeCampoFrame(TControl* AFrame) {
    InFraControle* F = Frame(AFrame);
    return F != nullptr && F->Field() != nullptr ? F->Field()->FieldName() : QString();
}

// The text as the parameter's value, its type kept: a date or an integer that reads is stored as
// such, anything else as text.
void SetarTextoParametro(TParam* P, const QString& ATexto) {
    const TFieldType Tipo = P->DataType();
    if (nUtil::EhTipoDataHora(Tipo)) {
        TDateTime Data;
        if (rtl::TryStrToDateTime(ATexto, Data)) {
            P->SetValue(rtl::VarFromDateTime(Data));
            return;
        }
    } else if (nUtil::EhTipoInteiro(Tipo)) {
        bool Ok = false;
        const qlonglong Valor = ATexto.trimmed().toLongLong(&Ok);
        // The range test protects the cast to int: 3000000000 is stored as a number in an
        // ftLargeint parameter, but reaches a 32-bit one as text.
        if (Ok && (Tipo == ftLargeint || (Valor >= INT_MIN && Valor <= INT_MAX))) {
            P->SetValue(Tipo == ftLargeint ? QVariant(Valor) : QVariant(static_cast<int>(Valor)));
            return;
        }
    }
    P->SetAsString(ATexto);
}

// The persisted selection's ini: the per-program one when the users' ini files live in the
// database, else the product's with the suffix ".Selecao".
std::unique_ptr<TMemIniFile> AbrirIniSelecao() {
    // GravarSelecao and ConfigurarUltSelecao both open the file through here, so the section is
    // read from the place where it was written.
    return nUtilArquivo::GanchoGuardarIniUsuarioBanco() ? nUtilArquivo::AbrirIniPrograma()
                                                        : nUtilArquivo::AbrirIniProduto(QStringLiteral(".Selecao"));
}

// Appends the line to the file, or makes the file with it.
void GravarLinhaLog(const QString& ACaminho, const QString& ALinha) {
    QFile Arquivo(ACaminho);
    QByteArray Texto;
    if (Arquivo.exists() && Arquivo.open(QIODevice::ReadOnly)) {
        const QByteArray Atual = Arquivo.readAll();
        Arquivo.close();
        // A last line without its line break gets one first, so the new entry does not run on from
        // it.
        if (!Atual.isEmpty() && !Atual.endsWith('\n')) {
            Texto = "\r\n";
        }
    }
    Texto += ALinha.toUtf8() + "\r\n";
    // A path that cannot be opened, such as the empty one when PathLog is not given, drops the
    // line without an error.
    if (Arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) {
        Arquivo.write(Texto);
    }
}

}  // namespace

TnDMSelecao::TnDMSelecao(TComponent* AOwner, TComponent* AAction) : TnDM(AOwner, AAction) {
    // Created before the module is handed to the connection module below, because the binding hook
    // above uses Sel->nSelecao without a test.
    nSelecao = new TnSelecao(this);
    nSelecao->SetName(QStringLiteral("nSelecao"));
    nSelecao->SetUsaFixaBloqueio(true);
    if (nDMConexao_U::nDMConexao == nullptr) {
        throw Exception(QStringLiteral("TnDMSelecao: o módulo de conexão não existe."));
    }
    nDMConexao_U::nDMConexao->SetDMSelecao(this);
    FEncerrarAplicacao = false;
}

TnDMSelecao::~TnDMSelecao() {
    // Outside a server the values of this moment are saved, including those set by code since the
    // last confirmation. GravarSelecao catches its own exceptions, so none leaves the destructor.
    if (!nUtil::EhServidor()) {
        GravarSelecao();
    }
}

// ---- Frames of the dialog -------------------------------------------------------------------------

TWinControl* TnDMSelecao::ScrollBoxDe(TComponent* AFrm) {
    // Nil is accepted because PegarValor and SetarValor pass FForm, which is nil while no dialog
    // is open.
    return AFrm != nullptr ? dynamic_cast<TWinControl*>(AFrm->FindComponent(QStringLiteral("nScrollBox"))) : nullptr;
}

QList<TControl*> TnDMSelecao::FramesDe(TComponent* AFrm) {
    return nGanchosFrame::FramesDe(ScrollBoxDe(AFrm));
}

// A frame and its parameter are tied by the field name alone. A frame without a field, or with a
// field that has no parameter, gives nil, and ShowSelecionar leaves it out when it copies the
// values.
TParam* TnDMSelecao::ParametroDoFrame(TControl* AFrame) const {
    const QString Nome = NomeCampoFrame(AFrame);
    return Nome.isEmpty() ? nullptr : nSelecao->Params()->FindParam(Nome);
}

// ---- Checking and asking ----------------------------------------------------------------------------

bool TnDMSelecao::Checar(const QStringList& AVerificaSelecao) {
    for (const QString& Nome : AVerificaSelecao) {
        TParam* P = nSelecao->Params()->FindParam(Nome);
        // A name without a parameter counts as satisfied: just a parameter that exists and is null
        // fails the check. An empty list passes.
        if (P != nullptr && P->IsNull()) {
            return false;
        }
    }
    return true;
}

bool TnDMSelecao::ChecarSelecao(const QStringList& AVerificaSelecao) {
    if (Checar(AVerificaSelecao)) {
        return true;
    }
    // Without a screen there is nobody to ask, so a missing value is a plain refusal here.
    if (nUtil::EhCloudSemTela()) {
        return false;
    }
    return ShowSelecionar(AVerificaSelecao);
}

bool TnDMSelecao::ChecarSelecao(const QString& AVerificaSelecao) {
    return ChecarSelecao(AVerificaSelecao.split(u';', Qt::SkipEmptyParts));
}

bool TnDMSelecao::ChecarSelecao(TObject* AAction) {
    // No action means no demand, so nil passes, while an object that is not an action is a
    // programming error and raises.
    if (AAction == nullptr) {
        return true;
    }
    auto* Acao = dynamic_cast<InAction*>(AAction);
    if (Acao == nullptr) {
        throw Exception(QStringLiteral("TnDMSelecao.ChecarSelecao: AAction não é uma ação."));
    }
    return ChecarSelecao(Acao->VerificaSelecao());
}

bool TnDMSelecao::ShowSelecionar(const QString& AVerificaSelecao) {
    return ShowSelecionar(AVerificaSelecao.split(u';', Qt::SkipEmptyParts));
}

bool TnDMSelecao::ShowSelecionar(TObject* AAction) {
    // Nil ends in the exception here, unlike in ChecarSelecao, because the cast of nil gives nil.
    // An action with an empty list still opens the dialog, with no frame made required.
    auto* Acao = dynamic_cast<InAction*>(AAction);
    if (Acao == nullptr) {
        throw Exception(QStringLiteral("TnDMSelecao.ShowSelecionar: AAction não é uma ação."));
    }
    return ShowSelecionar(Acao->VerificaSelecao().split(u';', Qt::SkipEmptyParts));
}

bool TnDMSelecao::ShowSelecionar(const QStringList& AVerificaSelecao) {
    // A query behind the dialog's frames may itself ask for the selection, which would open dialog
    // within dialog without end. The test comes before the guard below exists, so a refused inner
    // call leaves the outer call's flag and form alone.
    if (FEmShowSelecionar) {
        throw Exception(QStringLiteral("Esta em loop o \"TnDMSelecao.ShowSelecionar\" suas consultas dele não "
                                       "podem ter \"PegarVerificaSelecao\""));
    }
    FEmShowSelecionar = true;
    std::unique_ptr<TnFrmDlg> Dlg;
    // Cleans up on return and on exception. FForm is cleared before the form is destroyed, so no
    // lookup of a named value reaches a form being taken down, and the flag falls last, so the
    // destruction still counts as part of the dialog.
    struct TSaida {
        TnDMSelecao* DM;
        std::unique_ptr<TnFrmDlg>& Dlg;
        ~TSaida() {
            DM->FForm = nullptr;
            Dlg.reset();
            DM->FEmShowSelecionar = false;
        }
    } Saida{this, Dlg};

    TCustomForm* Form = rtl::CreateFormByClassName(nDMSelecao_U::ClasseDialogo, this);
    // The cast decides who frees the form: on success Dlg owns it, otherwise it is still a loose
    // pointer and must be deleted here before the exception.
    Dlg.reset(dynamic_cast<TnFrmDlg*>(Form));
    if (!Dlg) {
        delete Form;
        throw Exception(QStringLiteral("TnDMSelecao.ShowSelecionar: %1 não é um diálogo.").arg(nDMSelecao_U::ClasseDialogo));
    }
    FForm = Dlg.get();
    Dlg->SetCaption(QStringLiteral("Seleção"));
    Dlg->OnCloseQuery = MakeEvent(this, &TnDMSelecao::SelecaoCloseQuery);

    TWinControl* Caixa = ScrollBoxDe(Dlg.get());
    nGanchosFrame::CriarControlsFraParams(nSelecao->Params(), Dlg.get(), Caixa, ntcdNao, FIgnoreSeSemDicionario);
    const QList<TControl*> Frames = FramesDe(Dlg.get());
    // All frames start as optional and the loop below turns on just those the caller named, so a
    // parameter this action does not need may stay empty at OK.
    for (TControl* F : Frames) {
        nGanchosFrame::GanchoSetarObrigatorioFrame(F, false);
    }
    for (const QString& Nome : AVerificaSelecao) {
        // Names without a parameter are passed over, as in Checar, so an action may list
        // parameters this program does not have.
        if (nSelecao->Params()->FindParam(Nome) == nullptr) {
            continue;
        }
        for (TControl* F : Frames) {
            if (NomeCampoFrame(F).compare(Nome, Qt::CaseInsensitive) == 0) {
                nGanchosFrame::GanchoSetarObrigatorioFrame(F, true);
                break;
            }
        }
    }

    Dlg->SetClientWidth(500);
    // Treats the last frame of the list as the lowest one. With its top at 120 and a height of 24,
    // Ultimo is 144; a box at 10 and a button panel of 40 then give a client height of 10 + 80 +
    // 144 + 20 = 254.
    const Integer Ultimo = Frames.isEmpty() ? 0 : Frames.last()->Top() + Frames.last()->Height();
    Dlg->SetClientHeight((Caixa != nullptr ? Caixa->Top() : 0) + 2 * Dlg->pButtons->Height() + Ultimo + 20);
    DepoisCriarControles(Dlg.get());

    if (TnUtilAviso* Servico = nUtilAviso::PegarUtilAviso()) {
        const TnAvisos Avisos = PegarAviso(u'1');
        // With a single button this notice informs but cannot stop the selection, unlike the one
        // shown on closing.
        if (!Avisos.isEmpty()) {
            Servico->ShowAvisos(Avisos, {QStringLiteral("Continuar")}, 0);
        }
    }

    // Unattended pre-fill.
    bool Preenchido = false;
    // Sel1 fills the first frame, Sel2 the second and so on, so the order of the frames is part of
    // the command line's meaning. The flag is set once a pre-filled dialog has been processed, and
    // later dialogs then skip this loop.
    if (!nDMSelecao_U::SelecaoLinhaComandoAplicada) {
        for (int I = 0; I < Frames.size(); ++I) {
            const QString Valor = ArgumentoLinhaComando(QStringLiteral("Sel%1").arg(I + 1));
            if (!Valor.isEmpty()) {
                PreencherFrame(Frames[I], Valor);
                Preenchido = true;
            }
        }
    }
    try {
        if (PreencherPorInscricaoFederal(Dlg.get())) {
            Preenchido = true;
        }
    } catch (const std::exception& E) {
        // With a user present the exception leaves the method and the guard closes the dialog. In
        // an automatic run the message goes to the file named by PathLog and FEncerrarAplicacao is
        // raised instead.
        if (!nUtil::EhExecucaoAutomatica()) {
            throw;
        }
        GravarLinhaLog(ArgumentoLinhaComando(QStringLiteral("PathLog")), QString::fromUtf8(E.what()));
        FEncerrarAplicacao = true;
    }
    AntesMostrarSelecao(Dlg.get());

    bool Confirmado = false;
    if (Preenchido) {
        Dlg->SetVisible(true);
        // The result must be set before Close, because SelecaoCloseQuery returns at once for other
        // results and would neither check the frames nor load the external values.
        Dlg->SetModalResult(mrOk);
        Dlg->Close();
        Confirmado = true;
        nDMSelecao_U::SelecaoLinhaComandoAplicada = true;
    } else {
        Confirmado = Dlg->ShowModal() == mrOk;
    }
    if (!Confirmado) {
        return false;
    }

    // Dlg still owns the closed dialog, so its frames can be read here. Alterados gathers the
    // names of the parameters that really change, since the modules are reconfigured by that list.
    QStringList Alterados;
    for (TControl* F : Frames) {
        TParam* P = ParametroDoFrame(F);
        if (P == nullptr) {
            continue;
        }
        const QString Texto = TextoFrame(F);
        if (!Texto.isEmpty()) {
            // Compared as text, so a frame left as it was is not reported as changed. An emptied
            // frame clears its parameter below, and counts as a change if there was a value to
            // lose.
            if (P->AsString() != Texto) {
                SetarTextoParametro(P, Texto);
                Alterados << P->Name();
            }
        } else if (!P->IsNull()) {
            P->Clear();
            Alterados << P->Name();
        }
    }
    QString Lista = Alterados.join(u';');
    AntesConfirmarSelecao(Lista);
    return ConfirmarSelecao(Dlg.get(), Lista);
}

// Finds company and establishment from the registration number on the command line and writes them
// into their frames. False means the dialog was not completely filled from it; a number that is
// malformed or not in the table raises.
bool TnDMSelecao::PreencherPorInscricaoFederal(TnFrmDlg* AFrm) {
    const QString Argumento = ArgumentoLinhaComando(QStringLiteral("InscrFederal"));
    if (Argumento.isEmpty() || nUtil::PegarProduto() != npTarnex) {
        return false;
    }
    QString Digitos;
    for (const QChar C : Argumento.trimmed()) {
        if (C >= u'0' && C <= u'9') {
            Digitos += C;
        }
    }
    QString Formatado;
    // The digit count decides the kind, 11 for a CPF and 14 for a CNPJ; other counts leave
    // Formatado empty and raise below. The table is searched by the printed form, so 01234567890
    // is looked up as 012.345.678-90.
    if (Digitos.size() == 11) {
        Formatado = nUtilMascara::FormatarInscricao(nUtilMascara::tiCPF, Digitos);
    } else if (Digitos.size() == 14) {
        Formatado = nUtilMascara::FormatarInscricao(nUtilMascara::tiCNPJ, Digitos);
    }
    if (Formatado.isEmpty()) {
        throw Exception(QStringLiteral("Inscrição Federal %1 inválida").arg(Argumento));
    }
    TDataSet* Dados = nUtilDB::AbrirSQLParams(
        QStringLiteral("select codigoempresa, codigoestab from estab where inscrfederal=") + nUtil::ValorParaSQL(Formatado),
        nullptr);
    // Frees the query's dataset on return and also when the exception for an unknown number leaves
    // the method.
    struct TLibera {
        TDataSet*& D;
        ~TLibera() { nUtilDB::LiberarDataSet(D); }
    } Libera{Dados};
    if (Dados->IsEmpty()) {
        throw Exception(QStringLiteral("Inscrição Federal %1 não consta na tabela ESTAB").arg(Formatado));
    }
    TWinControl* Caixa = ScrollBoxDe(AFrm);
    TControl* Empresa = nGanchosFrame::AcharControleCampo(Caixa, QStringLiteral("CodigoEmpresa"), nullptr);
    TControl* Estab = nGanchosFrame::AcharControleCampo(Caixa, QStringLiteral("CodigoEstab"), nullptr);
    if (Empresa != nullptr) {
        nGanchosFrame::GanchoSetarTextoFrame(Empresa, Dados->FieldByName(QStringLiteral("CODIGOEMPRESA"))->AsString());
    }
    if (Estab != nullptr) {
        nGanchosFrame::GanchoSetarTextoFrame(Estab, Dados->FieldByName(QStringLiteral("CODIGOESTAB"))->AsString());
    }
    // Both frames are needed for true. With one of them absent the other keeps its text, but this
    // step alone does not make the dialog count as filled.
    return Empresa != nullptr && Estab != nullptr;
}

void TnDMSelecao::FormActivate(TObject* Sender) {
    auto* Dlg = dynamic_cast<TnFrmDlg*>(Sender);
    if (Dlg == nullptr) {
        return;
    }
    bool Algum = false;
    const QList<TControl*> Frames = FramesDe(Dlg);
    for (int I = 0; I < Frames.size(); ++I) {
        const QString Valor = ArgumentoLinhaComando(QStringLiteral("Sel%1").arg(I + 1));
        if (!Valor.isEmpty()) {
            PreencherFrame(Frames[I], Valor);
            Algum = true;
        }
    }
    // Goes through the OK button, so the dialog closes the way it does for a user.
    if (Algum) {
        Dlg->nBtnOk->Click();
    }
}

// ---- Validating and confirming ----------------------------------------------------------------------

void TnDMSelecao::SelecaoCloseQuery(TObject* Sender, bool& CanClose) {
    auto* Dlg = dynamic_cast<TCustomForm*>(Sender);
    // Cancelling needs no valid frames, so any result but mrOk leaves CanClose as it came.
    if (Dlg == nullptr || Dlg->ModalResult() != mrOk) {
        return;
    }
    TControl* Atual = nullptr;
    try {
        for (TControl* F : FramesDe(Dlg)) {
            Atual = F;
            // The first required frame that fails ends the check and keeps the dialog open.
            if (!nGanchosFrame::ChecarObrigatorio(F)) {
                CanClose = false;
                return;
            }
            // ValidarFraLink can exempt a frame; in this class it exempts none. The outcome of
            // CheckLink is not read, so a refusal has to arrive as an exception, which the handler
            // below shows.
            if (auto* Link = dynamic_cast<InFraCtrlNDLink*>(F); Link != nullptr && ValidarFraLink(F)) {
                Link->CheckLink();
            }
        }
        // From here on a failure belongs to no frame. Without the reset the handler would move the
        // focus to the last frame checked.
        Atual = nullptr;
        if (TnUtilAviso* Servico = nUtilAviso::PegarUtilAviso()) {
            const TnAvisos Avisos = PegarAviso(u'4');
            if (!Avisos.isEmpty()) {
                // Result 0 is the first button, Continuar, and lets the dialog close; another
                // result keeps it open.
                CanClose = Servico->ShowAvisos(Avisos, {QStringLiteral("Continuar"), QStringLiteral("Parar")}, 0) == 0;
            }
        }
        // Comes last, so a dialog held open by a check or a notice leaves the external values
        // untouched. The frames are the source here, because the parameters receive the new values
        // only after the dialog has closed.
        if (CanClose) {
            CarregarExternalVal(Sender);
        }
    } catch (std::exception& E) {
        // The dialog stays up with the failure shown.
        CanClose = false;
        if (Atual != nullptr) {
            nGanchosFrame::GanchoFocarFrame(Atual);
        }
        rtl::Application().HandleException(E, this);
    }
}

bool TnDMSelecao::ConfirmarSelecao(TnFrmDlg* AFrm, const QString& AAlterados) {
    TnAction* Acao = nActionList_U::MainAction(AcaoPrincipal);
    // The main selection action is disabled while the modules are reconfigured, so it cannot be
    // started again in the middle of the change.
    if (Acao != nullptr) {
        Acao->SetEnabled(false);
    }
    struct THabilita {
        TnAction* Acao;
        ~THabilita() {
            // Looks the action up again and compares, since the reconfiguration runs in between
            // and the pointer is used only if it is still the registered action.
            if (Acao != nullptr && nActionList_U::MainAction(AcaoPrincipal) == Acao) {
                Acao->SetEnabled(true);
            }
        }
    } Habilita{Acao};
    // Runs before the reconfiguration and the saving, so a blocked company raises here and neither
    // of them takes place.
    DepoisConfirmacao(AFrm);
    if (nDMConexao_U::nDMConexao != nullptr) {
        // The second argument tells whether the company is among the changes. The list is put in
        // upper case first, so "CodigoEmpresa;CodigoEstab" gives true and "CodigoEstab" alone
        // gives false.
        nDMConexao_U::nDMConexao->ReconfigurarDM(AAlterados, AAlterados.toUpper().contains(u"CODIGOEMPRESA"));
    }
    GravarSelecao();
    return true;
}

void TnDMSelecao::DepoisConfirmacao(TnFrmDlg*) {
    // Situations 2 and 3 raise with the hook's own explanation added, and other values let the
    // selection stand. The dialog argument is not used, which is why SetarParametros can pass nil.
    switch (nUtilBloqueioModulo_U::GanchoSituacaoEstabelecimento()) {
        case 2:
            throw Exception(QStringLiteral("Empresa selecionada está bloqueada:\r\n\r\n") +
                            nUtilBloqueioModulo_U::GanchoMensagemRestricao());
        case 3:
            throw Exception(QStringLiteral("Empresa selecionada apresenta restrições de acesso:\r\n\r\n") +
                            nUtilBloqueioModulo_U::GanchoMensagemRestricao());
        default:
            break;
    }
}

// These steps do nothing in this class. In ShowSelecionar, DepoisCriarControles runs once the
// frames exist and the dialog is sized, AntesMostrarSelecao after the unattended filling, and
// AntesConfirmarSelecao when the parameters already hold the new values. The last one gets the
// list of changed names by reference, so what it leaves there is what ConfirmarSelecao receives.
void TnDMSelecao::AntesMostrarSelecao(TnFrmDlg*) {}
void TnDMSelecao::AntesConfirmarSelecao(QString&) {}
void TnDMSelecao::DepoisCriarControles(TnFrmDlg*) {}
void TnDMSelecao::HabilitarDesabilitarMenus(TnActionList*) {}
void TnDMSelecao::ValidarParametros(QVariant&, QString&, TnActionList*) {}

bool TnDMSelecao::ValidarFraLink(TControl*) {
    return true;
}

Integer TnDMSelecao::QuantidadeDeParametrosMostrar() {
    return nSelecao->Params()->Count();
}

// ---- Notices and named values -----------------------------------------------------------------------

TnAvisos TnDMSelecao::PegarAviso(QChar AQuando) {
    // Notices are looked up by action, so the main selection action is taken when none was given.
    // FAction is kept between calls, hence the request to be told when that action is destroyed.
    if (FAction == nullptr) {
        if (TnAction* Principal = nActionList_U::MainAction(AcaoPrincipal)) {
            FAction = Principal;
            Principal->FreeNotification(this);
        }
    }
    // "4" is the moment of closing, handled here because the values must come from the dialog;
    // other moments go to the base class.
    if (AQuando != u'4') {
        return TnDM::PegarAviso(AQuando);
    }
    auto* Acao = dynamic_cast<InAction*>(FAction);
    TnUtilAviso* Servico = nUtilAviso::PegarUtilAviso();
    if (Acao == nullptr || Servico == nullptr) {
        return TnAvisos();
    }
    TnValoresAviso Valores;
    {
        const bool Antes = FEhPegarValorCtrl;
        // With the flag up, PegarValor answers from the open dialog's frames, since the parameters
        // still hold the values from before it. The guard restores the earlier state even if the
        // service throws; otherwise later lookups would keep going to the frames.
        FEhPegarValorCtrl = true;
        struct TVolta {
            bool& Flag;
            bool Valor;
            ~TVolta() { Flag = Valor; }
        } Volta{FEhPegarValorCtrl, Antes};
        Valores = Servico->PegarValoresDM(this);
    }
    return Servico->PegarAvisos(Acao->GerarHash(), AQuando, Valores.Codigo1, Valores.Codigo2, Valores.Inicio,
                                Valores.Fim);
}

bool TnDMSelecao::PegarValor(const QString& ACampo, QVariant& AValor) {
    // In this mode there is no fallback: a field without a frame gives false and leaves AValor as
    // it was, even if a parameter has that name.
    if (FEhPegarValorCtrl) {
        TControl* F = nGanchosFrame::AcharControleCampo(ScrollBoxDe(FForm), ACampo, nullptr);
        if (F != nullptr) {
            AValor = TextoFrame(F);
        }
        return F != nullptr;
    }
    // The base class has precedence, and the selection parameter is the last resort. A parameter
    // that exists but is null still gives true, because the answer says that the name is known,
    // not that it has a value.
    if (TnDM::PegarValor(ACampo, AValor)) {
        return true;
    }
    TParam* P = nSelecao->Params()->FindParam(ACampo);
    if (P != nullptr) {
        AValor = P->Value();
    }
    return P != nullptr;
}

bool TnDMSelecao::SetarValor(const QString& ACampo, QVariant& AValor) {
    // Changes just the open dialog, as text. The parameter follows when the dialog is confirmed
    // and its frames are copied.
    if (FEhPegarValorCtrl) {
        TControl* F = nGanchosFrame::AcharControleCampo(ScrollBoxDe(FForm), ACampo, nullptr);
        if (F != nullptr) {
            nGanchosFrame::GanchoSetarTextoFrame(F, rtl::VarToStr(AValor));
        }
        return F != nullptr;
    }
    if (TnDM::SetarValor(ACampo, AValor)) {
        return true;
    }
    TParam* P = nSelecao->Params()->FindParam(ACampo);
    if (P != nullptr) {
        P->SetValue(AValor);
    }
    return P != nullptr;
}

void TnDMSelecao::SetarParametros(const QVariant& p) {
    // A null or unset value means no parameters were sent, and even the check at the end is
    // skipped.
    if (rtl::VarIsNull(p) || rtl::VarIsClear(p)) {
        return;
    }
    const QVariantMap Pares = p.toMap();
    // QVariantMap runs in key order, not in the order in which the caller added the pairs. A name
    // that SetarValor does not know is passed over, since its result is not read.
    for (auto It = Pares.cbegin(); It != Pares.cend(); ++It) {
        QVariant Valor = nUtilVariants::NormalizarValorParam(It.value(), ftUnknown, ntdNenhum, It.key());
        SetarValor(It.key(), Valor);
    }
    // Checked after the values are in place, so a blocked company raises with the new parameters
    // already set. This path neither reconfigures the modules nor saves the selection.
    DepoisConfirmacao(nullptr);
}

// ---- Parameters -------------------------------------------------------------------------------------

TParam* TnDMSelecao::CriarParam(const QString& AName, const QVariant& AValor) {
    TParam* P = nSelecao->Params()->FindParam(AName);
    // An existing parameter is reused, so a name is not added twice. The type is derived from
    // AValor just when the parameter is created.
    if (P == nullptr) {
        P = nSelecao->Params()->CreateParam(nUtil::VarTypeParaFieldType(rtl::VarType(AValor)), AName, ptInput);
    }
    P->SetValue(AValor);
    return P;
}

void TnDMSelecao::DeletarParam(const QString& AName) {
    // Relies on the parameter leaving its list as it is destroyed. Pointers to it kept elsewhere
    // are invalid afterwards; an unknown name does nothing.
    if (TParam* P = nSelecao->Params()->FindParam(AName)) {
        delete P;
    }
}

void TnDMSelecao::LimparSelecao() {
    TParams* Params = nSelecao->Params();
    for (int I = 0; I < Params->Count(); ++I) {
        // The parameters stay in the list and lose just their values, so the dialog can still be
        // built from them.
        Params->Items(I)->Clear();
    }
    nTipos::SetDataReferencia(nUtil::DataAtual());
}

void TnDMSelecao::CarregarDataPeridoAtivo(const QString& AValorExternalVar) {
    TDateTime Data;
    // A text that is not a date, the empty one included, means today.
    nTipos::SetDataReferencia(rtl::TryStrToDate(AValorExternalVar, Data) ? Data : nUtil::DataAtual());
}

// ---- Persisting -------------------------------------------------------------------------------------

void TnDMSelecao::GravarSelecao() {
    try {
        std::unique_ptr<TMemIniFile> Ini = AbrirIniSelecao();
        // A cleared item must not come back on the next run.
        Ini->EraseSection(SecaoSelecao);
        TParams* Params = nSelecao->Params();
        for (int I = 0; I < Params->Count(); ++I) {
            TParam* P = Params->Items(I);
            if (P->IsNull()) {
                continue;
            }
            // Dates are written with their time and read back by TryStrToDateTime in
            // ConfigurarUltSelecao; change the two together. Null parameters are not written at
            // all.
            const QString Texto =
                nUtil::EhTipoDataHora(P->DataType()) ? rtl::DateTimeToStr(P->AsDateTime()) : P->AsString();
            Ini->WriteString(SecaoSelecao, P->Name(), Texto);
        }
        // TMemIniFile keeps its changes in memory, so a failure before this step leaves the stored
        // selection as it was, despite the erased section.
        nUtilArquivo::GravarIni(*Ini);
    } catch (...) {
        // The selection is a convenience; the program goes on without it.
    }
}

bool TnDMSelecao::ConfigurarUltSelecao() {
    bool Resultado = false;
    try {
        nUtilArquivo::GanchoLimparRepCfgUsuario();
        std::unique_ptr<TMemIniFile> Ini = AbrirIniSelecao();
        if (!Ini->SectionExists(SecaoSelecao)) {
            return false;
        }
        // The values go to the selection module registered with the connection module, which may
        // be another object than this one; without such a module they go to this one.
        TnDMSelecao* Alvo = this;
        if (nDMConexao_U::nDMConexao != nullptr) {
            if (auto* Sel = dynamic_cast<TnDMSelecao*>(nDMConexao_U::nDMConexao->DMSelecao())) {
                Alvo = Sel;
            }
        }
        TParams* Params = Alvo->nSelecao->Params();
        // Goes by the parameters and not by the saved keys: a saved name without a parameter is
        // ignored, and a parameter without saved text keeps its present value.
        for (int I = 0; I < Params->Count(); ++I) {
            TParam* P = Params->Items(I);
            const QString Texto = Ini->ReadString(SecaoSelecao, P->Name(), QString());
            if (Texto.isEmpty()) {
                continue;
            }
            if (nUtil::EhTipoDataHora(P->DataType())) {
                TDateTime Data;
                // A date of 0 is 30 December 1899 in TDateTime and is treated as no date, like a
                // text that does not read.
                if (!rtl::TryStrToDateTime(Texto, Data) || static_cast<double>(Data) == 0) {
                    continue;
                }
                P->SetValue(rtl::VarFromDateTime(Data));
            } else {
                SetarTextoParametro(P, Texto);
            }
            // One restored parameter is enough for true, even if a later one throws.
            Resultado = true;
        }
    } catch (...) {
        // Quietly with what was restored so far.
    }
    return Resultado;
}

// ---- Company data -----------------------------------------------------------------------------------

QString TnDMSelecao::FormatarFone(const QString& ADDD, const QString& ANumero) {
    // Both the empty text and "0" mean that there is no number; the same test below leaves out the
    // area code.
    if (ANumero.isEmpty() || ANumero == u"0") {
        return QString();
    }
    QString Resultado;
    if (!ADDD.isEmpty() && ADDD != u"0") {
        Resultado = u'(' + ADDD + QStringLiteral(") ");
    }
    // Nine digits split as 5-4 and eight as 4-4: "11" with "987654321" gives "(11) 98765-4321".
    // Other lengths show three digits and at most four more, so "1234567" gives "123-4567".
    switch (ANumero.size()) {
        case 9:
            return Resultado + ANumero.left(5) + u'-' + ANumero.mid(5);
        case 8:
            return Resultado + ANumero.left(4) + u'-' + ANumero.mid(4);
        default:
            return Resultado + ANumero.left(3) + u'-' + ANumero.mid(3, 4);
    }
}

void TnDMSelecao::CarregarExternalVal(TObject* Sender) {
    auto* Dlg = dynamic_cast<TComponent*>(Sender);
    QString Empresa;
    QString Estab;
    for (TControl* F : FramesDe(Dlg)) {
        const QString Nome = NomeCampoFrame(F);
        if (Nome.compare(u"CODIGOEMPRESA", Qt::CaseInsensitive) == 0) {
            Empresa = TextoFrame(F);
        } else if (Nome.compare(u"CODIGOESTAB", Qt::CaseInsensitive) == 0) {
            Estab = TextoFrame(F);
        }
    }
    // Without a company there is nothing to look up, and the external values keep their earlier
    // content.
    if (Empresa.isEmpty()) {
        return;
    }
    // An establishment that is empty or has no frame falls back to number 1.
    if (Estab.isEmpty()) {
        Estab = QStringLiteral("1");
    }
    TnDMSQLDataSet* Modulo = nDMSQLDataSet_U::nDMSQLDataSet;
    if (Modulo == nullptr || Modulo->nSQLDataSet == nullptr) {
        return;
    }
    TnSQLDataSet* DS = Modulo->nSQLDataSet;
    // The dataset belongs to a shared module, so it is handed back closed, without command text or
    // parameters, also after an exception. Errors of the clean-up are swallowed because an
    // exception leaving a destructor would end the program.
    struct TLimpa {
        TnSQLDataSet* DS;
        ~TLimpa() {
            try {
                DS->Close();
                DS->SetCommandText(QString());
                DS->Params()->Clear();
            } catch (...) {
            }
        }
    } Limpa{DS};
    DS->Close();
    DS->SetCommandText(QStringLiteral(
        "select E.NOMEEMPRESA, F.APELIDOESTAB, TL.DESCRTIPOLOGRAD, F.ENDERECOESTAB, F.NUMENDERESTAB, "
        "F.COMPLENDERESTAB, F.BAIRROENDERESTAB, F.SIGLAESTADO, M.NOMEMUNIC, F.CEPENDERESTAB, F.DDDFONE, "
        "F.NUMEROFONE, F.TIPOINSCR, F.INSCRFEDERAL "
        "from EMPRESA E "
        "join ESTAB F on E.CODIGOEMPRESA = F.CODIGOEMPRESA "
        "join TIPOLOGRADOURO TL on TL.CODIGOTIPOLOGRAD = F.CODIGOTIPOLOGRAD "
        "join MUNICIPIO M on F.SIGLAESTADO = M.SIGLAESTADO and F.CODIGOMUNIC = M.CODIGOMUNIC "
        "where E.CODIGOEMPRESA = :pCodigoEmpresa and F.CODIGOESTAB = :pCodigoEstab"));
    // Uses the parameter if setting the command text has already created it, otherwise adds it as
    // an integer. Text that is not a number becomes 0.
    const auto Parametro = [DS](const QString& ANome, const QString& ATexto) {
        TParam* P = DS->Params()->FindParam(ANome);
        if (P == nullptr) {
            P = DS->Params()->CreateParam(ftInteger, ANome, ptInput);
        }
        P->SetAsInteger(rtl::StrToIntDef(ATexto.trimmed(), 0));
    };
    Parametro(QStringLiteral("pCodigoEmpresa"), Empresa);
    Parametro(QStringLiteral("pCodigoEstab"), Estab);
    DS->Open();
    // The joins are inner, so an establishment without a matching street type or municipality
    // gives no row either, and the external values stay as they were.
    if (DS->IsEmpty()) {
        return;
    }
    TStringList* Valores = nUtil::ValoresExternos();
    for (int I = 0; I < DS->FieldCount(); ++I) {
        TField* F = DS->Fields()->Fields(I);
        // The key is built from the column name: DDDFONE is stored as pDDDFONE_Pad. The two
        // composed values below read these keys back, so the loop must run first and a renamed
        // column changes its key.
        Valores->SetValue(u'p' + F->FieldName() + QStringLiteral("_Pad"), F->AsString());
    }
    Valores->SetValue(QStringLiteral("pFoneCompleto_Pad"),
                      FormatarFone(Valores->Values(QStringLiteral("pDDDFONE_Pad")),
                                   Valores->Values(QStringLiteral("pNUMEROFONE_Pad"))));
    // Joins street type, street and number: "Rua", "das Flores" and "10" give "Rua das Flores,
    // 10".
    Valores->SetValue(QStringLiteral("pEnderecoCompleto_Pad"), Valores->Values(QStringLiteral("pDESCRTIPOLOGRAD_Pad")) +
                                                                 u' ' + Valores->Values(QStringLiteral("pENDERECOESTAB_Pad")) +
                                                                 QStringLiteral(", ") +
                                                                 Valores->Values(QStringLiteral("pNUMENDERESTAB_Pad")));
}

// ---- Cloud-mode checks ------------------------------------------------------------------------------

void TnDMSelecao::NaoPossuiEmpresa(Integer ACodigoEmpresa) {
    // The check applies in cloud mode alone. A normal return means that the company was found or
    // that no check was due.
    if (!nUtil::EhCloud()) {
        return;
    }
    const QString Mensagem = QStringLiteral("Campo com registro não encontrado.");
    // Code 0, or no module to query with, is refused with the same message as a company not found,
    // whereas NaoPossuiFilial lets both cases pass.
    if (ACodigoEmpresa == 0 || nDMSQLDataSet_U::nDMSQLDataSet == nullptr) {
        throw Exception(Mensagem);
    }
    const QVariant Nome = nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(
        QStringLiteral("Empresa"), QStringLiteral("NomeEmpresa"),
        QStringLiteral("CodigoEmpresa = ") + nUtil::ValorParaSQL(ACodigoEmpresa));
    // The name serves as the test, so a company with an empty name is refused like one that does
    // not exist.
    if (rtl::VarToStr(Nome).isEmpty()) {
        throw Exception(Mensagem);
    }
}

void TnDMSelecao::NaoPossuiFilial(Integer ACodigoEmpresa, Integer ACodigoFilial) {
    // Codes of 0 or below mean that no establishment was chosen yet, so there is nothing to
    // refuse. The query below needs both codes, because an establishment is looked up within its
    // company.
    if (!nUtil::EhCloud() || ACodigoEmpresa <= 0 || ACodigoFilial <= 0 || nDMSQLDataSet_U::nDMSQLDataSet == nullptr) {
        return;
    }
    const QVariant Nome = nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(
        QStringLiteral("Estab"), QStringLiteral("NomeEstab"),
        QStringLiteral("CodigoEmpresa = ") + nUtil::ValorParaSQL(ACodigoEmpresa) + QStringLiteral(" AND CodigoEstab = ") +
            nUtil::ValorParaSQL(ACodigoFilial));
    if (rtl::VarToStr(Nome).isEmpty()) {
        throw Exception(QStringLiteral("Campo com registro não encontrado."));
    }
}
