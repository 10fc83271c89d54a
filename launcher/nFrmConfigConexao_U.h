#pragma once
// TnFrmConfigConexao: the product's connection-settings form. Its first page edits the sections
// of the connections file (nFrmLoginTarnex_U::AbrirConexoes): the connection's name, database
// kind, server, port, database, database user and password (stored enciphered) and the
// user-folder keys TnConnectionIni reads. Descendants add pages to nPageControl.
//
//   std::unique_ptr<TnFrmConfigConexao> F(rtl::CreateForm<TnFrmConfigConexao>(nullptr));
//   F->ShowModal();            // "Gravar" validates and saves; "Fechar" leaves
#include <QString>
#include <vector>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "ui/nFrm_U.h"

class QChar;
class TAction;
class TActionList;
class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;

TARNEX_DECLARE_EXCEPTION(EnFrmConfigConexao, Exception)

class TnFrmConfigConexao : public TnFrm {
    TARNEX_CLASS(TnFrmConfigConexao, TnFrm)
public:
    // Caption "Tarnex - Configurações", client 440 x 330.
    explicit TnFrmConfigConexao(TComponent* AOwner = nullptr);
    ~TnFrmConfigConexao() override;

    TPageControl* nPageControl = nullptr;
    TTabSheet* tsConexao = nullptr;  // "Conexão"
    TActionList* nActionList = nullptr;
    TAction* actGravarConfig = nullptr;  // "&Gravar": actGravarConfigExecute
    TPanel* pBotoes = nullptr;
    TButton* nBtnGravar = nullptr;
    TButton* nBtnFechar = nullptr;  // "&Fechar": mrCancel

    // The connection page: name (editable drop-down of the sections), kind, and the keys.
    TComboBox* nCBoxConexao = nullptr;
    TComboBox* nCBoxDriveName = nullptr;  // FIREBIRD, POSTGRESQL, ORACLE, MSSQL, OpenODBC
    TEdit* nEdNomeServidor = nullptr;
    TEdit* nEdPortaServidor = nullptr;
    TEdit* nEdBaseDados = nullptr;
    TEdit* nEdUsuarioBancoDados = nullptr;
    TEdit* nEdSenhaUsuarioBancoDados = nullptr;  // masked
    // The user-folder keys, in the order of TnConnectionIni: UsuRelatorio, UsuRelatorioSeq,
    // UsuRelatorioDLL, UsuProcessos, UsuPlanilhaCTB, UsuConsultas.
    std::vector<TEdit*> nEdPastas;
    static const std::vector<QString>& ChavesPastas();

    // --- Virtual operations --------------------------------------------------------------------
    // EnFrmConfigConexao when the name or the database is blank, the kind is unknown, or the name
    // holds "[", "]" or a line break.
    virtual void ValidarConfiguracao();
    // Writes the edited connection's section (password enciphered) and saves the file.
    virtual void GravarConfiguracao();
    // Fills the page from the section named in nCBoxConexao (blank boxes for a new name).
    virtual void LerConfiguracao();
    // Fills nCBoxConexao with the sections and selects the first.
    virtual void LerListaConfiguracao();
    // A file without connections offers "Padrão": embedded Firebird, database beside the program.
    virtual void CriarConexaoPadrao();
    // Server and port boxes are enabled for the kinds that use them.
    virtual void ConfigurarOpcaoTipoBancoDado();

    // Handlers: FormShow loads (LerListaConfiguracao, CriarConexaoPadrao, LerConfiguracao);
    // actGravarConfigExecute validates and saves (errors pass to the caller).
    void FormShow(TObject* Sender) override;
    virtual void actGravarConfigExecute(TObject* Sender);
    // Entering an edit box selects its text; Enter moves to the next box.
    void nEditEnter(TObject* Sender);
    void nEditKeyPress(TObject* Sender, QChar& Key);
    void nCBoxConexaoChange(TObject* Sender);
    void nCBoxDriveNameChange(TObject* Sender);
    // Executes actGravarConfig.
    void nBtnGravarClick(TObject* Sender);
};
