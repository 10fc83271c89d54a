/*
 * Edits named database connections, one section of the connections file each. On show, the section
 * names fill the connection box, a default name is offered if there are none, and the fields are
 * loaded for the name in the box. Choosing another existing name reloads them. Saving validates
 * everything first, then writes all fields under the trimmed name. The file is reopened for each
 * read or write, so between those moments the controls alone hold the edited values.
 */
#include "launcher/nFrmConfigConexao_U.h"

#include <QChar>
#include <algorithm>
#include <memory>
#include <optional>

#include "launcher/nFrmLoginTarnex_U.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nFrmLogin_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmConfigConexao) {}

namespace {

// Labels for the folder boxes, paired by position with ChavesPastas(): entry 0 labels
// "UsuRelatorio", entry 5 "UsuConsultas". A key added there needs a label here at the same place,
// or the constructor's loop reads past the end of this array.
const char* const Rotulos[] = {"Relatórios do usuário", "Sequências de relatórios",
                               "Relatórios compilados", "Processos",
                               "Planilhas contábeis",   "Consultas"};

TLabel* CriarRotulo(TComponent* Dono, TWinControl* Pai, const QString& Texto, Integer X, Integer Y) {
    auto* L = new TLabel(Dono);
    L->SetParent(Pai);
    L->SetCaption(Texto);
    L->SetBounds(X, Y, 130, 14);
    return L;
}

}  // namespace

// The one list that drives the folder boxes: each key names an edit ("nEd" + key), a position in
// nEdPastas and an entry in the connection's section. Renaming a key would make values already
// saved under the old name unreadable. The static vector is built on first use, so the returned
// reference stays valid.
const std::vector<QString>& TnFrmConfigConexao::ChavesPastas() {
    static const std::vector<QString> Chaves{
        QStringLiteral("UsuRelatorio"), QStringLiteral("UsuRelatorioSeq"), QStringLiteral("UsuRelatorioDLL"),
        QStringLiteral("UsuProcessos"), QStringLiteral("UsuPlanilhaCTB"),  QStringLiteral("UsuConsultas")};
    return Chaves;
}

TnFrmConfigConexao::TnFrmConfigConexao(TComponent* AOwner) : TnFrm(AOwner) {
    SetName(QStringLiteral("nFrmConfigConexao"));
    SetCaption(QStringLiteral("Tarnex - Configurações"));
    SetBorderStyle(bsDialog);
    SetClientWidth(440);
    SetClientHeight(330);
    SetPosition(poScreenCenter);

    // The action list and page control are members because a derived form adds its own actions and
    // pages to them once this constructor has finished.
    nActionList = new TActionList(this);
    nActionList->SetName(QStringLiteral("nActionList"));
    actGravarConfig = new TAction(this);
    actGravarConfig->SetName(QStringLiteral("actGravarConfig"));
    actGravarConfig->SetActionList(nActionList);
    actGravarConfig->SetCaption(QStringLiteral("&Gravar"));
    actGravarConfig->OnExecute = MakeEvent(this, &TnFrmConfigConexao::actGravarConfigExecute);

    nPageControl = new TPageControl(this);
    nPageControl->SetName(QStringLiteral("nPageControl"));
    nPageControl->SetParent(this);
    nPageControl->SetBounds(4, 4, 432, 284);
    tsConexao = new TTabSheet(this);
    tsConexao->SetName(QStringLiteral("tsConexao"));
    tsConexao->SetPageControl(nPageControl);
    tsConexao->SetCaption(QStringLiteral("Conexão"));

    // Every edit made here selects its text on entry and treats Enter as a move to the next
    // control; the caller chooses just the name, row and width.
    const auto Edit = [this](const QString& Nome, Integer Y, Integer Largura) {
        auto* E = new TEdit(this);
        E->SetName(Nome);
        E->SetParent(tsConexao);
        E->SetBounds(140, Y, Largura, 21);
        E->OnEnter = MakeEvent(this, &TnFrmConfigConexao::nEditEnter);
        E->OnKeyPress = MakeEvent(this, &TnFrmConfigConexao::nEditKeyPress);
        return E;
    };
    CriarRotulo(this, tsConexao, QStringLiteral("&Conexão"), 8, 10);
    nCBoxConexao = new TComboBox(this);
    nCBoxConexao->SetName(QStringLiteral("nCBoxConexao"));
    nCBoxConexao->SetParent(tsConexao);
    nCBoxConexao->SetBounds(140, 6, 270, 21);
    nCBoxConexao->OnChange = MakeEvent(this, &TnFrmConfigConexao::nCBoxConexaoChange);
    CriarRotulo(this, tsConexao, QStringLiteral("&Banco de dados"), 8, 34);
    nCBoxDriveName = new TComboBox(this);
    nCBoxDriveName->SetName(QStringLiteral("nCBoxDriveName"));
    nCBoxDriveName->SetParent(tsConexao);
    nCBoxDriveName->SetStyle(csDropDownList);
    nCBoxDriveName->SetBounds(140, 30, 270, 21);
    // The texts serve three uses: they are shown, stored as "DriveName", and turned into a
    // connection type by TipoConDoNome. An entry that function does not know would fail
    // validation.
    nCBoxDriveName->Items()->SetText(QStringLiteral("FIREBIRD\r\nPOSTGRESQL\r\nORACLE\r\nMSSQL\r\nOpenODBC"));
    nCBoxDriveName->SetItemIndex(0);
    nCBoxDriveName->OnChange = MakeEvent(this, &TnFrmConfigConexao::nCBoxDriveNameChange);
    CriarRotulo(this, tsConexao, QStringLiteral("&Servidor"), 8, 58);
    nEdNomeServidor = Edit(QStringLiteral("nEdNomeServidor"), 54, 200);
    nEdPortaServidor = Edit(QStringLiteral("nEdPortaServidor"), 54, 60);
    // The helper places boxes at 140, so the port is moved beside the server: 140 + 200 leaves a
    // gap of 10, and 350 + 60 ends at 410 like the wider boxes.
    nEdPortaServidor->SetLeft(350);
    CriarRotulo(this, tsConexao, QStringLiteral("Ar&quivo / base"), 8, 82);
    nEdBaseDados = Edit(QStringLiteral("nEdBaseDados"), 78, 270);
    CriarRotulo(this, tsConexao, QStringLiteral("&Usuário do banco"), 8, 106);
    nEdUsuarioBancoDados = Edit(QStringLiteral("nEdUsuarioBancoDados"), 102, 270);
    CriarRotulo(this, tsConexao, QStringLiteral("S&enha do banco"), 8, 130);
    nEdSenhaUsuarioBancoDados = Edit(QStringLiteral("nEdSenhaUsuarioBancoDados"), 126, 270);
    nEdSenhaUsuarioBancoDados->SetPasswordChar(u'*');
    for (std::size_t I = 0; I < ChavesPastas().size(); ++I) {
        // Rows are 20 apart: the first at 150, the sixth at 250, ending at 271 inside the page
        // control's height of 284. Another folder key would need more room.
        const Integer Y = 150 + Integer(I) * 20;
        CriarRotulo(this, tsConexao, QString::fromUtf8(Rotulos[I]), 8, Y + 4);
        nEdPastas.push_back(Edit(QStringLiteral("nEd") + ChavesPastas()[I], Y, 270));
    }

    pBotoes = new TPanel(this);
    pBotoes->SetName(QStringLiteral("pBotoes"));
    pBotoes->SetParent(this);
    pBotoes->SetCaption(QString());
    pBotoes->SetBounds(0, 292, 440, 38);
    nBtnGravar = new TButton(this);
    nBtnGravar->SetName(QStringLiteral("nBtnGravar"));
    nBtnGravar->SetParent(pBotoes);
    // The caption is copied once, so a later change to the action's caption does not reach the
    // button.
    nBtnGravar->SetCaption(actGravarConfig->Caption());
    nBtnGravar->SetBounds(270, 6, 80, 26);
    nBtnGravar->OnClick = MakeEvent(this, &TnFrmConfigConexao::nBtnGravarClick);
    nBtnFechar = new TButton(this);
    nBtnFechar->SetName(QStringLiteral("nBtnFechar"));
    nBtnFechar->SetParent(pBotoes);
    nBtnFechar->SetCaption(QStringLiteral("&Fechar"));
    nBtnFechar->SetBounds(354, 6, 80, 26);
    nBtnFechar->SetModalResult(mrCancel);
    // Esc acts as this button, and its modal result closes a modal form without saving.
    nBtnFechar->SetCancel(true);
}

TnFrmConfigConexao::~TnFrmConfigConexao() {
    // Called here while this class's part of the object still exists; virtual calls made later,
    // from a base destructor, would no longer reach this class.
    BeforeDestruction();
}

void TnFrmConfigConexao::nBtnGravarClick(TObject*) {
    actGravarConfig->Execute();
}

// --- Loading and saving -----------------------------------------------------------------------

void TnFrmConfigConexao::FormShow(TObject* Sender) {
    TnFrm::FormShow(Sender);
    // The order matters: the list must be filled before the default name is considered, and the
    // box must hold a name before the fields are read for it.
    LerListaConfiguracao();
    CriarConexaoPadrao();
    LerConfiguracao();
}

void TnFrmConfigConexao::LerListaConfiguracao() {
    TStringList Secoes;
    nFrmLoginTarnex_U::AbrirConexoes()->ReadSections(Secoes);
    nCBoxConexao->Items()->Assign(&Secoes);
    // With no sections the index is left alone, and CriarConexaoPadrao supplies a name instead.
    if (Secoes.Count() > 0) {
        nCBoxConexao->SetItemIndex(0);
    }
}

void TnFrmConfigConexao::CriarConexaoPadrao() {
    if (nCBoxConexao->Items()->Count() > 0) {
        return;
    }
    // Sets the text without adding a list item, so the name counts as new: no section is found for
    // it, the fields take first-use values, and the item is added when it is saved.
    nCBoxConexao->SetText(QStringLiteral("Padrão"));
}

void TnFrmConfigConexao::LerConfiguracao() {
    const QString Nome = nCBoxConexao->Text();
    const std::unique_ptr<TMemIniFile> Ini = nFrmLoginTarnex_U::AbrirConexoes();
    // Separates a new connection from a stored one that lacks keys. A new one starts with
    // FIREBIRD, Tarnex.fdb in the program folder and user SYSDBA; a stored one shows an empty
    // database or user when that key is absent, so a gap is not hidden behind a made-up value.
    const bool Existe = !Nome.isEmpty() && Ini->SectionExists(Nome);
    const auto Ler = [&](const QString& Chave, const QString& Padrao = QString()) {
        return Ini->ReadString(Nome, Chave, Padrao);
    };
    const QString Drive =
        Existe ? Ler(QStringLiteral("DriveName"), QStringLiteral("FIREBIRD")) : QStringLiteral("FIREBIRD");
    // A drive name not in the list gives a negative index, which max() turns into 0, the FIREBIRD
    // entry.
    nCBoxDriveName->SetItemIndex(
        std::max(nFrmLoginTarnex_U::IndiceSemCaixa(*nCBoxDriveName->Items(), Drive), 0));
    nEdNomeServidor->SetText(Ler(QStringLiteral("NomeServidor")));
    nEdPortaServidor->SetText(Ler(QStringLiteral("PortaServidor")));
    nEdBaseDados->SetText(Existe ? Ler(QStringLiteral("BaseDados"))
                                 : rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) +
                                       QStringLiteral("Tarnex.fdb"));
    nEdUsuarioBancoDados->SetText(
        Ler(QStringLiteral("UsuarioBancoDados"), Existe ? QString() : QStringLiteral("SYSDBA")));
    // The file holds the encoded form written by GravarConfiguracao and the box holds plain text,
    // so both sides must keep using the matching pair of functions.
    nEdSenhaUsuarioBancoDados->SetText(
        nFrmLoginTarnex_U::DecifrarSenha(Ler(QStringLiteral("SenhaUsuarioBancoDados"))));
    for (std::size_t I = 0; I < ChavesPastas().size(); ++I) {
        nEdPastas[I]->SetText(Ler(ChavesPastas()[I]));
    }
    // Comes after the drive has been selected, because the port box is enabled from that choice.
    ConfigurarOpcaoTipoBancoDado();
}

// Throws at the first failed check, so the user sees one message at a time. It changes nothing,
// and must run before GravarConfiguracao, which repeats none of these checks.
void TnFrmConfigConexao::ValidarConfiguracao() {
    const QString Nome = nCBoxConexao->Text().trimmed();
    if (Nome.isEmpty()) {
        throw EnFrmConfigConexao(QStringLiteral("Informe o nome da conexão."));
    }
    // The name becomes an INI section header, "[name]"; a bracket or line break inside it would
    // spoil the header when the file is read again.
    if (Nome.contains(u'[') || Nome.contains(u']') || Nome.contains(u'\r') || Nome.contains(u'\n')) {
        throw EnFrmConfigConexao(
            QStringLiteral("O nome da conexão não pode conter \"[\", \"]\" nem quebras de linha."));
    }
    if (!nFrmLogin_U::TipoConDoNome(nCBoxDriveName->Text())) {
        throw EnFrmConfigConexao(QStringLiteral("Escolha o tipo do banco de dados."));
    }
    if (nEdBaseDados->Text().trimmed().isEmpty()) {
        throw EnFrmConfigConexao(QStringLiteral("Informe o banco de dados da conexão."));
    }
}

void TnFrmConfigConexao::GravarConfiguracao() {
    // Trimmed as in the validation, so " Loja " is checked and stored as "Loja". An existing
    // section of that name is overwritten key by key.
    const QString Nome = nCBoxConexao->Text().trimmed();
    const std::unique_ptr<TMemIniFile> Ini = nFrmLoginTarnex_U::AbrirConexoes();
    Ini->WriteString(Nome, QStringLiteral("DriveName"), nCBoxDriveName->Text());
    Ini->WriteString(Nome, QStringLiteral("NomeServidor"), nEdNomeServidor->Text());
    Ini->WriteString(Nome, QStringLiteral("PortaServidor"), nEdPortaServidor->Text());
    Ini->WriteString(Nome, QStringLiteral("BaseDados"), nEdBaseDados->Text());
    Ini->WriteString(Nome, QStringLiteral("UsuarioBancoDados"), nEdUsuarioBancoDados->Text());
    Ini->WriteString(Nome, QStringLiteral("SenhaUsuarioBancoDados"),
                     nFrmLoginTarnex_U::CifrarSenha(nEdSenhaUsuarioBancoDados->Text()));
    for (std::size_t I = 0; I < ChavesPastas().size(); ++I) {
        Ini->WriteString(Nome, ChavesPastas()[I], nEdPastas[I]->Text());
    }
    // Reached after all keys are set in memory, so the connection goes to disk as a whole.
    Ini->UpdateFile();
    // A new name joins the list so it can be picked again without reopening the form; saving an
    // existing one adds no duplicate.
    if (nCBoxConexao->Items()->IndexOf(Nome) < 0) {
        nCBoxConexao->Items()->Add(Nome);
    }
}

void TnFrmConfigConexao::ConfigurarOpcaoTipoBancoDado() {
    const std::optional<TTipoCon> Tipo = nFrmLogin_U::TipoConDoNome(nCBoxDriveName->Text());
    // An unrecognised drive name gives no type and disables the port, as OpenODBC does. Disabling
    // keeps the text, and GravarConfiguracao still stores it.
    const bool UsaPorta = Tipo && *Tipo != TTipoCon::OpenOdbc;
    nEdPortaServidor->SetEnabled(UsaPorta);
}

void TnFrmConfigConexao::actGravarConfigExecute(TObject*) {
    // An exception here skips the write, and also stops a derived form that calls this method
    // before saving its own values.
    ValidarConfiguracao();
    GravarConfiguracao();
}

// --- Editing ------------------------------------------------------------------------------------

void TnFrmConfigConexao::nEditEnter(TObject* Sender) {
    // A sender that is not a TEdit is ignored, so the handler can be attached to other controls
    // without harm.
    if (auto* E = dynamic_cast<TEdit*>(Sender)) {
        E->SelectAll();
    }
}

void TnFrmConfigConexao::nEditKeyPress(TObject*, QChar& Key) {
    if (Key == QLatin1Char('\r')) {
        // Enter moves forward like Tab. Clearing Key afterwards stops the edit from handling the
        // Enter as input.
        SelectNext(FocusedControl(), true, true);
        Key = QChar();
    }
}

void TnFrmConfigConexao::nCBoxConexaoChange(TObject*) {
    // Typing a name that is not in the list leaves the fields alone, so the settings on screen can
    // be saved as a copy under the new name.
    if (nCBoxConexao->Items()->IndexOf(nCBoxConexao->Text()) >= 0) {
        LerConfiguracao();
    }
}

void TnFrmConfigConexao::nCBoxDriveNameChange(TObject*) {
    // Only the port's enabled state follows the drive; server, database and user keep what was
    // typed.
    ConfigurarOpcaoTipoBancoDado();
}
