/*
 * Runs the product login: offers the configured connections, restores the last choices and opens
 * the owner's database connection with the selected one. FormCreate fills the connection box
 * before it restores the saved values, since these are selected by looking them up in the box.
 * Logar either connects unattended or shows the dialog, and both ways connect through Conectar.
 * That method copies the chosen section into the form's properties and from there into the
 * TnSQLConnection of a TnDMConexao owner; with another owner no database is opened. Errors while
 * connecting end up in FLoginError and the message label, and the choices are saved only after a
 * success.
 */
#include "launcher/nFrmLoginTarnex_U.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <memory>

#include "core/nUtil/Formatacao.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilCripto.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "launcher/nFrmConfigConexao_U.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"

TARNEX_IMPLEMENT_CLASS(TnFrmLoginTarnex) {}

namespace {

// A switch may start with any of these three characters, so "-Con:X", "/Con:X" and "\Con:X" are
// equivalent.
const QString CaracteresSwitch = QStringLiteral("-/\\");
const QString SecaoLogin = QStringLiteral("Login");

// The driver of a database kind, as the connection takes it.
QString DriverDoTipo(TTipoCon Tipo) {
    // Firebird leaves the switch and takes the final return. A kind added to TTipoCon without a
    // case here would also end up as "FB".
    switch (Tipo) {
        case TTipoCon::Oracle:
            return QStringLiteral("Ora");
        case TTipoCon::MSSQL:
            return QStringLiteral("MSSQL");
        case TTipoCon::PostgreSQL:
            return QStringLiteral("PG");
        case TTipoCon::OpenOdbc:
            return QStringLiteral("OpenOdbc");
        case TTipoCon::FireBird:
            break;
    }
    return QStringLiteral("FB");
}

Integer IndiceSemCaixa(const TComboBox* Caixa, const QString& Texto) {
    // The qualified name is needed: unqualified, the call would find only this local function,
    // which takes a box rather than a list.
    return nFrmLoginTarnex_U::IndiceSemCaixa(*Caixa->Items(), Texto);
}

// The form is the button's owner, while Panel2 is only its visual parent. Position and size are
// shared by the buttons, so just the top and the tab position vary.
TButton* CriarBotao(TnFrmLoginTarnex* Form, const QString& Nome, const QString& Texto, Integer Y,
                    Integer Ordem, void (TnFrmLoginTarnex::*Clique)(TObject*)) {
    auto* B = new TButton(Form);
    B->SetName(Nome);
    B->SetParent(Form->Panel2);
    B->SetCaption(Texto);
    B->SetBounds(38, Y, 249, 30);
    B->SetTabOrder(Ordem);
    B->OnClick = MakeEvent(Form, Clique);
    return B;
}

TLabel* CriarRotulo(TnFrmLoginTarnex* Form, TWinControl* Pai, const QString& Nome, const QString& Texto,
                    Integer X, Integer Y) {
    auto* L = new TLabel(Form);
    L->SetName(Nome);
    L->SetParent(Pai);
    L->SetCaption(Texto);
    L->SetBounds(X, Y, 247, 14);
    return L;
}

}  // namespace

TnFrmLoginTarnex::TnFrmLoginTarnex(TComponent* AOwner) : TnFrmLogin(AOwner) {
    SetCaption(QStringLiteral("Tarnex - Login"));
    SetClientWidth(630);
    SetClientHeight(465);

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetCaption(QString());
    Panel1->SetBounds(0, 0, 300, 463);
    Panel1->SetColor(TColor(0x7A3D12));
    Panel2 = new TPanel(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetParent(this);
    Panel2->SetCaption(QString());
    Panel2->SetBounds(300, 0, 330, 463);

    nBtnConfigurar = new TButton(this);
    nBtnConfigurar->SetName(QStringLiteral("nBtnConfigurar"));
    nBtnConfigurar->SetParent(Panel2);
    nBtnConfigurar->SetCaption(QStringLiteral("Confi&gurações..."));
    nBtnConfigurar->SetBounds(40, 20, 247, 24);
    nBtnConfigurar->SetTabOrder(0);
    nBtnConfigurar->OnClick = MakeEvent(this, &TnFrmLoginTarnex::nBtnConfigurarClick);

    nLbConexao = CriarRotulo(this, Panel2, QStringLiteral("nLbConexao"), QStringLiteral("&Conexão"), 39, 141);
    nCBoxConexao = new TComboBox(this);
    nCBoxConexao->SetName(QStringLiteral("nCBoxConexao"));
    nCBoxConexao->SetParent(Panel2);
    nCBoxConexao->SetStyle(csDropDownList);
    nCBoxConexao->SetBounds(40, 160, 247, 21);
    // Tab positions jump from 0 to 3, which leaves room for a descendant's control between the
    // settings button and this box; TnFrmLoginPrelvo puts its module box at 2.
    nCBoxConexao->SetTabOrder(3);
    nCBoxConexao->OnKeyPress = MakeEvent(static_cast<TnFrmLogin*>(this), &TnFrmLogin::FormKeyPress);
    nLbConexao->SetFocusControl(nCBoxConexao);

    nLbUsuario = CriarRotulo(this, Panel2, QStringLiteral("nLbUsuario"), QStringLiteral("&Usuário"), 39, 202);
    nEdUsuario = new TEdit(this);
    nEdUsuario->SetName(QStringLiteral("nEdUsuario"));
    nEdUsuario->SetParent(Panel2);
    nEdUsuario->SetBounds(40, 221, 247, 21);
    nEdUsuario->SetTabOrder(4);
    nEdUsuario->OnKeyPress = MakeEvent(static_cast<TnFrmLogin*>(this), &TnFrmLogin::FormKeyPress);
    nLbUsuario->SetFocusControl(nEdUsuario);

    nLbMensagem = CriarRotulo(this, Panel2, QStringLiteral("nLbMensagem"), QString(), 40, 246);
    nLbMensagem->Font()->SetColor(clRed);

    nLbSenha = CriarRotulo(this, Panel2, QStringLiteral("nLbSenha"), QStringLiteral("&Senha"), 39, 263);
    nEdSenha = new TEdit(this);
    nEdSenha->SetName(QStringLiteral("nEdSenha"));
    nEdSenha->SetParent(Panel2);
    nEdSenha->SetBounds(40, 282, 247, 21);
    nEdSenha->SetPasswordChar(u'*');
    nEdSenha->SetTabOrder(5);
    nLbSenha->SetFocusControl(nEdSenha);

    nBtnConectar = CriarBotao(this, QStringLiteral("nBtnConectar"), QStringLiteral("Conectar"), 324, 6,
                              &TnFrmLoginTarnex::nBtnConectarClick);
    // A default button answers Enter and a cancel button answers Esc, so the dialog can be
    // completed or left from the keyboard.
    nBtnConectar->SetDefault(true);
    nBtnSair = CriarBotao(this, QStringLiteral("nBtnSair"), QStringLiteral("Sair"), 360, 7,
                          &TnFrmLoginTarnex::nBtnSairClick);
    nBtnSair->SetCancel(true);
}

// For a descendant, its own destructor has already run by now, so this call reaches the overrides
// of this class at most. A descendant that needs its own FormDestroy must make the call in its own
// destructor, as TnFrmLoginPrelvo does.
TnFrmLoginTarnex::~TnFrmLoginTarnex() {
    BeforeDestruction();
}

// --- Preparing ----------------------------------------------------------------------------------

void TnFrmLoginTarnex::FormCreate(TObject* Sender) {
    TnFrmLogin::FormCreate(Sender);
    ConfigurarVisual();
    // Must come before LerIniItems, which finds the saved connection by searching the filled box.
    LerListaConfiguracao();
    {
        const std::unique_ptr<TMemIniFile> Ini = nFrmLoginTarnex_U::AbrirConfiguracao();
        LerIniItems(*Ini);
    }
    ConfigurarModulo();
    PosicionarJanela();
}

void TnFrmLoginTarnex::ConfigurarVisual() {
    nLbMensagem->SetCaption(FLoginError);
}

// An empty hook for descendants; FormCreate calls it once the lists are filled and the saved
// values restored.
void TnFrmLoginTarnex::ConfigurarModulo() {}

void TnFrmLoginTarnex::PosicionarJanela() {
    SetPosition(poScreenCenter);
}

void TnFrmLoginTarnex::LerListaConfiguracao() {
    // The selected text is kept before the list is cleared, because an index would not survive
    // re-sorting. If that section is gone from the file, the lookup gives -1 and nothing is
    // selected.
    const QString Atual = nCBoxConexao->Text();
    TStringList Secoes;
    nFrmLoginTarnex_U::AbrirConexoes()->ReadSections(Secoes);
    nCBoxConexao->Items()->Clear();
    if (Secoes.Count() > 0) {
        nCBoxConexao->Items()->SetText(OrdenarLista(Secoes.Text()));
    }
    nCBoxConexao->SetItemIndex(IndiceSemCaixa(nCBoxConexao, Atual));
}

void TnFrmLoginTarnex::LerIniItems(TCustomIniFile& Ini) {
    QString Conexao = nUtilArquivo::GetCmdLineArg(QStringLiteral("Con"), CaracteresSwitch, u':');
    // The command line wins over the saved value, here and for the user below.
    if (Conexao.isEmpty()) {
        Conexao = Ini.ReadString(SecaoLogin, QStringLiteral("Conexao"), QString());
    }
    Integer Indice = IndiceSemCaixa(nCBoxConexao, Conexao);
    // When no name matches and just one connection exists, that one is preselected.
    if (Indice < 0 && nCBoxConexao->Items()->Count() == 1) {
        Indice = 0;
    }
    nCBoxConexao->SetItemIndex(Indice);
    QString Usuario = nUtilArquivo::GetCmdLineArg(QStringLiteral("Usu"), CaracteresSwitch, u':');
    if (Usuario.isEmpty()) {
        Usuario = Ini.ReadString(SecaoLogin, QStringLiteral("Usuario"), QString());
    }
    nEdUsuario->SetText(Usuario);
}

// Only the connection and the user name are written; the typed password is not among the saved
// values.
void TnFrmLoginTarnex::GravarIniItems(TCustomIniFile& Ini) {
    Ini.WriteString(SecaoLogin, QStringLiteral("Conexao"), nCBoxConexao->Text());
    Ini.WriteString(SecaoLogin, QStringLiteral("Usuario"), nEdUsuario->Text());
}

// The file is read whole, changed in memory and written back by UpdateFile, so sections that
// GravarIniItems does not touch are kept. Without UpdateFile the changes would be lost with the
// object.
void TnFrmLoginTarnex::GravarConfiguracao() {
    const std::unique_ptr<TMemIniFile> Ini = nFrmLoginTarnex_U::AbrirConfiguracao();
    GravarIniItems(*Ini);
    Ini->UpdateFile();
}

// Gives the class that nBtnConfigurarClick instantiates. A descendant may return its own, but it
// must derive from TCustomForm or the click raises EInvalidCast.
TClass TnFrmLoginTarnex::GetFrmConfigConexao() {
    return TnFrmConfigConexao::StaticClass();
}

QString TnFrmLoginTarnex::OrdenarLista(const QString& Texto) {
    QStringList Linhas = Texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    Linhas.removeAll(QString());
    // Sorting ignores accents and case, and equal keys are then ordered by the raw text, so the
    // result does not depend on the input order. For example "Zeta", "Água", "agua" become "agua",
    // "Água", "Zeta": both middle keys are AGUA, and "a" has a lower code than "Á".
    const auto Chave = [](const QString& S) { return nUtil::RemoverAcentos(S).toUpper(); };
    std::stable_sort(Linhas.begin(), Linhas.end(), [&](const QString& A, const QString& B) {
        const int C = Chave(A).compare(Chave(B));
        return C != 0 ? C < 0 : A < B;
    });
    return Linhas.join(QStringLiteral("\r\n"));
}

// --- Login state ----------------------------------------------------------------------------------

void TnFrmLoginTarnex::setSomenteLogin(bool Value) {
    TnFrmLogin::setSomenteLogin(Value);
    // Login-only mode never reads the connection box, so neither the box nor its settings can be
    // changed there.
    nCBoxConexao->SetEnabled(!Value);
    nBtnConfigurar->SetEnabled(!Value);
}

QString TnFrmLoginTarnex::GetLoginError() const {
    return FLoginError;
}

void TnFrmLoginTarnex::SetLoginError(const QString& Value) {
    // The text is stored as well as shown, because ConfigurarVisual and FormShow set the label
    // again from the field.
    FLoginError = Value;
    nLbMensagem->SetCaption(Value);
}

bool TnFrmLoginTarnex::ChecarAutoConectar() {
    if (FAutoConectarDesligado ||
        !nUtilArquivo::FindCmdLineSwitch(QStringLiteral("Aut"), CaracteresSwitch, true)) {
        return false;
    }
    const QString Conexao = nUtilArquivo::GetCmdLineArg(QStringLiteral("Con"), CaracteresSwitch, u':');
    if (!Conexao.isEmpty()) {
        // A "/Con:" name that is not in the list sets the index to -1, so the method returns false
        // and Logar shows the dialog. Without the switch, the connection restored by LerIniItems
        // stays selected.
        nCBoxConexao->SetItemIndex(IndiceSemCaixa(nCBoxConexao, Conexao));
    }
    const QString Usuario = nUtilArquivo::GetCmdLineArg(QStringLiteral("Usu"), CaracteresSwitch, u':');
    if (!Usuario.isEmpty()) {
        nEdUsuario->SetText(Usuario);
    }
    return nCBoxConexao->ItemIndex() >= 0;
}

void TnFrmLoginTarnex::DesconfigurarAutoConectar() {
    // From here on ChecarAutoConectar answers false even with the "Aut" switch.
    FAutoConectarDesligado = true;
}

// --- Connecting -----------------------------------------------------------------------------------

bool TnFrmLoginTarnex::AplicarConexao(const QString& Nome) {
    const std::unique_ptr<TMemIniFile> Ini = nFrmLoginTarnex_U::AbrirConexoes();
    // The section is tested first because ReadString would quietly return defaults for a missing
    // one, and the login would go on with an empty server and database.
    if (Nome.isEmpty() || !Ini->SectionExists(Nome)) {
        SetLoginError(QStringLiteral("A conexão \"%1\" não está configurada.").arg(Nome));
        return false;
    }
    const auto Ler = [&](const char* Chave, const QString& Padrao = QString()) {
        return Ini->ReadString(Nome, QString::fromLatin1(Chave), Padrao);
    };
    SetNomeConexao(Nome);
    // A section without a kind counts as Firebird; the other text keys default to empty.
    SetDriveName(Ler("DriveName", QStringLiteral("FIREBIRD")));
    SetNomeServidor(Ler("NomeServidor"));
    SetPortaServidor(Ler("PortaServidor"));
    SetBaseDados(Ler("BaseDados"));
    SetUsuarioBancoDados(Ler("UsuarioBancoDados"));
    SetSenhaUsuarioBancoDados(nFrmLoginTarnex_U::DecifrarSenha(Ler("SenhaUsuarioBancoDados")));
    SetUsuarioBancoSistema(Ini->ReadBool(Nome, QStringLiteral("UsuarioBancoSistema"), false));
    return true;
}

bool TnFrmLoginTarnex::Conectar() {
    // Login-only mode just takes over the typed user and password and reports success; it opens no
    // connection and saves no settings.
    if (SomenteLogin()) {
        SetUsuarioSistema(nEdUsuario->Text());
        SetSenhaUsuarioSistema(nEdSenha->Text());
        SetLoginOk(true);
        return true;
    }
    if (nCBoxConexao->ItemIndex() < 0) {
        SetLoginError(QStringLiteral("Escolha uma conexão."));
        return false;
    }
    // Declared outside the try block because the handler uses it too. It is null when the form's
    // owner is not a TnDMConexao.
    auto* DM = dynamic_cast<TnDMConexao*>(Owner());
    try {
        if (!AplicarConexao(nCBoxConexao->Text())) {
            return false;
        }
        SetUsuarioSistema(nEdUsuario->Text());
        SetSenhaUsuarioSistema(nEdSenha->Text());
        const std::optional<TTipoCon> Tipo = TipoCon();
        if (!Tipo) {
            // Thrown rather than returned, so that an unknown kind takes the same route as a
            // failed connection: the message label and then the owner's TratarExcecao.
            throw EnFrmLogin(QStringLiteral("Tipo de banco de dados desconhecido: %1").arg(DriveName()));
        }
        const TStrings* Params = ConexaoLoginParams();
        if (DM != nullptr) {
            DM->NomeConexao = NomeConexao();
            DM->SetUsuario(UsuarioSistema());
            DM->SetSenha(SenhaUsuarioSistema());
            TnSQLConnection* C = DM->nSQLConnection;
            // Closed first, so that driver and parameters are not changed on an open connection
            // when the login is tried again.
            C->Close();
            C->SetDriverName(DriverDoTipo(*Tipo));
            for (Integer I = 0; I < Params->Count(); ++I) {
                // Values are set name by name, so parameters the connection holds under other
                // names stay as they are.
                C->Params()->SetValue(Params->Names(I), Params->ValueFromIndex(I));
            }
            C->Open();
        }
    } catch (const std::exception& E) {
        // The message is stored before the owner's handler is called, so it is in place whatever
        // that handler does.
        SetLoginError(rtl::ExceptionMessage(E));
        if (DM != nullptr) {
            DM->TratarExcecao(this, E);
        }
        return false;
    }
    SetLoginOk(true);
    // Reached only after a successful connection, so a failed attempt does not replace the
    // remembered connection and user.
    GravarConfiguracao();
    return true;
}

// --- Handlers -------------------------------------------------------------------------------------

void TnFrmLoginTarnex::FormShow(TObject* Sender) {
    TnFrmLogin::FormShow(Sender);
    // In login-only mode a user already known to the form is offered in place of the one restored
    // from the settings.
    if (SomenteLogin() && !UsuarioSistema().isEmpty()) {
        nEdUsuario->SetText(UsuarioSistema());
    }
    nLbMensagem->SetCaption(FLoginError);
}

void TnFrmLoginTarnex::FormActivate(TObject* Sender) {
    TnFrmLogin::FormActivate(Sender);
}

void TnFrmLoginTarnex::nBtnConectarClick(TObject*) {
    // A non-zero modal result ends ShowModal. After a failure it stays unset, so the dialog
    // remains open with the error shown and the user can try again.
    if (Conectar()) {
        SetModalResult(mrOk);
    }
}

void TnFrmLoginTarnex::nBtnSairClick(TObject*) {
    SetModalResult(mrCancel);
}

void TnFrmLoginTarnex::nBtnConfigurarClick(TObject*) {
    const TClass Classe = GetFrmConfigConexao();
    std::unique_ptr<TObject> Objeto(Classe->CreateInstance(nullptr));
    // Until the release below, both pointers hold the same object. If the cast fails, Form is null
    // and Objeto frees the instance as the exception leaves; if it succeeds, Objeto must let go
    // before anything else can throw, or the form would be deleted twice.
    std::unique_ptr<TCustomForm> Form(dynamic_cast<TCustomForm*>(Objeto.get()));
    if (!Form) {
        throw EInvalidCast(QStringLiteral("A classe %1 não é um formulário").arg(Classe->ClassName()));
    }
    Objeto.release();
    Form->AfterConstruction();
    Form->ShowModal();
    Form.reset();
    // The dialog may have added, renamed or removed sections, so the box is rebuilt from the file;
    // a sole connection is then selected if the previous one is gone.
    LerListaConfiguracao();
    if (nCBoxConexao->ItemIndex() < 0 && nCBoxConexao->Items()->Count() == 1) {
        nCBoxConexao->SetItemIndex(0);
    }
}

namespace nFrmLoginTarnex_U {

// Each call gives the caller a separate object, so changes made in one are not seen through
// another until UpdateFile has written them.
std::unique_ptr<TMemIniFile> AbrirConfiguracao() {
    return nUtilArquivo::AbrirIni(
        rtl::ProgramFolder(),
        nUtil::PegarVersionInfo(QStringLiteral("ProductName")) + QStringLiteral(".ini"));
}

std::unique_ptr<TMemIniFile> AbrirConexoes() {
    return nUtilArquivo::AbrirIniProduto(QStringLiteral(".Conexao"));
}

void Logar(TnDMConexao& DM, const TnFrmLoginClass& Classe) {
    // The data module is passed as owner, which is how Conectar and the descendants' FormDestroy
    // find it. The form itself is destroyed when this function returns, while the data module
    // still exists.
    std::unique_ptr<TnFrmLogin> Form(Classe.Create(&DM));
    auto* Produto = dynamic_cast<TnFrmLoginTarnex*>(Form.get());
    const bool Automatico = nUtilArquivo::FindCmdLineSwitch(QStringLiteral("Aut"), CaracteresSwitch, true) &&
                            Form->ChecarAutoConectar();
    if (Automatico && Produto != nullptr) {
        // The result is not examined: after an automatic attempt the form goes without being
        // shown, and a failure reaches the owner through TratarExcecao.
        Produto->Conectar();
    } else {
        Form->ShowModal();
    }
}

// The text is encoded to bytes for the cipher and the result decoded back to text, so that it can
// be stored in an ini value. An empty password stays empty.
QString CifrarSenha(const QString& Senha) {
    return Senha.isEmpty()
               ? QString()
               : rtl::codepage::Decode(nUtilCripto::Criptografar(rtl::codepage::Encode(Senha), true, false));
}

// Undoes CifrarSenha, so the code page and both flags must stay the same in the two functions;
// changing one side alone would make the stored passwords unreadable.
QString DecifrarSenha(const QString& Cifrada) {
    return Cifrada.isEmpty() ? QString()
                             : rtl::codepage::Decode(
                                   nUtilCripto::Descriptografar(rtl::codepage::Encode(Cifrada), true, false));
}

// The first match wins, and -1 can go straight into SetItemIndex as "nothing selected". Only case
// is ignored: "ÁGUA" finds "Água" but "Agua" does not, although OrdenarLista gives both the same
// sort key.
Integer IndiceSemCaixa(const TStrings& Lista, const QString& Texto) {
    for (Integer I = 0; I < Lista.Count(); ++I) {
        if (Lista.Strings(I).compare(Texto, Qt::CaseInsensitive) == 0) {
            return I;
        }
    }
    return -1;
}

}  // namespace nFrmLoginTarnex_U
