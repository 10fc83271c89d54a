/*
 * Logs a user in, gathers the rights of the user's groups and answers what is allowed for a name
 * or its hash. FazerLogon checks user, password and terms, then merges the groups' blobs into one
 * list ordered by KeyHash, which PegarDireito searches; administrators are answered without the
 * list. FListDireitos points either to FListaPropria or to a list inside the session cache, so
 * these must change together. SetarUsuarioSession stores the present user's state and restores or
 * loads another's. The fixed selection is set last, since it reads the filter, the list and the
 * administrator flag.
 */
#include "users/nDMDireitoUsuario_U.h"

#include <algorithm>
#include <cmath>

#include "core/nOperacoesClasse.h"
#include "core/nTipos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilConfig.h"
#include "core/nUtilCripto.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nSelecao_U.h"
#include "platform/db/DBClient.h"
#include "platform/db/Fields.h"
#include "platform/classes/StringList.h"
#include "platform/db/Params.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "ui/nActionList_U.h"
#include "platform/widgets/Application.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Ini.h"
#include "platform/os/Process.h"
#include "ui/nFrmLogin_U.h"
#include "users/nFrmTermo_U.h"
#include "users/nGerenteDadosTreeView_U.h"
#include "users/nServidorCentral_U.h"
#include "users/nUtilAviso.h"
#include "users/nUtilBloqueioModulo_U.h"

TARNEX_IMPLEMENT_CLASS(TnDMDireitoUsuario) {}
TARNEX_CLASS_OPERATIONS(TnDMDireitoUsuario)

namespace {

// Stands in the login dialog where the password would be. If it comes back unchanged, the password
// already held is used again.
const QString PlaceholderSenha = QStringLiteral("xkxkxkx");

// Throws a login error when there is no connection module, so callers use the result without a
// null test.
TnDMConexao* Conexao() {
    TnDMConexao* C = nDMConexao_U::nDMConexao;
    if (C == nullptr) {
        throw EnDireitoUsuarioLogin(QStringLiteral("TnDMDireitoUsuario: sem módulo de conexão."));
    }
    return C;
}

// The rows of SQL with the user name bound as :NOME (and :MODULO when given).
std::unique_ptr<TClientDataSet> AbrirComNome(const QString& SQL, const QString& ANome, int AModulo = -1) {
    TParams P;
    // The queries compare with Upper(NOMEUSUARIO), so the name is bound in capitals and its case
    // does not matter.
    P.CreateParam(ftString, QStringLiteral("NOME"), ptInput)->SetAsString(ANome.toUpper());
    // Zero is a real module number, hence -1 as the mark for "no module"; the SQL must then have
    // no :MODULO.
    if (AModulo >= 0) {
        P.CreateParam(ftInteger, QStringLiteral("MODULO"), ptInput)->SetAsInteger(AModulo);
    }
    auto R = std::make_unique<TClientDataSet>();
    Conexao()->nSQLConnection->Execute(SQL, &P, R.get());
    return R;
}

// The cipher works on bytes, so the text is encoded to the code page before and decoded from it
// after. The two flags choose how the content is read.
QString Decifrar(const QString& Texto, bool ModoTexto, bool ModoNumerico) {
    return rtl::codepage::Decode(nUtilCripto::Descriptografar(rtl::codepage::Encode(Texto), ModoTexto, ModoNumerico));
}

// False means there is no rights module; AAdministrador is then left as the caller set it.
bool TemDados(const TnDMDireitoUsuario* D, bool& AAdministrador) {
    if (D == nullptr) {
        return false;
    }
    AAdministrador = D->Administrador();
    return true;
}

// A free function, so that it can be installed as a hook; it looks up the current instance on each
// call.
bool AdministradorSuporte(bool& AAdministrador) {
    return TemDados(nDMDireitoUsuario_U::nDMDireitoUsuario, AAdministrador);
}

void SelecaoFixa() {
    if (nDMDireitoUsuario_U::nDMDireitoUsuario != nullptr) {
        nDMDireitoUsuario_U::nDMDireitoUsuario->SetarDMSelecaoFixa();
    }
}

}  // namespace

namespace nDMDireitoUsuario_U {

// Gives the first entry whose key is not below AKey, which is both the place of a match and the
// place to insert. The list must be in ascending KeyHash order.
static auto PosicaoChave(const TnListaDadosDireito& ALista, Int64 AKey) {
    return std::lower_bound(ALista.begin(), ALista.end(), AKey,
                            [](const std::unique_ptr<TnDadosDireito>& E, Int64 K) { return E->KeyHash < K; });
}

// Keeps one entry per key: a value for a known key is combined into the present entry by
// AssignMax, and a new key goes in at its sorted place.
void MesclarDireito(TnListaDadosDireito& ALista, std::unique_ptr<TnDadosDireito> AValor) {
    auto It = PosicaoChave(ALista, AValor->KeyHash);
    if (It != ALista.end() && (*It)->KeyHash == AValor->KeyHash) {
        (*It)->AssignMax(*AValor);
        return;
    }
    ALista.insert(It, std::move(AValor));
}

void MesclarLista(TnListaDadosDireito& ALista, TnListaDadosDireito&& AOutra) {
    const auto PorChave = [](const std::unique_ptr<TnDadosDireito>& A, const std::unique_ptr<TnDadosDireito>& B) {
        return A->KeyHash < B->KeyHash;
    };
    // An unsorted second list is merged entry by entry instead. ALista itself must be sorted in
    // both cases.
    if (!std::is_sorted(AOutra.begin(), AOutra.end(), PorChave)) {
        for (auto& D : AOutra) {
            MesclarDireito(ALista, std::move(D));
        }
        return;
    }
    // Both sorted: one pass.
    TnListaDadosDireito R;
    R.reserve(ALista.size() + AOutra.size());
    auto A = ALista.begin();
    auto B = AOutra.begin();
    // With keys 2, 5 and 3, 5 the pass takes 2, then 3, then combines both 5s into one entry,
    // giving 2, 3, 5. The end tests come first in each condition, so an exhausted list is not
    // dereferenced.
    while (A != ALista.end() || B != AOutra.end()) {
        if (B == AOutra.end() || (A != ALista.end() && (*A)->KeyHash < (*B)->KeyHash)) {
            R.push_back(std::move(*A++));
        } else if (A == ALista.end() || (*B)->KeyHash < (*A)->KeyHash) {
            R.push_back(std::move(*B++));
        } else {
            (*A)->AssignMax(**B++);
            R.push_back(std::move(*A++));
        }
    }
    // By now the entries of ALista have been moved out and are null pointers, so the whole vector
    // is replaced.
    ALista = std::move(R);
}

// Null when the key is not present. The result still belongs to the list and is valid only while
// that entry stays in it.
const TnDadosDireito* BuscarDireito(const TnListaDadosDireito& ALista, Int64 AKey) {
    auto It = PosicaoChave(ALista, AKey);
    return It != ALista.end() && (*It)->KeyHash == AKey ? It->get() : nullptr;
}

}  // namespace nDMDireitoUsuario_U

TnDMDireitoUsuario::TnDMDireitoUsuario(TComponent* AOwner, bool ACarregarTodosModulos, bool ALogar)
    : TnDM(AOwner), FCarregarTodosModulos(ACarregarTodosModulos) {
    nActionList = new TnActionList(this);
    nActionList->SetName(QStringLiteral("nActionList"));
    nActionList->OnGerarHash = TOnGerarHash(&TnDMDireitoUsuario::nActionListGerarHash);
    FPacotes = std::make_unique<TStringList>();
    FnGerenteDadosTreeView = std::make_unique<TnGerenteDadosTreeView>();
    FnGerenteDadosTreeView->UsarListView = true;
    // The tree manager and the catalogue share this list, so what MontarCatalogo adds is what the
    // tree has to show.
    FnGerenteDadosTreeView->SetnActionList(nActionList);
    // The global pointer and the hooks are set before the login below, because code reached during
    // a login may ask for this module through them.
    nDMDireitoUsuario_U::nDMDireitoUsuario = this;
    nUtilForm::DefinirDMDireitoUsuario(this);
    nUtilArquivo::GanchoAdministradorSuporte.Definir(&AdministradorSuporte);
    nDMConexao_U::GanchoSetarDMSelecaoFixa.Definir(&SelecaoFixa);
    // With ALogar false, or in the cloud without a screen, the object starts without a user, and
    // FazerLogon has to be called later.
    if (ALogar && !nUtil::EhCloudSemTela()) {
        FazerLogon(true, false);
    }
}

TnDMDireitoUsuario::~TnDMDireitoUsuario() {
    // If another instance has since taken over the global pointer, the hooks are its own now and
    // must not be cleared.
    if (nDMDireitoUsuario_U::nDMDireitoUsuario == this) {
        nDMDireitoUsuario_U::nDMDireitoUsuario = nullptr;
        nUtilForm::DefinirDMDireitoUsuario(nullptr);
        nUtilArquivo::GanchoAdministradorSuporte.Limpar();
        nDMConexao_U::GanchoSetarDMSelecaoFixa.Limpar();
    }
}

// A module set on this object goes before the program's current one.
TnPerModulo TnDMDireitoUsuario::ModuloAtual() const {
    return Modulo != nUtilModulo::ModuloNenhum ? Modulo : nUtilModulo::PegarModuloAtual();
}

// ---- Rights -------------------------------------------------------------------------------------

Word TnDMDireitoUsuario::PegarDireito(const QString& ANome) {
    // Hashes the name exactly as given, so callers pass it without module prefix, as in
    // "dirInclusao".
    return PegarDireito(nDadosDireito_U::GerarHash(ANome));
}

// Administrators get 56 for any key. Without a list, or without an entry for the key, the answer
// is 1.
Word TnDMDireitoUsuario::PegarDireito(Int64 AKey) const {
    if (FAdministrador) {
        return 56;
    }
    const TnDadosDireito* D = FListDireitos ? nDMDireitoUsuario_U::BuscarDireito(*FListDireitos, AKey) : nullptr;
    return D ? static_cast<Word>(D->AsInteger()) : Word(1);
}

QString TnDMDireitoUsuario::PegarDireitoStr(const QString& ANome) const {
    return PegarDireitoStr(nDadosDireito_U::GerarHash(ANome));
}

// The text form keeps two cases apart: an administrator gets an empty string, a key without entry
// gets "~".
QString TnDMDireitoUsuario::PegarDireitoStr(Int64 AKey) const {
    if (FAdministrador) {
        return QString();
    }
    const TnDadosDireito* D = FListDireitos ? nDMDireitoUsuario_U::BuscarDireito(*FListDireitos, AKey) : nullptr;
    return D ? D->AsString() : QStringLiteral("~");
}

// Skips the first eight characters of the action's name before hashing. With an eight-character
// prefix, "xxxxxxx_dirLinks" hashes like plain "dirLinks", so the same right is found from either
// name.
Int64 TnDMDireitoUsuario::nActionListGerarHash(TObject*, const QString& AStr) {
    return nDadosDireito_U::GerarHash(AStr.mid(8));
}

void TnDMDireitoUsuario::nActionListPegarDireito(TObject*, TnAction* AAction, Word& ADireito) {
    ADireito = FAdministrador ? Word(56) : PegarDireito(AAction->GerarHash());
    const QString Categoria = AAction->Category();
    // Takes the last part of the category, after a backslash or a colon: "Dados\UsoInterno" gives
    // "UsoInterno". With neither character both searches return -1, and the whole category is
    // compared.
    const qsizetype Barra = std::max(Categoria.lastIndexOf(u'\\'), Categoria.lastIndexOf(u':'));
    if (Categoria.mid(Barra + 1).compare(QStringLiteral("UsoInterno"), Qt::CaseInsensitive) == 0) {
        // Overrides whatever the list said: actions of this category are open to any user.
        ADireito = 56;
    }
}

// Adds the action for this rights screen itself, but only if the set contains one of the five
// modules tested here.
void TnDMDireitoUsuario::GerarPrincAction(TnActionList* AActionList, const TNotifyEvent& AOnExecute,
                                          TnPerModulos& AModulos) {
    bool Tem = false;
    for (int M : {0, 15, 18, 50, 76}) {
        Tem = Tem || AModulos.Contains(TnPerModulo(M));
    }
    if (!Tem) {
        return;
    }
    auto* A = new TnAction(AActionList);
    A->SetActionList(AActionList);
    A->SetCategory(QStringLiteral("15 Utilitários\\01 Usuários"));
    A->SetCaption(QStringLiteral("Direitos de Usuários"));
    A->SetName(QStringLiteral("actTnDMDireitoUsuario"));
    A->OnExecute = AOnExecute;
    A->SetMenuIndex(4);
    A->SetVerificaSelecao(PegarVerificaSelecao());
    A->SetCriarMenu(false);
    // The action is kept out of rights control, so it does not depend on the rights it serves to
    // edit.
    A->SetControlaDireito(false);
}

void TnDMDireitoUsuario::MontarCatalogo() {
    try {
        // Packages are opened once, and before the catalogue, which walks the list of classes.
        if (FPacotes->Count() == 0) {
            nUtilForm::AbrirPacotes(FPacotes.get());
        }
        nDMDireitoUsuario_U::MontarCatalogoDireitos(nActionList, GanchosModulo);
    } catch (std::exception& E) {
        // Removes a half-built catalogue. It goes backwards because each deletion shortens the
        // list, and the empty list lets the next call build it again.
        for (int I = nActionList->ActionCount() - 1; I >= 0; --I) {
            delete nActionList->Actions(I);
        }
        // An abort ends quietly. Other errors are shown with a notice, but not thrown on, so
        // CriarControles continues with an empty catalogue.
        if (dynamic_cast<const EAbort*>(&E) != nullptr) {
            return;
        }
        Exception Erro(QStringLiteral("Favor contatar o suporte e não usar esta rotina.\r\n") +
                       rtl::ExceptionMessage(E));
        rtl::Application().HandleException(Erro, this);
    }
}

TCustomForm* TnDMDireitoUsuario::CriarForm(TComponent*) {
    throw Exception(QStringLiteral("TnDMDireitoUsuario.CriarForm nao suportado"));
}

// The pointer must be cleared with the list, or it would refer to released entries. A list held by
// the session cache is not touched.
void TnDMDireitoUsuario::EsvaziarLista() {
    FListaPropria.reset();
    FListDireitos = nullptr;
}

// Sets the administrator flag or else replaces the list with the merged rights of the user's
// groups. Errors go up to the caller.
void TnDMDireitoUsuario::CarregarListaDireito(const QString& AUsuario, TnPerModulo AModulo) {
    FAdministrador = false;
    // The lists stay as they are for an administrator, since the lookups test the flag before they
    // search.
    if (AUsuario.compare(QStringLiteral("administrador"), Qt::CaseInsensitive) == 0) {
        FAdministrador = true;
        return;
    }
    {
        // Membership in a group described as ADMINISTRADOR, whatever its case and surrounding
        // blanks, counts as much as the user name itself.
        auto Grupo = AbrirComNome(
            QStringLiteral("select u.CODIGOUSUARIO from USUARIO u "
                           "join USUARIOGRUPOUSU ugu on ugu.CODIGOUSUARIO = u.CODIGOUSUARIO "
                           "join GRUPOUSUARIO gu on gu.CODIGOGRUPOUSUARIO = ugu.CODIGOGRUPOUSUARIO "
                           "where Upper(u.NOMEUSUARIO) = :NOME and Upper(Trim(gu.DESCRGRUPOUSUARIO)) = 'ADMINISTRADOR'"),
            AUsuario);
        if (!Grupo->Eof()) {
            FAdministrador = true;
            return;
        }
    }
    QString SQL = QStringLiteral(
        "select gud.CODIGOGRUPOUSUARIO, gud.CODIGOMODULO, gud.DIREITO from GRUPOUSUARIODIREITO gud "
        "join USUARIOGRUPOUSU ugu on ugu.CODIGOGRUPOUSUARIO = gud.CODIGOGRUPOUSUARIO "
        "join USUARIO u on u.CODIGOUSUARIO = ugu.CODIGOUSUARIO where Upper(u.NOMEUSUARIO) = :NOME");
    // The placeholder and the argument below depend on the same flag; adding one without the other
    // would leave the query and its parameters out of step.
    if (!FCarregarTodosModulos) {
        SQL += QStringLiteral(" and gud.CODIGOMODULO = :MODULO");
    }
    SQL += QStringLiteral(" order by gud.CODIGOGRUPOUSUARIO, gud.CODIGOMODULO");
    // Subtracts the lowest module number, because CODIGOMODULO counts from zero; NumeroModulo in
    // the editor does the same.
    auto Linhas = AbrirComNome(SQL, AUsuario,
                               FCarregarTodosModulos ? -1 : static_cast<int>(AModulo) - nUtilModulo::FnPerModuloLow);
    // Only after the query has succeeded: if it throws, the previous list is still in place.
    EsvaziarLista();
    TField* Campo = Linhas->FieldByName(QStringLiteral("DIREITO"));
    std::unique_ptr<TnListaDadosDireito> Nova;
    for (Linhas->First(); !Linhas->Eof(); Linhas->Next()) {
        TnListaDadosDireito Lida = nDadosDireito_U::LerBlobDireitos(Campo->IsNull() ? QByteArray() : Campo->AsBytes());
        // The first row's list becomes the base and the later ones are merged into it. Where two
        // groups hold the same key, AssignMax decides the combined right.
        if (!Nova) {
            Nova = std::make_unique<TnListaDadosDireito>(std::move(Lida));
            continue;
        }
        nDMDireitoUsuario_U::MesclarLista(*Nova, std::move(Lida));
    }
    // A user whose groups have no rows ends with a null list, and PegarDireito then answers 1.
    FListaPropria = std::move(Nova);
    FListDireitos = FListaPropria.get();
}

// Applies the user's fixed filters to the shared selection. It needs the rights list,
// FAdministrador and FFiltroEmpresa in place, so it runs after these are loaded or restored.
void TnDMDireitoUsuario::SetarDMSelecaoFixa() {
    // The cast gives null both without a selection module and with one of another class; either
    // way there is nothing to filter.
    auto* DMS = dynamic_cast<TnDMSelecao*>(nDMConexao_U::nDMConexao ? nDMConexao_U::nDMConexao->DMSelecao() : nullptr);
    if (DMS == nullptr || DMS->nSelecao == nullptr) {
        return;
    }
    TnSelecao* Sel = DMS->nSelecao;
    // The filter of the user's own row goes before the one stored in the right "dirInclusao".
    const QString Filtro = !FFiltroEmpresa.isEmpty() ? FFiltroEmpresa : PegarDireitoStr(QStringLiteral("dirInclusao"));
    if (!FAdministrador) {
        const QString Bloqueio = nUtilBloqueioModulo_U::PegarUtilBloqueioModulo()->GetFiltroFixa();
        if (!Bloqueio.isEmpty()) {
            Sel->SetFixaBloqueio(Bloqueio);
        }
    }
    // With an interface, an empty filter ends the work here, without calling SetFixa or installing
    // the conversion hook. Without an interface both are done even for an empty filter.
    if (Filtro.isEmpty() && !nUtil::EhSemInterface()) {
        return;
    }
    Sel->SetFixa(Filtro);
    nUtil::GanchoConverterSQL.Definir(MakeEvent(Sel, &TnSelecao::DoSQLConverte));
}

// ---- Login --------------------------------------------------------------------------------------

void TnDMDireitoUsuario::FazerLogon(bool ACarregarListaDireito, bool AAceitarTermo) {
    FAceitarTermo = AAceitarTermo;
    // FAceitarTermo holds for this login alone: the guard sets it back to false on return and on
    // exceptions, so a later login asks about the terms again.
    struct TLimpar {
        bool& F;
        ~TLimpar() { F = false; }
    } Limpar{FAceitarTermo};
    TnDMConexao* C = Conexao();
    // A refused login returns without exception and does not set LoginOk, so callers learn the
    // outcome from that flag.
    if (!CarregarUsuarioLogado(C->Usuario(), C->Senha())) {
        return;
    }
    // A rights list that cannot be read fails the login.
    if (ACarregarListaDireito) {
        // The name is read from the connection again, because the user may have typed another one
        // in the dialog.
        CarregarListaDireito(C->Usuario(), ModuloAtual());
    }
    LoginOk = true;
    // Notices are read only for a logged-in user.
    nUtilAviso::PegarServicoAviso()->SetAtivarAviso(true);
    // The selection can depend on the right "dirInclusao", so it is set only if the list was
    // loaded in this call.
    if (ACarregarListaDireito) {
        SetarDMSelecaoFixa();
    }
}

// Reads the stored password in two modes and accepts a match in either. In the second, an empty
// result counts as unreadable, not as an empty password.
bool TnDMDireitoUsuario::SenhaConfere(const QString& ASenhaGravada, const QString& ASenha) {
    if (Decifrar(ASenhaGravada, false, false) == ASenha) {
        return true;
    }
    const QString Texto = Decifrar(ASenhaGravada, true, false);
    return !Texto.isEmpty() && Texto == ASenha;
}

// Gives the server's date under the name DATA, which ChecarUsuario compares with the leaving date.
// Some of these expressions carry a time of day, so the comparison cuts it off.
QString TnDMDireitoUsuario::ColunaDataAtual() {
    switch (nTipos::TipoConAtual()) {
        case TTipoCon::MSSQL:
            return QStringLiteral("CURRENT_TIMESTAMP DATA");
        case TTipoCon::Oracle:
            return QStringLiteral("SYSDATE DATA");
        case TTipoCon::PostgreSQL:
            return QStringLiteral("CURRENT_DATE as DATA");
        default:
            return QStringLiteral("CURRENT_DATE DATA");
    }
}

bool TnDMDireitoUsuario::ChecarUsuario(const QString& AUsuario, const QString& ASenha, bool ALeituraCompleta,
                                       bool& ASenhaBanco, QString& AEmail, QString& APapira, double& ADataBaixa) {
    TnDMConexao* C = Conexao();
    // The short reading is meant for module 18, where CarregarUsuarioLogado passes false; it
    // leaves out filter, notice form, leaving date and e-mail.
    const bool Modulo18 = !ALeituraCompleta;
    // The administrator is checked against the password of the database connection. If it differs,
    // the name is still looked up in USUARIO like any other.
    if (AUsuario.compare(QStringLiteral("administrador"), Qt::CaseInsensitive) == 0 &&
        ASenha == C->nSQLConnection->Params()->Values(QStringLiteral("PASSWORD"))) {
        ASenhaBanco = true;
        C->SetUsuarioNaoNivel2(false);
        if (!Modulo18 && nDMSQLDataSet_U::nDMSQLDataSet != nullptr) {
            // The e-mail data is optional: if it cannot be read, both values are emptied and the
            // login goes on.
            try {
                const QVariant V = nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(
                    QStringLiteral("USUARIO"), QStringLiteral("EMAILUSUARIO, PAPIRAAUTH"), QStringLiteral("CODIGOUSUARIO = 0"));
                const QVariantList L = V.toList();
                if (L.size() == 2) {
                    AEmail = rtl::VarToStr(L[0]);
                    APapira = rtl::VarToStr(L[1]);
                }
            } catch (const Exception&) {
                AEmail.clear();
                APapira.clear();
            }
        }
        // Code 0: the terms step records the acceptance on the administrator's own row.
        if (C->CodigoUsuario() == -1) {
            C->SetCodigoUsuario(0);
        }
        return true;
    }
    QString SQL = QStringLiteral("select CODIGOUSUARIO, SENHAUSUARIO, NIVELUSUARIO");
    if (ALeituraCompleta) {
        SQL += QStringLiteral(", FILTROEMPRESA, FORMAAVISOAGENDA, DATABAIXAUSUARIO, ") + ColunaDataAtual();
    }
    if (!Modulo18) {
        SQL += QStringLiteral(", EMAILUSUARIO, PAPIRAAUTH");
    }
    // Names that differ only in case can give several rows; the order makes the lowest code the
    // one that is used.
    SQL += QStringLiteral(" from USUARIO where upper(NOMEUSUARIO) = :NOME order by 1");
    auto R = AbrirComNome(SQL, AUsuario);
    if (R->Eof()) {
        return false;
    }
    TField* Codigo = R->FieldByName(QStringLiteral("CODIGOUSUARIO"));
    bool Aceito = false;
    if (SenhaConfere(R->FieldByName(QStringLiteral("SENHAUSUARIO"))->AsString(), ASenha) && !Codigo->IsNull()) {
        TField* Baixa = ALeituraCompleta ? R->FieldByName(QStringLiteral("DATABAIXAUSUARIO")) : nullptr;
        // Both dates lose their time, so a leaving date of today already blocks: 45000.0 against
        // 45000.6 compares 45000 with 45000. With 45001 the user may still enter today.
        if (Baixa != nullptr && !Baixa->IsNull() &&
            std::floor(Baixa->AsDateTime()) <= std::floor(R->FieldByName(QStringLiteral("DATA"))->AsDateTime())) {
            // The password was right, so the date is handed back and the caller can name the
            // reason for the refusal.
            ADataBaixa = Baixa->AsDateTime();
        } else {
            Aceito = true;
            C->SetCodigoUsuario(Codigo->AsInteger());
            C->SetUsuarioNaoNivel2(R->FieldByName(QStringLiteral("NIVELUSUARIO"))->AsString() != QStringLiteral("2"));
            if (ALeituraCompleta) {
                C->SetFormaAvisoAgenda(R->FieldByName(QStringLiteral("FORMAAVISOAGENDA"))->AsString() == QStringLiteral("1"));
            }
        }
        if (!Modulo18) {
            AEmail = R->FieldByName(QStringLiteral("EMAILUSUARIO"))->AsString();
            APapira = R->FieldByName(QStringLiteral("PAPIRAAUTH"))->AsString();
        }
    }
    if (ALeituraCompleta) {
        const QString Filtro = R->FieldByName(QStringLiteral("FILTROEMPRESA"))->AsString();
        // The key is the user's code written twelve times: code 7 gives twelve sevens, code 42
        // gives 24 digits. A filter copied to another user's row would be read with a different
        // key.
        FFiltroEmpresa = Filtro.isEmpty()
                             ? QString()
                             : rtl::codepage::Decode(nUtilCripto::DescriptografarComChave(
                                   rtl::codepage::Encode(Filtro), QString::number(Codigo->AsInteger()).repeated(12).toLatin1(),
                                   true, false));
    }
    return Aceito;
}

// Stores the acceptance in its own transaction. If the update or the commit fails, it is rolled
// back and the error goes on, so the login does not continue as if it were stored.
void TnDMDireitoUsuario::GravarAceite(Integer ACodigo) {
    TnDMConexao* C = Conexao();
    C->StartTransaction(1);
    try {
        C->ExecuteDirect(QStringLiteral("update usuario set ACEITETERMO = 1 where CODIGOUSUARIO = ") +
                         nUtil::ValorParaSQL(ACodigo));
        C->Commit(1);
    } catch (...) {
        C->RollBack(1);
        throw;
    }
}

bool TnDMDireitoUsuario::ChecarTermo(QString& AMensagem) {
    // With this setting on, the terms are neither read nor asked about.
    if (nUtilConfig::nConfig().TermoUso()) {
        return true;
    }
    // Code -1, no user set, is turned into 0, the administrator's row.
    const Integer Codigo = std::max(Conexao()->CodigoUsuario(), 0);
    QVariant Aceite;
    try {
        // Without the shared dataset the value is taken as 1, accepted; a failed query below lets
        // the user pass as well.
        Aceite = nDMSQLDataSet_U::nDMSQLDataSet
                     ? nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(
                           QStringLiteral("USUARIO"), QStringLiteral("ACEITETERMO"),
                           QStringLiteral("CODIGOUSUARIO = ") + nUtil::ValorParaSQL(Codigo))
                     : QVariant(1);
    } catch (const Exception&) {
        return true;
    }
    if (!Aceite.isNull() && Aceite.isValid() && Aceite.toInt() != 0) {
        return true;
    }
    // The order matters: acceptance given by the caller shows no dialog, then a dialog set on this
    // object is asked, and the standard one comes last.
    if (FAceitarTermo || (DialogoTermo ? DialogoTermo() : nFrmTermo_U::PerguntarTermo())) {
        GravarAceite(Codigo);
        return true;
    }
    // CarregarUsuarioLogado shows this text in its next login dialog, in place of the message
    // about user or password.
    AMensagem = QStringLiteral("Necessário o aceite dos termos para prosseguir.");
    return false;
}

bool TnDMDireitoUsuario::CarregarUsuarioLogado(const QString& AUsuario, const QString& ASenha) {
    TnDMConexao* C = Conexao();
    // Marks that nobody is logged in; ChecarUsuario sets the real code when it accepts a user.
    C->SetCodigoUsuario(-1);
    QString Usuario = AUsuario;
    QString Senha = ASenha;
    const bool LeituraCompleta = static_cast<int>(ModuloAtual()) != 18;
    QString Email;
    QString Papira;
    bool SenhaBanco = false;
    bool Aceito = false;
    // -1 means the option has not been read; it is fetched at most once, however many attempts
    // follow.
    int OpcaoAtendente = -1;
    // Each pass is one attempt and ends in acceptance, in a cancelled dialog or in another try
    // with the values typed.
    for (;;) {
        QString Mensagem;
        double DataBaixa = 0;
        // Names with "#" need three things in turn: the system option at 1, the attendant's
        // authentication and the normal user check. The first that fails ends the attempt, and an
        // unreadable option counts as 0.
        if (Usuario.contains(u'#')) {
            if (OpcaoAtendente < 0) {
                try {
                    OpcaoAtendente = nDMSQLDataSet_U::nDMSQLDataSet
                                         ? rtl::VarToStr(nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(
                                               QStringLiteral("OPCAOSISTEMA"), QStringLiteral("PERMITEACESSOSATENDENTE"),
                                               QString())).toInt()
                                         : 0;
                } catch (const Exception&) {
                    OpcaoAtendente = 0;
                }
            }
            Aceito = OpcaoAtendente == 1 && nServidorCentral_U::AutenticarAtendente(Usuario, Senha) &&
                     ChecarUsuario(Usuario, Senha, LeituraCompleta, SenhaBanco, Email, Papira, DataBaixa);
        } else {
            Aceito = ChecarUsuario(Usuario, Senha, LeituraCompleta, SenhaBanco, Email, Papira, DataBaixa);
        }
        // The terms come after the user check, since they are read and stored under the code it
        // has set.
        if (Aceito) {
            Aceito = ChecarTermo(Mensagem);
        }
        if (Aceito) {
            break;
        }
        // A message from the terms is kept; otherwise a leaving date explains the refusal, and the
        // general text is the last choice.
        if (Mensagem.isEmpty()) {
            Mensagem = DataBaixa != 0 ? QStringLiteral("Usuário baixado em ") + rtl::DateToStr(DataBaixa) + QStringLiteral("!!")
                                      : QStringLiteral("Usuário ou Senha inválida!!");
        }
        if (nUtilArquivo::FindCmdLineSwitch(QStringLiteral("auto"), QString(), true)) {
            CodigoSaida = 1;
            // The connection's name has no folder part: the file stays beside the program.
            nUtilArquivo::GravarArquivo(Mensagem, rtl::ProgramFolder() + u'/' +
                                                      nUtilArquivo::NomeArquivoValido(C->NomeConexao) +
                                                      QStringLiteral(".login.erro.txt"));
            // With "auto" alone the error is written to the file and the dialog still opens.
            // Adding "xx" ends the attempts without a dialog.
            if (nUtilArquivo::FindCmdLineSwitch(QStringLiteral("xx"), QString(), true)) {
                break;
            }
        }
        QString NovoUsuario = Usuario;
        QString NovaSenha = PlaceholderSenha;
        if (!(DialogoLogin ? DialogoLogin(NovoUsuario, NovaSenha, Mensagem)
                           : MostrarLogin(NovoUsuario, NovaSenha, Mensagem))) {
            break;
        }
        Usuario = NovoUsuario;
        // An untouched placeholder keeps the previous password, so a user can correct just the
        // name.
        if (NovaSenha != PlaceholderSenha) {
            Senha = NovaSenha;
        }
    }
    // From here on the code runs after a cancelled dialog too: the connection gets the last values
    // tried, and only the return value tells whether they were accepted.
    if (SenhaBanco && C->CodigoUsuario() == -1) {
        C->SetCodigoUsuario(0);
    }
    C->UsuarioEmail = Email;
    C->SetSenha(Senha);
    C->SetUsuario(Usuario);
    // The form is kept during the attempts and released once they are over.
    FFrmLogin.reset();
    C->PapiraAuth = Papira.isEmpty() ? QString()
                                     : rtl::codepage::Decode(nUtilCripto::DescriptografarComChave(
                                           rtl::codepage::Encode(Papira), nUtilCripto::ChaveCampo(), true, true));
    return Aceito;
}

// Returns a reference to one shared value, so assigning to the result changes the default login
// form for all instances. It starts unset.
TnFrmLoginClass& TnDMDireitoUsuario::ClasseLoginPadrao() {
    static TnFrmLoginClass Classe;
    return Classe;
}

bool TnDMDireitoUsuario::MostrarLogin(QString& AUsuario, QString& ASenha, const QString& AErro) {
    if (!FFrmLogin) {
        // A class set on this object goes first, then the shared default, and TnFrmLogin if
        // neither is set.
        const TnFrmLoginClass Classe = ClasseLogin          ? ClasseLogin
                                       : ClasseLoginPadrao() ? ClasseLoginPadrao()
                                                             : TnFrmLoginClass::Of<TnFrmLogin>();
        FFrmLogin.reset(Classe.Create(this));
    }
    FFrmLogin->SetUsuarioSistema(AUsuario);
    // The form gets the placeholder and not the password held, so the real text does not reach the
    // screen.
    FFrmLogin->SetSenhaUsuarioSistema(PlaceholderSenha);
    FFrmLogin->setSomenteLogin(true);
    FFrmLogin->SetLoginError(AErro);
    FFrmLogin->ShowModal();
    // On cancel the caller's name and password stay as they were.
    if (!FFrmLogin->LoginOk()) {
        return false;
    }
    AUsuario = FFrmLogin->UsuarioSistema();
    // The database password field decides: while it holds the placeholder, nothing new was typed
    // and the placeholder goes back to the caller.
    ASenha = FFrmLogin->SenhaUsuarioBancoDados() == PlaceholderSenha ? PlaceholderSenha
                                                                     : FFrmLogin->SenhaUsuarioSistema();
    return true;
}

// ---- User switching -----------------------------------------------------------------------------

void TnDMDireitoUsuario::CachearUsuarioAtual() {
    // FSectionListDireitos must already exist here; SetarUsuarioSession creates it before calling.
    TnDMConexao* C = Conexao();
    auto Existente = FSectionListDireitos->find(C->CodigoUsuario());
    // Comparing addresses tells whether the list in use is the cached one. It must not be rebuilt
    // then, since FListDireitos points into that entry.
    if (Existente != FSectionListDireitos->end() && FListDireitos == &Existente->second->ListDireitos) {
        // The user came from the cache: its list stays, the rest may have changed.
        TCacheUsuarioList& E = *Existente->second;
        E.Usuario = C->Usuario();
        E.UsuarioEmail = C->UsuarioEmail;
        E.Senha = C->Senha();
        E.PAPIRAAUTH = C->PapiraAuth;
        E.FiltroEmpresa = FFiltroEmpresa;
        E.Administrador = FAdministrador;
        return;
    }
    auto E = std::make_unique<TCacheUsuarioList>();
    E->Usuario = C->Usuario();
    E->UsuarioEmail = C->UsuarioEmail;
    E->Senha = C->Senha();
    E->PAPIRAAUTH = C->PapiraAuth;
    E->FiltroEmpresa = FFiltroEmpresa;
    E->Administrador = FAdministrador;
    if (FListaPropria) {
        // The entries move into the cache and are not copied; the emptied own list is dropped
        // right after.
        E->ListDireitos = std::move(*FListaPropria);
        FListaPropria.reset();
    } else if (FListDireitos != nullptr) {
        // A list held by another owner cannot be taken over, so its entries are copied one by one.
        for (const auto& D : *FListDireitos) {
            E->ListDireitos.push_back(D->Clone());
        }
    }
    // Taken before E is moved into the map. The move does not relocate the object, so the address
    // stays good for the pointer set below.
    TCacheUsuarioList* Bruto = E.get();
    (*FSectionListDireitos)[C->CodigoUsuario()] = std::move(E);
    FListDireitos = &Bruto->ListDireitos;
}

// Changes the active user within a session. A user seen before is restored from the cache; another
// one goes through a full login.
void TnDMDireitoUsuario::SetarUsuarioSession(Integer ACodigo, const QString& AUsuario, const QString& ASenha) {
    TnDMConexao* C = Conexao();
    if (ACodigo == C->CodigoUsuario()) {
        return;
    }
    if (!FSectionListDireitos) {
        FSectionListDireitos = std::make_unique<std::map<Integer, std::unique_ptr<TCacheUsuarioList>>>();
    }
    // With no user set there is no state worth keeping, and -1 would become a cache key.
    if (C->CodigoUsuario() != -1) {
        CachearUsuarioAtual();
    }
    auto It = FSectionListDireitos->find(ACodigo);
    // The restored values come from the cache entry; AUsuario and ASenha are used only when the
    // code is not found.
    if (It != FSectionListDireitos->end()) {
        TCacheUsuarioList& E = *It->second;
        FListaPropria.reset();
        FListDireitos = &E.ListDireitos;
        FFiltroEmpresa = E.FiltroEmpresa;
        C->UsuarioEmail = E.UsuarioEmail;
        C->SetSenha(E.Senha);
        C->SetUsuario(E.Usuario);
        C->PapiraAuth = E.PAPIRAAUTH;
        C->SetCodigoUsuario(ACodigo);
        FAdministrador = E.Administrador;
        // Last, because it reads the filter, the list and the administrator flag restored above.
        SetarDMSelecaoFixa();
        return;
    }
    C->SetUsuario(AUsuario);
    C->SetSenha(ASenha);
    FListaPropria.reset();
    FListDireitos = nullptr;
    // The administrator's login returns before it sets a filter or a list, so leftovers of the
    // previous user would otherwise remain in force.
    FFiltroEmpresa.clear();
    // The list is going to be cached and used again whichever module is active later, so it must
    // cover them all.
    FCarregarTodosModulos = true;
    FazerLogon(true, false);
    // Moves the list just loaded into the cache, under the code the login has set and not under
    // ACodigo.
    CachearUsuarioAtual();
}
