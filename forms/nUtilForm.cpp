/*
 * Gathers helpers around the application's forms: it lists and loads the module packages named in
 * an ini file, builds diagnostic texts about live objects, and answers layout and parent-form
 * questions. The text builders append lines to one string through Linha, and call each other
 * recursively where an object has an owner, a field or child controls. The lists of live modules
 * and forms are taken afresh from the screen at each access, since either may change while a text
 * is being built. Package loading records each handle both in the caller's list and with the
 * connection unit, which it also asks first to avoid loading a name twice.
 */
#include "forms/nUtilForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/U_Funcoes.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilDll.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/util/nFraControleIntf.h"
#include "forms/nUtilAction.h"
#include "platform/classes/Component.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Forms.h"
#include "ui/nActionList_U.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nFrm_U.h"
#include "ui/nMessageDlg_U.h"

namespace nUtilForm {

namespace {

const QString CRLF = QStringLiteral("\r\n");
// The limit itself is still accepted: PegarListaPacotes raises only for a larger file.
constexpr qint64 TamanhoMaximoIniPacotes = 1024 * 1024;
constexpr int TamanhoSenhaMostrada = 10;

// Accepts a bare file name only. Separators, control characters, "." and ".." are refused because
// the name is later joined to a folder, and an empty name is refused because splitting the ini
// value can yield empty parts.
bool EhNomePacote(const QString& Nome) {
    for (const QChar C : Nome) {
        if (C == u'/' || C == u'\\' || C.unicode() < 0x20 || C == u'\x7f') {
            return false;
        }
    }
    return !Nome.isEmpty() && Nome != u"." && Nome != u"..";
}

// Name with its extension (after the last ".") replaced by Extensao.
QString TrocarExtensao(const QString& Nome, const QString& Extensao) {
    // Only the last dot counts: "a.b.bpl" with ".dll" gives "a.b.dll". A name without a dot keeps
    // its whole text and gains the extension.
    const qsizetype Ponto = Nome.lastIndexOf(u'.');
    return (Ponto < 0 ? Nome : Nome.left(Ponto)) + Extensao;
}

QString Mensagem(const std::exception& E) {
    return rtl::ExceptionMessage(E);
}

void Linha(QString& S, const QString& Texto) {
    nUtil::ConcatenarComSeparador(S, Texto, CRLF);
}

// Ten password characters in place of a password, else the text as shown.
QString TextoMostrado(const InFraControle& Frame, const QString& Texto) {
    // The number of characters shown is fixed, so the text does not give away the password's
    // length. The frame's PasswordChar decides; a null one means the text is shown as it is.
    const QChar Senha = Frame.PasswordChar();
    return Senha.isNull() ? Texto : QString(TamanhoSenhaMostrada, Senha);
}

// An empty mask list means no restriction on that side. Exclusion wins: a name matching both lists
// is refused.
bool PassaMascaras(const QString& Nome, const QString& Incluir, const QString& Excluir) {
    if (!Incluir.isEmpty() && !U_Funcoes::LikeLista(Nome, Incluir)) {
        return false;
    }
    return Excluir.isEmpty() || !U_Funcoes::LikeLista(Nome, Excluir);
}

// The live data modules: the screen's, then every TnDM not among them, as they are now.
std::vector<TComponent*> ModulosVivos() {
    std::vector<TComponent*> Lista;
    TScreen& Tela = rtl::Screen();
    for (int I = 0; I < Tela.DataModuleCount(); ++I) {
        Lista.push_back(Tela.DataModules(I));
    }
    // The set is built before the second loop appends anything, so a TnDM that the screen already
    // listed is not added twice. Both sides are compared as TComponent pointers.
    const std::unordered_set<TComponent*> DaTela(Lista.begin(), Lista.end());
    for (TnDM* DM : TnDM::ModulosVivos()) {
        if (DaTela.count(DM) == 0) {
            Lista.push_back(DM);
        }
    }
    return Lista;
}

// Being noreturn, it lets the callers below index the list straight after their check.
[[noreturn]] void ForaDaLista(int Indice) {
    throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Indice));
}

// The module at Indice of the list as it is at the call; raises when it has gone.
TComponent* ModuloVivo(int Indice) {
    // The list is rebuilt at each call, so a caller's index is checked against the modules alive
    // now and not against an earlier snapshot. If a module went away in between, the same index
    // may name a different module.
    const std::vector<TComponent*> Lista = ModulosVivos();
    if (Indice < 0 || Indice >= static_cast<int>(Lista.size()) || Lista[Indice] == nullptr) {
        ForaDaLista(Indice);
    }
    return Lista[Indice];
}

// The counterpart of ModuloVivo for the screen's forms: a stale index raises EListError instead of
// reaching past the list.
TCustomForm* FormVivo(int Indice) {
    TScreen& Tela = rtl::Screen();
    if (Indice < 0 || Indice >= Tela.FormCount() || Tela.Forms(Indice) == nullptr) {
        ForaDaLista(Indice);
    }
    return Tela.Forms(Indice);
}

// The command text of a generic client-dataset module's query, else of its client dataset, else
// its record count.
QString TextoSQLModulo(TnDMClientDataSet* DM) {
    // Both datasets are required up front, because the fallbacks below go from the query to the
    // client dataset without checking again.
    if (DM->nSQLDataSet == nullptr || DM->nClientDataSet == nullptr) {
        throw Exception(QStringLiteral("O módulo não tem nSQLDataSet ou nClientDataSet."));
    }
    QString Texto = LimparQuebras(DM->nSQLDataSet->CommandText());
    if (Texto.isEmpty()) {
        Texto = LimparQuebras(DM->nClientDataSet->CommandText());
    }
    if (Texto.isEmpty()) {
        Texto = QStringLiteral("desconhecido: reccount:") + QString::number(DM->nClientDataSet->RecordCount());
    }
    return Texto;
}

// Walks the control tree depth first, writing a frame's line before those of its children. The
// recursion goes through every TWinControl, frames included, so nested frames are found at any
// depth.
void DescreverControles(TWinControl* Pai, QString& S) {
    for (int I = 0; I < Pai->ControlCount(); ++I) {
        TControl* Filho = Pai->Controls(I);
        if (auto* Frame = dynamic_cast<InFraControle*>(Filho)) {
            try {
                // Text decides whether the frame is listed, but DisplayText is what gets written.
                // The label comes from the field when the frame has one, otherwise from the
                // frame's own caption.
                if (!Frame->Text().isEmpty()) {
                    TField* Campo = Frame->Field();
                    const QString Rotulo = Campo != nullptr ? Campo->DisplayLabel() : Frame->LabelCaption();
                    Linha(S, Rotulo + QStringLiteral(" = ") + TextoMostrado(*Frame, Frame->DisplayText()));
                }
            } catch (const std::exception& E) {
                // The error is caught per control, so one failing frame leaves a line in the text
                // and its siblings and children are still described.
                Linha(S, QStringLiteral("Erro: ") + Mensagem(E));
            }
        }
        if (auto* Janela = dynamic_cast<TWinControl*>(Filho)) {
            DescreverControles(Janela, S);
        }
    }
}

void DescreverComponente(TObject* AObj, QString& S);

void DescreverForm(TCustomForm* Form, QString& S) {
    Linha(S, QStringLiteral("Form: ") + QString::fromLatin1(Form->ClassName()));
    auto* Frm = dynamic_cast<TnFrm*>(Form);
    // A form opened by an action is described by that action's full text, which takes the place of
    // the caption line.
    if (Frm != nullptr && Frm->Action() != nullptr) {
        Linha(S, PegarInfoAcao(Frm->Action()));
    } else {
        Linha(S, Form->Caption());
    }
    Linha(S, QStringLiteral("Visível: ") + (Form->Visible() ? QStringLiteral("Sim") : QStringLiteral("Não")));
    // This goes through the components the form owns, not its child controls, so it needs no
    // recursion. Unlike DescreverControles it also lists frames with an empty text, and an
    // exception here ends the description and is reported by PegarInfoComponente.
    if (dynamic_cast<InFrmVisPower*>(Form) != nullptr) {
        for (int I = 0; I < Form->ComponentCount(); ++I) {
            if (auto* Frame = dynamic_cast<InFraControle*>(Form->Components(I))) {
                Linha(S, QStringLiteral("--") + Frame->LabelCaption() + QStringLiteral(": \"") +
                             TextoMostrado(*Frame, Frame->DisplayText()) + u'"');
            }
        }
    }
}

// The type tests are mostly independent, so one object can add several sections. Lines go straight
// into S, which lets PegarInfoComponente keep what was written before an exception.
void DescreverComponente(TObject* AObj, QString& S) {
    if (AObj == nullptr) {
        // This also closes the chain of owners: a component without an owner ends its text with
        // "Owner: Nada".
        S = QStringLiteral("Nada");
        return;
    }
    if (auto* DM = dynamic_cast<TnDM*>(AObj)) {
        Linha(S, DM->FAction != nullptr ? PegarInfoAcao(DM->FAction) : QString::fromLatin1(DM->ClassName()));
    }
    auto* Form = dynamic_cast<TCustomForm*>(AObj);
    if (Form != nullptr) {
        DescreverForm(Form, S);
    }
    if (auto* Campo = dynamic_cast<TField*>(AObj)) {
        Linha(S, QStringLiteral("Field: ") + QString::fromLatin1(Campo->ClassName()));
        Linha(S, QStringLiteral("Legenda: ") + Campo->DisplayLabel());
        Linha(S, QStringLiteral("Nome: ") + Campo->FieldName());
    }
    if (auto* Frame = dynamic_cast<InFraControle*>(AObj)) {
        Linha(S, QStringLiteral("Controle: ") + QString::fromLatin1(AObj->ClassName()));
        Linha(S, QStringLiteral("Texto: \"") + TextoMostrado(*Frame, Frame->Text()) + u'"');
        // A frame without a field passes null here and gets "Nada" on this line.
        Linha(S, PegarInfoComponente(Frame->Field()));
    } else if (auto* Controle = dynamic_cast<TWinControl*>(AObj); Controle != nullptr && Form == nullptr) {
        if (dynamic_cast<InFraControle*>(Controle->Owner()) != nullptr) {
            Linha(S, PegarInfoComponente(Controle->Owner()));
        } else {
            Linha(S, QStringLiteral("Controle: ") + QString::fromLatin1(AObj->ClassName()));
        }
    }
    if (auto* Lista = dynamic_cast<TCollection*>(AObj)) {
        Linha(S, QString::fromLatin1(AObj->ClassName()));
        Linha(S, QStringLiteral("Count: ") + QString::number(Lista->Count()));
    } else if (auto* Textos = dynamic_cast<TStrings*>(AObj)) {
        Linha(S, QString::fromLatin1(AObj->ClassName()));
        Linha(S, QStringLiteral("Text: "));
        Linha(S, Textos->Text());
    }
    Linha(S, QString::fromLatin1(AObj->ClassName()));
    if (auto* Componente = dynamic_cast<TComponent*>(AObj)) {
        // Recurses up the owners through PegarInfoComponente, which catches exceptions itself. A
        // failure while describing an owner therefore ends up inside this line and does not cut
        // off the text of the component below it.
        Linha(S, QStringLiteral("Owner: ") + PegarInfoComponente(Componente->Owner()));
    }
}

}  // namespace

// ---- Packages ------------------------------------------------------------------------------------

QString NomeArquivoPacotes(const QString& Pasta) {
    // The product name goes through NomeArquivoSeguro because it becomes part of a file name. A
    // product "Abc" that needs no change gives "<Pasta>/Abc.Pacotes.ini".
    return Pasta + u'/' + nUtilArquivo::NomeArquivoSeguro(nUtil::PegarVersionInfo(QStringLiteral("ProductName"))) +
           QStringLiteral(".Pacotes.ini");
}

// Adds to APacotes without clearing it. A missing ini file is not an error and leaves the list as
// it was; a null list or an oversized file raises.
void PegarListaPacotes(const QString& Pasta, const TnPerModulos& AModulos, TStrings* APacotes) {
    if (APacotes == nullptr) {
        throw Exception(QStringLiteral("PegarListaPacotes _APacotes não pode esta nil."));
    }
    const QString Arquivo = NomeArquivoPacotes(Pasta);
    const QFileInfo Info(Arquivo);
    if (!Info.isFile()) {
        return;
    }
    // The size is checked before TMemIniFile reads the file, so an oversized one is never loaded
    // into memory.
    if (Info.size() > TamanhoMaximoIniPacotes) {
        throw Exception(QStringLiteral("O arquivo de pacotes \"%1\" passa de 1 MiB.").arg(Arquivo));
    }
    const TMemIniFile Ini(Arquivo);
    // Walking the enumeration instead of the set makes the packages come out in module order,
    // which is then the order in which AbrirPacotesPasta loads them.
    for (int I = 0; I < TnPerModuloCount; ++I) {
        const TnPerModulo Modulo = TnPerModulo(I);
        if (!AModulos.Contains(Modulo)) {
            continue;
        }
        const QString Codigo = nUtilModulo::PegarCodigoModulo(Modulo);
        if (Codigo.isEmpty()) {
            continue;
        }
        const QString Valor = Ini.ReadString(QStringLiteral("Pacotes"), Codigo, QString());
        // A value such as "a.bpl; b.bpl;" yields "a.dll" and "b.dll": the parts are trimmed and
        // the empty last one is refused by EhNomePacote. The extension is replaced before
        // AddUnico, so "a.bpl" and "a.dll" reach it as the same name.
        for (const QString& Parte : Valor.split(u';')) {
            const QString Nome = Parte.trimmed();
            if (EhNomePacote(Nome)) {
                nUtil::AddUnico(APacotes, TrocarExtensao(Nome, QStringLiteral(".dll")));
            }
        }
    }
}

void PegarListaPacotesFaixa(const QString& Pasta, TStrings* APacotes) {
    TnPerModulos Faixa;
    // Both ends of the range are included. The second condition keeps the cast within the
    // enumeration if the upper end lies beyond it.
    for (int I = nUtilModulo::FnPerModuloLow; I <= nUtilModulo::FnPerModuloHigh && I < TnPerModuloCount; ++I) {
        Faixa.Include(TnPerModulo(I));
    }
    PegarListaPacotes(Pasta, Faixa, APacotes);
}

// Uses the caller's list when it has entries and fills it from the ini file otherwise. On return,
// an entry's object slot holds the handle loaded by this call, or null when the package was
// already loaded, was outside the module range or could not be loaded.
void AbrirPacotesPasta(const QString& Pasta, TStrings* APacotes) {
    // A null list goes into this branch on purpose of the check inside: PegarListaPacotes raises
    // for it, so the code below can use APacotes freely.
    if (APacotes == nullptr || APacotes->Count() == 0) {
        PegarListaPacotesFaixa(Pasta, APacotes);
    }
    // Owned here, so the progress frame is destroyed on leaving the function, including when a
    // package fails and the exception passes through.
    const std::unique_ptr<TnFraProgresso> Progresso(nFraProgresso_U::CriarFraProgresso(nullptr));
    Progresso->MostrarSimples(FormAtivoTela());
    Progresso->ConfigurarProgressoTotal(0, APacotes->Count(), QStringLiteral("Abrindo pacotes..."));
    TStringList* Carregados = nDMConexao_U::ListaPacotes();
    for (Integer I = 0; I < APacotes->Count(); ++I) {
        const QString Nome = QFileInfo(APacotes->Strings(I)).fileName();
        // Clears whatever the caller left in the slot, so that a non-null object afterwards means
        // a handle obtained in this call.
        APacotes->PutObject(I, nullptr);
        if (Carregados->IndexOf(Nome) < 0) {
            const bool EhPacote = Nome.endsWith(nDMConexao_U::ExtensaoPacote, Qt::CaseInsensitive);
            // A run-time package is a plug-in library of the same stem on this platform.
            const QString NomeBiblioteca = EhPacote ? TrocarExtensao(Nome, QStringLiteral(".dll")) : Nome;
            QString Arquivo = nUtilDll::LocalizarDllEm(NomeBiblioteca, {Pasta});
            // When the library is not located, a plain path in Pasta is still needed, because the
            // module check below works on a file path.
            if (Arquivo.isEmpty()) {
                Arquivo = Pasta + u'/' + Nome;
            }
            // The file's modules are checked before loading, so a library with no module in the
            // range is not loaded at all.
            if (nUtilModulo::TemModuloNaFaixa(nUtilModulo::PegarModulosArquivo(Arquivo))) {
                const nUtilDll::THandleDll Handle = nUtilDll::CarregarDllEm(NomeBiblioteca, {Pasta});
                // Only a name with the package extension raises on failure; another library that
                // does not load keeps its null slot and the loop goes on. Packages loaded earlier
                // in the loop stay loaded and registered when this raises.
                if (Handle == 0 && EhPacote) {
                    throw Exception(QStringLiteral("Não foi possível carregar o pacote %1.").arg(Nome));
                }
                if (Handle != 0) {
                    // The slot carries the library handle as a number disguised as a pointer. It
                    // must never be dereferenced or deleted as a TObject.
                    APacotes->PutObject(I, reinterpret_cast<TObject*>(Handle));
                    nDMConexao_U::AdicionarPacote(Nome, Handle);
                }
            }
        }
        // Outside the conditions, so skipped entries also advance the bar and it reaches the
        // total.
        Progresso->IncProgressoTotal();
    }
}

void AbrirPacotes(TStrings* APacotes) {
    AbrirPacotesPasta(QFileInfo(nUtil::ArquivoPrograma()).absolutePath(), APacotes);
}

// ---- Diagnostic texts ------------------------------------------------------------------------

QString PegarInfoAcao(TComponent* AAction) {
    QString S;
    auto* Acao = dynamic_cast<TCustomAction*>(AAction);
    auto* nAcao = dynamic_cast<TnAction*>(AAction);
    auto* Power = dynamic_cast<TnActionPower*>(AAction);
    // Drops the first three characters of the component name: "abcVendas" becomes "Vendas", and a
    // name of three characters or fewer becomes empty.
    const QString NomeInterno = AAction != nullptr ? AAction->Name().mid(3) : QString();
    if (nUtilArquivo::EhUsoInterno()) {
        if (Acao != nullptr) {
            Linha(S, QStringLiteral("*** Ação Principal ***"));
            Linha(S, QStringLiteral("Legenda: ") + Acao->Caption());
            Linha(S, QStringLiteral("Nome interno: ") + NomeInterno);
            Linha(S, QStringLiteral("Categoria: ") + nUtilAction::FormatarCaminhoCategoria(Acao->Category()));
            if (Power != nullptr) {
                Linha(S, QStringLiteral("Arquivo: ") + Power->NomeArquivo());
            }
            if (nAcao != nullptr) {
                Linha(S, QStringLiteral("MenuIndex: ") + QString::number(nAcao->MenuIndex()));
                Linha(S, QStringLiteral("Código de Segurança: ") + QString::number(nAcao->GerarHash()));
            }
        }
        if (TnDMConexao* Conexao = nDMConexao_U::nDMConexao) {
            Linha(S, QString());
            Linha(S, QStringLiteral("*** Banco de Dados ***"));
            Linha(S, Conexao->nSQLConnection->GetDATABASENAME_KEY());
            if (Conexao->nSQLConnection->TipoCon() == TTipoCon::Oracle) {
                Linha(S, QStringLiteral("Usuário: ") +
                             Conexao->nSQLConnection->Params()->Values(QStringLiteral("USER_NAME")));
            }
            if (TnDM* Selecao = Conexao->DMSelecao()) {
                Linha(S, QString());
                Linha(S, QStringLiteral("*** Seleção ***"));
                // The hook can return null for a selection module, in which case only the heading
                // is written.
                if (TParams* Parametros = GanchoParametrosSelecao(Selecao)) {
                    for (int I = 0; I < Parametros->Count(); ++I) {
                        Linha(S, Parametros->Items(I)->Name() + QStringLiteral(" = ") +
                                     Parametros->Items(I)->AsString());
                    }
                }
            }
        }
        return S;
    }
    if (Acao == nullptr) {
        return S;
    }
    Linha(S, QStringLiteral("Legenda: ") + Acao->Caption());
    Linha(S, QStringLiteral("Nome interno: ") + NomeInterno);
    if (!Acao->Category().isEmpty()) {
        Linha(S, QStringLiteral("Categoria: ") + nUtilAction::FormatarCaminhoCategoria(Acao->Category()));
    }
    if (Acao->ShortCut() != scNone) {
        Linha(S, QStringLiteral("Tecla de atalho: ") + rtl::ShortCutToText(Acao->ShortCut()));
    }
    if (nAcao != nullptr) {
        Linha(S, QStringLiteral("Código de Segurança: ") + QString::number(nAcao->GerarHash()));
    }
    if (Power != nullptr) {
        Linha(S, QStringLiteral("Local: ") + Power->CaptionName());
        Linha(S, QStringLiteral("Arquivo: ") + Power->NomeArquivo());
    }
    return S;
}

void MostrarInformacoes(TComponent* AAction) {
    const Integer Botao = nDialogs::nMessageDlg(PegarInfoAcao(AAction), mtInformation,
                                                {QStringLiteral("Ok"), QStringLiteral("Ações")}, 0);
    // Only the result 1 leads to the second dialog, which shows the active form in full for
    // internal use and just its actions otherwise. The active form is looked up after the first
    // dialog has returned.
    if (Botao != 1) {
        return;
    }
    const QString Texto = nUtilArquivo::EhUsoInterno() ? PegarInfoFormAtivo() : PegarInfoAcoes(FormAtivoTela());
    nDialogs::nMessageDlg(Texto, mtInformation, {QStringLiteral("Ok")}, 0);
}

// Returns null when the application has no active window or when that window does not belong to a
// form. PegarInfoForm and PegarInfoAcoes turn that null into an empty text.
TCustomForm* FormAtivoTela() {
    QWidget* Janela = QApplication::activeWindow();
    return Janela == nullptr ? nullptr : dynamic_cast<TCustomForm*>(rtl::FindControl(Janela));
}

QString PegarInfoFormAtivo() {
    return PegarInfoForm(FormAtivoTela());
}

QString PegarInfoForm(TCustomForm* AForm) {
    QString S;
    if (AForm == nullptr) {
        return S;
    }
    Linha(S, QStringLiteral("*** Formulário ***"));
    Linha(S, QStringLiteral("Legenda: ") + AForm->Caption());
    Linha(S, QStringLiteral("Formulário: ") + QString::fromLatin1(AForm->ClassName()));
    Linha(S, QString());
    Linha(S, PegarInfoControles(AForm));
    Linha(S, PegarInfoAcoes(AForm));
    return S;
}

// Gives an empty text for a null control or one without children. With children the heading is
// written even if none of them has a text to show.
QString PegarInfoControles(TWinControl* AControl) {
    if (AControl == nullptr || AControl->ControlCount() == 0) {
        return QString();
    }
    QString S = QStringLiteral("*** Controles ***");
    DescreverControles(AControl, S);
    return S + CRLF;
}

QString PegarInfoAcoes(TComponent* AForm) {
    QString S;
    if (AForm == nullptr) {
        return S;
    }
    for (int I = 0; I < AForm->ComponentCount(); ++I) {
        auto* Lista = dynamic_cast<TnActionList*>(AForm->Components(I));
        // Only an action list of this type, with exactly this name and owned directly by the form,
        // is listed; other lists are passed over.
        if (Lista == nullptr || Lista->Name() != u"nActionList") {
            continue;
        }
        if (S.isEmpty()) {
            S = QStringLiteral("*** Ações ***");
        }
        for (int J = 0; J < Lista->ActionCount(); ++J) {
            TContainedAction* Acao = Lista->Actions(J);
            const auto* Custom = dynamic_cast<TCustomAction*>(Acao);
            Linha(S, Acao->Name() + QStringLiteral(" - ") + (Custom != nullptr ? Custom->Caption() : QString()));
        }
    }
    return S.isEmpty() ? S : S + CRLF;
}

QString PegarInfoComponente(TObject* AObj) {
    QString S;
    try {
        DescreverComponente(AObj, S);
    } catch (const std::exception& E) {
        // S keeps the lines written before the exception, and the message follows them. Diagnostic
        // callers thus get a partial text instead of an error.
        S += CRLF + Mensagem(E);
    }
    return S;
}

QString PegarInfoDMsCriados(const QString& AIncluir, const QString& AExcluir) {
    const QString Traco = QStringLiteral("\r\n--");
    const QString Traco2 = QStringLiteral("\r\n----");
    QString S = QStringLiteral("DataModule criados: ");
    // Without its first letter the class name becomes the start of an instance name:
    // "TnDMClientDataSet" gives "nDMClientDataSet", which matches a module called
    // "nDMClientDataSet1". Only modules named this way get their SQL listed below.
    const QString NomeGenerico = TnDMClientDataSet::StaticClass()->ClassName().mid(1);
    try {
        // The count is fixed at the start while ModuloVivo looks at the list anew. If modules go
        // away during the loop, the last indices raise and become error lines; modules added at
        // the end meanwhile are not visited.
        const int Total = static_cast<int>(ModulosVivos().size());
        for (int I = 0; I < Total; ++I) {
            TComponent* Modulo = nullptr;
            QString Nome;
            try {
                Modulo = ModuloVivo(I);
                Nome = Modulo->Name();
            } catch (const std::exception& E) {
                nUtil::ConcatenarComSeparador(S,
                                              QStringLiteral("Não foi possível identificar o Screen.DataModules[%1]. Erro: ")
                                                      .arg(I) +
                                                  Mensagem(E),
                                              Traco2);
                continue;
            }
            if (!PassaMascaras(Nome, AIncluir, AExcluir)) {
                continue;
            }
            QString Texto = QString::fromLatin1(Modulo->ClassName()) + QStringLiteral(": ") + Nome;
            auto* DMCds = dynamic_cast<TnDMClientDataSet*>(Modulo);
            // The error is held back so that the module's own line, with as much as was gathered,
            // comes first and the error sits beneath it. Such a module then skips the SQL step.
            QString Erro;
            try {
                if (auto* DM = dynamic_cast<TnDM*>(Modulo)) {
                    Texto += QStringLiteral(": (Criador por ") + DM->FFrmClient + u')';
                }
                if (DMCds != nullptr && DMCds->nClientDataSet != nullptr && !DMCds->nClientDataSet->Caption.isEmpty()) {
                    Texto += QStringLiteral(": ") + DMCds->nClientDataSet->Caption;
                }
            } catch (const std::exception& E) {
                Erro = QStringLiteral("Não foi possível identificar o tipo de DataModule. Erro: ") + Mensagem(E);
            }
            nUtil::ConcatenarComSeparador(S, Texto, Traco);
            if (!Erro.isEmpty()) {
                nUtil::ConcatenarComSeparador(S, Erro, Traco2);
                continue;
            }
            if (DMCds != nullptr && Nome.startsWith(NomeGenerico, Qt::CaseInsensitive)) {
                try {
                    nUtil::ConcatenarComSeparador(S, TextoSQLModulo(DMCds), Traco2);
                } catch (const std::exception& E) {
                    nUtil::ConcatenarComSeparador(
                        S, QStringLiteral("Não foi possível pegar o CommandText. Erro: ") + Mensagem(E), Traco2);
                }
            }
        }
    } catch (const std::exception& E) {
        S += CRLF + QStringLiteral("--Erro: ") + Mensagem(E);
    }
    return S;
}

QString PegarInfoFormsCriados(const QString& AIncluir, const QString& AExcluir) {
    QString S = QStringLiteral("Formulários criados: ");
    try {
        const int Total = rtl::Screen().FormCount();
        for (int I = 0; I < Total; ++I) {
            TCustomForm* Form = nullptr;
            QString Texto;
            try {
                Form = FormVivo(I);
                // The name is read inside the try, so a form that fails while giving its name or
                // state costs one error line and the loop continues with the next.
                if (!PassaMascaras(Form->Name(), AIncluir, AExcluir)) {
                    continue;
                }
                Texto = QString::fromLatin1(Form->ClassName()) + QStringLiteral(": ") + Form->Name() + u' ' +
                        (Form->Visible() ? QStringLiteral("Visível") : QStringLiteral("Oculto"));
            } catch (const std::exception& E) {
                nUtil::ConcatenarComSeparador(
                    S, QStringLiteral("Não foi possível identificar o Screen.Forms[%1]. Erro: ").arg(I) + Mensagem(E),
                    QStringLiteral("\r\n----"));
                continue;
            }
            nUtil::ConcatenarComSeparador(S, Texto, QStringLiteral("\r\n--"));
        }
    } catch (const std::exception& E) {
        S += CRLF + QStringLiteral("--Erro: ") + Mensagem(E);
    }
    return S;
}

QString PegarInfoCriados(const QString& ADMIncluir, const QString& ADMExcluir, const QString& AFormIncluir,
                         const QString& AFormExcluir) {
    return PegarInfoDMsCriados(ADMIncluir, ADMExcluir) + QStringLiteral("\r\n\r\n") +
           PegarInfoFormsCriados(AFormIncluir, AFormExcluir);
}

// Turns a command text into something close to a single line: "a \r\n b" becomes "a b". A CR or LF
// standing alone is kept and counts as a non-blank, and a run of blanks at either end shrinks to
// one instead of vanishing.
QString LimparQuebras(const QString& ATexto) {
    // One pass: CR LF counts as a blank, and a blank after a blank is dropped.
    QString Resultado(ATexto.size(), Qt::Uninitialized);
    const QChar* Entrada = ATexto.constData();
    const qsizetype Tamanho = ATexto.size();
    QChar* Saida = Resultado.data();
    qsizetype N = 0;
    bool Branco = false;
    for (qsizetype I = 0; I < Tamanho; ++I) {
        QChar C = Entrada[I];
        // The bounds test comes before the look-ahead, so a CR as the last character is copied and
        // nothing past the end is read.
        if (C == u'\r' && I + 1 < Tamanho && Entrada[I + 1] == u'\n') {
            C = u' ';
            ++I;
        }
        if (C == u' ') {
            if (Branco) {
                continue;
            }
            Branco = true;
        } else {
            Branco = false;
        }
        Saida[N++] = C;
    }
    // The buffer was allocated uninitialized at the input's length and N never exceeds that, so
    // the unwritten tail must be cut off before the text is returned.
    Resultado.truncate(N);
    return Resultado;
}

}  // namespace nUtilForm

// ---- Form and layout helpers ---------------------------------------------------------------------

namespace nUtilForm {

// Finds the nearest form above the control, starting from its parent. A form that itself sits
// inside another form therefore yields the outer one, not itself.
TCustomForm* AcharFormPai(const TControl* AControl) {
    if (AControl == nullptr) {
        return nullptr;
    }
    const TControl* C = AControl;
    for (TWinControl* P = C->Parent(); P != nullptr; P = C->Parent()) {
        // An embedding container can name a host form that is not in its own parent chain. If it
        // names none, the walk goes on upwards as usual.
        if (auto* Embutido = dynamic_cast<InFormPaiEmbutido*>(P)) {
            if (TCustomForm* Host = Embutido->FormPai()) {
                return Host;
            }
        }
        if (auto* Form = dynamic_cast<TCustomForm*>(P)) {
            return Form;
        }
        C = P;
    }
    // Every parent was already tested in the loop, so this gives a form only when AControl has no
    // parent and is a form itself.
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(C));
}

Integer ShowModalForm(TControl* AControl) {
    TCustomForm* Form = nullptr;
    // Does not stop at the first form: each later match replaces the earlier one, so the outermost
    // form is shown. The walk starts at the control itself, unlike AcharFormPai.
    for (TControl* C = AControl; C != nullptr; C = C->Parent()) {
        if (auto* F = dynamic_cast<TCustomForm*>(C)) {
            Form = F;
        }
    }
    TnFrm* Frm = nullptr;
    if (Form != nullptr) {
        Frm = dynamic_cast<TnFrm*>(Form);
        if (Frm == nullptr) {
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        }
    } else {
        // A null control also arrives here; the cast gives null and the function raises
        // EInvalidCast.
        Frm = dynamic_cast<TnFrm*>(AControl);
        if (Frm == nullptr) {
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        }
    }
    return Frm->ShowModal();
}

// Width in pixels for N digits plus a fixed 4. With a "0" 7 pixels wide, N = 5 gives 5 * 7 + 4 =
// 39. Without a control or a control font, the application font is measured.
Integer LarguraPorCaracteres(const TWinControl* AControl, Integer N) {
    // The platform's fonts have no overhang.
    constexpr Integer Overhang = 0;
    QFont Fonte = QApplication::font();
    if (AControl != nullptr && AControl->Font() != nullptr) {
        Fonte = AControl->Font()->ToQFont();
    }
    const Integer W = QFontMetrics(Fonte).horizontalAdvance(QStringLiteral("0"));
    return N * (W - Overhang) + Overhang + 4;
}

// Rounds a width up to a step of a doubling series, so controls of similar width end up equal.
// With a 7-pixel "0" the steps are 39, 78, 156 and so on: 100 becomes 156. The cap of 120
// characters is 844, so 1000 is reduced to 844. The width passes unchanged without a connection
// module, with the option off or without an interface.
Integer AjustarLarguraControle(const TWinControl* AControl, Integer AWidth) {
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao == nullptr || !Conexao->ArredondarLarguraControles || nUtil::EhSemInterface()) {
        return AWidth;
    }
    // The lower bound of 1 guarantees that the doubling ends, since a start of zero would never
    // grow.
    Integer W = std::max<Integer>(1, LarguraPorCaracteres(AControl, 5));
    while (W < AWidth) {
        W *= 2;
    }
    return std::min(W, LarguraPorCaracteres(AControl, 120));
}

}  // namespace nUtilForm

namespace nUtilForm {

QString ChaveAjudaComponente(const TComponent* C) {
    if (C == nullptr) {
        return QString();
    }
    // A TnFrm answers through its own HelpKeyword method. Other components are read by property
    // name, and only after checking that the property is published; those without it give an empty
    // key.
    if (const auto* F = dynamic_cast<const TnFrm*>(C)) {
        return F->HelpKeyword();
    }
    if (rtl::IsPublishedProp(C, QStringLiteral("HelpKeyword"))) {
        return rtl::VarToStr(rtl::GetPropValue(C, QStringLiteral("HelpKeyword")));
    }
    return QString();
}

}  // namespace nUtilForm
