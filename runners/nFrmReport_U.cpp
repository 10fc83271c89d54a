/*
 * Drives one report's form: Configurar connects the report object to the form's message list,
 * parameter box and preview, and builds the chart menu from the report's objects. Leaving the
 * parameter tab pushes the typed values into the report before the page may change. Each chart
 * entry in FGraficos pairs a live chart with a snapshot of its first look, taken before the first
 * change, so that settings read from disk or edited by the user can be undone. Editing starts an
 * external program on the report file, and a file outside the user folder is first offered for
 * duplication. Nearly all report access goes through GetnrwReport, which may return null, so the
 * methods test it first.
 */
#include "runners/nFrmReport_U.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Numeros.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilArquivo/Processos.h"
#include "core/nUtilAviso.h"
#include "core/nUtilLogar.h"
#include "core/nUtilObjectText.h"
#include "data/connection/nDMConexao_U.h"
#include "forms/nConnectionIni_U.h"
#include "forms/nUtilAction.h"
#include "platform/classes/IniFile.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Menus.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "runners/nDMReport_U.h"
#include "runners/nFrmCfgGrafico_U.h"
#include "ui/nActionList_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nScrollBox_U.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwPreview.h"

TARNEX_IMPLEMENT_CLASS(TnFrmReport) {}

namespace {
const QString MsgOndeEsta = QStringLiteral("Não foi possivel identificar onde esta o relatório.");

// Gives a folder in "/" form with one closing "/" added where it lacks one, so "/app/Rel" becomes
// "/app/Rel/". An empty folder stays empty instead of turning into the root "/".
QString ComBarra(const QString& Pasta) {
    QString P = QDir::fromNativeSeparators(Pasta);
    if (!P.isEmpty() && !P.endsWith(QLatin1Char('/'))) {
        P += QLatin1Char('/');
    }
    return P;
}

// The default is passed to the ini read as a full path, and the value that comes back goes through
// ComBarra whichever source it had. The closing "/" matters to the prefix tests below: without it
// "/app/Rel" would also match a file in "/app/Rel2".
QString PastaPowerCaminhos(const QString& AChave, const QString& APadrao) {
    const auto Ini = nUtilArquivo::AbrirIniBase();
    return ComBarra(Ini->ReadString(QStringLiteral("PowerCaminhos"), AChave,
                                    ComBarra(rtl::ProgramFolder()) + APadrao));
}

// An empty prefix matches nothing here, although startsWith alone would accept it; a folder that
// reads as empty therefore never counts as containing a file. Case is ignored.
bool ComecaCom(const QString& Texto, const QString& Prefixo) {
    return !Prefixo.isEmpty() && Texto.startsWith(Prefixo, Qt::CaseInsensitive);
}

// The chart of Origem into Destino: series replaced by copies of Origem's, settings copied.
void CopiarGrafico(TnrwDBChart& Destino, TnrwDBChart& Origem) {
    Destino.FreeAllSeries();
    Destino.Assign(&Origem);
}

// The first occurrence of De in Texto replaced by Para (case-sensitive).
void TrocarPrimeira(QString& Texto, const QString& De, const QString& Para) {
    // An empty De would be found at position 0 and put Para in front of the text, so it is treated
    // as not found.
    const qsizetype P = De.isEmpty() ? -1 : Texto.indexOf(De);
    if (P >= 0) {
        Texto.replace(P, De.size(), Para);
    }
}
}  // namespace

namespace nFrmReport_U {
QString PastaRelatoriosSistema() {
    return PastaPowerCaminhos(QStringLiteral("Relatorio"), QStringLiteral("Relatorio"));
}
QString PastaRelatoriosUsuario() {
    return PastaPowerCaminhos(QStringLiteral("UsuRelatorio"), QStringLiteral("Usuario/Relatorio"));
}
}  // namespace nFrmReport_U

// Creates the actions, the empty chart popup and the tool buttons. No report is touched here; the
// popup gets its items in MontarMenuGraficos, which also takes the chart button and its separator
// away by the names given here, so both places must use the same names.
TnFrmReport::TnFrmReport(TComponent* AOwner, TnAction* _AAction) : TnFrmReportBase(AOwner, _AAction) {
    FActCfgGrafico = NovaAcaoRelatorio(QStringLiteral("actCfgGrafico"), QStringLiteral("Configurar gráfico"),
                                       QStringLiteral("Posibilita a configuração visual dos gráficos."), QString(),
                                       nullptr);
    FActCfgGrafico->OnExecute = MakeEvent(this, &TnFrmReport::actCfgGraficoExecute);
    FActEditar = NovaAcaoRelatorio(QStringLiteral("actEditar"), QStringLiteral("Editar"),
                                   QStringLiteral("Editar o relatório pelo Gerador de Relatórios"),
                                   QStringLiteral("F2"), nullptr);
    FActEditar->OnExecute = MakeEvent(this, &TnFrmReport::actEditarExecute);
    FActDuplicar = NovaAcaoRelatorio(QStringLiteral("actDuplicar"), QStringLiteral("Duplicar"),
                                     QStringLiteral("Duplicar o relatório para alteração no Gerador de Relatórios"),
                                     QString(), nullptr);
    FActDuplicar->OnExecute = MakeEvent(this, &TnFrmReport::actDuplicarExecute);
    FPopupCfgGrafico = new TPopupMenu(this);
    FPopupCfgGrafico->SetName(QStringLiteral("nPopupMenuCfgGrafico"));
    NovoBotao(QStringLiteral("ToolSepEnviarEmail"), nullptr);
    NovoBotao(QStringLiteral("ToolButtonCfgGrafico"), FActCfgGrafico);
    NovoBotao(QStringLiteral("ToolSepEditar"), nullptr);
    NovoBotao(QStringLiteral("ToolButtonEditar"), FActEditar);
    NovoBotao(QStringLiteral("ToolButtonDuplicar"), FActDuplicar);
}

TnFrmReport::~TnFrmReport() = default;

// Null both when the form has no data module and when the module is of another class; the report
// getters below pass that null on instead of failing.
TnDMReport* TnFrmReport::GetDMPower() const {
    return dynamic_cast<TnDMReport*>(DMPower());
}

TnrwReport* TnFrmReport::GetnrwReport() {
    TnDMReport* DM = GetDMPower();
    return DM != nullptr ? DM->nrwReport : nullptr;
}

TnpqPowerParam* TnFrmReport::GetParams() {
    TnrwReport* R = GetnrwReport();
    return R != nullptr ? R->Params() : nullptr;
}

bool TnFrmReport::GetNaoSalvarParamsIni() {
    TnDMReport* DM = GetDMPower();
    return DM != nullptr && DM->NaoSalvarParamsIni();
}

void TnFrmReport::SetNaoSalvarParamsIni(bool Value) {
    if (TnDMReport* DM = GetDMPower()) {
        DM->SetNaoSalvarParamsIni(Value);
    }
}

QString TnFrmReport::TituloDoCaption(const QString& ACaption) {
    QString T = ACaption;
    T.replace(QLatin1Char(':'), QLatin1Char('_'));
    T.replace(QStringLiteral(" \\ "), QStringLiteral("."));
    T.replace(QLatin1Char('\\'), QLatin1Char('.'));
    T.replace(QLatin1Char(' '), QLatin1Char('_'));
    T.replace(QChar(0xBA), QLatin1Char('o'));
    T.replace(QChar(0xAA), QLatin1Char('a'));
    nUtil::LimparTexto(T, true);
    return T;
}

// The base is configured first. Without a report the rest is skipped, chart menu included. The
// parameter box is given to the parameters before their frames are made in it.
void TnFrmReport::Configurar() {
    TnFrmReportBase::Configurar();
    TnrwReport* R = GetnrwReport();
    if (R == nullptr) {
        return;
    }
    R->SetnFraListaMensagem(Mensagem());
    R->Params()->SetControl(nScrollBoxParam());
    R->SetPreview(nrwPreview());
    nrwPreview()->SetTitulo(TituloDoCaption(Caption()));
    nrwPreview()->SetReportName(R->ReportName);
    R->SetDisplayParams(false);
    R->Params()->DisplayParamsMake(nScrollBoxParam());
    MontarMenuGraficos();
}

// Runs while the page being left is still the active one, which is why ActivePage is compared with
// the parameter tab. Without a report, from another page, or when the report displays its own
// parameters, the change goes ahead with nothing saved.
void TnFrmReport::nPageControlChanging(TObject* /*Sender*/, bool& AllowChange) {
    AllowChange = true;
    TnrwReport* R = GetnrwReport();
    if (R == nullptr || nPageControl()->ActivePage() != TabSheetParam() || R->DisplayParams()) {
        return;
    }
    try {
        // Frames are saved first, then compiled into the report, and the notices are fetched last.
        // An exception in any of these steps reaches the catch below, which keeps the user on the
        // tab.
        R->Params()->DisplayParamsSave(nScrollBoxParam(), true);
        R->CompileParamsSave(false);
        const TnAvisos Avisos = DMPower() != nullptr ? DMPower()->PegarAviso(u'2') : TnAvisos();
        if (!Avisos.isEmpty()) {
            TnUtilAviso* Servico = nUtilAviso::PegarUtilAviso();
            // ShowAvisos answers with the index of the chosen button, so 0 is "Continuar" and
            // other answers hold the page. With no notice service the change is allowed.
            AllowChange = Servico == nullptr ||
                          Servico->ShowAvisos(Avisos, {QStringLiteral("Continuar"), QStringLiteral("Parar")}, 0) == 0;
        }
    } catch (const std::exception& E) {
        AllowChange = false;
        nDialogs::nShowException(E);
    }
}

// ---- Charts ------------------------------------------------------------------------------------

QString TnFrmReport::ArquivoGrafico(const TnpqGrafico* AGrafico) const {
    TnrwReport* R = const_cast<TnFrmReport*>(this)->GetnrwReport();
    return nUtilArquivo::PegarDirIni() + nUtilArquivo::PegarNomeBaseIniConexao() + QLatin1Char('.') +
           (R != nullptr ? R->ReportName : QString()) + QLatin1Char('.') + AGrafico->Name() + QStringLiteral(".cfg");
}

// Copies the chart only the first time, so later calls cannot replace the report's own look with a
// customised one. It has to run before anything alters the live chart.
void TnFrmReport::GuardarPadrao(TGrafico& G) {
    if (G.Padrao == nullptr && G.Item->Chart() != nullptr) {
        G.Padrao = std::make_unique<TnrwDBChart>();
        CopiarGrafico(*G.Padrao, *G.Item->Chart());
    }
}

// Adds one submenu per chart of the report and applies the saved settings of each. Entries are
// appended to the popup and to FGraficos without clearing them, so this counts on running once per
// form.
void TnFrmReport::MontarMenuGraficos() {
    TnrwReport* R = GetnrwReport();
    for (Integer I = 0; R != nullptr && I < R->ObjectCount(); ++I) {
        auto* Item = dynamic_cast<TnpqGrafico*>(R->GetObjects(I));
        if (Item == nullptr) {
            continue;
        }
        // Held by pointer so that the address GraficoDoItem hands out stays valid when the vector
        // grows.
        auto G = std::make_unique<TGrafico>();
        G->Item = Item;
        auto* Menu = new TMenuItem(this);
        Menu->SetCaption(Item->Name());
        FPopupCfgGrafico->Items()->Add(Menu);
        G->Configurar = new TMenuItem(this);
        G->Configurar->SetCaption(QStringLiteral("Configurar"));
        G->Configurar->OnClick = MakeEvent(this, &TnFrmReport::ConfigurarGraficoClick);
        Menu->Add(G->Configurar);
        G->Retornar = new TMenuItem(this);
        G->Retornar->SetCaption(QStringLiteral("Retornar ao padrão"));
        G->Retornar->OnClick = MakeEvent(this, &TnFrmReport::RetornarGraficoPadraoClick);
        Menu->Add(G->Retornar);
        const QString Arquivo = ArquivoGrafico(Item);
        if (QFileInfo::exists(Arquivo) && Item->Chart() != nullptr) {
            // A file that does not read as a chart leaves the report's chart and is logged.
            try {
                std::unique_ptr<TComponent> Lido(nUtilObjectText::LerComponenteArquivo(Arquivo));
                auto* Salvo = dynamic_cast<TnrwDBChart*>(Lido.get());
                if (Salvo == nullptr) {
                    // Caught just below, so a readable file holding some other component is
                    // treated like an unreadable one.
                    throw Exception(QStringLiteral("o arquivo não contém um gráfico"));
                }
                // Snapshot taken only once the file has proved to be a chart, and before the copy
                // overwrites the live one. After a failed read Padrao stays null and "Retornar ao
                // padrão" has nothing to undo. The settings are copied because Lido frees the
                // loaded component at the end of the block.
                GuardarPadrao(*G);
                CopiarGrafico(*Item->Chart(), *Salvo);
            } catch (const std::exception& E) {
                nUtil::Logar(this, QStringLiteral("Configuração de gráfico ignorada (") + Arquivo +
                                       QStringLiteral("): ") + QString::fromUtf8(E.what()));
            }
        }
        FGraficos.push_back(std::move(G));
    }
    if (FGraficos.empty()) {
        RemoverBotao(QStringLiteral("ToolButtonCfgGrafico"));
        RemoverBotao(QStringLiteral("ToolSepEnviarEmail"));
        FActCfgGrafico->SetVisible(false);
    }
}

// Finds the chart by comparing the clicked item's address with the two items of each entry; null
// for any other sender.
TnFrmReport::TGrafico* TnFrmReport::GraficoDoItem(TObject* Sender) {
    for (const auto& G : FGraficos) {
        if (Sender == G->Configurar || Sender == G->Retornar) {
            return G.get();
        }
    }
    return nullptr;
}

// Opens the menu at the button's lower left corner in screen coordinates, or at (0, 0) when the
// button or its widget does not exist.
void TnFrmReport::actCfgGraficoExecute(TObject* /*Sender*/) {
    TToolButton* B = Botao(QStringLiteral("ToolButtonCfgGrafico"));
    QWidget* W = B != nullptr ? B->Widget() : nullptr;
    const QPoint P = W != nullptr ? W->mapToGlobal(QPoint(0, W->height())) : QPoint();
    FPopupCfgGrafico->Popup(P.x(), P.y());
}

void TnFrmReport::ConfigurarGraficoClick(TObject* Sender) {
    TGrafico* G = GraficoDoItem(Sender);
    if (G == nullptr || G->Item->Chart() == nullptr) {
        return;
    }
    // The editor receives the live chart, so the snapshot has to exist before it opens. When
    // Editar returns false no file is written.
    GuardarPadrao(*G);
    if (!TnFrmCfgGrafico::Editar(G->Item->Chart())) {
        return;
    }
    const QString Arquivo = ArquivoGrafico(G->Item);
    QDir().mkpath(QFileInfo(Arquivo).absolutePath());
    nUtilObjectText::GravarComponenteArquivo(G->Item->Chart(), Arquivo);
    // The report is run again only while its result is on screen, so that the new look shows at
    // once; on the parameter tab the next run picks it up.
    if (nPageControl()->ActivePage() == TabSheetVisual()) {
        ActionExecutarPower()->Execute();
    }
}

// A null Padrao means the chart was never customised in this form, so there is nothing to restore.
// The snapshot is kept, which allows customising and returning repeatedly; removing the file makes
// the next form start from the report's own chart.
void TnFrmReport::RetornarGraficoPadraoClick(TObject* Sender) {
    TGrafico* G = GraficoDoItem(Sender);
    if (G == nullptr || G->Padrao == nullptr || G->Item->Chart() == nullptr) {
        return;
    }
    CopiarGrafico(*G->Item->Chart(), *G->Padrao);
    QFile::remove(ArquivoGrafico(G->Item));
    if (nPageControl()->ActivePage() == TabSheetVisual()) {
        ActionExecutarPower()->Execute();
    }
}

// ---- Editing in the launcher -------------------------------------------------------------------

void TnFrmReport::ExecutarPemtor(const QString& AArquivo) {
    QStringList Argumentos{AArquivo};
    if (TnDMConexao* Conexao = nDMConexao_U::nDMConexao) {
        Argumentos += Conexao->MontarParametrosLinhaComando();
    }
    const QString Programa = QDir(rtl::ProgramFolder()).filePath(QStringLiteral("Pemtor"));
    if (!nUtilArquivo::ExecutarPrograma(Programa, Argumentos)) {
        throw Exception(QStringLiteral("Não foi possível executar o programa \"") + Programa + QStringLiteral("\"."));
    }
}

void TnFrmReport::actEditarExecute(TObject* /*Sender*/) {
    // A folder set in the connection ini takes precedence over the one from "PowerCaminhos".
    QString Pasta = TnConnectionIni().UsuRelatorio();
    Pasta = Pasta.isEmpty() ? nFrmReport_U::PastaRelatoriosUsuario() : ComBarra(Pasta);
    auto* Acao = dynamic_cast<TnActionPower*>(Action());
    const QString Arquivo = Acao != nullptr ? QDir::fromNativeSeparators(Acao->NomeArquivo()) : QString();
    // An empty path, as when the action is not a TnActionPower, also lands here. Answer 0 is
    // "Sim"; duplication starts the launcher on the copy itself, so this method returns either
    // way.
    if (!ComecaCom(Arquivo, Pasta)) {
        if (nDialogs::nMessageDlg(QStringLiteral("Só é possível editar relatório de usuário.\r\nVocê pode duplicar "
                                                 "este relatório de sistema para poder editar.\r\nConfirma duplicação?"),
                                  mtConfirmation, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0) == 0) {
            FActDuplicar->Execute();
        }
        return;
    }
    ExecutarPemtor(Arquivo);
}

QString TnFrmReport::DuplicarArquivo() {
    const QString Sistema = nFrmReport_U::PastaRelatoriosSistema();
    const QString Usuario = nFrmReport_U::PastaRelatoriosUsuario();
    auto* Acao = dynamic_cast<TnActionPower*>(Action());
    const QString Arquivo = Acao != nullptr ? QDir::fromNativeSeparators(Acao->NomeArquivo()) : QString();
    // Also covers a null Acao, which leaves the path empty; past this point Acao can be
    // dereferenced.
    if (Arquivo.isEmpty()) {
        throw Exception(MsgOndeEsta);
    }
    // The report's place: its folder, the category below "Relatórios" and its name.
    QString Categoria = Acao->Category();
    // "Relatórios\Vendas\Mensal" becomes "Vendas/Mensal/". For "/app/Relatorio/R1.rpt" the
    // proposed place is then "/app/Relatorio/Vendas/Mensal/R1.rpt", and cutting the system folder
    // off leaves "Vendas/Mensal/R1.rpt", to be placed below the user folder.
    TrocarPrimeira(Categoria, QStringLiteral("Relatórios\\"), QString());
    Categoria = ComBarra(Categoria.replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QFileInfo Info(Arquivo);
    const QString Proposto =
        QDir::cleanPath(ComBarra(Info.path()) + Categoria + Info.fileName());
    QString Relativo;
    // Proposto has its ".." parts resolved by cleanPath, so a category that climbs out of the
    // folder fails both tests. The two folders are compared as configured and must themselves be
    // written in clean form to match.
    if (ComecaCom(Proposto, Sistema)) {
        Relativo = Proposto.mid(Sistema.size());
    } else if (ComecaCom(Proposto, Usuario)) {
        Relativo = Proposto.mid(Usuario.size());
    } else {
        throw Exception(MsgOndeEsta);
    }
    Integer Ordem = -1;
    const nUtilAction::TnPartesArquivo Partes = nUtilAction::SepararCaminhoArquivo(Usuario + Relativo, Usuario.size(), QString(), Ordem);
    QString Palavra = Partes.NomeInterno;
    // Left empty when the caption equals the internal name, so that the same text is not numbered
    // twice in one pass.
    QString Resto = Partes.Caption != Partes.NomeInterno ? Partes.Caption : QString();
    QString Destino;
    // Tests the name after changing it, so even a free original name gets a new one. Palavra and
    // Resto follow the text now in Relativo: if a pass turns "R1" into "R2", the next must look
    // for "R2", as "R1" is no longer there.
    do {
        QString Nova = Palavra;
        nUtil::IncrementarNumeroFinal(Nova);
        TrocarPrimeira(Relativo, Palavra, Nova);
        Palavra = Nova;
        if (!Resto.isEmpty()) {
            QString NovoResto = Resto;
            nUtil::IncrementarNumeroFinal(NovoResto);
            TrocarPrimeira(Relativo, Resto, NovoResto);
            Resto = NovoResto;
        }
        Destino = QDir::cleanPath(Usuario + Relativo);
        // Checked on every pass, before any folder is created. An empty user folder stops here
        // too, since ComecaCom refuses an empty prefix.
        if (!ComecaCom(Destino, Usuario)) {
            throw Exception(MsgOndeEsta);
        }
    } while (QFileInfo::exists(Destino));
    if (!QDir().mkpath(QFileInfo(Destino).absolutePath())) {
        throw Exception(QStringLiteral("Não foi possível criar a pasta \"") + QFileInfo(Destino).absolutePath() +
                        QStringLiteral("\"."));
    }
    // QFile::copy does not overwrite, so a file that appears at Destino after the loop's check
    // raises here instead of being lost.
    if (!QFile::copy(Arquivo, Destino)) {
        throw Exception(QStringLiteral("Não foi possível copiar o relatório para \"") + Destino + QStringLiteral("\"."));
    }
    // The copy inherits the source's permissions, and a read-only system report would give a copy
    // that cannot be edited. Write access for the owner and user is added to the existing bits.
    QFile::setPermissions(Destino, QFile::permissions(Destino) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    return Destino;
}

// If duplication raises, the launcher is not started. The form's own action keeps pointing at the
// original file.
void TnFrmReport::actDuplicarExecute(TObject* /*Sender*/) {
    ExecutarPemtor(DuplicarArquivo());
}
