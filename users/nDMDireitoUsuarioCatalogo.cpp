// The rights catalogue: one action per item that can carry a right, per module.
#include <QFileInfo>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilModulo.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "forms/nConnectionIni_U.h"
#include "forms/nMenuRelatorio.h"
#include "forms/nUtilAction.h"
#include "forms/nUtilForm.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DB.h"
#include "ui/nActionList_U.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nFrm_U.h"
#include "users/nDMDireitoUsuario_U.h"
#include "users/nWebServicesCentral.h"

namespace nDMDireitoUsuario_U {

namespace {

// Operation codes 0 to 22 whose logging is a right.
constexpr bool LogComDireito[23] = {false, false, false, false, false, false, false, false, false, false, true, true,
                                    false, false, false, false, false, false, false, false, false, false, false};

// Position matters here: ItensPastas numbers these suffixes from type 7 upwards, so "nfis" is 7
// and "nTamsa" is 15. An insertion in the middle would shift the type of the suffixes after it.
constexpr const char* SufixosConsulta[] = {"nfis", "nctb", "ngem", "npat", "nctr", "ninv", "nfin", "nfpa", "nTamsa"};

// Tag put on the actions a class generates: 1 for ntoCadastro, 0 for other types. The fixed
// entries of the catalogue use 2 and 3.
Int64 TagDoTipo(TnTipoObjeto ATipo) {
    return ATipo == ntoCadastro ? 1 : 0;
}

// The descriptions of LOGOPERACAO, each code fetched once into one dataset for the whole run.
class TDescricoesLog {
public:
    // The dataset that PegarRegistro leaves in FDados belongs to this object; deleting it while
    // still null does nothing.
    ~TDescricoesLog() { delete FDados; }
    QString Descricao(Integer ACodigo) {
        if (const QString* D = Achar(ACodigo)) {
            return *D;
        }
        // Without the shared SQL dataset the lookup is skipped, and the code is stored with an
        // empty description, so its action is still created.
        if (nDMSQLDataSet_U::nDMSQLDataSet != nullptr) {
            nDMSQLDataSet_U::nDMSQLDataSet->PegarRegistro(
                QStringLiteral("LOGOPERACAO"), QStringLiteral("CODIGOLOGOPERACAO, DESCRLOGOPERACAO"),
                QStringLiteral("CODIGOLOGOPERACAO = ") + QString::number(ACodigo), QString(), FDados);
        }
        // A code without row is not asked again.
        FLidos[ACodigo] = QString();
        // Each row in FDados is stored, not just the requested one; a row for ACodigo replaces the
        // empty text put in just above.
        if (FDados != nullptr) {
            for (FDados->First(); !FDados->Eof(); FDados->Next()) {
                FLidos[FDados->FieldByName(QStringLiteral("CODIGOLOGOPERACAO"))->AsInteger()] =
                    FDados->FieldByName(QStringLiteral("DESCRLOGOPERACAO"))->AsString();
            }
        }
        return FLidos[ACodigo];
    }

private:
    // Null means "not looked up yet", which differs from a stored empty description. The pointer
    // leads into the map, whose entries are not removed during the object's life.
    const QString* Achar(Integer ACodigo) const {
        auto It = FLidos.find(ACodigo);
        return It != FLidos.end() ? &It->second : nullptr;
    }
    TnClientDataSet* FDados = nullptr;
    std::map<Integer, QString> FLidos;
};

// The list is passed as owner and as container, so the new action raises ActionCount; the code
// that tags or prefixes a range of actions relies on that.
TnAction* NovaAcao(TnActionList* AList, const QString& ACategoria, const QString& ACaption, const QString& ANome,
                   Integer AMenuIndex, Int64 ATag) {
    auto* A = new TnAction(AList);
    A->SetActionList(AList);
    A->SetCategory(ACategoria);
    A->SetCaption(ACaption);
    A->SetName(ANome);
    A->SetMenuIndex(AMenuIndex);
    A->SetTag(ATag);
    return A;
}

// The actions from AInicio on get the module's title and identifier in front.
void PrefixarModulo(TnActionList* AList, int AInicio, TnPerModulo AModulo, const Int64* ATag = nullptr) {
    const QString Titulo = nUtilModulo::PegarExibicaoModulo(AModulo);
    const QString Identificador = nUtilModulo::PegarIdentificadorModulo(AModulo);
    // AInicio has to be the ActionCount taken before the module's first action was added. A later
    // value would leave actions without prefix, an earlier one would prefix another module's
    // actions a second time.
    for (int I = AInicio; I < AList->ActionCount(); ++I) {
        auto* A = static_cast<TContainedAction*>(AList->Actions(I));
        // Without ATag the actions keep the tags they were created with, as the module loop needs
        // for its tags 0 to 3.
        if (ATag != nullptr) {
            A->SetTag(*ATag);
        }
        // An action "dirLog10" of category "Log" ends as title\Log and identifier_dirLog10. The
        // name prefix keeps apart entries such as dirInclusao, which are created again for each
        // module.
        A->SetCategory(Titulo + u'\\' + A->Category());
        A->SetName(Identificador + u'_' + A->Name());
    }
}

// Adds one action per row of SequenciaProcessos. It runs inside the module's range, so
// PrefixarModulo later puts title and identifier in front of these too.
void SequenciasProcessos(TnActionList* AList) {
    TDataSet* D = nUtilDB::AbrirSQLParams(QStringLiteral("Select * from SequenciaProcessos order by CodigoSequencia"),
                                          nullptr);
    // Frees the dataset when the function is left, by an exception as well. It holds a reference,
    // so LiberarDataSet gets the variable D itself.
    struct TLiberar {
        TDataSet*& D;
        ~TLiberar() { nUtilDB::LiberarDataSet(D); }
    } Liberar{D};
    for (D->First(); !D->Eof(); D->Next()) {
        const QString Codigo = D->FieldByName(QStringLiteral("CodigoSequencia"))->AsString();
        auto* A = new TnActionPower(AList);
        A->SetActionList(AList);
        A->SetCategory(QStringLiteral("120 Processos"));
        A->SetCaption(Codigo + QStringLiteral(" - ") + D->FieldByName(QStringLiteral("NomeSequencia"))->AsString());
        // Made valid as a whole: a code alone would lose its leading digit.
        A->SetName(nUtil::TextoParaIdentificador(QStringLiteral("actTnDozDMSequenciaProcessos") + Codigo));
        A->SetNomeArquivo(Codigo);
        A->SetTipo(5);
        // The menu position follows the numeric code, moved up by ten: sequence 5 gets index 15.
        A->SetMenuIndex(D->FieldByName(QStringLiteral("CodigoSequencia"))->AsInteger() + 10);
        A->SetTag(0);
    }
}

// Adds one action per access profile of the central server, under module 49. It writes title and
// identifier itself, so PrefixarModulo must not run over these actions.
void PerfisServidorCentral(TnActionList* AList) {
    const auto Modulo = TnPerModulo(49);
    const QString Titulo = nUtilModulo::PegarExibicaoModulo(Modulo);
    const QString Identificador = nUtilModulo::PegarIdentificadorModulo(Modulo);
    // A failing service does not stop the catalogue: the error ends here and the folder items are
    // still read afterwards.
    try {
        const QStringList Perfis = nWebServicesCentral::GetWebServicesCentral(false, QString(), nullptr)->ListarPerfilAcesso();
        for (int I = 0; I < Perfis.size(); ++I) {
            // A colon cannot stand in a component name: profile "a:b" is named "acta_b" after the
            // identifier, while its caption keeps the colon.
            const QString Nome = QStringLiteral("act") + QString(Perfis[I]).replace(u':', u'_');
            auto* A = new TnAction(AList);
            A->SetActionList(AList);
            A->SetCategory(Titulo);
            A->SetCaption(Perfis[I]);
            A->SetMenuIndex(I);
            A->SetTag(0);
            // The action is already in the list when it gets its name. If the name is refused, it
            // is deleted before the error goes on, so no unnamed action stays behind.
            try {
                A->SetName(Identificador + u'_' + Nome);
            } catch (...) {
                delete A;
                throw;
            }
        }
    } catch (const std::exception&) {
        // The profiles read before the error stay.
    }
}

// The folders of "PowerCaminhos" (section of the product's base ini), the user's own from the
// user-folder file first.
class TPastas {
public:
    TPastas() : FBase(QFileInfo(nUtil::ArquivoPrograma()).path() + u'/'), FIni(nUtilArquivo::AbrirIniBase()) {}
    // Looks in three places in order: the user's own folder, the ini entry, and a default below
    // the program folder.
    QString Ler(const QString& AChave) const {
        const QString Pessoal = DoUsuario(AChave);
        if (!Pessoal.isEmpty()) {
            return Pessoal;
        }
        // The default for "UsuRelatorio" drops the first three letters and gives Usuario/Relatorio
        // below the program folder; "Relatorio" gives Relatorio directly below it.
        const QString Padrao = AChave.startsWith(QStringLiteral("Usu")) ? FBase + QStringLiteral("Usuario/") + AChave.mid(3)
                                                                        : FBase + AChave;
        return FIni->ReadString(QStringLiteral("PowerCaminhos"), AChave, Padrao);
    }
    // Joins the common folder and the user's folder with a bar, so one search covers both.
    QString Par(const QString& AChave) const { return Ler(AChave) + u'|' + Ler(QStringLiteral("Usu") + AChave); }

private:
    // These five keys can come from the connection file. An empty answer, also for other keys,
    // sends Ler on to the ini.
    QString DoUsuario(const QString& AChave) const {
        if (AChave == u"UsuRelatorio") return FConexao.UsuRelatorio();
        if (AChave == u"UsuRelatorioSeq") return FConexao.UsuRelatorioSeq();
        if (AChave == u"UsuPlanilhaCTB") return FConexao.UsuPlanilhaCTB();
        if (AChave == u"UsuProcessos") return FConexao.UsuProcessos();
        if (AChave == u"UsuConsultas") return FConexao.UsuConsultas();
        return QString();
    }
    QString FBase;
    std::unique_ptr<TMemIniFile> FIni;
    const TnConnectionIni FConexao;
};

// Adds the items found as files: reports, report sequences and, for one product, spreadsheets,
// processes and queries. They all get tag 0.
void ItensPastas(TnActionList* AList, const std::vector<TnPerModulo>& AModulos, TnFraProgresso* AProg) {
    const TPastas Pastas;
    const bool ProdutoBase = nUtil::PegarProduto() == npTarnex;
    const Int64 Tag = 0;
    const auto Arquivos = [&](const QString& APastas, Byte ATipo, const QString& ACategoria, const QString& AExt,
                              const QString& AExtLink) {
        // One call per module, so that the actions added between the two counts belong to M alone
        // and get its prefix.
        for (const TnPerModulo M : AModulos) {
            const int Inicio = AList->ActionCount();
            nUtilAction::CriarActionsArquivos(APastas, AList, TNotifyEvent(), TnPerModulos{M}, ATipo, ACategoria, AExt,
                                              AExtLink, QString(), false);
            PrefixarModulo(AList, Inicio, M, &Tag);
        }
    };
    AProg->SetTextoTotal(QStringLiteral("Relatórios"));
    const QString Relatorio = Pastas.Ler(QStringLiteral("Relatorio"));
    for (const TnPerModulo M : AModulos) {
        const int Inicio = AList->ActionCount();
        TnMenuRelatorio::MontarMenuXML(AList, Relatorio, TNotifyEvent(), TnPerModulos{M});
        PrefixarModulo(AList, Inicio, M, &Tag);
    }
    const QString UsuRelatorio = Pastas.Ler(QStringLiteral("UsuRelatorio"));
    Arquivos(UsuRelatorio, 0, QStringLiteral("Relatórios"), QStringLiteral("nrw"), QStringLiteral("nrl"));
    Arquivos(UsuRelatorio, 4, QStringLiteral("Relatórios"), QStringLiteral("fr3"), QStringLiteral("nfl"));
    AProg->IncProgressoTotal(QStringLiteral("Seqüência de Relatórios"));
    const QString Sequencias = Pastas.Par(QStringLiteral("RelatorioSeq"));
    Arquivos(Sequencias, 3, QStringLiteral("Relatórios\\Seqüência"), QStringLiteral("nrs"), QStringLiteral("nrk"));
    Arquivos(Sequencias, 6, QStringLiteral("Relatórios\\Seqüência"), QStringLiteral("frs"), QStringLiteral("nfk"));
    // Products other than npTarnex end here, with reports and report sequences only.
    if (!ProdutoBase) {
        return;
    }
    AProg->IncProgressoTotal(QStringLiteral("Planilha"));
    Arquivos(Pastas.Par(QStringLiteral("PlanilhaCTB")), 1, QStringLiteral("Planilha"), QStringLiteral("nxs"),
             QStringLiteral("nxl"));
    AProg->IncProgressoTotal(QStringLiteral("Processos"));
    Arquivos(Pastas.Par(QStringLiteral("Processos")), 255, QStringLiteral("Processos"), QStringLiteral("ndl"),
             QStringLiteral("nll"));
    const QString Consultas = Pastas.Ler(QStringLiteral("UsuConsultas"));
    Byte Tipo = 7;
    // The extension is "ncp" plus the suffix: type 7 reads "ncpnfis", type 8 "ncpnctb", up to type
    // 15 with "ncpnTamsa".
    for (const char* Sufixo : SufixosConsulta) {
        Arquivos(Consultas, Tipo++, QStringLiteral("Consultas\\Consultas Personalizadas"),
                 QStringLiteral("ncp") + QLatin1String(Sufixo), QString());
    }
}

}  // namespace

void MontarCatalogoDireitos(TnActionList* AActionList, const TnGanchosDireitoModulo& AGanchos) {
    // The catalogue is built once: a list that already has actions is left alone. To build it
    // again, the list must be emptied first, as MontarCatalogo does after an error.
    if (AActionList == nullptr || AActionList->ActionCount() > 0) {
        return;
    }
    std::vector<TnPerModulo> Modulos;
    for (int M = nUtilModulo::FnPerModuloLow; M <= nUtilModulo::FnPerModuloHigh && M < TnPerModuloCount; ++M) {
        Modulos.push_back(TnPerModulo(M));
    }
    std::unique_ptr<TnFraProgresso> Prog(nFraProgresso_U::CriarFraProgresso(nUtilForm::FormAtivoTela()));
    Prog->MostrarMultiplo(static_cast<TComponent*>(nUtilForm::FormAtivoTela()));
    Prog->ConfigurarProgressoTotal(0, 2 * static_cast<Integer>(Modulos.size()) + 4);
    TDescricoesLog Descricoes;
    const std::vector<TClass>& Classes = nUtilForm::ListaClasses();
    for (const TnPerModulo M : Modulos) {
        const int Ordinal = static_cast<int>(M);
        // These two modules get no class, hook or fixed entries, but they stay in Modulos, so
        // ItensPastas still searches the folders for them.
        if (Ordinal == 10 || Ordinal == 14) {
            continue;
        }
        Prog->SetTextoTotal(QStringLiteral("Módulo: ") + nUtilModulo::PegarIdentificadorModulo(M));
        const int Inicio = AActionList->ActionCount();
        Prog->ConfigurarProgressoParcial(0, static_cast<Integer>(Classes.size()));
        for (const TClass Classe : Classes) {
            // Null entries and classes that are neither form nor data module are passed over, but
            // still counted in the partial progress.
            if (Classe != nullptr &&
                (Classe->InheritsFrom(TnFrm::StaticClass()) || Classe->InheritsFrom(TnDM::StaticClass()))) {
                const TnOperacoesClasse& Ops = nOperacoesClasse::De(Classe);
                const Int64 Tag = TagDoTipo(Ops.PegarTipoObjeto());
                const int Antes = AActionList->ActionCount();
                // The set is made anew for each class because GerarPrincAction takes it by
                // non-const reference; a change made by one class does not reach the next.
                TnPerModulos Um{M};
                Ops.GerarPrincAction(AActionList, TNotifyEvent(), Um);
                // A class may add no action or several; the tag goes to those added since Antes.
                for (int I = Antes; I < AActionList->ActionCount(); ++I) {
                    AActionList->Actions(I)->SetTag(Tag);
                }
            }
            Prog->IncProgressoParcial();
        }
        Prog->IncProgressoTotal();
        // Modules without a hook have an empty entry. The hook's actions fall inside the module's
        // range and are prefixed with the others.
        if (const TnGanchoDireitoModulo Gancho = AGanchos[static_cast<std::size_t>(Ordinal)]) {
            Gancho(AActionList);
        }
        // SetarDMSelecaoFixa asks for the right "dirInclusao" by this name; a change here must be
        // made there too.
        NovaAcao(AActionList, QStringLiteral("Dados"), QStringLiteral("Inclusao"), QStringLiteral("dirInclusao"), 99, 2);
        NovaAcao(AActionList, QStringLiteral("Links"), QStringLiteral("Pode inclucir/alterar links"),
                 QStringLiteral("dirLinks"), 99, 3);
        // With the present table this yields dirLog10 and dirLog11. The limit 23 has to match the
        // size of LogComDireito.
        for (Integer Codigo = 0; Codigo < 23; ++Codigo) {
            if (LogComDireito[Codigo]) {
                NovaAcao(AActionList, QStringLiteral("Log"), QStringLiteral("Fazer Log de: ") + Descricoes.Descricao(Codigo),
                         QStringLiteral("dirLog") + QString::number(Codigo), 99, 3);
            }
        }
        if (Ordinal == 2) {
            SequenciasProcessos(AActionList);
        }
        // Comes after the last action of the module, since what is added later would keep its bare
        // name and category.
        PrefixarModulo(AActionList, Inicio, M);
        Prog->IncProgressoTotal();
    }
    PerfisServidorCentral(AActionList);
    ItensPastas(AActionList, Modulos, Prog.get());
}

}  // namespace nDMDireitoUsuario_U
