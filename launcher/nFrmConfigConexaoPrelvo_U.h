#pragma once
// TnFrmConfigConexaoPrelvo: the connection settings with the report launcher's page "Gerador de
// Relatórios": the folders of report sources and compiled reports and the report-variables
// library, kept as "DirBaseFontes", "DirBaseDll" and "DllRepVar" of section "Pemtor" of the
// settings file (nFrmLoginTarnex_U::AbrirConfiguracao).
#include <QString>

#include "launcher/nFrmConfigConexao_U.h"

class TAction;
class TButton;
class TEdit;
class TLabel;
class TTabSheet;

class TnFrmConfigConexaoPrelvo : public TnFrmConfigConexao {
    TARNEX_CLASS(TnFrmConfigConexaoPrelvo, TnFrmConfigConexao)
public:
    // Caption "Tarnex - Gerador de Relatórios - Configurações".
    explicit TnFrmConfigConexaoPrelvo(TComponent* AOwner = nullptr);

    TTabSheet* TabSheet1 = nullptr;  // "Gerador de Relatórios", image index 1
    TLabel* nLabel4 = nullptr;
    TEdit* nEdDirBaseFontes = nullptr;
    TButton* nBtnDirBaseFontes = nullptr;
    TLabel* nLabel2 = nullptr;
    TEdit* nEdDirBaseDLL = nullptr;
    TButton* nBtnDirBaseDll = nullptr;
    TLabel* nLabel3 = nullptr;
    TEdit* nEdDllRepVar = nullptr;
    TButton* nBtnDllRepVar = nullptr;
    TAction* actCarregarDirBaseDll = nullptr;
    TAction* actCarregarDLLRepVar = nullptr;

    // The three boxes from the settings file ("DirBaseDll" default the program folder +
    // "Relatorio/DLL", "DirBaseFontes" default the DLL box, "DllRepVar" default the newest
    // report-variables library beside the program).
    void LerConfigRPT();
    // Writes exactly the three keys, as typed, keeping every other key and section.
    void GravarConfigRPT();

    // Inherited, then LerConfigRPT.
    void FormShow(TObject* Sender) override;
    // Inherited (which raises on a bad connection: nothing of ours is written), then
    // GravarConfigRPT.
    void actGravarConfigExecute(TObject* Sender) override;
    // The folder dialog on the box's folder; confirmed, the box takes the folder.
    void actCarregarDirBaseDllExecute(TObject* Sender);
    void nBtnDirBaseFontesClick(TObject* Sender);
    // The file dialog "Arquivo de Variáveis" (libraries ".dll" and ".so"); confirmed, the box
    // takes the file's full name.
    void actCarregarDLLRepVarExecute(TObject* Sender);
};
